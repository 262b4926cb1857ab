// Shared pieces of the shell tests: a temporary user environment (XDG
// folders, runtime folder, registry stand-in) with the program installed at
// a path of its own, a Qt core application for the local sockets, and the
// helpers that start the instance worker and wait for it.
#pragma once

#include "shell/LastAlive.h"

#include "foundation/app/AppFolders.h"
#include "foundation/app/VornApp.h"
#include "foundation/base/Clock.h"
#include "foundation/io/FileApi.h"
#include "foundation/io/Paths.h"
#include "foundation/settings/Profile.h"
#include "foundation/settings/RegistryHelpers.h"
#include "foundation/text/Unicode.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <chrono>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace shelltest {

using testsupport::EnvOverride;
using testsupport::TempDir;

inline std::wstring W(const std::string& s) { return WidePath(s); }

// One Qt core application for the whole test program.
inline QCoreApplication& QtApp()
{
    static int argc = 1;
    static char name[] = "shell_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return *app;
}

// Runs the Qt event loop until the condition holds or the time is up.
template <class Condition>
bool PumpUntil(Condition done, int timeoutMs = 5000)
{
    QtApp();
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

inline int64_t UtcMs(int y, int mo, int d, int h = 12, int mi = 0, int s = 0)
{
    struct tm t {};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = s;
    return static_cast<int64_t>(::timegm(&t)) * 1000;
}

// A user environment below one temporary folder; the program "installed" at
// prog/vorn (in-process tests) or at the worker's path (process tests).
class ShellEnv {
public:
    ShellEnv()
        : home_("HOME", tmp / "home"), config_("XDG_CONFIG_HOME", tmp / "config"),
          data_("XDG_DATA_HOME", tmp / "data"), state_("XDG_STATE_HOME", tmp / "state"),
          docs_("XDG_DOCUMENTS_DIR", tmp / "docs"),
          runtime_("XDG_RUNTIME_DIR", tmp / "runtime"), registry_("VORN_REGISTRY_DIR", tmp / "registry"),
          tz_("TZ", std::string("UTC"))
    {
        ::tzset();
        for (const char* d : {"home", "config", "data", "state", "docs", "runtime", "registry", "prog"})
            ::mkdir((tmp / d).c_str(), 0700);
        folders::Reset();
        folders::SetExePath(W(ExePath()));
        VornApp::SetSleepForTests([](uint32_t) {});
        ResetHealthStateForTests();
    }
    ~ShellEnv()
    {
        VornApp::SetSleepForTests(nullptr);
        ResetHealthStateForTests();
        folders::Reset();
        SetProfileProgramFolder(L"");
        ::tzset();
    }

    std::string ExePath() const { return tmp / "prog/vorn"; }
    std::string Settings(const std::string& name = "") const { return tmp / ("config/Vorn5/" + name); }
    void Install(const std::string& exe)
    {
        ASSERT_TRUE(WriteRegistryString(kInstallKey, W(exe), kInstallValue, platform::RegistryRoot::LocalMachine));
    }
    void Install() { Install(ExePath()); }

    // A user settings file of the running build (no first start, no update).
    void WriteCurrentSettings(const std::vector<std::pair<std::wstring, std::pair<std::wstring, std::wstring>>>& more = {})
    {
        ::mkdir(Settings().c_str(), 0700);
        CProfile p;
        p.SetString(L"~terminator", L"check", L"true");
        p.SetString(L"System", L"BuildNumber", L"26836");
        p.SetString(L"System", L"Name", L"Vorn.5 Professional");
        p.SetString(L"AutoUpdateCheck", L"Enable", L"false");
        for (const auto& [s, kv] : more)
            p.SetString(s, kv.first, kv.second);
        ASSERT_TRUE(p.Save(W(Settings("config.ini"))));
    }

    TempDir tmp;

private:
    EnvOverride home_, config_, data_, state_, docs_, runtime_, registry_, tz_;
};

// ---- processes -------------------------------------------------------------------

// Starts the worker with the arguments and extra environment entries; the
// process id, or -1.
inline pid_t StartWorker(const std::vector<std::string>& arguments,
                         const std::map<std::string, std::string>& extraEnv = {},
                         const std::string& program = VORN_INSTANCE_WORKER)
{
    std::vector<std::string> args{program};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    for (const auto& [k, v] : extraEnv)
        env.push_back(k + "=" + v);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawn(&pid, args[0].c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    return pid;
}

// The exit code (128 + signal for a killed process), or -1 on time-out (the
// process is then killed).
inline int WaitWorker(pid_t pid, int timeoutMs = 20000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int status = 0;
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (r < 0)
            return -1;
        if (std::chrono::steady_clock::now() > end) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

inline bool WaitForFile(const std::string& path, int timeoutMs = 20000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!testsupport::Exists(path)) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// The instance worker installed (its path recorded as the installation's) with
// a settings file of the running build; its first instance writes to Out().
class InstanceProcessTest : public ::testing::Test {
protected:
    InstanceProcessTest()
    {
        // The worker runs installed. The record is written here: "/Install"
        // would start the worker portable first, making its folders beside
        // it, in the test's working folder.
        env.Install(VORN_INSTANCE_WORKER);
        env.WriteCurrentSettings();
    }
    std::string Out() const { return env.tmp / "out.txt"; }
    pid_t StartFirst(std::map<std::string, std::string> extra = {})
    {
        extra["VORN_WORKER_OUT"] = Out();
        const pid_t pid = StartWorker({}, extra);
        EXPECT_GT(pid, 0);
        EXPECT_TRUE(WaitForFile(Out() + ".ready"));
        return pid;
    }
    ShellEnv env;
};

} // namespace shelltest
