/*
 * Walks narrow text one character at a time, so that cutting and lowering never mistake a trail
 * byte for a character of its own.
 */
#include "foundation/text/Cp932Text.h"

bool IsCp932LeadByte(unsigned char byte)
{
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

namespace {

// Byte count of the character that starts at text[i].
size_t CharLength(std::string_view text, size_t i)
{
    // A lead byte at the very end counts as one byte, which keeps callers from stepping past the
    // text.
    if (IsCp932LeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size())
        return 2;
    return 1;
}

} // namespace

size_t Cp932CutLength(std::string_view text, size_t maxBytes)
{
    size_t i = 0;
    while (i < text.size()) {
        size_t n = CharLength(text, i);
        // With bytes 41 83 41 and maxBytes 2, the pair would reach 3, so the result is 1.
        if (i + n > maxBytes)
            break;
        i += n;
    }
    return i;
}

std::string Cp932Cut(std::string_view text, size_t maxBytes)
{
    return std::string(text.substr(0, Cp932CutLength(text, maxBytes)));
}

std::string Cp932AsciiLower(std::string_view text)
{
    std::string out(text);
    size_t i = 0;
    while (i < out.size()) {
        size_t n = CharLength(out, i);
        if (n == 1 && out[i] >= 'A' && out[i] <= 'Z')
            out[i] = static_cast<char>(out[i] - 'A' + 'a');
        i += n;
    }
    return out;
}
