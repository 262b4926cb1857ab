// The memory of a large plan given back when the user closes it, measured as
// a user meets it: build/shell/vorn runs on an X server of its own (Xvfb,
// started with -displayfd on a free display), with settings folders of its
// own and TZ as the caller has it. A first start (which shows the notes on
// this version) is ended; the measured one is the user's next start, without
// a plan of its own on the command line. The plan (100,000 tasks) is opened
// as the desktop opens a file (a second start hands it to the running
// program) and closed with its command, Ctrl+W typed through the X server
// (xdotool). At each step the program is left until it has settled (less
// than a tenth of a CPU and a steady resident size over 2 s) and its
// resident memory (VmRSS) is read.
//
// Counters (MB): rss_before (started, no plan), rss_open (the plan open),
// rss_closed (the plan closed), closed_over_before (the memory the closed
// plan still holds; goal: a few MB), peak (VmHWM).
//
//   build-rel/bench/CloseMemoryBench
//
// VORN_BENCH_PROGRAM in the environment names another build of the program
// to measure (to compare two builds); VORN_BENCH_DISPLAY (":41") the display
// the X server takes, on a machine where displays are shared out.
#include "BenchPlan.h"

#include "foundation/io/FileApi.h"
#include "model/TaskFile.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#ifndef VORN_PROGRAM
#error "VORN_PROGRAM names the program to start"
#endif

namespace {

const char* Program()
{
    const char* other = ::getenv("VORN_BENCH_PROGRAM");
    return other && *other ? other : VORN_PROGRAM;
}

double MonotonicMs()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

std::string Scratch()
{
    std::string tmpl = std::string(::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/vorn-close-XXXXXX";
    return ::mkdtemp(tmpl.data()) ? tmpl : std::string();
}

// A plan of `tasks` tasks in folders of 99, planned around today with actual
// dates and progress, written to `folder`; empty on failure.
std::string WritePlan(const std::string& folder, int tasks)
{
    const std::wstring path = WidePath(folder) + L"/plan" + std::to_wstring(tasks) + L".xhc5";
    TaskPtr root = CTask::Create(nullptr, nullptr, TaskNodeKind::File);
    root->type = L"file";
    root->name = L"plan";
    root->folder = true;
    root->EnsureIdentity();
    std::mt19937 rng(7);
    bench::FillFolders({root.get()}, tasks, 99, [&rng](CTask* task, int index) {
        task->name = L"タスク " + std::to_wstring(index);
        bench::PlanWithProgress(task, rng);
    });
    std::vector<CTask*> all;
    root->CollectTasks(all, false);
    for (CTask* task : all)
        task->EnsureIdentity();
    OpenFileInfo record;
    record.RenewIds(true);
    CTaskFile file;
    file.SetContent(root, record);
    VornApp::FileHandle handle = VornApp::CreateFileRetry(VornApp::kCreateAlways, VornApp::kFileAttributeNormal, path,
                                                          VornApp::kGenericRead | VornApp::kGenericWrite, false);
    if (!handle || !file.Save(handle, false, path.c_str()))
        return std::string();
    return NativePath(path);
}

// A field of /proc/<pid>/status in MB ("VmRSS", "VmHWM"); -1 when unknown.
double StatusMb(pid_t pid, const char* field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return static_cast<double>(std::strtol(line.c_str() + key.size(), nullptr, 10)) / 1024.0;
    return -1;
}

// User and system CPU ticks of the process; -1 when it is gone.
long CpuTicks(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text))
        return -1;
    // The fields after the command's closing parenthesis: state is the 3rd
    // field, utime the 14th and stime the 15th.
    std::istringstream rest(text.substr(text.rfind(')') + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int index = 3; rest >> field; ++index) {
        if (index == 14)
            utime = std::strtol(field.c_str(), nullptr, 10);
        if (index == 15) {
            stime = std::strtol(field.c_str(), nullptr, 10);
            break;
        }
    }
    return utime + stime;
}

// Waits until the process has settled: over the last `windowMs` it used
// less than a tenth of a CPU (a large plan keeps some timers of the window
// busy) and its resident memory moved by less than 1 MB; false when it
// ended or did not settle within `timeoutMs`.
bool WaitSettled(pid_t pid, double windowMs = 2000, double timeoutMs = 180000)
{
    struct Sample {
        double at;
        long ticks;
        double rss;
    };
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    std::vector<Sample> samples;
    const double start = MonotonicMs();
    while (MonotonicMs() - start < timeoutMs) {
        ::usleep(100 * 1000);
        const Sample now{MonotonicMs(), CpuTicks(pid), StatusMb(pid, "VmRSS")};
        if (now.ticks < 0 || now.rss < 0)
            return false;
        samples.push_back(now);
        // The oldest sample inside the window.
        size_t first = samples.size() - 1;
        while (first > 0 && now.at - samples[first - 1].at <= windowMs)
            --first;
        const Sample& then = samples[first];
        if (now.at - then.at < windowMs * 0.9)
            continue;
        const double cpu = static_cast<double>(now.ticks - then.ticks) / static_cast<double>(ticksPerSecond) /
                           ((now.at - then.at) / 1000.0);
        if (cpu < 0.1 && std::abs(now.rss - then.rss) < 1.0)
            return true;
    }
    return false;
}

// The X server, its display (":N") chosen by the server itself unless
// VORN_BENCH_DISPLAY names one.
struct XServer {
    pid_t pid = -1;
    std::string display;

    bool Start()
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return false;
        pid = ::fork();
        if (pid < 0)
            return false;
        const char* fixed = ::getenv("VORN_BENCH_DISPLAY");
        if (pid == 0) {
            ::close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            if (fixed && *fixed)
                ::execlp("Xvfb", "Xvfb", fixed, "-displayfd", fd.c_str(), "-screen", "0", "1600x1000x24", "-nolisten",
                         "tcp", static_cast<char*>(nullptr));
            else
                ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1000x24", "-nolisten", "tcp",
                         static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        char number[32] = {};
        ssize_t n = 0;
        for (ssize_t got; n < 31 && (got = ::read(fds[0], number + n, 31 - n)) > 0;) {
            n += got;
            if (number[n - 1] == '\n')
                break;
        }
        ::close(fds[0]);
        if (n <= 0)
            return false;
        display = ":";
        display += std::to_string(std::strtol(number, nullptr, 10));
        return true;
    }
    ~XServer()
    {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

// The program's environment: settings folders of its own (a user's first
// start, installed), the X server's display.
struct ProgramHome {
    std::string folder;
    std::string display;

    bool Make(const std::string& under, const std::string& x)
    {
        folder = under + "/home";
        display = x;
        for (const char* name : kFolders)
            if (std::system(("mkdir -p -m 700 '" + folder + "/" + name + "'").c_str()) != 0)
                return false;
        if (FILE* registry = std::fopen((folder + "/VORN_REGISTRY_DIR/registry-machine.ini").c_str(), "w")) {
            std::fprintf(registry, "[Software\\\\Kestrovia\\\\Vorn.5]\nInstallLocation:sz=%s\n", Program());
            std::fclose(registry);
        }
        return true;
    }
    // In a child before exec.
    void Apply() const
    {
        ::setenv("HOME", folder.c_str(), 1);
        for (const char* name : kFolders)
            ::setenv(name, (folder + "/" + name).c_str(), 1);
        ::setenv("DISPLAY", display.c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        ::unsetenv("VORN_QUIT_AFTER_IDLE");
    }

    static constexpr const char* kFolders[] = {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                                               "XDG_DOCUMENTS_DIR", "XDG_RUNTIME_DIR", "VORN_REGISTRY_DIR"};
};

// Starts the program with `file` (none when empty); its pid, or -1. The
// program's output goes to `log`.
pid_t StartProgram(const ProgramHome& home, const std::string& file, const std::string& log)
{
    const pid_t child = ::fork();
    if (child == 0) {
        home.Apply();
        if (FILE* out = std::fopen(log.c_str(), "a")) {
            ::dup2(::fileno(out), 1);
            ::dup2(::fileno(out), 2);
        }
        const char* program = Program();
        if (file.empty())
            ::execl(program, program, static_cast<char*>(nullptr));
        else
            ::execl(program, program, file.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return child;
}

// Runs xdotool on the display; its output.
std::string XdoTool(const std::string& display, const std::string& arguments)
{
    const std::string command = "DISPLAY=" + display + " xdotool " + arguments + " 2>/dev/null";
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            output += buffer;
        ::pclose(pipe);
    }
    return output;
}

// Ends the program as a logout does; killed when it does not end in 20 s.
void EndProgram(pid_t pid)
{
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        ::usleep(100 * 1000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

// Why the program did not settle: whether it ended, and what it wrote.
void Report(pid_t pid, const std::string& log)
{
    int status = 0;
    const bool ended = ::waitpid(pid, &status, WNOHANG) == pid;
    std::ifstream output(log);
    std::fprintf(stderr, "the program %s (status %d); its output:\n%s\n", ended ? "ended" : "runs on", status,
                 std::string(std::istreambuf_iterator<char>(output), {}).c_str());
}

void BM_CloseGivesMemoryBack(benchmark::State& state)
{
    const std::string scratch = Scratch();
    const auto removeScratch = [&scratch]() {
        if (scratch.size() > 8 && std::system(("rm -rf '" + scratch + "'").c_str()) != 0)
            std::fprintf(stderr, "could not remove %s\n", scratch.c_str());
    };
    std::string plan;
    {
        folders::SetSettingsFolder(WidePath(scratch) + L"/writer/");
        auto app = std::make_unique<CVornApp>();
        plan = WritePlan(scratch, static_cast<int>(state.range(0)));
    }
    if (plan.empty()) {
        state.SkipWithError("the plan file was not written");
        removeScratch();
        return;
    }
    double before = 0, open = 0, closed = 0, peak = 0;
    for (auto _ : state) {
        XServer x;
        ProgramHome home;
        if (!x.Start() || !home.Make(scratch, x.display)) {
            state.SkipWithError("no X server (Xvfb) could be started");
            break;
        }
        const std::string log = scratch + "/program.log";
        // The first start shows the notes on this version; a user's next
        // start does not.
        const pid_t first = StartProgram(home, std::string(), log);
        if (first < 0 || !WaitSettled(first)) {
            Report(first, log);
            state.SkipWithError("the program did not settle after its first start");
            if (first > 0)
                EndProgram(first);
            break;
        }
        EndProgram(first);
        const pid_t program = StartProgram(home, std::string(), log);
        if (program < 0 || !WaitSettled(program)) {
            Report(program, log);
            state.SkipWithError("the program did not settle after its start");
            break;
        }
        before = StatusMb(program, "VmRSS");
        // The plan as the desktop opens it: a second start hands it over.
        const pid_t second = StartProgram(home, plan, log);
        if (second > 0)
            ::waitpid(second, nullptr, 0);
        ::usleep(500 * 1000);
        if (!WaitSettled(program)) {
            Report(program, log);
            state.SkipWithError("the program did not settle with the plan open");
            EndProgram(program);
            break;
        }
        open = StatusMb(program, "VmRSS");
        // Ctrl+W on the main window, typed through the X server.
        const std::string windows = XdoTool(x.display, "search --onlyvisible --pid " + std::to_string(program));
        const std::string window = windows.substr(0, windows.find('\n'));
        if (window.empty()) {
            state.SkipWithError("the program's window was not found");
            EndProgram(program);
            break;
        }
        XdoTool(x.display, "windowfocus --sync " + window);
        XdoTool(x.display, "key --clearmodifiers ctrl+w");
        ::usleep(500 * 1000);
        WaitSettled(program);
        closed = StatusMb(program, "VmRSS");
        peak = StatusMb(program, "VmHWM");
        // The title names the current file: no longer the plan.
        const std::string title = XdoTool(x.display, "getwindowname " + window);
        EndProgram(program);
        if (title.find("plan") != std::string::npos) {
            state.SkipWithError(("Ctrl+W did not close the plan: " + title).c_str());
            break;
        }
    }
    state.counters["rss_before_MB"] = before;
    state.counters["rss_open_MB"] = open;
    state.counters["rss_closed_MB"] = closed;
    state.counters["closed_over_before_MB"] = closed - before;
    state.counters["peak_MB"] = peak;
    removeScratch();
}

BENCHMARK(BM_CloseGivesMemoryBack)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
