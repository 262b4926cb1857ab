/*
 * Turns a task's dates into one flag word per visible day and hands the row to a painter. DrawRow
 * drives it: the words go into work_, either from ComputeRowFlags alone or from MergeChildRows,
 * which ORs several tasks together by way of child_. They are then compared with the row's cached
 * words, so that unchanged cells keep their painted mark. SetGeometry has to succeed first,
 * because it sizes the cache and both scratch rows, and DrawRow drops a request that does not fit
 * them.
 */
#include "view/ChartContext.h"

#include "document/VornDoc.h"
#include "foundation/settings/Profile.h"
#include "model/Calendar.h"
#include "model/Task.h"

#include <algorithm>
#include <cmath>

namespace {

// Half a second in days: the tolerance of date comparisons.
constexpr double kHalfSecond = 0.5 / 86400.0;

// Sets bits on cell i only when it lies inside the computed cells.
struct CellWriter {
    std::vector<ChartCellFlags>& flags;
    int limit;
    void Set(int i, ChartCellFlags bits) const
    {
        if (i >= 0 && i < limit)
            flags[static_cast<size_t>(i)] |= bits;
    }
    void SetRange(int from, int to, ChartCellFlags bits) const
    {
        from = std::max(from, 0);
        to = std::min(to, limit - 1);
        for (int i = from; i <= to; ++i)
            flags[static_cast<size_t>(i)] |= bits;
    }
};

} // namespace

int ChartDayIndex(const DateValue& first, const DateValue& date)
{
    // A time of day falls back to the day it lies in: a difference of 2.5 gives 2, and -0.25 gives
    // -1, which keeps that earlier date out of cell 0. 2.999999 is within the tolerance (about
    // 0.0000058 days) and gives 3. The clamp keeps the cast to int defined for far-off dates.
    const double diff = date - first;
    const double nearest = std::round(diff);
    if (std::fabs(diff - nearest) < kHalfSecond)
        return static_cast<int>(std::clamp(nearest, -1e9, 1e9));
    return static_cast<int>(std::clamp(std::floor(diff), -1e9, 1e9));
}

void MarkBarEdges(int count, std::vector<ChartCellFlags>& flags)
{
    const int n = std::min(count, static_cast<int>(flags.size()));
    // Plan bits 0 1 1 0 put the begin mark on cell 1 and the end mark on cell 2; in 0 1 0 the
    // single cell gets both.
    for (int i = 0; i + 1 < n; ++i) {
        const bool here = (flags[i] & CCF_PLAN) != 0;
        const bool next = (flags[i + 1] & CCF_PLAN) != 0;
        if (!here && next)
            flags[i + 1] |= CCF_PLAN_BEGIN;
        else if (here && !next)
            flags[i] |= CCF_PLAN_END;
    }
}

CChartContext::CChartContext(ChartRowPainter* renderer, CVornDoc* doc) : renderer_(renderer), doc_(doc) {}

CChartContext::~CChartContext() = default;

void CChartContext::LoadSettings(const CProfile& store)
{
    collapse_depth_ = store.Get(keys::ChartCollapse);
    collapse_top_ = store.Get(keys::ChartCollapseTop);
    progress_line_ = store.Get(keys::ChartProgressLine);
    // The second modulo brings negative settings into 0..6 (-1 becomes 6), the range of the
    // weekday that ComputeRowFlags compares this with.
    week_offset_ = ((store.Get(keys::CalendarWeekOfst) % 7) + 7) % 7;
}

void CChartContext::SetGeometry(int cellWidth, int cellHeight, int pixelWidth, int pixelHeight)
{
    // A refused call leaves the previous geometry and cache in force.
    if (!renderer_ || pixelWidth <= 0 || pixelHeight <= 0 || cellWidth <= 0 || cellHeight <= 0)
        return;
    cell_width_ = cellWidth;
    cell_height_ = cellHeight;
    pixel_width_ = pixelWidth;
    pixel_height_ = pixelHeight;
    // Rounded up, while CountCells rounds down: 100 pixels at 24 per cell give 5 columns here but
    // 4 cells there, so a request no wider than this geometry fits the cache.
    const size_t columns = static_cast<size_t>((pixelWidth + cellWidth - 1) / cellWidth);
    const size_t rows = static_cast<size_t>((pixelHeight + cellHeight - 1) / cellHeight);
    rows_.assign(rows, CachedRow{0, std::vector<ChartCellFlags>(columns)});
    work_.assign(columns, 0);
    child_.assign(columns, 0);
    last_params_.assign(rows, ChartRowParams{});
    ResetCache();
}

void CChartContext::ResetCache()
{
    for (CachedRow& row : rows_) {
        std::fill(row.flags.begin(), row.flags.end(), 0xFFFFFFFFu);
        row.color = 0;
    }
}

void CChartContext::ResetRow(int rowSlot)
{
    if (rowSlot < 0 || rowSlot >= CachedRows())
        return;
    std::fill(rows_[rowSlot].flags.begin(), rows_[rowSlot].flags.end(), 0xFFFFFFFFu);
    rows_[rowSlot].color = 0;
}

int CChartContext::CountCells(const ChartRowParams& params) const
{
    if (cell_width_ <= 0 || params.right <= params.left)
        return 0;
    return (params.right - params.left) / cell_width_;
}

CCalendar* CChartContext::CalendarOf(CTask* task)
{
    if (doc_) {
        if (CCalendar* calendar = doc_->GetCalendar(task, false))
            return calendar;
    }
    // Dereferences task, so callers must have ruled out null; ComputeRowFlags does so before it
    // asks.
    return &CCalendar::ForTask(*task);
}

bool CChartContext::IsReadOnly(CTask* task) { return doc_ && doc_->IsTaskReadOnly(task); }

void CChartContext::ComputeRowFlags(const ChartRowParams& params, CTask* task, std::vector<ChartCellFlags>& out)
{
    const int count = CountCells(params);
    // On refusal out keeps its old contents, so a caller that reuses a buffer has to clear it
    // beforehand, as MergeInto does.
    if (!renderer_ || !task || params.row_slot < 0 || params.row_slot >= CachedRows() || count <= 0 ||
        count > static_cast<int>(out.size()))
        return;
    const CellWriter cells{out, count};
    const DateValue first = params.first_date;

    CCalendar* calendar = CalendarOf(task);
    // The calendar's own today wins when it is valid; the system date is only the fallback.
    const DateValue today = calendar->GetToday().IsValid() ? calendar->GetToday() : DateValue::Today();
    const int todayIndex = ChartDayIndex(first, today);

    DateValue planBegin, planEnd, actBegin, actEnd;
    const bool hasPlan = calendar->GetPlanRange(task, &planBegin, &planEnd, false);
    const bool hasActual = calendar->GetActualRange(task, &actBegin, &actEnd, false);
    DateValue progress;
    const bool hasProgress = progress_line_ && !IsReadOnly(task) && task->GetProgressDate(progress);

    ChartCellFlags base = 0;
    if (params.item & 1)
        base |= CCF_ODD_ROW;
    if (params.selected)
        base |= CCF_SELECTED;
    if (params.focus_frame)
        base |= CCF_FRAME;
    if (params.list_focused)
        base |= CCF_FOCUSED;
    // An assignment, not an OR: it wipes the previous row's words from the reused buffer, so the
    // flags below must be added after it. Cells from count on are not touched.
    std::fill(out.begin(), out.begin() + count, base);

    if (params.selected)
        cells.Set(count - 1, CCF_FRAME_RIGHT);
    // The column wraps at the buffer's size: with 10 columns, 13 marks cell 3. Set drops a result
    // at or beyond count.
    if (params.cursor_column >= 0)
        cells.Set(params.cursor_column % static_cast<int>(out.size()), CCF_CURSOR);

    if (todayIndex >= 0 && todayIndex <= count)
        cells.Set(todayIndex, CCF_TODAY);
    // With today at index 3, cells 0..2 are past; with today before the first day none are, and
    // with today beyond the last cell all of them are.
    if (todayIndex <= count) {
        if (todayIndex > 0)
            cells.SetRange(0, todayIndex - 1, CCF_PAST);
    } else {
        cells.SetRange(0, count - 1, CCF_PAST);
    }

    // Week and month starts, walking the civil date from the first day.
    CivilDateTime civil;
    // The civil date is converted once and then stepped day by day. If the conversion fails, the
    // row simply has no week or month marks.
    if (first.GetCivil(civil)) {
        int weekday = civil.day_of_week - 1; // 0 Sunday
        int day = civil.day;
        int month = civil.month;
        int year = civil.year;
        for (int i = 0; i < count; ++i) {
            if (weekday == week_offset_)
                out[i] |= CCF_WEEK;
            if (day == 1)
                out[i] |= CCF_MONTH;
            weekday = (weekday + 1) % 7;
            if (++day > DaysInMonth(year, month)) {
                day = 1;
                if (++month > 12) {
                    month = 1;
                    ++year;
                }
            }
        }
    }
    out[0] |= CCF_BORDER;

    if (IsDateSet(task->stop)) {
        const int stopIndex = ChartDayIndex(first, task->stop);
        if (stopIndex >= 0 && stopIndex <= count)
            cells.Set(stopIndex, CCF_STOP);
    }

    // The line runs between the progress point and today. Point 2 with today 5 marks cells 2..5 as
    // behind and cell 2 as the point; point 7 with today 4 marks 4..7 as ahead and cell 7 as the
    // point. With point -3 and today 4 the range is clipped to 0..4, and Set drops the point
    // itself.
    if (hasProgress) {
        const int point = ChartDayIndex(first, progress);
        if (progress == today || point == todayIndex) {
            cells.Set(point, CCF_PROG_ON_TIME);
        } else if (point < todayIndex) {
            if (todayIndex >= 0 && point <= count) {
                cells.SetRange(point, todayIndex, CCF_PROG_BEHIND);
                cells.Set(point, CCF_PROG_POINT);
            }
        } else if (point >= 0 && todayIndex <= count) {
            cells.SetRange(todayIndex, point, CCF_PROG_AHEAD);
            cells.Set(point, CCF_PROG_POINT);
        }
    }

    if (hasPlan) {
        const int b = ChartDayIndex(first, planBegin);
        const int e = ChartDayIndex(first, planEnd);
        // Both ends are inclusive, and SetRange clips them: a plan from -2 to 3 fills cells 0..3.
        if (e >= 0 && b <= count)
            cells.SetRange(b, e, CCF_PLAN);
    }
    if (hasActual) {
        const int b = ChartDayIndex(first, actBegin);
        const int e = ChartDayIndex(first, actEnd);
        if (e >= 0 && b <= count)
            cells.SetRange(b, e, CCF_ACTUAL);
    }

    // Without day values there is no holiday marking at all, not even from the calendar.
    if (cell_width_ == kCompactDayWidth || !params.day_values)
        return;
    const bool sameCalendar = params.day_calendar == calendar;
    for (int i = 0; i < count; ++i) {
        double value;
        // The supplied values belong to one calendar; a task under another calendar, or a day past
        // their end, is looked up singly.
        if (sameCalendar && static_cast<size_t>(i) < params.day_value_count)
            value = params.day_values[i];
        else
            value = calendar->GetDayInfo(first + static_cast<double>(i)).value;
        // Anything below a full 1.0 counts as a holiday, so 0.5 does too. Written as a negation,
        // the test also skips NaN.
        if (!(value < 1.0))
            continue;
        if (params.fill_holidays) {
            out[i] |= CCF_HOLIDAY_BAR;
        } else {
            // This takes away bar bits set above, so the holiday pass has to stay behind the plan
            // and actual steps.
            out[i] &= ~kChartBarBits;
            out[i] |= CCF_HOLIDAY;
        }
    }
}

bool CChartContext::IsRowVisible(const ChartRowParams& params, CTask* task)
{
    const int count = CountCells(params);
    const DateValue first = params.first_date;
    CCalendar* calendar = CalendarOf(task);
    auto overlaps = [&](const DateValue& b, const DateValue& e) {
        return ChartDayIndex(first, e) >= 0 && ChartDayIndex(first, b) <= count;
    };
    DateValue b, e;
    if (calendar->GetPlanRange(task, &b, &e, false) && overlaps(b, e))
        return true;
    if (calendar->GetActualRange(task, &b, &e, false) && overlaps(b, e))
        return true;
    if (IsDateSet(task->stop)) {
        const int stopIndex = ChartDayIndex(first, task->stop);
        if (stopIndex >= 0 && stopIndex <= count)
            return true;
    }
    DateValue progress;
    // The point's position is not tested, since a line can reach into view from a point outside
    // it.
    return progress_line_ && task->IsNotEnded() && task->GetProgressDate(progress);
}

bool CChartContext::ShouldMerge(CTask* task)
{
    if (!task->folder || task->open || task->children.empty() || collapse_depth_ <= 0)
        return false;
    // A top node merges only with collapse_top_ set; the document decides what a top node is, and
    // without one the node kind does.
    const bool top = doc_ ? doc_->IsFileNode(task) : task->GetNodeKind() == TaskNodeKind::File;
    if (top && !collapse_top_)
        return false;
    return !(doc_ && doc_->IsInRecycler(task));
}

void CChartContext::MergeInto(const ChartRowParams& params, CTask* task, int depth, bool self,
                              std::vector<ChartCellFlags>& out)
{
    if (depth < 0)
        return;
    // The starting folder is computed even when nothing of it is in view: out begins as zeros, and
    // the row's selection, past and week bits come from here.
    if (self || IsRowVisible(params, task)) {
        const int count = std::min(CountCells(params), static_cast<int>(out.size()));
        // ComputeRowFlags may refuse and leave the buffer alone; without this, the previous task's
        // words would be merged again. One child_ serves the whole recursion because it is used up
        // before the descent below.
        std::fill(child_.begin(), child_.end(), 0);
        ComputeRowFlags(params, task, child_);
        for (int i = 0; i < count; ++i)
            out[i] |= child_[i];
        // Where several progress lines join, a point with a segment on both sides is inside the
        // merged line and loses its mark. With lines over 1..5 and 2..5, the point on 2 goes and
        // the one on 1 stays.
        for (int i = 1; i + 1 < count; ++i) {
            constexpr ChartCellFlags kSegment = CCF_PROG_BEHIND | CCF_PROG_AHEAD;
            if ((out[i - 1] & kSegment) && (out[i + 1] & kSegment))
                out[i] &= ~CCF_PROG_POINT;
        }
    }
    // Children are visited even when their parent shows nothing in view, as they may have dates of
    // their own there.
    for (const TaskPtr& child : task->children)
        MergeInto(params, child.get(), depth - 1, false, out);
}

bool CChartContext::MergeChildRows(const ChartRowParams& params, CTask* task, std::vector<ChartCellFlags>& out)
{
    if (!task || !ShouldMerge(task))
        return false;
    // ComputeRowFlags refuses a buffer shorter than the row, so child_ must be at least as long as
    // out.
    if (child_.size() < out.size())
        child_.resize(out.size());
    std::fill(out.begin(), out.end(), 0);
    // A depth of 3 reaches three levels below the folder: the folder takes 3, its children 2, and
    // the last level 0.
    MergeInto(params, task, collapse_depth_, true, out);
    return true;
}

void CChartContext::DrawRow(const ChartRowParams& params)
{
    const int count = CountCells(params);
    if (count <= 0 || count > static_cast<int>(work_.size()) || params.row_slot < 0 ||
        params.row_slot >= CachedRows() || !params.task)
        return;
    if (!MergeChildRows(params, params.task, work_))
        ComputeRowFlags(params, params.task, work_);
    // Edges are marked after merging, so that touching plans of different tasks, say 2..3 and
    // 4..6, form one run from 2 to 6.
    if (cell_width_ == kCompactDayWidth)
        MarkBarEdges(count, work_);

    CachedRow& row = rows_[params.row_slot];
    for (int i = 0; i < count; ++i) {
        // An equal cell keeps its cached word together with CCF_PAINTED. A differing one takes the
        // new word, which ComputeRowFlags builds without that bit, and so is due for painting.
        if ((row.flags[i] & kChartCompareBits) != (work_[i] & kChartCompareBits))
            row.flags[i] = work_[i];
    }
    CTask* task = params.task;
    const uint32_t color = (task->color_active && !task->IsNotEnded()) ? 0 : task->bgcolor;
    const bool colorChanged = color != row.color;
    row.color = color;
    // The row colour is not part of the flag words, so a change of it has to make every cell due
    // again.
    if (!cache_enabled_ || colorChanged) {
        for (int i = 0; i < count; ++i)
            row.flags[i] &= ~CCF_PAINTED;
    }
    if (renderer_) {
        // The colour goes first, since DrawRow of the painter takes no colour argument.
        renderer_->SetRowColor(color);
        renderer_->DrawRow(params.painter, row.flags, params.left, params.top, count);
    }
    // Set only after the painter has seen the words; any earlier, changed cells would already look
    // painted.
    for (int i = 0; i < count; ++i)
        row.flags[i] |= CCF_PAINTED;
    // The copy holds the request's task pointer without owning it, so it is usable only while that
    // task lives.
    last_params_[params.row_slot] = params;
}
