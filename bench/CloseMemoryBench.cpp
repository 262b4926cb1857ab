// The memory of a large plan given back when the user closes it, measured as
// a user meets it: build/shell/vorn (bench/UserProgram.h: HOME and settings
// folders of its own, TZ unset) runs on an X server (bench/XServerRun.h: an
// Xvfb of its own, or the one VORN_BENCH_DISPLAY names). A first start
// (which shows the notes on this version) is ended as a logout ends it; the
// measured one is the user's next start, without a plan of its own on the
// command line, where the files the first start left open are closed first
// (each selected with Home and Down, then Ctrl+W, until Down stays on the
// recycle bin's row). The plan (100,000 tasks, bench::WritePlanFile) is
// opened as the desktop opens a file (a second start hands it to the
// running program), its row clicked as a user does before closing it (the
// status bar then shows the figures of all its tasks; the click goes to the
// row found as bench/TaskListRows.h finds it), closed with its command,
// Ctrl+W sent through the X server (XTEST), and opened again. At each step
// the program is left until it has settled (less than a tenth of a CPU and
// a steady resident size over 2 s) and its resident memory (VmRSS) is read;
// the window's title tells that the plan was open, is closed and open
// again.
//
// Counters (MB): rss_before (started, no plan), rss_open (the plan open),
// rss_closed (the plan closed), closed_over_before (the memory the closed
// plan still holds; goal: a few MB), rss_reopened (the plan open again),
// peak (VmHWM over the run: the second opening must not peak above the
// first).
//
//   VORN_BENCH_DISPLAY=:71 build-rel/bench/CloseMemoryBench
//
// VORN_BENCH_PROGRAM in the environment names another build of the program
// to measure (to compare two builds).
#include "BenchPlan.h"
#include "TaskListRows.h"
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
// How long the screen must stay still after a key or a click.
constexpr int kStillMs = 250;
// How far right of the rows' left edge a click on a row lands: on its name.
constexpr int kNameOffset = 90;
// The window's title while no file is open (the recycle bin is current),
// and how many files a start may open before the plan.
constexpr const char* kRecyclerTitle = "ごみ箱";
constexpr int kMostFiles = 8;

struct Figures {
    double before = 0;
    double open = 0;
    double closed = 0;
    double reopened = 0;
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

// Clicks the plan's row of the task list, found as bench/TaskListRows.h
// finds the first rows: Down goes from the recycle bin's row until the
// window's title names the plan (the rows of a file opened before it come
// first), and once more; empty, or why not.
std::string ClickFileRow(xbench::XSession& session, Window window, const std::string& title)
{
    constexpr size_t kMostRows = 40;
    xbench::Point origin{0, 0};
    xbench::Point size{0, 0};
    if (!session.Place(window, origin.x, origin.y, size.x, size.y))
        return "the main window's place was not read";
    std::vector<xbench::Picture> pictures;
    size_t plan = 0;
    session.Key(XK_Home);
    session.WaitStill(kStillMs, 2000);
    pictures.push_back(xbench::CaptureWindow(session, origin, size));
    while (plan == 0 || pictures.size() < plan + 2) {
        if (pictures.size() > kMostRows)
            return "no row of the task list selects the plan";
        session.Key(XK_Down);
        session.WaitStill(kStillMs, 2000);
        pictures.push_back(xbench::CaptureWindow(session, origin, size));
        if (plan == 0 && session.Title(window).find(title) != std::string::npos)
            plan = pictures.size() - 1;
    }
    std::vector<std::string> names;
    for (size_t row = 0; row <= plan; ++row)
        names.push_back(row == plan ? "plan's" : "row " + std::to_string(row));
    std::vector<xbench::Point> rows;
    std::string why;
    if (!xbench::FindFirstRows(pictures, names, kNameOffset, rows, why))
        return why;
    // Away from the plan's row, then the click on it.
    session.Key(XK_Home);
    session.WaitStill(kStillMs, 2000);
    session.Click(origin.x + rows[plan].x, origin.y + rows[plan].y);
    session.WaitStill(kStillMs, 2000);
    if (session.Title(window).find(title) == std::string::npos)
        return "the click on the plan's row did not select it: " + session.Title(window);
    return std::string();
}

// One run on the X server: the plan opened, closed and opened again in the
// running program; empty, or why it failed.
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
    {
        // The files the first start left open (the notes, the sample plan)
        // are closed, so that the plan is the only one: nothing is selected
        // once it is closed. Home and Down select the first file's row (the
        // recycle bin's when none is left), Ctrl+W closes it.
        const Window window = session.MainWindowOf(program.Pid());
        session.Focus(window);
        for (int i = 0;; ++i) {
            session.Key(XK_Home);
            session.WaitStill(kStillMs, 2000);
            session.Key(XK_Down);
            session.WaitStill(kStillMs, 2000);
            if (session.Title(window).find(kRecyclerTitle) != std::string::npos)
                break;
            if (i == kMostFiles)
                return Failed(program, "the files of the first start did not close: " + session.Title(window));
            session.Key(XK_w, XK_Control_L);
            ::usleep(500 * 1000);
            if (!program.WaitSettled())
                return Failed(program, "the program did not settle after a file was closed");
        }
    }
    figures.before = Mb(program.ResidentKb());
    // The plan as the desktop opens it (`when`: the first time or again): a
    // second start hands it over and ends; empty, or why the plan is not
    // open.
    auto open = [&](const std::string& when) -> std::string {
        bench::UserProgram second;
        const bool handed = second.Start(bench::ProgramToRun(VORN_PROGRAM), plan, home, {{"DISPLAY", server.Name()}}) &&
                            second.WaitEnd(kEndMs);
        second.KeepHome();
        if (!handed)
            return Failed(program, "the second start did not hand the plan over " + when);
        ::usleep(500 * 1000);
        const Window shown = session.MainWindowOf(program.Pid());
        if (!program.WaitSettled() || shown == 0)
            return Failed(program, "the program did not settle with the plan open " + when);
        if (session.Title(shown).find(title) == std::string::npos)
            return Failed(program, "the plan did not open " + when + ": " + session.Title(shown));
        return std::string();
    };
    if (const std::string why = open("the first time"); !why.empty())
        return why;
    const Window window = session.MainWindowOf(program.Pid());
    figures.open = Mb(program.ResidentKb());
    // The user clicks the plan's row (the status bar shows the figures of
    // all its tasks), then presses Ctrl+W, both through the X server.
    session.Focus(window);
    const std::string clicked = ClickFileRow(session, window, title);
    if (!clicked.empty())
        return Failed(program, clicked);
    if (!program.WaitSettled())
        return Failed(program, "the program did not settle after the click on the plan's row");
    session.Key(XK_w, XK_Control_L);
    ::usleep(500 * 1000);
    if (!program.WaitSettled())
        return Failed(program, "the program did not settle after the close");
    figures.closed = Mb(program.ResidentKb());
    const std::string after = session.Title(window);
    if (after.find(title) != std::string::npos) {
        program.End(kEndMs);
        return "Ctrl+W did not close the plan: " + after;
    }
    // Opened again: the closed plan's memory must not add to the new one's.
    if (const std::string why = open("again"); !why.empty())
        return why;
    figures.reopened = Mb(program.ResidentKb());
    figures.peak = Mb(program.PeakKb());
    program.End(kEndMs);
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
    state.counters["rss_reopened_MB"] = figures.reopened;
    state.counters["peak_MB"] = figures.peak;
    bench::RemoveFolder(scratch);
}

BENCHMARK(BM_CloseGivesMemoryBack)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
