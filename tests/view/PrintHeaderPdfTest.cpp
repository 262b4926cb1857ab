// The printed calendar header stays readable with the distribution's print
// options (62 days a page): every day number and weekday keeps to its own
// day column and header line, the names keep to their rows, and a page sent
// to a file from the print preview carries no preview outline. The printed
// file reads back the characters printed (no Kangxi radical for "月"), and
// the header's holidays are printed in the screen header's colours.
#include "view/VornView.h"

#include "tests/view/PrintTestSupport.h"
#include "view/AppPrinter.h"
#include "view/ChartCellRender.h"
#include "view/ChartPrinter.h"
#include "view/ColorScheme.h"

#include <QColor>
#include <QFile>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Word {
    double x0 = 0;
    double y0 = 0;
    double x1 = 0;
    double y1 = 0;
    QString text;
};

// The words of one page with their boxes (pdftotext -bbox, in points from
// the page's top left), in NFKC unless `raw` asks for the characters the
// file names.
std::vector<Word> PdfWords(const std::string& pdf, int page, bool raw = false)
{
    const std::string p = std::to_string(page);
    const QString html = QString::fromStdString(
        RunForOutput("pdftotext -bbox -f " + p + " -l " + p + " '" + pdf + "' - 2>/dev/null"));
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    std::vector<Word> words;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        words.push_back({m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                         m.captured(4).toDouble(),
                         raw ? m.captured(5) : m.captured(5).normalized(QString::NormalizationForm_KC)});
    }
    return words;
}

bool IsWeekday(const QString& text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        return QStringLiteral("日月火水木金土").contains(c);
    });
}

bool IsNumber(const QString& text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

// The preview host whose preview's own print button sends the job to a PDF
// file, as a user printing from the preview does. It notes whether the
// page painter took each device for a preview.
class PreviewPrintHost : public FakePrintHost {
public:
    void RunPrintPreview(QPrinter& printer, const std::function<void(QPrinter*)>& paint, QWidget* parent) override
    {
        ++previews;
        QPrintPreviewDialog dialog(&printer, parent);
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter* target) {
            paint(target);
            if (printer_of_view != nullptr)
                outlined.push_back(printer_of_view->IsPreview());
        });
        dialog.show();
        auto* widget = dialog.findChild<QPrintPreviewWidget*>();
        if (widget == nullptr)
            return;
        widget->updatePreview();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf_path));
        widget->print();
        dialog.close();
    }
    ChartPrinter* printer_of_view = nullptr;
    std::vector<bool> outlined;
};

} // namespace

class PrintHeaderPdfTest : public PrintViewTest {
protected:
    void SetUp() override
    {
        PrintViewTest::SetUp();
        ASSERT_FALSE(HasFailure());
        for (int i = 0; i < 12; ++i)
            AddPlanned(folder_, L"作業" + std::to_wstring(i), Day(2024, 5, 2 + i), Day(2024, 5, 20 + i));
        MakeView();
        SelectAndShow(folder_);
        // The distribution's options: 62 days, two months, 40 rows a page.
        SetOption(L"AutoRange", L"false");
        SetOption(L"BeginDate", L"2024/05/01");
        SetOption(L"EndDate", L"2024/06/30");
        print_host_.pdf_path = out_.file("plan.pdf");
    }

    bool HavePoppler() const { return std::system("pdftotext -v >/dev/null 2>&1") == 0; }

    testsupport::TempDir out_;
};

TEST_F(PrintHeaderPdfTest, DayNumbersWeekdaysAndNamesKeepToTheirCells)
{
    if (!HavePoppler())
        GTEST_SKIP() << "poppler-utils not installed";
    struct Case {
        const char* name;
        int orientation;
    };
    const Case cases[] = {{"landscape", 2}, {"portrait", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app_.GetPageOptions() = PageOptions{1800, 1440, 1800, 1440, c.orientation};
        QFile::remove(QString::fromStdString(print_host_.pdf_path));
        ASSERT_TRUE(view_->RunPrint());
        ASSERT_EQ(view_->Printer().Options().days_per_page, 62);
        const std::vector<Word> words = PdfWords(print_host_.pdf_path, 1);
        ASSERT_FALSE(words.empty());

        std::vector<Word> names;
        for (const Word& w : words)
            if (w.text.startsWith(QStringLiteral("作業")))
                names.push_back(w);
        ASSERT_EQ(names.size(), 12u);
        std::sort(names.begin(), names.end(), [](const Word& a, const Word& b) { return a.y0 < b.y0; });
        const double firstRowTop = names.front().y0;

        // The header: every word above the first name. The day numbers are
        // 1 to 31 one by one (two that touch would be read as one word).
        std::vector<Word> numbers;
        std::vector<Word> weekdays;
        for (const Word& w : words) {
            if (w.y1 > firstRowTop + 0.5 && w.y0 >= firstRowTop - 0.5)
                continue;
            if (IsNumber(w.text))
                numbers.push_back(w);
            else if (IsWeekday(w.text))
                weekdays.push_back(w);
        }
        ASSERT_EQ(numbers.size(), 61u);
        ASSERT_EQ(weekdays.size(), 61u);
        std::sort(numbers.begin(), numbers.end(), [](const Word& a, const Word& b) { return a.x0 < b.x0; });
        for (size_t i = 0; i < numbers.size(); ++i) {
            const int day = numbers[i].text.toInt();
            EXPECT_EQ(day, i < 31 ? int(i) + 1 : int(i) - 30) << numbers[i].text.toStdString();
            if (i > 0) {
                EXPECT_LE(numbers[i - 1].x1, numbers[i].x0 + 0.05) << "day " << day << " overlaps its neighbour";
            }
        }
        for (const Word& w : weekdays)
            EXPECT_EQ(w.text.size(), 1) << "weekdays run together: " << w.text.toStdString();
        // The weekday line lies below the day numbers and ends before the
        // first row begins.
        double numbersBottom = 0;
        for (const Word& w : numbers)
            numbersBottom = std::max(numbersBottom, w.y1);
        for (const Word& w : weekdays) {
            EXPECT_GE(w.y0, numbersBottom - 0.3);
            EXPECT_LE(w.y1, firstRowTop + 0.3);
        }
        // Each name keeps to its row.
        for (size_t k = 1; k < names.size(); ++k)
            EXPECT_LE(names[k - 1].y1, names[k].y0 + 0.3) << names[k].text.toStdString();
    }
}

TEST_F(PrintHeaderPdfTest, PrintingFromThePreviewLeavesOutThePreviewsOutline)
{
    if (!HavePoppler())
        GTEST_SKIP() << "poppler-utils not installed";
    PreviewPrintHost host;
    host.pdf_path = print_host_.pdf_path;
    host.printer_of_view = &view_->Printer();
    ScopedPrintHost scoped(host);
    app_.GetPageOptions() = PageOptions{1800, 1440, 1800, 1440, 2};
    view_->RunPrintPreview();
    ASSERT_EQ(host.previews, 1);
    // The preview's pages are outlined, the printed ones not.
    ASSERT_GE(host.outlined.size(), 2u);
    for (size_t i = 0; i + 1 < host.outlined.size(); ++i)
        EXPECT_TRUE(host.outlined[i]) << i;
    EXPECT_FALSE(host.outlined.back());
    ASSERT_GE(PdfPageCount(host.pdf_path), 1);

    // Below the last row, along the page area's left edge, the paper is
    // white: no dotted grey outline.
    const int dpi = 150;
    const QImage image = PdfPageImage(host.pdf_path, 1, dpi, out_.path());
    ASSERT_FALSE(image.isNull());
    const ChartPrinter& printer = view_->Printer();
    const PrintRect& rect = printer.PageRect();
    const double scale = dpi / static_cast<double>(GetAppPrinter().resolution());
    const int left = static_cast<int>(rect.left * scale);
    const int right = static_cast<int>(rect.right * scale);
    const int bottom = static_cast<int>(rect.bottom * scale);
    const int lastRow = static_cast<int>(
        (rect.top + (kPrintHeaderHeight + 13.0 * view_->GetRowHeight()) * rect.Height() / printer.PageSize().height()) *
        scale);
    int grey = 0;
    for (int y = lastRow; y < std::min(bottom, image.height()); ++y)
        for (int x : {left - 1, left, left + 1, right - 2, right - 1, right})
            if (x >= 0 && x < image.width() && qGray(image.pixel(x, y)) < 245)
                ++grey;
    EXPECT_EQ(grey, 0);
}

// The kanji of the header and of the names read back from the file as they
// were printed: the weekdays of May and June 2024 in order, a name with
// "月" and "日", and no character of the radicals' blocks anywhere (the CJK
// fonts draw "⽉" U+2F49 and "月" with one glyph).
TEST_F(PrintHeaderPdfTest, ThePrintedKanjiReadBackAsPrinted)
{
    if (!HavePoppler())
        GTEST_SKIP() << "poppler-utils not installed";
    AddPlanned(folder_, L"月次の日程確認", Day(2024, 5, 7), Day(2024, 5, 9));
    SelectAndShow(folder_);
    doc_->ResetTaskCache();
    view_->UpdateList();
    app_.GetPageOptions() = PageOptions{1800, 1440, 1800, 1440, 2};
    ASSERT_TRUE(view_->RunPrint());
    const std::vector<Word> words = PdfWords(print_host_.pdf_path, 1, true);
    ASSERT_FALSE(words.empty());

    QString all;
    for (const Word& w : words)
        all += w.text;
    for (QChar c : all)
        EXPECT_FALSE((c.unicode() >= 0x2E80 && c.unicode() <= 0x2FDF))
            << "a radical U+" << std::hex << unsigned(c.unicode()) << " in the printed text";

    std::vector<Word> weekdays;
    bool named = false;
    for (const Word& w : words) {
        if (IsWeekday(w.text))
            weekdays.push_back(w);
        named = named || w.text == QStringLiteral("月次の日程確認");
    }
    EXPECT_TRUE(named) << "the name does not read back";
    std::sort(weekdays.begin(), weekdays.end(), [](const Word& a, const Word& b) { return a.x0 < b.x0; });
    QString read;
    for (const Word& w : weekdays)
        read += w.text;
    // 2024/05/01 was a Wednesday; the page shows 61 days.
    const QString week = QStringLiteral("日月火水木金土");
    QString expected;
    for (int i = 0; i < 61; ++i)
        expected += week[(3 + i) % 7];
    EXPECT_EQ(read.toStdString(), expected.toStdString());
}

// The day numbers and weekdays of the header take the colours the header on
// screen gives them: Saturdays and Sundays (holidays of the calendar) its
// holiday colour, the working days its working-day colour, sampled from the
// rendered page where each weekday is printed.
TEST_F(PrintHeaderPdfTest, HolidaysOfTheHeaderArePrintedInTheScreensColour)
{
    if (!HavePoppler())
        GTEST_SKIP() << "poppler-utils not installed";
    // The distribution's calendar: Saturdays and Sundays are holidays.
    CCalendar* calendar = doc_->GetCalendar(folder_->children.front().get(), false);
    ASSERT_NE(calendar, nullptr);
    ASSERT_TRUE(calendar->LoadFile(
        WidePath(std::string(std::getenv("VORN_TEST_SOURCE_DIR")) + "/resources/distribution/calendar.ini")));
    app_.GetPageOptions() = PageOptions{1800, 1440, 1800, 1440, 2};
    ASSERT_TRUE(view_->RunPrint());
    const std::vector<Word> words = PdfWords(print_host_.pdf_path, 1, true);
    const int dpi = 200;
    const QImage image = PdfPageImage(print_host_.pdf_path, 1, dpi, out_.path());
    ASSERT_FALSE(image.isNull());
    const QColor holiday = ToQColor(GetColorScheme().GetRawColor(kColorHdrHoliday));
    const QColor working = ToQColor(GetColorScheme().GetRawColor(kColorHdrNormal));
    ASSERT_NE(holiday, working);

    // The inked pixel of a word's box (less a fifth at each edge, where the
    // grid may pass) farthest from the paper's white.
    const auto ink = [&](const Word& w) {
        QColor darkest = Qt::white;
        const double scale = dpi / 72.0;
        const double dx = (w.x1 - w.x0) / 5;
        const double dy = (w.y1 - w.y0) / 5;
        for (int y = int((w.y0 + dy) * scale); y <= int((w.y1 - dy) * scale) && y < image.height(); ++y)
            for (int x = int((w.x0 + dx) * scale); x <= int((w.x1 - dx) * scale) && x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() + c.green() + c.blue() < darkest.red() + darkest.green() + darkest.blue())
                    darkest = c;
            }
        return darkest;
    };
    const auto near = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) <= 40 && std::abs(a.green() - b.green()) <= 40 &&
               std::abs(a.blue() - b.blue()) <= 40;
    };
    std::vector<Word> weekdays;
    for (const Word& w : words)
        if (IsWeekday(w.text) && w.text.size() == 1)
            weekdays.push_back(w);
    ASSERT_EQ(weekdays.size(), 61u);
    std::sort(weekdays.begin(), weekdays.end(), [](const Word& a, const Word& b) { return a.x0 < b.x0; });
    int weekends = 0;
    for (size_t i = 0; i < weekdays.size(); ++i) {
        const Word& w = weekdays[i];
        const bool off = calendar->GetDayInfo(Day(2024, 5, 1) + static_cast<double>(i)).holiday;
        const bool weekend = w.text == QStringLiteral("土") || w.text == QStringLiteral("日");
        EXPECT_TRUE(off || !weekend) << "the calendar works on a " << w.text.toStdString();
        weekends += weekend ? 1 : 0;
        const QColor seen = ink(w);
        const QColor wanted = off ? holiday : working;
        EXPECT_TRUE(near(seen, wanted)) << w.text.toStdString() << " of day " << i + 1 << " printed in "
                                        << seen.name().toStdString() << ", the screen shows "
                                        << wanted.name().toStdString();
    }
    EXPECT_EQ(weekends, 18);
}
