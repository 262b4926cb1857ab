// Building the To-Do list of a large document: collecting the due tasks of
// every open file, the priority and check-mark filter, the ordering and
// grouping, and the list entries with the copy text; once with the
// document's caches warm (a rebuild after a selection change) and once
// after every reset of the caches (a rebuild after a change of tasks). The
// goal is under 30 ms at 100,000 tasks. Run on a Release build.
#include "panes/ToDoListBuild.h"

#include "document/VornDoc.h"
#include "foundation/app/AppFolders.h"
#include "foundation/app/VornApp.h"
#include "foundation/text/Unicode.h"
#include "model/TodoThreshold.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <unistd.h>

namespace {

const DateValue kToday = DateValue::Today();

// Most tasks planned around today, a quarter started, a tenth finished, a
// few stopped, some checked, all priorities.
void Decorate(CTask* task, std::mt19937& rng)
{
    const double offset = static_cast<double>(static_cast<int>(rng() % 120) - 60);
    task->begin = kToday + offset;
    task->end = kToday + offset + static_cast<double>(rng() % 15);
    if (rng() % 4 == 0)
        task->begin_act = task->begin;
    if (rng() % 10 == 0)
        task->end_act = task->end;
    if (rng() % 50 == 0)
        task->stop = task->begin;
    if (rng() % 3 == 0) {
        task->p = true;
        task->deg = static_cast<double>(rng() % 100);
    }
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
        char tmpl[] = "/tmp/vorn-todolist-XXXXXX";
        const char* folder = ::mkdtemp(tmpl);
        folders::SetSettingsFolder(WidePath(folder ? folder : "/tmp") + L"/");
        app = std::make_unique<CVornApp>();
        doc = std::make_unique<CVornDoc>();
        std::mt19937 rng(1);
        CTask* files[4] = {};
        for (int f = 0; f < 4; ++f) {
            TaskPtr node = doc->NewFileNode(L"file", L"plan" + std::to_wstring(f), true);
            node->folder = true;
            files[f] = node.get();
            OpenFileInfo record;
            record.calendar = std::make_shared<CCalendar>();
            doc->file_infos[files[f]] = record;
        }
        CTask* folderTask = nullptr;
        for (int i = 0; i < tasks; ++i) {
            if (i % 100 == 0) {
                CTask* file = files[(i / 100) % 4];
                TaskPtr f = CTask::Create(file, file->children.empty() ? nullptr : file->children.back().get());
                f->folder = true;
                f->name = L"フォルダ " + std::to_wstring(i / 100);
                folderTask = f.get();
            }
            TaskPtr t = CTask::Create(folderTask, folderTask->children.empty() ? nullptr
                                                                              : folderTask->children.back().get());
            t->name = L"タスク " + std::to_wstring(rng() % 100000);
            Decorate(t.get(), rng);
        }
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
