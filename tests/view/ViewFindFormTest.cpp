// The find over rows of mixed texts: the task found is the one a search that
// builds every text's search form finds (names, comments, user values; part
// or whole text; starting from each row).
#include "view/ViewFind.h"

#include "document/SearchText.h"
#include "foundation/text/HalfWidth.h"
#include "model/Task.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The search as it reads: each candidate's form built and searched.
bool FormMatches(const std::wstring& candidate, const std::wstring& text, bool whole)
{
    std::wstring form;
    ToHalfWidthUpperInto(candidate, form);
    // An empty text is found at position 0 of every form, but as a whole text it equals only an
    // empty form.
    return whole ? form == text : form.find(text) != std::wstring::npos;
}

CTask* ReferenceFind(const std::vector<TaskRow>& rows, CTask* selected, const FindRequest& request, const CTask* bin)
{
    // Only the bin itself and its direct children count as binned, the same rule the lambda given
    // to FindNextRow uses.
    auto binned = [&](const CTask* task) { return task == bin || task->parent == bin; };
    if (rows.empty() || (request.text.empty() && !request.empty_text))
        return nullptr;
    // With no selection, or one in the bin, the search starts at the first row, which is then
    // tested last.
    CTask* start = selected && !binned(selected) ? selected : rows.front().task;
    size_t first = rows.size();
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].task == start) {
            first = i;
            break;
        }
    // A start that is not among the rows finds nothing; there is no fallback to the first row.
    if (first == rows.size())
        return nullptr;
    std::wstring text = request.text;
    NormalizeSearchText(text);
    const bool whole = request.whole_text != 0;
    // Steps run from 1 up to and including the row count, so the start comes last: with 3 rows and
    // first = 1 the order is 2, 0, 1.
    for (size_t step = 1; step <= rows.size(); ++step) {
        CTask* task = rows[(first + step) % rows.size()].task;
        if (binned(task))
            continue;
        bool hit = (request.names && FormMatches(task->name, text, whole)) ||
                   (request.comments && FormMatches(task->comment, text, whole));
        if (request.user_columns)
            for (const std::wstring& value : task->properties)
                hit = hit || FormMatches(value, text, whole);
        if (hit)
            return task;
    }
    return nullptr;
}

TEST(ViewFindForm, MixedTextsFindWhatTheBuiltFormsFind)
{
    TaskPtr file = CTask::Create(nullptr, nullptr, TaskNodeKind::File);
    file->name = L"file";
    TaskPtr bin = CTask::Create(nullptr, nullptr, TaskNodeKind::File);
    bin->name = L"bin";
    struct Texts {
        const wchar_t* name;
        const wchar_t* comment;
        const wchar_t* user;
    };
    const Texts texts[] = {
        {L"報告書ＡＢＣ", L"", L""},
        {L"abc meeting", L"ｶﾞｲﾄﾞ", L""},
        {L"ガイド作成", L"", L"ﾊﾟｽ"},
        {L"ﾀｽｸ 12", L"パス確認", L""},
        {L"タスク 12", L"", L"ＡＢＣ"},
        {L"カ゛イト゛", L"ﾞ", L""},
        {L"ÀÉÎ ÿ σς", L"", L"жё"},
        {L"最後のタスク", L"", L""},
        {L"", L"", L""},
    };
    // The rows hold raw pointers, so file and bin must live until the last search is done.
    std::vector<TaskRow> rows{{file.get()}};
    for (const Texts& t : texts) {
        TaskPtr task = CTask::Create(file.get());
        task->name = t.name;
        task->comment = t.comment;
        if (*t.user)
            task->SetUserValue(2, t.user);
        rows.push_back({task.get()});
    }
    rows.push_back({bin.get()});
    // The name contains the needle "ガイド", so from some starts a search that did not skip the bin
    // would stop here.
    TaskPtr binned = CTask::Create(bin.get());
    binned->name = L"ガイド in the bin";
    rows.push_back({binned.get()});

    const wchar_t* needles[] = {L"abc", L"ＡＢＣ", L"ｶﾞｲﾄﾞ", L"ガイド", L"ｶ", L"ﾞ", L"゛", L"ﾟ", L"ぱす", L"パス",
                                L"ﾀｽｸ", L"タスク 12", L"最後", L"àéî", L"Σ", L"ς", L"ЖЁ", L"Ÿ", L"", L"nothing"};
    int compared = 0;
    for (const wchar_t* needle : needles)
        for (int whole = 0; whole < 2; ++whole)
            for (int fields = 1; fields < 8; ++fields)
                for (const TaskRow& start : rows) {
                    FindRequest request;
                    request.text = needle;
                    request.whole_text = whole;
                    // Without this flag the empty needle would return null at once and its
                    // comparisons would prove nothing about the walk over the rows.
                    request.empty_text = 1;
                    // Bit 1 is names, bit 2 comments and bit 4 user columns: fields = 5 searches
                    // names and user columns. The loop starts at 1, so at least one of them is on.
                    request.names = (fields & 1) != 0;
                    request.comments = (fields & 2) != 0;
                    request.user_columns = (fields & 4) != 0;
                    CTask* found = FindNextRow(rows, start.task, request, [&](const CTask* task) {
                        return task == bin.get() || task->parent == bin.get();
                    });
                    // The message gives the needle's length because a narrow stream has no output
                    // operator for std::wstring.
                    ASSERT_EQ(found, ReferenceFind(rows, start.task, request, bin.get()))
                        << "needle " << std::wstring(needle).size() << " chars, whole " << whole << " fields " << fields;
                    ++compared;
                }
    // 20 needles, 2 whole settings, 7 field sets and 12 starting rows make 3360 comparisons; the
    // bound catches loops that hardly ran.
    EXPECT_GT(compared, 1000);
}

} // namespace
