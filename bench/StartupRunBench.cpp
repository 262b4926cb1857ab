// A user's start of the real program: build/shell/vorn is started with a
// plan file on its command line, its trace log open, on the offscreen
// platform, and runs until the window has settled after its first idle
// passes (the program's VORN_QUIT_AFTER_IDLE hook ends it there and reports
// the moment and its peak resident memory). The time is from the start of
// the process to that moment; the counter peak_rss_MB is the program's peak.
//
// Files: 10,000 and 100,000 tasks in folders of 99, planned around today
// with actual dates, progress and some finished tasks (bench::PlanWithProgress),
// so that the chart is full. Goals at 100,000 tasks: ready under 0.8 s and a
// peak under 150 MB. Each run gets settings folders of its own (the first
// start of a user), the files live in /dev/shm when there is one.
//
//   build/bench/StartupRunBench --benchmark_repetitions=5
#include "BenchPlan.h"

#include "foundation/io/FileApi.h"
#include "model/TaskFile.h"

#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#ifndef VORN_PROGRAM
#error "VORN_PROGRAM names the program to start"
#endif

namespace {

std::string Scratch()
{
    std::string tmpl = std::string(::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/vorn-run-XXXXXX";
    return ::mkdtemp(tmpl.data()) ? tmpl : std::string();
}

double MonotonicMs()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Writes a plan file of `tasks` tasks; empty on failure.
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

struct Plans {
    std::string folder = Scratch();
    std::unique_ptr<CVornApp> app;
    std::map<int, std::string> files;

    Plans()
    {
        folders::SetSettingsFolder(WidePath(folder) + L"/writer/");
        app = std::make_unique<CVornApp>();
    }
    ~Plans()
    {
        const std::string command = "rm -rf '" + folder + "'";
        if (folder.size() > 8 && std::system(command.c_str()) != 0)
            std::fprintf(stderr, "could not remove %s\n", folder.c_str());
    }
    const std::string& Get(int tasks)
    {
        std::string& path = files[tasks];
        if (path.empty())
            path = WritePlan(folder, tasks);
        return path;
    }
};

Plans& GetPlans()
{
    static Plans plans;
    return plans;
}

// The program started: VORN_BENCH_PROGRAM in the environment names another
// build of it (a copy kept beside the build, to compare two in one run).
const char* Program()
{
    const char* other = ::getenv("VORN_BENCH_PROGRAM");
    return other && *other ? other : VORN_PROGRAM;
}

// Starts the program on the file with settings of its own; the reported
// moment and peak, or false.
bool RunOnce(const std::string& file, double& readyMs, double& peakMb)
{
    const char* program = Program();
    const std::string home = GetPlans().folder + "/home" + std::to_string(::getpid()) + "-" +
                             std::to_string(static_cast<long long>(MonotonicMs()));
    const char* const kFolders[] = {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DOCUMENTS_DIR",
                                    "XDG_RUNTIME_DIR", "VORN_REGISTRY_DIR"};
    for (const char* name : kFolders)
        if (std::system(("mkdir -p -m 700 '" + home + "/" + name + "'").c_str()) != 0)
            return false;
    // Installed, not portable: the machine scope names the program.
    if (FILE* registry = std::fopen((home + "/VORN_REGISTRY_DIR/registry-machine.ini").c_str(), "w")) {
        std::fprintf(registry, "[Software\\\\Kestrovia\\\\Vorn.5]\nInstallLocation:sz=%s\n", program);
        std::fclose(registry);
    }
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return false;
    const double start = MonotonicMs();
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        ::dup2(pipeFds[1], 2);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        ::setenv("HOME", home.c_str(), 1);
        for (const char* name : kFolders)
            ::setenv(name, (home + "/" + name).c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("VORN_QUIT_AFTER_IDLE", "3", 1);
        ::execl(program, program, file.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    std::string output;
    char buffer[4096];
    bool stopped = false;
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
        output.append(buffer, static_cast<size_t>(n));
        // A program with a changed file does not end on the hook: the run
        // is stopped (its settings and files are this run's own).
        if (!stopped && output.find("vorn-not-ended") != std::string::npos) {
            stopped = true;
            ::kill(child, SIGKILL);
        }
    }
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (std::system(("rm -rf '" + home + "'").c_str()) != 0)
        std::fprintf(stderr, "could not remove %s\n", home.c_str());
    const size_t at = output.rfind("vorn-settled ");
    double settled = 0;
    long peakKb = 0;
    if (at == std::string::npos || std::sscanf(output.c_str() + at, "vorn-settled %lf %ld", &settled, &peakKb) != 2) {
        std::fprintf(stderr, "%s\n", output.c_str());
        return false;
    }
    readyMs = settled - start;
    peakMb = static_cast<double>(peakKb) / 1024.0;
    return true;
}

void BM_UserStart(benchmark::State& state)
{
    const std::string& file = GetPlans().Get(static_cast<int>(state.range(0)));
    if (file.empty()) {
        state.SkipWithError("the plan file was not written");
        return;
    }
    double peak = 0;
    for (auto _ : state) {
        double ready = 0;
        if (!RunOnce(file, ready, peak)) {
            state.SkipWithError("the program did not report its settled window");
            break;
        }
        state.SetIterationTime(ready / 1000.0);
    }
    state.counters["peak_rss_MB"] = peak;
}

BENCHMARK(BM_UserStart)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

} // namespace

BENCHMARK_MAIN();
