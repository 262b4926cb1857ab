// Building the To-Do list of a large document: collecting the due tasks of
// every open file, the priority and check-mark filter, the ordering and
// grouping, and the list entries with the copy text; once with the
// document's caches warm (a rebuild after a selection change) and once
// after every reset of the caches (a rebuild after a change of tasks). The
// goal is under 30 ms at 100,000 tasks. Run on a Release build.
#include "panes/ToDoListBuild.h"

#include "BenchPlan.h"
#include "model/TodoThreshold.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <unistd.h>

namespace {

const DateValue kToday = bench::Today();

// Most tasks planned around today, a quarter started, a tenth finished, a
// few stopped, some checked, all priorities.
void Decorate(CTask* task, std::mt19937& rng)
{
    bench::PlanWithProgress(task, rng);
    if (rng() % 8 == 0)
        task->check = DateValue::Now() - 0.5;
    task->priority = static_cast<TaskPriority>(static_cast<int>(rng() % 5) - 2);
}

struct Document {
    std::unique_ptr<CVornApp> app;
    std::unique_ptr<CVornDoc> doc;

    // Tasks in folders of 100 tasks, spread over four files.
    explicit Document(int tasks)
    {
        app = bench::StartApp("vorn-todolist");
        doc = std::make_unique<CVornDoc>();
        std::mt19937 rng(1);
        std::vector<CTask*> files;
        for (int f = 0; f < 4; ++f)
            files.push_back(bench::AddPlanFile(*doc, L"plan" + std::to_wstring(f)));
        bench::FillFolders(files, tasks, 100, [&](CTask* t, int) {
            t->name = L"タスク " + std::to_wstring(rng() % 100000);
            Decorate(t, rng);
        });
        doc->SelectTask(files[0]->children.front().get());
        doc->ResetTaskCache();
    }
};

size_t BuildOnce(CVornDoc& doc, const ToDoSettings& settings)
{
    const DateValue now = DateValue::Now();
    std::vector<ToDoItem> items = CollectToDoItems(doc, 0, nullptr, nullptr);
    FilterToDoItems(items, settings, doc, now);
    const std::vector<ToDoRow> rows =
        ArrangeToDoRows(items, MakeToDoGroupDates(kToday, settings.week_offset), settings.group_view, 0);
    const ToDoListContent content = FillToDoList(rows, settings.group_view, settings.name_format);
    benchmark::DoNotOptimize(content.copy_text.data());
    return content.entries.size();
}

ToDoSettings BenchSettings()
{
    ToDoSettings settings;
    settings.use_checks = true;
    settings.lifetime = kCheckOneDay;
    settings.name_format = L"[フォルダ] / [名称]";
    return settings;
}

void BM_ToDoListWarm(benchmark::State& state)
{
    SetTodoThreshold(4);
    Document d(static_cast<int>(state.range(0)));
    const ToDoSettings settings = BenchSettings();
    size_t entries = 0;
    for (auto _ : state)
        entries = BuildOnce(*d.doc, settings);
    state.counters["entries"] = static_cast<double>(entries);
}
BENCHMARK(BM_ToDoListWarm)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ToDoListAfterReset(benchmark::State& state)
{
    SetTodoThreshold(4);
    Document d(static_cast<int>(state.range(0)));
    const ToDoSettings settings = BenchSettings();
    for (auto _ : state) {
        state.PauseTiming();
        d.doc->ResetTaskCache();
        state.ResumeTiming();
        BuildOnce(*d.doc, settings);
    }
}
BENCHMARK(BM_ToDoListAfterReset)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
