// A real HTTPS server on a free loopback port for the connection-query and
// update-check tests: Debian's /usr/bin/python3 running
// tests/sync/HttpsTestServer.py (http.server with ssl) that answers 401 until
// Basic credentials come (the update route needs none).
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
#include "tests/sync/ServerProcessSupport.h"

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
        if (!process_.Start(kPython, args))
            return Fail("the HTTPS test server did not start: " + process_.error());
        return true;
    }

    // Ends the server by its process id. Nothing when it is not running.
    void Stop() { process_.Stop(); }

    // The body served for an id (the file <id>.json).
    void SetReply(const std::string& id, const std::string& body) { WriteFile(dir_.file(id + ".json"), body); }
    // The update information served to an agent (the file update-<agent>.ini).
    void SetUpdateReply(const std::string& agent, const std::string& body)
    {
        WriteFile(dir_.file("update-" + agent + ".ini"), body);
    }
    // The paths of the authorised requests so far, one a line.
    std::string RequestLog() const
    {
        return Exists(LogPath()) ? ReadFile(LogPath()) : std::string();
    }
    std::string BaseUrl(const std::string& prefix) const
    {
        return "https://127.0.0.1:" + std::to_string(port()) + "/" + prefix + "/";
    }
    // "https://127.0.0.1:<port>", or with a first path segment.
    std::string Origin(const std::string& segment = std::string()) const
    {
        std::string origin = "https://127.0.0.1:" + std::to_string(port());
        return segment.empty() ? origin : origin + "/" + segment;
    }
    int port() const { return process_.port(); }
    pid_t pid() const { return process_.pid(); }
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
    ServerProcess process_;
};

} // namespace testsupport
