#include "foundation/settings/RegistryScope.h"
#include "foundation/settings/RegistryHelpers.h"

#include "foundation/text/Numbers.h"
#include "foundation/text/Unicode.h"
#include "platform/Registry.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <algorithm>

using namespace testsupport;

using platform::RegistryHive;
using platform::RegistryRoot;
using platform::RegistryValue;

namespace {

const std::wstring kProfileKey = L"Software\\Kestrovia\\Vorn.5";

// Points the registry stand-in into a fresh temporary folder.
class RegistryTest : public ::testing::Test {
protected:
    TempDir dir;
    EnvOverride env{"VORN_REGISTRY_DIR", dir.path()};

    static RegistryHive Hive(RegistryRoot root)
    {
        RegistryHive hive;
        EXPECT_TRUE(LoadRegistryScope(root, hive));
        return hive;
    }
    static void Put(RegistryRoot root, const std::wstring& path, const RegistryValue& value)
    {
        RegistryHive hive = Hive(root);
        ASSERT_TRUE(hive.CreateKey(path));
        ASSERT_TRUE(hive.SetValue(path, value));
        ASSERT_TRUE(SaveRegistryScope(root, hive));
    }
};

std::string Dword(uint32_t v)
{
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                       static_cast<char>((v >> 16) & 0xFF), static_cast<char>(v >> 24)};
}

std::wstring Dump(const app::winifile& ini)
{
    std::wstring out;
    for (const auto& [section, keys] : ini.sections)
        for (const auto& [key, value] : *keys)
            out += section + L"|" + key + L"|" + value + L"\n";
    return out;
}

// Every key and value below the path, sorted: value order is not part of
// what the mirror keeps.
void Collect(const RegistryHive& hive, const std::wstring& path, std::vector<std::wstring>& out)
{
    out.push_back(L"key " + path);
    std::vector<RegistryValue> values;
    hive.EnumValues(path, values);
    for (const auto& v : values) {
        std::wstring bytes;
        for (unsigned char b : v.data)
            bytes += WFormat(L"%02x", b);
        out.push_back(path + L"|" + v.name + L"|" + FormatInt(v.type) + L"|" + bytes);
    }
    std::vector<std::wstring> subkeys;
    hive.EnumSubkeys(path, subkeys);
    for (const auto& name : subkeys)
        Collect(hive, path + L"\\" + name, out);
}

std::vector<std::wstring> Canonical(const RegistryHive& hive, const std::wstring& path)
{
    std::vector<std::wstring> out;
    Collect(hive, path, out);
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

TEST(RegistryFolder, EnvironmentDecidesTheFolder)
{
    {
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
    const std::wstring odd = L"a=b;c[d]\\e:f\n\u3042";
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
    values[8].data = std::string("a\0b", 3);
    {
        RegistryHive hive = Hive(RegistryRoot::CurrentUser);
        ASSERT_TRUE(hive.CreateKey(L"Top\\" + std::wstring(L"[odd]=;") + L"\\Leaf"));
        ASSERT_TRUE(hive.CreateKey(L"Empty\\Key"));
        for (const auto& v : values)
            ASSERT_TRUE(hive.SetValue(L"Top", v));
        ASSERT_TRUE(SaveRegistryScope(RegistryRoot::CurrentUser, hive));
    }
    RegistryHive back = Hive(RegistryRoot::CurrentUser);
    std::vector<RegistryValue> read;
    ASSERT_TRUE(back.EnumValues(L"Top", read));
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
    EXPECT_FALSE(hive.SetValue(L"absent", RegistryValue{L"x", platform::kRegSz, ""}));

    const char* damaged[] = {
        "[a\nx:sz=1\n[b]\nk=v\n", "\xFF\xFE[\x00", "[k]\nv:dword=abc\nw:binary=0\nx:type=00\ny:sz=ok\n",
        "no section\n=\n:\n[]\n", "[a\\\\\\\\b]\nv:qword=-1\n",
    };
    for (const char* text : damaged) {
        WriteFile(platform::RegistryScopeFile(RegistryRoot::CurrentUser), text);
        RegistryHive h;
        EXPECT_TRUE(LoadRegistryScope(RegistryRoot::CurrentUser, h));
        h.SerializeText();
    }
    WriteFile(platform::RegistryScopeFile(RegistryRoot::CurrentUser),
             "[k]\nv:dword=abc\ny:sz=ok\n");
    RegistryHive h = Hive(RegistryRoot::CurrentUser);
    ASSERT_NE(h.FindValue(L"k", L"Y"), nullptr);
    EXPECT_EQ(platform::RegistryTextFromData(h.FindValue(L"k", L"y")->data), L"ok");
    EXPECT_EQ(h.FindValue(L"k", L"v"), nullptr);
}

TEST_F(RegistryTest, ReadStringFromTheMachineScope)
{
    std::wstring text = L"unchanged";
    EXPECT_FALSE(ReadRegistryStringHklm(kProfileKey, text, L"InstallLocation"));
    EXPECT_EQ(text, L"unchanged");

    ASSERT_TRUE(WriteRegistryString(kProfileKey, L"/opt/vorn/vorn", L"InstallLocation",
                                    RegistryRoot::LocalMachine));
    ASSERT_TRUE(WriteRegistryString(kProfileKey, L"", L"Empty", RegistryRoot::LocalMachine));
    EXPECT_TRUE(ReadRegistryStringHklm(kProfileKey, text, L"Missing"));
    EXPECT_EQ(text, L"unchanged");
    EXPECT_TRUE(ReadRegistryStringHklm(kProfileKey, text, L"Empty"));
    EXPECT_EQ(text, L"unchanged");
    EXPECT_TRUE(ReadRegistryStringHklm(kProfileKey, text, L"InstallLocation"));
    EXPECT_EQ(text, L"/opt/vorn/vorn");

    // The user scope does not answer for the machine scope.
    ASSERT_TRUE(WriteRegistryString(L"Only\\User", L"x", L"v", RegistryRoot::CurrentUser));
    EXPECT_FALSE(ReadRegistryStringHklm(L"Only\\User", text, L"v"));
}

TEST_F(RegistryTest, WritersStoreTypedValues)
{
    ASSERT_TRUE(WriteRegistryDwordHkcu(5, L"ShowCmd", kProfileKey + L"\\Frame"));
    ASSERT_TRUE(WriteRegistryString(kProfileKey, L"\u3042", L"Name", RegistryRoot::CurrentUser));
    RegistryHive hive = Hive(RegistryRoot::CurrentUser);
    const RegistryValue* d = hive.FindValue(kProfileKey + L"\\Frame", L"ShowCmd");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->type, platform::kRegDword);
    EXPECT_EQ(d->data, Dword(5));
    const RegistryValue* s = hive.FindValue(kProfileKey, L"Name");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->type, platform::kRegSz);
    EXPECT_EQ(s->data, std::string("\x42\x30\x00\x00", 4)); // with its terminating zero

    EXPECT_FALSE(WriteRegistryDwordHkcu(1, L"v", L"bad\\\\path"));
    EXPECT_FALSE(WriteRegistryString(L"\\bad", L"x", L"v", RegistryRoot::CurrentUser));

    // A scope that cannot be written is a failure, not a success.
    EnvOverride blocked("VORN_REGISTRY_DIR", dir.file("plain/sub"));
    WriteFile(dir.file("plain"), "a file where a folder should be");
    EXPECT_FALSE(WriteRegistryDwordHkcu(1, L"v", L"k"));
}

TEST_F(RegistryTest, SplitValueType)
{
    struct Case {
        std::wstring key;
        uint32_t type;
        std::wstring name;
    };
    const Case cases[] = {
        {L"ShowCmd:sz", kMirrorTypeSz, L"ShowCmd"},
        {L":sz", kMirrorTypeSz, L""},
        {L"Count:dword", kMirrorTypeDword, L"Count"},
        {L"Blob:bin", kMirrorTypeBin, L"Blob"},
        {L"a:b:sz", kMirrorTypeSz, L"a:b"},
        {L"x:binary", kMirrorTypeNone, L"x"},
        {L"x:SZ", kMirrorTypeNone, L"x"},
        {L"nocolon", kMirrorTypeNone, L"(unset)"},
    };
    for (const auto& c : cases) {
        std::wstring name = L"(unset)";
        EXPECT_EQ(SplitRegistryValueType(c.key, &name), c.type) << Utf8FromWide(c.key);
        EXPECT_EQ(name, c.name) << Utf8FromWide(c.key);
    }
}

TEST_F(RegistryTest, DumpMirrorsSzBinAndDwordOnly)
{
    const std::wstring k = kProfileKey + L"\\Workspace";
    Put(RegistryRoot::CurrentUser, k, {L"ShowCmd", platform::kRegSz, platform::RegistryDataFromText(L"1")});
    Put(RegistryRoot::CurrentUser, k, {L"", platform::kRegSz, platform::RegistryDataFromText(L"dflt")});
    Put(RegistryRoot::CurrentUser, k, {L"Five", platform::kRegDword, Dword(5)});
    Put(RegistryRoot::CurrentUser, k, {L"Blob", platform::kRegBinary, std::string("\x0a\xff", 2)});
    Put(RegistryRoot::CurrentUser, k, {L"Exp", platform::kRegExpandSz, platform::RegistryDataFromText(L"e")});
    Put(RegistryRoot::CurrentUser, k, {L"Multi", platform::kRegMultiSz, std::string(4, '\0')});
    Put(RegistryRoot::CurrentUser, k + L"\\Bar\\Deep", {L"x", platform::kRegSz, platform::RegistryDataFromText(L"y")});
    Put(RegistryRoot::CurrentUser, L"Software\\Elsewhere", {L"x", platform::kRegSz, platform::RegistryDataFromText(L"no")});

    app::winifile mirror;
    ASSERT_TRUE(DumpRegistryTree(mirror, kProfileKey, RegistryRoot::CurrentUser));
    EXPECT_EQ(Dump(mirror),
              k + L"|:sz|dflt\n" + k + L"|Blob:bin|0aff\n" + k + L"|Five:dword|00000005\n" + k +
                  L"|ShowCmd:sz|1\n" + k + L"\\Bar\\Deep|x:sz|y\n");

    app::winifile none;
    EXPECT_FALSE(DumpRegistryTree(none, L"Software\\Absent", RegistryRoot::CurrentUser));
    EXPECT_FALSE(DumpRegistryTree(none, kProfileKey, RegistryRoot::LocalMachine));
}

TEST_F(RegistryTest, DumpSaveLoadRestoreRoundTrips)
{
    const std::wstring k = kProfileKey + L"\\Workspace";
    const std::wstring weird = kProfileKey + L"\\Na=me;with\\x";
    Put(RegistryRoot::CurrentUser, kProfileKey, {L"Id", platform::kRegSz, platform::RegistryDataFromText(L"5.0.1")});
    Put(RegistryRoot::CurrentUser, k, {L"ShowCmd", platform::kRegDword, Dword(5)});
    Put(RegistryRoot::CurrentUser, k, {L"Place", platform::kRegBinary, std::string("\x0a\xff\x00\x01", 4)});
    Put(RegistryRoot::CurrentUser, k, {L"a:b", platform::kRegSz, platform::RegistryDataFromText(L"colon")});
    Put(RegistryRoot::CurrentUser, k, {L"", platform::kRegSz, platform::RegistryDataFromText(L"default")});
    Put(RegistryRoot::CurrentUser, weird, {L"v", platform::kRegSz, platform::RegistryDataFromText(L"t\tab")});
    const auto before = Canonical(Hive(RegistryRoot::CurrentUser), kProfileKey);
    ASSERT_EQ(before.size(), 10u); // 4 keys, 6 values

    app::winifile mirror;
    ASSERT_TRUE(DumpRegistryTree(mirror, kProfileKey, RegistryRoot::CurrentUser));
    ASSERT_TRUE(mirror.Save(dir.wfile("layout.ini")));
    ASSERT_TRUE(DeleteRegistryTree(kProfileKey, RegistryRoot::CurrentUser));
    EXPECT_FALSE(Hive(RegistryRoot::CurrentUser).KeyExists(kProfileKey));

    app::winifile loaded;
    ASSERT_TRUE(loaded.Load(dir.wfile("layout.ini")));
    // Section names read back escaped: the start-up check looks the version
    // up under the doubled backslashes.
    EXPECT_EQ(loaded.GetString(L"Software\\\\Kestrovia\\\\Vorn.5", L"Id:sz"), L"5.0.1");
    ASSERT_TRUE(RestoreRegistryTree(loaded, kProfileKey));

    RegistryHive after = Hive(RegistryRoot::CurrentUser);
    EXPECT_EQ(Canonical(after, kProfileKey), before);
    const RegistryValue* colon = after.FindValue(k, L"a:b");
    ASSERT_NE(colon, nullptr);
    EXPECT_EQ(platform::RegistryTextFromData(colon->data), L"colon");
    EXPECT_FALSE(after.KeyExists(L"Software\\\\Kestrovia\\\\Vorn.5"));
}

TEST_F(RegistryTest, RestoreKeepsToTheExpectedPrefix)
{
    app::winifile mirror;
    // As read back from a mirror file: section names escaped.
    mirror.Parse(L"[Software\\\\Kestrovia\\\\Vorn.5]\nId:sz=1\n"
                 L"[software\\\\kestrovia\\\\vorn.5\\\\Sub]\nn:dword=zz\nm:dword=1F\n"
                 L"[Software\\\\Kestrovia\\\\Vorn.5X]\nbad:sz=1\n"
                 L"[Software\\\\Evil]\nbad:sz=1\n"
                 L"[Environment]\nPATH:sz=/evil\n"
                 L"[Software\\\\Kestrovia\\\\Vorn.5\\\\T]\nskip:qword=1\nnocolon=1\nh:bin=0aF\n");
    ASSERT_TRUE(RestoreRegistryTree(mirror, kProfileKey));
    RegistryHive hive = Hive(RegistryRoot::CurrentUser);
    std::vector<std::wstring> top;
    hive.EnumSubkeys(L"", top);
    EXPECT_EQ(top, (std::vector<std::wstring>{L"Software"}));
    std::vector<std::wstring> below;
    hive.EnumSubkeys(L"Software\\Kestrovia", below);
    EXPECT_EQ(below, (std::vector<std::wstring>{L"Vorn.5"}));
    EXPECT_FALSE(hive.KeyExists(L"Software\\Evil"));

    const RegistryValue* n = hive.FindValue(kProfileKey + L"\\Sub", L"n");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->data, Dword(0)); // no number reads as 0
    EXPECT_EQ(hive.FindValue(kProfileKey + L"\\Sub", L"m")->data, Dword(0x1F));
    std::vector<RegistryValue> t;
    hive.EnumValues(kProfileKey + L"\\T", t);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].name, L"h");
    EXPECT_EQ(t[0].type, platform::kRegBinary);
    EXPECT_EQ(t[0].data, std::string("\x0a\xf0", 2));

    EXPECT_FALSE(RestoreRegistryTree(mirror, L""));
    EXPECT_FALSE(RestoreRegistryTree(mirror, L"Software\\\\Kestrovia"));
}
