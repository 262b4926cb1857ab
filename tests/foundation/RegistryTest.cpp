#include "foundation/settings/RegistryScope.h"
#include "foundation/settings/RegistryHelpers.h"

#include "foundation/text/Numbers.h"
#include "foundation/text/Unicode.h"
#include "platform/Registry.h"
#include "tests/support/TestSupport.h"

#include "RegistryTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <algorithm>

using namespace testsupport;

using platform::RegistryHive;
using platform::RegistryRoot;
using platform::RegistryValue;

namespace {

using RegistryTest = RegistryScopeFixture;

} // namespace

TEST(RegistryFolder, EnvironmentDecidesTheFolder)
{
    {
        // Both variables are set to show the priority: VORN_REGISTRY_DIR wins and is used without
        // a vorn subfolder. Its trailing slash is dropped, so the file names below get a single
        // separator.
        EnvOverride a("VORN_REGISTRY_DIR", std::string("/tmp/reg/"));
        EnvOverride b("XDG_CONFIG_HOME", std::string("/x"));
        EXPECT_EQ(platform::RegistryFolder(), "/tmp/reg");
        EXPECT_EQ(platform::RegistryScopeFile(RegistryRoot::CurrentUser), "/tmp/reg/registry-user.ini");
        EXPECT_EQ(platform::RegistryScopeFile(RegistryRoot::LocalMachine),
                  "/tmp/reg/registry-machine.ini");
    }
    {
        EnvOverride a("VORN_REGISTRY_DIR", std::nullopt);
        EnvOverride b("XDG_CONFIG_HOME", std::string("/x/conf"));
        EXPECT_EQ(platform::RegistryFolder(), "/x/conf/vorn");
    }
    {
        EnvOverride a("VORN_REGISTRY_DIR", std::nullopt);
        EnvOverride b("XDG_CONFIG_HOME", std::string("relative")); // ignored, as XDG says
        EnvOverride c("HOME", std::string("/home/u"));
        EXPECT_EQ(platform::RegistryFolder(), "/home/u/.config/vorn");
    }
}

TEST_F(RegistryTest, HiveKeepsEveryTypeAndOddNamesAcrossItsFile)
{
    // Mixes characters that the file format or key paths give a meaning, such as = : [ ] and the
    // backslash, with a line break and a non-ASCII letter. It serves below as both a name and a
    // text.
    const std::wstring odd = L"a=b;c[d]\\e:f\n\u3042";
    // Data need not fit its type: ShortDword holds one byte, and Raw has the bare type number 9.
    // List passes the length 5 explicitly so that its embedded and closing NULs are kept.
    std::vector<RegistryValue> values = {
        {L"Text", platform::kRegSz, platform::RegistryDataFromText(L"x=y;z")},
        {L"", platform::kRegSz, platform::RegistryDataFromText(L"default")},
        {L"Path", platform::kRegExpandSz, platform::RegistryDataFromText(L"%HOME%/x")},
        {L"Count", platform::kRegDword, Dword(0xFFFFFFFF)},
        {L"Big", platform::kRegQword, std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8)},
        {L"Blob", platform::kRegBinary, std::string("\x00\xFF\x10", 3)},
        {L"List", platform::kRegMultiSz, Utf16LEFromWide(std::wstring(L"a\0b\0\0", 5))},
        {L"Raw", 9, "xyz"},
        {L"Unterminated", platform::kRegSz, "a\0b", },
        {L"ShortDword", platform::kRegDword, "\x05"},
        {odd, platform::kRegSz, platform::RegistryDataFromText(odd)},
    };
    // The literal in the table stops at its first NUL when it becomes a std::string, leaving just
    // "a". The explicit length restores all three bytes; index 8 must follow the entry if the
    // table changes.
    values[8].data = std::string("a\0b", 3);
    {
        RegistryHive hive = Hive(RegistryRoot::CurrentUser);
        // Creating the leaf creates its parents too, which is why SetValue on Top succeeds below.
        ASSERT_TRUE(hive.CreateKey(L"Top\\" + std::wstring(L"[odd]=;") + L"\\Leaf"));
        ASSERT_TRUE(hive.CreateKey(L"Empty\\Key"));
        for (const auto& v : values)
            ASSERT_TRUE(hive.SetValue(L"Top", v));
        ASSERT_TRUE(SaveRegistryScope(RegistryRoot::CurrentUser, hive));
    }
    RegistryHive back = Hive(RegistryRoot::CurrentUser);
    std::vector<RegistryValue> read;
    ASSERT_TRUE(back.EnumValues(L"Top", read));
    // Must stop the test on a mismatch, since the loop indexes both vectors. Values are expected
    // in the order they were set.
    ASSERT_EQ(read.size(), values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(read[i].name, values[i].name) << i;
        EXPECT_EQ(read[i].type, values[i].type) << i;
        EXPECT_EQ(read[i].data, values[i].data) << i;
    }
    EXPECT_TRUE(back.KeyExists(L"Empty\\Key"));
    EXPECT_TRUE(back.KeyExists(L"top\\[ODD]=;\\leaf")); // names ignore ASCII case
    std::vector<std::wstring> subkeys;
    ASSERT_TRUE(back.EnumSubkeys(L"TOP", subkeys));
    EXPECT_EQ(subkeys, (std::vector<std::wstring>{L"[odd]=;"}));
    ASSERT_TRUE(back.EnumSubkeys(L"", subkeys));
    // Top was created first but is listed second, so callers can't count on creation order here.
    EXPECT_EQ(subkeys, (std::vector<std::wstring>{L"Empty", L"Top"}));
    EXPECT_FALSE(back.EnumSubkeys(L"Absent", subkeys));

    // The machine scope is a separate file.
    EXPECT_FALSE(Hive(RegistryRoot::LocalMachine).KeyExists(L"Top"));
}

TEST_F(RegistryTest, InvalidPathsAndDamagedFiles)
{
    RegistryHive hive = Hive(RegistryRoot::CurrentUser);
    for (const wchar_t* bad : {L"\\a", L"a\\", L"a\\\\b"})
        EXPECT_FALSE(hive.CreateKey(bad)) << Utf8FromWide(bad);
    // Setting a value doesn't create its key; CreateKey has to come first.
    EXPECT_FALSE(hive.SetValue(L"absent", RegistryValue{L"x", platform::kRegSz, ""}));

    const char* damaged[] = {
        "[a\nx:sz=1\n[b]\nk=v\n", "\xFF\xFE[\x00", "[k]\nv:dword=abc\nw:binary=0\nx:type=00\ny:sz=ok\n",
        "no section\n=\n:\n[]\n", "[a\\\\\\\\b]\nv:qword=-1\n",
    };
    // Damage is no load failure: each text must load with true, and the resulting hive must still
    // serialize. The serialized text itself isn't compared.
    for (const char* text : damaged) {
        WriteFile(platform::RegistryScopeFile(RegistryRoot::CurrentUser), text);
        RegistryHive h;
        EXPECT_TRUE(LoadRegistryScope(RegistryRoot::CurrentUser, h));
        h.SerializeText();
    }
    WriteFile(platform::RegistryScopeFile(RegistryRoot::CurrentUser),
             "[k]\nv:dword=abc\ny:sz=ok\n");
    RegistryHive h = Hive(RegistryRoot::CurrentUser);
    // The unparsable dword is dropped alone, while the value after it survives. The lookup by Y
    // also shows that value names ignore case.
    ASSERT_NE(h.FindValue(L"k", L"Y"), nullptr);
    EXPECT_EQ(platform::RegistryTextFromData(h.FindValue(L"k", L"y")->data), L"ok");
    EXPECT_EQ(h.FindValue(L"k", L"v"), nullptr);
}

