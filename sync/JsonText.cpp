/*
 * Builds the literal in one pass over the text, escaping what JSON requires and repairing
 * surrogates on the way. It relies on a wchar_t wide enough for a whole code point.
 */
#include "sync/JsonText.h"

#include <cstdint>

namespace {

constexpr wchar_t kReplacement = 0xFFFD;

bool IsHighSurrogate(uint32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(uint32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

void AppendControl(std::wstring& out, uint32_t c)
{
    static const wchar_t kHex[] = L"0123456789abcdef";
    out += L"\\u00";
    out.push_back(kHex[(c >> 4) & 0xF]);
    out.push_back(kHex[c & 0xF]);
}

} // namespace

std::wstring JsonQuote(std::wstring_view text)
{
    std::wstring out;
    out.reserve(text.size() + 2);
    out.push_back(L'"');
    for (size_t i = 0; i < text.size(); ++i) {
        const uint32_t c = static_cast<uint32_t>(text[i]);
        // Each continue goes on with the next character of the for loop, so only characters
        // without a short escape reach the tests below.
        switch (c) {
        case L'\b': out += L"\\b"; continue;
        case L'\t': out += L"\\t"; continue;
        case L'\n': out += L"\\n"; continue;
        case L'\f': out += L"\\f"; continue;
        case L'\r': out += L"\\r"; continue;
        case L'"': out += L"\\\""; continue;
        case L'/': out += L"\\/"; continue;
        case L'\\': out += L"\\\\"; continue;
        default: break;
        }
        if (c < 0x20) {
            // JSON allows no raw control character inside a string.
            AppendControl(out, c);
        } else if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(static_cast<uint32_t>(text[i + 1]))) {
            // The increment consumes the low half too. 0xD83D followed by 0xDE00 gives 0x10000 +
            // 0xF400 + 0x200 = 0x1F600.
            const uint32_t low = static_cast<uint32_t>(text[++i]);
            out.push_back(static_cast<wchar_t>(0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00)));
        } else if (IsHighSurrogate(c) || IsLowSurrogate(c) || c > 0x10FFFF) {
            // No UTF-8 form exists for these; the reader would refuse the line.
            out.push_back(kReplacement);
        } else {
            out.push_back(static_cast<wchar_t>(c));
        }
    }
    out.push_back(L'"');
    return out;
}
