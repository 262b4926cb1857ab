/*
 * Checks a settings store in INI form, from its parser and writer to its typed getters, its
 * setters and its files. Parse turns text into lists of sections and entries; Serialize and Save
 * sort those lists, escape names and values and write them out, in a file as UTF-16LE after a
 * byte-order mark. The tests look at the store through Dump and compare files byte by byte with
 * the help of Utf16File. The modified flag runs through many of them: which calls set it, which
 * clear it and which must leave it alone. Damaged and random files show what loading does with
 * bytes that are not proper text.
 */
#include "foundation/settings/Profile.h"

#include "foundation/text/Cp932.h"
#include "foundation/text/Unicode.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <climits>
#include <random>

using namespace testsupport;

namespace {

// Every section, key and value in list order: "section|key|value\n".
std::wstring Dump(const CProfile& p)
{
    // Walks the lists as they stand, so the result shows creation order until a save has sorted
    // them. A section without entries adds no line.
    std::wstring out;
    for (const auto& s : p.Sections())
        for (const auto& e : s->entries)
            out += s->name + L"|" + e->key + L"|" + e->value + L"\n";
    return out;
}

// Builds the bytes a saved file should have, so that whole files can be compared. Without the mark
// it also serves for pieces that are joined after raw bytes.
std::string Utf16File(const std::wstring& text, bool bom = true)
{
    std::string bytes;
    if (bom)
        AppendUtf16LE(bytes, L"\uFEFF");
    AppendUtf16LE(bytes, text);
    return bytes;
}

// Takes the store by non-const reference because writing sorts its lists. The text carries no
// byte-order mark; that is added for the file.
std::wstring SavedText(CProfile& p)
{
    std::wstring text;
    p.Serialize(text);
    return text;
}

} // namespace

// ---------------------------------------------------------------------------
// Parser

struct ParseCase {
    const char* name;
    std::wstring text;
    // What Dump must give after the parse; a section that comes up again keeps its first place in
    // the list.
    std::wstring store;
};

TEST(ProfileParse, LinesGiveTheExpectedStore)
{
    // A ";" cuts the line before it is judged: "x;abc" shrinks to one character and is skipped,
    // while "ab;=c" shrinks to "ab", which is neither section nor key, and so ends the reading.
    // What was stored before such a line stays. The key ends at the first "=", further "=" right
    // after it are passed over, and the value ends at the next one: "k=a=b" gives "a". Only with
    // an empty key is the rest kept whole. Since "=" is looked for before "[", the line "[a=b" is
    // a key line.
    const ParseCase cases[] = {
        {"plain", L"[S]\nk=v\n", L"S|k|v\n"},
        {"CR, CRLF and blank lines", L"[S]\r\n\r\n\nk=v\rk2=w", L"S|k|v\nS|k2|w\n"},
        {"comment cut", L"[S]\nk=v;note\n;whole line\nk2=a", L"S|k|v\nS|k2|a\n"},
        {"one-character line skipped", L"[S]\nx\nk=v", L"S|k|v\n"},
        {"comment leaves one character", L"[S]\nx;abc\nk=v", L"S|k|v\n"},
        {"comment leaves a bad line that ends the file", L"[S]\nab;=c\nk=v", L""},
        {"bad third line ends the file", L"[S]\na=1\nbad\nc=3", L"S|a|1\n"},
        {"blank before a section line ends the file", L"[S]\na=1\n [T]\nb=2", L"S|a|1\n"},
        {"empty key keeps further '='", L"[S]\n=a=b", L"S||a=b\n"},
        {"value stops at the next '='", L"[S]\nk=a=b", L"S|k|a\n"},
        {"'=' right after the first are passed over", L"[S]\nk==v", L"S|k|v\n"},
        {"empty value", L"[S]\nk=\nj==", L"S|k|\nS|j|\n"},
        {"'[' with '=' is a key line", L"[S]\n[a=b", L"S|[a|b\n"},
        {"section without ']'", L"[S\nk=v", L"S|k|v\n"},
        {"section cut at the last ']'", L"[a]b]x\nk=v", L"a]b|k|v\n"},
        {"repeated section and key", L"[S]\nk=1\n[T]\nx=0\n[S]\nk=2", L"S|k|2\nT|x|0\n"},
        {"keys before any section", L"k=v\n[S]\nj=w", L"|k|v\nS|j|w\n"},
        {"escapes", L"[S]\nk=a\\nb\\tc\\ed\\re\\sf\\\\g", L"S|k|a\nb\tc=d\re;f\\g\n"},
        {"unknown escape keeps both", L"[S]\nk=\\q", L"S|k|\\q\n"},
        {"doubled backslash before a letter", L"[S]\nk=\\\\q", L"S|k|\\q\n"},
        {"final backslash stays", L"[S]\nk=ab\\", L"S|k|ab\\\n"},
        {"escaped section name", L"[a\\sb\\ec]\nk=v", L"a;b=c|k|v\n"},
        {"escaped '=' in a key", L"[S]\na\\eb=c", L"S|a=b|c\n"},
        {"byte-order mark dropped", L"\uFEFF[S]\nk=v", L"S|k|v\n"},
        {"section without keys creates nothing", L"[S]\n[T]\n", L""},
        {"empty text", L"", L""},
    };
    for (const auto& c : cases) {
        CProfile p;
        // This entry must be gone afterwards, as Parse replaces the contents. It also sets the
        // modified flag, so the check below proves that Parse clears it.
        p.SetString(L"old", L"key", L"gone");
        p.Parse(c.text);
        EXPECT_EQ(Dump(p), c.store) << c.name;
        EXPECT_FALSE(p.IsModified()) << c.name;
    }
}

TEST(ProfileParse, ReadLimitsCountUtf16UnitsAfterUnescaping)
{
    const std::wstring longName(100, L'n');
    const std::wstring longValue(9000, L'v');
    // Each of these characters is one wchar_t here but two UTF-16 units, so the 40 of them take 80
    // units, one more than a name may have.
    const std::wstring emoji40 = [] {
        std::wstring s;
        for (int i = 0; i < 40; ++i)
            s += L'\U0001F600';
        return s;
    }();
    // These 160 characters become 80 line feeds. That 79 of them are left, and not 39, shows that
    // the limit applies after the escapes are resolved.
    std::wstring escapedLfs;
    for (int i = 0; i < 80; ++i)
        escapedLfs += L"\\n";

    CProfile p;
    p.Parse(L"[" + longName + L"]\n" + longName + L"=" + longValue + L"\n" + emoji40 + L"=x\n" +
            escapedLfs + L"=y\n");
    std::vector<std::wstring> keys;
    // The section name was cut to 79 units as well, so it has to be looked up by its short form.
    ASSERT_TRUE(p.EnumKeys(longName.substr(0, 79), keys));
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0], longName.substr(0, 79));
    EXPECT_EQ(p.GetString(longName.substr(0, 79), keys[0], L"").size(), 8191u);
    EXPECT_EQ(keys[1], emoji40.substr(0, 39)); // 78 units; a pair is never split
    EXPECT_EQ(keys[2], std::wstring(79, L'\n'));
}

// ---------------------------------------------------------------------------
// Writer

TEST(ProfileWrite, FileBytesAreSortedEscapedAndMarked)
{
    TempDir dir;
    CProfile p;
    p.SetString(L"b", L"z", L"1");
    p.SetString(L"b", L"A", L"2");
    p.SetString(L"B", L"k", L"tab\tlf\ncr\rsemi;eq=bs\\");
    p.SetString(L"a", L"k=;", L"");
    ASSERT_TRUE(p.Save(dir.wfile("p.ini")));
    // Capitals sort before small letters, so the order is B, a, b, and within b the key A comes
    // before z, whatever order they were stored in. Each special character becomes a backslash and
    // a letter, or a doubled backslash, so a line break inside a value cannot end its line.
    const std::wstring expected =
        L"[B]\nk=tab\\tlf\\ncr\\rsemi\\seq\\ebs\\\\\n"
        L"[a]\nk\\e\\s=\n"
        L"[b]\nA=2\nz=1\n";
    EXPECT_EQ(ReadFile(dir.file("p.ini")), Utf16File(expected));

    // The sort reorders the store's own lists.
    std::vector<std::wstring> sections;
    p.EnumSections(sections);
    // The sections were created in the order b, B, a; the save has left them sorted in memory too.
    EXPECT_EQ(sections, (std::vector<std::wstring>{L"B", L"a", L"b"}));
}

TEST(ProfileWrite, OrdinalOrderFollowsUtf16Units)
{
    CProfile p;
    p.SetString(L"\uFF5E", L"k", L"1");       // one unit, FF5E
    p.SetString(L"\U0001F600", L"k", L"2");   // lead unit D83D sorts first
    p.SetString(L"Z", L"k", L"3");
    // Comparing the wchar_t values would give another order, as 1F600 is greater than FF5E. By
    // units, D83D is less than FF5E, so the pair comes first.
    EXPECT_EQ(SavedText(p), L"[Z]\nk=3\n[\U0001F600]\nk=2\n[\uFF5E]\nk=1\n");
}

struct CutCase {
    const char* name;
    std::wstring text;
    // Largest length of the written text in UTF-16 units, counted after escaping. The loop also
    // uses it to choose the place: 79 tests the text as a key, any other limit as a value.
    size_t limit;
    std::wstring written;
};

TEST(ProfileWrite, CutsNeverSplitAnEscapeOrAPair)
{
    // After 78 letters one unit is left, too little for the two units of an escape or a pair, so
    // these are dropped whole. After 77 letters "\\e" fits exactly: 77 + 2 = 79. In the value of
    // 8190 letters the "x" after the dropped escape does not move up; the text ends at the cut.
    const std::wstring a78(78, L'a');
    const CutCase cases[] = {
        {"key of 100", std::wstring(100, L'k'), 79, std::wstring(79, L'k')},
        {"escape across the name limit", a78 + L"=", 79, a78},
        {"escape inside the name limit", std::wstring(77, L'a') + L"=", 79,
         std::wstring(77, L'a') + L"\\e"},
        {"pair across the name limit", a78 + L"\U0001F600", 79, a78},
        {"value of 9000", std::wstring(9000, L'v'), 8191, std::wstring(8191, L'v')},
        {"escape across the value limit", std::wstring(8190, L'v') + L";x", 8191,
         std::wstring(8190, L'v')},
    };
    for (const auto& c : cases) {
        CProfile p;
        if (c.limit == 79)
            p.SetString(L"S", c.text, L"v");
        else
            p.SetString(L"S", L"k", c.text);
        const std::wstring line = c.limit == 79 ? c.written + L"=v\n" : L"k=" + c.written + L"\n";
        EXPECT_EQ(SavedText(p), L"[S]\n" + line) << c.name;
        // Calls the escaping directly with the same limit, to show that the writer adds no cut of
        // its own.
        EXPECT_EQ(EscapeProfileText(c.text, c.limit), c.written) << c.name;
    }
    // The section name is cut like a key.
    CProfile p;
    p.SetString(std::wstring(100, L's'), L"k", L"v");
    EXPECT_EQ(SavedText(p), L"[" + std::wstring(79, L's') + L"]\nk=v\n");
    // Values in memory stay whole.
    p.SetString(L"S", L"k", std::wstring(9000, L'v'));
    EXPECT_EQ(p.GetString(L"S", L"k", L"").size(), 9000u);
}

TEST(ProfileWrite, EmptyStoreGivesAnEmptyFileThatLoadsEmpty)
{
    TempDir dir;
    CProfile p;
    ASSERT_TRUE(p.Save(dir.wfile("e.ini")));
    // Not even the byte-order mark is written when there is nothing to store.
    EXPECT_EQ(ReadFile(dir.file("e.ini")), "");
    CProfile q;
    // Gives the load something to remove, so an empty result means that the empty file replaced
    // the contents.
    q.SetString(L"x", L"y", L"z");
    ASSERT_TRUE(q.Load(dir.wfile("e.ini")));
    EXPECT_EQ(Dump(q), L"");
}

TEST(ProfileWrite, SpecialCharactersSurviveSaveAndLoad)
{
    TempDir dir;
    // Holds a real line feed and also a backslash followed by the letter n. Both come back
    // unchanged only if the backslash itself is escaped; otherwise the second would be read as the
    // first.
    const std::wstring odd = L"a\tb\nc\rd;e=f\\g\\n\U0001F600\u3042";
    CProfile p;
    p.SetString(odd, odd, odd);
    p.SetString(L"S", L"=", L"==;;");
    ASSERT_TRUE(p.Save(dir.wfile("r.ini")));
    const std::string bytes = ReadFile(dir.file("r.ini"));
    // Each "=" and ";" of the value is escaped separately, also when they stand next to each
    // other.
    EXPECT_NE(bytes.find(Utf16LEFromWide(L"\\e\\e\\s\\s")), std::string::npos);
    CProfile q;
    ASSERT_TRUE(q.Load(dir.wfile("r.ini")));
    EXPECT_EQ(q.GetString(odd, odd, L"?"), odd);
    EXPECT_EQ(q.GetString(L"S", L"=", L"?"), L"==;;");
}

TEST(ProfileWrite, FileWithAndWithoutMarkLoadAlike)
{
    TempDir dir;
    const std::wstring text = L"[S]\nk=v\n[T]\nj=\\sw\n";
    WriteFile(dir.file("with.ini"), Utf16File(text, true));
    WriteFile(dir.file("without.ini"), Utf16File(text, false));
    CProfile a, b;
    ASSERT_TRUE(a.Load(dir.wfile("with.ini")));
    ASSERT_TRUE(b.Load(dir.wfile("without.ini")));
    EXPECT_EQ(Dump(a), L"S|k|v\nT|j|;w\n");
    EXPECT_EQ(Dump(a), Dump(b));
}

// ---------------------------------------------------------------------------
// Getters

TEST(ProfileGetters, BoolTexts)
{
    struct Case {
        std::wstring text;
        bool result;
    };
    // The text is compared as it stands, neither trimmed nor read as a number: "0" is false, but
    // "00" and " 0" are true, and so is the empty text. Case matters only in that "false" is
    // accepted in all its spellings.
    const Case cases[] = {
        {L"false", false}, {L"FALSE", false}, {L"False", false}, {L"0", false},
        {L"no", true},     {L"off", true},    {L"2", true},      {L"", true},
        {L"true", true},   {L"00", true},     {L" 0", true},     {L"fAlSe", false},
    };
    for (const auto& c : cases) {
        CProfile p;
        p.SetString(L"S", L"k", c.text);
        // The default is the opposite of the expected result, so a getter that fell back to it
        // would fail.
        EXPECT_EQ(p.GetBool(L"S", L"k", !c.result), c.result) << Utf8FromWide(c.text);
        EXPECT_EQ(p.GetBoolAsInt(L"S", L"k", c.result ? 0 : 1), c.result ? 1 : 0);
    }
    CProfile p;
    EXPECT_TRUE(p.GetBool(L"S", L"k", true));
    EXPECT_FALSE(p.GetBool(L"S", L"k", false));
    EXPECT_FALSE(p.GetBoolOrFalse(L"S", L"k"));
    EXPECT_EQ(p.GetBoolAsInt(L"S", L"k", 1), 1);
    EXPECT_EQ(p.GetBoolAsInt(L"S", L"k", 2), 0); // only exactly 1 means true
    EXPECT_EQ(p.GetBoolAsInt(L"S", L"k", 0), 0);
}

TEST(ProfileGetters, IntTextsClampTo32Bits)
{
    struct Case {
        std::wstring text;
        int32_t result;
    };
    const Case cases[] = {
        {L"12ab", 12},
        {L"abc", 0},
        {L"", 0},
        {L"  42", 42},
        {L"-5", -5},
        {L"+3", 3},
        {L"2147483647", INT32_MAX},
        {L"2147483648", INT32_MAX},
        {L"99999999999", INT32_MAX},
        {L"-2147483649", INT32_MIN},
        {L"-99999999999999999999", INT32_MIN},
        {L"0x10", 0},
    };
    for (const auto& c : cases) {
        CProfile p;
        p.SetString(L"S", L"k", c.text);
        // No case expects the default of 7: a key that exists but holds no number gives 0. "0x10"
        // gives 0 as well, since decimal reading stops at the "x".
        EXPECT_EQ(p.GetInt(L"S", L"k", 7), c.result) << Utf8FromWide(c.text);
        EXPECT_EQ(p.GetIntOrZero(L"S", L"k"), c.result);
    }
}

TEST(ProfileGetters, HexTexts)
{
    struct Case {
        std::wstring text;
        uint32_t result;
    };
    const Case cases[] = {
        {L"1b", 0x1B}, {L"1B", 0x1B}, {L"0000001B", 0x1B}, {L"0x10", 0x10},
        {L"zz", 0},    {L"", 0},      {L"FFFFFFFFF", 0xFFFFFFFFu}, {L" ff", 0xFF},
    };
    for (const auto& c : cases) {
        CProfile p;
        p.SetString(L"S", L"k", c.text);
        // The default of 99 must not show up for "zz" or the empty text, which give 0. Nine digits
        // F exceed 32 bits and clamp to the maximum.
        EXPECT_EQ(p.GetHex(L"S", L"k", 99), c.result) << Utf8FromWide(c.text);
    }
    CProfile p;
    EXPECT_EQ(p.GetHex(L"S", L"k", 0xABCDEF01u), 0xABCDEF01u);
}

TEST(ProfileGetters, ColourTexts)
{
    struct Case {
        std::wstring text;
        uint32_t task;
        uint32_t rgba;
    };
    // Red lies in the lowest byte, so "1,2,3" gives 0x030201. Each part keeps only its low eight
    // bits: 300 is 0x12C and leaves 2C, and -1 leaves FF. Missing or unreadable parts are 0,
    // except a missing alpha, which is FF. In "1;2;3" the reading of the first part stops at the
    // ";" and no comma follows, so the others are 0.
    const Case cases[] = {
        {L"255,128,0", 0x0080FF, 0xFF0080FFu},
        {L"1,2,3,4", 0x030201, 0x04030201u},
        {L"1,2", 0x000201, 0xFF000201u},
        {L"300,-1,5", 0x05FF2C, 0xFF05FF2Cu},
        {L"a,b,c", 0, 0xFF000000u},
        {L"", 0, 0xFF000000u},
        {L"1;2;3", 0x000001, 0xFF000001u},
    };
    for (const auto& c : cases) {
        CProfile p;
        p.SetString(L"Task", L"C", c.text);
        EXPECT_EQ(p.GetTaskColor(L"C", 0x123456), c.task) << Utf8FromWide(c.text);
        EXPECT_EQ(p.GetColorRgba(L"Task", L"C", 0x12345678), c.rgba) << Utf8FromWide(c.text);
    }
    CProfile p;
    EXPECT_EQ(p.GetTaskColor(L"C", 0xFF112233u), 0x112233u); // no alpha in the task form
    EXPECT_EQ(p.GetColorRgba(L"S", L"C", 0x80402010u), 0x80402010u);
    p.SetString(L"Other", L"C", L"1,2,3");
    EXPECT_EQ(p.GetTaskColor(L"C", 0x445566), 0x445566u); // always section "Task"
}

TEST(ProfileGetters, RealEncodingAndText)
{
    CProfile p;
    EXPECT_DOUBLE_EQ(p.GetBaselineskip(0.1234567), 0.123457); // through "%f"
    EXPECT_EQ(p.GetDocumentEncoding(), "UTF-16LE");
    EXPECT_EQ(p.GetString(L"S", L"k", L"dflt"), L"dflt");
    p.SetString(L"Export.Excel", L"Baselineskip", L"1.5");
    EXPECT_DOUBLE_EQ(p.GetBaselineskip(0.0), 1.5);
    p.SetString(L"Export.Excel", L"Baselineskip", L"abc");
    // A text that is there but is no number gives 0.0; the default of 3.0 serves only when the key
    // is missing.
    EXPECT_DOUBLE_EQ(p.GetBaselineskip(3.0), 0.0);
    p.SetString(L"Document", L"Encoding", L"Shift_JIS");
    EXPECT_EQ(p.GetDocumentEncoding(), "Shift_JIS");
    p.SetString(L"Document", L"Encoding", L"\u65E5\u672C");
    // The name is kept as wide text but returned as CP932 bytes, which makes no difference for
    // plain ASCII names.
    EXPECT_EQ(p.GetDocumentEncoding(), Cp932FromWide(L"\u65E5\u672C"));
}

TEST(ProfileGetters, ReadingNeverChangesTheStore)
{
    CProfile p;
    p.SetString(L"S", L"k", L"12");
    // Storing the value has just set the flag; it is cleared so that only one of the getters below
    // could set it again.
    p.SetModified(false);
    EXPECT_EQ(p.GetInt(L"S", L"missing", 7), 7);
    p.GetString(L"T", L"x", L"d");
    p.GetBool(L"T", L"x", true);
    p.GetHex(L"T", L"x", 1);
    p.GetTaskColor(L"x", 1);
    p.GetColorRgba(L"T", L"x", 1);
    p.GetBaselineskip(1.0);
    p.GetDocumentEncoding();
    EXPECT_EQ(Dump(p), L"S|k|12\n");
    EXPECT_FALSE(p.IsModified());
}

// ---------------------------------------------------------------------------
// Setters, deletion, copying

TEST(ProfileSetters, StoredTexts)
{
    CProfile p;
    p.SetBool(L"S", L"one", 1);
    // Only exactly 1 is stored as true, the same rule GetBoolAsInt applies to its default.
    p.SetBool(L"S", L"two", 2);
    p.SetBool(L"S", L"zero", 0);
    p.SetInt(L"S", L"neg", -5);
    // The low byte is written first: 01, 80 and FF become "1,128,255", which is the order
    // GetTaskColor reads.
    p.SetTaskColor(L"C", 0x00FF8001);
    EXPECT_EQ(Dump(p), L"S|one|true\nS|two|false\nS|zero|false\nS|neg|-5\nTask|C|1,128,255\n");

    struct Case {
        float value;
        std::wstring text;
    };
    // Whole numbers get ".0", and the others the shortest text that fits the float. Widened to a
    // double first, 0.1f would come out as 0.10000000149 and further digits.
    const Case cases[] = {{0.0f, L"0.0"}, {2.0f, L"2.0"}, {1.5f, L"1.5"},
                          {0.1f, L"0.1"}, {-0.25f, L"-0.25"}, {12.125f, L"12.125"}};
    for (const auto& c : cases) {
        CProfile q;
        q.SetBaselineskip(c.value);
        EXPECT_EQ(q.GetString(L"Export.Excel", L"Baselineskip", L"?"), c.text);
    }
}

TEST(ProfileSetters, EveryWriteSetsTheModifiedFlag)
{
    CProfile p;
    p.SetString(L"S", L"k", static_cast<const wchar_t*>(nullptr));
    EXPECT_TRUE(p.IsModified());
    EXPECT_EQ(Dump(p), L""); // a null text stores nothing

    p.SetModified(false);
    // Writes back what it read: here the default, as the key is missing, and further down the
    // parsed 42 in place of "  42x".
    p.GetIntAndStore(L"S", L"n", 7);
    EXPECT_TRUE(p.IsModified());
    EXPECT_EQ(p.GetString(L"S", L"n", L""), L"7");
    p.SetString(L"S", L"m", L"  42x");
    p.GetIntAndStore(L"S", L"m", 0);
    EXPECT_EQ(p.GetString(L"S", L"m", L""), L"42");

    p.SetModified(false);
    // The flag is set even though there was nothing to delete, so a set flag does not prove that
    // the contents differ.
    p.Delete(L"nothing", L"here");
    EXPECT_TRUE(p.IsModified());
}

TEST(ProfileSetters, ValueBufferGrowsWithHeadroom)
{
    CProfile p;
    // Passing true makes both calls create what they do not find; the new entry has no value until
    // one is set.
    CProfileEntry* e = p.FindEntry(p.FindSection(L"S", true), L"k", true);
    EXPECT_FALSE(e->has_value);
    p.SetEntryValue(e, L"abc");
    // A buffer that has to grow gets 128 units more than the text: 3 + 128 = 131.
    EXPECT_EQ(e->capacity, 131u);
    p.SetEntryValue(e, std::wstring(130, L'x'));
    EXPECT_EQ(e->capacity, 131u);
    // 131 characters no longer fit, although the capacity is 131, because one unit must stay free.
    // The new size is 131 + 128 = 259, and a shorter text later does not shrink it.
    p.SetEntryValue(e, std::wstring(131, L'x'));
    EXPECT_EQ(e->capacity, 259u);
    p.SetEntryValue(e, L"a");
    EXPECT_EQ(e->capacity, 259u);
}

TEST(ProfileDelete, KeysAndSections)
{
    CProfile p;
    p.SetString(L"One", L"k", L"1");
    p.SetString(L"Two", L"a", L"1");
    p.SetString(L"Two", L"b", L"2");
    p.SetString(L"Three", L"x", L"1");
    p.Delete(L"One", L"k");   // only key: the section goes
    p.Delete(L"Two", L"a");   // the other key stays
    p.Delete(L"Two", L"zz");  // absent key: nothing
    p.Delete(L"Three");       // whole section
    p.Delete(L"Absent");
    // Section One went with its only key and Three was deleted by name, while deleting an absent
    // key or section changed nothing.
    EXPECT_EQ(SavedText(p), L"[Two]\nb=2\n");
}

TEST(ProfileEnum, CreationOrderAndAbsentSection)
{
    CProfile p;
    p.SetString(L"b", L"y", L"1");
    p.SetString(L"a", L"x", L"1");
    p.SetString(L"b", L"a", L"1");
    // The entry put in beforehand shows that EnumSections adds to the list and does not clear it.
    std::vector<std::wstring> names{L"keep"};
    EXPECT_TRUE(p.EnumSections(names));
    EXPECT_EQ(names, (std::vector<std::wstring>{L"keep", L"b", L"a"}));
    std::vector<std::wstring> keys;
    EXPECT_TRUE(p.EnumKeys(L"b", keys));
    EXPECT_EQ(keys, (std::vector<std::wstring>{L"y", L"a"}));
    keys.clear();
    EXPECT_FALSE(p.EnumKeys(L"B", keys)); // names are case-sensitive
    EXPECT_TRUE(keys.empty());
}

TEST(ProfileCopy, OverlaysWithoutRemoving)
{
    CProfile source, target;
    source.SetString(L"S", L"k", L"new");
    source.SetString(L"T", L"x", L"1");
    target.SetString(L"S", L"k", L"old");
    target.SetString(L"S", L"keep", L"yes");
    target.SetModified(false);
    // CopyTo returns its target, so calls can be chained.
    EXPECT_EQ(&source.CopyTo(target), &target);
    EXPECT_TRUE(target.IsModified());
    // The source wins where both have the key, a key only the target has stays, and a section new
    // to the target goes to the end.
    EXPECT_EQ(Dump(target), L"S|k|new\nS|keep|yes\nT|x|1\n");

    CProfile empty;
    target.SetModified(false);
    empty.CopyTo(target);
    // An empty source writes no entry, so the target does not count as changed.
    EXPECT_FALSE(target.IsModified());
}

// ---------------------------------------------------------------------------
// Files: names, the modified flag, failures

TEST(ProfileFiles, DefaultFileNameLiesInTheProgramFolder)
{
    // The folder is shared by all stores of the process, so the old one is kept and put back at
    // the end.
    const std::wstring old = GetProfileProgramFolder();
    SetProfileProgramFolder(L"/opt/vorn/");
    CProfile p;
    EXPECT_EQ(p.GetFileName(), L"/opt/vorn/profile.ini");
    SetProfileProgramFolder(L"/opt/other");
    CProfile q;
    // The folder was given without its final slash this time; it is added when the name is built.
    EXPECT_EQ(q.GetFileName(), L"/opt/other/profile.ini");
    SetProfileProgramFolder(old);
}

TEST(ProfileFiles, LoadAndSaveClearTheFlagForTheStoresOwnFile)
{
    TempDir dir;
    WriteFile(dir.file("a.ini"), Utf16File(L"[S]\nk=v\n"));
    CProfile p;
    // Sets the flag, so that the check after the load shows it being cleared.
    p.SetString(L"x", L"y", L"z");
    ASSERT_TRUE(p.Load(dir.wfile("a.ini")));
    EXPECT_FALSE(p.IsModified());
    EXPECT_EQ(p.GetFileName(), dir.wfile("a.ini")); // an unbound store follows the file
    p.SetInt(L"S", L"n", 1);
    ASSERT_TRUE(p.Save());
    EXPECT_FALSE(p.IsModified());
    CProfile q;
    ASSERT_TRUE(q.Load(dir.wfile("a.ini")));
    EXPECT_EQ(Dump(q), L"S|k|v\nS|n|1\n");
}

TEST(ProfileFiles, FailedLoadKeepsTheStore)
{
    TempDir dir;
    CProfile p;
    p.SetString(L"S", L"k", L"v");
    EXPECT_FALSE(p.Load(dir.wfile("missing.ini")));
    EXPECT_FALSE(p.Load(std::wstring(dir.wfile(""))));  // a folder
    EXPECT_EQ(Dump(p), L"S|k|v\n");
    // The entry has still not been saved, so a failed load must not clear the flag.
    EXPECT_TRUE(p.IsModified());
}

TEST(ProfileFiles, FailedSaveKeepsTheFlagAndTheOldFile)
{
    TempDir dir;
    WriteFile(dir.file("plain"), "not a folder");
    CProfile p;
    p.SetFileName(dir.wfile("plain/config.ini")); // its folder is a file
    p.SetString(L"S", L"k", L"v");
    EXPECT_FALSE(p.Save());
    EXPECT_TRUE(p.IsModified());
    EXPECT_FALSE(p.Save(dir.wfile("missing/config.ini")));
    EXPECT_TRUE(p.IsModified());

    // The live file stays untouched and no temporary file stays behind.
    WriteFile(dir.file("live.ini"), Utf16File(L"[S]\nk=old\n"));
    CProfile q;
    q.SetFileName(dir.wfile("live.ini"));
    ASSERT_TRUE(q.Load());
    q.SetString(L"S", L"k", L"new");
    // A folder now bears the target's name, and a file cannot be moved over a folder. The save
    // therefore fails at its last step, when a temporary file may already exist; the count at the
    // end shows that none is left.
    std::filesystem::create_directory(dir.file("live.ini.blocker"));
    EXPECT_FALSE(q.Save(dir.wfile("live.ini.blocker")));
    EXPECT_TRUE(q.IsModified());
    EXPECT_EQ(ReadFile(dir.file("live.ini")), Utf16File(L"[S]\nk=old\n"));
    EXPECT_EQ(dir.count(), 3u); // plain, live.ini, live.ini.blocker
}

TEST(ProfileFiles, SaveReplacesTheFileWithoutLeavingTemporaries)
{
    TempDir dir;
    // Much longer than the 18 bytes that will be written, so leftovers of the old contents would
    // show in the comparison.
    WriteFile(dir.file("c.ini"), std::string(5000, 'x'));
    // Others in the group may read the old file; the new one must not take over these permissions.
    std::filesystem::permissions(dir.file("c.ini"), std::filesystem::perms(0640));
    CProfile p;
    p.SetFileName(dir.wfile("c.ini"));
    p.SetString(L"S", L"k", L"v");
    ASSERT_TRUE(p.Save());
    EXPECT_EQ(ReadFile(dir.file("c.ini")), Utf16File(L"[S]\nk=v\n"));
    EXPECT_EQ(dir.count(), 1u);
    // The settings hold enciphered server accounts: the owner's alone.
    EXPECT_EQ(std::filesystem::status(dir.file("c.ini")).permissions(),
              std::filesystem::perms(0600));
}

TEST(ProfileFiles, ExportAndImportNeverMoveTheLiveFile)
{
    TempDir dir;
    CProfile live;
    // Naming the file first is what makes the calls below an export and an import. A store without
    // a name would take the name of the file it loads and count as saved.
    live.SetFileName(dir.wfile("config.ini"));
    live.SetString(L"S", L"k", L"changed");
    // Writes a copy elsewhere; neither the store's file name nor its flag changes.
    ASSERT_TRUE(live.Save(dir.wfile("export.ini")));
    EXPECT_TRUE(live.IsModified()); // the live file is still behind
    EXPECT_EQ(live.GetFileName(), dir.wfile("config.ini"));

    WriteFile(dir.file("import.ini"), Utf16File(L"[I]\nx=1\n"));
    ASSERT_TRUE(live.Load(dir.wfile("import.ini")));
    EXPECT_EQ(live.GetFileName(), dir.wfile("config.ini"));
    EXPECT_TRUE(live.IsModified()); // imported contents must still be saved

    // Without a name this goes to config.ini, and only now do the imported contents count as
    // saved.
    ASSERT_TRUE(live.Save());
    EXPECT_FALSE(live.IsModified());
    EXPECT_EQ(ReadFile(dir.file("config.ini")), Utf16File(L"[I]\nx=1\n"));
    EXPECT_EQ(ReadFile(dir.file("export.ini")), Utf16File(L"[S]\nk=changed\n"));
    EXPECT_EQ(ReadFile(dir.file("import.ini")), Utf16File(L"[I]\nx=1\n"));
}

TEST(ProfileFiles, SerializingLeavesTheFlagAlone)
{
    CProfile p;
    p.SetString(L"S", L"k", L"v");
    // The text is only handed to the caller, so the store still counts as unsaved.
    SavedText(p);
    EXPECT_TRUE(p.IsModified());
}

// ---------------------------------------------------------------------------
// Damaged files

TEST(ProfileDamage, DamagedFilesLoadWhatTheyCan)
{
    const std::string good = Utf16File(L"[S]\nk=v\nj=w\n");
    struct Case {
        const char* name;
        std::string bytes;
        std::wstring store;
    };
    // The last line ends in four bytes, "w" and the line feed, so removing four leaves "j=".
    // Removing three leaves half a unit, which is dropped with the same result. A big-endian mark
    // is read as an ordinary character before "[S]", so the first line is no section line and ends
    // the reading. A zero unit ends the text, and a lone surrogate becomes U+FFFD.
    const Case cases[] = {
        {"odd byte count", good + "A", L"S|k|v\nS|j|w\n"},
        {"cut inside a line", good.substr(0, good.size() - 4), L"S|k|v\nS|j|\n"},
        {"cut inside a unit", good.substr(0, good.size() - 3), L"S|k|v\nS|j|\n"},
        {"no mark", good.substr(2), L"S|k|v\nS|j|w\n"},
        {"big-endian mark", "\xFE\xFF" + good.substr(2), L""},
        {"UTF-8 mark", "\xEF\xBB\xBF" + good.substr(2), L""},
        {"zero unit inside", Utf16File(L"[S]\nk=v\n") + std::string(2, '\0') + Utf16File(L"j=w", false),
         L"S|k|v\n"},
        {"lone surrogate", Utf16File(L"[S]\nk=a") + std::string("\x00\xD8", 2) + Utf16File(L"b\n", false),
         L"S|k|a\uFFFDb\n"},
        {"one byte", "\xFF", L""},
        {"mark only", "\xFF\xFE", L""},
    };
    TempDir dir;
    for (const auto& c : cases) {
        WriteFile(dir.file("d.ini"), c.bytes);
        CProfile p;
        // Damage is no failure: the load succeeds once the file could be read, even if nothing in
        // it was usable.
        EXPECT_TRUE(p.Load(dir.wfile("d.ini"))) << c.name;
        EXPECT_EQ(Dump(p), c.store) << c.name;
    }
}

TEST(ProfileDamage, RandomBytesNeverCrashAndSettleAfterOneSave)
{
    TempDir dir;
    // A fixed seed gives the same bytes on each run, so a round that fails can be repeated.
    std::mt19937 random(20240611);
    for (int round = 0; round < 300; ++round) {
        std::string bytes(random() % 600, '\0');
        for (char& b : bytes) {
            // Mostly text-like units with a fair share of the characters
            // that matter to the parser.
            static const char kPick[] = "[]=;\\\r\nabc \x00\xD8\xDC\xFE\xFF";
            // Two bytes in three come from the table. The size is taken with sizeof because the
            // table contains a zero, where strlen would stop; the 1 leaves out only the
            // terminator.
            b = (random() % 3) ? kPick[random() % (sizeof kPick - 1)] : static_cast<char>(random());
        }
        WriteFile(dir.file("f.ini"), bytes);
        CProfile p;
        ASSERT_TRUE(p.Load(dir.wfile("f.ini")));
        // The parser may drop or cut parts of the random text, so this file need not match the
        // input. From here on nothing may change: loading it and saving again must give the same
        // bytes.
        ASSERT_TRUE(p.Save(dir.wfile("g.ini")));
        CProfile q;
        ASSERT_TRUE(q.Load(dir.wfile("g.ini")));
        ASSERT_TRUE(q.Save(dir.wfile("h.ini")));
        ASSERT_EQ(ReadFile(dir.file("g.ini")), ReadFile(dir.file("h.ini"))) << "round " << round;
    }
}

// Keys the INI engines' reader used to misread ("[" first, leading blanks)
// come back from the profile's reader as they were written: its parser takes
// every line with "=" for a key line and trims nothing.
TEST(ProfileKeys, KeysAndValuesRoundTrip)
{
    struct Case {
        std::wstring section, key, value;
    };
    // ";k" and "=k" come back because these characters are escaped on writing, and "[k]" needs no
    // escape because "=" decides before "[" does. Blanks at either end are kept, as nothing is
    // trimmed.
    const Case cases[] = {
        {L"s", L"[k]", L"v"},   {L"s", L"[", L"v"},     {L"s", L"[k", L""},    {L"s", L" k", L"v"},
        {L"s", L"  ", L"x"},    {L"s", L"\tk", L"v"},   {L"s", L";k", L"v"},   {L"s", L"=k", L"=v="},
        {L"s", L"\\q", L"\\"},  {L"s", L"", L"v"},      {L"s", L"k", L""},     {L"s", L"k]", L"[v]"},
        {L"s", L"k ", L" v "},  {L"[s]", L"k", L"v"},   {L"", L"[top]", L"v"}, {L"s", L"k\r\nl", L"a\nb\rc\td;e"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const std::string what = Utf8FromWide(L"[" + c.section + L"] " + c.key + L"=" + c.value);
        CProfile p;
        p.SetString(c.section, c.key, c.value);
        // Sorts after each of the odd entries and so stands below them in the file; a reader that
        // stopped at the odd line would lose it.
        p.SetString(L"s", L"z after", L"1");
        ASSERT_TRUE(p.Save(dir.wfile("p.ini"))) << what;
        CProfile back;
        ASSERT_TRUE(back.Load(dir.wfile("p.ini"))) << what;
        // Both dumps are in sorted order, since the save has sorted the lists of p itself.
        EXPECT_EQ(Dump(back), Dump(p)) << what;
    }
}
