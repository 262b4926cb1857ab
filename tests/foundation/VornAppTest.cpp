/*
 * Drives the application object through a start, from the choice between portable and installed
 * folders to loading, migrating and saving the settings. The usual path is to write a registry
 * record and settings files, call SetupFolders, then LoadSettings, and compare the store, the
 * files on disk and the recorded message boxes. The order matters: the record must exist before
 * SetupFolders, and a host, text metrics, start arguments or login name must be set before
 * LoadSettings. Folder state, clock, sleep hook and UI services are process-wide, so the fixture
 * sets them up for each test and takes them down again.
 */
#include "foundation/settings/RegistryScope.h"
#include "foundation/app/AppFolders.h"
#include "foundation/base/Clock.h"
#include "foundation/base/DateValue.h"
#include "foundation/io/FileApi.h"
#include "foundation/app/AppFiles.h"
#include "foundation/base/Guid.h"
#include "foundation/io/Paths.h"
#include "foundation/settings/Profile.h"
#include "foundation/settings/RegistryHelpers.h"
#include "foundation/text/TextHelpers.h"
#include "foundation/text/Unicode.h"
#include "foundation/app/VornApp.h"

#include "foundation/settings/ConfigDefaults.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

using testsupport::EnvOverride;
using testsupport::Exists;
using testsupport::FakeUiServices;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

using Entry = std::tuple<std::wstring, std::wstring, std::wstring>;

std::wstring W(const std::string& s) { return WidePath(s); }

// Writes a settings file through the store's own writer.
void WriteProfile(const std::string& path, const std::vector<Entry>& entries)
{
    CProfile p;
    for (const auto& [s, k, v] : entries)
        p.SetString(s, k, v);
    // ASSERT_TRUE leaves only this helper. A failed write marks the test as failed, but the
    // calling test runs on.
    ASSERT_TRUE(p.Save(W(path))) << path;
}

// Reads the file into a fresh store, so a comparison sees what reached the disk and not what the
// application still holds in memory. Nothing is checked here; a file that could not be read shows
// up in the values the caller compares.
std::unique_ptr<CProfile> ReadProfile(const std::string& path)
{
    auto p = std::make_unique<CProfile>();
    p->Load(W(path));
    return p;
}

// The load trusts a user file only when it carries this marker with the text true. Without it, or
// with 0 or FALSE, the file counts as cut off and the backup is used instead.
const Entry kComplete{L"~terminator", L"check", L"true"};
// Build number and product name must both match the running program for a start to count as not
// updated. SaveSettings writes the same two values, so both constants have to change together with
// the program's build identity.
const Entry kCurrentBuild{L"System", L"BuildNumber", L"26836"};
const Entry kCurrentName{L"System", L"Name", L"Vorn.5 Professional"};

// Gives milliseconds since the epoch for a UTC date. struct tm counts years from 1900 and months
// from 0, so 20 May 2024 goes in as 124, 4 and 20. timegm ignores the local time zone, so the
// result does not depend on TZ.
int64_t UtcMs(int y, int mo, int d, int h = 12)
{
    struct tm t {};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    return static_cast<int64_t>(::timegm(&t)) * 1000;
}

// Puts the process in UTC, so that a local calendar day is the same as the UTC day of the test
// clock. The member is initialised before the constructor body runs, so tzset already reads the
// new value of TZ.
class TzGuard {
public:
    TzGuard() : tz_("TZ", std::string("UTC")) { ::tzset(); }
    ~TzGuard() = default;

private:
    EnvOverride tz_;
};

// Notes each callback by name in the order it arrives, so a test can check which steps ran, how
// often and in what sequence. The application gets a plain pointer to it, so the tests declare the
// host before the application and it is destroyed after it.
struct RecordingHost : AppSettingsHost {
    std::vector<std::string> calls;
    void LoadColorScheme(CProfile&) override { calls.push_back("load colours"); }
    void SaveColorScheme(CProfile& store) override
    {
        calls.push_back("save colours");
        // Leaves a trace in the store. When the key turns up in the file read back after a save,
        // the host was called before the store was written.
        store.SetString(L"ColorSet00", L"Saved", L"1");
    }
    void UpdateCalendar(CVornApp&) override { calls.push_back("calendar"); }
    void StartUpdateCheck(CVornApp&) override { calls.push_back("update check"); }
};

// A program folder with its distribution files, the user's folders and the
// registry stand-in, all below one temporary folder; a clock at noon UTC on
// 2024-05-20.
class AppTest : public ::testing::Test {
protected:
    // Each variable points below the temporary folder, so the program's lookups of home, settings,
    // state, documents, runtime and registry stay away from the folders of whoever runs the tests.
    // The initialisers use tmp_ and therefore need it to be built first.
    AppTest()
        : home_("HOME", tmp_ / "home"), config_("XDG_CONFIG_HOME", tmp_ / "config"),
          state_("XDG_STATE_HOME", tmp_ / "state"), docs_("XDG_DOCUMENTS_DIR", tmp_ / "docs"),
          runtime_("XDG_RUNTIME_DIR", tmp_ / "runtime"),
          registry_("VORN_REGISTRY_DIR", tmp_ / "registry"), clock_(UtcMs(2024, 5, 20)), scopedClock_(clock_),
          scopedUi_(ui_)
    {
        // The runtime folder has to belong to the user alone, hence mode 0700. The state folder is
        // not in the list, since the tests only compare its path.
        for (const char* d : {"home", "config", "docs", "runtime", "registry", "prog"})
            ::mkdir((tmp_ / d).c_str(), 0700);
        // Folder state is process-wide, so what an earlier test left is dropped before the new
        // program path is set. No file is created at that path; the installation record is
        // compared with it as text.
        folders::Reset();
        folders::SetExePath(W(ExePath()));
        // Waits that go through this hook return at once, so retries in the program do not slow
        // the tests down.
        VornApp::SetSleepForTests([](uint32_t) {});
        // The distribution defaults beside the program.
        WriteProfile(Prog("config.ini"), {{L"Chart", L"Zoom", L"distribution"},
                                          {L"ToDo", L"GroupView_Mode", L"1"},
                                          {L"View", L"Note", L"distribution"}});
    }
    // The sleep hook and both folder settings outlive the fixture object. Left in place, they
    // would lead the next test to a temporary folder that is gone.
    ~AppTest() override
    {
        VornApp::SetSleepForTests(nullptr);
        folders::Reset();
        SetProfileProgramFolder(L"");
    }

    std::string ExePath() const { return tmp_ / "prog/vorn"; }
    std::string Prog(const std::string& name) const { return tmp_ / ("prog/" + name); }
    std::string InstalledSettings(const std::string& name = "") const { return tmp_ / ("config/Vorn5/" + name); }
    std::string PortableSettings(const std::string& name = "") const
    {
        return tmp_ / ("prog/UserSetting/" + name);
    }
    // Writes any path as the installation record, so tests can also record one that differs from
    // the program's own. It goes to the machine-wide root, which lies in the temporary registry
    // folder.
    void RecordInstallation(const std::wstring& path)
    {
        ASSERT_TRUE(WriteRegistryString(kInstallKey, path, kInstallValue, platform::RegistryRoot::LocalMachine));
    }
    // Records exactly the program's own path, which makes the next SetupFolders choose installed
    // mode. An application that has already set up its folders is not affected by this call.
    void Install() { RecordInstallation(W(ExePath())); }
    // Removes the product's whole key and not just the value, so the next SetupFolders finds no
    // record and chooses portable mode.
    void Uninstall() { DeleteCompanyRegistryKey(platform::RegistryRoot::LocalMachine, L"Vorn.5"); }
    // The result is ignored on purpose of reuse: tests that loop call this repeatedly, and mkdir
    // on a folder that already exists simply fails and changes nothing.
    void MakeSettingsFolder() { ::mkdir(InstalledSettings().c_str(), 0700); }
    std::string Settings(const std::string& name = "") const { return InstalledSettings(name); }

    // A started application in installed mode with the given user file.
    std::unique_ptr<CVornApp> StartInstalled(const std::vector<Entry>& user, bool complete = true)
    {
        // Record, folder and user file must be in place before SetupFolders. LoadSettings is left
        // to the caller, who can first set a host, text metrics, start arguments or a login name
        // source, all of which the load makes use of.
        Install();
        MakeSettingsFolder();
        // Works on a copy so the marker can be added. With complete set to false the marker stays
        // out, and the load then treats the file as cut off.
        std::vector<Entry> entries = user;
        if (complete)
            entries.push_back(kComplete);
        WriteProfile(Settings("config.ini"), entries);
        auto app = std::make_unique<CVornApp>();
        app->SetupFolders();
        return app;
    }
    // A user file of the running build that loads without after-update steps.
    std::vector<Entry> Current(std::vector<Entry> more = {}) const
    {
        // Both entries are needed. With either one missing or different the load counts as an
        // update and runs steps that would change the values under test, such as laying update.ini
        // over the store.
        more.push_back(kCurrentBuild);
        more.push_back(kCurrentName);
        return more;
    }

    // The order of these members matters. tmp_ comes first because the overrides take their paths
    // from it, and it is destroyed last, after everything that points into it. clock_ must precede
    // scopedClock_ and ui_ must precede scopedUi_, since each scoped object is built from the one
    // before it.
    TempDir tmp_;
    EnvOverride home_, config_, state_, docs_, runtime_, registry_;
    TzGuard tz_;
    ManualClock clock_;
    ScopedClock scopedClock_;
    FakeUiServices ui_;
    ScopedUiServices scopedUi_;
};

} // namespace

// ---- portable mode and folders --------------------------------------------------------

TEST(PortableRule, RecordComparedWithTheProgramAfterLexicalNormalisation)
{
    struct Case {
        const wchar_t* record;
        const wchar_t* exe;
        bool portable;
    };
    // The comparison works on the text of the paths, none of which has to exist.
    // /opt/vorn/../vorn/vorn collapses to /opt/vorn/vorn and so counts as installed. The whole
    // path must match: vorn2 begins with the program's path and is still a different program.
    const Case cases[] = {
        {L"", L"/opt/vorn/vorn", true},
        {L"/opt/vorn/vorn", L"/opt/vorn/vorn", false},
        {L"/opt/vorn/../vorn/vorn", L"/opt/vorn/vorn", false},
        {L"/opt//vorn/./vorn", L"/opt/vorn/vorn", false},
        {L"/OPT/Vorn/vorn", L"/opt/vorn/vorn", true}, // letter case counts
        {L"/opt/vorn/vorn2", L"/opt/vorn/vorn", true},
        {L"/media/usb/vorn", L"/opt/vorn/vorn", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPortableInstallation(c.record, c.exe), c.portable) << c.record;
}

TEST_F(AppTest, NoInstallationRecordMeansPortableFoldersBesideTheProgram)
{
    CVornApp app;
    app.SetupFolders();
    EXPECT_TRUE(app.IsPortable());
    // SetupFolders also publishes its choice through the free functions in folders, for code that
    // has no application object at hand. The checks below compare both views, so a folder changed
    // in one place only is noticed.
    EXPECT_TRUE(folders::Portable());
    const std::wstring prog = W(tmp_ / "prog/");
    EXPECT_EQ(app.GetProgramFolder(), prog);
    EXPECT_EQ(app.GetUserSettingFolder(), prog + L"UserSetting/");
    EXPECT_EQ(app.GetLogFolder(), prog + L"UserSetting/log/");
    EXPECT_EQ(app.GetCrashFolder(), prog + L"UserSetting/crash/");
    EXPECT_EQ(app.GetTempFolder(), prog + L"UserSetting/Temp/");
    EXPECT_EQ(app.GetOneTimeFolder(), prog + L"UserSetting/Temp/OneTime/");
    EXPECT_EQ(app.GetWorkingCopyFolder(), prog + L"UserSetting/Temp/OneTime/") << "beside the program";
    EXPECT_EQ(folders::WorkingCopyFolder(), app.GetWorkingCopyFolder());
    EXPECT_EQ(app.GetUserDataFolder(), prog + L"UserData/");
    EXPECT_EQ(app.GetProfileName(), L"Vorn.5 Professional (Portable)");
    EXPECT_EQ(app.GetMruFileName(), L"mru.ini");
    EXPECT_EQ(app.GetLayoutFileName(), L"layout.ini");
    // The mirror file is named after the profile, so the portable suffix appears in the file name
    // too, and the two modes use different names.
    EXPECT_EQ(app.GetLayoutMirrorPath(), prog + L"UserSetting/Vorn.5 Professional (Portable).ini");
    EXPECT_EQ(folders::SettingsFolder(), prog + L"UserSetting/");
    EXPECT_EQ(folders::TempFolder(), prog + L"UserSetting/Temp/");
    EXPECT_EQ(folders::OneTimeFolder(), prog + L"UserSetting/Temp/OneTime/");
    EXPECT_EQ(folders::DataFolder(), prog + L"UserData/");
    EXPECT_EQ(GetProfileProgramFolder(), prog);
    EXPECT_TRUE(Exists(PortableSettings("log")));
    EXPECT_TRUE(Exists(PortableSettings("crash")));
    EXPECT_TRUE(Exists(Prog("UserData")));
    EXPECT_FALSE(Exists(PortableSettings("Temp/OneTime"))); // made later in the start
    struct stat st {};
    ASSERT_EQ(::stat(PortableSettings("Temp").c_str(), &st), 0);
    // 077 picks out the bits for group and others. 0700 leaves 0, while 0755 would leave 055 and
    // fail.
    EXPECT_EQ(st.st_mode & 077, 0u);
    EXPECT_EQ(app::GetAppLog(), &app.GetLog());
    // The start line is already in the file here, so SetupFolders itself must create the log
    // folder, open the log and write to it.
    EXPECT_NE(ReadFile(PortableSettings("log/app_0.log")).find("#STARTUP 5.10.4.5(2025/01/21 02:35)"),
              std::string::npos);
    EXPECT_FALSE(app.IsStartupProgramPresent());
}

TEST_F(AppTest, InstallationRecordOfThisProgramMeansInstalledFoldersOfTheUser)
{
    Install();
    // An empty file is enough, as only its presence beside the program is reported. The portable
    // test above has no such file and expects false.
    WriteFile(Prog("VornStartup.exe"), "");
    CVornApp app;
    app.SetupFolders();
    EXPECT_FALSE(app.IsPortable());
    EXPECT_EQ(app.GetUserSettingFolder(), W(InstalledSettings()));
    EXPECT_EQ(app.GetLogFolder(), W(InstalledSettings("log/")));
    EXPECT_EQ(app.GetTempFolder(), W(tmp_ / "runtime/Vorn5Temp/"));
    EXPECT_EQ(app.GetOneTimeFolder(), W(tmp_ / "runtime/Vorn5Temp/OneTime/"));
    // Edits kept for a later start outlast a logout and a reboot, which
    // empty the runtime folder.
    EXPECT_EQ(app.GetWorkingCopyFolder(), W(tmp_ / "state/Vorn5/WorkingCopies/"));
    EXPECT_EQ(folders::WorkingCopyFolder(), app.GetWorkingCopyFolder());
    EXPECT_EQ(app.GetUserDataFolder(), W(tmp_ / "docs/"));
    EXPECT_EQ(app.GetProfileName(), L"Vorn.5 Professional");
    EXPECT_EQ(app.GetLayoutMirrorPath(), W(InstalledSettings("Vorn.5 Professional.ini")));
    EXPECT_TRUE(Exists(InstalledSettings("crash")));
    // User data goes to the documents folder in this mode, so nothing may be created beside the
    // program, where an installed user may lack the right to write.
    EXPECT_FALSE(Exists(Prog("UserData")));
    EXPECT_TRUE(app.IsStartupProgramPresent());
}

TEST_F(AppTest, InstallationRecordInAnotherLetterCaseMeansPortable)
{
    std::string upper = ExePath();
    // Only the last four characters, the program's file name, change case. The folder part still
    // matches, so the letter case of the name alone decides the result.
    upper.replace(upper.size() - 4, 4, "VORN");
    RecordInstallation(W(upper));
    CVornApp app;
    app.SetupFolders();
    EXPECT_TRUE(app.IsPortable());
    EXPECT_EQ(app.GetUserSettingFolder(), W(PortableSettings()));
}

TEST_F(AppTest, InstallationRecordWithDotSegmentsStillMatches)
{
    // The dot segments collapse to prog/vorn, the same path as the program's, so the record still
    // matches after normalisation.
    RecordInstallation(W(tmp_ / "prog/./../prog/vorn"));
    CVornApp app;
    app.SetupFolders();
    EXPECT_FALSE(app.IsPortable());
}

// The help's page on the sync and the README tell the user which settings
// file to edit (to trust a private certificate authority, say). Every path
// of a settings file they name (「…/config.ini」 in the help, "…/config.ini"
// in the README) is the file the program reads in the mode it is named
// for, and each names the file of both modes.
TEST_F(AppTest, TheHelpAndTheReadMeNameTheSettingsFileEachModeReads)
{
    // The runner has to set this variable to the root of the source tree, since the help page, the
    // README and the run script are read from there. Without it the test fails at once.
    const char* source = std::getenv("VORN_TEST_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const std::string root = source;
    // The settings file the program reads, installed or portable, with the
    // configuration folder named by the environment or not.
    auto readFile = [this](bool installed, bool configHome) {
        // The record is set or removed on each call, so the result does not depend on what the
        // previous call left behind.
        if (installed)
            Install();
        else
            Uninstall();
        // An empty optional stands for a variable that is not set, which makes the program fall
        // back to .config below the home folder. The override is declared before the application,
        // so it is in force while the folders are chosen and the settings are loaded.
        EnvOverride config("XDG_CONFIG_HOME", configHome ? std::optional<std::string>(tmp_ / "config")
                                                          : std::optional<std::string>());
        CVornApp app;
        app.SetupFolders();
        app.LoadSettings();
        // Guards the result: a file name means nothing for the comparison if the application came
        // up in the other mode.
        EXPECT_EQ(app.IsPortable(), !installed);
        return app.GetProfile().GetFileName();
    };
    const std::wstring home = W(tmp_ / "home");
    const std::wstring configHome = W(tmp_ / "config");
    const std::wstring program = W(tmp_ / "prog/");
    // `scripts/run` starts the program it built in place.
    const std::string runScript = ReadFile(root + "/scripts/run");
    const bool runsInPlace = runScript.find("exec build/shell/vorn") != std::string::npos;

    struct Named {
        const char* text;
        bool installed;
        std::wstring file; // what the text means in that mode
    };
    // The first column is matched exactly, so a new spelling in the texts needs a new row here.
    // Should the run script stop starting the program from build/shell, the last row expects an
    // empty path and the comparison fails, which calls attention to the instructions that depend
    // on it.
    const Named known[] = {
        {"~/.config/Vorn5/config.ini", true, home + L"/.config/Vorn5/config.ini"},
        {"$XDG_CONFIG_HOME/Vorn5/config.ini", true, configHome + L"/Vorn5/config.ini"},
        {"UserSetting/config.ini", false, program + L"UserSetting/config.ini"},
        // The program of `scripts/run`, in the tree's build/shell/.
        {"build/shell/UserSetting/config.ini", false, runsInPlace ? program + L"UserSetting/config.ini" : L""},
    };
    struct Text {
        const char* name;
        std::string path;
        const char* pattern; // a named path is its first group
    };
    // Group 1 takes a run without spaces or the closing quote that ends in /config.ini. A bare
    // config.ini without a folder is therefore not collected, because it does not say which file
    // is meant.
    const Text texts[] = {
        {"the help's sync page", root + "/resources/help/howto_netsync.htm", "「([^」\\s]*/config\\.ini)」"},
        {"the README", root + "/README.md", "\"([^\"\\s]*/config\\.ini)\""},
    };
    for (const Text& text : texts) {
        SCOPED_TRACE(text.name);
        const std::string content = ReadFile(text.path);
        ASSERT_FALSE(content.empty());
        std::set<bool> modes;
        // The iterator refers to this object and to the content for as long as the loop runs, so
        // both must be named variables that outlive it.
        const std::regex pattern(text.pattern);
        for (auto m = std::sregex_iterator(content.begin(), content.end(), pattern); m != std::sregex_iterator(); ++m) {
            const std::string path = (*m)[1].str();
            const Named* meaning = nullptr;
            for (const Named& n : known)
                if (path == n.text)
                    meaning = &n;
            ASSERT_NE(meaning, nullptr) << "a settings file the program never reads: " << path;
            // The two installed spellings differ in whether the variable is set, so the path
            // itself tells which environment the program has to be started with.
            const bool configHomeSet = path.starts_with("$XDG_CONFIG_HOME");
            EXPECT_EQ(readFile(meaning->installed, configHomeSet), meaning->file) << path;
            modes.insert(meaning->installed);
        }
        EXPECT_EQ(modes, (std::set<bool>{false, true})) << "the settings file of a mode is not named";
    }
}

// ---- switches --------------------------------------------------------------------------

TEST(StartArguments, OnlyTheFirstArgumentIsTestedBySubstringInOrder)
{
    struct Case {
        std::vector<std::wstring> argv;
        StartAction action;
    };
    // The tests for /Install, /Uninstall and /Tasktray run in that order, and the first hit
    // decides. /Uninstall/Install therefore registers, and /Tasktray/Uninstall unregisters. Letter
    // case counts and the slash belongs to the switch, so /install and plain Install both go on. A
    // switch in the second argument is not looked at.
    const Case cases[] = {
        {{L"vorn"}, StartAction::GoOn},
        {{}, StartAction::GoOn},
        {{L"vorn", L"/Install"}, StartAction::RegisterAndEnd},
        {{L"vorn", L"/Uninstall"}, StartAction::UnregisterAndEnd},
        {{L"vorn", L"/Tasktray"}, StartAction::TrayStart},
        {{L"vorn", L"x/Tasktrayy"}, StartAction::TrayStart},
        {{L"vorn", L"/Uninstall/Install"}, StartAction::RegisterAndEnd},
        {{L"vorn", L"/Tasktray/Uninstall"}, StartAction::UnregisterAndEnd},
        {{L"vorn", L"/install"}, StartAction::GoOn},
        {{L"vorn", L"/TASKTRAY"}, StartAction::GoOn},
        {{L"vorn", L"a.xhc5", L"/Install"}, StartAction::GoOn},
        {{L"vorn", L"a.xhc5", L"/Tasktray"}, StartAction::GoOn},
        {{L"vorn", L"Install"}, StartAction::GoOn},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CVornApp::ClassifyStartArguments(c.argv), c.action)
            << (c.argv.size() > 1 ? NativePath(c.argv[1]) : "");
}

TEST(StartArguments, AnExistingFileWhosePathHoldsASwitchIsTheFileToOpen)
{
    TempDir dir;
    ::mkdir((dir / "Install").c_str(), 0700);
    ::mkdir((dir / "Tasktray").c_str(), 0700);
    // This path contains /Install, so only the check that the file exists keeps it from being
    // taken as the switch. The folder Tasktray below shows that an existing folder is protected in
    // the same way.
    WriteFile(dir / "Install/plan.xhc5", "x");
    EXPECT_EQ(CVornApp::ClassifyStartArguments({L"vorn", dir.wfile("Install/plan.xhc5")}), StartAction::GoOn);
    EXPECT_EQ(CVornApp::ClassifyStartArguments({L"vorn", dir.wfile("Tasktray")}), StartAction::GoOn);
    // A path that does not exist is still tested as the switch it holds.
    EXPECT_EQ(CVornApp::ClassifyStartArguments({L"vorn", dir.wfile("Install/absent.xhc5")}),
              StartAction::RegisterAndEnd);
}

TEST_F(AppTest, InstallRecordsTheProgramAndUninstallRemovesTheCompanyKey)
{
    CVornApp app;
    app.SetupFolders();
    ASSERT_TRUE(app.IsPortable());
    EXPECT_EQ(app.HandleStartArguments({L"vorn", L"/Install"}), StartAction::RegisterAndEnd);
    // The same object changes its mode as soon as the record is written. The second application
    // below shows that a new start, reading the record, comes to the same result.
    EXPECT_FALSE(app.IsPortable());
    std::wstring record;
    ASSERT_TRUE(ReadRegistryStringHklm(kInstallKey, record, kInstallValue));
    EXPECT_EQ(record, W(ExePath()));
    {
        CVornApp next;
        next.SetupFolders();
        EXPECT_FALSE(next.IsPortable());
    }

    EXPECT_EQ(app.HandleStartArguments({L"vorn", L"/Uninstall"}), StartAction::UnregisterAndEnd);
    platform::RegistryHive hive;
    // Reads the registry back from storage, so the checks see what was really deleted. The company
    // key goes because the product was its only child; its parent, Software, stays.
    ASSERT_TRUE(LoadRegistryScope(platform::RegistryRoot::LocalMachine, hive));
    EXPECT_FALSE(hive.KeyExists(kInstallKey));
    EXPECT_FALSE(hive.KeyExists(L"Software\\Kestrovia"));
    EXPECT_TRUE(hive.KeyExists(L"Software"));
    // Installing and uninstalling leave the tray request alone; it is set only by its own switch.
    EXPECT_FALSE(app.IsTrayStartRequested());
    EXPECT_EQ(app.HandleStartArguments({L"vorn", L"/Tasktray"}), StartAction::TrayStart);
    EXPECT_TRUE(app.IsTrayStartRequested());
}

TEST_F(AppTest, CompanyKeyStaysWhileItHoldsAnotherProductOrANameIsEmpty)
{
    using platform::RegistryRoot;
    ASSERT_TRUE(WriteRegistryString(L"Software\\Kestrovia\\Vorn.5", L"x", L"A", RegistryRoot::CurrentUser));
    ASSERT_TRUE(WriteRegistryString(L"Software\\Kestrovia\\Other", L"y", L"B", RegistryRoot::CurrentUser));
    // An empty product name names no key below the company key, so the call must delete nothing at
    // all.
    DeleteCompanyRegistryKey(RegistryRoot::CurrentUser, L"");
    platform::RegistryHive hive;
    ASSERT_TRUE(LoadRegistryScope(RegistryRoot::CurrentUser, hive));
    EXPECT_TRUE(hive.KeyExists(L"Software\\Kestrovia\\Vorn.5"));

    DeleteCompanyRegistryKey(RegistryRoot::CurrentUser, L"Vorn.5");
    ASSERT_TRUE(LoadRegistryScope(RegistryRoot::CurrentUser, hive));
    EXPECT_FALSE(hive.KeyExists(L"Software\\Kestrovia\\Vorn.5"));
    EXPECT_TRUE(hive.KeyExists(L"Software\\Kestrovia\\Other"));

    // With the last product gone the company key is empty and is removed along with it. After the
    // previous call it had to stay, because the other product was still there.
    DeleteCompanyRegistryKey(RegistryRoot::CurrentUser, L"Other");
    ASSERT_TRUE(LoadRegistryScope(RegistryRoot::CurrentUser, hive));
    EXPECT_FALSE(hive.KeyExists(L"Software\\Kestrovia"));
}

// ---- settings lock and installation id ----------------------------------------------

TEST_F(AppTest, SettingsLockIsExclusiveAndVanishesWhenReleased)
{
    Install();
    CVornApp first;
    first.SetupFolders();
    // The lock shows as a file in the settings folder that exists only while the lock is held. Any
    // leftover after release would fail the last check.
    ASSERT_TRUE(first.LockSettingsFolder());
    EXPECT_TRUE(Exists(InstalledSettings("instance.ini")));
    EXPECT_TRUE(ui_.boxes.empty());
    {
        CVornApp second;
        second.SetupFolders();
        // The second object lives in the same process, so the lock has to exclude another holder
        // here too and not only another process.
        EXPECT_FALSE(second.LockSettingsFolder());
        ASSERT_EQ(ui_.boxes.size(), 1u);
        const std::wstring& text = ui_.boxes[0].text;
        const std::wstring expectedStart =
            L"設定ファイルのアクセス権が取得できません。　\n既にVorn.5 Professionalが起動しているか、"
            L"書き込みが禁止されています。\n\n\"" +
            W(InstalledSettings("instance.ini")) + L"\"\n";
        // The middle of the message depends on the system's error, so only the fixed beginning and
        // the end are compared. The ending with its leading space is 12 characters long. The
        // placeholder check makes sure the error code was filled in.
        EXPECT_EQ(text.substr(0, expectedStart.size()), expectedStart);
        EXPECT_EQ(text.substr(text.size() - 12), L" exists=true");
        EXPECT_EQ(text.find(L"{ErrorCode}"), std::wstring::npos);
        EXPECT_EQ(ui_.boxes[0].icon, MsgIcon::Error);
    }
    first.UnlockSettingsFolder();
    EXPECT_FALSE(Exists(InstalledSettings("instance.ini")));
}

TEST_F(AppTest, TakingTheSettingsLockRemovesStaleTemporaryFilesOfEarlierRuns)
{
    Install();
    MakeSettingsFolder();
    const std::string stale = InstalledSettings(".profile.ini.~vorn00000000000000aa.tmp");
    const std::string fresh = InstalledSettings(".profile.ini.~vorn00000000000000bb.tmp");
    WriteFile(stale, "cut off");
    WriteFile(fresh, "being written");
    struct timespec times[2];
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    // Age alone tells the two files apart. One is set back 600 seconds, while the other keeps its
    // present time and must survive, as another process may still be writing it. The system clock
    // is used because file times come from it and not from the test clock.
    times[0].tv_sec -= 600;
    times[1] = times[0];
    // times[0] is the access time and times[1] the modification time; both are set back alike.
    ASSERT_EQ(::utimensat(AT_FDCWD, stale.c_str(), times, 0), 0);
    CVornApp app;
    app.SetupFolders();
    ASSERT_TRUE(app.LockSettingsFolder());
    EXPECT_FALSE(Exists(stale));
    EXPECT_TRUE(Exists(fresh));
    app.UnlockSettingsFolder();
}

TEST_F(AppTest, InstallationIdIsMadeOnceKeptInTheSettingsFolderAndMendedWhenDamaged)
{
    Install();
    GUID id;
    {
        CVornApp app;
        app.SetupFolders();
        // No explicit load is needed: the first request makes the id and stores it. The next block
        // shows that a new application reads the same one back.
        id = app.GetInstallationId();
        EXPECT_FALSE(IsNullGuid(id));
    }
    const std::string text = ReadFile(InstalledSettings("installation.id"));
    // The file holds 32 hexadecimal digits and a line end, 33 characters in all. The first
    // character outside the lower-case digits must therefore be the one at index 32.
    ASSERT_EQ(text.size(), 33u);
    EXPECT_EQ(text.find_first_not_of("0123456789abcdef"), 32u);
    {
        CVornApp app;
        app.SetupFolders();
        EXPECT_EQ(app.GetInstallationId(), id);
    }
    // Damaged texts are replaced by a new id.
    for (const char* damaged : {"xyz", "", "00000000000000000000000000000000\n",
                                "0123456789abcdef0123456789abcdef01\n"}) {
        // The four texts stand for no digits, an empty file, the null id and two digits too many.
        // The null id has the right form but is refused, since it would be the same for every
        // installation.
        WriteFile(InstalledSettings("installation.id"), damaged);
        CVornApp app;
        app.SetupFolders();
        const GUID fresh = app.GetInstallationId();
        EXPECT_FALSE(IsNullGuid(fresh)) << damaged;
        EXPECT_NE(fresh, id) << damaged;
        EXPECT_NE(ReadFile(InstalledSettings("installation.id")), damaged);
        // A second application proves that the replacement was written to the file and not just
        // held in memory.
        CVornApp again;
        again.SetupFolders();
        EXPECT_EQ(again.GetInstallationId(), fresh) << damaged;
    }
    // Upper-case digits and no line end read as well.
    WriteFile(InstalledSettings("installation.id"), "0123456789ABCDEF0123456789ABCDEF");
    CVornApp app;
    app.SetupFolders();
    // The digits are taken in pairs in text order, 01 then 23 and so on, to give the 16 bytes
    // passed to GuidFromBytes.
    const uint8_t expected[16] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF,
                                  0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    EXPECT_EQ(app.GetInstallationId(), GuidFromBytes(expected));
}

TEST_F(AppTest, PortableInstallationIdTravelsWithTheProgramFolder)
{
    CVornApp app;
    app.SetupFolders();
    ASSERT_TRUE(app.IsPortable());
    app.LoadInstallationId();
    // The id lies in the settings folder beside the program, so copying the program folder takes
    // it along, and the user's own configuration folder stays untouched.
    EXPECT_TRUE(Exists(PortableSettings("installation.id")));
    EXPECT_FALSE(Exists(InstalledSettings("installation.id")));
}

// ---- settings load: user file and backup ----------------------------------------------

TEST_F(AppTest, CompleteUserFileIsCopiedToTheBackupAndLaidOverTheDefaults)
{
    // Chart/Zoom is in both layers and comes out as user, so the user's file is laid over the
    // defaults. View/Note exists only in the distribution file and has to show through.
    auto app = StartInstalled(Current({{L"Chart", L"Zoom", L"user"}}));
    app->LoadSettings();
    CProfile& store = app->GetProfile();
    EXPECT_EQ(store.GetString(L"Chart", L"Zoom", L""), L"user");
    EXPECT_EQ(store.GetString(L"View", L"Note", L""), L"distribution");
    EXPECT_EQ(ReadFile(Settings("config.bak")), ReadFile(Settings("config.ini")));
    EXPECT_FALSE(app->IsFirstStart());
    EXPECT_FALSE(app->IsUpdated());
    EXPECT_TRUE(ui_.boxes.empty());
    // The live store belongs to the user's file, never to the defaults.
    EXPECT_EQ(store.GetFileName(), W(Settings("config.ini")));
    EXPECT_TRUE(store.IsFileNameBound());
    EXPECT_EQ(store.GetString(L"~terminator", L"check", L""), L"true");
}

// The backup holds the same enciphered server accounts as the settings file:
// only its owner may read it, also when an older backup was readable by all.
TEST_F(AppTest, TheSettingsBackupIsTheOwnersAlone)
{
    struct Case {
        const char* name;
        mode_t earlierBackup; // 0: none
    } cases[] = {
        {"first backup", 0},
        {"backup readable by all", 0644},
        {"backup writable by the group", 0664},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto app = StartInstalled(Current({{L"Chart", L"Zoom", L"user"}}));
        // The mode is set with chmod after writing, because the mode of a new file would depend on
        // the umask. In the first case the backup left by an earlier round is removed, so the load
        // has to create it.
        if (c.earlierBackup != 0) {
            WriteFile(Settings("config.bak"), "earlier");
            ASSERT_EQ(::chmod(Settings("config.bak").c_str(), c.earlierBackup), 0);
        } else {
            ::unlink(Settings("config.bak").c_str());
        }
        // Fixes the umask at 022, under which an ordinary new file becomes 0644 and would fail the
        // check. With a stricter umask inherited from the shell, such a mistake could go
        // unnoticed. The old mask is put back right after the load.
        const mode_t mask = ::umask(022);
        app->LoadSettings();
        ::umask(mask);
        struct stat st {};
        ASSERT_EQ(::stat(Settings("config.bak").c_str(), &st), 0);
        // 07777 also covers the setuid, setgid and sticky bits, so the mode must be exactly 0600.
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        EXPECT_EQ(ReadFile(Settings("config.bak")), ReadFile(Settings("config.ini")));
    }
}

TEST_F(AppTest, IncompleteUserFileIsReplacedByTheBackup)
{
    struct Case {
        const char* name;
        std::vector<Entry> config; // written without the marker unless it holds one
        bool backupDebug;
        bool box;
    };
    // The message box appears only when the backup that was loaded has debug mode on; otherwise
    // the replacement is silent. The first two cases and the last two differ in that setting alone
    // as far as the box is concerned.
    const Case cases[] = {
        {"no marker", {{L"Chart", L"Zoom", L"broken"}}, false, false},
        {"marker 0", {{L"Chart", L"Zoom", L"broken"}, {L"~terminator", L"check", L"0"}}, false, false},
        {"marker FALSE", {{L"Chart", L"Zoom", L"broken"}, {L"~terminator", L"check", L"FALSE"}}, true, true},
        {"no marker, debug backup", {{L"Chart", L"Zoom", L"broken"}}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui_.boxes.clear();
        Install();
        MakeSettingsFolder();
        // Written directly and not through StartInstalled, which would either add the marker or
        // leave no room for a prepared backup before the folders are set up.
        WriteProfile(Settings("config.ini"), Current(c.config));
        std::vector<Entry> backup = Current({{L"Chart", L"Zoom", L"backup"}, kComplete});
        if (c.backupDebug)
            backup.push_back({L"System", L"DebugMode", L"true"});
        WriteProfile(Settings("config.bak"), backup);
        const std::string backupBytes = ReadFile(Settings("config.bak"));

        CVornApp app;
        app.SetupFolders();
        app.LoadSettings();
        EXPECT_EQ(app.GetProfile().GetString(L"Chart", L"Zoom", L""), L"backup");
        // The backup is the last good copy at this point. Copying the broken user file over it, as
        // a normal load does with a complete one, would lose the settings for good.
        EXPECT_EQ(ReadFile(Settings("config.bak")), backupBytes);
        EXPECT_EQ(app.GetProfile().GetFileName(), W(Settings("config.ini")));
        EXPECT_EQ(folders::DebugMode(), c.backupDebug);
        if (c.box) {
            ASSERT_EQ(ui_.boxes.size(), 1u);
            EXPECT_EQ(ui_.boxes[0].text,
                      L"設定ファイルが無いか破損を検出したため、\nバックアップの設定ファイルをロードしました");
        } else {
            EXPECT_TRUE(ui_.boxes.empty());
        }
        // The next save writes a complete user file again.
        ASSERT_TRUE(app.SaveSettings());
        EXPECT_EQ(ReadProfile(Settings("config.ini"))->GetString(L"~terminator", L"check", L""), L"true");
        EXPECT_EQ(ReadProfile(Settings("config.ini"))->GetString(L"Chart", L"Zoom", L""), L"backup");
    }
}

TEST_F(AppTest, IncompleteUserFileWithoutBackupLeavesTheDefaults)
{
    // The broken file holds the current build number, but with no backup it is discarded as a
    // whole. The build number is therefore missing from the store and the start counts as the
    // first.
    auto app = StartInstalled(Current({{L"Chart", L"Zoom", L"broken"}}), false);
    app->LoadSettings();
    EXPECT_EQ(app->GetProfile().GetString(L"Chart", L"Zoom", L""), L"distribution");
    EXPECT_FALSE(Exists(Settings("config.bak")));
    EXPECT_TRUE(app->IsFirstStart()); // nothing of the user's file was used
    EXPECT_TRUE(ui_.boxes.empty());
}

// The built-in service section is read from the distribution file alone: the
// live store drops it whichever layer brought it, so the user's file, an
// update overlay or a later import never stand in for it.
TEST_F(AppTest, LiveStoreDropsTheServiceSection)
{
    // The section comes in through three layers with different keys: the distribution file, the
    // user's file and update.ini. The first start below has the current build and leaves
    // update.ini out; the second has no build number, so the overlay takes part as well.
    WriteProfile(Prog("config.ini"), {{L"Service", L"DescriptorKey", L"1,2,3,4,5,6,7,8"},
                                      {L"Chart", L"Zoom", L"distribution"}});
    WriteProfile(Prog("update.ini"), {{L"Service", L"Connect", L"from update"}});
    auto app = StartInstalled(Current({{L"Service", L"ConnectKey", L"from the user"}}));
    app->LoadSettings();
    std::vector<std::wstring> keys;
    app->GetProfile().EnumKeys(kServiceSettingsSection, keys);
    EXPECT_TRUE(keys.empty());
    EXPECT_EQ(app->GetProfile().GetString(L"Chart", L"Zoom", L""), L"distribution");

    // A build change lays update.ini over the store: still dropped.
    auto updated = StartInstalled({{L"Service", L"ConnectKey", L"from the user"}});
    updated->LoadSettings();
    keys.clear();
    updated->GetProfile().EnumKeys(kServiceSettingsSection, keys);
    EXPECT_TRUE(updated->IsUpdated());
    EXPECT_TRUE(keys.empty());
}

// ---- first start and migrations -------------------------------------------------------

TEST_F(AppTest, FirstStartRunsEveryMigrationAndTheAfterUpdateSteps)
{
    // The defaults are given values that the migrations must change, so an expected value below
    // cannot come from the distribution file by accident. No user file is written at all, which is
    // what makes this a first start.
    WriteProfile(Prog("config.ini"), {{L"ColorSet00", L"BgHoliday", L"9,9,9,9"},
                                      {L"Column", L"DateFmt", L"yyyy"},
                                      {L"ToDo", L"GroupView_Mode", L"1"}});
    WriteProfile(Prog("update.ini"), {{L"View", L"FromUpdate", L"yes"}});
    WriteFile(Prog("layout.ini"), "layout bytes");
    Install();
    RecordingHost host;
    CVornApp app;
    app.SetHost(&host);
    app.SetupFolders();
    app.LoadSettings();
    CProfile& store = app.GetProfile();
    EXPECT_TRUE(app.IsFirstStart());
    EXPECT_TRUE(app.IsUpdated());
    // On a first start the value from the defaults, 9,9,9,9, is replaced outright. In a user's
    // file from an old build, a text other than the migrated one is kept.
    EXPECT_EQ(store.GetString(L"ColorSet00", L"BgHoliday", L""), L"0,0,255,5");
    // The fallback x tells an entry stored as empty text from one that is absent.
    EXPECT_EQ(store.GetString(L"Column", L"DateFmt", L"x"), L"");
    EXPECT_EQ(store.GetString(L"View", L"FromUpdate", L""), L"yes");
    EXPECT_EQ(store.GetString(L"Frame", L"Layout", L""), L"0");
    EXPECT_EQ(store.GetString(L"ToDo", L"GroupView_Mode", L""), L"2");
    // The test clock's day is stored as the date of the last check, so no check is due on the
    // first start.
    EXPECT_EQ(store.GetString(L"AutoUpdateCheck", L"Date", L""), L"2024/05/20");
    EXPECT_EQ(store.GetString(L"System", L"Count", L""), L"1");
    EXPECT_EQ(ReadFile(Settings("layout.ini")), "layout bytes");
    EXPECT_FALSE(app.IsUpdateCheckDue());
    // The calendar is updated before the colours are loaded. No update check is started and no
    // colours are saved during the load.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"calendar", "load colours"}));
    EXPECT_EQ(store.GetFileName(), W(Settings("config.ini")));
    EXPECT_FALSE(Exists(Settings("config.ini"))); // nothing written by the load
}

TEST_F(AppTest, EachMigrationAppliesUpToItsBuild)
{
    using Check = std::function<bool(CProfile&)>;
    // bound is the last build whose settings still need the migration. prepare sets up state
    // outside the settings file, and applied tells from the loaded store, or from the registry,
    // whether the migration took place.
    struct Case {
        const char* name;
        int32_t bound;
        std::vector<Entry> user;
        std::function<void()> prepare;
        Check applied;
    };
    const auto registryHasOldState = [] {
        // Loads the hive anew on each call, so the answer reflects what is stored at that moment.
        platform::RegistryHive hive;
        LoadRegistryScope(platform::RegistryRoot::CurrentUser, hive);
        return hive.KeyExists(L"Software\\Kestrovia\\Vorn05");
    };
    const Case cases[] = {
        {"ColSelFocused", 10805, {{L"ColorSet00", L"ColSelFocused", L"1,2,3,4"}}, nullptr,
         [](CProfile& s) { return s.GetString(L"ColorSet00", L"ColSelFocused", L"gone") == L"gone"; }},
        {"old registry state", 15067, {},
         [] {
             WriteRegistryString(L"Software\\Kestrovia\\Vorn05\\Settings", L"v", L"X",
                                 platform::RegistryRoot::CurrentUser);
         },
         [&](CProfile&) { return !registryHasOldState(); }},
        {"NameFmt", 16494, {{L"ToDo", L"NameFmt", L"名称-フォルダ名-ファイル名"}}, nullptr,
         [](CProfile& s) {
             return s.GetString(L"ToDo", L"NameFmt", L"") == L"[名称]-[フォルダ]-[ファイル]";
         }},
        {"Threshold", 17592, {{L"ToDo", L"Threshold", L"3"}}, nullptr,
         [](CProfile& s) { return s.GetString(L"ToDo", L"Threshold", L"") != L"3"; }},
        {"BgHoliday", 18020, {{L"ColorSet00", L"BgHoliday", L"0,0,0,0"}}, nullptr,
         [](CProfile& s) { return s.GetString(L"ColorSet00", L"BgHoliday", L"") == L"0,0,255,5"; }},
        {"DateFmt", 25140, {{L"Column", L"DateFmt", L"H[JJ]年/H[J]年"}}, nullptr,
         [](CProfile& s) { return s.GetString(L"Column", L"DateFmt", L"") == L"[JJ]年/[J]年"; }},
    };
    for (const Case& c : cases) {
        // Tests both sides of the limit. For DateFmt with bound 25140, builds 25139 and 25140 are
        // migrated and 25141 keeps its text.
        for (int32_t build : {c.bound - 1, c.bound, c.bound + 1}) {
            SCOPED_TRACE(std::string(c.name) + " build " + std::to_string(build));
            // Runs again for each build, because a migration in the previous round may have
            // deleted the registry key.
            if (c.prepare)
                c.prepare();
            std::vector<Entry> user = c.user;
            user.push_back({L"System", L"BuildNumber", std::to_wstring(build)});
            auto app = StartInstalled(user);
            app->LoadSettings();
            EXPECT_EQ(c.applied(app->GetProfile()), build <= c.bound);
            // Any of these build numbers shows that the user has run the program before, so the
            // start is not the first. None equals the current build, so each counts as an update.
            EXPECT_FALSE(app->IsFirstStart());
            EXPECT_TRUE(app->IsUpdated());
        }
    }
}

TEST_F(AppTest, MigrationsLeaveOtherTextsAlone)
{
    // Build 100 lies below every bound, so all migrations run. They still change only the
    // particular old texts they look for.
    auto app = StartInstalled({{L"System", L"BuildNumber", L"100"},
                               {L"ColorSet00", L"BgHoliday", L"1,2,3,4"},
                               {L"ToDo", L"NameFmt", L""}});
    app->LoadSettings();
    EXPECT_EQ(app->GetProfile().GetString(L"ColorSet00", L"BgHoliday", L""), L"1,2,3,4");
    // An empty NameFmt is not stored by the migration; the defaults pass fills it.
    EXPECT_EQ(app->GetProfile().GetString(L"ToDo", L"NameFmt", L""), L"");
}

TEST_F(AppTest, GroupViewModeIsResetOnlyAfterAnUpdateFromOldBuilds)
{
    struct Case {
        const wchar_t* build;
        bool reset;
    };
    // 20401 is the last build whose mode is reset to 2; 20402 keeps its 0. A negative number is
    // not taken for an old build here, although it still counts as an update.
    for (const Case& c : {Case{L"20401", true}, Case{L"20402", false}, Case{L"26000", false}, Case{L"-5", false}}) {
        auto app = StartInstalled({{L"System", L"BuildNumber", c.build}, {L"ToDo", L"GroupView_Mode", L"0"}});
        app->LoadSettings();
        EXPECT_EQ(app->GetProfile().GetString(L"ToDo", L"GroupView_Mode", L""), c.reset ? L"2" : L"0")
            << NativePath(c.build);
        EXPECT_TRUE(app->IsUpdated());
    }
}

TEST_F(AppTest, AnotherProductNameCountsAsAChangeOfBuild)
{
    // The build number is the current one, so only the differing name can cause the update. As
    // there is a build number, the start is not the first.
    auto app = StartInstalled({kCurrentBuild, {L"System", L"Name", L"Vorn.5 Standard"}});
    app->LoadSettings();
    EXPECT_TRUE(app->IsUpdated());
    EXPECT_FALSE(app->IsFirstStart());
}

// ---- normalisations and flags ------------------------------------------------------------

TEST_F(AppTest, DebugModeAndStartCountFollowTheStore)
{
    // The text for debug mode is read without regard to letter case, and each load raises the
    // stored start count by one, here from 41 to 42.
    auto app = StartInstalled(Current({{L"System", L"DebugMode", L"TRUE"}, {L"System", L"Count", L"41"}}));
    app->LoadSettings();
    EXPECT_TRUE(folders::DebugMode());
    EXPECT_EQ(app->GetProfile().GetString(L"System", L"Count", L""), L"42");
}

TEST_F(AppTest, CalendarDayWidthIsKeptOnlyWhenItIsOneOfTheKnownWidths)
{
    struct Case {
        const wchar_t* stored;
        ChartTextMetrics metrics;
        const wchar_t* result;
    };
    const ChartTextMetrics initial;
    const ChartTextMetrics measured{18, 9, 49, 15};
    // A stored width stays if it equals the current default width, the current minimum or 3;
    // anything else becomes the default. With the initial metrics 20 and the unreadable abc become
    // 14. With the measured ones 14 and 8 are no longer known and become 18, while 9 is now the
    // minimum and stays.
    const Case cases[] = {
        {L"14", initial, L"14"}, {L"8", initial, L"8"},   {L"3", initial, L"3"},   {L"20", initial, L"14"},
        {L"4", initial, L"14"},  {L"0", initial, L"14"},  {L"14", measured, L"18"}, {L"9", measured, L"9"},
        {L"3", measured, L"3"},  {L"8", measured, L"18"}, {L"abc", initial, L"14"},
    };
    for (const Case& c : cases) {
        auto app = StartInstalled(Current({{L"View", L"CalendarCX", c.stored}}));
        // Must come before the load, which compares the stored width with the metrics in force at
        // that time.
        app->SetChartTextMetrics(c.metrics);
        app->LoadSettings();
        EXPECT_EQ(app->GetProfile().GetString(L"View", L"CalendarCX", L""), c.result) << NativePath(c.stored);
    }
    // With no stored width the load leaves the entry absent and does not write the default into
    // the store.
    auto app = StartInstalled(Current());
    app->LoadSettings();
    EXPECT_EQ(app->GetProfile().GetString(L"View", L"CalendarCX", L"absent"), L"absent");
}

TEST(ChartTextMetrics, MeasuredWidthsOnlyGrowTheDayWidths)
{
    CVornApp app;
    // A reference to the application's own metrics, so it shows the effect of each later call
    // without being fetched again.
    const ChartTextMetrics& m = app.GetChartTextMetrics();
    EXPECT_EQ(m.default_day_width, 14);
    EXPECT_EQ(m.min_day_width, 8);
    EXPECT_EQ(m.header_height, 40);
    EXPECT_EQ(m.text_height, 16);
    // The measured widths 7 and 12 are below 8 and 14 and change nothing, but the text height is
    // taken over even when it shrinks, from 16 to 13. Both expected header heights fit three text
    // heights plus 4: 43 for 13 and 55 for 17. The starting height of 40 does not follow that sum.
    app.ApplyChartTextMeasure(7, 12, 13);
    EXPECT_EQ(m.default_day_width, 14);
    EXPECT_EQ(m.min_day_width, 8);
    EXPECT_EQ(m.text_height, 13);
    EXPECT_EQ(m.header_height, 43);
    app.ApplyChartTextMeasure(10, 19, 17);
    EXPECT_EQ(m.default_day_width, 19);
    EXPECT_EQ(m.min_day_width, 10);
    EXPECT_EQ(m.header_height, 55);
}

TEST_F(AppTest, UserNamesComeFromUsersThenUserThenTheLoginName)
{
    struct Case {
        const char* name;
        std::vector<Entry> user;
        std::wstring storedUsers;
        std::vector<std::wstring> names;
    };
    // Users wins over User, and User over the login name, which alone is put into lower case. The
    // stored text stays as written, while the list is the parsed form: an escaped comma does not
    // split, quotes are taken off, and empty and repeated names are kept in place.
    const Case cases[] = {
        {"Users", {{L"System", L"Users", L"alice,Bob"}, {L"System", L"User", L"carol"}}, L"alice,Bob",
         {L"alice", L"Bob"}},
        {"User", {{L"System", L"User", L"Carol Ann"}}, L"Carol Ann", {L"Carol Ann"}},
        {"login", {}, L"j.doe", {L"j.doe"}},
        {"duplicates and empties", {{L"System", L"Users", L"a,,a"}}, L"a,,a", {L"a", L"", L"a"}},
        {"escapes", {{L"System", L"Users", L"x\\,y,\"q r\""}}, L"x\\,y,\"q r\"", {L"x,y", L"q r"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto app = StartInstalled(Current(c.user));
        // Replaces the system's login name, so the result is the same on every machine. It has to
        // be set before the load, which asks for the name when neither setting is there.
        app->SetLoginNameSource([] { return std::wstring(L"J.Doe"); });
        app->LoadSettings();
        EXPECT_EQ(app->GetProfile().GetString(L"System", L"Users", L""), c.storedUsers);
        const std::vector<const wchar_t*>& names = app->GetUserNames();
        ASSERT_EQ(names.size(), c.names.size());
        for (size_t i = 0; i < names.size(); ++i) {
            EXPECT_EQ(std::wstring(names[i]), c.names[i]);
            EXPECT_EQ(names[i], InternString(c.names[i].c_str())); // interned: same pointer
        }
    }
}

TEST_F(AppTest, SystemLoginNameIsUsedWhenNoneIsSet)
{
    auto app = StartInstalled(Current());
    app->LoadSettings();
    // The login name differs between machines, so the expectation is built from the same source
    // and put into lower case in the same way as the load does it.
    std::wstring expected = CVornApp::SystemLoginName();
    VornApp::MakeLower(expected);
    EXPECT_EQ(app->GetProfile().GetString(L"System", L"Users", L"?"), expected);
}

TEST_F(AppTest, TrayStartAndPortableForcing)
{
    struct Case {
        bool portable;
        bool tray;
        const wchar_t* tasktray;
        const wchar_t* restore;
    };
    // The text keep shows whether the load touched the restore setting. Portable mode forces the
    // tray setting to false and restoring to true whatever the switch says; installed mode leaves
    // restoring alone and turns the tray setting on only when the switch is given.
    const Case cases[] = {
        {false, false, L"false", L"keep"},
        {false, true, L"true", L"keep"},
        {true, true, L"false", L"true"},
        {true, false, L"false", L"true"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.portable) + std::to_string(c.tray));
        // The marker is added by hand, since these files are not written through StartInstalled.
        std::vector<Entry> user = Current({{L"Restore", L"Enable", L"keep"}, {L"Frame", L"Tasktray", L"false"}, kComplete});
        if (c.portable) {
            // Removes the record left by an earlier installed round; otherwise SetupFolders would
            // choose installed mode again.
            Uninstall();
            ::mkdir(PortableSettings().c_str(), 0700);
            WriteProfile(PortableSettings("config.ini"), user);
        } else {
            Install();
            MakeSettingsFolder();
            WriteProfile(Settings("config.ini"), user);
        }
        CVornApp app;
        app.SetupFolders();
        ASSERT_EQ(app.IsPortable(), c.portable);
        // The request must be known before the load, which turns it into the tray setting.
        app.HandleStartArguments(c.tray ? std::vector<std::wstring>{L"vorn", L"/Tasktray"}
                                        : std::vector<std::wstring>{L"vorn"});
        app.LoadSettings();
        EXPECT_EQ(app.GetProfile().GetString(L"Frame", L"Tasktray", L""), c.tasktray);
        EXPECT_EQ(app.GetProfile().GetString(L"Restore", L"Enable", L""), c.restore);
        // Follows the switch in both modes, so in portable mode a tray start is in force even
        // though the stored setting is false.
        EXPECT_EQ(app.IsTrayStartInForce(), c.tray);
        if (c.portable)
            ::unlink(PortableSettings("config.ini").c_str());
    }
}

TEST_F(AppTest, TrayStartIsNotInForceOnTheFirstStartOrAfterAnUpdate)
{
    // The empty text means that no build number is written, which makes a first start; 26000 makes
    // an update. In both cases the request is kept and the setting becomes true, but the start
    // itself does not go to the tray.
    for (const wchar_t* build : {L"", L"26000"}) {
        std::vector<Entry> user;
        if (*build)
            user.push_back({L"System", L"BuildNumber", build});
        auto app = StartInstalled(user);
        app->HandleStartArguments({L"vorn", L"/Tasktray"});
        app->LoadSettings();
        EXPECT_TRUE(app->IsTrayStartRequested());
        EXPECT_FALSE(app->IsTrayStartInForce());
        EXPECT_EQ(app->GetProfile().GetString(L"Frame", L"Tasktray", L""), L"true");
    }
}

// ---- automatic update check ------------------------------------------------------------

TEST_F(AppTest, UpdateCheckDateArithmetic)
{
    struct Case {
        const char* name;
        int64_t now;
        const wchar_t* last;
        bool elapsed;
    };
    // The cases show two conditions that must both hold: another calendar month and at least seven
    // days. From 26 April to 3 May is seven days and is due, from 27 April is six and is not, and
    // 30 days within July are not due either. The year counts too, so May of the year before is
    // due. A future date is not due, while an unreadable one is.
    const Case cases[] = {
        {"10 days, same month", UtcMs(2024, 5, 20), L"2024/05/10", false},
        {"10 days, previous month", UtcMs(2024, 5, 5), L"2024/04/25", true},
        {"6 days, previous month", UtcMs(2024, 5, 3), L"2024/04/27", false},
        {"7 days, previous month", UtcMs(2024, 5, 3), L"2024/04/26", true},
        {"12 months, same month number", UtcMs(2024, 5, 20), L"2023/05/20", true},
        {"30 days, same month", UtcMs(2024, 7, 31), L"2024/07/01", false},
        {"32 days", UtcMs(2024, 8, 1), L"2024/06/30", true},
        {"today", UtcMs(2024, 5, 20), L"2024/05/20", false},
        {"in the future", UtcMs(2024, 5, 20), L"2024/06/30", false},
        {"unreadable", UtcMs(2024, 5, 20), L"garbage", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The clock is moved before the application is started, as the load takes today's date
        // from it.
        clock_.Set(c.now);
        RecordingHost host;
        auto app = StartInstalled(Current({{L"AutoUpdateCheck", L"Enable", L"true"},
                                           {L"AutoUpdateCheck", L"Date", c.last},
                                           {L"System", L"InternetAccess", L"true"}}));
        app->SetHost(&host);
        app->LoadSettings();
        const std::wstring today = FormatDateText(DateValue::Today());
        EXPECT_EQ(app->IsUpdateCheckDue(), c.elapsed);
        // The stored date moves to today only when the interval has elapsed. Otherwise it stays,
        // so that the interval keeps counting from the last check.
        EXPECT_EQ(app->GetProfile().GetString(L"AutoUpdateCheck", L"Date", L""), c.elapsed ? today : c.last);
        EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "update check"), c.elapsed ? 1 : 0);
    }
}

TEST_F(AppTest, UpdateCheckIsDueOnlyForTheTextTrueWithInternetAccess)
{
    struct Case {
        const wchar_t* enable; // null: absent
        const wchar_t* internet;
        MsgAnswer answer;
        bool due;
        bool asked;
        const wchar_t* enableAfter;
        const wchar_t* internetAfter;
    };
    // Only the text true, in any letter case, switches the check on; 1 does not. The question is
    // asked only when the setting is absent. Yes stores true for both the check and internet
    // access, while No leaves the first absent and the second unchanged.
    const Case cases[] = {
        {L"true", L"true", MsgAnswer::No, true, false, L"true", L"true"},
        {L"TRUE", L"true", MsgAnswer::No, true, false, L"TRUE", L"true"},
        {L"1", L"true", MsgAnswer::No, false, false, L"1", L"true"},
        {L"true", L"false", MsgAnswer::No, false, false, L"true", L"false"},
        {L"false", L"true", MsgAnswer::No, false, false, L"false", L"true"},
        {nullptr, L"false", MsgAnswer::Yes, true, true, L"true", L"true"},
        {nullptr, L"false", MsgAnswer::No, false, true, L"absent", L"false"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.enable ? NativePath(c.enable) : "absent");
        ui_.boxes.clear();
        // Set before the load, because the question is put while the settings are being loaded.
        ui_.answer = c.answer;
        // The stored date is old enough in each case, so whether a check is due depends on the two
        // settings and the answer alone.
        std::vector<Entry> user = Current({{L"AutoUpdateCheck", L"Date", L"2024/04/01"},
                                           {L"System", L"InternetAccess", c.internet}});
        if (c.enable)
            user.push_back({L"AutoUpdateCheck", L"Enable", c.enable});
        auto app = StartInstalled(user);
        app->LoadSettings();
        EXPECT_EQ(app->IsUpdateCheckDue(), c.due);
        CProfile& store = app->GetProfile();
        // Switched off, the check leaves its date alone.
        const bool off = c.enable && std::wstring(c.enable) == L"false";
        // In the rows where the check is not switched off, the date moves to today even if no
        // check follows, for instance with 1 or without internet access.
        EXPECT_EQ(store.GetString(L"AutoUpdateCheck", L"Date", L""), off ? L"2024/04/01" : L"2024/05/20");
        EXPECT_EQ(store.GetString(L"AutoUpdateCheck", L"Enable", L"absent"), c.enableAfter);
        EXPECT_EQ(store.GetString(L"System", L"InternetAccess", L""), c.internetAfter);
        if (c.asked) {
            ASSERT_EQ(ui_.boxes.size(), 1u);
            EXPECT_EQ(ui_.boxes[0].caption, L"更新の確認 - Vorn.5 Professional");
            EXPECT_EQ(ui_.boxes[0].text, L"更新の自動確認が設定されていません。\nおすすめの設定を適用しますか？\n\n"
                                         L"更新の自動確認:【自動】\nインターネットアクセス:【許可】\n");
            EXPECT_EQ(ui_.boxes[0].icon, MsgIcon::Question);
            EXPECT_EQ(ui_.boxes[0].buttons, MsgButtons::YesNo);
        } else {
            EXPECT_TRUE(ui_.boxes.empty());
        }
    }
}

TEST_F(AppTest, DisabledUpdateCheckLeavesTheDateAlone)
{
    // The text 0 switches the check off. It also counts as a setting that is present, so no
    // question is asked.
    auto app = StartInstalled(Current({{L"AutoUpdateCheck", L"Enable", L"0"},
                                       {L"AutoUpdateCheck", L"Date", L"2020/01/01"}}));
    app->LoadSettings();
    EXPECT_FALSE(app->IsUpdateCheckDue());
    EXPECT_EQ(app->GetProfile().GetString(L"AutoUpdateCheck", L"Date", L""), L"2020/01/01");
    EXPECT_TRUE(ui_.boxes.empty());
}

// ---- save ------------------------------------------------------------------------------------

TEST_F(AppTest, SaveWritesTheUserFileWithTheBuildIdentityAndLeavesTheDefaultsAlone)
{
    const std::string distribution = ReadFile(Prog("config.ini"));
    RecordingHost host;
    // The file starts with an old build number, so finding the current one after the save proves
    // that the save wrote it.
    auto app = StartInstalled({{L"System", L"BuildNumber", L"20000"}});
    app->SetHost(&host);
    app->LoadSettings();
    // Fills the page options from the store. It has to come before the margin is changed, because
    // it would overwrite the new value.
    app->PrinterLoadOptions();
    app->GetPageOptions().margin_left = 900;
    ASSERT_TRUE(app->SaveSettings());
    EXPECT_FALSE(app->GetProfile().IsModified());
    EXPECT_EQ(ReadFile(Prog("config.ini")), distribution);
    const auto saved = ReadProfile(Settings("config.ini"));
    EXPECT_EQ(saved->GetString(L"System", L"Name", L""), L"Vorn.5 Professional");
    EXPECT_EQ(saved->GetString(L"System", L"BuildNumber", L""), L"26836");
    // No separate call stores the page options here, so SaveSettings must put them into the store
    // itself before writing the file.
    EXPECT_EQ(saved->GetString(L"Print.Page", L"MarginLeft", L""), L"900");
    EXPECT_EQ(saved->GetString(L"ColorSet00", L"Saved", L""), L"1");
    EXPECT_EQ(saved->GetString(L"~terminator", L"check", L""), L"true");

    // The next start is neither first nor after an update.
    CVornApp next;
    next.SetupFolders();
    next.LoadSettings();
    EXPECT_FALSE(next.IsUpdated());
    EXPECT_FALSE(next.IsFirstStart());
}

TEST_F(AppTest, FailedSaveIsLoggedKeepsTheStoreModifiedAndIsRetried)
{
    auto app = StartInstalled(Current());
    app->LoadSettings();
    // Without this the idle save would return true and write nothing, and the failure under test
    // would not happen.
    app->SetSettingsSaveAllowed(true);
    // A folder in the place of the user's file makes the write fail.
    ASSERT_EQ(::unlink(Settings("config.ini").c_str()), 0);
    ASSERT_EQ(::mkdir(Settings("config.ini").c_str(), 0700), 0);
    app->GetProfile().SetString(L"View", L"Changed", L"yes");
    EXPECT_FALSE(app->SaveSettingsIfModified());
    // The store must stay marked as modified after a failed write. That flag is what makes the
    // next idle save try again.
    EXPECT_TRUE(app->GetProfile().IsModified());
    EXPECT_NE(ReadFile(Settings("log/app_0.log")).find("settings not saved"), std::string::npos);

    ASSERT_EQ(::rmdir(Settings("config.ini").c_str()), 0);
    EXPECT_TRUE(app->SaveSettingsIfModified()); // the next idle save
    EXPECT_FALSE(app->GetProfile().IsModified());
    EXPECT_EQ(ReadProfile(Settings("config.ini"))->GetString(L"View", L"Changed", L""), L"yes");
}

TEST_F(AppTest, IdleSaveWaitsUntilSavingIsAllowedAndSomethingChanged)
{
    auto app = StartInstalled(Current());
    app->LoadSettings();
    // The load itself changes the store, for one by raising the start count, so something is
    // waiting to be saved. Only the missing permission holds the write back.
    ASSERT_TRUE(app->GetProfile().IsModified());
    const std::string before = ReadFile(Settings("config.ini"));
    // True means that nothing went wrong, not that a file was written. Callers cannot tell a save
    // that was skipped from one that was done by this result.
    EXPECT_TRUE(app->SaveSettingsIfModified());
    EXPECT_EQ(ReadFile(Settings("config.ini")), before);
    EXPECT_TRUE(app->GetProfile().IsModified());

    app->SetSettingsSaveAllowed(true);
    // Clears the flag to test the other condition by itself: saving is now allowed, but there is
    // nothing to save.
    app->GetProfile().SetModified(false);
    EXPECT_TRUE(app->SaveSettingsIfModified());
    EXPECT_EQ(ReadFile(Settings("config.ini")), before);
    app->GetProfile().SetString(L"View", L"Changed", L"1");
    EXPECT_TRUE(app->SaveSettingsIfModified());
    EXPECT_NE(ReadFile(Settings("config.ini")), before);
}

TEST_F(AppTest, StartupFlagFollowsTheSettingInInstalledModeOnly)
{
    auto app = StartInstalled(Current());
    app->LoadSettings();
    app->GetProfile().SetString(L"System", L"Startup", L"true");
    ASSERT_TRUE(app->SaveSettings());
    EXPECT_TRUE(Exists(Settings("startup.flag")));
    // The file has no content; its presence is the whole message. Switching the setting off
    // therefore has to delete it.
    EXPECT_EQ(ReadFile(Settings("startup.flag")), "");
    app->GetProfile().SetString(L"System", L"Startup", L"false");
    ASSERT_TRUE(app->SaveSettings());
    EXPECT_FALSE(Exists(Settings("startup.flag")));

    CVornApp portable;
    // Clears the folder state that the installed application left behind. This also drops the
    // program path, so it is set again before SetupFolders. With the record removed, the same
    // program then comes up as portable.
    folders::Reset();
    folders::SetExePath(W(ExePath()));
    Uninstall();
    portable.SetupFolders();
    ASSERT_TRUE(portable.IsPortable());
    portable.LoadSettings();
    portable.GetProfile().SetString(L"System", L"Startup", L"true");
    ASSERT_TRUE(portable.SaveSettings());
    // Shows that the save in portable mode did take place, so the missing flag file below is due
    // to the mode and not to a failed save.
    EXPECT_TRUE(Exists(PortableSettings("config.ini")));
    EXPECT_FALSE(Exists(PortableSettings("startup.flag")));
}

TEST_F(AppTest, PageOptionsDefaultsAndRoundTrip)
{
    auto app = StartInstalled(Current({{L"Print.Page", L"MarginTop", L"100"}, {L"Print.Page", L"Orientation", L"1"}}));
    app->LoadSettings();
    PageOptions& p = app->GetPageOptions();
    // Fills the fields with values that appear nowhere else, so each one has to be replaced by the
    // load, from the stored entry where there is one and from the default otherwise.
    p = PageOptions{1, 2, 3, 4, 5};
    app->PrinterLoadOptions();
    EXPECT_EQ(p.margin_top, 100);
    EXPECT_EQ(p.margin_bottom, 1440);
    EXPECT_EQ(p.margin_left, 1800);
    EXPECT_EQ(p.margin_right, 1800);
    EXPECT_EQ(p.orientation, 1);
    p.margin_bottom = 720;
    // Writes all five values, including the defaults that were not in the user's file before. Only
    // the bottom margin was changed in between.
    app->PrinterSaveOptions();
    CProfile& s = app->GetProfile();
    EXPECT_EQ(s.GetString(L"Print.Page", L"MarginTop", L""), L"100");
    EXPECT_EQ(s.GetString(L"Print.Page", L"MarginBottom", L""), L"720");
    EXPECT_EQ(s.GetString(L"Print.Page", L"MarginLeft", L""), L"1800");
    EXPECT_EQ(s.GetString(L"Print.Page", L"MarginRight", L""), L"1800");
    EXPECT_EQ(s.GetString(L"Print.Page", L"Orientation", L""), L"1");
}

TEST(VornAppObject, ProcessWideAccessorFollowsTheObject)
{
    // Holds only if no application object is alive, so each earlier test in the process must have
    // destroyed its own.
    EXPECT_EQ(GetVornApp(), nullptr);
    {
        CVornApp app;
        EXPECT_EQ(GetVornApp(), &app);
        // A new object reports each of these states as false until a start sets them, even though
        // no folders or settings have been loaded.
        EXPECT_FALSE(app.IsFirstStart());
        EXPECT_FALSE(app.IsMainWindowShown());
        EXPECT_FALSE(app.IsSplashCancelled());
        EXPECT_FALSE(app.IsStartupComplete());
        EXPECT_FALSE(app.IsSettingsSaveAllowed());
        app.SetSplashCancelled(true);
        EXPECT_TRUE(app.IsSplashCancelled());
    }
    // The destructor has to clear the accessor, or later callers would get a pointer to an object
    // that no longer exists.
    EXPECT_EQ(GetVornApp(), nullptr);
}
