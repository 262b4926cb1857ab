// The program itself (shell/main.cpp, built as build/shell/vorn), started as
// the start-up benchmark starts it: its measuring hook VORN_QUIT_AFTER_IDLE
// ends a settled program, never one with unsaved changes. The installer's
// switches run without a display.
#include "tests/document/TaskFileWriting.h"
#include "tests/shell/ShellTestSupport.h"

#include <fcntl.h>
#include <spawn.h>

#include <filesystem>

using namespace shelltest;

namespace {

#ifdef VORN_PROGRAM
// Starts the program on `plan`, offscreen, with the hook set; its stderr
// goes to `errPath`. The process id, or -1.
pid_t StartProgram(const std::string& plan, const std::string& errPath)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::string program = VORN_PROGRAM;
    std::string file = plan;
    char* argv[] = {program.data(), file.data(), nullptr};
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    env.emplace_back("QT_QPA_PLATFORM=offscreen");
    env.emplace_back("VORN_QUIT_AFTER_IDLE=3");
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    const int started = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return started == 0 ? pid : -1;
}

// Runs the program at `program` with the one argument and no display at all
// (no X, no Wayland, no platform named); its stderr goes to `errPath`. The
// exit code, or -1.
int RunWithoutDisplay(const std::string& program, const std::string& argument, const std::string& errPath)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::string path = program;
    std::string arg = argument;
    char* argv[] = {path.data(), arg.data(), nullptr};
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("WAYLAND_DISPLAY=", 0) != 0 &&
            entry.rfind("QT_QPA_PLATFORM=", 0) != 0)
            env.push_back(entry);
    }
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    const int started = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return started == 0 ? WaitWorker(pid, 60000) : -1;
}

bool Contains(const std::string& path, const std::string& text)
{
    return testsupport::Exists(path) && testsupport::ReadFile(path).find(text) != std::string::npos;
}
#endif

} // namespace

// With nothing changed the hook ends the settled program and reports it; a
// file with unsaved changes (here one never saved that the last session
// kept) keeps the program running, which says so, and its tasks are kept
// again when the program is then ended by SIGTERM.
TEST(QuitAfterIdle, EndsASettledProgramButNoneWithUnsavedChanges)
{
#ifndef VORN_PROGRAM
    GTEST_SKIP() << "the program is built only with the GUI";
#else
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "a file is changed" : "nothing is changed");
        ShellEnv env;
        env.Install(VORN_PROGRAM);
        env.WriteCurrentSettings();
        const std::string plan = env.tmp / "docs/plan.xhc5";
        testsupport::WriteTaskFile(W(plan), {L"one"});
        const std::string kept = env.Settings("unsaved/00 メモ.xhc5");
        if (changed) {
            ::mkdir(env.Settings("unsaved").c_str(), 0700);
            testsupport::WriteTaskFile(W(kept), {L"typed"});
        }
        const std::string err = env.tmp / "stderr.txt";
        const pid_t pid = StartProgram(plan, err);
        ASSERT_GT(pid, 0);
        if (!changed) {
            EXPECT_EQ(WaitWorker(pid, 60000), 0);
            EXPECT_TRUE(Contains(err, "vorn-settled ")) << testsupport::ReadFile(err);
            continue;
        }
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!Contains(err, "vorn-not-ended") && !Contains(err, "vorn-settled") &&
               std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_TRUE(Contains(err, "vorn-not-ended 1 changed file")) << testsupport::ReadFile(err);
        EXPECT_FALSE(Contains(err, "vorn-settled")) << testsupport::ReadFile(err);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        int status = 0;
        EXPECT_EQ(::waitpid(pid, &status, WNOHANG), 0) << "the program ended with a changed file";
        ::kill(pid, SIGTERM);
        EXPECT_EQ(WaitWorker(pid, 60000), 0);
        CTaskFile file;
        ASSERT_TRUE(testsupport::ReadTaskFile(W(kept), file)) << "the tasks were not kept again";
        EXPECT_EQ(testsupport::TaskNames(file.root.get()), std::vector<std::wstring>{L"typed"});
    }
#endif
}

// "/Install" and "/Uninstall" from an installer's script, where no display
// is: the record and the desktop files are written and removed, and no
// folder appears beside the program (no portable settings, no data folder,
// no log) or in the settings place.
TEST(InstallerSwitches, RunWithoutADisplayAndMakeNoFolders)
{
#ifndef VORN_PROGRAM
    GTEST_SKIP() << "the program is built only with the GUI";
#else
    ShellEnv env;
    const std::string program = env.ExePath();
    // The program at a path of the test's own: a second name when the file
    // system allows, else a copy.
    std::error_code linked;
    std::filesystem::create_hard_link(VORN_PROGRAM, program, linked);
    if (linked)
        std::filesystem::copy_file(VORN_PROGRAM, program);
    const std::string err = env.tmp / "stderr.txt";

    EXPECT_EQ(RunWithoutDisplay(program, "/Install", err), 0) << testsupport::ReadFile(err);
    std::wstring record;
    ASSERT_TRUE(ReadRegistryStringHklm(kInstallKey, record, kInstallValue));
    EXPECT_EQ(record, W(program));
    EXPECT_TRUE(testsupport::Exists(env.tmp / "data/applications/vorn5.desktop"));
    for (const char* folder : {"prog/UserSetting", "prog/UserData", "config/Vorn5"})
        EXPECT_FALSE(testsupport::Exists(env.tmp / folder)) << folder;

    EXPECT_EQ(RunWithoutDisplay(program, "/Uninstall", err), 0) << testsupport::ReadFile(err);
    EXPECT_FALSE(ReadRegistryStringHklm(kInstallKey, record, kInstallValue));
    EXPECT_FALSE(testsupport::Exists(env.tmp / "data/applications/vorn5.desktop"));
    for (const char* folder : {"prog/UserSetting", "prog/UserData", "config/Vorn5"})
        EXPECT_FALSE(testsupport::Exists(env.tmp / folder)) << folder;
    std::filesystem::remove(program);
#endif
}
