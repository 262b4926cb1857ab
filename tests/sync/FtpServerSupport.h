// A real FTP or FTPS server on a free loopback port for the transfer tests
// and benchmarks: Debian's pyftpdlib run by /usr/bin/python3 with
// tests/sync/FtpTestServer.py, serving a temporary folder. TLS certificates
// come from throw-away certificate authorities made once per process with the
// openssl command.
//
// The server is stopped by its process id when the object goes (also when a
// test fails). It cannot outlive the test program either: it dies with its
// parent (PR_SET_PDEATHSIG) and ends when its stdin, held by the parent,
// reaches end of file.
//
// No GoogleTest in here, so that benchmarks can use it: failures come back as
// false with a text in error().
#pragma once

#include "tests/support/TestSupport.h"
#include "tests/sync/ServerProcessSupport.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef VORN_FTP_TEST_SERVER
#error "VORN_FTP_TEST_SERVER must name tests/sync/FtpTestServer.py"
#endif

namespace testsupport {

inline constexpr const char* kPython = "/usr/bin/python3";

// Runs a program to its end; true when it exits with 0. Output is dropped.
inline bool RunQuiet(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return false;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Certificates for the TLS servers, made once per process:
// - ca.pem: the trusted authority (the tests pass it as the CA file);
// - server.pem/.key: signed by it for 127.0.0.1 and localhost;
// - wronghost.pem/.key: signed by it for another name only;
// - rogue.pem/.key: for 127.0.0.1 and localhost, signed by an authority
//   nobody trusts.
class TestCertificates {
public:
    static TestCertificates& Get()
    {
        static TestCertificates certificates;
        return certificates;
    }
    bool ok() const { return ok_; }
    std::string CaFile() const { return dir_.file("ca.pem"); }
    std::string Cert(const std::string& name) const { return dir_.file(name + ".pem"); }
    std::string Key(const std::string& name) const { return dir_.file(name + ".key"); }

private:
    TestCertificates() { ok_ = MakeAuthority("ca") && MakeAuthority("rogueca") && MakeAll(); }

    bool MakeAuthority(const std::string& name)
    {
        return RunQuiet({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                         "-nodes", "-days", "2", "-subj", "/CN=Vorn Test " + name, "-keyout", Key(name), "-out",
                         Cert(name)});
    }

    bool MakeServer(const std::string& name, const std::string& authority, const std::string& altNames)
    {
        const std::string ext = dir_.file(name + ".ext");
        WriteFile(ext, "subjectAltName=" + altNames + "\nbasicConstraints=CA:FALSE\n"
                       "keyUsage=digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n");
        const std::string csr = dir_.file(name + ".csr");
        return RunQuiet({"openssl", "req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                         "-nodes", "-subj", "/CN=" + name, "-keyout", Key(name), "-out", csr}) &&
               RunQuiet({"openssl", "x509", "-req", "-in", csr, "-CA", Cert(authority), "-CAkey", Key(authority),
                         "-CAcreateserial", "-days", "2", "-extfile", ext, "-out", Cert(name)});
    }

    bool MakeAll()
    {
        return MakeServer("server", "ca", "IP:127.0.0.1,DNS:localhost") &&
               MakeServer("wronghost", "ca", "DNS:wrong.example") &&
               MakeServer("rogue", "rogueca", "IP:127.0.0.1,DNS:localhost");
    }

    TempDir dir_;
    bool ok_ = false;
};

class FtpTestServer {
public:
    enum class Tls { None, Trusted, WrongHost, Untrusted };

    struct Options {
        Tls tls = Tls::None;
        // Logins with full rights on the served folder.
        std::vector<std::pair<std::string, std::string>> accounts = {{"vorn", "secret"}};
        // A download of a file of this name sends 64 KiB and then stalls.
        std::string stall_name;
        // A download of a file of this name sends 64 KiB and then ends as
        // if the file were complete.
        std::string cut_name;
        // An upload to a file whose name begins with this text stores 64 KiB
        // and then stops reading (the client's bytes pile up unread).
        std::string stall_upload_prefix;
        // The bytes such an upload stores before it stalls.
        size_t stall_upload_after = 64 * 1024;
        // The server does not know the SIZE command.
        bool no_size = false;
        // A listing of a folder is never answered.
        bool stall_list = false;
    };

    FtpTestServer() = default;
    ~FtpTestServer() { Stop(); }
    FtpTestServer(const FtpTestServer&) = delete;
    FtpTestServer& operator=(const FtpTestServer&) = delete;

    // Starts the server and waits (at most 15 s) until it listens.
    bool Start(const Options& options)
    {
        Stop();
        options_ = options;
        root_ = root_dir_.path();
        std::vector<std::string> args = {kPython, VORN_FTP_TEST_SERVER, "--root", root_};
        for (const auto& [user, password] : options.accounts) {
            args.insert(args.end(), {"--account", user, password});
        }
        if (options.tls != Tls::None) {
            TestCertificates& certs = TestCertificates::Get();
            if (!certs.ok())
                return Fail("the openssl command could not make the test certificates");
            const char* name = options.tls == Tls::Trusted     ? "server"
                               : options.tls == Tls::WrongHost ? "wronghost"
                                                               : "rogue";
            args.insert(args.end(), {"--cert", certs.Cert(name), "--key", certs.Key(name)});
        }
        if (!options.stall_name.empty())
            args.insert(args.end(), {"--stall", options.stall_name});
        if (!options.cut_name.empty())
            args.insert(args.end(), {"--cut", options.cut_name});
        if (!options.stall_upload_prefix.empty())
            args.insert(args.end(), {"--stall-upload", options.stall_upload_prefix, "--stall-upload-after",
                                     std::to_string(options.stall_upload_after)});
        if (options.no_size)
            args.push_back("--no-size");
        if (options.stall_list)
            args.push_back("--stall-list");
        if (!process_.Start(kPython, args)) {
            error_ = "the FTP test server did not start (is python3-pyftpdlib installed?): " + process_.error();
            return false;
        }
        return true;
    }

    // Ends the server by its process id. Nothing when it is not running.
    void Stop() { process_.Stop(); }

    int port() const { return process_.port(); }
    pid_t pid() const { return process_.pid(); }
    bool tls() const { return options_.tls != Tls::None; }
    const std::string& user() const { return options_.accounts.front().first; }
    const std::string& password() const { return options_.accounts.front().second; }
    // The served folder (the server's "/") and a path in it (UTF-8 name).
    const std::string& root() const { return root_; }
    std::string file(const std::string& name) const { return root_ + "/" + name; }
    const std::string& error() const { return error_; }

private:
    bool Fail(const std::string& text)
    {
        error_ = text;
        return false;
    }

    TempDir root_dir_;
    Options options_;
    std::string root_;
    std::string error_;
    ServerProcess process_;
};

} // namespace testsupport
