// The option font list: the names of the installed scalable font families
// that write Japanese, in the font database's order, never starting with
// "@". Filled once per run by the first opening of the options dialog and
// read by its display and print pages; never cleared.
#pragma once

#include <string>
#include <vector>

// The list as filled so far (empty before the first fill).
const std::vector<std::wstring>& GetOptionFontList();
// Fills the list when it is empty.
void FillOptionFontList();

// The faces the program draws with when the settings name none: the lists
// take the application's font ([Ambient] "Font" empty), printing
// "ＭＳ ゴシック" (substituted like every Windows face name).
std::wstring DefaultDisplayFace();
std::wstring DefaultPrintFace();
// The sizes likewise: the application font's point size (empty when it has
// none), and 10 points for the printed list, 8 for its date lines.
std::wstring DefaultDisplaySize();
std::wstring DefaultPrintSize(bool dateLines);
