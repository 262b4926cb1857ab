#include "view/ViewFind.h"

#include "document/SearchText.h"
#include "foundation/text/HalfWidth.h"
#include "model/Task.h"

#include <algorithm>

namespace {

// The candidate in the search form (as NormalizeSearchText makes it), built
// in one buffer that is reused for every text a search tests.
bool Matches(const std::wstring& candidate, const std::wstring& text, bool whole)
{
    thread_local std::wstring searchForm;
    ToHalfWidthUpperInto(candidate, searchForm);
    return whole ? searchForm == text : searchForm.find(text) != std::wstring::npos;
}

} // namespace

bool TaskMatchesFind(const CTask& task, const std::wstring& normalizedText, const FindRequest& request)
{
    const bool whole = request.whole_text != 0;
    if (request.names && Matches(task.name, normalizedText, whole))
        return true;
    if (request.comments && Matches(task.comment, normalizedText, whole))
        return true;
    if (request.user_columns) {
        for (const std::wstring& value : task.properties)
            if (Matches(value, normalizedText, whole))
                return true;
    }
    return false;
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
    const size_t n = rows.size();
    const size_t first = static_cast<size_t>(at - rows.begin());
    const size_t steps = std::min(n, kFindStepLimit);
    for (size_t step = 1; step <= steps; ++step) {
        CTask* task = rows[(first + step) % n].task;
        if (!task || binned(task))
            continue;
        if (TaskMatchesFind(*task, text, request))
            return task;
    }
    return nullptr;
}
