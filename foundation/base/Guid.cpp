/*
 * Turns 16-byte identifiers and 20-byte digests into text and back, and makes new random
 * identifiers. The dashed form handles the first three fields as numbers, while the Base64 form
 * takes the bytes in memory order. Both Base64 pairs rest on StandardBase64Text and
 * DecodeBase64Into. Malformed dashed text gives the null GUID, whereas Base64 decoding reports no
 * failure to its caller.
 */
#include "foundation/text/Base64.h"
#include "foundation/base/Guid.h"

#include "foundation/text/Cp932.h"
#include "foundation/text/Numbers.h"
#include "foundation/crypto/Random.h"
#include "foundation/crypto/Sha1.h"

#include <memory>

GUID GuidFromBytes(const uint8_t bytes[16])
{
    GUID g;
    std::memcpy(&g, bytes, sizeof g);
    return g;
}

GUID NewRandomGuid()
{
    uint8_t bytes[16];
    FillRandomBytesPooled(bytes, sizeof bytes);
    // Whitening: each 32-bit word XOR one more random word.
    for (int i = 0; i < 4; ++i) {
        uint32_t word, mask = RandomWord32();
        std::memcpy(&word, bytes + 4 * i, 4);
        word ^= mask;
        std::memcpy(bytes + 4 * i, &word, 4);
    }
    // No version or variant bits are set, so all 128 bits stay random.
    return GuidFromBytes(bytes);
}

std::wstring GuidToWString(const GUID& g)
{
    return WFormat(L"%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                   static_cast<unsigned>(g.Data1), static_cast<unsigned>(g.Data2),
                   static_cast<unsigned>(g.Data3), g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3],
                   g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
}

std::wstring GuidToNewWString(const GUID& g)
{
    return GuidToWString(g);
}

namespace {

// The caller ensures that pos + digits lies within the text; eight digits are the most a 32-bit
// value holds. On a bad digit out keeps its old value. "1f" gives 1, then 1 * 16 + 15 = 31.
bool ReadHex(std::wstring_view text, size_t pos, size_t digits, uint32_t& out)
{
    uint32_t v = 0;
    for (size_t i = 0; i < digits; ++i) {
        int h = HexDigitValue(static_cast<uint32_t>(text[pos + i]));
        if (h < 0)
            return false;
        v = (v << 4) | static_cast<uint32_t>(h);
    }
    out = v;
    return true;
}

} // namespace

GUID GuidFromText(std::wstring_view text)
{
    // The length is tested first, so the fixed positions read here and below exist.
    if (text.size() != 36 || text[8] != L'-' || text[13] != L'-' || text[18] != L'-' || text[23] != L'-')
        return GUID_NULL;
    GUID g{};
    uint32_t v;
    if (!ReadHex(text, 0, 8, v))
        return GUID_NULL;
    g.Data1 = v;
    if (!ReadHex(text, 9, 4, v))
        return GUID_NULL;
    g.Data2 = static_cast<uint16_t>(v);
    if (!ReadHex(text, 14, 4, v))
        return GUID_NULL;
    g.Data3 = static_cast<uint16_t>(v);
    // Where each byte's two digits start; the step from 21 to 24 passes the dash at 23.
    static const size_t kPos[8] = {19, 21, 24, 26, 28, 30, 32, 34};
    for (int i = 0; i < 8; ++i) {
        if (!ReadHex(text, kPos[i], 2, v))
            return GUID_NULL;
        g.Data4[i] = static_cast<uint8_t>(v);
    }
    return g;
}

std::wstring StandardBase64Text(const uint8_t* bytes, size_t length)
{
    // Takes ownership of the encoder's array; a null result leaves the text empty.
    std::unique_ptr<char[]> url(Base64UrlEncode(bytes, length));
    std::wstring text;
    if (url) {
        for (const char* p = url.get(); *p; ++p) {
            char c = *p;
            if (c == '-')
                c = '+';
            else if (c == '_')
                c = '/';
            text.push_back(static_cast<wchar_t>(c));
        }
    }
    // 16 bytes give 22 characters and two fills, 20 bytes give 27 and one.
    while (text.size() % 4 != 0)
        text.push_back(L'=');
    return text;
}

void DecodeBase64Into(std::wstring_view text, uint8_t* out, size_t size)
{
    // Zeroed before anything can return, so an empty or short text leaves zeros rather than old
    // content.
    std::memset(out, 0, size);
    if (text.empty())
        return;
    std::string narrow = Cp932FromWide(text);
    size_t length = size;
    Base64Decode(narrow.data(), narrow.size(), out, &length);
}

std::wstring GuidToBase64(const GUID& g)
{
    std::wstring text = StandardBase64Text(GuidBytes(g), sizeof g);
    // Cuts the 24 characters to 22, dropping the "==" fill.
    text.resize(22);
    return text;
}

GUID GuidFromBase64(std::wstring_view text)
{
    uint8_t bytes[16];
    DecodeBase64Into(text, bytes, sizeof bytes);
    return GuidFromBytes(bytes);
}

std::wstring DigestToBase64(const uint8_t digest[kDigestSize])
{
    return StandardBase64Text(digest, kDigestSize);
}

void DigestFromBase64(std::wstring_view text, uint8_t digest[kDigestSize])
{
    DecodeBase64Into(text, digest, kDigestSize);
}
