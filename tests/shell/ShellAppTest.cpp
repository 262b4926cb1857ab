/*
 * Drives ShellApp through whole starts and exits inside the test process, against a host that only
 * records which steps it was asked for. The fixture first puts a temporary environment, a clock
 * moved by hand and fake UI services in place, so that InitInstance works on folders and a
 * registry of its own. The tests then compare the recorded steps, the files on disk and the stored
 * registry values with what an installed, portable, tray or installer start must leave behind.
 */
#include "shell/ShellApp.h"

#include "shell/LayoutMirror.h"
#include "shell/RecentFileList.h"
#include "shell/ShellHost.h"

#include "foundation/settings/RegistryScope.h"

#include "tests/shell/ShellTestSupport.h"

#include <sys/stat.h>

using namespace shelltest;
using testsupport::Exists;
using testsupport::FakeUiServices;

namespace {

// Each step appends a string, so one vector comparison checks both which steps ran and in which
// order. The tray question is answered but not recorded, so asking it any number of times leaves
// the expected lists unchanged.
struct RecordingHost : ShellHost {
    std::vector<std::string> calls;
    bool tray = false;
    bool agree = true;
    bool IsTrayAvailable() override { return tray; }
    void LoadTitleImage() override { calls.push_back("title"); }
    void MeasureChartTextMetrics() override { calls.push_back("metrics"); }
    bool ShowTermsOfUse() override
    {
        calls.push_back("terms");
        return agree;
    }
    void CreateManagers() override { calls.push_back("managers"); }
    void ApplyPrinterDefaults(int orientation) override { calls.push_back("printer " + std::to_string(orientation)); }
    void StartWorkers() override { calls.push_back("workers"); }
    bool ProcessCommandLine(const std::wstring& file, bool minimised) override
    {
        // The quotes keep an empty name visible: a start without a file is recorded as "open ''",
        // and a minimised one gets its suffix after the closing quote.
        calls.push_back("open '" + Utf8FromWide(file) + "'" + (minimised ? " minimised" : ""));
        return true;
    }
    void ShowMainWindow(bool minimised) override { calls.push_back(minimised ? "show minimised" : "show"); }
    void ActivateMainWindow() override { calls.push_back("activate"); }
    void OpenStartupFiles() override { calls.push_back("startup files"); }
    void SaveDefaultLayout() override { calls.push_back("default layout"); }
    void HideMainWindow() override { calls.push_back("hide"); }
    void StopWorkers() override { calls.push_back("stop workers"); }
};

class ShellAppTest : public ::testing::Test {
protected:
    ShellAppTest() : clock_(UtcMs(2024, 5, 20)), scopedClock_(clock_), scopedUi_(ui)
    {
        QtApp();
        // UtcMs fills in 12:00:00 when no hour is given, so this second makes the time 12:00:01,
        // which the first test reads back from the health record.
        clock_.Advance(1000);
        SetShellHost(&host);
    }
    // The destructor body runs before the members are destroyed, so the shell lets go of the host
    // while it still exists.
    ~ShellAppTest() override { SetShellHost(nullptr); }
    std::wstring ShowCmd()
    {
        platform::RegistryHive hive;
        LoadRegistryScope(platform::RegistryRoot::CurrentUser, hive);
        const platform::RegistryValue* v = hive.FindValue(
            L"Software\\Kestrovia\\Vorn.5 Professional\\layout.ini\\Workspace\\WindowPlacement", L"ShowCmd");
        return v ? std::to_wstring(static_cast<unsigned char>(v->data[0])) : L"<none>";
    }

    // The order of these members matters: env is built first and destroyed last, so the others
    // live inside the temporary environment, and clock_ and ui come before the scoped objects that
    // are built from them.
    ShellEnv env;
    ManualClock clock_;
    ScopedClock scopedClock_;
    FakeUiServices ui;
    ScopedUiServices scopedUi_;
    RecordingHost host;
};

} // namespace

// With the installation recorded and current settings in place, the start goes from the text
// metrics straight to the managers without asking for the terms. The "#term" argument ends up as
// the pending find text and the other argument as the file to open.
TEST_F(ShellAppTest, InstalledStartRunsItsStepsInOrderAndTheExitOnce)
{
    env.Install();
    env.WriteCurrentSettings();
    {
        // The inner scope destroys the application before the last check, which expects
        // instance.ini to be gone.
        ShellApp app;
        ASSERT_TRUE(app.InitInstance({W(env.ExePath()), L"#term", W(env.tmp / "docs/a.xhc5")}));
        EXPECT_EQ(host.calls, (std::vector<std::string>{"title", "metrics", "managers", "printer 2", "workers",
                                                        "open '" + env.tmp / "docs/a.xhc5" + "'", "show",
                                                        "activate", "startup files"}));
        EXPECT_EQ(app.GetPendingFindText(), L"#term");
        EXPECT_TRUE(app.IsStartupComplete());
        EXPECT_TRUE(app.IsSettingsSaveAllowed());
        EXPECT_TRUE(app.AreAcceleratorsActive());
        EXPECT_FALSE(app.GetProfile().IsModified());
        EXPECT_TRUE(Exists(env.Settings("instance.ini")));
        EXPECT_TRUE(Exists(env.Settings("lastalive.ini")));
        // An ordinary visible start stores no ShowCmd; the tray test below shows the case that
        // does.
        EXPECT_EQ(ShowCmd(), L"<none>");
        platform::RegistryHive hive;
        LoadRegistryScope(platform::RegistryRoot::CurrentUser, hive);
        const platform::RegistryValue* id =
            hive.FindValue(L"Software\\Kestrovia\\Vorn.5 Professional\\layout.ini\\App", L"Id");
        ASSERT_NE(id, nullptr);
        EXPECT_EQ(platform::RegistryTextFromData(id->data), kLayoutIdentity);

        EXPECT_EQ(app.ExitInstance(), 0);
        // A repeated exit reports 1, while the exit code kept from the first call stays 0.
        EXPECT_EQ(app.ExitInstance(), 1);
        EXPECT_EQ(app.GetExitCode(), 0);
        EXPECT_EQ(host.calls.back(), "stop workers");
        CProfile record;
        ASSERT_TRUE(record.Load(W(env.Settings("lastalive.ini"))));
        EXPECT_EQ(record.GetString(L"LastAlive", L"LastStatus", L""), L"ExIn|ApExIn");
        EXPECT_EQ(record.GetString(L"LastAlive", L"Shutdown", L""), L"2024/05/20 12:00:01");
    }
    EXPECT_FALSE(Exists(env.Settings("instance.ini")));
}

// Runs the same "/Tasktray" start twice. Without a tray the window is shown minimised and stays
// reachable; with one it is shown minimised, then hidden, and ShowCmd is stored as 0.
TEST_F(ShellAppTest, TrayStartHidesOnlyWhenATrayCanBeShown)
{
    env.Install();
    env.WriteCurrentSettings();
    for (bool tray : {false, true}) {
        // Both passes share one host, so without this the counts of the second pass would include
        // the calls of the first.
        host.calls.clear();
        host.tray = tray;
        ShellApp app;
        ASSERT_TRUE(app.InitInstance({W(env.ExePath()), L"/Tasktray"}));
        EXPECT_EQ(app.IsStartHidden(), tray);
        EXPECT_EQ(app.IsStartMinimised(), !tray);
        EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "show minimised"), 1);
        EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "hide"), tray ? 1 : 0);
        EXPECT_EQ(ShowCmd(), tray ? L"0" : L"<none>");
        app.ExitInstance();
        // Resets the registry layout before the next pass, so that its ShowCmd check does not
        // depend on this one.
        ResetRegistryLayout();
    }
}

TEST_F(ShellAppTest, PortableFirstStartAsksForTheTermsInsteadOfTheHealthCheck)
{
    host.agree = false;
    {
        ShellApp app;
        EXPECT_FALSE(app.InitInstance({W(env.ExePath())}));
        // The exit is called after a failed start too, which is why the list below ends with "stop
        // workers" although "workers" was never recorded.
        app.ExitInstance();
    }
    EXPECT_EQ(host.calls, (std::vector<std::string>{"title", "metrics", "terms", "stop workers"}));
    EXPECT_FALSE(Exists(env.tmp / "prog/UserSetting/lastalive.ini"));

    // The second start uses the same folders as the refused one, which shows that a refusal does
    // not block a later consent.
    host.calls.clear();
    host.agree = true;
    ShellApp app;
    ASSERT_TRUE(app.InitInstance({W(env.ExePath())}));
    // Consent is stored as the program name followed by its version, not as a plain yes.
    EXPECT_EQ(app.GetProfile().GetString(L"System", L"EULA", L""), L"Vorn.5 Professional 5.10.4.5");
    EXPECT_FALSE(Exists(env.tmp / "prog/UserSetting/lastalive.ini"));
}

// Files of the settings folder that an earlier version left readable by
// others (the recycle bin, older logs, ...) are the owner's alone once the
// start holds the folder, before any of them is written again.
TEST_F(ShellAppTest, FilesAnEarlierVersionLeftReadableAreNarrowedAtTheStart)
{
    env.Install();
    env.WriteCurrentSettings();
    // The list mixes files directly in the settings folder with files one level down, one of them
    // with a space and Japanese letters in its name.
    const char* files[] = {"recycler", "filter.xml", "log/app_3.log", "crash/crash_20240101.zip",
                           "unsaved/00 メモ.xhc5"};
    for (const char* folder : {"log", "crash", "unsaved"})
        ::mkdir(env.Settings(folder).c_str(), 0700);
    for (const char* file : files) {
        testsupport::WriteFile(env.Settings(file), "older text");
        // An explicit chmod is not subject to the umask, so the files really start out as 0644
        // whatever the environment of the test run.
        ASSERT_EQ(::chmod(env.Settings(file).c_str(), 0644), 0);
    }
    ShellApp app;
    ASSERT_TRUE(app.InitInstance({W(env.ExePath())}));
    for (const char* file : files) {
        struct stat st {};
        ASSERT_EQ(::stat(env.Settings(file).c_str(), &st), 0) << file;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << file;
        // Narrowing may change the mode only; a file that was recreated or truncated would fail
        // here.
        EXPECT_EQ(testsupport::ReadFile(env.Settings(file)), "older text") << file;
    }
    app.ExitInstance();
}

// Each switch does its work inside InitInstance, which then returns false although nothing failed.
// The host must not have been called by then, so no window, manager or worker comes into being.
TEST_F(ShellAppTest, InstallAndUninstallSwitchesEndTheStart)
{
    {
        ShellApp app;
        EXPECT_FALSE(app.InitInstance({W(env.ExePath()), L"/Install"}));
    }
    std::wstring record;
    // This is the same key and value that ShellEnv::Install writes by hand for the other tests,
    // and it holds the path of the program that was started.
    ASSERT_TRUE(ReadRegistryStringHklm(kInstallKey, record, kInstallValue));
    EXPECT_EQ(record, W(env.ExePath()));
    EXPECT_TRUE(Exists(env.tmp / "data/applications/vorn5.desktop"));
    EXPECT_TRUE(host.calls.empty());
    // The installer's run makes no folders: neither the portable ones beside
    // the program (with a log in them) nor the settings folder.
    for (const char* folder : {"prog/UserSetting", "prog/UserData", "config/Vorn5"})
        EXPECT_FALSE(Exists(env.tmp / folder)) << folder;
    {
        ShellApp app;
        EXPECT_FALSE(app.InitInstance({W(env.ExePath()), L"/Uninstall"}));
    }
    EXPECT_FALSE(Exists(env.tmp / "data/applications/vorn5.desktop"));
    for (const char* folder : {"prog/UserSetting", "prog/UserData", "config/Vorn5"})
        EXPECT_FALSE(Exists(env.tmp / folder)) << folder;
    // The read itself has to fail: an uninstall removes the value and does not just empty it.
    EXPECT_FALSE(ReadRegistryStringHklm(kInstallKey, record, kInstallValue));
}

TEST_F(ShellAppTest, TheRecentFileListComesFromMruIniAndGoesBackAtTheExit)
{
    env.Install();
    env.WriteCurrentSettings();
    const std::wstring mru = W(env.Settings("mru.ini"));
    {
        CProfile store;
        // Save is called without a path below, so the file name has to be set first.
        store.SetFileName(mru);
        store.SetString(L"Recent File List", L"File1", L"/docs/b.xhc5");
        store.SetString(L"Recent File List", L"File2", L"/docs/a.xhc5");
        ASSERT_TRUE(store.Save());
    }
    {
        ShellApp app;
        // There is no list before InitInstance has run, so callers get a null pointer until then.
        EXPECT_EQ(app.GetRecentFiles(), nullptr);
        ASSERT_TRUE(app.InitInstance({W(env.ExePath())}));
        ASSERT_NE(app.GetRecentFiles(), nullptr);
        EXPECT_EQ(app.GetRecentFiles()->Entries(), (std::vector<std::wstring>{L"/docs/b.xhc5", L"/docs/a.xhc5"}));
        // A new entry goes to the front: b, a becomes c, b, a, so after the exit File1 holds c and
        // File3 holds a.
        app.GetRecentFiles()->Add(L"/docs/c.xhc5");
        app.ExitInstance();
    }
    CProfile store;
    ASSERT_TRUE(store.Load(mru));
    EXPECT_EQ(store.GetString(L"Recent File List", L"File1", L""), L"/docs/c.xhc5");
    EXPECT_EQ(store.GetString(L"Recent File List", L"File3", L""), L"/docs/a.xhc5");
}
