/*
 * Pins down the ini store's text format and file handling for the wide store (winifile, UTF-16
 * files) and the narrow one (inifile, byte files). Most tests fill a store with Set or Parse and
 * then compare its whole content as one string built by Dump, so a missing, extra or misplaced key
 * fails just like a wrong value. The text tests push data through Serialize and Parse, and the
 * file tests do the same through Save and Load in a temporary folder. The last group covers keys
 * whose written line could be taken for something else when read back.
 */
#include "foundation/settings/IniFile.h"

#include "foundation/text/Cp932.h"
#include "foundation/text/Unicode.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace testsupport;

namespace {

// Flattens a store to one "section|key|value" line per key, in the order of its maps. A section
// without keys leaves no line, so such sections are invisible to the comparisons. Sections hold
// their keys through a pointer, hence the dereference.
template <class Ch>
std::basic_string<Ch> Dump(const app::basic_inifile<Ch>& ini)
{
    std::basic_string<Ch> out;
    for (const auto& [section, keys] : ini.sections)
        for (const auto& [key, value] : *keys) {
            out += section;
            out += Ch('|');
            out += key;
            out += Ch('|');
            out += value;
            out += Ch('\n');
        }
    return out;
}

// Gives the bytes a wide file should have: the mark FF FE, then two bytes for each UTF-16 unit.
// The seven characters of "[a]\nb=c" make 2 + 14 = 16 bytes.
std::string Utf16File(const std::wstring& text)
{
    std::string bytes = "\xFF\xFE";
    AppendUtf16LE(bytes, text);
    return bytes;
}

} // namespace

TEST(IniParse, LinesGiveTheExpectedMap)
{
    struct Case {
        const char* name;
        std::wstring text;
        std::wstring map;
    };
    // The reader splits a line at the first '=' before it undoes escapes, so "a\eb=..." has the
    // key "a=b". A bad section line leaves the current section in force, which is why the k after
    // "[T" lands in S. A line of one character is skipped, so "=" gives nothing while "=v" gives
    // an empty key.
    const Case cases[] = {
        {"plain", L"[S]\nk=v\n", L"S|k|v\n"},
        {"blanks before a section line", L"  \t[S]\nk=v", L"S|k|v\n"},
        {"blanks before a key", L"[S]\n \tk=v", L"S|k|v\n"},
        {"blanks after the key stay", L"[S]\nk =v", L"S|k |v\n"},
        {"two '=' keep the second in the value", L"[S]\nk=a=b", L"S|k|a=b\n"},
        {"bad line skipped, later lines read", L"[S]\nbad\nk=v", L"S|k|v\n"},
        {"keys before any section", L"k=v\n[S]\nj=w", L"|k|v\nS|j|w\n"},
        {"comment cut", L"[S]\nk=v;c\n;x=y\n", L"S|k|v\n"},
        {"section without ']' is skipped", L"[S]\n[T\nk=v", L"S|k|v\n"},
        {"section name up to the first ']'", L"[a]b]\nk=v", L"a|k|v\n"},
        {"section name is not unescaped", L"[a\\\\b\\e]\nk=v", L"a\\\\b\\e|k|v\n"},
        {"escapes in key and value", L"[S]\na\\eb=\\t\\n\\r\\s\\e\\\\", L"S|a=b|\t\n\r;=\\\n"},
        {"unknown escape drops both", L"[S]\nk=a\\qb", L"S|k|ab\n"},
        {"final backslash stays", L"[S]\nk=a\\", L"S|k|a\\\n"},
        {"short lines skipped", L"[S]\n=\nk=v\n", L"S|k|v\n"},
        {"empty key", L"[S]\n=v", L"S||v\n"},
        {"sorted, later value wins", L"[b]\nz=1\ny=2\n[a]\nk=1\n[b]\nz=3", L"a|k|1\nb|y|2\nb|z|3\n"},
        {"CR and CRLF", L"[S]\r\nk=v\rj=w", L"S|j|w\nS|k|v\n"},
    };
    for (const auto& c : cases) {
        app::winifile ini;
        // An entry from before the parse; its absence from every expected map shows that Parse
        // replaces the content instead of adding to it.
        ini.Set(L"old", L"k", L"v");
        ini.Parse(c.text);
        EXPECT_EQ(Dump(ini), c.map) << c.name;
    }
}

// Names are ordered by character code, so capitals come first: "B" before "a" before "b", and "Z"
// before "z". The two spellings z and Z are separate keys.
TEST(IniText, SerializeEscapesAndOrders)
{
    app::winifile ini;
    ini.Set(L"b", L"k", L"1");
    // The key and value together use every character that has an escape. The section name holds a
    // backslash because names are treated differently from keys: doubled on writing, but not
    // undone on reading.
    ini.Set(L"a\\x", L"k=", L"\t\n\r;=\\");
    ini.Set(L"B", L"z", L"2");
    ini.Set(L"B", L"Z", L"3");
    std::wstring text;
    ini.Serialize(text);
    EXPECT_EQ(text, L"[B]\nZ=3\nz=2\n[a\\\\x]\nk\\e=\\t\\n\\r\\s\\e\\\\\n[b]\nk=1\n");

    app::winifile back;
    back.Parse(text);
    EXPECT_EQ(back.GetString(L"a\\\\x", L"k="), L"\t\n\r;=\\"); // the name reads back doubled
    EXPECT_EQ(back.GetString(L"a\\x", L"k="), L"");
    EXPECT_EQ(back.GetString(L"B", L"Z"), L"3");
}

// Each Serialize adds one layer of escapes and each Parse removes one. The ';' of the inner value
// is "\s" in the inner text and "\\s" in the outer one; the outer parse gives back "\s" and the
// inner parse ';'. The line ends of the inner text become "\n" escapes, so all of it fits on one
// outer line.
TEST(IniText, WholeIniTextTravelsAsOneValue)
{
    app::winifile inner;
    inner.Set(L"S", L"k", L"a;b=c\\d\ne");
    std::wstring innerText;
    inner.Serialize(innerText);
    app::winifile outer;
    outer.Set(L"Job", L"Params", innerText);
    std::wstring outerText;
    outer.Serialize(outerText);

    app::winifile outerBack, innerBack;
    outerBack.Parse(outerText);
    innerBack.Parse(outerBack.GetString(L"Job", L"Params"));
    EXPECT_EQ(innerBack.GetString(L"S", L"k"), L"a;b=c\\d\ne");
}

// Both functions change the string in place. The backslash must be doubled too, or a literal
// backslash followed by 't' would come back as a tab.
TEST(IniText, EscapeAndUnescape)
{
    std::wstring s = L"a\tb\\c";
    app::winifile::Escape(s);
    EXPECT_EQ(s, L"a\\tb\\\\c");
    app::winifile::Unescape(s);
    EXPECT_EQ(s, L"a\tb\\c");
    std::string n = "x=y;\\";
    app::inifile::Escape(n);
    EXPECT_EQ(n, "x\\ey\\s\\\\");
}

// A run of separators counts as one, so "\r\n\r\n" gives no empty line in between. Separators at
// the start give no piece, but one at the end leaves an empty last piece, and an empty text gives
// one empty piece.
TEST(IniText, SplitLines)
{
    struct Case {
        std::wstring text;
        std::vector<std::wstring> pieces;
    };
    const Case cases[] = {
        {L"a\nb", {L"a", L"b"}},
        {L"a\r\n\r\nb\n", {L"a", L"b", L""}},
        {L"\n\na", {L"a"}},
        {L"", {L""}},
        {L"abc", {L"abc"}},
    };
    for (const auto& c : cases) {
        // SplitLines appends to the vector; the piece already there has to survive.
        std::vector<std::wstring> pieces{L"before"};
        app::winifile::SplitLines(c.text, L"\r\n", pieces);
        std::vector<std::wstring> expected{L"before"};
        expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
        EXPECT_EQ(pieces, expected) << Utf8FromWide(c.text);
    }
}

TEST(IniValues, IntAndBool)
{
    app::winifile w;
    app::inifile n;
    // With no value stored, the wide store answers 21 for this key and the narrow one 0. The table
    // below shows the same answers for text without a number, such as "abc" or an empty value.
    EXPECT_EQ(w.GetInt(L"S", L"port"), 21);
    EXPECT_EQ(n.GetInt("S", "port"), 0);
    struct Case {
        std::wstring text;
        int32_t wide;
        int32_t narrow;
    };
    // Leading blanks and trailing text are tolerated, so " 7x" reads as 7. A number too large for
    // 32 bits is held at INT32_MAX instead of wrapping.
    const Case ints[] = {{L"990", 990, 990},  {L"abc", 21, 0},        {L" 7x", 7, 7},
                         {L"-3", -3, -3},     {L"", 21, 0},
                         {L"99999999999", INT32_MAX, INT32_MAX}};
    for (const auto& c : ints) {
        w.Set(L"S", L"port", c.text);
        n.Set("S", "port", Utf8FromWide(c.text));
        EXPECT_EQ(w.GetInt(L"S", L"port"), c.wide) << Utf8FromWide(c.text);
        EXPECT_EQ(n.GetInt("S", "port"), c.narrow) << Utf8FromWide(c.text);
    }
    w.SetInt(L"S", L"n", -42);
    EXPECT_EQ(w.GetString(L"S", L"n"), L"-42");

    struct BoolCase {
        std::wstring text;
        bool result;
    };
    // Only "1" and the word "true" in any case count as true. The whole value must match: "01" and
    // "true " with its trailing blank are false.
    const BoolCase bools[] = {{L"true", true},  {L"TRUE", true},  {L"tRuE", true}, {L"1", true},
                              {L"0", false},    {L"yes", false},  {L"", false},    {L"01", false},
                              {L"true ", false}};
    for (const auto& c : bools) {
        w.Set(L"S", L"b", c.text);
        EXPECT_EQ(w.GetBool(L"S", L"b"), c.result) << Utf8FromWide(c.text);
    }
    EXPECT_FALSE(w.GetBool(L"S", L"absent"));
    // Any nonzero number is stored as the word "true", not as the number, so that GetBool reads it
    // back as true.
    w.SetBool(L"S", L"b", 2);
    EXPECT_EQ(w.GetString(L"S", L"b"), L"true");
    w.SetBool(L"S", L"b", 0);
    EXPECT_EQ(w.GetString(L"S", L"b"), L"false");
    // Padded to eight digits in capitals, unlike SetHex, which writes small letters.
    w.SetHexDword(L"S", L"d", 0x1B);
    EXPECT_EQ(w.GetString(L"S", L"d"), L"0000001B");
}

TEST(IniValues, Hex)
{
    app::winifile w;
    const uint8_t two[] = {10, 255};
    w.SetHex(L"S", L"h", two, 2);
    EXPECT_EQ(w.GetString(L"S", L"h"), L"0aff");

    struct Case {
        std::wstring text;
        size_t size;          // buffer size offered
        std::vector<uint8_t> bytes;
    };
    // An odd last digit is the high half of its byte, so "abc" gives AB and C0. Characters that
    // are not hex digits count as zero: "zz12" gives 00 and 12. A small buffer cuts the result
    // short, and the count tells how many bytes were written.
    const Case cases[] = {
        {L"0aff", 8, {10, 255}},
        {L"0AFF", 8, {10, 255}},
        {L"abc", 8, {0xAB, 0xC0}},
        {L"0aff", 1, {10}},
        {L"0aff", 0, {}},
        {L"zz12", 8, {0x00, 0x12}},
    };
    for (const auto& c : cases) {
        w.Set(L"S", L"h", c.text);
        // One byte more than offered keeps data() from being null when the size is 0, since a null
        // buffer asks for the size instead. The 0xEE fill exposes a byte that was counted but
        // never written.
        std::vector<uint8_t> buffer(c.size + 1, 0xEE);
        size_t count = c.size;
        EXPECT_EQ(w.GetHex(L"S", L"h", buffer.data(), &count), c.bytes.size()) << Utf8FromWide(c.text);
        EXPECT_EQ(count, c.bytes.size());
        buffer.resize(count);
        EXPECT_EQ(buffer, c.bytes) << Utf8FromWide(c.text);
    }

    w.Set(L"S", L"h", L"0aff");
    // With a null buffer the incoming count does not limit the answer: it receives the number of
    // bytes needed, with an odd digit rounded up, so "0af" needs 2. An absent key sets it to 0,
    // and a null count simply gives 0.
    size_t count = 0;
    EXPECT_EQ(w.GetHex(L"S", L"h", nullptr, &count), 2u);
    EXPECT_EQ(count, 2u);
    w.Set(L"S", L"h", L"0af");
    EXPECT_EQ(w.GetHex(L"S", L"h", nullptr, &count), 2u);
    count = 5;
    EXPECT_EQ(w.GetHex(L"S", L"absent", nullptr, &count), 0u);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(w.GetHex(L"S", L"h", nullptr, nullptr), 0u);

    // 70000 bytes would need 140000 digits; the stored text stops at 131072 digits, which is 65536
    // bytes.
    std::vector<uint8_t> big(70000, 0x5A);
    w.SetHex(L"S", L"big", big.data(), big.size());
    EXPECT_EQ(w.GetString(L"S", L"big").size(), 131072u);
}

TEST(IniMaps, AssignMergeAndEnumerate)
{
    app::winifile a, b;
    a.Set(L"S", L"k", L"a");
    a.Set(L"S", L"only-a", L"1");
    b.Set(L"S", L"k", L"b");
    b.Set(L"T", L"x", L"1");
    b.path = L"/b.ini";

    app::winifile merged = a;
    // On a key in both stores the merged-in value wins; keys found in only one of them stay.
    merged.Merge(b);
    EXPECT_EQ(Dump(merged), L"S|k|b\nS|only-a|1\nT|x|1\n");

    app::winifile assigned;
    assigned.path = L"/own.ini";
    assigned.Set(L"Z", L"z", L"z");
    // Assign drops the old content, here section Z, but the target keeps its own path, so a later
    // Save without a name does not write over the source's file.
    assigned.Assign(b);
    EXPECT_EQ(Dump(assigned), L"S|k|b\nT|x|1\n");
    EXPECT_EQ(assigned.path, L"/own.ini");
    // If the two stores shared the key maps behind the section pointers, this change would show up
    // in b as well.
    assigned.Set(L"S", L"k", L"changed"); // a deep copy
    EXPECT_EQ(b.GetString(L"S", L"k"), L"b");

    // Both listing calls empty the vector before filling it, also when they find nothing and
    // return false.
    std::vector<std::wstring> list{L"stale"};
    EXPECT_TRUE(merged.EnumSections(list));
    EXPECT_EQ(list, (std::vector<std::wstring>{L"S", L"T"}));
    EXPECT_TRUE(merged.EnumKeys(L"S", list));
    EXPECT_EQ(list, (std::vector<std::wstring>{L"k", L"only-a"}));
    EXPECT_FALSE(merged.EnumKeys(L"absent", list));
    EXPECT_TRUE(list.empty());
    app::winifile empty;
    EXPECT_FALSE(empty.EnumSections(list));

    std::wstring found = L"x";
    EXPECT_TRUE(merged.Find(L"T", L"x", found));
    EXPECT_EQ(found, L"1");
    // A miss leaves the output as it was, so a caller can put a default there beforehand.
    EXPECT_FALSE(merged.Find(L"T", L"y", found));
    EXPECT_EQ(found, L"1");
}

TEST(IniFiles, WideSaveAndLoad)
{
    TempDir dir;
    app::winifile ini;
    EXPECT_FALSE(ini.Save()); // no path at all
    // An empty store still writes the two-byte mark. Loading that file succeeds below and leaves
    // the store empty.
    ASSERT_TRUE(ini.Save(dir.wfile("empty.ini")));
    EXPECT_EQ(ReadFile(dir.file("empty.ini")), "\xFF\xFE");
    EXPECT_TRUE(ini.path.empty()); // saving never sets the path

    app::winifile loaded;
    ASSERT_TRUE(loaded.Load(dir.wfile("empty.ini")));
    EXPECT_TRUE(loaded.Empty());

    ini.Set(L"S", L"k", L"\u3042");
    ASSERT_TRUE(ini.Save(dir.wfile("one.ini")));
    EXPECT_EQ(ReadFile(dir.file("one.ini")), Utf16File(L"[S]\nk=\u3042\n"));

    // A file under 14 bytes changes nothing but counts as read.
    WriteFile(dir.file("short.ini"), Utf16File(L"[a]\nb=c"));  // 16 bytes: read
    // Two bytes of mark and six characters of two bytes each make exactly 14, the smallest size
    // that is parsed.
    WriteFile(dir.file("edge.ini"), Utf16File(L"k=abcd"));     // 14 bytes: read
    WriteFile(dir.file("tiny.ini"), Utf16File(L"k=abc"));      // 12 bytes: ignored
    app::winifile keep;
    keep.Set(L"K", L"k", L"kept");
    ASSERT_TRUE(keep.Load(dir.wfile("tiny.ini")));
    EXPECT_EQ(Dump(keep), L"K|k|kept\n");
    ASSERT_TRUE(keep.Load(dir.wfile("edge.ini")));
    EXPECT_EQ(Dump(keep), L"|k|abcd\n");
    ASSERT_TRUE(keep.Load(dir.wfile("short.ini")));
    EXPECT_EQ(Dump(keep), L"a|b|c\n");

    // Loading sets the path; a later save without a name goes back there.
    keep.Set(L"a", L"b", L"d");
    ASSERT_TRUE(keep.Save());
    EXPECT_EQ(ReadFile(dir.file("short.ini")), Utf16File(L"[a]\nb=d\n"));
    // Saving under another name must not redirect the store: the path still names the file it was
    // loaded from.
    ASSERT_TRUE(keep.Save(dir.wfile("other.ini")));
    EXPECT_EQ(keep.path, dir.wfile("short.ini"));

    // Without a mark, and cut at the first zero.
    std::string raw = Utf16LEFromWide(L"[S]\nk=v\n");
    // Two zero bytes are one zero UTF-16 unit; the "j=w" line behind it must not be read.
    raw += std::string(2, '\0') + Utf16LEFromWide(L"j=w\n");
    WriteFile(dir.file("raw.ini"), raw);
    app::winifile r;
    ASSERT_TRUE(r.Load(dir.wfile("raw.ini")));
    EXPECT_EQ(Dump(r), L"S|k|v\n");

    // A failed load keeps the store.
    EXPECT_FALSE(r.Load(dir.wfile("missing.ini")));
    EXPECT_EQ(Dump(r), L"S|k|v\n");
    app::winifile none;
    EXPECT_FALSE(none.Load());
    // A failed save leaves the old file.
    WriteFile(dir.file("blocker"), "x");
    // A plain file stands where the folder would have to be, so nothing can be created below it.
    EXPECT_FALSE(r.Save(dir.wfile("blocker/x.ini")));
}

TEST(IniFiles, NarrowSaveAndLoad)
{
    TempDir dir;
    app::inifile ini;
    // "ソ" in code page 932 ends with the byte 0x5C, a backslash.
    const std::string so = Cp932FromWide(L"\u30BD");
    ASSERT_EQ(so, "\x83\x5C");
    // The added "n" makes the bytes 83 5C 6E, whose end looks like the escape for a line feed.
    // Escaping works on bytes and doubles the 5C, so the reader gets the backslash and the 'n'
    // back and the character stays whole.
    ini.Set("Log", "name", so + "n");
    ini.SetInt("Log", "index", 3);
    ASSERT_TRUE(ini.Save(dir.file("log.ini")));
    EXPECT_EQ(ReadFile(dir.file("log.ini")), "[Log]\nindex=3\nname=\x83\\\\n\n");

    app::inifile back;
    ASSERT_TRUE(back.Load(dir.file("log.ini")));
    EXPECT_EQ(back.GetString("Log", "name"), so + "n");
    EXPECT_EQ(back.GetInt("Log", "index"), 3);
    EXPECT_EQ(back.path, dir.file("log.ini"));

    // The explicit length carries the zero byte into the file; a plain literal would end there.
    // Reading stops at the zero, so c is not loaded.
    WriteFile(dir.file("z.ini"), std::string("[a]\nb=1\n\0c=2\n", 14));
    ASSERT_TRUE(back.Load(dir.file("z.ini")));
    EXPECT_EQ(Dump(back), "a|b|1\n");
    WriteFile(dir.file("t.ini"), "b=1");
    ASSERT_TRUE(back.Load(dir.file("t.ini"))); // no minimum size
    EXPECT_EQ(Dump(back), "|b|1\n");
    EXPECT_FALSE(back.Load(dir.file("missing.ini")));
    EXPECT_EQ(Dump(back), "|b|1\n");
    app::inifile empty;
    // The narrow store writes no mark, so an empty one gives a file of no bytes.
    ASSERT_TRUE(empty.Save(dir.file("e.ini")));
    EXPECT_EQ(ReadFile(dir.file("e.ini")), "");
}

// ---- keys that the reader would misread ---------------------------------------------

// The file a fuzzer found: the key "[k]" came back as a section header after
// a save and a reload, and the key and its value were gone.
TEST(IniKeys, KeyStartingWithABracketSurvivesSaveAndReload)
{
    TempDir dir;
    // "\q" is an unknown escape and vanishes on reading, which lets a line begin with something
    // other than '[' and still give the key "[k]".
    WriteFile(dir / "found.ini", Utf16File(L"[s]\n\\q[k]=v\n"));
    app::winifile w;
    ASSERT_TRUE(w.Load(dir.wfile("found.ini")));
    ASSERT_EQ(Dump(w), L"s|[k]|v\n");
    // Load has set the path, so this writes over the file just read.
    ASSERT_TRUE(w.Save());
    app::winifile back;
    ASSERT_TRUE(back.Load(dir.wfile("found.ini")));
    EXPECT_EQ(Dump(back), L"s|[k]|v\n");
}

// Save then reload gives the same sections, keys and values, through the text
// and through files of both engines.
TEST(IniKeys, KeysAndValuesRoundTrip)
{
    struct Case {
        std::wstring section, key, value;
    };
    // Keys that open with a bracket, blank, tab, ';' or '=' are the ones the reader could take for
    // a section, indentation, a comment or an empty key. Others hold text that looks like an
    // escape, such as "\_", which must come back literally.
    const Case cases[] = {
        {L"s", L"[k]", L"v"},
        {L"s", L"[", L"v"},
        {L"s", L"[k", L""},
        {L"s", L" k", L"v"},
        {L"s", L"  ", L"two blanks"},
        {L"s", L"\tk", L"v"},
        {L"s", L";k", L"v"},
        {L"s", L"=k", L"=v="},
        {L"s", L"\\_k", L"\\_v"},
        {L"s", L"\\", L"\\"},
        {L"s", L"", L""},
        {L"s", L"", L"v"},
        {L"s", L"k", L""},
        {L"s", L"k]", L"[v]"},
        {L"s", L"k ", L" v "},
        {L"", L"[top]", L"v"},
        {L"s", L"k\r\nl", L"a\nb\rc\td;e"},
    };
    for (const Case& c : cases) {
        const std::string what = Utf8FromWide(L"[" + c.section + L"] " + c.key + L"=" + c.value);
        app::winifile w;
        w.Set(c.section, c.key, c.value);
        // A second key after the tested one shows that its line does not swallow or move what
        // follows.
        w.Set(L"s", L"z after", L"1");
        std::wstring text;
        w.Serialize(text);
        app::winifile back;
        back.Parse(text);
        EXPECT_EQ(Dump(back), Dump(w)) << what;

        app::inifile n;
        const std::string section = Utf8FromWide(c.section), key = Utf8FromWide(c.key),
                          value = Utf8FromWide(c.value);
        n.Set(section, key, value);
        n.Set("s", "z after", "1");
        std::string narrow;
        n.Serialize(narrow);
        app::inifile nback;
        nback.Parse(narrow);
        EXPECT_EQ(Dump(nback), Dump(n)) << what;
    }

    // The same through the files.
    TempDir dir;
    app::winifile all;
    // With all cases in one store their lines stand next to each other. The empty key of section s
    // occurs twice, and the later value "v" stays.
    for (const Case& c : cases)
        all.Set(c.section, c.key, c.value);
    ASSERT_TRUE(all.Save(dir.wfile("all.ini")));
    app::winifile back;
    ASSERT_TRUE(back.Load(dir.wfile("all.ini")));
    EXPECT_EQ(Dump(back), Dump(all));
}

// Lines that read back correctly keep their bytes; only lines the reader
// would misread start with the escape that stands for nothing.
TEST(IniKeys, OnlyMisreadKeyLinesChange)
{
    app::winifile w;
    w.Set(L"s", L"a[b]", L"[v]");
    w.Set(L"s", L"k", L"");
    w.Set(L"s", L"", L"v");
    w.Set(L"s", L"\tt", L" x");
    w.Set(L"t", L"[k]", L"v");
    w.Set(L"t", L" k", L"v");
    w.Set(L"t", L"", L"");
    std::wstring text;
    w.Serialize(text);
    // A blank has no escape of its own, so " k" needs the "\_" prefix, while a tab is already
    // written as "\t". The bracket in "a[b]" is harmless because it is not first. An empty key
    // with a value gives "=v", which reads back, but with an empty value the lone "=" would be
    // skipped as too short and becomes "\_=".
    EXPECT_EQ(text, L"[s]\n=v\n\\tt= x\na[b]=[v]\nk=\n[t]\n\\_=\n\\_ k=v\n\\_[k]=v\n");

    app::inifile n;
    n.Set("s", "[k]", "v");
    n.Set("s", "k", "v");
    std::string narrow;
    n.Serialize(narrow);
    EXPECT_EQ(narrow, "[s]\n\\_[k]=v\nk=v\n");
}
