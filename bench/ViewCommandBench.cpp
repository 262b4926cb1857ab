// One edit through a view command in a document of 10,000 and 100,000 tasks:
// the command's change of one task (the plan set to today and cleared again
// by the next run, or its dates moved by a day), its commit, the notice that
// makes the view rebuild its rows, and a repaint of the list, rendered
// offscreen. The goal is below 50 ms per edit. Run on a Release build.
#include "BenchPlan.h"

#include "foundation/app/AppMessages.h"
#include "view/ChartMetrics.h"
#include "view/ViewCommands.h"
#include "view/ViewHost.h"
#include "view/VornListCtrl.h"
#include "view/VornView.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <random>
#include <unistd.h>

namespace {

// The main window's target: the notices reach the view as in the program.
class ViewTarget : public AppMessageTarget {
public:
    intptr_t SendAppMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override
    {
        if (view)
            view->OnAppMessage(message, wParam, lParam);
        return 0;
    }
    void PostAppMessage(uint32_t, uintptr_t, intptr_t) override {}
    CVornView* view = nullptr;
};

struct Screen {
    std::unique_ptr<CVornApp> app;
    std::unique_ptr<CVornDoc> doc;
    ViewHost host;
    ViewTarget target;
    std::unique_ptr<CVornView> view;
    CTask* task = nullptr;
    QImage image;

    explicit Screen(int tasks)
    {
        app = bench::StartApp("vorn-viewcmd");
        doc = std::make_unique<CVornDoc>();
        CTask* file = bench::AddPlanFile(*doc, L"plan");
        doc->file_infos[file].path = L"/tmp/vorn-viewcmd-bench.xhc5";
        doc->current_file = file;
        std::mt19937 rng(1);
        bench::FillFolders({file}, tasks, 100, [&](CTask* t, int) {
            t->name = L"タスク " + std::to_wstring(rng() % 100000);
            bench::PlanAroundToday(t, rng);
            t->EnsureIdentity();
        });
        doc->PlaceRecycler();
        doc->ResetTaskCache();
        // A task in the middle, without dates of its own.
        CTask* middle = file->children[file->children.size() / 2].get();
        task = middle->children[middle->children.size() / 2].get();
        task->begin.SetNull();
        task->end.SetNull();
        task->begin_act.SetNull();
        doc->SelectTask(task);

        SetMainWindowTarget(&target);
        view = std::make_unique<CVornView>(doc.get(), &host, 1);
        target.view = view.get();
        view->resize(1280, 840);
        view->show();
        QApplication::processEvents();
        view->OnInitialUpdate();
        view->UpdateList();
        view->List()->SelectFromDocument(true);
        image = QImage(view->List()->viewport()->size(), QImage::Format_RGB32);
    }
    ~Screen()
    {
        target.view = nullptr;
        view.reset();
        SetMainWindowTarget(nullptr);
    }

    void Render()
    {
        QPainter painter(&image);
        view->List()->viewport()->render(&painter);
    }
};

std::map<int, std::unique_ptr<Screen>> g_screens;

Screen& Shared(int tasks)
{
    std::unique_ptr<Screen>& screen = g_screens[tasks];
    if (!screen)
        screen = std::make_unique<Screen>(tasks);
    return *screen;
}

// The plan command: sets a one-day plan today, the next run clears it.
void BM_PlanCommand(benchmark::State& state)
{
    Screen& s = Shared(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        s.view->Cmd(viewcmd::kPlanToday);
        s.Render();
    }
    state.counters["undo"] = static_cast<double>(s.doc->undo_list.size());
}

// Alt+Right and Alt+Left in turn with the scroll pen: every date of the task
// moves, the task caches are reset and the view redrawn.
void BM_ShiftCommand(benchmark::State& state)
{
    Screen& s = Shared(static_cast<int>(state.range(0)));
    GetChartMetrics().current_pen = kPenScroll;
    s.task->begin = bench::Today();
    s.task->end = bench::Today() + 2;
    bool right = true;
    for (auto _ : state) {
        s.view->Cmd(right ? viewcmd::kShiftRight : viewcmd::kShiftLeft);
        right = !right;
        s.Render();
    }
}

BENCHMARK(BM_PlanCommand)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShiftCommand)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_screens.clear();
    return 0;
}
