/*
 * Turns bytes into URL-safe Base64 or padded Base32 and reads standard Base64 back. The encoders
 * pack a group of bytes into one integer, first byte highest, and use successive 6- or 5-bit
 * slices as alphabet indexes; the decoder gathers 6-bit values and splits them into bytes.
 * Base64UrlEncode writes - and _ where Base64Decode expects + and /, so the two are not a matching
 * pair.
 */
#include "foundation/text/Base64.h"

#include <cstring>

namespace {

const char kBase64Url[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
const char kBase32[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";

int Base64Value(unsigned char ch)
{
    if (ch >= 'A' && ch <= 'Z')
        return ch - 'A';
    if (ch >= 'a' && ch <= 'z')
        return ch - 'a' + 26;
    if (ch >= '0' && ch <= '9')
        return ch - '0' + 52;
    if (ch == '+')
        return 62;
    if (ch == '/')
        return 63;
    return -1;
}

} // namespace

char* Base64UrlEncode(const void* bytes, size_t length)
{
    if (!bytes)
        return nullptr;
    const auto* p = static_cast<const uint8_t*>(bytes);
    // A leftover of one byte needs two characters and of two bytes three, so 4 bytes give 4 + 2 =
    // 6. The count must agree with the writes below, as out is never resized.
    size_t outLen = (length / 3) * 4 + (length % 3 ? length % 3 + 1 : 0);
    char* out = new char[outLen + 1];
    size_t o = 0;
    size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        uint32_t v = (p[i] << 16) | (p[i + 1] << 8) | p[i + 2];
        out[o++] = kBase64Url[(v >> 18) & 63];
        out[o++] = kBase64Url[(v >> 12) & 63];
        out[o++] = kBase64Url[(v >> 6) & 63];
        out[o++] = kBase64Url[v & 63];
    }
    if (length - i == 1) {
        uint32_t v = p[i] << 16;
        out[o++] = kBase64Url[(v >> 18) & 63];
        out[o++] = kBase64Url[(v >> 12) & 63];
    } else if (length - i == 2) {
        uint32_t v = (p[i] << 16) | (p[i + 1] << 8);
        out[o++] = kBase64Url[(v >> 18) & 63];
        out[o++] = kBase64Url[(v >> 12) & 63];
        out[o++] = kBase64Url[(v >> 6) & 63];
    }
    out[o] = '\0';
    return out;
}

std::string Base32Encode(const std::vector<uint8_t>& bytes)
{
    std::string out;
    out.reserve((bytes.size() + 4) / 5 * 8);
    size_t i = 0;
    while (i < bytes.size()) {
        size_t n = std::min<size_t>(5, bytes.size() - i);
        uint64_t v = 0;
        // Missing bytes enter as zeros, so a short group still fills 40 bits and the shifts below
        // stay the same.
        for (size_t k = 0; k < 5; ++k)
            v = (v << 8) | (k < n ? bytes[i + k] : 0);
        // Indexed by the byte count of the group: one byte is 8 bits and needs two 5-bit
        // characters, the other six become padding.
        static const int chars[6] = {0, 2, 4, 5, 7, 8};
        int used = chars[n];
        for (int k = 0; k < 8; ++k) {
            if (k < used)
                out.push_back(kBase32[(v >> (35 - 5 * k)) & 31]);
            else
                out.push_back('=');
        }
        i += n;
    }
    return out;
}

bool Base64Decode(const char* text, size_t length, uint8_t* out, size_t* outLength)
{
    if (!text || !outLength)
        return false;
    const size_t capacity = out ? *outLength : 0;
    size_t total = 0;
    bool storing = out != nullptr;
    size_t i = 0;
    for (;;) {
        if (i >= length || text[i] == '\0')
            break;
        uint32_t values[4];
        int count = 0;
        while (count < 4 && i < length) {
            // A zero ends the text only where a group begins.
            if (count == 0 && text[i] == '\0')
                break;
            int v = Base64Value(static_cast<unsigned char>(text[i]));
            ++i;
            if (v >= 0)
                values[count++] = static_cast<uint32_t>(v);
        }
        // A single leftover character carries 6 bits, too few for a byte, so it is dropped.
        if (count < 2)
            break;
        uint8_t bytes[3];
        int n = count - 1;
        uint32_t word = 0;
        for (int k = 0; k < 4; ++k)
            word = (word << 6) | (k < count ? values[k] : 0);
        bytes[0] = static_cast<uint8_t>(word >> 16);
        bytes[1] = static_cast<uint8_t>(word >> 8);
        bytes[2] = static_cast<uint8_t>(word);
        // Once one group does not fit, storing stays false, so no later, shorter group can land
        // behind a gap; the loop goes on to count.
        if (storing && total + n <= capacity)
            std::memcpy(out + total, bytes, n);
        else
            storing = false;
        total += n;
    }
    *outLength = total;
    return storing;
}
