/*
 * Pins down where the settings, data, temporary and working-copy folders lie by default, how
 * setters override them, and which folders are accepted as private. Overrides outlive a test, so
 * the tests of defaults arrange the environment, reset, and only then ask for a path. Everything
 * on disk happens below a scratch folder. The ownership test runs only as superuser, since it must
 * give a folder away.
 */
#include "foundation/app/AppFolders.h"
#include "foundation/io/Paths.h"
#include "foundation/text/Unicode.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::EnvOverride;
using testsupport::TempDir;
using testsupport::WriteFile;

TEST(AppFolders, DefaultsFollowTheEnvironmentAndSettersWin)
{
    TempDir home;
    EnvOverride h("HOME", home.path());
    EnvOverride c("XDG_CONFIG_HOME", home.path() + "/cfg");
    // Left unset, so the data folder falls back to .local/share below HOME, while the settings
    // folder follows the variable set above.
    EnvOverride d("XDG_DATA_HOME", std::nullopt);
    EnvOverride rt("XDG_RUNTIME_DIR", home.path() + "/run");
    ::mkdir((home.path() + "/run").c_str(), 0700);
    folders::Reset();
    EXPECT_EQ(folders::SettingsFolder(), WidePath(home.path() + "/cfg/Vorn5/"));
    EXPECT_EQ(VornApp::GetUserSettingFolder(), folders::SettingsFolder());
    EXPECT_EQ(folders::DataFolder(), WidePath(home.path() + "/.local/share/Vorn5/documents/"));
    // The runtime folder was made above but Vorn5Temp was not, so lstat finding it shows that it
    // exists by the time this call returns.
    std::wstring temp = folders::TempFolder();
    EXPECT_EQ(temp, WidePath(home.path() + "/run/Vorn5Temp/"));
    struct stat st {};
    ASSERT_EQ(::lstat(NativePath(temp).c_str(), &st), 0);
    // The mask drops the file type bits and keeps the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // There is no default for this one: it stays empty until set.
    EXPECT_EQ(folders::OneTimeFolder(), L"");
    EXPECT_FALSE(folders::Portable());
    EXPECT_FALSE(folders::DebugMode());

    folders::SetSettingsFolder(L"/s");
    folders::SetOneTimeFolder(WidePath(home.path() + "/run/Vorn5Temp/OneTime"));
    folders::SetPortable(true);
    folders::SetDebugMode(true);
    // Setters complete a missing trailing slash, so callers can append a file name directly.
    EXPECT_EQ(folders::SettingsFolder(), L"/s/");
    EXPECT_EQ(folders::OneTimeFolder(), WidePath(home.path() + "/run/Vorn5Temp/OneTime/"));
    EXPECT_TRUE(folders::Portable());
    EXPECT_TRUE(folders::DebugMode());
    folders::Reset();
    EXPECT_FALSE(folders::Portable());
}

// The working copies' folder lies where a logout and a reboot leave it:
// the user's state folder ($XDG_STATE_HOME, else ~/.local/state), not the
// runtime folder; until the program sets it, it is the one-time folder.
TEST(AppFolders, WorkingCopiesLieInTheStateFolder)
{
    TempDir home;
    EnvOverride h("HOME", home.path());
    EnvOverride rt("XDG_RUNTIME_DIR", home.path() + "/run");
    struct Case {
        const char* what;
        // nullopt means the variable is unset. A relative value such as "st" must count as unset
        // too, so both cases expect the same fallback below HOME.
        std::optional<std::string> state;
        std::string expected;
    };
    const Case cases[] = {
        {"XDG_STATE_HOME set", home.path() + "/st", home.path() + "/st/Vorn5/WorkingCopies/"},
        {"XDG_STATE_HOME unset", std::nullopt, home.path() + "/.local/state/Vorn5/WorkingCopies/"},
        {"XDG_STATE_HOME not absolute", std::string("st"), home.path() + "/.local/state/Vorn5/WorkingCopies/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before the reset and the query, and renewed for each case.
        EnvOverride state("XDG_STATE_HOME", c.state);
        folders::Reset();
        EXPECT_EQ(folders::DefaultWorkingCopyFolder(), WidePath(c.expected));
    }
    folders::Reset();
    folders::SetOneTimeFolder(WidePath(home.path() + "/run/Vorn5Temp/OneTime"));
    // Holds only while no working-copy folder is set; the next call ends the fallback.
    EXPECT_EQ(folders::WorkingCopyFolder(), folders::OneTimeFolder());
    folders::SetWorkingCopyFolder(WidePath(home.path() + "/st/Vorn5/WorkingCopies"));
    EXPECT_EQ(folders::WorkingCopyFolder(), WidePath(home.path() + "/st/Vorn5/WorkingCopies/"));
    folders::Reset();
}

TEST(AppFolders, PrivateFolderIsCheckedAndTightened)
{
    TempDir dir;
    // Created fresh, and with parents.
    EXPECT_TRUE(EnsurePrivateFolder(WidePath(dir / "p/q/")));
    struct stat st {};
    ASSERT_EQ(::stat((dir / "p/q").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // An existing folder that others may read is tightened.
    ::mkdir((dir / "open").c_str(), 0755);
    ::chmod((dir / "open").c_str(), 0755);
    // The umask may narrow the mode given to mkdir, so the chmod makes 0755 certain. The 0700
    // found afterwards must then come from this call.
    EXPECT_TRUE(EnsurePrivateFolder(WidePath(dir / "open")));
    ::stat((dir / "open").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // A symlink to a folder and a file are refused.
    ASSERT_EQ(::symlink((dir / "open").c_str(), (dir / "link").c_str()), 0);
    // A path lookup with a trailing slash goes through the link and sees an ordinary folder, so
    // the link must be recognised despite the slash.
    EXPECT_FALSE(EnsurePrivateFolder(WidePath(dir / "link/")));
    WriteFile(dir / "file", "");
    EXPECT_FALSE(EnsurePrivateFolder(WidePath(dir / "file")));
    // Setting the temporary folder applies the same rule: it fails for the link but accepts the
    // folder the link points to.
    EXPECT_FALSE(folders::SetTempFolder(WidePath(dir / "link")));
    EXPECT_TRUE(folders::SetTempFolder(WidePath(dir / "open")));
    EXPECT_EQ(folders::TempFolder(), WidePath(dir / "open/"));
    folders::Reset();
}

TEST(AppFolders, FolderOwnedBySomeoneElseIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs to hand a folder to another user";
    TempDir dir;
    ::mkdir((dir / "theirs").c_str(), 0700);
    // The mode is already 0700, so the foreign owner is the only ground for the refusal.
    ASSERT_EQ(::chown((dir / "theirs").c_str(), 65534, 65534), 0);
    EXPECT_FALSE(EnsurePrivateFolder(WidePath(dir / "theirs")));
}
