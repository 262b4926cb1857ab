/*
 * Turns numbers into display texts and converts hexadecimal both ways. The decimal formatters
 * flatten tiny values to zero, format with fixed places and trim the zeros. Each returned
 * reference points to a thread_local string of its own function, so calling one formatter leaves
 * the text of another intact.
 */
#include "foundation/app/AppFormat.h"

#include "foundation/text/Numbers.h"

#include <cmath>

namespace {

double ZeroIfTiny(double v)
{
    // The sign goes too: -0.000001 becomes plain 0.0.
    return std::fabs(v) < 0.00001 ? 0.0 : v;
}

// Removes trailing zeros (never the first character); with keepOne, stops
// when the character before is the point; otherwise a bare trailing point
// goes too.
void TrimZeros(std::wstring& s, bool keepOne)
{
    // Without a point the zeros count: "100" must not become "1".
    if (s.find(L'.') == std::wstring::npos)
        return;
    // "2.000000" stops at "2.0" with keepOne; otherwise it shrinks to "2." and loses the point
    // below.
    while (s.size() > 1 && s.back() == L'0') {
        if (keepOne && s[s.size() - 2] == L'.')
            return;
        s.pop_back();
    }
    if (!keepOne && s.size() > 1 && s.back() == L'.')
        s.pop_back();
}

} // namespace

namespace VornApp {

const std::wstring& FormatRoundedInt(int mode, double value)
{
    thread_local std::wstring text;
    double v;
    switch (mode) {
    // Halves go upward for negative values too: 2.5 gives 3, -2.5 gives -2.
    case 0: v = std::floor(value + 0.5); break;
    case 1: v = std::trunc(value); break;
    case 2: v = std::ceil(value); break;
    default: return text;
    }
    // The negated range also catches NaN; converting such values to long long would be undefined.
    if (!(v > -9.2e18 && v < 9.2e18))
        v = 0; // far outside what any caller formats
    text = FormatInt(static_cast<long long>(v));
    return text;
}

const std::wstring& FormatDecimal1(double value)
{
    thread_local std::wstring text;
    text = FormatFixed(ZeroIfTiny(value), 1);
    TrimZeros(text, false);
    return text;
}

const std::wstring& FormatDecimalKeepOne(double value)
{
    thread_local std::wstring text;
    text = FormatFixed(ZeroIfTiny(value), 6);
    TrimZeros(text, true);
    return text;
}

const std::wstring& FormatDecimal(double value)
{
    thread_local std::wstring text;
    text = FormatFixed(ZeroIfTiny(value), 6);
    TrimZeros(text, false);
    return text;
}

int ParseHex(const std::wstring& text)
{
    uint32_t v = 0;
    // Eight digits fill 32 bits: "FFFFFFFF" gives -1, which FormatHex turns back into the same
    // text.
    for (size_t i = 0; i < text.size() && i < 8; ++i) {
        wchar_t c = text[i];
        uint32_t d;
        if (c >= L'0' && c <= L'9')
            d = static_cast<uint32_t>(c - L'0');
        else if (c >= L'A' && c <= L'F')
            d = static_cast<uint32_t>(c - L'A' + 10);
        else
            break;
        v = (v << 4) | d;
    }
    return static_cast<int>(v);
}

std::wstring FormatHex(int value)
{
    return WFormat(L"%X", static_cast<unsigned>(value));
}

} // namespace VornApp
