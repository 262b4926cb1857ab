// A test server program run as a child process: started with its arguments,
// it answers "PORT <n>" on its first line once it listens; it is stopped by
// its process id when the object goes (also when a test fails), dies with its
// parent (PR_SET_PDEATHSIG) and ends when its stdin, held by the parent,
// reaches end of file. The FTP/FTPS and HTTPS fixtures run their servers
// through it.
#pragma once

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

class ServerProcess {
public:
    ServerProcess() = default;
    ~ServerProcess() { Stop(); }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Runs the program with the arguments (args[0] is passed as argv[0]) and
    // waits at most 15 s for its "PORT <n>" line. False, with the reason in
    // error() (and the line the program gave, if any), when it did not start.
    bool Start(const std::string& program, const std::vector<std::string>& args)
    {
        Stop();
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);

        int toChild[2];
        int fromChild[2];
        if (::pipe2(toChild, O_CLOEXEC) != 0)
            return Fail("pipe");
        if (::pipe2(fromChild, O_CLOEXEC) != 0) {
            ::close(toChild[0]);
            ::close(toChild[1]);
            return Fail("pipe");
        }
        const pid_t parent = ::getpid();
        const pid_t pid = ::fork();
        if (pid < 0) {
            for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]})
                ::close(fd);
            return Fail("fork");
        }
        if (pid == 0) {
            // Only async-signal-safe calls until exec.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent)
                ::_exit(127);
            ::dup2(toChild[0], 0);
            ::dup2(fromChild[1], 1);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        pid_ = pid;
        ::close(toChild[0]);
        ::close(fromChild[1]);
        stdin_ = toChild[1];
        const int out = fromChild[0];

        std::string line;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (line.find('\n') == std::string::npos) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                break;
            pollfd p{out, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
                continue;
            char buf[128];
            const ssize_t n = ::read(out, buf, sizeof buf);
            if (n <= 0)
                break;
            line.append(buf, static_cast<size_t>(n));
        }
        ::close(out);
        if (std::sscanf(line.c_str(), "PORT %d", &port_) != 1 || port_ <= 0) {
            Stop();
            return Fail("no port line: " + line);
        }
        return true;
    }

    // Ends the server: stdin closed, SIGTERM, and SIGKILL when it has not
    // ended within 5 s. Nothing when it is not running.
    void Stop()
    {
        if (stdin_ >= 0) {
            ::close(stdin_);
            stdin_ = -1;
        }
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGTERM);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        int status = 0;
        for (;;) {
            const pid_t r = ::waitpid(pid_, &status, WNOHANG);
            if (r == pid_ || (r < 0 && errno != EINTR))
                break;
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(pid_, SIGKILL);
                while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
                }
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        pid_ = -1;
        port_ = 0;
    }

    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    const std::string& error() const { return error_; }

private:
    bool Fail(const std::string& text)
    {
        error_ = text;
        return false;
    }

    std::string error_;
    pid_t pid_ = -1;
    int stdin_ = -1;
    int port_ = 0;
};

} // namespace testsupport
