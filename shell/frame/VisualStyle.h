// The program's visual styles: [System] "AppLook" chooses one of ten, each
// a Fusion palette here.
#pragma once

#include <QPalette>

#include <string>

namespace visual {

// [System] "AppLook" as a number 100 to 109; other values and text give 100.
int ParseAppLook(const std::wstring& text);
// Whether the style docks panes with smart docking guides.
bool UsesSmartDocking(int appLook);
// The palette of the style.
QPalette PaletteFor(int appLook);
// Fusion with the style's palette and the menu bar's keys (MenuKeysStyle)
// for the whole application; the program's own look (100) draws the pane
// captions itself (VornVisualManager).
void ApplyAppLook(int appLook);

} // namespace visual
