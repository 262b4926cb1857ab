// A user's single actions on the real main window over a plan of 100,000
// tasks: the program's own start (ShellApp, FrameShellHost and its hosts, as
// shell/main.cpp makes them) opens the file named on the command line, then
// each benchmark presses keys on the task list or runs the command the menu
// runs, and waits until the window has settled: the posted events handled,
// one idle pass of the application, the repaints done. Offscreen platform.
//
// The first click on the file's row after the start is timed apart
// (BM_ClickFileRowAfterStart, first of all), the first Delete of the run too
// (BM_FirstDelete, before all the others); BM_ClickFileRowAfterEdit clicks
// the file's row after each edit, when the status bar's figures of the file
// must be made again, BM_ClickFileRowAfterReset after each change that
// drops every kept figure (as the hourly clear of the caches does), the
// program left idle in between;
// BM_PageDownDuringNewDayPass presses Page Down while the idle pass of a
// change of day runs, so its time is what the user waits. Goals: each
// single action under 30 ms, the find of the last task under 60 ms.
//
//   build/bench/MainWindowActionBench --benchmark_repetitions=1
#include "BenchPlan.h"

#include "shell/ShellApp.h"
#include "shell/ShellHost.h"
#include "shell/frame/FrameShellHost.h"
#include "shell/frame/FrameViewHost.h"
#include "shell/frame/MainFrame.h"

#include "document/DocumentHost.h"
#include "foundation/app/UiServices.h"
#include "view/ViewCommands.h"
#include "view/VornListCtrl.h"
#include "view/VornView.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kTasks = 100000;

FrameShellHost* g_host = nullptr;

std::string Scratch()
{
    std::string tmpl = std::string(::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/vorn-act-XXXXXX";
    return ::mkdtemp(tmpl.data()) ? tmpl : std::string("/tmp");
}

// The plan: folders of 99 tasks planned around today; the last task's name
// is "最後のタスク".
std::wstring WritePlan(const std::string& folder)
{
    const std::wstring path = WidePath(folder) + L"/plan.xhc5";
    if (!bench::WritePlanFile(path, kTasks, 11, L"最後のタスク"))
        std::abort();
    return path;
}

// The events handled, an idle pass, the repaints done.
void Settle()
{
    for (int i = 0; i < 2; ++i) {
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents(QEventLoop::AllEvents);
        g_host->Idle().OnIdle();
    }
    QApplication::processEvents(QEventLoop::AllEvents);
}

MainFrame* Frame() { return g_host->Frame(); }
CVornView* View() { return Frame()->Views()->ActiveView(); }
CVornListCtrl* List() { return View()->List(); }
CVornDoc* Doc() { return g_host->Document(); }

void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QTest::keyClick(List(), static_cast<Qt::Key>(key), mods);
}

// Selects a task of a folder in the middle of the plan and shows it.
CTask* SelectMiddleTask()
{
    CTask* file = nullptr;
    for (const TaskPtr& child : Doc()->root->children)
        if (child->type == L"file")
            file = child.get();
    CTask* folder = file->children[file->children.size() / 2].get();
    folder->open = true;
    CTask* task = folder->children[folder->children.size() / 2].get();
    Doc()->ClearSelection();
    Doc()->SelectTask(task);
    Doc()->ResetTaskCache();
    View()->UpdateList();
    List()->SelectFromDocument(true);
    List()->setFocus();
    Settle();
    return task;
}

// The plan's file node.
CTask* PlanFile()
{
    for (const TaskPtr& child : Doc()->root->children)
        if (child->type == L"file")
            return child.get();
    return nullptr;
}

// A click on the task's name in the list, the row shown first; false when
// the task has no row.
bool ClickRow(CTask* task)
{
    const int item = List()->FindItem(task);
    if (item < 0)
        return false;
    List()->EnsureVisible(item);
    const QRect row = List()->ItemRect(item);
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(CVornListCtrl::LabelLeft(task) + 12, row.center().y()));
    return true;
}

// The program left idle for a while: the idle passes that follow each other
// while no input comes.
void IdleAWhile()
{
    for (int i = 0; i < 50; ++i)
        Settle();
}

// The file's row clicked after a task's row was clicked and `prepare` ran
// (both untimed): the status bar shows the figures of every task of the
// file.
void ClickFileRowAfter(benchmark::State& state, const std::function<void()>& prepare)
{
    CTask* file = PlanFile();
    CTask* task = file->children.front()->children[1].get();
    for (auto _ : state) {
        state.PauseTiming();
        if (!ClickRow(task)) {
            state.SkipWithError("the task has no row");
            break;
        }
        prepare();
        state.ResumeTiming();
        ClickRow(file);
        Settle();
    }
    state.counters["file_shown"] = Doc()->GetSelectedTask() == file ? 1 : 0;
}

// The file's row clicked first after the start, a task's row clicked before
// and the program left idle (untimed).
void BM_ClickFileRowAfterStart(benchmark::State& state) { ClickFileRowAfter(state, IdleAWhile); }

void BM_FirstDelete(benchmark::State& state)
{
    SelectMiddleTask();
    for (auto _ : state) {
        Key(Qt::Key_Delete);
        Settle();
    }
    View()->Cmd(viewcmd::kUndo);
    Settle();
}

void BM_SelectNextTask(benchmark::State& state)
{
    SelectMiddleTask();
    bool down = true;
    for (auto _ : state) {
        Key(down ? Qt::Key_Down : Qt::Key_Up);
        Settle();
        down = !down;
    }
}

void BM_PageDown(benchmark::State& state)
{
    SelectMiddleTask();
    int n = 0;
    for (auto _ : state) {
        Key(++n % 8 < 4 ? Qt::Key_PageDown : Qt::Key_PageUp);
        Settle();
    }
}

// Left on a task goes to its folder (untimed); then Left closes it and Right
// opens it again.
void BM_CollapseExpandFolder(benchmark::State& state)
{
    SelectMiddleTask();
    Key(Qt::Key_Left);
    Settle();
    bool close = true;
    for (auto _ : state) {
        Key(close ? Qt::Key_Left : Qt::Key_Right);
        Settle();
        close = !close;
    }
}

// Every folder of the plan file closed and opened again (its node selected).
void BM_CollapseExpandAll(benchmark::State& state)
{
    CTask* task = SelectMiddleTask();
    Doc()->ClearSelection();
    Doc()->SelectTask(task->parent->parent);
    List()->SelectFromDocument(true);
    Settle();
    bool close = true;
    for (auto _ : state) {
        View()->Cmd(close ? viewcmd::kCloseTree : viewcmd::kOpenTree);
        Settle();
        close = !close;
    }
    View()->Cmd(viewcmd::kOpenTree);
    Settle();
}

// F2's editor takes a new name (untimed); Enter commits it.
void BM_RenameCommit(benchmark::State& state)
{
    SelectMiddleTask();
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Key(Qt::Key_F2);
        Settle();
        QWidget* editor = QApplication::focusWidget();
        if (!editor || editor == List()) {
            state.SkipWithError("no editor opened");
            break;
        }
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setText(QString::fromStdWString(L"名前 " + std::to_wstring(++n)));
        state.ResumeTiming();
        QTest::keyClick(editor, Qt::Key_Return);
        Settle();
    }
}

void BM_Delete(benchmark::State& state)
{
    SelectMiddleTask();
    for (auto _ : state) {
        Key(Qt::Key_Delete);
        Settle();
        state.PauseTiming();
        View()->Cmd(viewcmd::kUndo);
        Settle();
        state.ResumeTiming();
    }
}

void BM_Undo(benchmark::State& state)
{
    SelectMiddleTask();
    for (auto _ : state) {
        state.PauseTiming();
        Key(Qt::Key_Delete);
        Settle();
        state.ResumeTiming();
        View()->Cmd(viewcmd::kUndo);
        Settle();
    }
}

void BM_Priority(benchmark::State& state)
{
    SelectMiddleTask();
    int n = 0;
    for (auto _ : state) {
        View()->Cmd(viewcmd::kPriorityFirst + (++n % 5));
        Settle();
    }
}

void BM_ShiftDates(benchmark::State& state)
{
    CTask* task = SelectMiddleTask();
    task->begin = bench::Today();
    task->end = bench::Today() + 2;
    bool right = true;
    for (auto _ : state) {
        View()->Cmd(right ? viewcmd::kShiftRight : viewcmd::kShiftLeft);
        Settle();
        right = !right;
    }
}

void BM_FilterTabSwitch(benchmark::State& state)
{
    SelectMiddleTask();
    const int first = View()->CurrentTab();
    const int other = first == 0 ? 1 : 0;
    bool away = true;
    for (auto _ : state) {
        View()->SelectTab(away ? other : first);
        Settle();
        away = !away;
    }
    View()->SelectTab(first);
    Settle();
}

// The find box of the tool bar: the last task's name and Enter.
void BM_FindLastTask(benchmark::State& state)
{
    SelectMiddleTask();
    QComboBox* box = Frame()->GetFindComboBox();
    if (!box || !box->lineEdit()) {
        state.SkipWithError("no find box");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        SelectMiddleTask();
        box->setFocus();
        box->lineEdit()->setText(QStringLiteral("最後のタスク"));
        state.ResumeTiming();
        QTest::keyClick(box, Qt::Key_Return);
        Settle();
    }
    CTask* found = Doc()->GetSelectedTask();
    state.counters["found"] = found && found->name == L"最後のタスク" ? 1 : 0;
}

// The file's row clicked after an edit of a task of its first folder
// (Delete, then Undo brings the task back; untimed): the status bar shows
// the figures of every task of the file, the change in them.
void BM_ClickFileRowAfterEdit(benchmark::State& state)
{
    ClickFileRowAfter(state, []() {
        Settle();
        Key(Qt::Key_Delete);
        Settle();
        View()->Cmd(viewcmd::kUndo);
        Settle();
    });
}

// The file's row clicked after a change that drops every kept figure (the
// caches cleared as the idle pass clears them each hour), a task's row
// clicked before and the program left idle (untimed).
void BM_ClickFileRowAfterReset(benchmark::State& state)
{
    ClickFileRowAfter(state, []() {
        Settle();
        Doc()->ResetTaskCache();
        IdleAWhile();
    });
}

// The idle pass of a change of day runs while Page Down waits.
void BM_PageDownDuringNewDayPass(benchmark::State& state)
{
    SelectMiddleTask();
    int n = 0;
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, ++n % 2 ? Qt::Key_PageDown : Qt::Key_PageUp, Qt::NoModifier);
        QCoreApplication::postEvent(List(), press.clone());
        Doc()->OnNewDate();
        Settle();
    }
}

BENCHMARK(BM_ClickFileRowAfterStart)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FirstDelete)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SelectNextTask)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_PageDown)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_CollapseExpandFolder)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_CollapseExpandAll)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_RenameCommit)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_Delete)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_Undo)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_Priority)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_ShiftDates)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_FilterTabSwitch)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_ClickFileRowAfterEdit)->Unit(benchmark::kMillisecond)->Iterations(9);
BENCHMARK(BM_ClickFileRowAfterReset)->Unit(benchmark::kMillisecond)->Iterations(9);
BENCHMARK(BM_FindLastTask)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PageDownDuringNewDayPass)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    const std::string folder = Scratch();
    ::setenv("HOME", folder.c_str(), 1);
    for (const char* name :
         {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DOCUMENTS_DIR", "XDG_RUNTIME_DIR", "VORN_REGISTRY_DIR"}) {
        const std::string path = folder + "/" + name;
        ::mkdir(path.c_str(), 0700);
        ::setenv(name, path.c_str(), 1);
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Installed, not portable: the machine scope names this program.
    char self[4096] = {};
    if (::readlink("/proc/self/exe", self, sizeof self - 1) > 0) {
        if (FILE* registry = std::fopen((folder + "/VORN_REGISTRY_DIR/registry-machine.ini").c_str(), "w")) {
            std::fprintf(registry, "[Software\\\\Kestrovia\\\\Vorn.5]\nInstallLocation:sz=%s\n", self);
            std::fclose(registry);
        }
    }
    ShellApp app;
    QApplication qt(argc, argv);
    FrameShellHost host;
    g_host = &host;
    SetShellHost(&host);
    ScopedUiServices scopedUi(host.Ui());
    ScopedDocumentHost scopedDoc(host.DocHost());
    const std::wstring plan = WritePlan(folder);
    if (!app.InitInstance({L"vorn", plan}) || !host.Frame() || !host.Document())
        return 1;
    host.Frame()->resize(1280, 800);
    Settle();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The end skips the exit steps (the plan is not saved) and the folder
    // goes with the run.
    const std::string command = "rm -rf '" + folder + "'";
    if (std::system(command.c_str()) != 0)
        std::fprintf(stderr, "could not remove %s\n", folder.c_str());
    std::_Exit(0);
}
