// The document's long pieces of work, timed per item and over growing sizes
// (Release build, TZ unset as on a desktop):
// - BM_CopyAttachmentStore: the store of a plan saved under a new name,
//   2,000 attachments of about 3.5 KB (7 MB) and fewer, copied into the new
//   store on a disk (VORN_BENCH_DISK, else /var/tmp: never a memory file
//   system, whose flushes cost nothing); per attachment.
// - BM_ImportCsv: a CSV import of up to 65,534 rows into the folders of a
//   file while a file of 100,000 tasks is open beside it; per row.
// - BM_MoveAll: 一括移動 of a folder's planned dates by a day, with its
//   subfolders, over 25,000 to 100,000 tasks; per task.
// - BM_ParseLongName: the read of a task file whose one task has a name of
//   up to 20 million characters.
// The functions timed are those the program calls.
//
//   build/bench/LongWorkBench --benchmark_filter=Copy
#include "BenchPlan.h"

#include "document/AttachmentStore.h"
#include "document/CsvImport.h"
#include "document/DocumentHost.h"
#include "document/MoveAll.h"
#include "foundation/io/Buffer.h"
#include "foundation/io/Paths.h"
#include "foundation/text/Cp932.h"
#include "model/AttachmentInfo.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A folder on a disk for the stores; removed with the object.
struct DiskFolder {
    std::string path;
    DiskFolder()
    {
        const char* asked = std::getenv("VORN_BENCH_DISK");
        std::string tmpl = std::string(asked && *asked ? asked : "/var/tmp") + "/vorn-longwork-XXXXXX";
        path = ::mkdtemp(tmpl.data()) ? tmpl : std::string();
    }
    ~DiskFolder()
    {
        std::error_code ec;
        // The stored files are read-only; their folders are not.
        if (!path.empty())
            std::filesystem::remove_all(path, ec);
    }
};

// The document and its settings, once per program.
struct Program {
    std::unique_ptr<CVornApp> app = bench::StartApp("vorn-longwork");
    CVornDoc doc;
};

Program& TheProgram()
{
    static Program program;
    return program;
}

void BM_CopyAttachmentStore(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    DiskFolder disk;
    if (disk.path.empty()) {
        state.SkipWithError("no folder on the disk");
        return;
    }
    const std::string from = disk.path + "/plan(attachment)";
    ::mkdir(from.c_str(), 0700);
    TaskPtr file = CTask::Create(nullptr, nullptr, TaskNodeKind::File);
    CTask* task = nullptr;
    for (int i = 0; i < count; ++i) {
        if (i % 200 == 0)
            task = CTask::Create(file.get()).get();
        AttachmentInfo record;
        record.InitNew();
        const std::string name = "添付" + std::to_string(i) + ".txt";
        record.name = WidePath(name);
        const std::string folder = from + "/" + NativePath(GuidToWString(record.id));
        ::mkdir(folder.c_str(), 0700);
        vt::WriteFileReplacing(folder + "/" + name, std::string(3000 + (i * 37) % 1000, 'x'));
        ::chmod((folder + "/" + name).c_str(), 0444);
        task->AddAttachment(record);
    }
    int run = 0;
    for (auto _ : state) {
        const std::string to = disk.path + "/copy" + std::to_string(++run) + "(attachment)";
        const AttachmentStoreCopy copy = CopyAttachmentStore(file.get(), WidePath(from) + L"/", WidePath(to) + L"/");
        if (copy.copied != count)
            state.SkipWithError("not every attachment was copied");
        state.PauseTiming();
        std::error_code ec;
        std::filesystem::remove_all(to, ec);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["per attachment"] =
        benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate |
                                                            benchmark::Counter::kInvert);
}
BENCHMARK(BM_CopyAttachmentStore)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The file of `tasks` planned tasks in folders of 99, made once per size.
CTask* LargeFile(int tasks)
{
    static std::map<int, CTask*> made;
    if (CTask* file = made[tasks])
        return file;
    Program& program = TheProgram();
    CTask* file = bench::AddPlanFile(program.doc, L"大きな計画" + std::to_wstring(tasks));
    std::mt19937 rng(7);
    bench::FillFolders({file}, tasks, 99, [&](CTask* task, int index) {
        task->name = L"タスク " + std::to_wstring(index);
        bench::PlanWithProgress(task, rng);
    });
    std::vector<CTask*> all;
    file->CollectTasks(all, false);
    for (CTask* task : all)
        task->EnsureIdentity();
    made[tasks] = file;
    return file;
}

void BM_ImportCsv(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    Program& program = TheProgram();
    LargeFile(100000);
    DiskFolder disk;
    const std::string path = disk.path + "/rows.csv";
    std::wstring text = L"名称,フォルダ,コメント,開始予定日,終了予定日\n";
    for (int i = 0; i < rows; ++i)
        text += L"行" + std::to_wstring(i) + L",取込\\組" + std::to_wstring(i / 1000) + L",メモ,2024/05/01,2024/05/03\n";
    vt::WriteFileReplacing(path, Cp932FromWide(text));
    for (auto _ : state) {
        state.PauseTiming();
        CTask* target = bench::AddPlanFile(program.doc, L"取込先");
        program.doc.SelectTask(target);
        state.ResumeTiming();
        ImportCsv(WidePath(path), program.doc);
        state.PauseTiming();
        program.doc.ClearUndo();
        program.doc.RemoveFileNode(target);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * rows);
    state.counters["per row"] = benchmark::Counter(
        static_cast<double>(rows), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ImportCsv)
    ->Arg(1024)
    ->Arg(4096)
    ->Arg(16384)
    ->Arg(65534)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

void BM_MoveAll(benchmark::State& state)
{
    const int tasks = static_cast<int>(state.range(0));
    Program& program = TheProgram();
    TaskPtr holder = CTask::Create(LargeFile(tasks));
    holder->folder = true;
    holder->name = L"全体";
    // The file's folders go into one folder, moved with its subfolders.
    CTask* file = holder->parent;
    std::vector<TaskPtr> folders;
    for (const TaskPtr& child : file->children)
        if (child != holder)
            folders.push_back(child);
    for (const TaskPtr& folder : folders)
        CTask::InsertChild(folder.get(), holder->children.empty() ? nullptr : holder->children.back().get(),
                           holder.get());
    program.doc.SelectTask(holder.get());
    MoveAllOptions options;
    options.days = 1;
    options.include_subfolders = true;
    options.only_unfinished = false;
    for (auto _ : state) {
        if (MoveSelectedFolder(program.doc, options) != MoveAllResult::Moved)
            state.SkipWithError("nothing moved");
        options.days = -options.days;
        state.PauseTiming();
        program.doc.ClearUndo();
        state.ResumeTiming();
    }
    for (const TaskPtr& folder : folders)
        CTask::InsertChild(folder.get(), file->children.back().get(), file);
    CTask::RemoveChild(holder.get(), file);
    state.SetItemsProcessed(state.iterations() * tasks);
    state.counters["per task"] = benchmark::Counter(
        static_cast<double>(tasks), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MoveAll)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ParseLongName(benchmark::State& state)
{
    const size_t length = static_cast<size_t>(state.range(0));
    TheProgram();
    std::wstring text = L"<?xml version=\"1.0\"?>\r\n<footprint generator=\"Vorn.5\" version=\"22.0\">\r\n\t<file/>\r\n"
                        L"\t<task id=\"AAAAAAAAAAAAAAAAAAAAAA\" name=\"";
    text.append(length, L'名');
    text += L"\" comment=\"c\">\r\n\t</task>\r\n</footprint>\r\n";
    std::string bytes = "\xFF\xFE";
    AppendUtf16LE(bytes, text);
    for (auto _ : state) {
        vt::buffer buffer;
        buffer.write(bytes.data(), static_cast<uint32_t>(bytes.size()));
        CTaskFile file;
        if (!file.Parse(buffer) || !file.root || file.root->children.empty())
            state.SkipWithError("the file did not read");
        benchmark::DoNotOptimize(file.root->children[0]->name.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ParseLongName)->Arg(1000000)->Arg(20000000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
