// A move of a large folder into another folder of its file, as a drag does
// it (Release build, TZ unset as on a desktop):
// - BM_MoveFolderIntoFolder: the folder holds N planned tasks in subfolders
//   of 99 (N from 1,000 to 100,000); it is moved into another folder and the
//   step committed (CVornDoc::MoveTask, CommitTaskChange), which gives the
//   folder and every task below it new ids; per task. The counter
//   "history MB" is the heap the undo history holds for that one step
//   (mallinfo2 before and after the history is cleared).
// The functions timed are those the program calls.
//
//   build/bench/MoveHistoryBench --benchmark_filter=Move
#include "BenchPlan.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <map>
#include <memory>
#include <random>
#include <string>

namespace {

// The document and its settings, once per program.
struct Program {
    std::unique_ptr<CVornApp> app = bench::StartApp("vorn-movehistory");
    CVornDoc doc;
};

Program& TheProgram()
{
    static Program program;
    return program;
}

// A file holding the folder of `tasks` planned tasks (in subfolders of 99)
// and two empty folders it can be moved into, made once per size.
struct MovePlan {
    CTask* folder = nullptr;
    CTask* targets[2] = {nullptr, nullptr};
};

MovePlan& PlanOf(int tasks)
{
    static std::map<int, MovePlan> made;
    MovePlan& plan = made[tasks];
    if (plan.folder)
        return plan;
    Program& program = TheProgram();
    CTask* file = bench::AddPlanFile(program.doc, L"移動の計画" + std::to_wstring(tasks));
    program.doc.file_infos[file].writable = true;
    for (int i = 0; i < 2; ++i) {
        TaskPtr target = CTask::Create(file, file->children.empty() ? nullptr : file->children.back().get());
        target->folder = true;
        target->name = L"受け手 " + std::to_wstring(i);
        plan.targets[i] = target.get();
    }
    TaskPtr folder = CTask::Create(file, file->children.back().get());
    folder->folder = true;
    folder->name = L"大きなフォルダ";
    plan.folder = folder.get();
    std::mt19937 rng(11);
    bench::FillFolders({plan.folder}, tasks, 99, [&](CTask* task, int index) {
        task->name = L"タスク " + std::to_wstring(index);
        bench::PlanWithProgress(task, rng);
    });
    std::vector<CTask*> all;
    file->CollectTasks(all, false);
    for (CTask* task : all)
        task->EnsureIdentity();
    return plan;
}

// The heap in use, the blocks malloc maps of their own (a large vector) too.
size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void BM_MoveFolderIntoFolder(benchmark::State& state)
{
    const int tasks = static_cast<int>(state.range(0));
    Program& program = TheProgram();
    MovePlan& plan = PlanOf(tasks);
    program.doc.ClearUndo();
    double held = 0.0;
    for (auto _ : state) {
        // Into the folder that does not hold it.
        CTask* target = plan.folder->parent == plan.targets[0] ? plan.targets[1] : plan.targets[0];
        if (!program.doc.MoveTask(target, 0, plan.folder) || !program.doc.CommitTaskChange()) {
            state.SkipWithError("the folder did not move");
            break;
        }
        state.PauseTiming();
        const size_t withStep = HeapInUse();
        program.doc.ClearUndo();
        const size_t without = HeapInUse();
        held += withStep > without ? static_cast<double>(withStep - without) : 0.0;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * tasks);
    state.counters["per task"] = benchmark::Counter(
        static_cast<double>(tasks), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["history MB"] = held / static_cast<double>(state.iterations()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_MoveFolderIntoFolder)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
