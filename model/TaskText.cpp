/*
 * Converts text to and from a one-line escaped form, rewriting the caller's string in place and
 * returning it; a round trip keeps tabs and backslashes and turns each LF into CR LF.
 */
#include "model/TaskText.h"

std::wstring& EscapeTaskText(std::wstring& text)
{
    std::wstring out;
    out.reserve(text.size());
    for (wchar_t ch : text) {
        switch (ch) {
        case L'\\': out += L"\\\\"; break;
        case L'\n': out += L"\\n"; break;
        case L'\t': out += L"\\t"; break;
        case L'\r': break;
        default: out += ch; break;
        }
    }
    text.swap(out);
    return text;
}

std::wstring& UnescapeTaskText(std::wstring& text)
{
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        wchar_t ch = text[i];
        // A backslash that ends the text fails the length test and is copied by the last branch.
        if (ch == L'\\' && i + 1 < text.size()) {
            wchar_t next = text[i + 1];
            // Both backslashes are consumed here, so a doubled backslash followed by n gives a
            // backslash and an n, not a line end.
            if (next == L'\\') {
                out += L'\\';
                ++i;
                continue;
            }
            if (next == L'n') {
                out += L"\r\n";
                ++i;
                continue;
            }
            if (next == L't') {
                out += L'\t';
                ++i;
                continue;
            }
            if (next == L'r') {
                ++i;
                continue;
            }
            out += ch;
        } else if (ch == L'\n') {
            out += L"\r\n";
        } else if (ch != L'\r') {
            out += ch;
        }
    }
    text.swap(out);
    return text;
}
