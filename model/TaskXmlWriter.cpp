/*
 * Builds XML text as UTF-16 units in one fixed block and sends it to a byte sink in encoded
 * pieces. Every attribute writer and the pugixml bridge end in Put or Ascii, so their output keeps
 * the order of the calls; a full block is flushed from Put. Errors are not returned along the way:
 * Emit remembers a refusal or a reached limit and drops all later bytes. Finish must therefore be
 * called last, both to send the remaining text and to learn whether everything was written.
 */
#include "model/TaskXmlWriter.h"

#include "foundation/text/Cp932.h"
#include "foundation/text/Numbers.h"
#include "foundation/text/Unicode.h"
#include "model/Calendar.h"

#include <charconv>

TaskXmlWriter::TaskXmlWriter(ByteSink& sink, Encoding encoding, uint64_t limit)
    : sink_(sink), encoding_(encoding), limit_(limit), storage_(new char16_t[kBlockUnits]), block_(storage_.get())
{
}

void TaskXmlWriter::Emit(const void* data, size_t size)
{
    if (sink_failed_ || too_large_ || size == 0)
        return;
    // Reaching the limit already counts as too large: with a limit of 100 and 90 bytes written, a
    // piece of 9 passes and one of 10 is refused whole.
    if (written_ + size >= limit_) {
        too_large_ = true;
        return;
    }
    if (!sink_.Write(data, size)) {
        sink_failed_ = true;
        return;
    }
    written_ += size;
}

void TaskXmlWriter::Flush(bool last)
{
    size_t count = used_;
    // A surrogate pair is encoded whole.
    if (!last && count && block_[count - 1] >= 0xD800 && block_[count - 1] < 0xDC00)
        --count;
    if (encoding_ == Encoding::Utf16LE) {
        // The mark goes out with the first flush, even for an empty text, and its 2 bytes count
        // towards the limit.
        if (!started_) {
            static const uint8_t kBom[2] = {0xFF, 0xFE};
            Emit(kBom, 2);
        }
        Emit(block_, count * 2);
    } else if (count) {
        std::string narrow = Cp932XmlBytes(WideFromUtf16(std::u16string_view(block_, count)));
        Emit(narrow.data(), narrow.size());
    }
    started_ = true;
    // A held-back high surrogate moves to the front and used_ becomes 1, so the next Put places
    // its partner right behind it.
    if (count < used_)
        block_[0] = block_[count];
    used_ -= count;
}

bool TaskXmlWriter::Finish()
{
    Flush(true);
    return !sink_failed_ && !too_large_;
}

void TaskXmlWriter::EscapedValue(std::wstring_view value)
{
    for (wchar_t wc : value) {
        const uint32_t c = static_cast<uint32_t>(wc);
        if (c >= 0x80) {
            if (c < 0xD800 || (c >= 0xE000 && c < 0x10000)) {
                Put(static_cast<char16_t>(c));
            } else if (c >= 0x10000 && c <= 0x10FFFF) {
                // A character beyond 16 bits becomes a pair: 0x1F600 leaves v = 0xF600, which
                // gives 0xD83D and 0xDE00.
                const uint32_t v = c - 0x10000;
                Put(static_cast<char16_t>(0xD800 + (v >> 10)));
                Put(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
            } else {
                // Surrogate values and anything above 0x10FFFF are replaced one for one by U+FFFD.
                Put(u'\xFFFD');
            }
            continue;
        }
        // Attribute values are always put in double quotes, so an apostrophe can stay as it is; so
        // does '>'.
        switch (c) {
        case '&': Ascii("&amp;"); break;
        case '<': Ascii("&lt;"); break;
        case '"': Ascii("&quot;"); break;
        default:
            if (c < 32) {
                // Control characters (TAB, CR and LF included) as references,
                // so that attribute value normalisation keeps them.
                const char ref[] = {'&', '#', static_cast<char>('0' + c / 10), static_cast<char>('0' + c % 10), ';'};
                // Two digits cover every value below 32, with a leading zero where needed: TAB is
                // written as 09, LF as 10.
                Ascii(std::string_view(ref, sizeof ref));
            } else {
                Put(static_cast<char16_t>(c));
            }
            break;
        }
    }
}

void TaskXmlWriter::Attr(std::string_view name, std::wstring_view value)
{
    Put(u' ');
    Ascii(name);
    Ascii("=\"");
    EscapedValue(value);
    Put(u'"');
}

void TaskXmlWriter::AttrAscii(std::string_view name, std::string_view value)
{
    Put(u' ');
    Ascii(name);
    Ascii("=\"");
    Ascii(value);
    Put(u'"');
}

void TaskXmlWriter::AttrInt(std::string_view name, long long value)
{
    // The longest 64-bit value takes 20 characters with its sign, so the conversion cannot run out
    // of room. It adds no terminator, hence the explicit length.
    char buf[24];
    auto result = std::to_chars(buf, buf + sizeof buf, value);
    AttrAscii(name, std::string_view(buf, static_cast<size_t>(result.ptr - buf)));
}

void TaskXmlWriter::AttrReal(std::string_view name, double value) { AttrAscii(name, FormatRealShortestA(value)); }

// The first 15 bytes give 20 characters in groups of three; the last byte gives two more, and the
// usual "==" padding is left out. The caller must provide all 22 characters.
void FormatIdText(const GUID& id, char out[22])
{
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const uint8_t* b = GuidBytes(id);
    int o = 0;
    for (int i = 0; i < 15; i += 3) {
        const uint32_t v = (uint32_t(b[i]) << 16) | (uint32_t(b[i + 1]) << 8) | b[i + 2];
        out[o++] = kAlphabet[(v >> 18) & 63];
        out[o++] = kAlphabet[(v >> 12) & 63];
        out[o++] = kAlphabet[(v >> 6) & 63];
        out[o++] = kAlphabet[v & 63];
    }
    // The last byte is split into its upper 6 bits and its lower 2, shifted up: 0xFF gives indexes
    // 63 and 48, the characters '/' and 'w'.
    out[o++] = kAlphabet[b[15] >> 2];
    out[o++] = kAlphabet[(b[15] & 3) << 4];
}

void TaskXmlWriter::AttrId(std::string_view name, const GUID& id)
{
    char buf[22];
    FormatIdText(id, buf);
    AttrAscii(name, std::string_view(buf, sizeof buf));
}

namespace {

// Appends the decimal digits of v, at least `width` of them.
char* PutNumber(char* p, int v, int width)
{
    char digits[12];
    int n = 0;
    bool negative = v < 0;
    // Negating as unsigned keeps the lowest int valid, which has no positive counterpart.
    unsigned u = negative ? 0u - static_cast<unsigned>(v) : static_cast<unsigned>(v);
    do {
        digits[n++] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u);
    // printf pads the sign into the width ("%04d" of -1 is "-001").
    int pad = width - n - (negative ? 1 : 0);
    if (negative)
        *p++ = '-';
    for (; pad > 0; --pad)
        *p++ = '0';
    // The digits were collected lowest first, so they are copied out backwards.
    while (n)
        *p++ = digits[--n];
    return p;
}

} // namespace

void TaskXmlWriter::AttrDate(std::string_view name, const DateValue& date)
{
    CivilDateTime c;
    if (!date.GetCivil(c))
        c.year = c.month = c.day = -1;
    char buf[40];
    char* p = PutNumber(buf, c.year, 4);
    *p++ = '/';
    p = PutNumber(p, c.month, 2);
    *p++ = '/';
    p = PutNumber(p, c.day, 2);
    AttrAscii(name, std::string_view(buf, static_cast<size_t>(p - buf)));
}

void TaskXmlWriter::AttrTimestamp(std::string_view name, const DateValue& local, int biasMinutes)
{
    // The bias is turned into a fraction of a day: -540 minutes is -0.375, so 09:00 local becomes
    // 00:00 UTC.
    DateValue utc = local + biasMinutes / 1440.0;
    CivilDateTime c;
    if (!utc.GetCivil(c))
        c.year = c.month = c.day = c.hour = c.minute = c.second = -1;
    char buf[80];
    char* p = PutNumber(buf, c.year, 4);
    *p++ = '/';
    p = PutNumber(p, c.month, 2);
    *p++ = '/';
    p = PutNumber(p, c.day, 2);
    *p++ = ' ';
    // The hour has no leading zero, as in "9:05:00".
    p = PutNumber(p, c.hour, 1);
    *p++ = ':';
    p = PutNumber(p, c.minute, 2);
    *p++ = ':';
    p = PutNumber(p, c.second, 2);
    AttrAscii(name, std::string_view(buf, static_cast<size_t>(p - buf)));
}

namespace {

// Appends pugixml's UTF-8 output to the UTF-16 text.
class Utf16Sink : public pugi::xml_writer {
public:
    explicit Utf16Sink(TaskXmlWriter& out) : out_(out) {}
    void write(const void* data, size_t size) override
    {
        // A character may be split between two calls, so its bytes wait in pending_ until the
        // sequence is complete.
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) {
            pending_[count_++] = p[i];
            Flush();
        }
    }

private:
    void Flush()
    {
        const unsigned char lead = pending_[0];
        // The lead byte alone decides the length, which relies on pugixml producing well-formed
        // UTF-8. The bytes E3 81 82 need 3 and combine to 0x3042.
        size_t need = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        if (count_ < need)
            return;
        uint32_t c;
        switch (need) {
        case 1: c = lead; break;
        case 2: c = ((lead & 0x1Fu) << 6) | (pending_[1] & 0x3Fu); break;
        case 3: c = ((lead & 0x0Fu) << 12) | ((pending_[1] & 0x3Fu) << 6) | (pending_[2] & 0x3Fu); break;
        default:
            c = ((lead & 0x07u) << 18) | ((pending_[1] & 0x3Fu) << 12) | ((pending_[2] & 0x3Fu) << 6) |
                (pending_[3] & 0x3Fu);
            break;
        }
        if (c >= 0x10000) {
            c -= 0x10000;
            out_.Put(static_cast<char16_t>(0xD800 + (c >> 10)));
            out_.Put(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            out_.Put(static_cast<char16_t>(c));
        }
        count_ = 0;
    }

    TaskXmlWriter& out_;
    unsigned char pending_[4] = {};
    size_t count_ = 0;
};

} // namespace

void TaskXmlWriter::Node(pugi::xml_node node)
{
    Utf16Sink sink(*this);
    // pugixml has already escaped this text, so it must go through Put and not EscapedValue. The
    // raw format adds no indentation or line breaks.
    node.print(sink, "", pugi::format_raw, pugi::encoding_utf8);
}

pugi::xml_node TaskXmlWriter::Scratch()
{
    // The reset destroys the earlier nodes, so a record must be printed with Node before the next
    // call and its handles not used afterwards.
    scratch_.reset();
    return scratch_.append_child("scratch");
}
