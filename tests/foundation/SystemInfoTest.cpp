/*
 * Checks how versions are parsed and how the system is described in text. Most tests hand made-up
 * records to the formatting functions, so their results do not depend on the machine; texts taken
 * from the running system are checked only for their shape. A record becomes an edition text,
 * which goes into SystemFacts as the description, and BuildSystemInfoTexts shortens that into the
 * long and short texts. The version questions without an argument answer from one record installed
 * for the whole process, so a test that installs one must take it out again.
 */
#include "foundation/app/SystemInfo.h"

#include <gtest/gtest.h>

#include "foundation/text/Unicode.h"

namespace {

// Builds a Windows NT record, a workstation unless told otherwise. Fields not set here keep their
// defaults, and the tables rely on that: with wow64 left alone, the edition text names no bitness.
OsVersionRecord Nt(uint32_t major, uint32_t minor, uint32_t build, uint8_t type = kProductWorkstation)
{
    OsVersionRecord r;
    r.platform_id = kPlatformWindowsNT;
    r.major = major;
    r.minor = minor;
    r.build = build;
    r.product_type = type;
    return r;
}

// Installs a record for one scope. It keeps its own copy because the installed pointer must stay
// valid until the destructor runs, while the argument may be a temporary. The destructor returns
// to the default record, not to one installed earlier, so scopes should not be nested.
class ScopedOsRecord {
public:
    explicit ScopedOsRecord(const OsVersionRecord& r) : record_(r) { SetOsVersionRecord(&record_); }
    ~ScopedOsRecord() { SetOsVersionRecord(nullptr); }

private:
    OsVersionRecord record_;
};

} // namespace

TEST(SystemInfo, IdentityAndFormatVersion)
{
    EXPECT_STREQ(kProductName, L"Vorn.5 Professional");
    EXPECT_EQ(VornApp::GetFileFormatVersion(), L"22.0");
    EXPECT_EQ(VornApp::ParseVersion2(VornApp::GetFileFormatVersion()), 22000);
    EXPECT_EQ(VornApp::ParseVersion4(kVersionText), 5010004005ull);
}

TEST(SystemInfo, EveryVersionTextNamesTheOneVersion)
{
    // These constants state the same version in several forms and have to change together; the
    // expectations in this test change with them.
    EXPECT_EQ(std::wstring(kVersionText), L"5.10.4.5");
    EXPECT_EQ(std::wstring(kFileVersionText), L"5, 10, 4, 5");
    EXPECT_EQ(std::wstring(kProductVersionText), L"Vorn.5 Professional 5.10.4.5");
    EXPECT_EQ(kVersionNumber, 5010004005LL);
    EXPECT_EQ(static_cast<uint64_t>(kVersionNumber), VornApp::ParseVersion4(kVersionText));
    // The file version separates its parts with a comma and a blank, and must still parse to the
    // same number.
    EXPECT_EQ(VornApp::ParseVersion4(kFileVersionText), VornApp::ParseVersion4(kVersionText));
    EXPECT_EQ(std::wstring(kProductVersionText), std::wstring(kProductName) + L" " + kVersionText);
}

TEST(SystemInfo, ParseVersion2Table)
{
    // The part after the separator is read as a decimal fraction of three places, not as a number:
    // "5.1" and "5.10" both give 5100, and "22,05" gives 22050. A missing second part or a first
    // part of five digits gives 0, and a third part is ignored.
    struct Case {
        const wchar_t* text;
        int value;
    } cases[] = {
        {L"5.1", 5100},   {L"5.10", 5100},  {L"5.123", 5123}, {L"22.0", 22000}, {L"22,05", 22050},
        {L"5", 0},        {L"", 0},         {L"12345.678", 0}, {L"1234.678", 1234678}, {L"5.", 0},
        {L"5.1.2", 5100},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VornApp::ParseVersion2(c.text), c.value) << Utf8FromWide(c.text);
}

TEST(SystemInfo, ParseVersion4Table)
{
    // Parts are held within three digits so that none spills into its neighbour: 1000 becomes 999.
    // A negative part also becomes 999, not 0, so "1.-5.0.0" gives 1 999 000 000. Missing parts
    // count as 0 and a fifth is ignored.
    struct Case {
        const wchar_t* text;
        uint64_t value;
    } cases[] = {
        {L"5.10.4.5", 5010004005ull},
        {L"5.10.4", 5010004000ull},
        {L"5,10,4,5", 5010004005ull},
        {L"1000.1.1.1", 999001001001ull},
        {L"1.-5.0.0", 1999000000ull},
        {L"1.2.3.4.5", 1002003004ull},
        {L"", 0},
        {L"1111111111.2222222222.333333333", 999999999000ull}, // 31 characters: read, parts clamped
        {L"1.2.3.4                         ", 0}, // 32 characters: too long
    };
    for (const Case& c : cases)
        EXPECT_EQ(VornApp::ParseVersion4(c.text), c.value) << Utf8FromWide(c.text);
}

TEST(SystemInfo, OsCodeTable)
{
    // The codes follow ranges, not exact versions. On the 9x platform minor 9 still gives 98 and
    // minor 10 gives 99; on NT, 5.7 falls under 2003 and 10.0 under 2006. A version below the
    // ranges or an unknown platform gives 0.
    struct Case {
        uint32_t platform, major, minor;
        int code;
    } cases[] = {
        {kPlatformWin32s, 3, 1, 31},   {kPlatformWindows9x, 4, 0, 95}, {kPlatformWindows9x, 4, 1, 98},
        {kPlatformWindows9x, 4, 9, 98}, {kPlatformWindows9x, 4, 10, 99}, {kPlatformWindows9x, 4, 90, 99},
        {kPlatformWindows9x, 5, 0, 99}, {kPlatformWindows9x, 3, 0, 0},  {kPlatformWindowsNT, 3, 51, 3},
        {kPlatformWindowsNT, 4, 0, 4},  {kPlatformWindowsNT, 5, 0, 2000}, {kPlatformWindowsNT, 5, 1, 2002},
        {kPlatformWindowsNT, 5, 2, 2003}, {kPlatformWindowsNT, 5, 7, 2003}, {kPlatformWindowsNT, 6, 1, 2006},
        {kPlatformWindowsNT, 10, 0, 2006}, {kPlatformWindowsNT, 2, 0, 0},  {7, 10, 0, 0},
    };
    for (const Case& c : cases) {
        OsVersionRecord r = Nt(c.major, c.minor, 0);
        // Replaces the NT platform set by the helper, so that one builder serves all rows.
        r.platform_id = c.platform;
        EXPECT_EQ(GetOsCode(r), c.code) << c.platform << " " << c.major << "." << c.minor;
    }
}

TEST(SystemInfo, VersionTestsAnswerFromTheInstalledRecord)
{
    // The rows sit on both sides of each limit: 5.0 is the last version that counts as 2000 or
    // older, 5.1 the first for XP, and 6.0 the first for Vista, which is also XP or later.
    struct Case {
        uint32_t major, minor;
        bool upTo2000, xpOrLater, vistaOrLater;
    } cases[] = {
        {4, 0, true, false, false}, {5, 0, true, false, false}, {5, 1, false, true, false},
        {6, 0, false, true, true},  {10, 0, false, true, true},
    };
    for (const Case& c : cases) {
        // Installed for one pass only. The destructor at the end of each pass is what lets the
        // checks after the loop see the default record.
        ScopedOsRecord installed(Nt(c.major, c.minor, 0));
        EXPECT_EQ(VornApp::IsWindows2000OrOlder(), c.upTo2000) << c.major << "." << c.minor;
        EXPECT_EQ(VornApp::IsWindowsXPOrLater(), c.xpOrLater) << c.major << "." << c.minor;
        EXPECT_EQ(VornApp::IsWindowsVistaOrLater(), c.vistaOrLater) << c.major << "." << c.minor;
        // The form without an argument has to answer like the one given the same record.
        EXPECT_EQ(GetOsCode(), GetOsCode(Nt(c.major, c.minor, 0)));
    }
    // The default record is a current system.
    EXPECT_TRUE(VornApp::IsWindowsVistaOrLater());
    EXPECT_EQ(GetOsCode(), 2006);
    // Nothing is expected of these two calls beyond returning when made in this order.
    VornApp::LoadOptionalApis();
    VornApp::UnloadOptionalApis();
}

TEST(SystemInfo, EditionTable)
{
    struct Case {
        OsVersionRecord record;
        const wchar_t* text;
    };
    // Changes a copy and returns it, so a row can set further fields within one expression. The
    // callback's parameter must be a reference, or its changes are lost.
    auto with = [](OsVersionRecord r, auto change) {
        change(r);
        return r;
    };
    // Texts have the form name, version, bitness; an unset bitness leaves the ", " at the end. The
    // suite bits have an order: 0x82 holds both 0x80 and 0x2 and gives Datacenter. 0x400 gives the
    // Web Edition, but 0x410 does not. An unknown product number is shown as four hexadecimal
    // digits, and the same number can be known to one version only: 48, or 0x30, is Professional
    // for 6.1 but "(0030)" for 6.0. Versions without a name show their product type in brackets,
    // or none.
    Case cases[] = {
        {with(Nt(10, 0, 19045), [](auto& r) { r.wow64 = true; }), L"Windows 10, 10.0.19045, 64bit"},
        {with(Nt(10, 0, 19045, kProductServer), [](auto& r) { r.wow64 = false; }),
         L"Windows v10.0[3], 10.0.19045, 32bit"},
        {Nt(11, 0, 1), L"Windows v11.0[1], 11.0.1, "},
        {Nt(4, 0, 1381), L"Windows NT 4.0, 4.0.1381, "},
        {with(Nt(5, 0, 2195, kProductServer), [](auto& r) { r.suite_mask = 0x82; }),
         L"Windows 2000 Datacenter Server, 5.0.2195, "},
        {with(Nt(5, 0, 2195, kProductServer), [](auto& r) { r.suite_mask = 0x2; }),
         L"Windows 2000 Advanced Server, 5.0.2195, "},
        {Nt(5, 0, 2195), L"Windows 2000 Server, 5.0.2195, "},
        {with(Nt(5, 1, 2600), [](auto& r) { r.suite_mask = 0x200; r.service_pack = L"Service Pack 3"; }),
         L"Windows XP Home Edition Service Pack 3, 5.1.2600, "},
        {Nt(5, 1, 2600), L"Windows XP Professional Edition, 5.1.2600, "},
        {with(Nt(5, 2, 3790), [](auto& r) { r.suite_mask = 0x80; }), L"Windows Server 2003 Datacenter Edition, 5.2.3790, "},
        {with(Nt(5, 2, 3790), [](auto& r) { r.suite_mask = 0x2; }), L"Windows Server 2003 Enterprise Edition, 5.2.3790, "},
        {with(Nt(5, 2, 3790), [](auto& r) { r.suite_mask = 0x400; }), L"Windows Server 2003 Web Edition, 5.2.3790, "},
        {with(Nt(5, 2, 3790), [](auto& r) { r.suite_mask = 0x410; }), L"Windows Server 2003 Standard Edition, 5.2.3790, "},
        {Nt(6, 0, 6002), L"Windows 6.0, 6.0.6002, "},
        {with(Nt(6, 0, 6002), [](auto& r) { r.product_info = 6; r.service_pack = L"Service Pack 2"; }),
         L"Windows Vista Business Service Pack 2, 6.0.6002, "},
        {with(Nt(6, 0, 6002), [](auto& r) { r.product_info = 24; }), L"Windows Small Business Server, 6.0.6002, "},
        {with(Nt(6, 0, 6002), [](auto& r) { r.product_info = 0x30; }), L"Windows 6.0 (0030), 6.0.6002, "},
        {with(Nt(6, 1, 7601), [](auto& r) { r.product_info = 48; }), L"Windows 7 Professional, 6.1.7601, "},
        {with(Nt(6, 1, 7601), [](auto& r) { r.product_info = 0x1b; }), L"Windows 7 (001B), 6.1.7601, "},
        {Nt(6, 1, 7601), L"Windows v6.1, 6.1.7601, "},
        {with(Nt(6, 1, 7601, kProductServer), [](auto& r) { r.product_info = 1; }), L"Windows 2008R2, 6.1.7601, "},
        {Nt(6, 2, 9200), L"Windows 8, 6.2.9200, "},
        {Nt(6, 2, 9200, kProductServer), L"Windows 2012, 6.2.9200, "},
        {Nt(6, 2, 9200, kProductDomainController), L"Windows v6.2[2], 6.2.9200, "},
        {Nt(6, 3, 9600), L"Windows 8.1, 6.3.9600, "},
        {Nt(6, 3, 9600, kProductServer), L"Windows v6.3[3], 6.3.9600, "},
        {with(Nt(4, 0, 950), [](auto& r) { r.platform_id = kPlatformWindows9x; }), L"Windows 95, 4.0.950, "},
        {with(Nt(4, 10, 2222), [](auto& r) { r.platform_id = kPlatformWindows9x; r.service_pack = L" A "; }),
         L"Windows 98 Second Edition, 4.10.2222, "},
        {with(Nt(4, 10, 1998), [](auto& r) { r.platform_id = kPlatformWindows9x; r.service_pack = L"B"; }),
         L"Windows 98, 4.10.1998, "},
        {with(Nt(4, 90, 3000), [](auto& r) { r.platform_id = kPlatformWindows9x; }), L"Windows Me, 4.90.3000, "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetOsVersionText(c.record), c.text);
}

TEST(SystemInfo, Bitness)
{
    OsVersionRecord r = Nt(10, 0, 1);
    // The text is not empty at the start, which shows that the bitness is appended and that an
    // unset one leaves the text alone. Unset differs from false, which gives "32bit" in the
    // edition table.
    std::wstring text = L"x";
    EXPECT_FALSE(AppendOsBitness(text, r));
    EXPECT_EQ(text, L"x");
    r.wow64 = true;
    EXPECT_TRUE(AppendOsBitness(text, r));
    EXPECT_EQ(text, L"x64bit");
}

TEST(SystemInfo, MemoryTextTable)
{
    const uint64_t mb = 1 << 20;
    // Bytes are rounded up to whole megabytes, so 1 byte gives 1MB and 1999MB plus 1 byte counts
    // as 2000. From 2000MB on the text changes to gigabytes of 1024MB, rounded to the nearest:
    // 2559MB is just under 2.5 and gives 2GB, 2560MB is exactly 2.5 and gives 3GB.
    struct Case {
        uint64_t bytes;
        uint32_t load;
        const wchar_t* text;
    } cases[] = {
        {16384 * mb, 42, L"16GB, 42%"}, {1999 * mb, 50, L"1999MB, 50%"}, {2000 * mb, 7, L"2GB, 7%"},
        {1999 * mb + 1, 0, L"2GB, 0%"}, {1, 3, L"1MB, 3%"},             {0, 0, L"0MB, 0%"},
        {2559 * mb, 1, L"2GB, 1%"},     {2560 * mb, 1, L"3GB, 1%"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatMemoryText(c.bytes, c.load), c.text) << c.bytes;
    // This form reads the running machine, so only the percent sign can be expected.
    EXPECT_NE(FormatMemoryText().find(L"%"), std::wstring::npos);
}

TEST(SystemInfo, TimeZoneTable)
{
    // The offset is in minutes, positive east of UTC. The sign is split off before hours and
    // minutes are taken: -210 is 3 times 60 plus 30, giving -03:30. Zero gets a plus. The leading
    // comma lets the text be appended to others.
    EXPECT_EQ(FormatTimeZoneText(540, L"JST"), L", +09:00, JST");
    EXPECT_EQ(FormatTimeZoneText(-210, L"NST"), L", -03:30, NST");
    EXPECT_EQ(FormatTimeZoneText(0, L"UTC"), L", +00:00, UTC");
    EXPECT_EQ(FormatTimeZoneText(345, L"X"), L", +05:45, X");
}

TEST(SystemInfo, LongAndShortTexts)
{
    OsVersionRecord r = Nt(10, 0, 19045);
    r.wow64 = true;
    SystemFacts facts;
    // Taken from the formatter and not typed in, so the shortening is tested on the text it really
    // receives.
    facts.os_description = GetOsVersionText(r);
    facts.memory_bytes = 16384ull << 20;
    facts.memory_load = 42;
    facts.tz_offset_minutes = 540;
    facts.tz_standard_name = L"Tokyo Standard Time";
    SystemInfoTexts texts = BuildSystemInfoTexts(facts);
    // The product goes on the first line and the system on the second, with "Windows 10" shortened
    // to "Win10".
    EXPECT_EQ(texts.long_text, L"Vorn.5 Professional 5.10.4.5, Build 26836\r\n"
                              L"Win10, 10.0.19045, 64bit, 16GB, 42%, +09:00, Tokyo Standard Time");
    EXPECT_EQ(texts.os_short_text, L"Win10 10.0.19045 64bit");

    // This record has no bitness, which is why the short text below ends in a blank.
    OsVersionRecord xp = Nt(5, 1, 2600);
    xp.service_pack = L"Service Pack 3";
    facts.os_description = GetOsVersionText(xp);
    facts.debug_mode = true;
    texts = BuildSystemInfoTexts(facts);
    // Only the first line is compared, since debug mode shows there; the memory and time zone
    // facts are still those set above.
    EXPECT_EQ(texts.long_text.substr(0, texts.long_text.find(L"\r\n")),
              L"Vorn.5 Professional 5.10.4.5 (DebugMode), Build 26836");
    // Shortening goes in two steps: the long text drops "Edition" and writes SP3 for the service
    // pack, and the short text further cuts "Professional" to "Pro" and drops the commas.
    EXPECT_EQ(MakeOsPart(facts.os_description), L"WinXP Professional SP3, 5.1.2600, ");
    EXPECT_EQ(texts.os_short_text, L"WinXP Pro SP3 5.1.2600 ");

    // Debug mode is still set, yet the short text does not show it.
    facts.os_description = L"Windows Server 2003 Enterprise Edition, 5.2.3790, ";
    EXPECT_EQ(BuildSystemInfoTexts(facts).os_short_text, L"WinServer 2003 Ent 5.2.3790 ");
}

TEST(SystemInfo, OsReleaseNames)
{
    // PRETTY_NAME wins although NAME comes first. Quotes around a value, single or double, are
    // removed while those inside stay, and text without a name gives "Linux".
    EXPECT_EQ(ParseOsReleaseName("NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"),
              L"Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(ParseOsReleaseName("NAME=Fedora\n"), L"Fedora");
    EXPECT_EQ(ParseOsReleaseName("PRETTY_NAME='Some \"quoted\" OS'\n"), L"Some \"quoted\" OS");
    EXPECT_EQ(ParseOsReleaseName(""), L"Linux");
}

TEST(SystemInfo, LiveTextDescribesThisSystem)
{
    // Bound as a reference, because the address check below needs the object itself and not a
    // copy.
    const std::wstring& text = GetSystemInfoText();
    // Searching backwards from position 0 can match only at the start, so this tests the beginning
    // of the text.
    EXPECT_EQ(text.rfind(L"Vorn.5 Professional 5.10.4.5", 0), 0u);
    size_t crlf = text.find(L"\r\n");
    ASSERT_NE(crlf, std::wstring::npos);
    // Searches on from behind the first line break: the text has exactly two lines.
    EXPECT_EQ(text.find(L"\r\n", crlf + 2), std::wstring::npos);
    EXPECT_NE(text.back(), L'\n');
    EXPECT_EQ(&text, &GetSystemInfoText()); // built once
    EXPECT_FALSE(GetOsShortText().empty());
    EXPECT_FALSE(GetCommandLineText().empty());
}
