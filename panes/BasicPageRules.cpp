/*
 * Decides what the basic page may change for a task and works out the values it shows, compares
 * and stores, without touching a widget. TaskMode sorts the task into one mode and EnablingFor
 * turns that mode into control flags. Compare sets the page's values against the task, while
 * DiffersFrom sets the task against an earlier copy of itself. ToggleState is the one function
 * here that changes a task, and it does so through the document's setters. Nothing is kept between
 * calls.
 */
#include "panes/BasicPageRules.h"

#include "document/VornDoc.h"
#include "foundation/text/HalfWidth.h"
#include "foundation/text/Numbers.h"
#include "model/Calendar.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace basicpage {

// The first match wins, so the order matters: a read-only folder is kReadOnly, and a folder never
// gets as far as the wait state. The null test comes first because the later tests dereference the
// task.
Mode TaskMode(CVornDoc& doc, CTask* task)
{
    if (task == nullptr)
        return kNoTask;
    if (doc.IsTaskReadOnly(task))
        return kReadOnly;
    if (task->folder)
        return kFolder;
    return task->GetWaitState() == 2 ? kWaiting : kEditable;
}

Enabling EnablingFor(Mode mode)
{
    Enabling e{};
    e.progress_check = mode == kFolder || mode == kEditable;
    e.state_checks = mode == kEditable;
    e.text_editable = mode == kFolder || mode == kEditable;
    e.priority = mode != kFolder && mode != kReadOnly;
    return e;
}

std::wstring StripName(const std::wstring& text)
{
    std::wstring out;
    out.reserve(text.size());
    for (wchar_t c : text)
        if (c != L'\r' && c != L'\n' && c != L'\t' && c != 0x2028 && c != 0x2029)
            out += c;
    return out;
}

// The upper limit wins over the text: a text height of 75 asks for 87 and gets 80, while height 5
// with text 4 gives 16 and is raised to 20.
int ClampNameHeight(int height, int textHeight)
{
    return std::clamp(std::max(height, textHeight + 12), 20, 80);
}

NameLines NameLinesFor(int textArea, int topMargin, int lineHeight)
{
    NameLines result;
    // With textArea 50, topMargin 3 and lineHeight 15, usable is 47, which gives 3 lines, 2 spare
    // pixels and wrapping. A negative margin counts as 0.
    const int usable = textArea - std::max(topMargin, 0);
    // Also keeps the division below from a zero line height; the defaults then stand: one line,
    // nothing spare, no wrap.
    if (lineHeight <= 0 || usable < lineHeight)
        return result;
    result.lines = usable / lineHeight;
    result.spare = usable - result.lines * lineHeight;
    result.wrap = result.lines >= 2;
    return result;
}

double ParseValueText(const std::wstring& text) { return ParseReal(ToHalfWidth(text)); }

Differences Compare(const PageValues& page, const CTask& task)
{
    Differences d;
    d.name = page.name != task.name;
    // A change between plain and formatted counts as a difference even when the text is the same;
    // only when both sides agree are the contents compared, RTF with RTF or plain with plain.
    if (task.has_comment_rtf != page.formatted)
        d.comment = true;
    else if (page.formatted)
        d.comment = page.rtf != task.comment_rtf;
    else
        d.comment = page.comment != task.comment;
    // Without a selected button (-1) the priority never differs; otherwise PriorityOfIndex(-1)
    // would yield 3, outside the range the buttons cover.
    d.priority = page.priority_index != -1 && PriorityOfIndex(page.priority_index) != task.priority;
    d.values = page.current != task.deg || page.start != task.deg_min || page.end != task.deg_max;
    return d;
}

namespace {

// The texts as a task file holds them: a line break is written without its
// "\r" (a comment read from a file breaks its lines with "\r\n", the
// comment box with "\n").
bool SameWritten(const std::wstring& a, const std::wstring& b)
{
    size_t i = 0;
    size_t j = 0;
    for (;;) {
        while (i < a.size() && a[i] == L'\r')
            ++i;
        while (j < b.size() && b[j] == L'\r')
            ++j;
        // Both cursors have already skipped their "\r", so a trailing one makes no difference. The
        // texts match only if both end together.
        if (i == a.size() || j == b.size())
            return i == a.size() && j == b.size();
        if (a[i++] != b[j++])
            return false;
    }
}

} // namespace

bool DiffersFrom(const CTask& task, const TASK_BASE& before)
{
    // The numbers as stored, bit for bit.
    auto differ = [](double a, double b) { return std::bit_cast<uint64_t>(a) != std::bit_cast<uint64_t>(b); };
    return task.name != before.name || !SameWritten(task.comment, before.comment) ||
           task.has_comment_rtf != before.has_comment_rtf || !(task.comment_rtf == before.comment_rtf) ||
           task.priority != before.priority || differ(task.deg, before.deg) || differ(task.deg_min, before.deg_min) ||
           differ(task.deg_max, before.deg_max);
}

bool IsStateSet(const CTask& task, StateCheck check)
{
    switch (check) {
    case StateCheck::Begin: return IsDateSet(task.begin_act);
    case StateCheck::End: return IsDateSet(task.end_act);
    case StateCheck::Stop: return IsDateSet(task.stop);
    }
    return false;
}

bool ToggleState(CVornDoc& doc, CTask& task, StateCheck check)
{
    // Today of the calendar that governs the task.
    const DateValue today = CCalendar::ForTask(task).GetToday();
    const bool set = IsStateSet(task, check);
    // A null date clears the field.
    const DateValue date = set ? DateValue::Null() : today;
    switch (check) {
    case StateCheck::Begin: return doc.SetTaskBeginAct(date, false, &task);
    case StateCheck::End: return doc.SetTaskEndAct(date, false, &task);
    case StateCheck::Stop: return doc.SetTaskStop(date, false, &task);
    }
    return false;
}

} // namespace basicpage
