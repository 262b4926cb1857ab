// The search of the find command over the rows of one view tab: which task
// comes next after the selected one, wrapping, whose name, comment or user
// values hold (or equal) the searched text. Texts compare in the search form
// (NormalizeSearchText: half-width, upper case).
#pragma once

#include "view/FindRequest.h"

#include <functional>
#include <string>
#include <vector>

class CTask;
struct TaskRow;

// The search stops after this many rows.
inline constexpr size_t kFindStepLimit = 16777215;

// Whether one task matches; `normalizedText` is the request's text already
// in the search form.
bool TaskMatchesFind(const CTask& task, const std::wstring& normalizedText, const FindRequest& request);

// The next matching task of the rows after `selected`, wrapping, the start
// row tested last. The start is `selected`, or the first row's task when
// none is selected or it lies in the recycle bin; null when the start is not
// among the rows, when the rows are empty, or when the text is empty and the
// request does not search empty texts. Tasks in the recycle bin never match.
CTask* FindNextRow(const std::vector<TaskRow>& rows, CTask* selected, const FindRequest& request,
                   const std::function<bool(const CTask*)>& inRecycler);
