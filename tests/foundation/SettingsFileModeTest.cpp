// The settings files hold the enciphered server accounts: whichever way they
// are written, only their owner may read them (0600), also when an older
// copy was readable by everybody.
#include "foundation/io/PrivateFile.h"
#include "foundation/settings/IniFile.h"
#include "foundation/settings/Profile.h"
#include "foundation/settings/RegistryScope.h"
#include "foundation/text/Unicode.h"
#include "platform/Registry.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

namespace {

// Follows links, so a link's path gives the mode of its target. The mask keeps the setuid, setgid
// and sticky bits, so one of those would also break the comparison with 0600. A failed stat gives
// 0, which makes a missing file fail as well.
mode_t ModeOf(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// One way of writing a settings file. The callback takes the narrow path, returns whether the
// write succeeded, and must replace what the file held.
struct Writer {
    const char* name;
    std::function<bool(const std::string& path)> write;
};

// GoogleTest builds a new fixture for each test, so each one starts with its own folder and the
// fixed file names do not collide.
class SettingsFileModeTest : public ::testing::TestWithParam<Writer> {
protected:
    testsupport::TempDir dir_;
};

TEST_P(SettingsFileModeTest, ANewFileIsTheOwnersAlone)
{
    const std::string path = dir_.file("config.ini");
    ASSERT_TRUE(GetParam().write(path));
    EXPECT_EQ(ModeOf(path), 0600u);
}

TEST_P(SettingsFileModeTest, AWorldReadableFileIsNarrowed)
{
    const std::string path = dir_.file("config.ini");
    testsupport::WriteFile(path, "old");
    // The mode is set explicitly, since the mode of a newly created file depends on the umask.
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    ASSERT_TRUE(GetParam().write(path));
    EXPECT_EQ(ModeOf(path), 0600u);
    // Without this a writer that only changed the mode and wrote nothing would pass.
    EXPECT_NE(testsupport::ReadFile(path), "old");
}

TEST_P(SettingsFileModeTest, ThroughALinkTheLinkStaysAndItsTargetIsNarrowed)
{
    const std::string target = dir_.file("real.ini");
    testsupport::WriteFile(target, "old");
    ASSERT_EQ(::chmod(target.c_str(), 0664), 0);
    ASSERT_EQ(::symlink(target.c_str(), dir_.file("link.ini").c_str()), 0);
    ASSERT_TRUE(GetParam().write(dir_.file("link.ini")));
    struct stat st {};
    // Looks at the link itself: a writer that renamed a new file over the given path would have
    // left a regular file here.
    ASSERT_EQ(::lstat(dir_.file("link.ini").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ModeOf(target), 0600u);
}

// The last argument turns each writer's name into the test's suffix, so a name may hold only
// letters, digits and underscores and must be unique.
INSTANTIATE_TEST_SUITE_P(
    Writers, SettingsFileModeTest,
    ::testing::Values(
        Writer{"Profile",
               [](const std::string& path) {
                   CProfile profile;
                   profile.SetString(L"Sync", L"Server", L"enciphered");
                   return profile.Save(WidePath(path));
               }},
        Writer{"WideIni",
               [](const std::string& path) {
                   app::winifile ini;
                   ini.Set(L"Sync", L"Server", L"enciphered");
                   return ini.Save(WidePath(path));
               }},
        Writer{"NarrowIni",
               [](const std::string& path) {
                   app::inifile ini;
                   ini.Set("Sync", "Server", "enciphered");
                   return ini.Save(path);
               }},
        Writer{"Private", [](const std::string& path) { return vt::WritePrivateFileReplacing(path, "x=1\n"); }}),
    [](const ::testing::TestParamInfo<Writer>& info) { return std::string(info.param.name); });

TEST(SettingsFileMode, TheRegistryScopeFileIsTheOwnersAlone)
{
    testsupport::TempDir dir;
    // The override comes before the save and is still in force when the file's path is asked for
    // below.
    testsupport::EnvOverride registry("VORN_REGISTRY_DIR", dir.path());
    platform::RegistryHive hive;
    ASSERT_TRUE(SaveRegistryScope(platform::RegistryRoot::CurrentUser, hive));
    EXPECT_EQ(ModeOf(platform::RegistryScopeFile(platform::RegistryRoot::CurrentUser)), 0600u);
}

} // namespace
