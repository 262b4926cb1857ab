/*
 * Checks the helpers that read and write single registry values, and those that copy a key tree
 * into an ini object and back. Tests seed a scope with Put or the writers, then mostly reopen it
 * through Hive, so stored types and raw bytes are compared directly. The mirror path runs from
 * DumpRegistryTree through Save and Load to RestoreRegistryTree. Section names hold single
 * backslashes straight after a dump but doubled ones once loaded from text, and restoring starts
 * from the doubled form here.
 */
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

using RegistryHelpersTest = RegistryScopeFixture;

// Flattens the mirror to one line per entry in iteration order, so expected strings depend on that
// order. A section without keys leaves no line.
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
    // The key gets its own line, so a key without values still counts in the comparison. It is
    // added without a lookup, so this line alone does not prove that the key exists.
    out.push_back(L"key " + path);
    std::vector<RegistryValue> values;
    hive.EnumValues(path, values);
    for (const auto& v : values) {
        std::wstring bytes;
        // Reading through unsigned char keeps 0xff as "ff"; a sign-extended byte would print as
        // "ffffffff".
        for (unsigned char b : v.data)
            bytes += WFormat(L"%02x", b);
        // The type is part of the line, so equal bytes stored under another type compare as
        // different.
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

// The result tells whether the key was found, not the value. With the key present, a missing or
// empty value returns true and leaves the text alone, so a caller can preload a default.
TEST_F(RegistryHelpersTest, ReadStringFromTheMachineScope)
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

TEST_F(RegistryHelpersTest, WritersStoreTypedValues)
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
    // U+3042 is stored low byte first as 42 30, followed by a two-byte zero. The explicit length 4
    // is needed because the literal would otherwise end at its first zero byte.
    EXPECT_EQ(s->data, std::string("\x42\x30\x00\x00", 4)); // with its terminating zero

    // The literal holds two backslashes in a row, which makes an empty path component; the next
    // line tries a leading backslash. Both paths are refused.
    EXPECT_FALSE(WriteRegistryDwordHkcu(1, L"v", L"bad\\\\path"));
    EXPECT_FALSE(WriteRegistryString(L"\\bad", L"x", L"v", RegistryRoot::CurrentUser));

    // A scope that cannot be written is a failure, not a success.
    EnvOverride blocked("VORN_REGISTRY_DIR", dir.file("plain/sub"));
    // With a regular file at "plain", the folder "plain/sub" cannot be created, so the write has
    // nowhere to go.
    WriteFile(dir.file("plain"), "a file where a folder should be");
    EXPECT_FALSE(WriteRegistryDwordHkcu(1, L"v", L"k"));
}

// The text after the last colon decides the type, so "a:b:sz" gives the name "a:b". Matching is
// exact and case-sensitive. An unknown suffix yields no type but is still cut from the name, while
// a key without a colon leaves the output untouched.
TEST_F(RegistryHelpersTest, SplitValueType)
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
        // Reset for each case, so a name left over from the previous one cannot pass for a result.
        std::wstring name = L"(unset)";
        EXPECT_EQ(SplitRegistryValueType(c.key, &name), c.type) << Utf8FromWide(c.key);
        EXPECT_EQ(name, c.name) << Utf8FromWide(c.key);
    }
}

TEST_F(RegistryHelpersTest, DumpMirrorsSzBinAndDwordOnly)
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
    // Lines follow name order, not the order of the Put calls, with the default value first under
    // an empty name. A dword becomes eight hex digits, and the expandable and multi-string values
    // are left out.
    EXPECT_EQ(Dump(mirror),
              k + L"|:sz|dflt\n" + k + L"|Blob:bin|0aff\n" + k + L"|Five:dword|00000005\n" + k +
                  L"|ShowCmd:sz|1\n" + k + L"\\Bar\\Deep|x:sz|y\n");

    app::winifile none;
    EXPECT_FALSE(DumpRegistryTree(none, L"Software\\Absent", RegistryRoot::CurrentUser));
    EXPECT_FALSE(DumpRegistryTree(none, kProfileKey, RegistryRoot::LocalMachine));
}

TEST_F(RegistryHelpersTest, DumpSaveLoadRestoreRoundTrips)
{
    const std::wstring k = kProfileKey + L"\\Workspace";
    // Contains "=" and ";", which have meaning in ini syntax. The last backslash separates a
    // subkey, so this path adds two keys, the first without values of its own.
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
    // Emptying the scope first means that whatever is found later must have come from the saved
    // file.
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
    // Its mirror key is "a:b:sz", so the name survives only if the split happens at the last
    // colon.
    const RegistryValue* colon = after.FindValue(k, L"a:b");
    ASSERT_NE(colon, nullptr);
    EXPECT_EQ(platform::RegistryTextFromData(colon->data), L"colon");
    EXPECT_FALSE(after.KeyExists(L"Software\\\\Kestrovia\\\\Vorn.5"));
}

TEST_F(RegistryHelpersTest, RestoreKeepsToTheExpectedPrefix)
{
    app::winifile mirror;
    // As read back from a mirror file: section names escaped.
    mirror.Parse(L"[Software\\\\Kestrovia\\\\Vorn.5]\nId:sz=1\n"
                 L"[software\\\\kestrovia\\\\vorn.5\\\\Sub]\nn:dword=zz\nm:dword=1F\n"
                 L"[Software\\\\Kestrovia\\\\Vorn.5X]\nbad:sz=1\n"
                 L"[Software\\\\Evil]\nbad:sz=1\n"
                 L"[Environment]\nPATH:sz=/evil\n"
                 L"[Software\\\\Kestrovia\\\\Vorn.5\\\\T]\nskip:qword=1\nnocolon=1\nh:bin=0aF\n");
    // Succeeds even though some sections and entries are skipped. The prefix matches regardless of
    // case and must end at a component boundary, so the sibling key with an extra X is not
    // restored.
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
    // Digits are read as hexadecimal: "1F" gives 31.
    EXPECT_EQ(hive.FindValue(kProfileKey + L"\\Sub", L"m")->data, Dword(0x1F));
    std::vector<RegistryValue> t;
    hive.EnumValues(kProfileKey + L"\\T", t);
    // Only "h" remains of the three entries: "qword" is not a known type and "nocolon" has no
    // suffix.
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].name, L"h");
    EXPECT_EQ(t[0].type, platform::kRegBinary);
    // An odd final digit fills the high half of its byte: "0aF" becomes 0a f0.
    EXPECT_EQ(t[0].data, std::string("\x0a\xf0", 2));

    // An empty prefix is refused, as is one written with doubled backslashes: the prefix must be a
    // plain registry path, unlike the section names.
    EXPECT_FALSE(RestoreRegistryTree(mirror, L""));
    EXPECT_FALSE(RestoreRegistryTree(mirror, L"Software\\\\Kestrovia"));
}
