/*
 * Prints a known plan and checks the PDF files, the dialog and the preview. SetUp builds the
 * tasks, then the view, and fixes the dates, columns and rows, so that the plan takes four pages.
 * RunPrint takes the page range and the output path from the fake print host. The result is read
 * back with poppler's tools as page count, text and a picture. The tests that read it skip
 * themselves when those tools are missing; the cancel and preview tests don't need them.
 */
#include "view/VornView.h"

#include "tests/view/PrintTestSupport.h"
#include "view/AppPrinter.h"
#include "view/ChartCellRender.h"
#include "view/ChartPrinter.h"
#include "view/ColorScheme.h"

#include <QFile>
#include <QPrinter>

#include <cstdlib>
#include <string>

namespace {

// Compares each colour channel on its own, limits included: with a tolerance of 24, a wanted 100
// accepts 76 to 124. The wanted colour goes through ToQColor first, so that both sides have the
// same channel order.
bool Near(QRgb a, uint32_t rgb, int tolerance)
{
    const QColor want = ToQColor(rgb);
    return std::abs(qRed(a) - want.red()) <= tolerance && std::abs(qGreen(a) - want.green()) <= tolerance &&
           std::abs(qBlue(a) - want.blue()) <= tolerance;
}

} // namespace

// A plan of 22 tasks over May and June 2024, printed 20 rows and 31 days a
// page: four pages, the row groups of May first. "設計" and "実装" head the
// first row group, "試験" heads the second.
class VornViewPrintTest : public PrintViewTest {
protected:
    void SetUp() override
    {
        PrintViewTest::SetUp();
        // An assert that fails in the base SetUp leaves only that function, so it has to be
        // checked here before its members are used.
        ASSERT_FALSE(HasFailure());
        design_ = AddPlanned(folder_, L"設計", Day(2024, 5, 13), Day(2024, 5, 17));
        build_ = AddPlanned(folder_, L"実装", Day(2024, 5, 20), Day(2024, 6, 7));
        // The first of them is late: its status column says so.
        AddPlanned(folder_, L"作業0", Day(2024, 5, 2), Day(2024, 5, 3));
        // These 17 tasks and the three above fill the 20 rows of the first group, which makes 試験
        // row 21, the first of the second group.
        for (int i = 1; i < 18; ++i)
            AddTask(folder_, L"作業" + std::to_wstring(i));
        trial_ = AddPlanned(folder_, L"試験", Day(2024, 6, 10), Day(2024, 6, 14));
        AddTask(folder_, L"予備");
        MakeView();
        SelectAndShow(folder_);
        SetOption(L"AutoRange", L"false");
        SetOption(L"BeginDate", L"2024/05/01");
        SetOption(L"EndDate", L"2024/06/30");
        // May has 31 days and June 30, so 31 columns a page need two pages side by side; with two
        // row groups that makes four.
        SetOption(L"Column", L"31");
        SetOption(L"Pagebreak", L"0");
        SetOption(L"Row", L"20");
        app_.GetPageOptions() = PageOptions{1800, 1440, 1800, 1440, 2};
        // With VORN_KEEP_PDF set, the file goes to that path and not into the test's own folder.
        print_host_.pdf_path = std::getenv("VORN_KEEP_PDF") ? std::getenv("VORN_KEEP_PDF") : out_.file("plan.pdf");
    }

    // Only the exit status counts: it is 0 when pdfinfo could be run, and its output is thrown
    // away.
    bool HavePoppler() const { return std::system("pdfinfo -v >/dev/null 2>&1") == 0; }

    testsupport::TempDir out_;
    CTask* design_ = nullptr;
    CTask* build_ = nullptr;
    CTask* trial_ = nullptr;
};

TEST_F(VornViewPrintTest, ThePlanPrintsToPdfWithItsRowsAndDays)
{
    if (!HavePoppler())
        GTEST_SKIP() << "poppler-utils not installed";
    ASSERT_TRUE(view_->RunPrint());
    ASSERT_EQ(print_host_.dialog_ranges.size(), 1u);
    EXPECT_EQ(print_host_.dialog_ranges[0], std::make_pair(1, 4));
    const std::string& pdf = print_host_.pdf_path;
    ASSERT_EQ(PdfPageCount(pdf), 4);

    struct PageCase {
        int page;
        std::vector<std::string> present;
        // The absent texts prove the split: without them, a page that held all rows or both months
        // would pass as well.
        std::vector<std::string> absent;
    };
    const PageCase pages[] = {
        {1, {"設計", "実装", "2024年5月", "31", "金", "名称", "遅延"}, {"試験", "2024年6月"}},
        {2, {"試験", "2024年5月"}, {"設計", "実装"}},
        {3, {"設計", "実装", "2024年6月", "30"}, {"試験", "2024年5月"}},
        {4, {"試験", "2024年6月"}, {"設計"}},
    };
    for (const PageCase& c : pages) {
        const std::string text = PdfPageText(pdf, c.page);
        for (const std::string& s : c.present)
            EXPECT_NE(text.find(s), std::string::npos) << "page " << c.page << " lacks " << s;
        for (const std::string& s : c.absent)
            EXPECT_EQ(text.find(s), std::string::npos) << "page " << c.page << " has " << s;
    }

    // Page 1 at 100 dpi: the plan bar of the first row on Wednesday 15 May,
    // and no bar in the same row on Wednesday 22 May.
    const QImage image = PdfPageImage(pdf, 1, 100, out_.path());
    ASSERT_FALSE(image.isNull());
    const ChartPrinter& printer = view_->Printer();
    const QSize logical = printer.PageSize();
    const PrintRect& rect = printer.PageRect();
    const double devicePerInch = GetAppPrinter().resolution();
    // Turns a point of the logical page into a pixel of the picture: first into printer units
    // within the page rectangle, then into 100 dots an inch. At 1200 units an inch, unit 2400
    // would be pixel 200.
    const auto at = [&](double lx, double ly) {
        const double dx = rect.left + lx * rect.Width() / logical.width();
        const double dy = rect.top + ly * rect.Height() / logical.height();
        return image.pixel(static_cast<int>(dx * 100 / devicePerInch), static_cast<int>(dy * 100 / devicePerInch));
    };
    const int W = GetChartMetrics().short_day_width;
    const int R = view_->GetRowHeight();
    int chartLeft = printer.Options().name_width;
    // The first column has a width of its own and the last isn't counted, so with four columns the
    // widths of columns 1 and 2 are added.
    for (size_t i = 1; i + 1 < view_->Columns().size(); ++i)
        chartLeft += printer.Options().column_width;
    CChartCellRender colours;
    colours.UpdateColors(GetColorScheme());
    const uint32_t plan = colours.TableColor(0, kColorPlan);
    const double rowMiddle = kPrintHeaderHeight + 0.5 * R;
    // Days count from 0 at the left edge of the chart, so the middle of the 15th is at 14.5 widths
    // and that of the 22nd at 21.5.
    EXPECT_TRUE(Near(at(chartLeft + 14.5 * W, rowMiddle), plan, 24)) << std::hex << at(chartLeft + 14.5 * W, rowMiddle);
    EXPECT_FALSE(Near(at(chartLeft + 21.5 * W, rowMiddle), plan, 24));
    // The second row's bar starts on the 20th.
    EXPECT_TRUE(Near(at(chartLeft + 22.5 * W, rowMiddle + R), plan, 24));
    // The flag is part of the shared chart metrics, so it has to be off again once the job is
    // done.
    EXPECT_FALSE(GetChartMetrics().printing);
}

TEST_F(VornViewPrintTest, TheChosenPagesAndOrientationArePrinted)
{
    if (!HavePoppler())
        GTEST_SKIP() << "poppler-utils not installed";
    struct Case {
        int from;
        int to;
        int orientation;
        int pages;
        const char* firstText;
        bool landscape;
    };
    // The range 0 to 0 prints all four pages, and 4 to 9 is cut to the one page that exists. In
    // the range 2 to 3, the first page of the file is page 2 of the plan, which begins with 試験.
    // Orientation 2 gives a wide page, 1 a tall one.
    const Case cases[] = {
        {2, 3, 2, 2, "試験", true},
        {0, 0, 1, 4, "設計", false},
        {4, 9, 2, 1, "2024年6月", true},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each job writes a file of its own, so the output of an earlier one can't be taken for
        // its result.
        print_host_.pdf_path = out_.file("job" + std::to_string(n++) + ".pdf");
        print_host_.from_page = c.from;
        print_host_.to_page = c.to;
        app_.GetPageOptions().orientation = c.orientation;
        ASSERT_TRUE(view_->RunPrint());
        const std::string& pdf = print_host_.pdf_path;
        EXPECT_EQ(PdfPageCount(pdf), c.pages) << c.from << "-" << c.to;
        EXPECT_NE(PdfPageText(pdf, 1).find(c.firstText), std::string::npos) << c.from << "-" << c.to;
        const std::string info = RunForOutput("pdfinfo '" + pdf + "'");
        const size_t size = info.find("Page size:");
        ASSERT_NE(size, std::string::npos);
        double w = 0, h = 0;
        // Both numbers must be read, or the comparison of width and height would say nothing about
        // the page.
        ASSERT_EQ(std::sscanf(info.c_str() + size, "Page size: %lf x %lf", &w, &h), 2);
        EXPECT_EQ(w > h, c.landscape) << c.from << "-" << c.to;
    }
}

TEST_F(VornViewPrintTest, ACancelledDialogPrintsNothing)
{
    print_host_.print = false;
    // Clears what was recorded during the set-up, so that the first entry below belongs to the
    // print command.
    host_.timer_resets.clear();
    EXPECT_FALSE(view_->RunPrint());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(print_host_.pdf_path)));
    EXPECT_FALSE(GetChartMetrics().printing);
    // The auto-save countdown was held off for the dialog.
    ASSERT_FALSE(host_.timer_resets.empty());
    EXPECT_FALSE(host_.timer_resets.front());
}

TEST_F(VornViewPrintTest, ThePreviewOpensWithEveryPage)
{
    host_.timer_resets.clear();
    view_->RunPrintPreview();
    EXPECT_EQ(print_host_.previews, 1);
    EXPECT_TRUE(print_host_.preview_was_visible);
    // The same four pages as a full print, but reached without the print dialog.
    EXPECT_EQ(print_host_.preview_pages, 4);
    EXPECT_TRUE(print_host_.dialog_ranges.empty());
    EXPECT_FALSE(GetChartMetrics().printing);
    // Both the shared printing flag and the printer's preview state are back to normal when the
    // call returns.
    EXPECT_FALSE(view_->Printer().IsPreview());
    ASSERT_FALSE(host_.timer_resets.empty());
    EXPECT_FALSE(host_.timer_resets.front());
}
