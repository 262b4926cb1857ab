/*
 * Exercises crash reporting from the raw logs to the address that is opened. Numbered logs are
 * merged, the settings are copied with private values masked, and both go into a zip that Python's
 * zipfile reads back as an independent check. A second path turns crash facts and settings into a
 * comma-separated line, encodes it into an https address and opens that after the user agrees.
 * Tests that need folders share a fixture with a temporary environment and a fixed clock, while
 * the masking and text functions are called directly.
 */
#include "shell/CrashReport.h"

#include "shell/ShellHost.h"

#include "tests/shell/ShellTestSupport.h"

#include <cstdio>
#include <sys/stat.h>
#include <utime.h>

using namespace shelltest;
using testsupport::Exists;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// Gives each test its own environment, a clock standing at 2024-03-05 07:08:09 and an app whose
// folders exist. Members are destroyed in reverse order, so the app goes before the clock and the
// environment it was set up in.
class CrashReportTest : public ::testing::Test {
protected:
    CrashReportTest() : clock_(UtcMs(2024, 3, 5, 7, 8, 9)), scopedClock_(clock_)
    {
        // The environment must be installed before the app is made and SetupFolders runs, so that
        // the folders are made inside it.
        env.Install();
        app = std::make_unique<CVornApp>();
        app->SetupFolders();
    }
    std::string Log(const std::string& name) const { return env.Settings("log/" + name); }
    void SetTime(const std::string& path, time_t when)
    {
        // Access and modification time are both set to the same second. Call this after writing a
        // file, since a write would set the modification time anew.
        struct utimbuf t {when, when};
        ASSERT_EQ(::utime(path.c_str(), &t), 0);
    }

    ShellEnv env;
    ManualClock clock_;
    ScopedClock scopedClock_;
    std::unique_ptr<CVornApp> app;
};

// Runs Python's zipfile on the archive: one line per entry, "name size
// sha-of-nothing", then the comments; the content of one entry on request.
std::string PythonZip(const std::string& archive, const std::string& script)
{
    // The script goes into a file beside the archive, so unlike a script passed with -c it may
    // contain both kinds of quotes. The file stays in that folder afterwards.
    const std::string scriptPath = archive + ".py";
    WriteFile(scriptPath, script);
    const std::string command = "/usr/bin/python3 '" + scriptPath + "' '" + archive + "' 2>&1";
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = ::fread(buffer, 1, sizeof(buffer), p)) > 0)
            out.append(buffer, n);
        ::pclose(p);
    }
    return out;
}

} // namespace

TEST(CrashReportNames, ArchiveNameAndVersionNumber)
{
    LocalDateTime t;
    t.year = 2024;
    t.month = 3;
    t.day = 5;
    t.hour = 7;
    t.minute = 8;
    t.second = 9;
    EXPECT_EQ(CrashArchiveName(t), L"2024-03-05 07.08.09 Vorn5.10.4.5.zip");
    EXPECT_EQ(ReportVersionNumber(), 5010004005LL);
}

// Masking keeps the shape of a value: capitals become A, small letters a, digits 0 and the two
// kanji a full-width star each, while punctuation and blanks stay. The rows also fix which names
// match: Column01 with exactly two digits is masked, but Column, Column001 and ColumnAB are not,
// and the key Users is masked where User is kept.
TEST(CrashReportMasking, SectionAndKeyPatternsOfTheTable)
{
    CProfile store;
    const struct {
        const wchar_t* section;
        const wchar_t* key;
        const wchar_t* value;
        const wchar_t* masked;
    } cases[] = {
        {L"Finder", L"Text", L"Plan B", L"Aaaa A"},
        {L"Finder", L"Count", L"3", L"3"},
        {L"Restore", L"File0", L"/home/u/計画.xhc5", L"/aaaa/a/＊＊.aaa0"},
        {L"System", L"Users", L"yamada,Tanaka", L"aaaaaa,Aaaaaa"},
        {L"System", L"User", L"yamada", L"yamada"},
        {L"Frame", L"Placement", L"0,1,TRUE", L"0,0,AAAA"},
        {L"Column01", L"Width", L"120", L"000"},
        {L"Column", L"Width", L"120", L"120"},
        {L"Column001", L"Width", L"120", L"120"},
        {L"ColumnAB", L"Flag", L"FALSE", L"FALSE"},
        {L"Restore", L"Empty", L"", L""},
    };
    for (const auto& c : cases)
        store.SetString(c.section, c.key, c.value);
    // Filling the store marks it as modified, so the flag is cleared first; only then does
    // IsModified show that the masking changed something.
    store.SetModified(false);
    RedactSettingsCopy(store);
    EXPECT_TRUE(store.IsModified());
    // The default "?" tells a missing key from an empty value: the Empty row must still be present
    // and read back as an empty string.
    for (const auto& c : cases)
        EXPECT_EQ(store.GetString(c.section, c.key, L"?"), c.masked) << Utf8FromWide(c.section) << " "
                                                                    << Utf8FromWide(c.key);

    // Masking an empty value changes nothing and must not set the modified flag.
    CProfile untouched;
    untouched.SetString(L"Finder", L"Text", L"");
    untouched.SetModified(false);
    RedactProfileValues(untouched, L"Finder", L"Text");
    EXPECT_FALSE(untouched.IsModified());
}

// Credentials are not masked letter by letter, as that would reveal their length and make-up.
// Values of 9, 8 and 18 characters all become the same eight stars, the return value counts the
// replacements, and an ordinary key such as Timeout is left alone.
TEST(CrashReportMasking, CredentialsAndServerDescriptorsAreReplacedWhole)
{
    CProfile store;
    store.SetString(L"Sync", L"Password", L"S3cr3t!Pw");
    store.SetString(L"Service", L"DescriptorKey", L"q9Zx+/==");
    store.SetString(L"Proxy", L"Address", L"proxy.example:8080");
    store.SetString(L"Network", L"Timeout", L"30");
    EXPECT_EQ(RedactCredentialValues(store), 3);
    EXPECT_EQ(store.GetString(L"Sync", L"Password", L""), L"********");
    EXPECT_EQ(store.GetString(L"Service", L"DescriptorKey", L""), L"********");
    EXPECT_EQ(store.GetString(L"Proxy", L"Address", L""), L"********");
    EXPECT_EQ(store.GetString(L"Network", L"Timeout", L""), L"30");
}

// The order comes from the modification times, not from the numbers in the names: app_1 at 1000
// precedes app_0 at 2000. The empty app_2 is the oldest and adds nothing.
TEST_F(CrashReportTest, LogsMergeOldestFirstAndAnEmptySetGivesAnEmptyFile)
{
    WriteFile(Log("app_0.log"), "zero\n");
    WriteFile(Log("app_1.log"), "one\n");
    WriteFile(Log("app_2.log"), "");
    SetTime(Log("app_0.log"), 2000);
    SetTime(Log("app_1.log"), 1000);
    SetTime(Log("app_2.log"), 500);
    MergeLogs(L"app");
    EXPECT_EQ(ReadFile(Log("app.log")), "one\nzero\n");
    // No msg log exists here, and the merge must still create msg.log, with no content.
    MergeLogs(L"msg");
    ASSERT_TRUE(Exists(Log("msg.log")));
    EXPECT_EQ(ReadFile(Log("msg.log")), "");
}

TEST_F(CrashReportTest, ArchiveOpensWithZipfileAndHoldsMaskedSettingsAndMergedLogs)
{
    CProfile& settings = app->GetProfile();
    settings.SetString(L"Finder", L"Text", L"secret search");
    settings.SetString(L"Sync", L"Password", L"S3cr3t!Pw");
    settings.SetString(L"System", L"Users", L"yamada");
    WriteFile(Log("app.log"), "merged app lines\n");
    WriteFile(Log("msg.log"), "merged msg lines\n");
    // UtcMs counts milliseconds and utime takes seconds, hence the division.
    SetTime(Log("app.log"), UtcMs(2024, 3, 5, 7, 8, 9) / 1000);

    const std::wstring archive = ArchiveCrashReport();
    ASSERT_FALSE(archive.empty());
    EXPECT_EQ(GetPathFileName(archive), L"2024-03-05 07.08.09 Vorn5.10.4.5.zip");
    const std::string path = NativePath(archive);
    // The script prints the date of app.log alone, since that is the one time the test sets. Bit
    // 0x800 of the flags marks a UTF-8 name; without it the script turns zipfile's cp437 reading
    // back into bytes and decodes them as cp932.
    const std::string out = PythonZip(path, R"(import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None
print(repr(z.comment))
for i in z.infolist():
    name = i.filename.encode('cp437').decode('cp932') if not i.flag_bits & 0x800 else i.filename
    print(name, i.compress_type, repr(i.comment), i.date_time if name == 'app.log' else '')
cfg = z.read('config(redacted for privacy).txt').decode('utf-16')
print('secret' in cfg, 'S3cr3t' in cfg, 'yamada' in cfg, '[~report]' in cfg)
print(z.read('app.log').decode().strip(), '/', z.read('msg.log').decode().strip())
)");
    // Zip entries store time in steps of two seconds, so the 9 seconds set above come back as 8.
    // The three False values show that neither the search text, the password nor the user name
    // survived in the settings copy.
    EXPECT_EQ(out,
              "b''\n"
              "config(redacted for privacy).txt 8 b'' \n"
              "app.log 8 b'' (2024, 3, 5, 7, 8, 8)\n"
              "msg.log 8 b'' \n"
              "False False False True\n"
              "merged app lines / merged msg lines\n");
    // The copy beside the logs is masked too.
    const std::string copy = ReadFile(Log("config(redacted for privacy).txt"));
    // The copy is UTF-16LE on disk, so the search text must be converted too, or it would never
    // match. Finding the stars on the next line proves that the search uses the right encoding.
    EXPECT_EQ(copy.find(Utf16LEFromWide(L"S3cr3t")), std::string::npos);
    EXPECT_NE(copy.find(Utf16LEFromWide(L"********")), std::string::npos);
}

// No logs have been merged at this point, and their absence must not make the archive fail; they
// are just not in the list of names.
TEST_F(CrashReportTest, FirstArchiveHoldsTheSettingsCopyAlone)
{
    const std::wstring archive = ArchiveCrashReport();
    ASSERT_FALSE(archive.empty());
    EXPECT_EQ(PythonZip(NativePath(archive), "import sys, zipfile\nprint(zipfile.ZipFile(sys.argv[1]).namelist())\n"),
              "['config(redacted for privacy).txt']\n");
}

// A missing target folder is a failure, but a missing input is not: absent.txt does not exist and
// the second call still succeeds. No x.zip.part may remain after that success.
TEST(CrashReportZip, UnwritableArchiveIsReportedAndLeavesNothing)
{
    TempDir dir;
    WriteFile(dir / "a.txt", "a");
    EXPECT_FALSE(WriteZipArchive(dir.wfile("missing/x.zip"), {dir.wfile("a.txt")}));
    EXPECT_TRUE(WriteZipArchive(dir.wfile("x.zip"), {dir.wfile("a.txt"), dir.wfile("absent.txt")}));
    EXPECT_FALSE(Exists(dir / "x.zip.part"));
}

TEST(CrashReportLine, FieldsRunLengthAndSwitches)
{
    CrashFacts facts;
    facts.uptime = 77;
    facts.last_status = L"ExIn|ApExIn";
    facts.startup = ParseDateTimeText(L"2024/05/20 9:30:00");
    facts.last_alive = ParseDateTimeText(L"2024/05/20 11:00:29");
    facts.old_error_count = 3;
    facts.old_count = 9;
    CProfile settings;
    settings.SetString(L"AutoUpdateCheck", L"Enable", L"FALSE");
    settings.SetString(L"Frame", L"Tasktray", L"true");
    // The times 9:30:00 and 11:00:29 are 90 minutes and 29 seconds apart, and the seconds are
    // dropped. Commas and blanks are removed from the keyboard text, because a comma there would
    // shift the fields after it.
    EXPECT_EQ(BuildMinimalReportLine(facts, L"Linux", 12, L"jp(jp) us(intl),x", settings),
              L"Linux,77,12,ExIn|ApExIn,90,jp(jp)us(intl)x,3,9,0,0,1");
    // Without a start time there is no span to measure, so the result is 0 minutes.
    facts.startup = DateValue::Null();
    EXPECT_EQ(CrashRunMinutes(facts), 0);
}

// The id is written as at least four hex digits, so 255 gives 00ff and 1 gives 0001. Commas,
// blanks and the characters & = | in the report line are percent-encoded, so that they cannot
// split the line or add another query value.
TEST(CrashReportLine, AddressIsHttpsWithEveryQueryValueEncoded)
{
    CProfile settings;
    const std::wstring url = BuildMinimalReportUrl(settings, 255, L"Debian 12,77,a b&c=d|e,90");
    EXPECT_EQ(url, L"https://support.kestrovia.example/v5.php?s=00ff&v=5010004005"
                   L"&r=Debian%2012%2C77%2Ca%20b%26c%3Dd%7Ce%2C90");
    settings.SetString(L"ErrorReport", L"Address", L"https://reports.example.org/v5.php");
    // rfind with position 0 can match only at the start, so this is a test for the prefix.
    EXPECT_EQ(BuildMinimalReportUrl(settings, 1, L"x").rfind(L"https://reports.example.org/v5.php?s=0001&", 0), 0u);
    // A configured address must be https, have a host and carry no query of its own. Anything else
    // gives an empty address, not a fallback to the built-in one.
    for (const wchar_t* bad : {L"http://reports.example.org/v5.php", L"file:///etc/passwd", L"https://",
                               L"https://a.example/v5.php?x=1", L"javascript:alert(1)"}) {
        settings.SetString(L"ErrorReport", L"Address", bad);
        EXPECT_EQ(BuildMinimalReportUrl(settings, 1, L"x"), L"") << Utf8FromWide(bad);
    }
}

TEST(CrashReportLine, KeyboardLayoutsFromTheKeyboardFile)
{
    // Layouts and variants are paired by position: jp has an empty variant and repeats its own
    // name, us takes intl. With no XKBLAYOUT line the text is empty.
    EXPECT_EQ(KeyboardLayoutsTextFrom("XKBMODEL=\"pc105\"\nXKBLAYOUT=\"jp,us\"\nXKBVARIANT=\",intl\"\n"),
              L"jp(jp)us(intl)");
    EXPECT_EQ(KeyboardLayoutsTextFrom("XKBMODEL=\"pc105\"\n"), L"");
}

namespace {
// Keeps the addresses instead of opening them and answers true, as if the opening had worked.
struct RecordingShellHost : ShellHost {
    std::vector<std::wstring> urls;
    bool OpenUrl(const std::wstring& url) override
    {
        urls.push_back(url);
        return true;
    }
};
} // namespace

// The question is asked on both calls, but an address is opened only after the Yes. The id 255
// appears as s=00ff, and no bare comma may be left in the address, since the line's separators are
// encoded as %2C.
TEST_F(CrashReportTest, MinimalReportOpensTheAddressOnlyOnYes)
{
    testsupport::FakeUiServices ui;
    ScopedUiServices scopedUi(ui);
    RecordingShellHost host;
    SetShellHost(&host);
    CrashFacts facts;
    facts.id = 255;
    ui.answer = MsgAnswer::No;
    OfferMinimalReport(facts);
    EXPECT_TRUE(host.urls.empty());
    ui.answer = MsgAnswer::Yes;
    OfferMinimalReport(facts);
    ASSERT_EQ(host.urls.size(), 1u);
    EXPECT_EQ(host.urls[0].rfind(L"https://support.kestrovia.example/v5.php?s=00ff&v=5010004005&r=", 0), 0u);
    EXPECT_EQ(host.urls[0].find(L','), std::wstring::npos);
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[0].icon, MsgIcon::Error);
    EXPECT_EQ(ui.boxes[0].focus, MsgDefault::First);
    // The host lives on this function's stack, so the global pointer to it must be cleared before
    // the function returns.
    SetShellHost(nullptr);
}

// The merged logs, the masked copy of the settings and the archive quote
// the user's tasks and words: they are the user's alone, as config.ini is,
// also over files an older run left open to others.
TEST_F(CrashReportTest, MergedLogsAndArchiveAreTheOwnersAlone)
{
    WriteFile(Log("app_0.log"), "zero\n");
    WriteFile(Log("app.log"), "old merge\n");
    // Opening the old file to others first shows that the merge narrows the rights of an existing
    // file and does not just create new ones with the right mode.
    ASSERT_EQ(::chmod(Log("app.log").c_str(), 0644), 0);
    MergeLogs(L"app");
    const std::wstring archive = ArchiveCrashReport();
    ASSERT_FALSE(archive.empty());
    for (const std::string& path : {Log("app.log"), Log("config(redacted for privacy).txt"), NativePath(archive)}) {
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0) << path;
        // The mask drops the file type bits, which st_mode holds as well; 0600 is read and write
        // for the owner and nothing for group or others.
        EXPECT_EQ(st.st_mode & 0777, 0600u) << path;
    }
}
