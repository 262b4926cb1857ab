#include "view/ChartPrinter.h"

#include "document/DocumentHost.h"
#include "document/VornDoc.h"
#include "foundation/app/VornApp.h"
#include "foundation/settings/Profile.h"
#include "model/Calendar.h"
#include "model/Task.h"
#include "view/ChartCellRender.h"
#include "view/ChartContext.h"
#include "view/ChartMetrics.h"
#include "view/ColorScheme.h"
#include "view/PrintFaces.h"
#include "view/SharedChartObjects.h"
#include "view/ViewColumn.h"
#include "view/VornView.h"

#include <QApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace {

// The header band's three lines: month, day number, weekday.
constexpr int kPrintHeaderLine = kPrintHeaderHeight / 3;

constexpr const wchar_t* kWeekdays[] = {L"日", L"月", L"火", L"水", L"木", L"金", L"土"};

// A font of `points` points on paper for a page whose logical unit is
// `unitY` device pixels high. Its glyphs follow the page's mapping like
// everything else on it, so that text keeps to the cells it was laid out for.
QFont PrintFont(const std::wstring& face, int points, const QPaintDevice& device, double unitY)
{
    QFont font(QString::fromStdWString(face));
    const double devicePixels = points * device.logicalDpiY() / 72.0;
    const double units = unitY > 0 ? devicePixels / unitY : devicePixels;
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(units))));
    return font;
}

// `font` made no larger than fits `height` page units from its ascent to its
// descent and, with a sample, the sample in `width` units. The page's fonts
// are sized in points on paper, but the rows and day columns are laid out in
// page units that shrink with the page's width: a long range on narrow
// paper would otherwise overlap its neighbours. Measured at a large size and
// scaled, since the text is drawn scaled with the page.
QFont FitFontToCell(QFont font, int height, int width = 0, const QString& sample = QString())
{
    constexpr int kProbe = 200;
    QFont probe = font;
    probe.setPixelSize(kProbe);
    const QFontMetricsF metrics(probe);
    double limit = font.pixelSize();
    const double tall = metrics.ascent() + metrics.descent();
    if (height > 0 && tall > 0)
        limit = std::min(limit, height * kProbe / tall);
    const double wide = sample.isEmpty() ? 0.0 : metrics.horizontalAdvance(sample);
    if (width > 0 && wide > 0)
        limit = std::min(limit, width * kProbe / wide);
    font.setPixelSize(std::max(1, static_cast<int>(std::floor(limit))));
    return font;
}

QString ToQ(const std::wstring& text) { return QString::fromStdWString(text); }

const CProfile& Store()
{
    static CProfile empty;
    CVornApp* app = GetVornApp();
    return app ? app->GetProfile() : empty;
}

} // namespace

ChartPrinter::ChartPrinter(CVornView* view, CVornDoc* doc) : view_(view), doc_(doc)
{
    options_.days_per_page = 2;
}

void ChartPrinter::SetPageOptions(const PageOptions& options)
{
    orientation_ = options.orientation;
    margins_.left = options.margin_left;
    margins_.top = options.margin_top;
    margins_.right = options.margin_right;
    margins_.bottom = options.margin_bottom;
}

int ChartPrinter::LoadSettings(CProfile& store)
{
    CCalendar* calendar = nullptr;
    if (doc_)
        calendar = doc_->FileCommandTask() ? doc_->GetCalendar(doc_->FileCommandTask(), false)
                                           : doc_->GetCalendar(nullptr, true);
    const DateValue today = calendar ? calendar->GetToday() : DateValue::Today();
    options_ = ReadPrintOptions(store, today);
    Layout();
    if (options_.auto_range) {
        store.Set(keys::PrintCurrentBeginDate, FormatDateText(options_.begin));
        store.Set(keys::PrintCurrentEndDate, FormatDateText(options_.end));
    }
    return MaxPage();
}

void ChartPrinter::Layout()
{
    tasks_.clear();
    CTask* first = doc_ ? doc_->FileCommandTask() : nullptr;
    if (doc_)
        GetDocumentHost()->CollectShownTasks(tasks_, -1, first);

    if (options_.auto_range) {
        CCalendar* calendar = nullptr;
        if (doc_)
            calendar = first ? doc_->GetCalendar(first, false) : doc_->GetCalendar(nullptr, true);
        std::vector<std::pair<DateValue, DateValue>> ranges;
        if (calendar) {
            for (CTask* task : tasks_) {
                DateValue b;
                DateValue e;
                if (calendar->GetPlanRange(task, &b, &e, false))
                    ranges.emplace_back(b, e);
                if (calendar->GetActualRange(task, &b, &e, false))
                    ranges.emplace_back(b, e);
            }
        }
        const DateValue today = calendar ? calendar->GetToday() : DateValue::Today();
        const auto [begin, end] = AutoPrintRange(ranges, today);
        options_.begin = begin;
        options_.end = end;
    }

    pages_ = PaginatePrintDates(options_.begin, options_.end, options_.days_per_page, options_.months_per_page);
    date_pages_ = static_cast<int>(pages_.size());
    row_pages_ = CountRowPages(tasks_.size(), options_.rows_per_page);
}

void ChartPrinter::SetPageRect(const PrintDeviceMetrics& device)
{
    if (CVornApp* app = GetVornApp()) {
        SetPageOptions(app->GetPageOptions());
        app->GetProfile().SetModified(true);
    }
    page_rect_ = ComputePrintRect(margins_, device);
}

void ChartPrinter::SetPageRect(const QPaintDevice& device)
{
    PrintDeviceMetrics m;
    m.physical_width = device.width();
    m.physical_height = device.height();
    m.width_mm = device.widthMM();
    m.height_mm = device.heightMM();
    m.res_width = device.width();
    m.res_height = device.height();
    SetPageRect(m);
}

int ChartPrinter::RowHeight() const { return std::max(1, view_ ? view_->GetRowHeight() : 16); }

int ChartPrinter::DayWidth() const { return std::max(1, GetChartMetrics().short_day_width); }

std::vector<int> ChartPrinter::ColumnWidths() const
{
    std::vector<int> widths;
    const size_t count = view_ ? view_->Columns().size() : 0;
    for (size_t i = 0; i < count; ++i) {
        if (i + 1 == count)
            widths.push_back(options_.days_per_page * DayWidth());
        else
            widths.push_back(i == 0 ? options_.name_width : options_.column_width);
    }
    return widths;
}

QSize ChartPrinter::PageSize() const
{
    int width = 0;
    for (int w : ColumnWidths())
        width += std::max(0, w);
    return QSize(width, options_.rows_per_page * RowHeight() + kPrintHeaderHeight);
}

QColor ChartPrinter::TaskTextColor(const CTask* task) const
{
    const QPalette palette = QApplication::palette();
    if (doc_ && task && doc_->IsInRecycler(task))
        return palette.color(QPalette::Disabled, QPalette::WindowText);
    int slot = -1;
    switch (task ? task->priority : 99) {
    case 2: slot = kColorTaskNameS; break;
    case 1: slot = kColorTaskNameA; break;
    case 0: slot = kColorTaskNameB; break;
    case -1: slot = kColorTaskNameC; break;
    case -2: slot = kColorTaskNameD; break;
    default: break;
    }
    if (slot < 0)
        return palette.color(QPalette::Active, QPalette::WindowText);
    return ToQColor(GetColorScheme().GetRawColor(slot));
}

void ChartPrinter::PrintPage(QPainter& painter, const QPaintDevice& device, int page)
{
    if (!view_ || tasks_.empty() || pages_.empty() || row_pages_ < 1 || page < 1 || page > MaxPage())
        return;
    const auto& columns = view_->Columns();
    if (columns.empty())
        return;

    // 1. Units and column widths.
    const int R = RowHeight();
    const int W = DayWidth();
    const std::vector<int> widths = ColumnWidths();
    const int headerHeight = options_.long_term ? R : kPrintHeaderHeight;
    const QSize logical = PageSize();
    if (logical.width() <= 0 || logical.height() <= 0 || page_rect_.Width() <= 0 || page_rect_.Height() <= 0)
        return;
    CTask* firstTask = tasks_.front();
    CCalendar* calendar = doc_ ? doc_->GetCalendar(firstTask, false) : &CCalendar::ForTask(*firstTask);

    // 2. The whole page's columns and rows fill the printable rectangle.
    painter.save();
    painter.setViewport(page_rect_.left, page_rect_.top, page_rect_.Width(), page_rect_.Height());
    painter.setWindow(0, 0, logical.width(), logical.height());

    // 3. The page's tasks and days.
    const PrintPageSlot slot = GetPrintPageSlot(page, row_pages_);
    const size_t firstRow = static_cast<size_t>(options_.rows_per_page) * static_cast<size_t>(slot.row_group);
    const size_t lastRow = std::min(tasks_.size(), firstRow + static_cast<size_t>(options_.rows_per_page));
    const DateValue B = pages_[static_cast<size_t>(slot.date_page)].first;
    const DateValue E = pages_[static_cast<size_t>(slot.date_page)].last;
    std::vector<double> dayValues;
    if (calendar) {
        for (int i = 0; i <= options_.days_per_page; ++i)
            dayValues.push_back(calendar->GetDayInfo(B + static_cast<double>(i)).value);
    }

    // 4. A renderer and a chart context of the print.
    const CProfile& store = Store();
    CChartCellRender renderer;
    renderer.SetDirectDrawing(true);
    renderer.SetLineWidth(1);
    renderer.UpdateColors(GetColorScheme());
    renderer.SetCellSize(W, R);
    CChartContext chart(&renderer, doc_);
    chart.SetCollapse(store.Get(keys::ChartCollapse), store.Get(keys::ChartCollapseTop));
    // The progress line as the chart on screen shows it, or not at all.
    chart.SetProgressLine(GetChartMetrics().progress_line);
    const int chartWidth = widths.back();
    const int chartHeight = options_.rows_per_page * R;
    chart.SetGeometry(W, R, std::max(W, chartWidth), chartHeight);

    // 5. The row parameters: nothing selected, no focus, no cursor column.
    ChartRowParams params;
    params.first_date = B;
    params.painter = &painter;
    params.renderer = &renderer;
    params.fill_holidays = view_->IsFillHoliday();
    params.day_values = dayValues.empty() ? nullptr : dayValues.data();
    params.day_value_count = dayValues.size();
    params.day_calendar = calendar;
    params.repaint_all = true;
    params.column_layout = store.Get(keys::ColumnLayout);

    // 6. Fonts sized for the paper.
    const double unitY = static_cast<double>(page_rect_.Height()) / logical.height();
    // A name keeps inside its row; the day numbers and weekdays keep inside
    // their day column and their line of the header band.
    // Printed, the text is drawn through faces whose PDF text reads back
    // as printed (PrintFaces); the metrics are the same.
    const auto printed = [this](const QFont& font) { return faces_ ? faces_->Resolve(font) : font; };
    const QFont listFont = printed(FitFontToCell(PrintFont(options_.font, options_.font_size, device, unitY), R - 1));
    const QFont headerFont = printed(FitFontToCell(
        PrintFont(options_.header_font, options_.header_font_size, device, unitY), kPrintHeaderLine, W - 1,
        QStringLiteral("28")));
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.setBackground(Qt::white);
    painter.setPen(Qt::black);
    painter.setFont(listFont);

    std::vector<int> lefts;
    int x = 0;
    for (int w : widths) {
        lefts.push_back(x);
        x += std::max(0, w);
    }
    const size_t chartColumn = widths.size() - 1;

    // 7. Column headers.
    for (size_t c = 0; c < widths.size(); ++c) {
        const QRect band(lefts[c], 0, std::max(0, widths[c]), headerHeight);
        renderer.DrawCellBackground(&painter, c == 0 ? CCF_ODD_ROW : (CCF_BORDER | CCF_ODD_ROW), true, band);
        if (c != chartColumn && widths[c] > 8) {
            painter.setPen(Qt::black);
            painter.drawText(band.adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                             ToQ(columns[c]->GetCaption()));
        }
    }

    // 8. and 9. The list columns of each row.
    ColumnPaintContext context;
    context.renderer = &renderer;
    context.chart = &chart;
    context.doc = doc_;
    context.main_font = listFont;
    context.medium_font = listFont;
    context.medium_font.setWeight(QFont::Medium);
    context.gray_text = QApplication::palette().color(QPalette::Disabled, QPalette::WindowText);
    context.window_text = Qt::black;
    context.row_height = R;
    context.text_layout = params.column_layout;
    const int baseLevel = firstTask->GetLevel();
    for (size_t row = firstRow; row < lastRow; ++row) {
        CTask* task = tasks_[row];
        const int k = static_cast<int>(row - firstRow);
        const int top = headerHeight + k * R;
        const QColor text = TaskTextColor(task);
        renderer.SetRowColor((task->color_active && !task->IsNotEnded()) ? 0 : task->bgcolor);
        params.row_slot = k;
        params.item = k;
        params.task = task;
        params.top = top;
        params.bottom = top + R;
        for (size_t c = 0; c < chartColumn; ++c) {
            const QRect cell(lefts[c], top, std::max(0, widths[c]), R);
            painter.save();
            painter.setClipRect(cell);
            if (c == 0) {
                renderer.DrawCellBackground(&painter, (k & 1) ? ChartCellFlags{CCF_ODD_ROW} : ChartCellFlags{0}, false, cell);
                const int indent = (task->GetLevel() - baseLevel) * W;
                painter.setPen(text);
                painter.drawText(cell.adjusted(indent, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                                 ToQ(task->name));
            } else {
                params.left = cell.left();
                params.right = cell.left() + cell.width();
                painter.setPen(text);
                columns[c]->DrawCell(params, cell, context);
            }
            painter.restore();
        }
    }

    // 10. The chart area for the page's own day count.
    const int days = static_cast<int>(std::lround(E - B)) + 1;
    renderer.SetCellSize(W, R);
    chart.SetGeometry(W, R, std::max(W, days * W), chartHeight);

    // 11. The calendar header. The month labels are black; the day numbers
    // and weekdays of working days and holidays take the colours the
    // header on screen gives them.
    painter.setFont(headerFont);
    const QColor workingDay = ToQColor(GetColorScheme().GetRawColor(kColorHdrNormal));
    const QColor holiday = ToQColor(GetColorScheme().GetRawColor(kColorHdrHoliday));
    const int chartLeft = lefts[chartColumn];
    for (int i = 0; i < days; ++i) {
        const DateValue day = B + static_cast<double>(i);
        if (day > E)
            break;
        CivilDateTime c;
        if (!day.GetCivil(c))
            continue;
        const QString month = QString::asprintf("%d年%d月", c.year, c.month);
        painter.setPen(Qt::black);
        if (options_.long_term) {
            const QRect cell(chartLeft + i * W, 0, W, R);
            if (c.day == 1)
                painter.drawText(cell.adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, month);
            continue;
        }
        // Three lines of the header band: the month, the day number one line
        // lower, the weekday one more line lower; each keeps to its line, so
        // the weekday ends where the first row begins.
        const QRect cell(chartLeft + i * W, 0, W, kPrintHeaderLine);
        if (c.day == 1)
            painter.drawText(cell, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, month);
        painter.setPen(calendar && calendar->GetDayInfo(day).holiday ? holiday : workingDay);
        painter.drawText(cell.translated(0, kPrintHeaderLine), Qt::AlignCenter | Qt::TextSingleLine,
                         QString::number(c.day));
        painter.drawText(cell.translated(0, 2 * kPrintHeaderLine), Qt::AlignCenter | Qt::TextSingleLine,
                         ToQ(kWeekdays[(c.day_of_week + 6) % 7]));
    }

    // 12. The chart rows.
    painter.setFont(listFont);
    for (size_t row = firstRow; row < lastRow; ++row) {
        const int k = static_cast<int>(row - firstRow);
        chart.ResetRow(k);
        params.row_slot = k;
        params.item = k;
        params.task = tasks_[row];
        params.left = chartLeft;
        params.right = chartLeft + days * W;
        params.top = headerHeight + k * R;
        params.bottom = params.top + R;
        chart.DrawRow(params);
    }

    // 13. The preview outlines the page's area.
    if (preview_) {
        painter.setPen(QPen(QColor(0xC0, 0xC0, 0xC0), 0, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        // The outline's right and bottom lie inside the page, as the
        // exclusive rectangle (0, 0, width, height) says.
        painter.drawRect(0, 0, logical.width() - 1, logical.height() - 1);
    }
    painter.restore();
}
