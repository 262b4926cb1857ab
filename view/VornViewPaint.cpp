// CVornView: the columns of the list and the row painter.
#include "view/VornView.h"

#include "document/VornDoc.h"
#include "foundation/app/VornApp.h"
#include "foundation/settings/Profile.h"
#include "model/Calendar.h"
#include "view/ChartCellRender.h"
#include "view/ChartMetrics.h"
#include "view/DlgEditValuePopup.h"
#include "view/SharedChartObjects.h"
#include "view/ViewHost.h"
#include "view/VornListCtrl.h"

#include <QApplication>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// With no application object, reads and writes go to one shared empty profile, so callers need no
// null check, but nothing written there reaches the application's profile.
CProfile& Store()
{
    static CProfile empty;
    CVornApp* app = GetVornApp();
    return app ? app->GetProfile() : empty;
}

} // namespace

int CVornView::ChartColumnWidth() const
{
    const int dayWidth = GetDayWidth();
    // Only whole days count: 2.5 visible days at 20 pixels a day give 40 pixels. A non-finite or
    // non-positive count gives 0, and the cap is applied while the value is still a double, so the
    // cast to int stays in range.
    const double days = std::isfinite(visible_days_) && visible_days_ > 0 ? std::floor(visible_days_) : 0.0;
    return static_cast<int>(std::min(days * dayWidth, 1e6));
}

void CVornView::LayoutColumns()
{
    // A filled columns_ means the layout is done. SaveColumnWidths empties it, and only then does
    // a call here build the columns again.
    if (!columns_.empty())
        return;
    CProfile& store = Store();
    layout_ = BuildViewColumnLayout(store, ChartColumnWidth());
    text_layout_ = layout_.text_layout;
    // A column the user has never sized starts wide enough for its caption.
    for (ViewColumnSpec& spec : layout_.columns) {
        // An empty stored string marks a width the user never set. The chart column is left out
        // because its width comes from the number of visible days.
        if (spec.kind == ViewColumnKind::Chart || !store.GetString(L"View", ColumnWidthKey(spec), L"").empty())
            continue;
        spec.width = std::max(spec.width, header_->CaptionWidth(spec.caption));
    }
    std::vector<std::wstring> captions;
    for (const ViewColumnSpec& spec : layout_.columns) {
        columns_.push_back(MakeViewColumn(spec, store));
        captions.push_back(spec.caption);
    }
    if (doc_) {
        for (size_t bit = 0; bit < layout_.visible.size(); ++bit)
            doc_->SetColumnVisible(static_cast<int>(bit), layout_.visible.test(bit));
    }
    list_->SetColumnCount(static_cast<int>(columns_.size()));
    for (size_t i = 0; i < columns_.size(); ++i)
        list_->SetColumnWidth(static_cast<int>(i), columns_[i]->width);
    header_->SetCaptions(std::move(captions));
    LayoutControls();
}

// The list control holds the current widths, so they are copied from it into both columns_ and
// layout_.columns; StoreColumnWidths saves from the latter.
void CVornView::RefreshColumnWidths()
{
    for (size_t i = 0; i < columns_.size(); ++i) {
        columns_[i]->width = list_->ColumnWidth(static_cast<int>(i));
        if (i < layout_.columns.size())
            layout_.columns[i].width = columns_[i]->width;
    }
}

// One map shared by all views, from a column's width key to the number of the view that sized it
// last.
std::map<std::wstring, int>& CVornView::ColumnSizers()
{
    static std::map<std::wstring, int> sizers;
    return sizers;
}

void CVornView::StoreColumnWidths()
{
    if (columns_.empty())
        return;
    RefreshColumnWidths();
    // Both views show the same widths at the next start: the one the user
    // sized last wins, in either view; view 1 keeps the rest.
    const std::map<std::wstring, int>& sizers = ColumnSizers();
    // The test picks the one view that writes each column. If view 2 sized a column last, it
    // passes only in view 2; a column with no entry passes only in view 1.
    SaveViewColumnWidths(Store(), layout_.columns, [this, &sizers](const ViewColumnSpec& column) {
        const auto sizer = sizers.find(ColumnWidthKey(column));
        return sizer != sizers.end() ? sizer->second == number_ : number_ == 1;
    });
}

void CVornView::SaveColumnWidths()
{
    if (columns_.empty())
        return;
    // Must come before the clear, since StoreColumnWidths does nothing once columns_ is empty.
    StoreColumnWidths();
    columns_.clear();
    if (list_)
        list_->SetColumnCount(0);
}

void CVornView::SaveViewSettings()
{
    // Every view stores its widths, but only view 1 goes on to write the settings below, so a
    // second view can't overwrite them with its own.
    StoreColumnWidths();
    if (number_ != 1)
        return;
    CProfile& store = Store();
    store.Set(keys::ViewCalendarCX, GetChartMetrics().day_width);
    store.Set(keys::ViewFillHoliday, fill_holidays_ ? 1 : 0);
    store.Set(keys::ViewAutoSeek, auto_seek_ ? 1 : 0);
    // As stored now: the options may have changed it during the run.
    store.Set(keys::CalendarTimeOfst, store.Get(keys::CalendarTimeOfst));
}

// Returns one calendar value per whole visible day, counted from chart_date_. The pointer leads
// into day_values_, so a later call that rebuilds the cache changes what it points to.
const std::vector<double>* CVornView::DayValuesFor(CTask* task)
{
    if (!doc_)
        return nullptr;
    const CTask* file = task ? doc_->GetFileNode(task) : doc_->current_file;
    const size_t days = static_cast<size_t>(std::max(0.0, std::floor(visible_days_)));
    // The cache is matched on file and day count but not on the start date, so moving chart_date_
    // requires day_values_valid_ to be cleared.
    if (day_values_valid_ && day_values_.size() == days && day_values_file_ == file)
        return &day_values_;
    CCalendar* calendar = doc_->GetCalendar(const_cast<CTask*>(file), true);
    day_values_.clear();
    if (calendar) {
        for (size_t i = 0; i < days; ++i)
            day_values_.push_back(calendar->GetDayInfo(DateValue(chart_date_.Value() + static_cast<double>(i))).value);
    }
    day_values_file_ = file;
    // Without a calendar the cache stays invalid, so the next call asks the document again.
    day_values_valid_ = calendar != nullptr;
    return calendar ? &day_values_ : nullptr;
}

// Draws the row into the memory image first, then copies it to the list's painter in one step.
void CVornView::PaintListRow(const ListRowPaint& row)
{
    if (paint_suppressed_ || !row.painter || !row.task || columns_.empty())
        return;
    EnsureMemoryImage();
    if (memory_.isNull())
        return;

    // The chart column's width decides how many days show.
    const int last = static_cast<int>(columns_.size()) - 1;
    const double days = static_cast<double>(list_->ColumnWidth(last)) / GetDayWidth();
    // The count keeps its fraction: 305 pixels at 20 a day are 15.25 days. It must be updated
    // before DayValuesFor runs below, which sizes its values by it.
    if (days != visible_days_) {
        RefreshColumnWidths();
        chart_.ResetCache();
        last_painted_chart_date_ = chart_date_;
        day_values_valid_ = false;
        visible_days_ = days;
    }

    QPainter p(&memory_);
    p.setFont(host_->MainFont());
    p.setPen(palette().color(QPalette::WindowText));

    CTask* task = row.task;
    const bool active = IsActiveView() && !row.dragging;
    ChartRowParams params;
    // The slot is the position on screen, not the item index: a top of 60 with rows 20 high gives
    // slot 3. The lower bound of 1 prevents a division by zero.
    params.row_slot = row.rect.top() / std::max(1, row_height_);
    params.item = row.item;
    params.task = task;
    params.painter = &p;
    params.top = row.rect.top();
    params.bottom = row.rect.top() + row.rect.height();
    params.first_date = chart_date_;
    params.list_focused = row.list_focused;
    params.selected = row.selected && active;
    params.focus_frame = row.focused && active;
    params.drag_image = row.drag_image;
    params.repaint_all = row.repaint_all || row.column_tracking;
    params.fill_holidays = fill_holidays_;
    const CTask* next = list_->ItemTask(row.item + 1);
    params.last_child = task->parent && (!next || next->parent != task->parent);
    params.cursor_column = row.hovered_day;
    params.column_layout = text_layout_;
    if (const std::vector<double>* values = DayValuesFor(task)) {
        params.day_values = values->data();
        params.day_value_count = values->size();
        // DayValuesFor has just set day_values_file_, so this calendar belongs to the same file as
        // the values.
        params.day_calendar = doc_->GetCalendar(const_cast<CTask*>(day_values_file_), true);
    }
    CChartCellRender& render = GetSharedChartRender();
    params.renderer = &render;
    render.SetRowColor((task->color_active && !task->IsNotEnded()) ? 0 : task->bgcolor);

    ColumnPaintContext context;
    context.renderer = &render;
    context.chart = &chart_;
    context.doc = doc_;
    context.rows = &rows_.rows;
    context.main_font = host_->MainFont();
    context.medium_font = host_->MediumFont();
    context.tree_pens[0] = tree_pens_[0];
    context.tree_pens[1] = tree_pens_[1];
    context.gray_text = QApplication::palette().color(QPalette::Disabled, QPalette::WindowText);
    context.window_text = QApplication::palette().color(QPalette::WindowText);
    context.row_height = row_height_;
    context.text_layout = text_layout_;
    context.editing_name = list_->EditPopup().IsOpen() && list_->EditPopup().DisplayColumn() == 0;

    // Unless draw_all_ is set, only the chart column is redrawn; the other columns are copied from
    // what the memory image already holds. A drag image shows just column 0 on white.
    int firstColumn = draw_all_ ? 0 : last;
    int lastColumn = last;
    if (row.drag_image) {
        p.fillRect(row.rect, Qt::white);
        firstColumn = lastColumn = 0;
    }
    int x = 0;
    // Skipped columns still take up space: with widths of 200 and 50 before it, the chart starts
    // at x = 250.
    for (int i = 0; i < firstColumn; ++i)
        x += list_->ColumnWidth(i);
    for (int i = firstColumn; i <= lastColumn; ++i) {
        const int w = list_->ColumnWidth(i);
        const QRect cell(x, row.rect.top(), w, row.rect.height());
        // Saving and restoring around each cell keeps its clip, pen and font from carrying over
        // into the next column.
        p.save();
        p.setClipRect(cell);
        columns_[static_cast<size_t>(i)]->DrawCell(params, cell, context);
        p.restore();
        x += w;
    }
    // Painting on the image has to end before it is used as a source. Source and target share the
    // same coordinates, so row.rect serves for both.
    p.end();
    row.painter->drawImage(row.rect.topLeft(), memory_, row.rect);
}
