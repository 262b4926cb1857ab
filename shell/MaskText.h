// Masking of personal text for test data and crash reports.
#pragma once

#include <string>

// "true" and "false" (in any letter case) stay as they are; otherwise every
// character above U+00FE becomes "＊" (one per UTF-16 unit, so the text keeps
// its UTF-16 length), every digit "0", every capital A-Z "A", every small a-z
// "a", and the rest stays.
std::wstring MaskText(const std::wstring& text);
