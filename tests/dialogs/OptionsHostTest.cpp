/*
 * Runs the real OptionsHost with its configuration folder redirected to a temporary one. The
 * fixture sets the program path and the portable flag, the autostart tests put System/Startup into
 * a store and look for the entry file, and the last test uses a host with no application behind
 * it.
 */
#include "dialogs/OptionsHost.h"

#include "foundation/app/AppFolders.h"
#include "foundation/settings/Profile.h"
#include "shell/DesktopIntegration.h"
#include "tests/support/TestSupport.h"

#include <QPoint>

#include <gtest/gtest.h>

namespace {

using testsupport::EnvOverride;
using testsupport::TempDir;

class OptionsHostTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so dir_ exists when config_ takes its path, and exe_
    // holds the old program path before the body replaces it. The path is shared by the process,
    // hence the restore in the destructor.
    OptionsHostTest() : config_("XDG_CONFIG_HOME", dir_.path()), exe_(folders::ExePath())
    {
        folders::SetExePath(L"/opt/vorn/vorn");
        folders::SetPortable(false);
    }
    ~OptionsHostTest() override { folders::SetExePath(exe_); }

    TempDir dir_;
    EnvOverride config_;
    std::wstring exe_;
};

TEST_F(OptionsHostTest, AutostartEntryFollowsTheStartupSetting)
{
    OptionsHost host;
    CProfile store;
    const std::string entry = dir_.file("autostart/vorn5.desktop");
    EXPECT_EQ(AutostartEntryPath(), entry);
    store.SetString(L"System", L"Startup", L"true");
    EXPECT_TRUE(host.ApplySessionAutostart(store));
    ASSERT_TRUE(testsupport::Exists(entry));
    EXPECT_NE(testsupport::ReadFile(entry).find("/opt/vorn/vorn"), std::string::npos);
    // Needs the entry written by the first call: only then does its absence show that a false
    // setting removes it.
    store.SetString(L"System", L"Startup", L"false");
    EXPECT_TRUE(host.ApplySessionAutostart(store));
    EXPECT_FALSE(testsupport::Exists(entry));
    EXPECT_TRUE(host.IsStartupProgramPresent());
}

TEST_F(OptionsHostTest, PortableModeLeavesTheSessionAlone)
{
    folders::SetPortable(true);
    OptionsHost host;
    CProfile store;
    store.SetString(L"System", L"Startup", L"true");
    // In portable mode writing nothing still counts as success.
    EXPECT_TRUE(host.ApplySessionAutostart(store));
    EXPECT_FALSE(testsupport::Exists(dir_.file("autostart/vorn5.desktop")));
    // The fixture's destructor restores only the program path, so the test resets this flag
    // itself.
    folders::SetPortable(false);
}

TEST_F(OptionsHostTest, WithoutAnApplicationTheHostKeepsAStoreOfItsOwn)
{
    OptionsHost host;
    // Both calls must give the same store; a fresh one on each call would lose the value.
    host.LiveStore().SetString(L"A", L"B", L"c");
    EXPECT_EQ(host.LiveStore().GetString(L"A", L"B", L""), L"c");
    EXPECT_EQ(host.RunSettingsFileMenu(QPoint(), L"x", nullptr), 0);
    EXPECT_TRUE(host.ChooseImportPath(nullptr).empty());
}

} // namespace
