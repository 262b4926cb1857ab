/*
 * Converts between wide text and code page 932 through iconv, with UTF-32LE as the wide side. Each
 * direction has a converter per thread, which is reset before every conversion. Both loops drain a
 * buffer after each iconv call and step over input it rejects, so bad input costs a replacement
 * character and not the rest of the text. Cp932XmlBytes builds on both directions to test whether
 * a character survives the round trip.
 */
#include "foundation/text/Cp932.h"

#include "foundation/text/Numbers.h"
#include "foundation/text/Unicode.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace {

// One converter per thread and direction: iconv descriptors are not
// thread-safe and are costly to open.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from))
    {
        // Throwing here means the destructor does not run, so iconv_close never receives the
        // failed descriptor.
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error("iconv cannot convert between CP932 and UTF-32LE");
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    iconv_t get()
    {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr); // reset the shift state
        return cd_;
    }

private:
    iconv_t cd_;
};

iconv_t Decoder()
{
    thread_local Converter c("UTF-32LE", "CP932");
    return c.get();
}

iconv_t Encoder()
{
    thread_local Converter c("CP932", "UTF-32LE");
    return c.get();
}

} // namespace

std::wstring WideFromCp932Bytes(std::string_view bytes)
{
    std::wstring out;
    if (bytes.empty())
        return out;
    iconv_t cd = Decoder();
    std::vector<char> in(bytes.begin(), bytes.end());
    char* inp = in.data();
    size_t inLeft = in.size();
    // Room for one four-byte character per input byte; should it still run short, E2BIG leads to
    // another round with an emptied buffer.
    std::vector<char> buf(in.size() * 4 + 16);
    out.reserve(in.size());
    while (inLeft > 0) {
        char* outp = buf.data();
        size_t outLeft = buf.size();
        size_t rc = iconv(cd, &inp, &inLeft, &outp, &outLeft);
        size_t produced = (buf.size() - outLeft) / 4;
        // Characters decoded before an error are in the buffer too, so they are taken over before
        // rc is examined. Bytes 41 81 give A first, then one replacement for the unfinished lead
        // byte.
        for (size_t i = 0; i < produced; ++i) {
            uint32_t c;
            std::memcpy(&c, buf.data() + i * 4, 4);
            out.push_back(static_cast<wchar_t>(c));
        }
        if (rc == static_cast<size_t>(-1)) {
            if (errno == E2BIG)
                continue;
            // EILSEQ or EINVAL (a lead byte at the end): replace one byte.
            out.push_back(kReplacementChar);
            // Skipping one byte and not two gives the byte after a bad lead byte its own chance to
            // decode.
            ++inp;
            --inLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    return out;
}

std::wstring WideFromCp932(const char* text)
{
    if (!text)
        return std::wstring();
    return WideFromCp932Bytes(std::string_view(text, std::strlen(text)));
}

std::string Cp932FromWide(std::wstring_view text, bool& lossless)
{
    lossless = true;
    std::string out;
    if (text.empty())
        return out;
    iconv_t cd = Encoder();
    std::vector<char> in(text.size() * 4);
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = static_cast<uint32_t>(text[i]);
        std::memcpy(in.data() + i * 4, &c, 4);
    }
    char* inp = in.data();
    size_t inLeft = in.size();
    std::vector<char> buf(text.size() * 2 + 16);
    out.reserve(text.size() * 2);
    while (inLeft > 0) {
        char* outp = buf.data();
        size_t outLeft = buf.size();
        size_t rc = iconv(cd, &inp, &inLeft, &outp, &outLeft);
        out.append(buf.data(), buf.size() - outLeft);
        if (rc == static_cast<size_t>(-1)) {
            if (errno == E2BIG)
                continue;
            out.push_back('?');
            lossless = false;
            // One UTF-32 unit is four bytes; skipping exactly that keeps the input aligned on the
            // next character.
            size_t skip = inLeft >= 4 ? 4 : inLeft;
            inp += skip;
            inLeft -= skip;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    return out;
}

std::string Cp932FromWide(std::wstring_view text)
{
    bool lossless;
    return Cp932FromWide(text, lossless);
}

std::string Cp932XmlBytes(std::wstring_view text)
{
    std::string out;
    out.reserve(text.size() * 2);
    // Remembers the result per distinct character, since each lookup costs up to two conversions.
    std::unordered_map<wchar_t, std::string> known;
    for (wchar_t ch : text) {
        // ASCII passes unchanged, markup characters included, so the caller must already have
        // escaped the text.
        if (ch < 0x80) {
            out += static_cast<char>(ch);
            continue;
        }
        auto it = known.find(ch);
        if (it == known.end()) {
            std::wstring one(1, ch);
            bool lossless = true;
            std::string bytes = Cp932FromWide(one, lossless);
            // Decoding the bytes again catches characters that convert without an error but come
            // back as a different one.
            if (!lossless || bytes.empty() || WideFromCp932Bytes(bytes) != one)
                bytes = AFormat("&#%u;", static_cast<unsigned>(ch));
            it = known.emplace(ch, bytes).first;
        }
        out += it->second;
    }
    return out;
}
