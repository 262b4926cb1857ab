// The find command's search over the rows of a plan of 100,000 tasks, from a
// task in the middle to the last one (every row tested): names of katakana
// and digits, a few comments and user values, the searched text Japanese,
// ASCII or half-width kana, part of a text or the whole. Each is run beside
// the search that builds every text's search form (BuiltForms) that the
// find used before, so the two compare in one run.
//
//   build-rel/bench/FindRowsBench
#include "document/SearchText.h"
#include "foundation/text/HalfWidth.h"
#include "model/Task.h"
#include "view/ViewFind.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr int kTasks = 100000;

struct Plan {
    TaskPtr file;
    std::vector<TaskRow> rows;
    CTask* middle = nullptr;

    Plan()
    {
        file = CTask::Create(nullptr, nullptr, TaskNodeKind::File);
        file->name = L"plan";
        file->folder = true;
        rows.push_back({file.get()});
        CTask* folder = nullptr;
        for (int i = 0; i < kTasks; ++i) {
            if (i % 99 == 0) {
                TaskPtr f = CTask::Create(file.get(), file->children.empty() ? nullptr : file->children.back().get());
                f->folder = true;
                f->name = L"フォルダ " + std::to_wstring(i / 99);
                folder = f.get();
                rows.push_back({folder});
            }
            TaskPtr t = CTask::Create(folder, folder->children.empty() ? nullptr : folder->children.back().get());
            t->name = i + 1 == kTasks ? std::wstring(L"最後のタスク") : L"タスク " + std::to_wstring(i);
            if (i % 10 == 0)
                t->comment = L"確認済み Checked by the team";
            if (i % 7 == 0)
                t->SetUserValue(1, L"区分" + std::to_wstring(i % 40));
            rows.push_back({t.get()});
            if (i == kTasks / 2)
                middle = t.get();
        }
    }
};

const Plan& ThePlan()
{
    static const Plan plan;
    return plan;
}

FindRequest Request(const wchar_t* text, bool whole)
{
    FindRequest request;
    request.text = text;
    request.whole_text = whole ? 1 : 0;
    return request;
}

// The search as the find made it before: each text's form built in one
// reused buffer, then searched.
bool BuiltFormMatches(const std::wstring& candidate, const std::wstring& text, bool whole)
{
    thread_local std::wstring form;
    ToHalfWidthUpperInto(candidate, form);
    return whole ? form == text : form.find(text) != std::wstring::npos;
}

CTask* BuiltFormsFind(const std::vector<TaskRow>& rows, CTask* selected, const FindRequest& request)
{
    size_t first = 0;
    while (rows[first].task != selected)
        ++first;
    std::wstring text = request.text;
    NormalizeSearchText(text);
    const bool whole = request.whole_text != 0;
    for (size_t step = 1; step <= rows.size(); ++step) {
        CTask* task = rows[(first + step) % rows.size()].task;
        bool hit = (request.names && BuiltFormMatches(task->name, text, whole)) ||
                   (request.comments && BuiltFormMatches(task->comment, text, whole));
        if (request.user_columns)
            for (const std::wstring& value : task->properties)
                hit = hit || BuiltFormMatches(value, text, whole);
        if (hit)
            return task;
    }
    return nullptr;
}

template <bool kBuiltForms>
void Run(benchmark::State& state, const wchar_t* text, bool whole)
{
    const Plan& plan = ThePlan();
    const FindRequest request = Request(text, whole);
    CTask* found = nullptr;
    for (auto _ : state) {
        found = kBuiltForms ? BuiltFormsFind(plan.rows, plan.middle, request)
                            : FindNextRow(plan.rows, plan.middle, request, [](const CTask*) { return false; });
        benchmark::DoNotOptimize(found);
    }
    state.counters["found_last"] = found && found->name == L"最後のタスク" ? 1 : 0;
}

void BM_FindLastTask(benchmark::State& state) { Run<false>(state, L"最後のタスク", false); }
void BM_FindLastTask_BuiltForms(benchmark::State& state) { Run<true>(state, L"最後のタスク", false); }
void BM_FindLastTaskWhole(benchmark::State& state) { Run<false>(state, L"最後のタスク", true); }
void BM_FindLastTaskWhole_BuiltForms(benchmark::State& state) { Run<true>(state, L"最後のタスク", true); }
// Half-width kana that every name holds but for a voiced mark: no hit.
void BM_FindHalfWidthKanaMiss(benchmark::State& state) { Run<false>(state, L"ﾀﾞｽｸ", false); }
void BM_FindHalfWidthKanaMiss_BuiltForms(benchmark::State& state) { Run<true>(state, L"ﾀﾞｽｸ", false); }
// ASCII in either case, full-width or not: "checked" is in a tenth of the
// comments, "zzz" in none.
void BM_FindAsciiMiss(benchmark::State& state) { Run<false>(state, L"ｚｚｚ", false); }
void BM_FindAsciiMiss_BuiltForms(benchmark::State& state) { Run<true>(state, L"ｚｚｚ", false); }

BENCHMARK(BM_FindLastTask)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindLastTask_BuiltForms)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindLastTaskWhole)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindLastTaskWhole_BuiltForms)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindHalfWidthKanaMiss)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindHalfWidthKanaMiss_BuiltForms)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindAsciiMiss)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindAsciiMiss_BuiltForms)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
