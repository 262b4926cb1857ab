// ChartPrinter: the print context of a view. It reads the print options of
// [Print.Current], decides the printed date range and the tasks, cuts both
// into pages (PrintLayout) and renders one page at a time onto a painter:
// the view's columns on the left (names indented by level, the status and
// user columns) and the chart with its own calendar header on the right,
// through a chart context and a cell renderer of its own. The page margins
// and orientation are the application's page options, copied in before
// printing. The calendar header's day numbers and weekdays take the screen
// header's colours of working days and holidays. UI thread only.
//
// The view and the document are borrowed and must outlive the printer.
// Pages are numbered from 1; a page outside 1 .. MaxPage() renders nothing.
#pragma once

#include "foundation/base/DateValue.h"
#include "view/PrintLayout.h"

#include <QColor>
#include <QRect>

#include <vector>

class CProfile;
class CTask;
class CVornDoc;
class CVornView;
class PrintFaces;
class QPainter;
class QPaintDevice;
struct PageOptions;

class ChartPrinter {
public:
    ChartPrinter(CVornView* view, CVornDoc* doc);

    // Copies the margins and the orientation of the application's page options.
    void SetPageOptions(const PageOptions& options);
    // Reads the options from the store, then Layout. With the automatic range
    // the range found is written back as "BeginDate" and "EndDate". Returns
    // MaxPage().
    int LoadSettings(CProfile& store);
    // The tasks (the rows the active view's current tab shows below the first
    // selected task, or while nothing is selected below the file the title
    // names: CVornDoc::FileCommandTask), the range and the pages.
    void Layout();
    // Date pages x row pages (0: nothing to print).
    int MaxPage() const { return date_pages_ * row_pages_; }

    // The printable rectangle of a device from the margins (copied again from
    // the application's page options when there is an application object).
    void SetPageRect(const PrintDeviceMetrics& device);
    // SetPageRect from a paint device's own sizes (a QPrinter in full-page
    // mode, a QImage).
    void SetPageRect(const QPaintDevice& device);
    // Renders page `page` onto the painter (whose device is `device`) into the
    // page rectangle. Nothing without tasks or pages.
    void PrintPage(QPainter& painter, const QPaintDevice& device, int page);
    // The faces PrintPage draws its text through (see PrintFaces); null,
    // the default, draws with the fonts of the options as they are. The
    // faces are borrowed and must outlive the painter's end.
    void SetFaces(PrintFaces* faces) { faces_ = faces; }
    // The print preview outlines each page's area; printing does not.
    void SetPreview(bool preview) { preview_ = preview; }
    bool IsPreview() const { return preview_; }

    const PrintOptions& Options() const { return options_; }
    const std::vector<CTask*>& Tasks() const { return tasks_; }
    const std::vector<PrintDatePage>& DatePages() const { return pages_; }
    int RowPages() const { return row_pages_; }
    int Orientation() const { return orientation_; }
    const PrintMargins& Margins() const { return margins_; }
    const PrintRect& PageRect() const { return page_rect_; }
    // The page's size in page units: the column widths side by side, and
    // rows per page rows under the header band (valid after PrintPage or
    // PageSize()).
    QSize PageSize() const;

    // The text colour of a task in print: the recycle bin's grey, else the
    // colour scheme's name colour of its priority (window text for others).
    QColor TaskTextColor(const CTask* task) const;

private:
    // Column widths in page units, the chart's last.
    std::vector<int> ColumnWidths() const;
    int RowHeight() const;
    int DayWidth() const;

    CVornView* view_;
    CVornDoc* doc_;
    PrintOptions options_;
    int date_pages_ = 1;
    int row_pages_ = 1;
    int orientation_ = 2;
    PrintMargins margins_;
    PrintRect page_rect_;
    bool preview_ = false;
    PrintFaces* faces_ = nullptr;
    std::vector<CTask*> tasks_;
    std::vector<PrintDatePage> pages_;
};
