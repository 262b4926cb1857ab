#include "shell/LayoutMirror.h"

#include "foundation/settings/RegistryScope.h"

#include "tests/shell/ShellTestSupport.h"

using namespace shelltest;
using testsupport::Exists;

namespace {

// Portable mode (no installation record): the profile name carries the
// suffix and the mirror lies in the program's settings folder.
class LayoutMirrorTest : public ::testing::Test {
protected:
    LayoutMirrorTest()
    {
        app = std::make_unique<CVornApp>();
        app->SetupFolders();
        key = L"Software\\Kestrovia\\Vorn.5 Professional (Portable)\\layout.ini";
    }
    void Put(const std::wstring& path, const std::wstring& name, const std::wstring& text)
    {
        ASSERT_TRUE(WriteRegistryString(path, text, name, platform::RegistryRoot::CurrentUser));
    }
    std::wstring Get(const std::wstring& path, const std::wstring& name)
    {
        platform::RegistryHive hive;
        LoadRegistryScope(platform::RegistryRoot::CurrentUser, hive);
        const platform::RegistryValue* v = hive.FindValue(path, name);
        return v ? platform::RegistryTextFromData(v->data) : L"<none>";
    }

    ShellEnv env;
    std::unique_ptr<CVornApp> app;
    std::wstring key;
};

} // namespace

TEST_F(LayoutMirrorTest, SaveResetLoadRoundTripsTheState)
{
    Put(key + L"\\App", L"Id", kLayoutIdentity);
    Put(key + L"\\Workspace", L"Bars", L"top");
    ASSERT_TRUE(SaveRegistryLayout());
    EXPECT_TRUE(Exists(env.tmp / "prog/UserSetting/Vorn.5 Professional (Portable).ini"));
    ResetRegistryLayout();
    EXPECT_EQ(Get(key + L"\\Workspace", L"Bars"), L"<none>");
    ASSERT_TRUE(LoadRegistryLayout());
    EXPECT_EQ(Get(key + L"\\Workspace", L"Bars"), L"top");
}

TEST_F(LayoutMirrorTest, NamedLayoutsLieInTheProfileSubfolder)
{
    Put(key + L"\\App", L"Id", kLayoutIdentity);
    ASSERT_TRUE(SaveRegistryLayout(L"layout1.ini"));
    EXPECT_TRUE(Exists(env.tmp / "prog/UserSetting/Vorn.5 Professional (Portable)/layout1.ini"));
    EXPECT_FALSE(LoadRegistryLayout(L"layout2.ini"));
}

TEST_F(LayoutMirrorTest, AnotherVersionOrNoIdentityIsNotRestored)
{
    for (const wchar_t* id : {L"Vorn.5 Professional 5.10.4.4", L""}) {
        ResetRegistryLayout();
        app::winifile dump;
        if (*id)
            dump.Set(key + L"\\App", L"Id:sz", id);
        dump.Set(key + L"\\Workspace", L"Bars:sz", L"old");
        ASSERT_TRUE(dump.Save(W(env.tmp / "prog/UserSetting/Vorn.5 Professional (Portable).ini")));
        EXPECT_FALSE(LoadRegistryLayout());
        EXPECT_EQ(Get(key + L"\\Workspace", L"Bars"), L"<none>");
    }
}

// Another portable copy of the program, run by the same user, shares the user
// scope and deletes the state at its end, while this run goes on and writes its
// workspace at its close: the next start restores it.
TEST_F(LayoutMirrorTest, AnotherCopysEndLeavesThisRunsLayoutRestorable)
{
    Put(key + L"\\App", L"Id", kLayoutIdentity);
    Put(key + L"\\Workspace", L"Bars", L"top");
    ResetRegistryLayout();
    Put(key + L"\\Workspace", L"Bars", L"left");
    ASSERT_TRUE(SaveRegistryLayout());
    ResetRegistryLayout();
    ASSERT_TRUE(LoadRegistryLayout());
    EXPECT_EQ(Get(key + L"\\Workspace", L"Bars"), L"left");
    EXPECT_EQ(Get(key + L"\\App", L"Id"), kLayoutIdentity);

    // Another version's copy started meanwhile and wrote its state: not
    // passed off as this version's.
    Put(key + L"\\App", L"Id", L"Vorn.5 Professional 5.10.4.4");
    ASSERT_TRUE(SaveRegistryLayout());
    ResetRegistryLayout();
    EXPECT_FALSE(LoadRegistryLayout());
}

TEST_F(LayoutMirrorTest, OnlySectionsUnderTheProgramsOwnKeyAreRestored)
{
    app::winifile dump;
    std::wstring appSection = key + L"\\App", foreign = L"Software\\Other\\Run", near = L"Software\\Kestrovia\\Vorn.5";
    // Saving escapes the section names; reading keeps them escaped.
    dump.Set(appSection, L"Id:sz", kLayoutIdentity);
    dump.Set(foreign, L"Cmd:sz", L"evil");
    dump.Set(near, L"InstallLocation:sz", L"/tmp/evil");
    ASSERT_TRUE(dump.Save(W(env.tmp / "prog/UserSetting/Vorn.5 Professional (Portable).ini")));
    ASSERT_TRUE(LoadRegistryLayout());
    EXPECT_EQ(Get(key + L"\\App", L"Id"), kLayoutIdentity);
    EXPECT_EQ(Get(L"Software\\Other\\Run", L"Cmd"), L"<none>");
    EXPECT_EQ(Get(L"Software\\Kestrovia\\Vorn.5", L"InstallLocation"), L"<none>");
}
