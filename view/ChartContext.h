// CChartContext: turns a task row into the flag words of its visible days
// and paints them through a ChartRowPainter, remembering per screen row what
// is on the screen so that only changed cells are painted again. Each view
// owns one; printing builds its own. UI thread only.
//
// The context asks the document (when one is given) for the calendar in
// force, whether a task is read-only and whether it lies in the recycle bin;
// without a document the task's own calendar in force answers and nothing is
// read-only or in the recycle bin.
#pragma once

#include "view/ChartCellFlags.h"

#include <cstdint>
#include <vector>

class CProfile;
class CVornDoc;

class CChartContext {
public:
    explicit CChartContext(ChartRowPainter* renderer = nullptr, CVornDoc* doc = nullptr);
    virtual ~CChartContext();

    void SetRenderer(ChartRowPainter* renderer) { renderer_ = renderer; }
    void SetDocument(CVornDoc* doc) { doc_ = doc; }

    // [Chart] "Collapse" (default 3), "CollapseTop" (false), "ProgressLine"
    // (true) and [Calendar] "WeekOfst" (default 1, taken modulo 7).
    void LoadSettings(const CProfile& store);
    void SetCollapse(int depth, bool top)
    {
        collapse_depth_ = depth;
        collapse_top_ = top;
    }
    void SetProgressLine(bool on) { progress_line_ = on; }
    void SetWeekOffset(int weekday) { week_offset_ = weekday; }
    void EnableCache(bool on) { cache_enabled_ = on; }

    // Sizes the cache: ceil(width / cell width) columns and ceil(height /
    // cell height) rows, then ResetCache. Ignored without a renderer, for a
    // size or cell size that is not positive.
    void SetGeometry(int cellWidth, int cellHeight, int pixelWidth, int pixelHeight);
    // Every cached word 0xFFFFFFFF and every row colour 0: the next DrawRow
    // of each row paints all its cells.
    void ResetCache();
    // Resets one row's cache entry (a header column being resized); nothing
    // for a slot outside the cache.
    void ResetRow(int rowSlot);

    // Computes and paints one row (see the class comment). Nothing for a row
    // slot outside the cache, a width of no whole cell or wider than the cache.
    void DrawRow(const ChartRowParams& params);

    // The words of one task's row into out (cells 0 .. count-1 where count is
    // the request's width in cells); nothing when the request cannot be
    // served (no renderer, slot outside the cache, count 0 or beyond out).
    // Flags are set only for cells 0 <= i < min(count, out.size()).
    void ComputeRowFlags(const ChartRowParams& params, CTask* task, std::vector<ChartCellFlags>& out);
    // A collapsed folder's row: its own words ORed with those of its
    // descendants that show anything in view, down to the collapse depth.
    // False, with nothing computed, when the task does not merge.
    bool MergeChildRows(const ChartRowParams& params, CTask* task, std::vector<ChartCellFlags>& out);
    // The plan or actual range overlaps the view, the stop date falls in it,
    // or (with the progress line on) an unfinished task has a progress point.
    bool IsRowVisible(const ChartRowParams& params, CTask* task);

    // Cells of a request: (right - left) / cell width.
    int CountCells(const ChartRowParams& params) const;
    int CellWidth() const { return cell_width_; }
    int CellHeight() const { return cell_height_; }
    int CachedRows() const { return static_cast<int>(rows_.size()); }
    int CachedColumns() const { return static_cast<int>(work_.size()); }
    // The cached words and colour of a row (tests, printing).
    const std::vector<ChartCellFlags>& CachedFlags(int rowSlot) const { return rows_.at(rowSlot).flags; }
    uint32_t CachedRowColor(int rowSlot) const { return rows_.at(rowSlot).color; }
    const ChartRowParams& LastParams(int rowSlot) const { return last_params_.at(rowSlot); }

private:
    struct CachedRow {
        uint32_t color = 0;
        std::vector<ChartCellFlags> flags;
    };

    bool ShouldMerge(CTask* task);
    void MergeInto(const ChartRowParams& params, CTask* task, int depth, bool self, std::vector<ChartCellFlags>& out);
    CCalendar* CalendarOf(CTask* task);
    bool IsReadOnly(CTask* task);

    int cell_width_ = 0;
    int cell_height_ = 0;
    int pixel_width_ = 0;
    int pixel_height_ = 0;
    std::vector<CachedRow> rows_;
    std::vector<ChartCellFlags> work_;
    std::vector<ChartCellFlags> child_;
    std::vector<ChartRowParams> last_params_;
    int collapse_depth_ = 0;
    bool collapse_top_ = false;
    bool progress_line_ = true;
    int week_offset_ = 1;
    bool cache_enabled_ = true;
    ChartRowPainter* renderer_ = nullptr;
    CVornDoc* doc_ = nullptr;
};

// On the compact scale: the first cell of each run of plan cells gets
// CCF_PLAN_BEGIN and the last CCF_PLAN_END; a run that reaches the first or
// last cell has no mark at that side. Cells 0 .. min(count, size) - 1.
void MarkBarEdges(int count, std::vector<ChartCellFlags>& flags);

// Whole days from `first` to `date`, a difference within half a second of a
// whole day counting as that day (floor otherwise).
int ChartDayIndex(const DateValue& first, const DateValue& date);
