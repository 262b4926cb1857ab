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
// The rows the benchmarks click are found in the window as it is laid out,
// once after the first start (FindRows): Home selects the task list's first
// row (the recycle bin's), each Down the next one (the file, its first
// folder, the folder's first task, the next task), and a row's band on the
// screen is where the picture changed both when the selection came to the
// row and when it left it. The find box keeps its place in the tool bar. The
// pointer leaves the window after each click, untimed. With
// VORN_BENCH_SHOTS=<folder> each benchmark saves the screen after its first
// timed input, the place of its last click marked with a red cross
// (<folder>/<benchmark>.png), and the rows found (<folder>/rows.png), so that
// one sees what was clicked. Between timed inputs
// the screen is let settle. BM_PageDownAfterStart starts the program for
// each press and presses Page Down as soon as its window has painted (the
// task list has the keys from the start), so that the press meets the idle
// passes that follow a start. BM_ClickFileRow clicks the file's row again
// and again with no change between (its figures as kept);
// BM_ClickFileRowAfterEdit clicks it after each edit of a task, the first
// click after a change; BM_ClickFileRowAfterStart starts the program for
// each click and clicks the file's row once the program has settled after
// its start (its CPU idle), the first click on the row in that run. Goals:
// each single action under 30 ms, the find of the last task under 60 ms.
// BM_KeyBurst sends 40 presses of Down (then of Up) at once, as keys typed
// ahead, and times them until the screen is still.
//
//   VORN_BENCH_DISPLAY=:71 build/bench/XWindowActionBench
// Qt before the X headers, whose macros its headers do not take.
#include <QImage>

#include "BenchPlan.h"
#include "TaskListRows.h"
#include "UserProgram.h"
#include "XServerRun.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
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

using xbench::Picture;
using xbench::Point;

// Places in the window (its top-left corner is 0, 0): the find box of the
// tool bar, and a place off the window where the pointer rests.
constexpr Point kFindBox{660, 41};
// How far right of the rows' left edge a click on a row lands: past the
// indent and the folder button of the rows clicked, on their names.
constexpr int kNameOffset = 90;
constexpr Point kRest{1590, 1190};

// The rows of the task list the benchmarks click, in the order of the list's
// first rows.
enum class Row { Recycler, File, Folder, FirstTask, Task, Count };
constexpr size_t kRowCount = static_cast<size_t>(Row::Count);
constexpr const char* kRowNames[kRowCount] = {"recycle bin", "file", "folder", "first task", "task"};

// Saves the picture as PNG, a red cross at `mark` when it lies inside.
bool SavePicture(const Picture& picture, const std::string& path, const std::vector<Point>& marks)
{
    QImage image(picture.width, picture.height, QImage::Format_RGB32);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            image.setPixel(x, y,
                           0xff000000u |
                               picture.pixels[static_cast<size_t>(y) * static_cast<size_t>(picture.width) +
                                              static_cast<size_t>(x)]);
    for (const Point& mark : marks)
        for (int d = -8; d <= 8; ++d)
            for (int w = -1; w <= 1; ++w) {
                const int points[2][2] = {{mark.x + d, mark.y + w}, {mark.x + w, mark.y + d}};
                for (const auto& p : points)
                    if (p[0] >= 0 && p[1] >= 0 && p[0] < picture.width && p[1] < picture.height)
                        image.setPixel(p[0], p[1], 0xffff0000u);
            }
    return image.save(QString::fromStdString(path), "PNG");
}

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
        if (!rows_found_ && !FindRows())
            return false;
        return true;
    }

    // A row of the task list as found in the window (FindRows).
    Point At(Row row) const { return rows_[static_cast<size_t>(row)]; }

    // With VORN_BENCH_SHOTS: the screen saved as <folder>/<name>.png, the
    // last click marked.
    void Shot(const std::string& name)
    {
        const char* folder = ::getenv("VORN_BENCH_SHOTS");
        if (folder == nullptr || *folder == '\0')
            return;
        Picture screen;
        screen.width = session_.ScreenWidth();
        screen.height = session_.ScreenHeight();
        screen.pixels = session_.Capture(0, 0, screen.width, screen.height);
        if (screen.pixels.empty() || !SavePicture(screen, std::string(folder) + "/" + name + ".png", {last_click_}))
            std::fprintf(stderr, "the screen was not saved in %s\n", folder);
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

    // Starts the program and returns once its main window has painted, the
    // screen has been still and the program has settled (its CPU idle: the
    // idle passes that follow the start have run).
    bool StartSettled()
    {
        if (!StartUntilPainted(kStillMs))
            return false;
        if (!program_.WaitSettled()) {
            why_ = "the program did not settle after its start";
            return false;
        }
        return true;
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
    double TimeClick(Row row) { return TimeClick(At(row)); }
    void Click(Row row) { Click(At(row)); }

    // Input and the wait for the screen: the time in ms, -1 when nothing
    // changed.
    double TimeKey(KeySym sym, KeySym modifier = NoSymbol, KeySym second = NoSymbol)
    {
        session_.Forget();
        const double at = session_.Key(sym, modifier, second);
        return Elapsed(at);
    }
    // A burst of presses sent at once, as keys typed ahead faster than the
    // window answers: the time runs from the first press to the screen
    // still after the last.
    double TimeKeys(KeySym sym, int count)
    {
        session_.Forget();
        const double at = session_.Key(sym);
        for (int i = 1; i < count; ++i)
            session_.Key(sym);
        return Elapsed(at);
    }
    double TimeClick(Point p)
    {
        session_.Forget();
        const Point screen = At(p);
        last_click_ = screen;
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
        last_click_ = screen;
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
    // Finds the rows of the task list in the window as laid out
    // (bench/TaskListRows.h); false with Why() when the selection's band did
    // not show where a row was looked for. The first row stays selected.
    bool FindRows()
    {
        const std::vector<Picture> pictures =
            xbench::PicturesOfFirstRows(session_, origin_, size_, kRowCount, kStillMs);
        std::vector<Point> found;
        if (!xbench::FindFirstRows(pictures, std::vector<std::string>(kRowNames, kRowNames + kRowCount), kNameOffset,
                                   found, why_))
            return false;
        std::copy(found.begin(), found.end(), rows_.begin());
        rows_found_ = true;
        const char* folder = ::getenv("VORN_BENCH_SHOTS");
        if (folder != nullptr && *folder != '\0') {
            std::vector<Point> marks(rows_.begin(), rows_.end());
            if (!SavePicture(pictures.front(), std::string(folder) + "/rows.png", marks))
                std::fprintf(stderr, "the rows' picture was not saved in %s\n", folder);
        }
        for (size_t row = 0; row < kRowCount; ++row)
            std::fprintf(stderr, "%s row: %d, %d\n", kRowNames[row], rows_[row].x, rows_[row].y);
        return true;
    }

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
        size_ = {width, height};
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
    Point size_{0, 0};
    std::array<Point, kRowCount> rows_{};
    bool rows_found_ = false;
    Point last_click_{-100, -100};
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
// change) once per iteration on the running program, after `before` once;
// the screen after the first is saved under `name` (Run::Shot).
template <class Timed>
void TimeEach(benchmark::State& state, const char* name, Timed timed, const std::function<void(Run&)>& before = {})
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
        if (times.size() == 1)
            run.Shot(name);
    }
    Report(state, times);
}

void BM_ClickFileRow(benchmark::State& state)
{
    TimeEach(state, __func__, [](Run& run) {
        run.Click(Row::Task);
        return run.TimeClick(Row::File);
    });
}

// The file's row after its first folder's row: the folder's figures, then
// the file's.
void BM_ClickFileRowFromFolder(benchmark::State& state)
{
    TimeEach(state, __func__, [](Run& run) {
        run.Click(Row::Folder);
        return run.TimeClick(Row::File);
    });
}

// The file's row after an edit of a task (Delete, then Ctrl+Z brings the
// task back; both untimed): the first click on the row after a change, when
// the status bar's figures of the file are made again.
void BM_ClickFileRowAfterEdit(benchmark::State& state)
{
    TimeEach(state, __func__, [](Run& run) {
        run.Click(Row::Task);
        run.Key(XK_Delete);
        run.Key(XK_z, XK_Control_L);
        return run.TimeClick(Row::File);
    });
}

// The recycle bin's row: another node becomes the current file.
void BM_ClickRecyclerRow(benchmark::State& state)
{
    TimeEach(state, __func__, [](Run& run) {
        run.Click(Row::Task);
        return run.TimeClick(Row::Recycler);
    });
}

void BM_ClickTaskRow(benchmark::State& state)
{
    TimeEach(state, __func__, [](Run& run) {
        run.Click(Row::File);
        return run.TimeClick(Row::Task);
    });
}

void BM_SelectNextTask(benchmark::State& state)
{
    bool down = true;
    TimeEach(
        state, __func__,
        [&down](Run& run) {
            const double ms = run.TimeKey(down ? XK_Down : XK_Up);
            down = !down;
            return ms;
        },
        [](Run& run) { run.Click(Row::Task); });
}

void BM_PageDown(benchmark::State& state)
{
    int n = 0;
    TimeEach(
        state, __func__, [&n](Run& run) { return run.TimeKey(n++ % 8 < 4 ? XK_Page_Down : XK_Page_Up); },
        [](Run& run) { run.Click(Row::Task); });
}

// A burst of 40 Down presses on the task rows, then 40 Up presses back;
// per_key_ms is the time over the presses of one burst.
void BM_KeyBurst(benchmark::State& state)
{
    constexpr int kPresses = 40;
    bool down = true;
    std::vector<double> times;
    TimeEach(
        state, __func__,
        [&down, &times](Run& run) {
            const double ms = run.TimeKeys(down ? XK_Down : XK_Up, kPresses);
            down = !down;
            if (ms >= 0)
                times.push_back(ms / kPresses);
            return ms;
        },
        [](Run& run) { run.Click(Row::Task); });
    if (!times.empty()) {
        std::sort(times.begin(), times.end());
        state.counters["per_key_ms"] = times[times.size() / 2];
    }
}

// Left closes the first folder, Right opens it again.
void BM_CollapseExpandFolder(benchmark::State& state)
{
    bool close = true;
    TimeEach(
        state, __func__,
        [&close](Run& run) {
            const double ms = run.TimeKey(close ? XK_Left : XK_Right);
            close = !close;
            return ms;
        },
        [](Run& run) { run.Click(Row::Folder); });
}

// Ctrl+Shift+Left closes every folder of the file (its row selected),
// Ctrl+Shift+Right opens them all again.
void BM_CollapseExpandAll(benchmark::State& state)
{
    bool close = true;
    TimeEach(
        state, __func__,
        [&close](Run& run) {
            const double ms = run.TimeKey(close ? XK_Left : XK_Right, XK_Control_L, XK_Shift_L);
            close = !close;
            return ms;
        },
        [](Run& run) { run.Click(Row::File); });
}

// Delete on a task; Ctrl+Z brings it back (untimed).
void BM_Delete(benchmark::State& state)
{
    TimeEach(state, __func__, [](Run& run) {
        run.Click(Row::Task);
        const double ms = run.TimeKey(XK_Delete);
        run.Key(XK_z, XK_Control_L);
        return ms;
    });
}

// Ctrl+Z after a Delete (untimed).
void BM_Undo(benchmark::State& state)
{
    TimeEach(state, __func__, [](Run& run) {
        run.Click(Row::Task);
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
        run.Click(Row::Task);
        run.Click(kFindBox);
        run.Key(XK_a, XK_Control_L);
        if (!run.Type("最後のタスク")) {
            state.SkipWithError("xdotool did not type the text");
            break;
        }
        if (!Record(state, run.TimeKey(XK_Return), times))
            break;
        if (times.size() == 1)
            run.Shot(__func__);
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
        if (times.size() == 1)
            run.Shot(__func__);
    }
    run.Stop();
    Report(state, times);
}

// The file's row clicked first after a start: the task's row was the
// selection when the program ended (untimed), the program started on the
// plan, its window painted and the program settled, then the click.
void BM_ClickFileRowAfterStart(benchmark::State& state)
{
    if (!Ready(state))
        return;
    Run& run = GetRun();
    std::vector<double> times;
    for (auto _ : state) {
        run.Click(Row::Task);
        if (!run.StartSettled()) {
            state.SkipWithError(run.Why().c_str());
            break;
        }
        if (!Record(state, run.TimeClick(Row::File), times))
            break;
        if (times.size() == 1)
            run.Shot(__func__);
    }
    Report(state, times);
}

// Before any change: the program ends as a logout ends it between starts.
BENCHMARK(BM_PageDownAfterStart)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_ClickFileRowAfterStart)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);
BENCHMARK(BM_ClickFileRow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);
BENCHMARK(BM_ClickFileRowAfterEdit)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);
BENCHMARK(BM_ClickFileRowFromFolder)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);
BENCHMARK(BM_ClickRecyclerRow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);
BENCHMARK(BM_ClickTaskRow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);
BENCHMARK(BM_SelectNextTask)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);
BENCHMARK(BM_KeyBurst)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8);
BENCHMARK(BM_PageDown)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(16);
BENCHMARK(BM_CollapseExpandFolder)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_CollapseExpandAll)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_Delete)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);
BENCHMARK(BM_Undo)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);
BENCHMARK(BM_FindLastTask)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace

BENCHMARK_MAIN();
