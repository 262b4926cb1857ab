// The document's save and open of a 100,000-task file: a save with merge
// while another copy changed 1% of the tasks on disk, against a plain save of
// the same tree (the task file writer alone); and the document's open against
// a bare load of the file. Run on a Release build; the folder is /dev/shm
// when there is one (VORN_BENCH_DIR overrides), so that the disk's flush
// times do not drown the work itself.
#include "document/VornDoc.h"
#include "foundation/app/AppFolders.h"
#include "foundation/app/VornApp.h"
#include "foundation/base/HeapSettings.h"
#include "foundation/io/FileApi.h"
#include "foundation/io/Paths.h"
#include "foundation/text/Unicode.h"
#include "model/TaskFile.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

constexpr int kFolders = 1000;
constexpr int kTasksPerFolder = 99;

struct Setup {
    std::string folder;
    std::wstring path;
    std::wstring otherPath; // the other copy, 1% of its tasks renamed later
    std::wstring originalPath; // the file as first written
    std::unique_ptr<CVornApp> app;

    Setup()
    {
        const char* base = std::getenv("VORN_BENCH_DIR");
        std::string tmpl = std::string(base ? base : (::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp")) +
                           "/vorn-docsave-XXXXXX";
        folder = ::mkdtemp(tmpl.data()) ? tmpl : "/tmp";
        folders::SetSettingsFolder(WidePath(folder) + L"/settings/");
        app = std::make_unique<CVornApp>();
        path = WidePath(folder) + L"/plan.xhc5";
        otherPath = WidePath(folder) + L"/other.xhc5";
        originalPath = WidePath(folder) + L"/original.xhc5";

        TaskPtr root = CTask::Create(nullptr, nullptr, TaskNodeKind::File);
        root->type = L"file";
        root->name = L"plan";
        root->folder = true;
        root->EnsureIdentity();
        for (int f = 0; f < kFolders; ++f) {
            TaskPtr folderTask = CTask::Create(root.get(), root->children.empty() ? nullptr : root->children.back().get());
            folderTask->folder = true;
            folderTask->name = L"folder " + std::to_wstring(f);
            folderTask->EnsureIdentity();
            for (int t = 0; t < kTasksPerFolder; ++t) {
                TaskPtr task = CTask::Create(folderTask.get(), folderTask->children.empty()
                                                                   ? nullptr
                                                                   : folderTask->children.back().get());
                task->name = L"task " + std::to_wstring(f) + L"." + std::to_wstring(t);
                task->EnsureIdentity();
            }
        }
        OpenFileInfo record;
        record.RenewIds(true);
        Write(root, record, path);
        // The other copy: the same file with every hundredth task renamed a
        // minute later.
        CTaskFile other;
        Read(path, other);
        int n = 0;
        std::vector<CTask*> tasks;
        other.root->CollectTasks(tasks, false);
        for (CTask* task : tasks)
            if (++n % 100 == 0) {
                task->name += L" (theirs)";
                task->mt = task->mt + 1.0 / 1440.0;
                ++task->ms;
            }
        other.file_info.mt = other.file_info.mt + 1.0 / 1440.0;
        Write(other.root, other.file_info, otherPath);
        Copy(path, originalPath);
    }
    ~Setup()
    {
        std::string command = "rm -rf '" + folder + "'";
        if (folder.size() > 8 && std::system(command.c_str()) != 0)
            std::fprintf(stderr, "could not remove %s\n", folder.c_str());
    }
    static void Write(const TaskPtr& root, const OpenFileInfo& record, const std::wstring& target)
    {
        CTaskFile file;
        file.SetContent(root, record);
        VornApp::FileHandle handle = VornApp::CreateFileRetry(VornApp::kOpenAlways, VornApp::kFileAttributeNormal,
                                                              target, VornApp::kGenericRead | VornApp::kGenericWrite, false);
        if (!handle || !file.Save(handle, false, target.c_str()))
            std::abort();
    }
    static void Read(const std::wstring& source, CTaskFile& file)
    {
        VornApp::FileHandle handle = VornApp::CreateFileRetry(VornApp::kOpenExisting, VornApp::kFileAttributeNormal,
                                                              source, VornApp::kGenericRead, false);
        if (!handle || !file.Load(source.c_str(), handle))
            std::abort();
    }
    static void Copy(const std::wstring& from, const std::wstring& to)
    {
        const std::string command = "cp '" + NativePath(from) + "' '" + NativePath(to) + "'";
        if (std::system(command.c_str()) != 0)
            std::abort();
    }
    // Puts the other copy's bytes at the path, as another program's save would.
    void OtherCopyOnDisk() const { Copy(otherPath, path); }
};

Setup& Shared()
{
    static Setup setup;
    return setup;
}

CTask* FileNode(CVornDoc& doc)
{
    for (const TaskPtr& child : doc.root->children)
        if (child->type == L"file")
            return child.get();
    return nullptr;
}

void BM_BareLoad(benchmark::State& state)
{
    Setup& s = Shared();
    for (auto _ : state) {
        CTaskFile file;
        Setup::Read(s.path, file);
        benchmark::DoNotOptimize(file.root.get());
        state.PauseTiming();
        file.root.reset();
        state.ResumeTiming();
    }
}

void BM_OpenDocument(benchmark::State& state)
{
    Setup& s = Shared();
    for (auto _ : state) {
        auto doc = std::make_unique<CVornDoc>();
        if (!doc->OnOpenDocument(s.path))
            state.SkipWithError("open failed");
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
}

// The task file writer alone, through the same replacing write, saving one
// tree again and again.
void BM_PlainSave(benchmark::State& state)
{
    Setup& s = Shared();
    CVornDoc doc;
    doc.OnOpenDocument(s.path);
    CTask* node = FileNode(doc);
    for (auto _ : state) {
        CTaskFile file;
        file.SetContent(TaskPtr(node), doc.GetFileInfo(node));
        VornApp::FileHandle handle = VornApp::CreateFileRetry(VornApp::kOpenAlways, VornApp::kFileAttributeNormal,
                                                              s.path, VornApp::kGenericRead | VornApp::kGenericWrite, false);
        if (!file.Save(handle, false, s.path.c_str()))
            state.SkipWithError("save failed");
    }
}

// The same writer for the first save after the open, the situation of the
// save with merge below (no text of the tree written before).
void BM_PlainSaveAfterOpen(benchmark::State& state)
{
    Setup& s = Shared();
    for (auto _ : state) {
        state.PauseTiming();
        s.Copy(s.originalPath, s.path);
        auto doc = std::make_unique<CVornDoc>();
        if (!doc->OnOpenDocument(s.path))
            state.SkipWithError("open failed");
        CTask* node = FileNode(*doc);
        state.ResumeTiming();
        CTaskFile file;
        file.SetContent(TaskPtr(node), doc->GetFileInfo(node));
        VornApp::FileHandle handle = VornApp::CreateFileRetry(VornApp::kOpenAlways, VornApp::kFileAttributeNormal,
                                                              s.path, VornApp::kGenericRead | VornApp::kGenericWrite, false);
        if (!file.Save(handle, false, s.path.c_str()))
            state.SkipWithError("save failed");
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
}

// The document's save: temporary backup, exclusive open, load and merge of
// the other copy (1% of the tasks changed), write, completeness check.
void BM_SaveWithMerge(benchmark::State& state)
{
    Setup& s = Shared();
    for (auto _ : state) {
        state.PauseTiming();
        // Our copy as we opened it; then the other program saves its copy.
        s.Copy(s.originalPath, s.path);
        auto doc = std::make_unique<CVornDoc>();
        if (!doc->OnOpenDocument(s.path))
            state.SkipWithError("open failed");
        CTask* node = FileNode(*doc);
        s.OtherCopyOnDisk();
        state.ResumeTiming();
        if (!doc->SaveDocument(node, L""))
            state.SkipWithError("save failed");
        state.PauseTiming();
        doc.reset();
        // The next round starts from our file again.
        s.Copy(s.originalPath, s.path);
        state.ResumeTiming();
    }
}

// The bin's file in the settings folder as it stands after `folders`
// folders of the plan (99 tasks each) were deleted and the bin stored; the
// empty bin for none.
std::wstring BinHolding(int folders)
{
    Setup& s = Shared();
    const std::wstring kept = WidePath(s.folder) + L"/bin-" + std::to_wstring(folders);
    if (FileExists(kept))
        return kept;
    s.Copy(s.originalPath, s.path);
    std::remove(NativePath(CVornDoc::RecyclerPath()).c_str());
    {
        CVornDoc doc;
        if (!doc.OnOpenDocument(s.path))
            std::abort();
        CTask* node = FileNode(doc);
        for (int f = 0; f < folders && !node->children.empty(); ++f) {
            doc.ClearSelection();
            doc.SelectTask(node->children.back().get());
            if (!doc.MoveSelectionToRecycler() || !doc.CommitTaskChange())
                std::abort();
        }
        if (!doc.SaveRecycler())
            std::abort();
    }
    s.Copy(CVornDoc::RecyclerPath(), kept);
    s.Copy(s.originalPath, s.path);
    return kept;
}

// The document's save of the plan after one change, its bin on disk holding
// range(0) folders of 99 tasks: a task deleted into the bin (the bin, changed,
// goes to disk beside the file once its file on disk is found to hold only
// tasks that still stand in the bin or the file saved), against a task
// renamed (the bin unchanged: the save alone, as every save went before the
// bin was stored beside a file).
void SaveAfterAChange(benchmark::State& state, bool deleted)
{
    Setup& s = Shared();
    const std::wstring bin = BinHolding(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        s.Copy(s.originalPath, s.path);
        s.Copy(bin, CVornDoc::RecyclerPath());
        auto doc = std::make_unique<CVornDoc>();
        if (!doc->OnOpenDocument(s.path))
            state.SkipWithError("open failed");
        CTask* node = FileNode(*doc);
        CTask* task = node->children.front()->children.front().get();
        if (deleted) {
            doc->ClearSelection();
            doc->SelectTask(task);
            if (!doc->MoveSelectionToRecycler())
                state.SkipWithError("delete failed");
        } else {
            doc->NoteTaskChange(task);
            task->name += L" renamed";
        }
        if (!doc->CommitTaskChange())
            state.SkipWithError("change failed");
        state.ResumeTiming();
        if (!doc->SaveDocument(node, L""))
            state.SkipWithError("save failed");
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
}

void BM_SaveAfterADeletion(benchmark::State& state) { SaveAfterAChange(state, true); }
void BM_SaveAfterARename(benchmark::State& state) { SaveAfterAChange(state, false); }

} // namespace

BENCHMARK(BM_BareLoad)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenDocument)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PlainSave)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PlainSaveAfterOpen)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SaveWithMerge)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SaveAfterARename)->Unit(benchmark::kMillisecond)->Iterations(5)->Arg(0)->Arg(100)->Arg(500);
BENCHMARK(BM_SaveAfterADeletion)->Unit(benchmark::kMillisecond)->Iterations(5)->Arg(0)->Arg(100)->Arg(500);
// The program keeps freed heap memory for reuse from its start; so does the
// benchmark, which measures the program's saves.
int main(int argc, char** argv)
{
    heap::KeepFreedMemoryForReuse();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
