// A save the system refuses (no write permission, a read-only file system, a
// full disk): the time until the document has given up and shown its one box,
// with the program's own waits between tries in force, for plans of 1,000 and
// 10,000 tasks. The refusals come from the file API's injectable calls, as in
// tests/document/SaveFailureCauseTest.cpp (which checks that no try waits),
// so that the figures hold when run as root too. Run on a Release build.
#include "bench/BenchPlan.h"

#include "document/VornDoc.h"
#include "foundation/app/UiServices.h"
#include "foundation/io/FileApi.h"
#include "foundation/text/Unicode.h"
#include "model/Task.h"

#include "tests/document/RefusingFileCalls.h"
#include "tests/document/TaskFileWriting.h"

#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <string>

namespace {

// Counts the boxes and answers each as its default button would.
class CountingUi : public UiServices {
public:
    bool HasMainWindow() override { return false; }
    MsgAnswer MessageBox(const std::wstring&, const std::wstring&, MsgIcon, MsgButtons, MsgDefault) override
    {
        ++boxes;
        return MsgAnswer::Ok;
    }
    void ShowErrorReport(const std::wstring&, const std::wstring&, const std::wstring&) override { ++boxes; }
    void Beep() override {}
    bool SetClipboardText(const std::wstring&) override { return false; }
    int boxes = 0;
};

struct Refusal {
    const char* name;
    int openError;
    int writeError;
};
constexpr Refusal kRefusals[] = {
    {"no write permission", EACCES, 0},
    {"read-only file system", EROFS, 0},
    {"disk full", 0, ENOSPC},
};

// Arguments: the refusal (index into kRefusals), the tasks of the plan.
void BM_RefusedSave(benchmark::State& state)
{
    const Refusal& refusal = kRefusals[state.range(0)];
    const int tasks = static_cast<int>(state.range(1));
    std::unique_ptr<CVornApp> app = bench::StartApp("vorn-refused");
    const std::string folder = NativePath(folders::SettingsFolder());
    const std::wstring path = folders::SettingsFolder() + L"plan.xhc5";
    TaskPtr root = CTask::Create(nullptr, nullptr, TaskNodeKind::File);
    root->type = L"file";
    root->name = L"plan";
    root->folder = true;
    CTask* last = nullptr;
    for (int i = 0; i < tasks; ++i) {
        TaskPtr task = CTask::Create(root.get(), last);
        task->name = L"task " + std::to_wstring(i);
        task->EnsureIdentity();
        last = task.get();
    }
    OpenFileInfo record;
    record.RenewIds(true);
    if (!testsupport::WriteTaskTree(path, root, record)) {
        state.SkipWithError("the plan was not written");
        return;
    }
    CountingUi ui;
    ScopedUiServices installed(ui);
    auto doc = std::make_unique<CVornDoc>();
    if (!doc->OnOpenDocument(path)) {
        state.SkipWithError("the plan did not open");
        return;
    }
    CTask* file = doc->current_file;
    RefusingCalls calls;
    calls.folder = folder;
    calls.open_error = refusal.openError;
    calls.write_error = refusal.writeError;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CTask* task = file->children.front().get();
        doc->NoteTaskChange(task);
        task->name = L"changed " + std::to_wstring(++round);
        doc->CommitTaskChange();
        ui.boxes = 0;
        vt::SetFileCallsForTests(&calls);
        state.ResumeTiming();
        doc->OnFileSave();
        state.PauseTiming();
        vt::SetFileCallsForTests(nullptr);
        if (ui.boxes != 1)
            state.SkipWithError("the refused save did not show one box");
        state.ResumeTiming();
    }
    state.SetLabel(refusal.name);
    doc.reset();
    const std::string command = "rm -rf '" + folder + "'";
    if (folder.size() > 8 && std::system(command.c_str()) != 0)
        state.SkipWithError("the settings folder was not removed");
}

} // namespace

BENCHMARK(BM_RefusedSave)
    ->ArgsProduct({{0, 1, 2}, {1000, 10000}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

BENCHMARK_MAIN();
