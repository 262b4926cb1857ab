/*
 * Checks the printed chart from its settings to its pixels. A typical test adds tasks, makes the
 * view, selects a folder, writes options and calls LoadSettings, which returns the page total and
 * leaves the date pages, row pages and task list to look at. Painting needs the page rectangle
 * first, so SetPageRect comes before PrintPage, and the pixels of the QImage are read once the
 * painter has ended.
 */
#include "view/ChartPrinter.h"

#include "tests/view/PrintTestSupport.h"
#include "view/ChartCellRender.h"
#include "view/ColorScheme.h"

#include <QImage>
#include <QPainter>

#include <algorithm>

namespace {

// The leftmost column in [x0, x1) of band rows [y0, y1) whose pixel is much
// darker than white; -1 when none.
int LeftmostInk(const QImage& image, int x0, int x1, int y0, int y1)
{
    // Columns are the outer loop, so the first dark pixel found is also the leftmost. Light grey
    // such as 0xC0 is above the limit of 100 and does not count as ink.
    for (int x = x0; x < x1; ++x)
        for (int y = y0; y < y1; ++y)
            if (qGray(image.pixel(x, y)) < 100)
                return x;
    return -1;
}

} // namespace

using ChartPrinterTest = PrintViewTest;

TEST_F(ChartPrinterTest, TheAutomaticRangeGivesWholeMonthsAndIsWrittenBack)
{
    AddPlanned(folder_, L"a", Day(2024, 3, 10), Day(2024, 4, 2));
    AddPlanned(folder_, L"b", Day(2024, 4, 20), Day(2024, 5, 5));
    MakeView();
    SelectAndShow(folder_);
    SetOption(L"AutoRange", L"true");
    SetOption(L"Column", L"62");
    SetOption(L"Pagebreak", L"2");
    ChartPrinter printer(view_.get(), doc_.get());
    EXPECT_EQ(printer.LoadSettings(app_.GetProfile()), 2);

    // March 10 to May 5 widens to March 1 to May 31. With 62 columns the first page could reach
    // May 1, yet it ends on April 30 after 61 days, so no month is split.
    ASSERT_EQ(printer.DatePages().size(), 2u);
    EXPECT_EQ(FormatDateText(printer.DatePages()[0].first), L"2024/03/01");
    EXPECT_EQ(FormatDateText(printer.DatePages()[0].last), L"2024/04/30");
    EXPECT_EQ(FormatDateText(printer.DatePages()[1].first), L"2024/05/01");
    EXPECT_EQ(FormatDateText(printer.DatePages()[1].last), L"2024/05/31");
    EXPECT_EQ(printer.RowPages(), 1);
    EXPECT_EQ(app_.GetProfile().GetString(L"Print.Current", L"BeginDate", L""), L"2024/03/01");
    EXPECT_EQ(app_.GetProfile().GetString(L"Print.Current", L"EndDate", L""), L"2024/05/31");
    // The tasks are those shown below the selected folder.
    ASSERT_EQ(host_.shown_requests.size(), 1u);
    EXPECT_EQ(host_.shown_requests[0].tab, -1);
    EXPECT_EQ(host_.shown_requests[0].parent, folder_);
    EXPECT_EQ(printer.Tasks().size(), 2u);
}

TEST_F(ChartPrinterTest, WithoutDatesTheAutomaticRangeIsTheCurrentMonth)
{
    // The only task has no dates, so there is nothing to take a range from.
    AddTask(folder_, L"a");
    MakeView();
    SelectAndShow(folder_);
    SetOption(L"AutoRange", L"true");
    ChartPrinter printer(view_.get(), doc_.get());
    EXPECT_EQ(printer.LoadSettings(app_.GetProfile()), 1);
    ASSERT_EQ(printer.DatePages().size(), 1u);
    EXPECT_EQ(FormatDateText(printer.DatePages()[0].first), L"2024/05/01");
    EXPECT_EQ(FormatDateText(printer.DatePages()[0].last), L"2024/05/31");
}

TEST_F(ChartPrinterTest, ManyTasksMakeRowPagesForEveryDatePage)
{
    for (int i = 0; i < 89; ++i)
        AddPlanned(folder_, L"t" + std::to_wstring(i), Day(2024, 3, 10), Day(2024, 5, 5));
    MakeView();
    SelectAndShow(folder_);
    SetOption(L"AutoRange", L"true");
    SetOption(L"Row", L"40");
    ChartPrinter printer(view_.get(), doc_.get());
    // 89 tasks at 40 a page make 40 + 40 + 9, three row pages; for two date pages that is six in
    // all.
    EXPECT_EQ(printer.LoadSettings(app_.GetProfile()), 6);
    EXPECT_EQ(printer.Tasks().size(), 89u);
    EXPECT_EQ(printer.RowPages(), 3);
    EXPECT_EQ(printer.DatePages().size(), 2u);

    // "Row" 0 would divide by zero: the default of 40 rows stands in.
    SetOption(L"Row", L"0");
    EXPECT_EQ(printer.LoadSettings(app_.GetProfile()), 6);
    EXPECT_EQ(printer.Options().rows_per_page, 40);
}

TEST_F(ChartPrinterTest, NothingToPrintGivesNoPages)
{
    MakeView();
    SelectAndShow(folder_);
    ChartPrinter printer(view_.get(), doc_.get());
    EXPECT_EQ(printer.LoadSettings(app_.GetProfile()), 0);

    // Nothing is painted either.
    QImage image(400, 300, QImage::Format_RGB32);
    // A new QImage has undefined content, so it is filled before a pixel is compared with white.
    image.fill(Qt::white);
    printer.SetPageRect(image);
    QPainter painter(&image);
    printer.PrintPage(painter, image, 1);
    painter.end();
    EXPECT_EQ(image.pixel(200, 150), QColor(Qt::white).rgb());
}

TEST_F(ChartPrinterTest, TheMarginsPlaceThePageOnTheDevice)
{
    MakeView();
    ChartPrinter printer(view_.get(), doc_.get());
    // A margin of 1440 is one inch or 25.4 mm, here 100 units, and 720 is 50. The right edge is
    // therefore 1000 - 50 and the bottom 500 - 100.
    app_.GetPageOptions() = PageOptions{1440, 720, 720, 1440, 2};
    // A sheet of 1000 x 500 units of 254 x 127 mm: 3.937 units per mm.
    PrintDeviceMetrics device{1000, 500, 254, 127, 1000, 500};
    printer.SetPageRect(device);
    EXPECT_EQ(printer.PageRect().left, 100);
    EXPECT_EQ(printer.PageRect().top, 50);
    EXPECT_EQ(printer.PageRect().right, 950);
    EXPECT_EQ(printer.PageRect().bottom, 400);
    // Margins() keeps the unit of the page options; only the page rectangle is in device units.
    EXPECT_EQ(printer.Margins().left, 1440);
}

TEST_F(ChartPrinterTest, TextColourFollowsThePriority)
{
    CTask* t = AddTask(folder_, L"t");
    MakeView();
    ChartPrinter printer(view_.get(), doc_.get());
    const ColorScheme& scheme = GetColorScheme();
    struct Case {
        int priority;
        int slot;
    };
    const Case cases[] = {{2, kColorTaskNameS}, {1, kColorTaskNameA}, {0, kColorTaskNameB},
                          {-1, kColorTaskNameC}, {-2, kColorTaskNameD}};
    for (const Case& c : cases) {
        t->priority = static_cast<TaskPriority>(c.priority);
        EXPECT_EQ(printer.TaskTextColor(t).rgb(), ToQColor(scheme.GetRawColor(c.slot)).rgb()) << c.priority;
    }
    // No colour slot belongs to 7, so the palette's normal text colour is used.
    t->priority = 7;
    EXPECT_EQ(printer.TaskTextColor(t), QApplication::palette().color(QPalette::Active, QPalette::WindowText));

    // A task in the recycle bin is grey whatever its priority.
    CTask* bin = AddRecycler();
    CTask* thrown = AddTask(bin, L"thrown");
    // Priority 2 would give kColorTaskNameS, so the grey can only come from the bin.
    thrown->priority = 2;
    doc_->ResetTaskCache();
    EXPECT_EQ(printer.TaskTextColor(thrown), QApplication::palette().color(QPalette::Disabled, QPalette::WindowText));
}

// Paints a page into an image so that tests can examine its pixels. LoadSettings has to run before
// Render, since without pages nothing is painted.
class ChartPrinterPageTest : public ChartPrinterTest {
protected:
    // Renders page 1 onto a white image of 1600 x 900 without margins.
    QImage Render(ChartPrinter& printer, bool preview)
    {
        QImage image(1600, 900, QImage::Format_RGB32);
        image.fill(Qt::white);
        // Set before SetPageRect, which works out the rectangle from these margins.
        app_.GetPageOptions() = PageOptions{0, 0, 0, 0, 2};
        printer.SetPageRect(image);
        printer.SetPreview(preview);
        QPainter painter(&image);
        printer.PrintPage(painter, image, 1);
        // The painter must let go of the image before it is returned.
        painter.end();
        return image;
    }
};

TEST_F(ChartPrinterPageTest, OnlyThePreviewOutlinesThePage)
{
    AddPlanned(folder_, L"a", Day(2024, 5, 2), Day(2024, 5, 3));
    MakeView();
    SelectAndShow(folder_);
    SetOption(L"AutoRange", L"true");
    ChartPrinter printer(view_.get(), doc_.get());
    ASSERT_EQ(printer.LoadSettings(app_.GetProfile()), 1);

    // The left edge below the one printed row is white unless outlined.
    const auto outlined = [](const QImage& image) {
        // Counts pixels of exactly the outline's grey in the three leftmost columns of the lower
        // half, 3 x 450 of them.
        int grey = 0;
        for (int x = 0; x < 3; ++x)
            for (int y = image.height() / 2; y < image.height(); ++y)
                if (image.pixel(x, y) == qRgb(0xC0, 0xC0, 0xC0))
                    ++grey;
        return grey;
    };
    EXPECT_GT(outlined(Render(printer, true)), 100);
    EXPECT_EQ(outlined(Render(printer, false)), 0);
}

TEST_F(ChartPrinterPageTest, NamesAreIndentedByTheirLevelBelowTheFirstPrintedTask)
{
    // The folder at level 1 is printed first; a task two levels below it
    // is indented by two day widths.
    CTask* top = AddTask(folder_, L"■■", true);
    CTask* middle = AddTask(top, L"mid", true);
    // The name has the same block characters as that of top, so the ink starts equally far into
    // the glyph and only the indent shifts it.
    CTask* deep = AddTask(middle, L"■■");
    ASSERT_EQ(deep->GetLevel() - top->GetLevel(), 2);
    MakeView();
    doc_->selection = {folder_};
    // The list leaves out middle on purpose: the indent has to follow the level and not the number
    // of rows printed.
    host_.shown_tasks = {top, deep};
    SetOption(L"AutoRange", L"true");
    SetOption(L"Row", L"4");
    ChartPrinter printer(view_.get(), doc_.get());
    ASSERT_EQ(printer.LoadSettings(app_.GetProfile()), 1);
    const QImage image = Render(printer, false);

    const QSize logical = printer.PageSize();
    // The page is laid out in logical units and stretched to the image, so positions are scaled by
    // these factors before pixels are read.
    const double sx = 1600.0 / logical.width();
    const double sy = 900.0 / logical.height();
    const int R = view_->GetRowHeight();
    const int nameRight = static_cast<int>(printer.Options().name_width * sx);
    // Gives the pixel rows of printed row k, with two taken off at either end to keep the row's
    // edges out of the search.
    const auto rowBand = [&](int k, int& y0, int& y1) {
        y0 = static_cast<int>((kPrintHeaderHeight + k * R) * sy) + 2;
        y1 = static_cast<int>((kPrintHeaderHeight + (k + 1) * R) * sy) - 2;
    };
    int y0, y1;
    rowBand(0, y0, y1);
    const int first = LeftmostInk(image, 0, nameRight, y0, y1);
    rowBand(1, y0, y1);
    const int second = LeftmostInk(image, 0, nameRight, y0, y1);
    // A result of -1 means no ink was found, and the difference below would then say nothing.
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    // Only the two levels between the tasks count, one short day width each, scaled to the image.
    // The tolerance of two pixels absorbs rounding.
    const double want = 2 * GetChartMetrics().short_day_width * sx;
    EXPECT_NEAR(second - first, want, 2.0);
}
