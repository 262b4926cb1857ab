/*
 * Pins down what the defaults pass does to a settings store: missing keys are created, known keys
 * already present are rewritten in the canonical form of their type, and keys outside its table
 * are left alone. It then checks the saved bytes, which must end with the terminator section, and
 * the loading of config.ini from a folder. Values are compared as stored text and not as parsed
 * numbers, because the exact spelling is part of what is tested. The last test changes the program
 * folder, which is shared state, and puts it back.
 */
#include "foundation/settings/ConfigDefaults.h"

#include "foundation/settings/Profile.h"
#include "foundation/text/Unicode.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace testsupport;

namespace {

struct Expected {
    const wchar_t* section;
    const wchar_t* key;
    const wchar_t* text;
};

// What the pass leaves in an empty store.
const Expected kEmptyStoreResult[] = {
    {L"Print.Current", L"AutoRange", L"true"},
    {L"Print.Current", L"Column", L"62"},
    {L"Print.Current", L"Pagebreak", L"2"},
    {L"Print.Current", L"Font", L"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF"},
    {L"Print.Current", L"Font2", L"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF"},
    {L"Print.Current", L"FontSize", L"10"},
    {L"Print.Current", L"FontSize2", L"8"},
    {L"Print.Current", L"Row", L"40"},
    {L"Print.Current", L"ColumnWidth1", L"300"},
    {L"Print.Current", L"ColumnWidth2", L"60"},
    {L"Property.Basic", L"NameCY", L"26"},
    {L"Chart", L"Collapse", L"3"},
    {L"Chart", L"CollapseTop", L"false"},
    {L"ToDo", L"NameFmt", L"[\u540D\u79F0]"},
    {L"ToDo", L"StatusFmt", L"[\u9032\u6357%] ([\u9032\u6357\u5DEE])"},
    {L"ToDo", L"Threshold", L"5"},
    {L"ToDo", L"GroupView", L"true"},
    {L"ToDo", L"GroupView_Mode", L"2"},
    {L"Ambient", L"Font", L"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF"},
    {L"Ambient", L"FontSize", L"11"},
    {L"Ambient", L"LargeIcon", L"false"},
    {L"ColorSet00", L"TaskNameD", L"192,192,192,255"},
    {L"Export.Excel", L"Baselineskip", L"0.0"},
    {L"Frame", L"Tasktray", L"false"},
    {L"System", L"Startup", L"false"},
    {L"File", L"AutoSave(Timer)", L"0"},
    {L"File", L"AutoSave(ForceTimer)", L"0"},
    {L"File", L"Reservation", L"true"},
    {L"File", L"UsbModeCheckPath", L"true"},
    {L"File", L"AutoUpdateAttachmentFile", L"false"},
    {L"Calendar", L"TimeOfst", L"6"},
    {L"Calendar", L"WeekOfst", L"1"},
    {L"Chart", L"AutoCloseTop", L"false"},
    {L"Chart", L"AutoCloseAll", L"false"},
    {L"Chart", L"ProgressLine", L"true"},
    {L"View", L"FillHoliday", L"true"},
    {L"Property", L"Tab", L"0000001B"},
    {L"Property.Comment", L"LinkUrl", L"true"},
    {L"Property.Comment", L"LinkUrlKeywords", L"http://"},
    {L"Property.Comment", L"LinkFile", L"true"},
    {L"Property.Comment", L"LinkFileKeywords", L"file:"},
    {L"Property.Comment", L"LinkMailto", L"true"},
    {L"Property.Comment", L"LinkMailtoKeywords", L"mailto:"},
    {L"Property.Comment", L"LinkTask", L"true"},
    {L"Property.Comment", L"LinkTaskKeywords", L"#"},
    {L"Property.Comment", L"TargetDevice", L"true"},
    {L"Print.Current", L"LongTerm", L"false"},
    {L"System", L"InternetAccess", L"false"},
    {L"System", L"CheckConnectedState", L"true"},
    {L"File", L"AutoSync", L"true"},
    {L"System", L"DebugMode", L"false"},
    {L"System", L"AppLook", L"0"},
    {L"Network", L"Timeout", L"20000"},
    {L"~terminator", L"check", L"true"},
};

// Counts entries over all sections, so a key the pass creates beyond the expected table shows up
// even though no row names it.
size_t CountKeys(const CProfile& p)
{
    size_t n = 0;
    for (const auto& s : p.Sections())
        n += s->entries.size();
    return n;
}

} // namespace

TEST(ConfigDefaults, EmptyStoreGetsEveryKeyInItsWrittenForm)
{
    CProfile p;
    ApplyConfigDefaults(p);
    EXPECT_TRUE(p.IsModified());
    EXPECT_EQ(CountKeys(p), 54u);
    // The fallback text tells a missing key from one stored as empty.
    for (const auto& e : kEmptyStoreResult)
        EXPECT_EQ(p.GetString(e.section, e.key, L"<absent>"), e.text)
            << Utf8FromWide(e.section) << " " << Utf8FromWide(e.key);

    // Keys are created in the pass's order.
    std::vector<std::wstring> sections;
    // A section keeps the place of its first key. The pass returns to Chart, System, File and
    // Print.Current later on, yet each is listed once, at its first position.
    p.EnumSections(sections);
    EXPECT_EQ(sections, (std::vector<std::wstring>{
                            L"Print.Current", L"Property.Basic", L"Chart", L"ToDo", L"Ambient",
                            L"ColorSet00", L"Export.Excel", L"Frame", L"System", L"File",
                            L"Calendar", L"View", L"Property", L"Property.Comment", L"Network",
                            L"~terminator"}));
    std::vector<std::wstring> keys;
    // LongTerm comes last because the pass adds it long after the other print keys.
    p.EnumKeys(L"Print.Current", keys);
    EXPECT_EQ(keys, (std::vector<std::wstring>{L"AutoRange", L"Column", L"Pagebreak", L"Font",
                                               L"Font2", L"FontSize", L"FontSize2", L"Row",
                                               L"ColumnWidth1", L"ColumnWidth2", L"LongTerm"}));
}

TEST(ConfigDefaults, StoredValuesAreNormalisedByTheirForm)
{
    // A stored text and what the pass turns it into. Each row runs on a fresh store, so rows do
    // not affect one another.
    struct Case {
        const wchar_t* section;
        const wchar_t* key;
        const wchar_t* stored;
        const wchar_t* written;
    };
    // Integers skip leading blanks, stop at the first non-digit and clamp: 7days gives 7 and
    // 99999999999 gives 2147483647. Text without a number becomes 0 and not the default, so abc
    // turns Threshold into 0, not 5. Hex values take eight upper-case digits and clamp to
    // FFFFFFFF; decimals keep at least one digit after the point. Strings stay as they are, even
    // when empty, while the terminator is set to true whatever was stored.
    const Case cases[] = {
        {L"Print.Current", L"AutoRange", L"yes", L"true"},
        {L"Print.Current", L"AutoRange", L"", L"true"},
        {L"Chart", L"CollapseTop", L"FALSE", L"false"},
        {L"Chart", L"CollapseTop", L"0", L"false"},
        {L"File", L"Reservation", L"0", L"false"},
        {L"ToDo", L"Threshold", L"abc", L"0"},
        {L"ToDo", L"Threshold", L" 42", L"42"},
        {L"ToDo", L"Threshold", L"7days", L"7"},
        {L"Network", L"Timeout", L"99999999999", L"2147483647"},
        {L"Property", L"Tab", L"1b", L"0000001B"},
        {L"Property", L"Tab", L"zz", L"00000000"},
        {L"Property", L"Tab", L"fffffffff", L"FFFFFFFF"},
        {L"Export.Excel", L"Baselineskip", L"0.500000", L"0.5"},
        {L"Export.Excel", L"Baselineskip", L"2", L"2.0"},
        {L"Export.Excel", L"Baselineskip", L"x", L"0.0"},
        {L"Print.Current", L"Font", L"", L""},
        {L"ToDo", L"NameFmt", L"anything;=\\", L"anything;=\\"},
        {L"~terminator", L"check", L"false", L"true"},
    };
    for (const auto& c : cases) {
        CProfile p;
        p.SetString(c.section, c.key, c.stored);
        // Threshold turns the same text into 42 without the blank, so this key would reveal a pass
        // that normalises everything it finds.
        p.SetString(L"Other", L"keep", L" 42");
        ApplyConfigDefaults(p);
        EXPECT_EQ(p.GetString(c.section, c.key, L"<absent>"), c.written)
            << Utf8FromWide(c.key) << " from '" << Utf8FromWide(c.stored) << "'";
        EXPECT_EQ(p.GetString(L"Other", L"keep", L""), L" 42"); // outside the table
        // The 54 keys of the table plus Other/keep. The key stored by the row is one of the 54 and
        // must not be added twice.
        EXPECT_EQ(CountKeys(p), 55u);
    }
}

TEST(ConfigDefaults, SavedFileEndsWithTheMarker)
{
    TempDir dir;
    CProfile p;
    // The code of z is 0x7A and that of the tilde 0x7E, which makes this a close neighbour for the
    // marker.
    p.SetString(L"zzz", L"k", L"v"); // lower-case letters still sort before "~"
    ApplyConfigDefaults(p);
    ASSERT_TRUE(p.Save(dir.wfile("config.ini")));
    const std::string bytes = ReadFile(dir.file("config.ini"));
    const std::string tail = Utf16LEFromWide(L"[~terminator]\ncheck=true\n");
    // Without this check a shorter file would make the subtraction below wrap around, and substr
    // would throw.
    ASSERT_GE(bytes.size(), tail.size());
    EXPECT_EQ(bytes.substr(bytes.size() - tail.size()), tail);
    // FF FE is the byte order mark of UTF-16LE, the encoding also used for the expected tail.
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
}

TEST(ConfigDefaults, LoadDefaultConfigReadsTheFileBesideTheProgram)
{
    TempDir dir;
    std::string bytes = "\xFF\xFE";
    bytes += Utf16LEFromWide(L"[ToDo]\nThreshold=3\n");
    WriteFile(dir.file("config.ini"), bytes);

    CProfile p;
    // Loading replaces the contents and does not merge, so this key must be gone afterwards.
    p.SetString(L"Old", L"k", L"gone");
    LoadDefaultConfig(p, std::wstring(dir.wfile("")));
    EXPECT_EQ(p.GetInt(L"ToDo", L"Threshold", 0), 3);
    EXPECT_EQ(p.GetString(L"Old", L"k", L"<absent>"), L"<absent>");
    EXPECT_EQ(p.GetFileName(), dir.wfile("config.ini"));

    // No file: the contents stay, the name is taken all the same.
    TempDir empty;
    CProfile q;
    q.SetString(L"Old", L"k", L"kept");
    // The folder is cut to the length of the plain path, dropping whatever wfile appends for an
    // empty name. The resulting file name must come out the same.
    LoadDefaultConfig(q, std::wstring(empty.wfile("")).substr(0, empty.path().size()));
    EXPECT_EQ(q.GetString(L"Old", L"k", L""), L"kept");
    EXPECT_EQ(q.GetFileName(), empty.wfile("config.ini"));

    // The live store stays bound to the user's file.
    CProfile live;
    live.SetFileName(L"/home/user/.config/vorn/config.ini");
    // The program folder outlives this test, so the old value is kept and restored right after the
    // load.
    const std::wstring old = GetProfileProgramFolder();
    SetProfileProgramFolder(std::wstring(dir.wfile("")));
    // Without a folder argument the contents come from the program folder, but the store keeps its
    // own file name, so a later save under that name does not go to the defaults file.
    LoadDefaultConfig(live);
    SetProfileProgramFolder(old);
    EXPECT_EQ(live.GetInt(L"ToDo", L"Threshold", 0), 3);
    EXPECT_EQ(live.GetFileName(), L"/home/user/.config/vorn/config.ini");
}
