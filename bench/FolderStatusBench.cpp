// The status bar's text of a selected file or folder: the progress of every
// task below it summed (CTask::GetTooltipText of a folder), which the window
// shows after each click on a file's row. The file has Saturdays and Sundays
// off, its tasks are planned around today with progress (a third with a
// progress of their own); two sizes, so that the growth shows. Goal: under
// 10 ms at 100,000 tasks (the click's whole answer must stay under 30 ms).
// Run on a Release build.
#include "BenchPlan.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <random>
#include <string>

namespace {

struct Document {
    std::unique_ptr<CVornApp> app;
    std::unique_ptr<CVornDoc> doc;
    CTask* file = nullptr;

    explicit Document(int tasks)
    {
        app = bench::StartApp("vorn-status");
        doc = std::make_unique<CVornDoc>();
        file = bench::AddPlanFile(*doc, L"plan", true);
        std::mt19937 rng(3);
        bench::FillFolders({file}, tasks, 99, [&](CTask* t, int i) {
            t->name = L"タスク " + std::to_wstring(i);
            bench::PlanWithProgress(t, rng);
        });
        doc->ResetTaskCache();
    }
};

Document& GetDocument(int tasks)
{
    static std::map<int, std::unique_ptr<Document>> documents;
    auto& document = documents[tasks];
    if (!document)
        document = std::make_unique<Document>(tasks);
    return *document;
}

void BM_FileStatusText(benchmark::State& state)
{
    Document& document = GetDocument(static_cast<int>(state.range(0)));
    std::wstring text;
    for (auto _ : state) {
        document.file->GetTooltipText(text);
        benchmark::DoNotOptimize(text);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_FileStatusText)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
