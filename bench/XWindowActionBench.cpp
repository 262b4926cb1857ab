// A user's single actions on the real program over a plan of 100,000 tasks,
// on an X server (bench/XServerRun.h: an Xvfb of its own, or the one
// VORN_BENCH_DISPLAY names): build/shell/vorn runs as a returning user
// starts it (a first start made its settings and ended by SIGTERM, as a
// logout ends it), the keys and clicks go through the server as a user's
// do, and each time runs from the input to the last change of the screen
// before it stays still for 250 ms: the window painted, the idle passes that
// followed included. bench/MainWindowActionBench measures the same actions
// in-process on the offscreen platform, which hides the painting, the
// window system's round trips and the idle passes.
//
// The clicks go to fixed places of the window as its default layout lays it
// out at 1280 × 800 (the first rows of the task list, the find box); the
// pointer leaves the window after each click, untimed. Between timed inputs
// the screen is let settle. BM_PageDownAfterStart starts the program for
// each press and presses Page Down as soon as its window has painted (the
// task list has the keys from the start), so that the press meets the idle
// passes that follow a start. Goals: each single action under 30 ms, the
// find of the last task under 60 ms.
//
//   VORN_BENCH_DISPLAY=:71 build/bench/XWindowActionBench
#include "BenchPlan.h"
#include "UserProgram.h"
#include "XServerRun.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#ifndef VORN_PROGRAM
#error "VORN_PROGRAM names the program to start"
#endif

extern char** environ;

namespace {

constexpr int kTasks = 100000;
// How long the screen must stay still after an action.
constexpr int kStillMs = 250;
constexpr int kActionTimeoutMs = 10000;

// Places in the window (its top-left corner is 0, 0) at the default layout:
// the rows of the task list (the recycle bin's row above the files, the
// file's row, its first folder, a task of the folder), the find box of the
// tool bar, and a place off the window where the pointer rests.
struct Point {
    int x;
    int y;
};
constexpr Point kRecyclerRow{340, 189};
constexpr Point kFileRow{340, 213};
constexpr Point kFolderRow{360, 237};
constexpr Point kTaskRow{370, 285};
constexpr Point kFindBox{660, 41};
constexpr Point kRest{1590, 1190};

std::string Program()
{
    return bench::ProgramToRun(VORN_PROGRAM);
}

// The X server, the plan, the returning user's home and the program on it.
class Run {
public:
    Run()
    {
        if (folder_.empty()) {
            why_ = "no scratch folder";
            return;
        }
        folders::SetSettingsFolder(WidePath(folder_) + L"/writer/");
        app_ = std::make_unique<CVornApp>();
        plan_ = folder_ + "/plan.xhc5";
        home_ = folder_ + "/home";
        if (!bench::WritePlanFile(WidePath(plan_), kTasks, 11, L"最後のタスク"))
            why_ = "the plan file was not written";
        else if (!server_.Start())
            why_ = server_.Why();
        else if (!session_.Open(server_.Name()))
            why_ = session_.Why();
        else {
            // The pointer rests off the window until a click takes it there.
            session_.MovePointer(kRest.x, kRest.y);
            if (!FirstStart())
                why_ = "the first start did not end in order";
        }
    }
    ~Run()
    {
        program_.RemoveHome();
        bench::RemoveFolder(folder_);
    }

    const std::string& Why() const { return why_; }
    xbench::XSession& Session() { return session_; }

    // The program started by the returning user and its window still; false
    // with Why() when it did not come.
    bool Started()
    {
        if (running_)
            return true;
        if (!Start() || !WaitForWindow(1000))
            return false;
        Settle();
        return true;
    }

    // Starts the program and returns once its main window has painted and
    // the screen has been still for `stillMs`.
    bool StartUntilPainted(int stillMs)
    {
        if (!Stop()) {
            why_ = "the program did not end in order";
            return false;
        }
        return Start() && WaitForWindow(stillMs);
    }

    // Ends the program as a logout does (the next Started() starts it
    // again, and it starts as after a normal end); false when it had to be
    // killed.
    bool Stop()
    {
        if (!running_)
            return true;
        running_ = false;
        const bool ended = program_.End(30000);
        session_.WaitStill(200, 2000);
        return ended;
    }

    // A place of the window on the screen.
    Point At(Point p) const { return {origin_.x + p.x, origin_.y + p.y}; }

    // Input and the wait for the screen: the time in ms, -1 when nothing
    // changed.
    double TimeKey(KeySym sym, KeySym modifier = NoSymbol)
    {
        session_.Forget();
        const double at = session_.Key(sym, modifier);
        return Elapsed(at);
    }
    double TimeClick(Point p)
    {
        session_.Forget();
        const Point screen = At(p);
        const double at = session_.Click(screen.x, screen.y);
        const double ms = Elapsed(at);
        Rest();
        return ms;
    }

    // Untimed input, the screen let settle.
    void Key(KeySym sym, KeySym modifier = NoSymbol)
    {
        session_.Key(sym, modifier);
        Settle();
    }
    void Click(Point p)
    {
        const Point screen = At(p);
        session_.Click(screen.x, screen.y);
        Rest();
    }
    // Types a text into the focused field as xdotool types it (a text of
    // any script); false when xdotool is missing.
    bool Type(const std::string& text)
    {
        const std::string display = server_.Name();
        const char* const argv[] = {"xdotool", "type", "--delay", "20", text.c_str(), nullptr};
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e)
            if (std::string(*e).rfind("DISPLAY=", 0) != 0)
                env.emplace_back(*e);
        env.push_back("DISPLAY=" + display);
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        pid_t child = 0;
        if (::posix_spawnp(&child, "xdotool", nullptr, nullptr, const_cast<char* const*>(argv), envp.data()) != 0)
            return false;
        int status = 0;
        ::waitpid(child, &status, 0);
        Settle();
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    void Settle() { session_.WaitStill(kStillMs, 2000); }

private:
    bool Start()
    {
        running_ = program_.Start(Program(), plan_, home_, {{"DISPLAY", server_.Name()}});
        if (!running_)
            why_ = "the program did not start";
        return running_;
    }

    // The user's first start: it makes the settings; the notice that
    // follows an installation is closed (it takes no answer in its first 3
    // seconds), and the program ends as a logout ends it.
    bool FirstStart()
    {
        if (!Start() || !WaitForWindow(1000))
            return false;
        ::usleep(3500000);
        session_.Key(XK_Escape);
        session_.WaitStill(1000, 10000);
        running_ = false;
        return program_.End(30000);
    }

    // Waits until the main window is there (the splash gone) and the screen
    // has been still for `stillMs`.
    bool WaitForWindow(int stillMs)
    {
        if (session_.WaitForMainWindow(program_.Pid(), stillMs, 60000).first >= 0 && FindWindow())
            return true;
        why_ = "the program's window did not paint";
        return false;
    }

    bool FindWindow()
    {
        const Window window = session_.MainWindowOf(program_.Pid());
        int width = 0;
        int height = 0;
        if (window == 0 || !session_.Place(window, origin_.x, origin_.y, width, height) || width < 1000)
            return false;
        session_.Focus(window);
        return true;
    }

    double Elapsed(double at)
    {
        const xbench::XSession::Change change = session_.WaitStill(kStillMs, kActionTimeoutMs);
        return change.last < 0 ? -1 : change.last - at;
    }

    void Rest()
    {
        session_.MovePointer(kRest.x, kRest.y);
        Settle();
    }

    std::string folder_ = bench::ScratchFolder("vorn-xact");
    std::unique_ptr<CVornApp> app_;
    std::string plan_;
    std::string home_;
    std::string why_;
    xbench::XServer server_;
    xbench::XSession session_;
    bench::UserProgram program_;
    bool running_ = false;
    Point origin_{0, 0};
};

Run& GetRun()
{
    static Run run;
    return run;
}

// The program running with its window still, else the benchmark skipped.
bool Ready(benchmark::State& state)
{
    Run& run = GetRun();
    if (!run.Why().empty() || !run.Started()) {
        state.SkipWithError(("no program on an X server: " + run.Why()).c_str());
        return false;
    }
    return true;
}

// Records one timed input; false (and the benchmark skipped) when the screen
// did not change.
bool Record(benchmark::State& state, double ms, std::vector<double>& times)
{
    if (ms < 0) {
        state.SkipWithError("the window did not change");
        return false;
    }
    state.SetIterationTime(ms / 1000.0);
    times.push_back(ms);
    return true;
}

void Report(benchmark::State& state, std::vector<double>& times)
{
    if (times.empty())
        return;
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["max_ms"] = times.back();
}

// Times `timed` (the time of one input, or below 0 when the screen did not
// change) once per iteration on the running program, after `before` once.
template <class Timed>
void TimeEach(benchmark::State& state, Timed timed, const std::function<void(Run&)>& before = {})
{
    if (!Ready(state))
        return;
    Run& run = GetRun();
    if (before)
        before(run);
    std::vector<double> times;
    for (auto _ : state) {
        if (!Record(state, timed(run), times))
            break;
    }
    Report(state, times);
}

void BM_ClickFileRow(benchmark::State& state)
{
    TimeEach(state, [](Run& run) {
        run.Click(kTaskRow);
        return run.TimeClick(kFileRow);
    });
}

// The recycle bin's row: another node becomes the current file.
void BM_ClickRecyclerRow(benchmark::State& state)
{
    TimeEach(state, [](Run& run) {
        run.Click(kTaskRow);
        return run.TimeClick(kRecyclerRow);
    });
}

void BM_ClickTaskRow(benchmark::State& state)
{
    TimeEach(state, [](Run& run) {
        run.Click(kFileRow);
        return run.TimeClick(kTaskRow);
    });
}

void BM_SelectNextTask(benchmark::State& state)
{
    bool down = true;
    TimeEach(
        state,
        [&down](Run& run) {
            const double ms = run.TimeKey(down ? XK_Down : XK_Up);
            down = !down;
            return ms;
        },
        [](Run& run) { run.Click(kTaskRow); });
}

void BM_PageDown(benchmark::State& state)
{
    int n = 0;
    TimeEach(
        state, [&n](Run& run) { return run.TimeKey(n++ % 8 < 4 ? XK_Page_Down : XK_Page_Up); },
        [](Run& run) { run.Click(kTaskRow); });
}

// Left closes the first folder, Right opens it again.
void BM_CollapseExpandFolder(benchmark::State& state)
{
    bool close = true;
    TimeEach(
        state,
        [&close](Run& run) {
            const double ms = run.TimeKey(close ? XK_Left : XK_Right);
            close = !close;
            return ms;
        },
        [](Run& run) { run.Click(kFolderRow); });
}

// Delete on a task; Ctrl+Z brings it back (untimed).
void BM_Delete(benchmark::State& state)
{
    TimeEach(state, [](Run& run) {
        run.Click(kTaskRow);
        const double ms = run.TimeKey(XK_Delete);
        run.Key(XK_z, XK_Control_L);
        return ms;
    });
}

// Ctrl+Z after a Delete (untimed).
void BM_Undo(benchmark::State& state)
{
    TimeEach(state, [](Run& run) {
        run.Click(kTaskRow);
        run.Key(XK_Delete);
        return run.TimeKey(XK_z, XK_Control_L);
    });
}

// The find box of the tool bar: the last task's name typed (untimed), then
// Return.
void BM_FindLastTask(benchmark::State& state)
{
    if (!Ready(state))
        return;
    Run& run = GetRun();
    std::vector<double> times;
    for (auto _ : state) {
        run.Click(kTaskRow);
        run.Click(kFindBox);
        run.Key(XK_a, XK_Control_L);
        if (!run.Type("最後のタスク")) {
            state.SkipWithError("xdotool did not type the text");
            break;
        }
        if (!Record(state, run.TimeKey(XK_Return), times))
            break;
    }
    Report(state, times);
}

// Page Down as soon as a new start's window has painted (the screen still
// for 50 ms), while the idle passes that follow the start run.
void BM_PageDownAfterStart(benchmark::State& state)
{
    if (!Ready(state))
        return;
    Run& run = GetRun();
    std::vector<double> times;
    for (auto _ : state) {
        if (!run.StartUntilPainted(50)) {
            state.SkipWithError(run.Why().c_str());
            break;
        }
        if (!Record(state, run.TimeKey(XK_Page_Down), times))
            break;
    }
    run.Stop();
    Report(state, times);
}

// Before any change: the program ends as a logout ends it between starts.
BENCHMARK(BM_PageDownAfterStart)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_ClickFileRow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);
BENCHMARK(BM_ClickRecyclerRow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);
BENCHMARK(BM_ClickTaskRow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);
BENCHMARK(BM_SelectNextTask)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);
BENCHMARK(BM_PageDown)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(16);
BENCHMARK(BM_CollapseExpandFolder)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_Delete)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);
BENCHMARK(BM_Undo)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);
BENCHMARK(BM_FindLastTask)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace

BENCHMARK_MAIN();
