// The save worker (tests/document/worker/SaveWorker.cpp): a second program
// on the same task files, started with its arguments and waited for. The
// test target names it through VORN_SAVE_WORKER.
#pragma once

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern char** environ;

namespace testsupport {

// Starts the save worker with the arguments; its process id, -1 on failure.
inline pid_t StartSaveWorker(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    std::string program = VORN_SAVE_WORKER;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (std::string& arg : copies)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    return pid;
}

// Waits for the child: its exit code, 128 + the signal that ended it, or -1.
inline int WaitForExit(pid_t pid)
{
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace testsupport
