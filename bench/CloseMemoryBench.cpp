// The memory of a large plan given back when the user closes it, measured as
// a user meets it: build/shell/vorn (bench/UserProgram.h: HOME and settings
// folders of its own, TZ unset) runs on an X server (bench/XServerRun.h: an
// Xvfb of its own, or the one VORN_BENCH_DISPLAY names). A first start
// (which shows the notes on this version) is ended as a logout ends it; the
// measured one is the user's next start, without a plan of its own on the
// command line. The plan (100,000 tasks, bench::WritePlanFile) is opened as
// the desktop opens a file (a second start hands it to the running program)
// and closed with its command, Ctrl+W sent through the X server (XTEST). At
// each step the program is left until it has settled (less than a tenth of
// a CPU and a steady resident size over 2 s) and its resident memory
// (VmRSS) is read; the window's title tells that the plan was open and is
// closed.
//
// Counters (MB): rss_before (started, no plan), rss_open (the plan open),
// rss_closed (the plan closed), closed_over_before (the memory the closed
// plan still holds; goal: a few MB), peak (VmHWM).
//
//   VORN_BENCH_DISPLAY=:71 build-rel/bench/CloseMemoryBench
//
// VORN_BENCH_PROGRAM in the environment names another build of the program
// to measure (to compare two builds).
#include "BenchPlan.h"
#include "UserProgram.h"
#include "XServerRun.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#ifndef VORN_PROGRAM
#error "VORN_PROGRAM names the program to start"
#endif

namespace {

constexpr int kEndMs = 30000;
constexpr int kWindowMs = 60000;

struct Figures {
    double before = 0;
    double open = 0;
    double closed = 0;
    double peak = 0;
};

double Mb(long kb)
{
    return static_cast<double>(kb) / 1024.0;
}

// Ends the program and gives `why` back, with what the program wrote to
// stderr shown for the reader.
std::string Failed(bench::UserProgram& program, const std::string& why)
{
    program.Kill();
    std::fprintf(stderr, "%s; the program's output:\n%s\n", why.c_str(), program.Output().c_str());
    return why;
}

// The program started in `home` (without a file when `file` is empty) until
// its main window is there and it has settled.
bool StartSettled(bench::UserProgram& program, xbench::XSession& session, const std::string& file,
                  const std::string& home, const std::string& display)
{
    return program.Start(bench::ProgramToRun(VORN_PROGRAM), file, home, {{"DISPLAY", display}}) &&
           session.WaitForMainWindow(program.Pid(), 1000, kWindowMs).first >= 0 && program.WaitSettled();
}

// One run on the X server: the plan opened and closed in the running
// program; empty, or why it failed.
std::string OpenAndClose(const std::string& plan, const std::string& title, const std::string& home,
                         Figures& figures)
{
    xbench::XServer server;
    xbench::XSession session;
    if (!server.Start())
        return "no X server: " + server.Why();
    if (!session.Open(server.Name()))
        return "no X server: " + session.Why();
    {
        // The first start shows the notes on this version; a user's next
        // start does not.
        bench::UserProgram first;
        if (!StartSettled(first, session, std::string(), home, server.Name()))
            return Failed(first, "the program did not settle after its first start");
        const bool ended = first.End(kEndMs);
        first.KeepHome();
        if (!ended)
            return "the first start did not end in order";
    }
    bench::UserProgram program;
    if (!StartSettled(program, session, std::string(), home, server.Name()))
        return Failed(program, "the program did not settle after its start");
    figures.before = Mb(program.ResidentKb());
    {
        // The plan as the desktop opens it: a second start hands it over
        // and ends.
        bench::UserProgram second;
        const bool handed = second.Start(bench::ProgramToRun(VORN_PROGRAM), plan, home, {{"DISPLAY", server.Name()}}) &&
                            second.WaitEnd(kEndMs);
        second.KeepHome();
        if (!handed)
            return Failed(program, "the second start did not hand the plan over");
    }
    ::usleep(500 * 1000);
    const Window window = session.MainWindowOf(program.Pid());
    if (!program.WaitSettled() || window == 0)
        return Failed(program, "the program did not settle with the plan open");
    if (session.Title(window).find(title) == std::string::npos)
        return Failed(program, "the plan did not open: " + session.Title(window));
    figures.open = Mb(program.ResidentKb());
    // Ctrl+W on the main window, through the X server.
    session.Focus(window);
    session.Key(XK_w, XK_Control_L);
    ::usleep(500 * 1000);
    if (!program.WaitSettled())
        return Failed(program, "the program did not settle after the close");
    figures.closed = Mb(program.ResidentKb());
    figures.peak = Mb(program.PeakKb());
    const std::string after = session.Title(window);
    program.End(kEndMs);
    if (after.find(title) != std::string::npos)
        return "Ctrl+W did not close the plan: " + after;
    return std::string();
}

void BM_CloseGivesMemoryBack(benchmark::State& state)
{
    const std::string scratch = bench::ScratchFolder("vorn-close");
    if (scratch.empty()) {
        state.SkipWithError("no scratch folder");
        return;
    }
    const std::string title = "plan" + std::to_string(state.range(0));
    const std::string plan = scratch + "/" + title + ".xhc5";
    bool written = false;
    {
        folders::SetSettingsFolder(WidePath(scratch) + L"/writer/");
        auto app = std::make_unique<CVornApp>();
        written = bench::WritePlanFile(WidePath(plan), static_cast<int>(state.range(0)), 7);
    }
    Figures figures;
    for (auto _ : state) {
        const std::string why = written ? OpenAndClose(plan, title, scratch + "/home", figures)
                                        : "the plan file was not written";
        if (!why.empty()) {
            state.SkipWithError(why.c_str());
            break;
        }
    }
    state.counters["rss_before_MB"] = figures.before;
    state.counters["rss_open_MB"] = figures.open;
    state.counters["rss_closed_MB"] = figures.closed;
    state.counters["closed_over_before_MB"] = figures.closed - figures.before;
    state.counters["peak_MB"] = figures.peak;
    bench::RemoveFolder(scratch);
}

BENCHMARK(BM_CloseGivesMemoryBack)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
