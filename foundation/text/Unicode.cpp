/*
 * Stateless conversions between wide text, UTF-16 and UTF-8, plus counting, cutting and ordering
 * by UTF-16 units. Both UTF-16 encoders feed a sink through EachUtf16Unit, and the UTF-16 decoders
 * share DecodeUtf16, which fetches units through a callback. UnitsOf supplies the widths for
 * length and cutting and must agree with what EachUtf16Unit emits. Bad input does not stop a
 * conversion: it turns into U+FFFD and the work goes on.
 */
#include "foundation/text/Unicode.h"

namespace {

bool IsScalar(uint32_t c)
{
    return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
}

// Calls the sink once per basic-plane character and twice, lead unit first, for a higher one.
template <typename Sink>
void EachUtf16Unit(std::wstring_view text, Sink sink)
{
    for (wchar_t wc : text) {
        uint32_t c = static_cast<uint32_t>(wc);
        if (!IsScalar(c))
            c = kReplacementChar;
        if (c >= 0x10000) {
            // The 20 bits left after the subtraction are split ten and ten: U+1F600 gives 0xF600,
            // hence D83D and DE00.
            c -= 0x10000;
            sink(static_cast<char16_t>(0xD800 + (c >> 10)));
            sink(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            sink(static_cast<char16_t>(c));
        }
    }
}

// Decodes units fetched by `at(i)` for i in [0, count).
template <typename At>
std::wstring DecodeUtf16(size_t count, At at)
{
    std::wstring out;
    // Each unit yields at most one character, so this reservation is never exceeded.
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        uint32_t u = at(i);
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 1 < count) {
                uint32_t v = at(i + 1);
                if (v >= 0xDC00 && v <= 0xDFFF) {
                    out.push_back(static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00)));
                    // Skips the trail unit just consumed; without it the trail would be decoded
                    // again as a lone surrogate.
                    ++i;
                    continue;
                }
            }
            // Only the lead unit is consumed, so the next unit is decoded on its own: D83D 0041
            // gives U+FFFD and "A".
            out.push_back(kReplacementChar);
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            out.push_back(kReplacementChar);
        } else {
            out.push_back(static_cast<wchar_t>(u));
        }
    }
    return out;
}

// A value that is no scalar counts as one unit because it is encoded as U+FFFD.
size_t UnitsOf(wchar_t wc)
{
    uint32_t c = static_cast<uint32_t>(wc);
    return (IsScalar(c) && c >= 0x10000) ? 2 : 1;
}

} // namespace

std::u16string Utf16FromWide(std::wstring_view text)
{
    std::u16string out;
    out.reserve(text.size());
    EachUtf16Unit(text, [&](char16_t u) { out.push_back(u); });
    return out;
}

std::wstring WideFromUtf16(std::u16string_view units)
{
    return DecodeUtf16(units.size(), [&](size_t i) { return static_cast<uint32_t>(units[i]); });
}

std::wstring WideFromUtf16(const char16_t* units, size_t count)
{
    if (!units)
        return {};
    return WideFromUtf16(std::u16string_view(units, count));
}

std::wstring WideFromUtf16LE(const void* bytes, size_t byteCount)
{
    if (!bytes)
        return {};
    const auto* b = static_cast<const uint8_t*>(bytes);
    // Combining single bytes makes the result independent of the host's byte order and the
    // buffer's alignment: 41 30 gives 0x3041.
    return DecodeUtf16(byteCount / 2, [&](size_t i) {
        return static_cast<uint32_t>(b[2 * i]) | (static_cast<uint32_t>(b[2 * i + 1]) << 8);
    });
}

void AppendUtf16LE(std::string& out, std::wstring_view text)
{
    // An estimate of two bytes per character; surrogate pairs need four, and the string then grows
    // by itself.
    out.reserve(out.size() + text.size() * 2);
    EachUtf16Unit(text, [&](char16_t u) {
        out.push_back(static_cast<char>(u & 0xFF));
        out.push_back(static_cast<char>(u >> 8));
    });
}

std::string Utf16LEFromWide(std::wstring_view text)
{
    std::string out;
    AppendUtf16LE(out, text);
    return out;
}

size_t Utf16Length(std::wstring_view text)
{
    size_t n = 0;
    for (wchar_t c : text)
        n += UnitsOf(c);
    return n;
}

size_t WideIndexOfUtf16Offset(std::wstring_view text, size_t units)
{
    size_t used = 0;
    size_t i = 0;
    for (; i < text.size(); ++i) {
        size_t u = UnitsOf(text[i]);
        // Stops before a character that would not fit whole. For "a", U+1F600, "b" the limits 1
        // and 2 both give index 1, and 3 gives index 2. A limit beyond the text gives its full
        // length.
        if (used + u > units)
            break;
        used += u;
    }
    return i;
}

std::wstring Utf16Cut(std::wstring_view text, size_t maxUnits)
{
    return std::wstring(text.substr(0, WideIndexOfUtf16Offset(text, maxUnits)));
}

int Utf16Compare(std::wstring_view a, std::wstring_view b)
{
    // Compare unit by unit. Two BMP characters compare by value; a pair's
    // lead unit (D800-DBFF) orders below E000-FFFF, unlike its code point.
    auto key = [](wchar_t wc, int part) -> uint32_t {
        uint32_t c = static_cast<uint32_t>(wc);
        if (!IsScalar(c))
            c = kReplacementChar;
        if (c < 0x10000)
            return part == 0 ? c : 0;
        c -= 0x10000;
        return part == 0 ? 0xD800 + (c >> 10) : 0xDC00 + (c & 0x3FF);
    };
    size_t i = 0;
    for (; i < a.size() && i < b.size(); ++i) {
        if (a[i] == b[i])
            continue;
        uint32_t ka = key(a[i], 0), kb = key(b[i], 0);
        if (ka != kb)
            return ka < kb ? -1 : 1;
        // Same lead unit: both are pairs (a BMP char equal to a lead unit is
        // impossible), so compare the trail units.
        ka = key(a[i], 1);
        kb = key(b[i], 1);
        // U+1F600 and U+1F601 share the lead D83D, so DE00 against DE01 decides and gives -1.
        return ka < kb ? -1 : (ka > kb ? 1 : 0);
    }
    // One text is a prefix of the other here, so comparing wide lengths gives the same order as
    // comparing unit counts.
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

std::string Utf8FromWide(std::wstring_view text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t wc : text) {
        uint32_t c = static_cast<uint32_t>(wc);
        if (!IsScalar(c))
            c = kReplacementChar;
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            // Four, six and six bits: U+20AC becomes E2 82 AC.
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::wstring WideFromUtf8(std::string_view bytes)
{
    std::wstring out;
    out.reserve(bytes.size());
    size_t i = 0;
    const size_t n = bytes.size();
    while (i < n) {
        uint8_t b0 = static_cast<uint8_t>(bytes[i]);
        if (b0 < 0x80) {
            out.push_back(b0);
            ++i;
            continue;
        }
        // Lead byte and the allowed range of the second byte (Unicode's
        // well-formed table), so overlongs and surrogates are refused early
        // and each maximal invalid subpart becomes one U+FFFD.
        int len = 0;
        uint32_t c = 0;
        uint8_t lo = 0x80, hi = 0xBF;
        // C0 and C1 could only start overlong forms, so they keep len 0, as do stray continuation
        // bytes and F5 to FF.
        if (b0 >= 0xC2 && b0 <= 0xDF) { len = 2; c = b0 & 0x1F; }
        else if (b0 >= 0xE0 && b0 <= 0xEF) {
            len = 3; c = b0 & 0x0F;
            // Below A0 after E0 the value would fit in two bytes; above 9F after ED it would be a
            // surrogate. Likewise F0 needs at least 90 to reach U+10000, and F4 at most 8F to stay
            // within U+10FFFF.
            if (b0 == 0xE0) lo = 0xA0;
            if (b0 == 0xED) hi = 0x9F;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            len = 4; c = b0 & 0x07;
            if (b0 == 0xF0) lo = 0x90;
            if (b0 == 0xF4) hi = 0x8F;
        }
        if (len == 0) {
            out.push_back(kReplacementChar);
            ++i;
            continue;
        }
        int k = 1;
        for (; k < len && i + k < n; ++k) {
            uint8_t b = static_cast<uint8_t>(bytes[i + k]);
            uint8_t l = k == 1 ? lo : 0x80, h = k == 1 ? hi : 0xBF;
            if (b < l || b > h)
                break;
            c = (c << 6) | (b & 0x3F);
        }
        // `k` counts the bytes accepted so far, and the offending byte is not among them. E2 82 41
        // gives one U+FFFD, then "A". Input that ends inside a sequence takes the same path.
        if (k < len) {
            out.push_back(kReplacementChar);
            i += k;
            continue;
        }
        out.push_back(static_cast<wchar_t>(c));
        i += len;
    }
    return out;
}
