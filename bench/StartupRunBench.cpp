// A user's start of the real program: build/shell/vorn is started with a
// plan file on its command line, its trace log open, and runs until its
// window has settled. Two platforms:
//
// - BM_UserStart, the offscreen platform: the program's
//   VORN_QUIT_AFTER_IDLE hook ends it after its first three idle passes and
//   reports the moment and its peak resident memory. The offscreen platform
//   paints into memory and talks to no window system, so it leaves out a
//   large part of what a start costs on a desktop.
// - BM_UserStartX, an X server (bench/XServerRun.h: an Xvfb of its own, or
//   the one VORN_BENCH_DISPLAY names): the time runs to the last change of
//   the screen before it stays still for a second (the window painted and
//   every late repaint done); the counter first_paint_ms is the median first
//   change of the screen (the splash). The second argument is 0 for a
//   user's first start (it ends with the notice that follows an
//   installation on the screen) and 1 for a returning user's (a first start
//   made the settings and ended as a logout ends it). The program is ended once the screen
//   is still; peak_rss_MB is its peak until then. Skipped with its reason
//   when no X server can be had.
//
// - BM_UserStartSettled, the offscreen platform without the hook: the
//   program runs until it has settled (a second with less than a tenth of
//   a CPU), and the time is its processor time until then, the work of the
//   idle passes that follow the start (the status bar's sums of the files'
//   folders) included; the counter ready_ms is the wall time to settled.
//
// The time runs from the start of the process. Files: 1,000, 10,000,
// 100,000 and 300,000 tasks in folders of 99 (the second argument 0), or
// every task directly in the file (1), planned around today with actual
// dates, progress and some finished tasks (bench::PlanWithProgress), so that
// the chart is full. Goals at 100,000 tasks: ready under 0.8 s and a peak under
// 150 MB. Each run gets settings folders of its own (the first start of a
// user), TZ unset; the files live in /dev/shm when there is one.
//
//   build/bench/StartupRunBench --benchmark_repetitions=5
//   VORN_BENCH_DISPLAY=:71 build/bench/StartupRunBench --benchmark_filter=X
#include "BenchPlan.h"
#include "UserProgram.h"
#include "XServerRun.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#ifndef VORN_PROGRAM
#error "VORN_PROGRAM names the program to start"
#endif

namespace {

struct Plans {
    std::string folder = bench::ScratchFolder("vorn-run");
    std::unique_ptr<CVornApp> app;
    std::map<std::pair<int, bool>, std::string> files;

    Plans()
    {
        folders::SetSettingsFolder(WidePath(folder) + L"/writer/");
        app = std::make_unique<CVornApp>();
    }
    ~Plans() { bench::RemoveFolder(folder); }
    const std::string& Get(int tasks, bool flat = false)
    {
        std::string& path = files[{tasks, flat}];
        if (path.empty()) {
            const std::wstring file =
                WidePath(folder) + (flat ? L"/flat" : L"/plan") + std::to_wstring(tasks) + L".xhc5";
            if (bench::WritePlanFile(file, tasks, 7, {}, flat))
                path = NativePath(file);
        }
        return path;
    }
    std::string Home()
    {
        static int run = 0;
        return folder + "/home" + std::to_string(++run);
    }
};

Plans& GetPlans()
{
    static Plans plans;
    return plans;
}

// The program started: VORN_BENCH_PROGRAM in the environment names another
// build of it (a copy kept beside the build, to compare two in one run).
std::string Program()
{
    return bench::ProgramToRun(VORN_PROGRAM);
}

// Offscreen: the reported moment and peak, or false.
bool RunOffscreen(const std::string& file, double& readyMs, double& peakMb)
{
    bench::UserProgram program;
    if (!program.Start(Program(), file, GetPlans().Home(),
                       {{"QT_QPA_PLATFORM", "offscreen"}, {"VORN_QUIT_AFTER_IDLE", "3"}}))
        return false;
    const double start = program.StartedMs();
    const std::string output = program.Output();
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
    const std::string& file = GetPlans().Get(static_cast<int>(state.range(0)), state.range(1) != 0);
    if (file.empty()) {
        state.SkipWithError("the plan file was not written");
        return;
    }
    double peak = 0;
    for (auto _ : state) {
        double ready = 0;
        if (!RunOffscreen(file, ready, peak)) {
            state.SkipWithError("the program did not report its settled window");
            break;
        }
        state.SetIterationTime(ready / 1000.0);
    }
    state.counters["peak_rss_MB"] = peak;
}

void BM_UserStartSettled(benchmark::State& state)
{
    const std::string& file = GetPlans().Get(static_cast<int>(state.range(0)), state.range(1) != 0);
    if (file.empty()) {
        state.SkipWithError("the plan file was not written");
        return;
    }
    const double ticksPerSecond = static_cast<double>(::sysconf(_SC_CLK_TCK));
    std::vector<double> ready;
    double peak = 0;
    for (auto _ : state) {
        bench::UserProgram program;
        if (!program.Start(Program(), file, GetPlans().Home(), {{"QT_QPA_PLATFORM", "offscreen"}})) {
            state.SkipWithError("the program did not start");
            break;
        }
        if (!program.WaitSettled(1000)) {
            state.SkipWithError("the program did not settle");
            break;
        }
        const long ticks = program.CpuTicks();
        ready.push_back(bench::UserProgram::NowMs() - program.StartedMs());
        peak = static_cast<double>(program.PeakKb()) / 1024.0;
        program.Kill();
        state.SetIterationTime(static_cast<double>(ticks) / ticksPerSecond);
    }
    if (!ready.empty()) {
        std::sort(ready.begin(), ready.end());
        state.counters["ready_ms"] = ready[ready.size() / 2];
    }
    state.counters["peak_rss_MB"] = peak;
}

// The X server and the connection that watches it, for the whole run.
struct XRun {
    xbench::XServer server;
    xbench::XSession session;
    std::string why;
    bool ready = false;

    XRun()
    {
        if (!server.Start())
            why = server.Why();
        else if (!session.Open(server.Name()))
            why = session.Why();
        else
            ready = true;
        // The pointer rests where VORN_BENCH_POINTER ("x,y") says, else off
        // the window (the server's bottom-right corner).
        int x = 1590;
        int y = 1190;
        if (const char* at = ::getenv("VORN_BENCH_POINTER"))
            std::sscanf(at, "%d,%d", &x, &y);
        if (ready)
            session.MovePointer(x, y);
    }
};

XRun& GetXRun()
{
    static XRun run;
    return run;
}

// A user's first start in `home`: it makes the settings, the notice that
// follows an installation is closed (it takes no answer in its first 3
// seconds) and the program ends as a logout ends it. False when it did not
// end by itself.
bool MakeSettings(XRun& x, const std::string& file, const std::string& home)
{
    bench::UserProgram first;
    if (!first.Start(Program(), file, home, {{"DISPLAY", x.server.Name()}}) ||
        x.session.WaitForMainWindow(first.Pid(), 1000, 60000).first < 0)
        return false;
    ::usleep(3500000);
    x.session.Key(XK_Escape);
    x.session.WaitStill(500, 10000);
    const bool ended = first.End(30000);
    first.KeepHome();
    x.session.WaitStill(200, 2000);
    return ended;
}

void BM_UserStartX(benchmark::State& state)
{
    XRun& x = GetXRun();
    if (!x.ready) {
        state.SkipWithError(("no X server: " + x.why).c_str());
        return;
    }
    const std::string& file = GetPlans().Get(static_cast<int>(state.range(0)));
    if (file.empty()) {
        state.SkipWithError("the plan file was not written");
        return;
    }
    const bool returning = state.range(1) != 0;
    std::vector<double> firstPaint;
    double peak = 0;
    for (auto _ : state) {
        bench::UserProgram program;
        const std::string home = GetPlans().Home();
        if (returning) {
            state.PauseTiming();
            const bool made = MakeSettings(x, file, home);
            state.ResumeTiming();
            if (!made) {
                state.SkipWithError("the first start did not end in order");
                break;
            }
        }
        x.session.Forget();
        if (!program.Start(Program(), file, home, {{"DISPLAY", x.server.Name()}})) {
            state.SkipWithError("the program did not start");
            break;
        }
        const double start = program.StartedMs();
        const xbench::XSession::Change change = x.session.WaitForMainWindow(program.Pid(), 1000, 60000);
        if (change.first < 0) {
            state.SkipWithError("the program's window did not paint");
            break;
        }
        peak = static_cast<double>(program.PeakKb()) / 1024.0;
        program.Kill();
        // The screen empties again before the next start.
        x.session.WaitStill(200, 2000);
        state.SetIterationTime((change.last - start) / 1000.0);
        firstPaint.push_back(change.first - start);
    }
    if (!firstPaint.empty()) {
        std::sort(firstPaint.begin(), firstPaint.end());
        state.counters["first_paint_ms"] = firstPaint[firstPaint.size() / 2];
    }
    state.counters["peak_rss_MB"] = peak;
}

BENCHMARK(BM_UserStart)
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({300000, 0})
    ->Args({300000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);
BENCHMARK(BM_UserStartSettled)
    ->ArgsProduct({{100000, 300000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);
// A user's first start (0) and a returning user's (1).
BENCHMARK(BM_UserStartX)
    ->ArgsProduct({{1000, 10000, 100000, 300000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

} // namespace

BENCHMARK_MAIN();
