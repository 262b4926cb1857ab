// The real program (build/shell/vorn) started as a user's first start:
// HOME and the XDG folders of its own under a scratch folder, installed (the
// machine scope of the registry names the program, so its settings live in
// those folders), TZ unset as on a desktop, a plan file on its command line,
// what it writes to stderr kept in a file of its home.
// The benchmarks that start the program share it.
#pragma once

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace bench {

class UserProgram {
public:
    UserProgram() = default;
    UserProgram(const UserProgram&) = delete;
    UserProgram& operator=(const UserProgram&) = delete;
    ~UserProgram() { RemoveHome(); }

    // Starts `program` on `file` with its home in `home` (made here when it
    // is new; a home of an earlier start is a returning user's) and the
    // variables of `environment` set on top; stderr is kept for Output().
    // The home is removed with this object (RemoveHome).
    bool Start(const std::string& program, const std::string& file, const std::string& home,
               const std::vector<std::pair<std::string, std::string>>& environment)
    {
        home_ = home;
        for (const char* name : kFolders)
            if (std::system(("mkdir -p -m 700 '" + home + "/" + name + "'").c_str()) != 0)
                return false;
        if (FILE* registry = std::fopen((home + "/VORN_REGISTRY_DIR/registry-machine.ini").c_str(), "w")) {
            std::fprintf(registry, "[Software\\\\Kestrovia\\\\Vorn.5]\nInstallLocation:sz=%s\n", program.c_str());
            std::fclose(registry);
        }
        const int output = ::open((home + "/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (output < 0)
            return false;
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        started_ms_ = static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
        pid_ = ::fork();
        if (pid_ < 0) {
            ::close(output);
            return false;
        }
        if (pid_ == 0) {
            ::dup2(output, 2);
            ::close(output);
            ::setenv("HOME", home.c_str(), 1);
            for (const char* name : kFolders)
                ::setenv(name, (home + "/" + name).c_str(), 1);
            ::unsetenv("TZ");
            ::unsetenv("QT_QPA_PLATFORM");
            for (const auto& [name, value] : environment)
                ::setenv(name.c_str(), value.c_str(), 1);
            ::execl(program.c_str(), program.c_str(), file.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(output);
        return true;
    }

    pid_t Pid() const { return pid_; }
    // The moment of the start (CLOCK_MONOTONIC, ms).
    double StartedMs() const { return started_ms_; }

    // The peak resident memory so far in kB (VmHWM), 0 when unknown.
    long PeakKb() const
    {
        long kb = 0;
        if (FILE* status = std::fopen(("/proc/" + std::to_string(pid_) + "/status").c_str(), "r")) {
            char line[256];
            while (std::fgets(line, sizeof line, status))
                if (std::sscanf(line, "VmHWM: %ld", &kb) == 1)
                    break;
            std::fclose(status);
        }
        return kb;
    }

    // Waits for the program's own end and gives what it wrote to stderr. A
    // program that refuses the measuring end (a changed file) is killed: its
    // settings and files are this run's own.
    std::string Output()
    {
        while (pid_ > 0) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_)
                pid_ = -1;
            else if (StderrText().find("vorn-not-ended") != std::string::npos)
                Reap();
            else
                ::usleep(5000);
        }
        return StderrText();
    }

    // Asks the program to end as a logout does (SIGTERM) and waits up to
    // `waitMs` for it; true when it ended by itself, else it is killed.
    bool End(int waitMs)
    {
        if (pid_ <= 0)
            return true;
        ::kill(pid_, SIGTERM);
        for (int waited = 0; waited < waitMs; waited += 10) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return true;
            }
            ::usleep(10000);
        }
        Reap();
        return false;
    }

    // Ends the program at once (nothing is saved).
    void Kill() { Reap(); }

    // The home folder stays when this object goes (a later start uses it).
    void KeepHome() { home_.clear(); }

    // The program ended; its home folder removed.
    void RemoveHome()
    {
        Reap();
        if (!home_.empty() && std::system(("rm -rf '" + home_ + "'").c_str()) != 0)
            std::fprintf(stderr, "could not remove %s\n", home_.c_str());
        home_.clear();
    }

private:
    std::string StderrText() const
    {
        std::string output;
        if (FILE* file = std::fopen((home_ + "/stderr.txt").c_str(), "r")) {
            char buffer[4096];
            for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
                output.append(buffer, n);
            std::fclose(file);
        }
        return output;
    }

    // Kills the program when it still runs and collects its end.
    void Reap()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
        pid_ = -1;
    }

    static constexpr const char* kFolders[] = {"XDG_DATA_HOME",     "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                                               "XDG_DOCUMENTS_DIR", "XDG_RUNTIME_DIR", "VORN_REGISTRY_DIR"};
    pid_t pid_ = -1;
    double started_ms_ = 0;
    std::string home_;
};

} // namespace bench
