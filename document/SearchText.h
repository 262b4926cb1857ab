// The text form the find command compares: searched text and task texts both
// pass through it.
#pragma once

#include <string>

// In place: full-width forms to half-width (ToHalfWidth), then simple upper
// case (ToUpperSimple). An empty text stays empty.
void NormalizeSearchText(std::wstring& text);
