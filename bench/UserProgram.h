// The real program (build/shell/vorn) started as a user's first start:
// HOME and the XDG folders of its own under a scratch folder, installed (the
// machine scope of the registry names the program, so its settings live in
// those folders), TZ unset as on a desktop, a plan file on its command line
// (or none), what it writes to stderr kept in a file of its home; its
// resident memory and CPU time read from /proc.
// The benchmarks that start the program share it.
#pragma once

#include <cmath>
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

// A fresh folder "<prefix>-XXXXXX" in /dev/shm when there is one, else in
// /tmp; empty when none could be made.
inline std::string ScratchFolder(const char* prefix)
{
    std::string tmpl = std::string(::access("/dev/shm", W_OK) == 0 ? "/dev/shm/" : "/tmp/") + prefix + "-XXXXXX";
    return ::mkdtemp(tmpl.data()) ? tmpl : std::string();
}

// Removes a scratch folder and all it holds.
inline void RemoveFolder(const std::string& folder)
{
    if (folder.size() > 8 && std::system(("rm -rf '" + folder + "'").c_str()) != 0)
        std::fprintf(stderr, "could not remove %s\n", folder.c_str());
}

// The program to start: `built` (the build's own), or the one
// VORN_BENCH_PROGRAM in the environment names (a copy of another build kept
// beside it, to compare two in one run).
inline std::string ProgramToRun(const char* built)
{
    const char* other = ::getenv("VORN_BENCH_PROGRAM");
    return other && *other ? other : built;
}

class UserProgram {
public:
    UserProgram() = default;
    UserProgram(const UserProgram&) = delete;
    UserProgram& operator=(const UserProgram&) = delete;
    ~UserProgram() { RemoveHome(); }

    // Starts `program` on `file` (none when it is empty) with its home in
    // `home` (made here when it is new; a home of an earlier start is a
    // returning user's) and the variables of `environment` set on top;
    // stderr is kept for Output(). The home is removed with this object
    // (RemoveHome).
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
        // Appended to, so that a start that still runs in the same home keeps
        // writing at its end.
        const int output = ::open((home + "/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0600);
        if (output < 0)
            return false;
        started_ms_ = NowMs();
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
            if (file.empty())
                ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            else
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
    long PeakKb() const { return StatusKb("VmHWM"); }
    // The resident memory now in kB (VmRSS), 0 when unknown.
    long ResidentKb() const { return StatusKb("VmRSS"); }

    // Waits until the program has settled: over the last `windowMs` it used
    // less than a tenth of a CPU (a large plan keeps some timers of the
    // window busy) and its resident memory moved by less than 1 MB; false
    // when it ended or did not settle within `timeoutMs`.
    bool WaitSettled(double windowMs = 2000, double timeoutMs = 180000) const
    {
        struct Sample {
            double at;
            long ticks;
            long rssKb;
        };
        const double ticksPerSecond = static_cast<double>(::sysconf(_SC_CLK_TCK));
        std::vector<Sample> samples;
        const double start = NowMs();
        while (NowMs() - start < timeoutMs) {
            ::usleep(100 * 1000);
            const Sample now{NowMs(), CpuTicks(), ResidentKb()};
            if (now.ticks < 0 || now.rssKb <= 0)
                return false;
            samples.push_back(now);
            // The oldest sample inside the window.
            size_t first = samples.size() - 1;
            while (first > 0 && now.at - samples[first - 1].at <= windowMs)
                --first;
            const Sample& then = samples[first];
            if (now.at - then.at < windowMs * 0.9)
                continue;
            const double cpu =
                static_cast<double>(now.ticks - then.ticks) / ticksPerSecond / ((now.at - then.at) / 1000.0);
            if (cpu < 0.1 && std::labs(now.rssKb - then.rssKb) < 1024)
                return true;
        }
        return false;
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
        if (pid_ > 0)
            ::kill(pid_, SIGTERM);
        return WaitEnd(waitMs);
    }

    // Waits up to `waitMs` for the program to end by itself (a start that
    // hands its file to the running program); true when it did, else it is
    // killed.
    bool WaitEnd(int waitMs)
    {
        if (pid_ <= 0)
            return true;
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
        if (!home_.empty())
            RemoveFolder(home_);
        home_.clear();
    }

    // The user and system CPU ticks of the program; -1 when it is gone.
    long CpuTicks() const
    {
        FILE* stat = std::fopen(("/proc/" + std::to_string(pid_) + "/stat").c_str(), "r");
        if (stat == nullptr)
            return -1;
        char text[1024] = {};
        const size_t n = std::fread(text, 1, sizeof text - 1, stat);
        std::fclose(stat);
        // The fields after the command's closing parenthesis: the state is
        // the 3rd field, utime the 14th and stime the 15th.
        const std::string line(text, n);
        const size_t close = line.rfind(')');
        if (close == std::string::npos)
            return -1;
        long utime = 0;
        long stime = 0;
        if (std::sscanf(line.c_str() + close + 2, "%*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %ld %ld", &utime,
                        &stime) != 2)
            return -1;
        return utime + stime;
    }

    // The moment now (CLOCK_MONOTONIC, ms), on StartedMs's clock.
    static double NowMs()
    {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
    }

private:
    // A field of /proc/<pid>/status in kB ("VmRSS", "VmHWM"); 0 when unknown.
    long StatusKb(const char* field) const
    {
        long kb = 0;
        if (FILE* status = std::fopen(("/proc/" + std::to_string(pid_) + "/status").c_str(), "r")) {
            const std::string format = std::string(field) + ": %ld";
            char line[256];
            while (std::fgets(line, sizeof line, status))
                if (std::sscanf(line, format.c_str(), &kb) == 1)
                    break;
            std::fclose(status);
        }
        return kb;
    }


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
