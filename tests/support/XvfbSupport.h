// An Xvfb of the test's or benchmark's own: started on a free display (or
// on the one asked for), listening on its local socket only, its output
// dropped and in a session of its own, so that a signal meant for the run
// reaches it only through its owner.
#pragma once

#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

// Starts Xvfb with one screen of `screen` ("1600x1000x24") on `display`
// (":71"), or on a free display when it is empty, and waits until it takes
// connections. Its display name (":N"), or "" when it did not start; `pid`
// is its process id while it runs, else -1.
inline std::string StartXvfb(const std::string& screen, pid_t& pid, const std::string& display = "")
{
    pid = -1;
    int ready[2];
    if (::pipe(ready) != 0)
        return "";
    pid = ::fork();
    if (pid < 0) {
        ::close(ready[0]);
        ::close(ready[1]);
        return "";
    }
    if (pid == 0) {
        ::close(ready[0]);
        const int devNull = ::open("/dev/null", O_RDWR);
        ::dup2(devNull, 1);
        ::dup2(devNull, 2);
        ::setsid();
        const std::string fd = std::to_string(ready[1]);
        if (display.empty())
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                     static_cast<char*>(nullptr));
        else
            ::execlp("Xvfb", "Xvfb", display.c_str(), "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
                     "-nolisten", "tcp", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(ready[1]);
    // The server writes its display number once it takes connections.
    std::string number;
    char c = 0;
    while (::read(ready[0], &c, 1) == 1 && c != '\n')
        number += c;
    ::close(ready[0]);
    if (number.empty()) {
        int status = 0;
        ::kill(pid, SIGTERM);
        ::waitpid(pid, &status, 0);
        pid = -1;
        return "";
    }
    return ":" + number;
}

} // namespace testsupport
