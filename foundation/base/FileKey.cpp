/*
 * Builds, reads, writes and compares a 64-byte key as four 16-byte blocks. Random identifiers
 * supply the bytes of a new key, and the Base64 identifier text carries each block out and in.
 * Block n sits at byte 16 * n and at character 22 * n, an order that ToText and FromText have to
 * share.
 */
#include "foundation/base/FileKey.h"

#include "foundation/base/Guid.h"
#include "foundation/crypto/Random.h"
#include "foundation/text/Unicode.h"

#include <cstring>
#include <string.h>

void FileKey::Clear()
{
    std::memset(bytes, 0, sizeof bytes);
}

void FileKey::Generate()
{
    for (int block = 0; block < 4; ++block) {
        GUID g = NewRandomGuid();
        std::memcpy(bytes + 16 * block, &g, 16);
    }
    uint32_t masks[16];
    FillRandomBytes(masks, sizeof masks);
    for (int i = 0; i < 16; ++i) {
        uint32_t word;
        std::memcpy(&word, bytes + 4 * i, 4);
        word ^= masks[i];
        std::memcpy(bytes + 4 * i, &word, 4);
    }
    // A plain memset of a local that is not read again may be optimised away; explicit_bzero is
    // kept.
    explicit_bzero(masks, sizeof masks);
}

bool FileKey::FromText(std::wstring_view text)
{
    // Counted in UTF-16 units, a character above U+FFFF takes two of the 88.
    std::u16string units = Utf16FromWide(text);
    if (units.size() != kTextLength)
        return false;
    for (int block = 0; block < 4; ++block) {
        std::wstring piece = WideFromUtf16(std::u16string_view(units).substr(22 * block, 22));
        GUID g = GuidFromBase64(piece);
        std::memcpy(bytes + 16 * block, &g, 16);
    }
    return true;
}

std::wstring FileKey::ToText() const
{
    std::wstring text;
    text.reserve(kTextLength);
    for (int block = 0; block < 4; ++block)
        text += GuidToBase64(GuidFromBytes(bytes + 16 * block));
    return text;
}

bool FileKey::WriteText(std::wstring& out) const
{
    out = ToText();
    return true;
}

bool FileKey::IsZero() const
{
    for (uint8_t b : bytes)
        if (b)
            return false;
    return true;
}

bool operator==(const FileKey& a, const FileKey& b)
{
    return std::memcmp(a.bytes, b.bytes, sizeof a.bytes) == 0;
}
