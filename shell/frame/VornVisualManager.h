// The program's own visual style ([System] "AppLook" 100): Fusion with the
// menu bar's keys (MenuKeysStyle), and with the captions of the docking
// panes drawn the program's way. The caption of the pane that holds the
// focus is filled with the active-caption colour (the palette's highlight)
// and lettered in its text colour; every other caption gets only a
// one-pixel line along its top, in a 40 % blend of the bars' shadow colour
// (the palette's mid colour) into their background, and black letters on a
// light line, white ones on a dark line. On screens of 8 bits
// per pixel or fewer the captions stay Fusion's.
#pragma once

#include "shell/frame/MenuKeysStyle.h"

#include <QColor>
#include <QPalette>

// How one pane caption is drawn.
struct PaneCaptionLook {
    bool fill = false; // fill the caption with `color`; else a line along its top
    QColor color;
    QColor text;
    // For the active (focused) or an inactive pane with the style's palette.
    static PaneCaptionLook For(bool active, const QPalette& palette);
};

class VornVisualManager : public MenuKeysStyle {
public:
    // Takes the base style (Fusion); null makes one.
    explicit VornVisualManager(QStyle* base = nullptr);
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    // Whether the dock widget's pane holds the focus.
    static bool IsActivePane(const QWidget* dock);
};
