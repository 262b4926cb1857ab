#include "view/ViewFind.h"

#include "document/SearchText.h"
#include "foundation/text/SearchFormMatch.h"
#include "model/Task.h"

#include <algorithm>

namespace {

// The texts of a task that the request searches, compared in the search form
// without building it (SearchFormMatcher).
bool TaskMatches(const CTask& task, const SearchFormMatcher& matcher, const FindRequest& request)
{
    const bool whole = request.whole_text != 0;
    auto matches = [&](const std::wstring& candidate) {
        return whole ? matcher.Equals(candidate) : matcher.Contains(candidate);
    };
    if (request.names && matches(task.name))
        return true;
    if (request.comments && matches(task.comment))
        return true;
    if (request.user_columns) {
        for (const std::wstring& value : task.properties)
            if (matches(value))
                return true;
    }
    return false;
}

// The rows are tested faster than their tasks come from memory: the tasks a
// few rows ahead are fetched early, and the texts of the nearer ones.
constexpr size_t kFetchAhead = 16;

void FetchTask(const CTask* task, const FindRequest& request)
{
    if (!task)
        return;
    if (request.names)
        __builtin_prefetch(&task->name);
    if (request.comments)
        __builtin_prefetch(&task->comment);
    if (request.user_columns)
        __builtin_prefetch(&task->properties);
}

void FetchTexts(const CTask* task, const FindRequest& request)
{
    if (!task)
        return;
    if (request.names)
        __builtin_prefetch(task->name.data());
    if (request.comments)
        __builtin_prefetch(task->comment.data());
    if (request.user_columns && !task->properties.empty())
        __builtin_prefetch(task->properties.data());
}

} // namespace

bool TaskMatchesFind(const CTask& task, const std::wstring& normalizedText, const FindRequest& request)
{
    return TaskMatches(task, SearchFormMatcher(normalizedText), request);
}

CTask* FindNextRow(const std::vector<TaskRow>& rows, CTask* selected, const FindRequest& request,
                   const std::function<bool(const CTask*)>& inRecycler)
{
    if (rows.empty() || (request.text.empty() && !request.empty_text))
        return nullptr;
    auto binned = [&](const CTask* task) { return inRecycler && inRecycler(task); };
    CTask* start = selected;
    if (!start || binned(start))
        start = rows.front().task;
    const auto at = std::find_if(rows.begin(), rows.end(), [&](const TaskRow& row) { return row.task == start; });
    if (at == rows.end())
        return nullptr;
    std::wstring text = request.text;
    NormalizeSearchText(text);
    const SearchFormMatcher matcher(text);
    const size_t n = rows.size();
    const size_t first = static_cast<size_t>(at - rows.begin());
    const size_t steps = std::min(n, kFindStepLimit);
    // The rows after the start to the end, then from the first row on; the
    // recycle bin is asked about matching tasks only.
    for (size_t step = 1; step <= steps;) {
        size_t index = first + step;
        if (index >= n)
            index -= n;
        const size_t run = std::min(steps - step + 1, n - index);
        const size_t end = index + run;
        for (size_t i = index; i < end; ++i) {
            if (i + kFetchAhead < end)
                FetchTask(rows[i + kFetchAhead].task, request);
            if (i + kFetchAhead / 2 < end)
                FetchTexts(rows[i + kFetchAhead / 2].task, request);
            CTask* task = rows[i].task;
            if (task && TaskMatches(*task, matcher, request) && !binned(task))
                return task;
        }
        step += run;
    }
    return nullptr;
}
