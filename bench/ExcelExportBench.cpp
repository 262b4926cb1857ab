// The spreadsheet export of a file of 100 folders with 50 tasks each (5,000
// task rows): one sheet of six months, and twenty sheets (a range of ten
// years). Every task has a plan of three weeks and half of them an actual
// range, on a calendar with free weekends, so that every row carries day
// cells. Run on a Release build; the file is written to /dev/shm when there
// is one (VORN_BENCH_DIR overrides).
#include "document/DocumentHost.h"
#include "document/VornDoc.h"
#include "foundation/app/AppFolders.h"
#include "foundation/app/VornApp.h"
#include "foundation/text/Unicode.h"
#include "model/Calendar.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kFolders = 100;
constexpr int kTasksPerFolder = 50;

// The active view shows every row below the base.
class AllRowsHost : public DocumentHost {
public:
    // Fills the list from scratch and ignores the int argument. A null parent gives an empty list,
    // because the clear comes before the test.
    void CollectShownTasks(std::vector<CTask*>& out, int, CTask* parent) override
    {
        out.clear();
        if (parent)
            parent->CollectTasks(out, false);
        // The parent may come first in what was collected; it is dropped so that only the rows
        // below it stay.
        if (!out.empty() && out.front() == parent)
            out.erase(out.begin());
    }
};

struct Setup {
    std::string folder;
    std::wstring path;
    std::unique_ptr<CVornApp> app;
    std::unique_ptr<CVornDoc> doc;
    AllRowsHost host;
    // Plain pointers into the document's tree, valid until the destructor resets the document.
    std::vector<CTask*> tasks;

    Setup()
    {
        const char* base = std::getenv("VORN_BENCH_DIR");
        // mkdtemp replaces the X's inside this buffer, so the string must be writable and
        // afterwards holds the real folder name. It makes only the last folder of the path, so the
        // base must already exist.
        std::string tmpl = std::string(base ? base : (::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp")) +
                           "/vorn-excel-XXXXXX";
        folder = ::mkdtemp(tmpl.data()) ? tmpl : "/tmp";
        folders::SetSettingsFolder(WidePath(folder) + L"/");
        app = std::make_unique<CVornApp>();
        SetDocumentHost(&host);
        doc = std::make_unique<CVornDoc>();
        path = WidePath(folder) + L"/export.xls";

        TaskPtr file = doc->NewFileNode(L"file", L"plan", true);
        file->folder = true;
        OpenFileInfo record;
        record.calendar = std::make_shared<CCalendar>();
        // One rule for each of the week values 0 and 6, both with the value 0.0.
        for (int week : {0, 6}) {
            DayValue rule;
            rule.week = week;
            rule.value = 0.0;
            record.calendar->AddRule(rule);
        }
        // The record is stored under the file node's address, so it belongs to this node and not
        // to its name.
        doc->file_infos[file.get()] = record;
        const DateValue start = DateValue::FromDate(2024, 1, 1);
        for (int f = 0; f < kFolders; ++f) {
            // The last child so far goes in as the second argument, null for the first folder, as
            // back() must not be called on an empty list.
            TaskPtr folderTask = CTask::Create(file.get(), file->children.empty() ? nullptr : file->children.back().get());
            folderTask->folder = true;
            folderTask->name = L"フォルダ " + std::to_wstring(f);
            for (int t = 0; t < kTasksPerFolder; ++t) {
                TaskPtr task = CTask::Create(folderTask.get(),
                                             folderTask->children.empty() ? nullptr : folderTask->children.back().get());
                task->name = L"タスク " + std::to_wstring(f) + L"." + std::to_wstring(t);
                task->comment = L"comment & <notes>";
                // The remainder keeps each plan inside the one-sheet range: the largest offset is
                // 149 (folder 21, task 2), which begins on 29 May 2024 and ends 20 days later, on
                // 18 June.
                task->begin = start + static_cast<double>((f * 7 + t) % 150);
                task->end = task->begin + 20.0;
                if (t % 2 == 0) {
                    task->begin_act = task->begin;
                    task->end_act = task->begin + 10.0;
                }
                task->p = true;
                task->deg = 30.0;
                tasks.push_back(task.get());
            }
        }
        doc->SelectTask(tasks.front());
    }
    ~Setup()
    {
        // The order matters. Left to the members' own destruction, the host would go before the
        // document, as it is declared later. So the document goes first, while host and app still
        // live, and then the host is unregistered. The file is unlinked before rmdir, which
        // removes only an empty folder.
        doc.reset();
        SetDocumentHost(nullptr);
        ::unlink(NativePath(path).c_str());
        ::rmdir(folder.c_str());
        folders::Reset();
    }
};

Setup& Shared()
{
    // Built on the first call, which Run makes ahead of its timed loop, so building the plan is
    // not measured; both benchmarks share it.
    static Setup setup;
    return setup;
}

void Run(benchmark::State& state, const wchar_t* begin, const wchar_t* end)
{
    Setup& s = Shared();
    CProfile& profile = s.app->GetProfile();
    // The range settings are written on every run, since the other benchmark leaves its own dates
    // in the shared profile.
    profile.SetString(L"Export.Excel", L"AutoRange", L"false");
    profile.SetString(L"Export.Excel", L"Begin", begin);
    profile.SetString(L"Export.Excel", L"End", end);
    for (auto _ : state) {
        if (!s.doc->ExportExcel(s.path))
            state.SkipWithError("export failed");
    }
    // Zeroed first, so a failing stat reports 0 bytes. Each iteration writes to the same path, so
    // the size is that of the last export.
    struct stat st {};
    ::stat(NativePath(s.path).c_str(), &st);
    state.counters["bytes"] = static_cast<double>(st.st_size);
    state.counters["tasks"] = static_cast<double>(s.tasks.size());
}

void BM_ExportOneSheet(benchmark::State& state) { Run(state, L"2024/01/01", L"2024/06/30"); }
// Ten years at six months a sheet make the twenty sheets.
void BM_ExportTwentySheets(benchmark::State& state) { Run(state, L"2024/01/01", L"2033/12/31"); }

} // namespace

BENCHMARK(BM_ExportOneSheet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportTwentySheets)->Unit(benchmark::kMillisecond)->Iterations(2);

BENCHMARK_MAIN();
