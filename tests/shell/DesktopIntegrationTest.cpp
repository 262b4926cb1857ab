/*
 * Checks how the program enters itself into a Linux desktop and removes itself again. The text of
 * the desktop entries is tested directly; installing and uninstalling run through a real worker
 * process, whose traces are then compared as files below the data folder and as a stored install
 * record. The autostart entry is written by a separate call but has to disappear with the
 * uninstall too.
 */
#include "shell/DesktopIntegration.h"

#include "tests/shell/ShellTestSupport.h"

#include <ftw.h>

#include <filesystem>

#include <set>

using namespace shelltest;
using testsupport::Exists;
using testsupport::ReadFile;

namespace {

// nftw takes a plain function pointer and passes no user data, so its callback reaches the result
// through this global. It is set only during a walk, which means two walks must not overlap.
std::set<std::string>* g_found = nullptr;

// Every file (not folder) below the folder.
std::set<std::string> FilesBelow(const std::string& folder)
{
    // The result of nftw is ignored, so a folder that does not exist gives an empty set, just like
    // one without files.
    std::set<std::string> found;
    g_found = &found;
    ::nftw(
        folder.c_str(),
        [](const char* p, const struct stat*, int type, struct FTW*) {
            // With FTW_PHYS links are not followed but reported as FTW_SL, so a link counts as an
            // entry of its own.
            if (type == FTW_F || type == FTW_SL)
                g_found->insert(p);
            return 0;
        },
        16, FTW_PHYS);
    g_found = nullptr;
    return found;
}

} // namespace

// Two layers of escaping apply: the quoting of the argument, then that of the entry's string
// value. A quote, dollar sign or backtick therefore gets two backslashes in front, and one
// backslash becomes four. A percent sign is doubled, because a single one starts a field code such
// as %F.
TEST(DesktopEntry, ExecValueQuotesAndEscapesThePath)
{
    struct Case {
        const char* path;
        const char* exec;
    };
    const Case cases[] = {
        {"/opt/vorn/vorn", "\"/opt/vorn/vorn\" %F"},
        {"/home/u/My Apps/vorn", "\"/home/u/My Apps/vorn\" %F"},
        {"/x/a\"b$c`d\\e", "\"/x/a\\\\\"b\\\\$c\\\\`d\\\\\\\\e\" %F"},
        {"/x/100%/vorn", "\"/x/100%%/vorn\" %F"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DesktopExecValue(c.path, "%F"), c.exec) << c.path;
}

// The normal entry passes files through %F; the autostart entry has the /Tasktray switch in that
// place.
TEST(DesktopEntry, TextNamesTheProgramTheTypeAndTheTrayStartForTheSession)
{
    const std::string entry = DesktopEntryText("/opt/vorn/vorn", false);
    EXPECT_NE(entry.find("Exec=\"/opt/vorn/vorn\" %F\n"), std::string::npos);
    EXPECT_NE(entry.find("MimeType=application/x-vorn-taskfile;\n"), std::string::npos);
    const std::string autostart = DesktopEntryText("/opt/vorn/vorn", true);
    EXPECT_NE(autostart.find("Exec=\"/opt/vorn/vorn\" /Tasktray\n"), std::string::npos);
    EXPECT_NE(TaskFileMimeText().find("<glob pattern=\"*.xhc5\"/>"), std::string::npos);
}

TEST(DesktopIntegration, InstallThenUninstallThroughTheProgram)
{
    ShellEnv env;
    const std::string data = env.tmp / "data";
    // Not yet installed, the program starts portable and makes its folders
    // beside itself: it runs from a copy in the test's own folder.
    const std::string program = env.ExePath();
    std::filesystem::copy_file(VORN_INSTANCE_WORKER, program);
    EXPECT_EQ(WaitWorker(StartWorker({"/Install"}, {}, program)), 0);

    const std::set<std::string> expected{data + "/applications/vorn5.desktop",
                                         data + "/mime/packages/vorn5-taskfile.xml",
                                         data + "/icons/hicolor/32x32/apps/vorn5.png",
                                         data + "/icons/hicolor/32x32/mimetypes/application-x-vorn-taskfile.png"};
    // Comparing whole sets also fails on a file too many, not just on a missing one.
    EXPECT_EQ(FilesBelow(data), expected);
    EXPECT_NE(ReadFile(data + "/applications/vorn5.desktop").find("Exec=\"" + program),
              std::string::npos);
    // A PNG file starts with the byte 0x89 followed by these three letters.
    EXPECT_EQ(ReadFile(data + "/icons/hicolor/32x32/apps/vorn5.png").substr(1, 3), "PNG");
    std::wstring record;
    ASSERT_TRUE(ReadRegistryStringHklm(kInstallKey, record, kInstallValue));
    EXPECT_EQ(record, W(program));

    // The session's autostart entry goes with the rest.
    ASSERT_TRUE(SetSessionAutostart(true, W(program)));
    EXPECT_TRUE(Exists(env.tmp / "config/autostart/vorn5.desktop"));

    EXPECT_EQ(WaitWorker(StartWorker({"/Uninstall"}, {}, program)), 0);
    EXPECT_TRUE(FilesBelow(data).empty());
    EXPECT_FALSE(Exists(env.tmp / "config/autostart/vorn5.desktop"));
    std::wstring none;
    // The install record must be gone as well, not merely emptied.
    EXPECT_FALSE(ReadRegistryStringHklm(kInstallKey, none, kInstallValue));
}

TEST(DesktopIntegration, AutostartEntryFollowsTheSetting)
{
    ShellEnv env;
    const std::string path = env.tmp / "config/autostart/vorn5.desktop";
    ASSERT_TRUE(SetSessionAutostart(true, L"/opt/vorn/vorn"));
    EXPECT_NE(ReadFile(path).find("/Tasktray"), std::string::npos);
    ASSERT_TRUE(SetSessionAutostart(false, L"/opt/vorn/vorn"));
    EXPECT_FALSE(Exists(path));
    // Switching off an entry that is already absent counts as success.
    EXPECT_TRUE(SetSessionAutostart(false, L"/opt/vorn/vorn"));
}
