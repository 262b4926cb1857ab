/*
 * Turns a line of text fields into enciphered Base64 text and back under a caller's key. Reading
 * decodes the Base64, decrypts, converts from code page 932 and splits the line; writing takes the
 * same steps in reverse. The wipe helpers overwrite a buffer before it is released, because
 * clearing or destroying it would leave its contents in memory.
 */
#include "sync/FieldCipher.h"

#include "foundation/crypto/Cipher.h"
#include "foundation/text/Base64.h"
#include "foundation/text/Cp932.h"
#include "foundation/text/TextHelpers.h"

#include <cstring>
#include <string.h>

namespace {

constexpr size_t kMinText = 8;
constexpr uint32_t kBlock = 8;

void WipeBytes(std::vector<uint8_t>& bytes)
{
    if (!bytes.empty())
        explicit_bzero(bytes.data(), bytes.size());
    bytes.clear();
}

std::string StandardBase64(const uint8_t* bytes, size_t length)
{
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((length + 2) / 3 * 4);
    // Three bytes become four characters; missing bytes count as zero and show as "=". The single
    // byte 0x4D gives the indexes 19 and 16, hence "TQ==".
    for (size_t i = 0; i < length; i += 3) {
        const uint32_t a = bytes[i];
        const uint32_t b = i + 1 < length ? bytes[i + 1] : 0;
        const uint32_t c = i + 2 < length ? bytes[i + 2] : 0;
        const uint32_t word = (a << 16) | (b << 8) | c;
        out += kAlphabet[(word >> 18) & 63];
        out += kAlphabet[(word >> 12) & 63];
        out += i + 1 < length ? kAlphabet[(word >> 6) & 63] : '=';
        out += i + 2 < length ? kAlphabet[word & 63] : '=';
    }
    return out;
}

} // namespace

std::vector<std::wstring> DecipherFieldLine(std::wstring_view text, const vt::buffer& key)
{
    std::vector<std::wstring> fields;
    if (text.size() >= kMinText && key.size() > 0) {
        std::string narrow = Cp932FromWide(text);
        size_t count = 0;
        // The call without an output buffer only asks for the decoded size, so the block check
        // comes before any allocation.
        Base64Decode(narrow.data(), narrow.size(), nullptr, &count);
        if (count > 0 && count % kBlock == 0 && count <= UINT32_MAX - 2) {
            // The two extra zero bytes lie beyond the decrypted range. They end the string built
            // below even if a wrong key leaves no zero byte in the data.
            std::vector<uint8_t> bytes(count + 2, 0);
            size_t stored = count;
            if (Base64Decode(narrow.data(), narrow.size(), bytes.data(), &stored) && stored == count) {
                DecryptBuffer(bytes.data(), static_cast<uint32_t>(count), key.data(), key.size());
                std::string line(reinterpret_cast<const char*>(bytes.data()));
                std::wstring wide = WideFromCp932(line.c_str());
                SplitCsvLine(wide, fields);
                WipeText(line);
                WipeText(wide);
            }
            WipeBytes(bytes);
        }
        WipeText(narrow);
    }
    // The surplus fields are wiped first, since the resize below destroys them without
    // overwriting. The same resize turns an empty list, left by a failed step, into twelve empty
    // fields.
    if (fields.size() > kFieldLineCount) {
        for (size_t i = kFieldLineCount; i < fields.size(); ++i)
            WipeText(fields[i]);
    }
    fields.resize(kFieldLineCount);
    return fields;
}

std::wstring EncipherFieldLine(const std::vector<std::wstring>& fields, const vt::buffer& key)
{
    if (key.size() == 0)
        return {};
    std::wstring line;
    JoinCsvLine(fields, line);
    std::string narrow = Cp932FromWide(line);
    WipeText(line);
    // Room for the terminator and the padding up front: no reallocation
    // leaves an unwiped copy behind.
    std::vector<uint8_t> bytes;
    bytes.reserve(narrow.size() + 2 + kBlock);
    bytes.assign(narrow.begin(), narrow.end());
    WipeText(narrow);
    bytes.push_back(0);
    bytes.push_back(0);
    // The two terminators count towards the block: 13 bytes of text become 15 and are padded to
    // 16, while 15 become 17 and are padded to 24.
    while (bytes.size() % kBlock != 0)
        bytes.push_back(0);
    EncryptBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()), key.data(), key.size());
    std::string text = StandardBase64(bytes.data(), bytes.size());
    WipeBytes(bytes);
    return std::wstring(text.begin(), text.end());
}

void WipeText(std::string& text)
{
    // The whole capacity, as the wide form does.
    const size_t bytes = text.capacity();
    // Growing to the present capacity does not reallocate, and it makes leftovers of an earlier,
    // longer text part of the range overwritten next.
    text.resize(bytes);
    explicit_bzero(text.data(), bytes);
    text.clear();
}

void WipeFields(std::vector<std::wstring>& fields)
{
    for (std::wstring& field : fields)
        WipeText(field);
}
