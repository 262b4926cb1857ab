/*
 * Wide-text operations that other code calls one at a time: replacing, case mapping, string
 * interning, CSV lines, wildcard matching, URL encoding and a few small tests. Most work on the
 * caller's string or an output argument and keep nothing between calls. The exceptions are the
 * case locale, created once, and the intern table, whose creation, lookup and release all go
 * through one mutex. Hashing and wildcard matching first convert to UTF-16, so they work on units
 * rather than wide characters. JoinCsvLine writes the escapes that SplitCsvLine undoes, and
 * UrlEncode wraps the byte-level UrlEncodeCp932.
 */
#include "foundation/text/TextHelpers.h"

#include "foundation/text/Cp932.h"
#include "foundation/text/Unicode.h"

#include <boost/tokenizer.hpp>

#include <cstring>
#include <cwctype>
#include <locale.h>
#include <mutex>
#include <wctype.h>

// ---- replacing ----------------------------------------------------------------

bool EqualsNoCaseAscii(std::wstring_view a, std::wstring_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldAsciiCase(a[i]) != FoldAsciiCase(b[i]))
            return false;
    return true;
}

// The result grows in a separate string and is swapped in at the end, so `text` stays unmodified
// while it is searched, and a `replacement` or `search` view that points into it remains readable
// throughout. Without a match the function returns before allocating.
void ReplaceAllW(std::wstring_view replacement, std::wstring& text, std::wstring_view search)
{
    if (search.empty())
        return;
    size_t found = text.find(search);
    if (found == std::wstring::npos)
        return;
    std::wstring result;
    result.reserve(text.size());
    size_t from = 0;
    while (found != std::wstring::npos) {
        result.append(text, from, found - from);
        result.append(replacement);
        // Continuing behind the match keeps matches apart: replacing "aa" by "b" in "aaa" sets
        // `from` to 2, finds nothing more and appends the last "a", giving "ba".
        from = found + search.size();
        found = text.find(search, from);
    }
    result.append(text, from, std::wstring::npos);
    text.swap(result);
}

// ---- case mapping -------------------------------------------------------------

namespace {

// The case tables come from a fixed locale object so that the mapping never
// depends on the locale the process (or the GUI toolkit) selected. Without
// that locale only A-Z and a-z map.
locale_t CaseLocale()
{
    // Initialised once, even under concurrent first calls, and kept until the process ends. A
    // failed newlocale leaves null here for good, which selects the ASCII branch in both callers.
    static locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return loc;
}

template <typename Map>
void MapUnits(std::wstring& text, Map map)
{
    for (wchar_t& wc : text) {
        const uint32_t c = static_cast<uint32_t>(wc);
        // A character outside the basic plane is a surrogate pair in UTF-16;
        // surrogate units have no case.
        if (c >= 0x10000 || (c >= 0xD800 && c <= 0xDFFF))
            continue;
        const uint32_t mapped = static_cast<uint32_t>(map(wc));
        // A result of 0x10000 or more would turn one UTF-16 unit into two, so the character then
        // keeps its old value. The length of the text therefore never changes.
        if (mapped < 0x10000)
            wc = static_cast<wchar_t>(mapped);
    }
}

} // namespace

namespace VornApp {

void MakeUpper(std::wstring& text)
{
    locale_t loc = CaseLocale();
    MapUnits(text, [loc](wchar_t c) -> wint_t {
        if (loc)
            return towupper_l(static_cast<wint_t>(c), loc);
        return (c >= L'a' && c <= L'z') ? c - L'a' + L'A' : c;
    });
}

void MakeLower(std::wstring& text)
{
    locale_t loc = CaseLocale();
    MapUnits(text, [loc](wchar_t c) -> wint_t {
        if (loc)
            return towlower_l(static_cast<wint_t>(c), loc);
        return (c >= L'A' && c <= L'Z') ? c - L'A' + L'a' : c;
    });
}

} // namespace VornApp

// ---- interning ----------------------------------------------------------------

const wchar_t kSharedEmptyString[1] = {L'\0'};

namespace {

// A function-local static is built on first use, so interning also works from the initialiser of a
// global in another source file.
std::mutex& InternMutex()
{
    static std::mutex m;
    return m;
}

std::unique_ptr<InternTable>& InternTableSlot()
{
    static std::unique_ptr<InternTable> table;
    return table;
}

// The caller must hold InternMutex, because the slot is tested and filled here without a lock of
// its own.
InternTable* TableLocked()
{
    auto& slot = InternTableSlot();
    if (!slot)
        slot = std::make_unique<InternTable>();
    return slot.get();
}

} // namespace

// Unsigned arithmetic wraps modulo 2^32, and the order of units matters. For "a" (97) the product
// 12796803085 wraps to 4206868493, which falls into bucket 16 of 61.
uint32_t InternHash(std::wstring_view text)
{
    uint32_t hash = 0;
    for (char16_t unit : Utf16FromWide(text))
        hash = hash * 399283u + static_cast<uint32_t>(unit) * 131925805u;
    return hash;
}

// Equal texts get the same address for as long as the table lives, so results can be compared by
// pointer. Hashing happens before the lock because it touches no shared state; the search and the
// insertion share one lock, so two threads cannot add the same text twice.
const wchar_t* InternString(const wchar_t* text)
{
    if (!text)
        return nullptr;
    if (text[0] == L'\0')
        return kSharedEmptyString;
    const std::wstring_view view(text);
    const uint32_t bucket = InternHash(view) % InternTable::kBucketCount;
    std::lock_guard<std::mutex> lock(InternMutex());
    auto& list = TableLocked()->buckets[bucket];
    for (const auto& entry : list)
        if (view == entry.get())
            return entry.get();
    std::unique_ptr<wchar_t[]> copy(new wchar_t[view.size() + 1]);
    std::wmemcpy(copy.get(), view.data(), view.size());
    copy[view.size()] = L'\0';
    // Growing the bucket moves only the owning pointers, not the character arrays, so addresses
    // handed out earlier stay valid.
    list.push_back(std::move(copy));
    return list.back().get();
}

InternTable* GetInternTable()
{
    std::lock_guard<std::mutex> lock(InternMutex());
    return TableLocked();
}

// Every pointer InternString took from the table dangles afterwards; kSharedEmptyString is static
// and survives.
void ReleaseInternedStrings()
{
    std::lock_guard<std::mutex> lock(InternMutex());
    InternTableSlot().reset();
}

// ---- CSV ------------------------------------------------------------------------

void EscapeCsvField(std::wstring& field)
{
    std::wstring escaped;
    escaped.reserve(field.size() + 8);
    for (wchar_t c : field) {
        switch (c) {
        case L'\\':
            escaped += L"\\\\";
            break;
        case L'\n':
            escaped += L"\\n";
            break;
        case L',':
            escaped += L"\\,";
            break;
        case L'"':
            escaped += L"\\\"";
            break;
        default:
            escaped += c;
            break;
        }
    }
    field.swap(escaped);
}

// The first pass finds the last non-empty field, the second writes up to it. The fields "a", "",
// "b,c", "" give last = 2, the line a,,b\,c and the result 2. Each field is copied before
// escaping, so the input stays unchanged.
int JoinCsvLine(const std::vector<std::wstring>& fields, std::wstring& out)
{
    out.clear();
    int nonEmpty = 0;
    size_t last = 0;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (!fields[i].empty()) {
            ++nonEmpty;
            last = i;
        }
    }
    if (nonEmpty == 0)
        return 0;
    for (size_t i = 0; i <= last; ++i) {
        if (i > 0)
            out += L',';
        std::wstring field = fields[i];
        EscapeCsvField(field);
        out += field;
    }
    return nonEmpty;
}

int SplitCsvLine(std::wstring_view line, std::vector<std::wstring>& out)
{
    out.clear();
    using Separator = boost::escaped_list_separator<wchar_t>;
    using Tokenizer = boost::tokenizer<Separator, std::wstring_view::const_iterator, std::wstring>;
    // The tokenizer parses lazily, so a bad escape can surface at the first field or at any later
    // step; construction and loop therefore both sit inside the try. Fields collected before the
    // error are discarded.
    try {
        Tokenizer tokens(line.begin(), line.end(), Separator(L'\\', L',', L'"'));
        for (const std::wstring& field : tokens)
            out.push_back(field);
    } catch (const boost::escaped_list_error&) {
        // A bad escape in text read from a file: the line counts as unreadable.
        out.clear();
        return -1;
    }
    return static_cast<int>(out.size());
}

int SplitCsvLineToArray(const wchar_t* line, std::vector<std::wstring>& out)
{
    return SplitCsvLine(line ? std::wstring_view(line) : std::wstring_view(), out);
}

// ---- wildcard match -------------------------------------------------------------

namespace {

// A run of pattern units without "*" is compared position by position, and
// the comparison gives up after 1024 positions: such a run never matches.
constexpr size_t kMaxLiteralRun = 1024;

// "?" counts towards the run like any other unit; only "*" resets it. A run of 1023 units still
// passes.
bool HasOverlongRun(const std::u16string& pattern)
{
    size_t run = 0;
    for (char16_t c : pattern) {
        run = c == u'*' ? 0 : run + 1;
        if (run >= kMaxLiteralRun)
            return true;
    }
    return false;
}

} // namespace

bool WildcardMatch(const wchar_t* pattern, const wchar_t* text)
{
    if (!pattern)
        return !text;
    if (!text)
        return false;
    // A character above U+FFFF becomes two units here, so it takes two "?" to match it.
    const std::u16string p = Utf16FromWide(pattern);
    const std::u16string t = Utf16FromWide(text);
    if (HasOverlongRun(p))
        return false;

    // Iterative matching with backtracking to the last "*": the same answers
    // as trying every split, without recursion depth or exponential time.
    size_t pi = 0, ti = 0;
    // `starP` is the last "*" seen (npos for none) and `starT` the text position where the part
    // after that star is currently being tried.
    size_t starP = std::u16string::npos, starT = 0;
    while (ti < t.size()) {
        if (pi < p.size() && p[pi] == u'*') {
            starP = pi++;
            starT = ti;
        } else if (pi < p.size() && (p[pi] == u'?' || p[pi] == t[ti])) {
            ++pi;
            ++ti;
        } else if (starP != std::u16string::npos) {
            // On a mismatch the last star swallows one more unit and the rest of the pattern
            // starts again. With "a*b" and "acbb" the star takes "c", the first "b" matches too
            // early, and the star then takes "cb" so that the final "b" ends the text. Earlier
            // stars need no retry, since their shortest fit leaves the most text for what follows.
            pi = starP + 1;
            ti = ++starT;
        } else {
            return false;
        }
    }
    // The text is used up, so only stars may remain: "ab**" matches "ab", "ab?" does not.
    while (pi < p.size() && p[pi] == u'*')
        ++pi;
    return pi == p.size();
}

// ---- URL encoding ---------------------------------------------------------------

namespace {

bool IsLeadByte(uint8_t b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEF);
}

bool IsCopiedByte(uint8_t b)
{
    return b == '@' || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
           b == '*' || b == '-' || b == '.' || b == '_';
}

// Writes exactly three characters without a terminator and returns the position behind them; 0x5C
// gives "%5C". The caller guarantees the room.
char* PutPercent(char* o, uint8_t b)
{
    static const char kHex[] = "0123456789ABCDEF";
    *o++ = '%';
    *o++ = kHex[b >> 4];
    *o++ = kHex[b & 0x0F];
    return o;
}

} // namespace

size_t UrlEncodeCp932(const char* text, char* out, size_t outSize)
{
    if (!text || !out)
        return 0;
    const size_t length = std::strlen(text);
    // Each input byte yields at most three output characters, so this single check lets the loop
    // write without further bounds tests.
    if (length == 0 || outSize < 3 * length + 1)
        return 0;
    const auto* in = reinterpret_cast<const uint8_t*>(text);
    char* o = out;
    for (size_t i = 0; i < length; ++i) {
        const uint8_t b = in[i];
        // The second byte of a pair may look like ASCII, so it is taken together with its lead
        // byte: 0x83 0x41 becomes "%83%41", not "%83A". A lead byte at the very end is encoded
        // alone, and the terminator is not consumed.
        if (IsLeadByte(b)) {
            o = PutPercent(o, b);
            if (i + 1 < length)
                o = PutPercent(o, in[++i]);
        } else if (b == ' ') {
            *o++ = '+';
        } else if (IsCopiedByte(b)) {
            *o++ = static_cast<char>(b);
        } else {
            o = PutPercent(o, b);
        }
    }
    *o = '\0';
    return static_cast<size_t>(o - out);
}

// The area has exactly the size UrlEncodeCp932 demands. An empty string yields n = 0 and stays
// empty, and the narrow form is read only up to its first zero byte.
void UrlEncode(std::wstring& text)
{
    const std::string narrow = Cp932FromWide(text);
    std::vector<char> area(3 * narrow.size() + 1, '\0');
    const size_t n = UrlEncodeCp932(narrow.c_str(), area.data(), area.size());
    text = WideFromCp932Bytes(std::string_view(area.data(), n));
}

// ---- small tests on texts -------------------------------------------------------

void RemoveTrailingBackslashes(std::wstring& path)
{
    // npos covers both an empty text and one made only of backslashes; either ends up empty.
    const size_t keep = path.find_last_not_of(L'\\');
    if (keep == std::wstring::npos)
        path.clear();
    else
        path.erase(keep + 1);
}

bool IsNonZeroText(std::wstring_view text)
{
    return !text.empty() && text != L"0";
}

bool IsNonZeroText(const wchar_t* text)
{
    return text && IsNonZeroText(std::wstring_view(text));
}

void WipeText(std::wstring& text)
{
    // The whole capacity, so that text cut off earlier is gone too.
    const size_t units = text.capacity();
    // Growing to the existing capacity does not reallocate, so the zeros land in the buffer that
    // held the text. The volatile pointer keeps the compiler from dropping writes to memory that
    // is about to be cleared.
    text.resize(units);
    volatile wchar_t* p = text.data();
    for (size_t i = 0; i < units; ++i)
        p[i] = 0;
    text.clear();
}
