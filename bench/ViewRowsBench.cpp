// What the views ask of the document on every change: the rows of the task
// list with a filter active, the figures of every task after the caches were
// reset, and the sorting of one large folder by each key. Two sizes each, so
// that the growth shows. Run on a Release build.
#include "BenchPlan.h"

#include "model/TaskFilter.h"
#include "model/TaskFilterConditionText.h"
#include "model/TaskParameter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>

namespace {

// Dates, progress and texts of the kind a real plan holds: most tasks
// planned around today, a quarter started, a tenth finished, a few stopped.
void Decorate(CTask* task, std::mt19937& rng, int index)
{
    bench::PlanWithProgress(task, rng);
    task->priority = static_cast<TaskPriority>(static_cast<int>(rng() % 5) - 2);
    task->SetUserValue(1, L"区分" + std::to_wstring(rng() % 40));
    if (index % 7 == 0)
        task->SetUserValue(0, L"保留");
}

struct Document {
    std::unique_ptr<CVornApp> app;
    std::unique_ptr<CVornDoc> doc;
    TaskFilterPtr filter;
    CTask* file = nullptr;

    // tasks in folders of `perFolder` tasks each.
    Document(int tasks, int perFolder)
    {
        app = bench::StartApp("vorn-viewrows");
        doc = std::make_unique<CVornDoc>();
        file = bench::AddPlanFile(*doc, L"plan");
        std::mt19937 rng(1);
        bench::FillFolders({file}, tasks, perFolder, [&](CTask* t, int i) {
            t->name = L"タスク " + std::to_wstring(rng() % 100000);
            Decorate(t, rng, i);
        });
        filter = CTaskFilter::Create();
        auto condition = std::make_shared<CTaskFilterConditionText>();
        condition->target = kTextTargetName;
        condition->text = L"5";
        filter->AddCondition(nullptr, condition.get(), false);
        doc->ResetTaskCache();
    }
};

// 100 tasks per folder: 1,000 folders at 100,000 tasks.
void BM_ViewRowsWithFilter(benchmark::State& state)
{
    Document d(static_cast<int>(state.range(0)), 100);
    TaskRowList rows;
    for (auto _ : state) {
        rows.filter = d.filter.get();
        rows.hide_finished = true;
        d.doc->GetViewRows(rows);
        benchmark::DoNotOptimize(rows.rows.data());
    }
    state.counters["rows"] = static_cast<double>(rows.rows.size());
}
BENCHMARK(BM_ViewRowsWithFilter)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same after every reset of the caches (the task list is rebuilt too).
void BM_ViewRowsAfterReset(benchmark::State& state)
{
    Document d(static_cast<int>(state.range(0)), 100);
    TaskRowList rows;
    for (auto _ : state) {
        state.PauseTiming();
        d.doc->ResetTaskCache();
        state.ResumeTiming();
        rows.filter = d.filter.get();
        d.doc->GetViewRows(rows);
        benchmark::DoNotOptimize(rows.rows.data());
    }
}
BENCHMARK(BM_ViewRowsAfterReset)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_TaskParametersAfterReset(benchmark::State& state)
{
    Document d(static_cast<int>(state.range(0)), 100);
    for (auto _ : state) {
        state.PauseTiming();
        d.doc->ResetTaskCache();
        state.ResumeTiming();
        for (CTask* task : d.doc->GetTaskCache())
            benchmark::DoNotOptimize(d.doc->GetTaskParameter(task));
    }
}
BENCHMARK(BM_TaskParametersAfterReset)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);

// One folder of range(0) tasks sorted by the key range(1); every second run
// reverses the first, both do the whole work.
void BM_SortFolder(benchmark::State& state)
{
    Document d(static_cast<int>(state.range(0)), static_cast<int>(state.range(0)));
    CTask* folder = d.file->children.front().get();
    d.doc->SelectTask(folder);
    const int key = static_cast<int>(state.range(1));
    for (auto _ : state)
        benchmark::DoNotOptimize(d.doc->SortTask(CVornDoc::SortScope::All(), key));
}
BENCHMARK(BM_SortFolder)
    ->ArgsProduct({{1000, 2000}, {0, 1, CVornDoc::kSortByName, CVornDoc::kSortByDate, CVornDoc::kSortByPriority,
                                  CVornDoc::kSortReverse}})
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
