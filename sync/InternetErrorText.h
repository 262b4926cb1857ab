// The texts that explain the numbered causes of failed transfers (the WinINet
// error numbers 12001 to 12170), shown when the upload of a server copy fails.
#pragma once

#include <cstdint>
#include <string>

// The program's own text for the number; empty for a number it has none for.
std::wstring InternetErrorText(uint32_t code);
// The system's description of the number when the system has one (the
// numbers of local file errors), else InternetErrorText(code); empty when
// neither has a text. No line breaks.
std::wstring FormatInternetErrorText(uint32_t code);
