// A real HTTPS server on a free loopback port for the connection-query
// tests: Debian's /usr/bin/python3 running tests/sync/HttpsTestServer.py
// (http.server with ssl) that answers 401 until Basic credentials come.
// Certificates are the FTP fixture's throw-away ones (TestCertificates): the
// tests trust its authority through the CA-file setting; "rogue" is signed by
// an authority nobody trusts.
//
// The server is stopped by its process id when the object goes (also when a
// test fails); it also dies with its parent (PR_SET_PDEATHSIG) and ends when
// its stdin, held by the parent, reaches end of file.
#pragma once

#include "tests/support/TestSupport.h"
#include "tests/sync/FtpServerSupport.h"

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

#ifndef VORN_HTTPS_TEST_SERVER
#error "VORN_HTTPS_TEST_SERVER must name tests/sync/HttpsTestServer.py"
#endif

namespace testsupport {

class HttpsTestServer {
public:
    HttpsTestServer() = default;
    ~HttpsTestServer() { Stop(); }
    HttpsTestServer(const HttpsTestServer&) = delete;
    HttpsTestServer& operator=(const HttpsTestServer&) = delete;

    // Starts the server with the trusted certificate (or the rogue one) and
    // waits (at most 15 s) until it listens.
    bool Start(const std::string& user, const std::string& password, bool rogue = false)
    {
        Stop();
        TestCertificates& certs = TestCertificates::Get();
        if (!certs.ok())
            return Fail("the openssl command could not make the test certificates");
        const std::string name = rogue ? "rogue" : "server";
        std::vector<std::string> args = {kPython, VORN_HTTPS_TEST_SERVER, "--cert", certs.Cert(name),
                                         "--key", certs.Key(name), "--user", user, "--password", password,
                                         "--replies", dir_.path(), "--log", LogPath()};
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
            ::execv(kPython, argv.data());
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
            return Fail("the HTTPS test server did not start: " + line);
        }
        return true;
    }

    // Ends the server by its process id: stdin closed, SIGTERM, SIGKILL after
    // 5 s. Nothing when it is not running.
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

    // The body served for an id (the file <id>.json).
    void SetReply(const std::string& id, const std::string& body) { WriteFile(dir_.file(id + ".json"), body); }
    // The paths of the authorised requests so far, one a line.
    std::string RequestLog() const
    {
        return Exists(LogPath()) ? ReadFile(LogPath()) : std::string();
    }
    std::string BaseUrl(const std::string& prefix) const
    {
        return "https://127.0.0.1:" + std::to_string(port_) + "/" + prefix + "/";
    }
    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    const std::string& error() const { return error_; }

private:
    std::string LogPath() const { return dir_.file("requests.log"); }
    bool Fail(const std::string& text)
    {
        error_ = text;
        return false;
    }

    TempDir dir_;
    std::string error_;
    pid_t pid_ = -1;
    int stdin_ = -1;
    int port_ = 0;
};

} // namespace testsupport
