// The spreadsheet export read back by LibreOffice Calc and by Gnumeric: each
// converts the exported workbook headless to .xlsx, and the cells they read
// (sheet names, texts, numbers, dates, merges, the fills of the day cells)
// must be the cells the export wrote.
#include "document/VornDoc.h"

#include "tests/conversion/ConverterSupport.h"
#include "tests/document/ExcelExportSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sys/stat.h>
#include <string>
#include <vector>

using testsupport::SheetGrid;
using testsupport::XlsxSheet;

namespace {

// Seconds one conversion may take before it is stopped.
constexpr int kConversionSeconds = 180;

// The fill a day-cell style "s" + holiday, past, stop, actual, plan paints.
std::string DayFill(const std::string& style)
{
    const std::string family = style.substr(1, 2);
    const bool actual = style[4] == '1', plan = style[5] == '1';
    struct Family {
        const char* digits;
        const char* plan;
        const char* actual;
    } families[] = {{"00", "CCFFCC", "00FF00"}, {"01", "E6E6FF", "B9B9FF"}, {"10", "E6E6E6", "B9B9B9"}};
    for (const Family& f : families)
        if (family == f.digits)
            return actual ? f.actual : plan ? f.plan : "";
    return "?";
}

bool IsDayCellStyle(const std::string& style)
{
    return style.size() == 6 && style[0] == 's' && style.find_first_not_of("01", 1) == std::string::npos;
}

// "2024-05-01T00:00:00.000" as the serial day a spreadsheet stores.
double SerialOfDateTime(const std::string& text)
{
    const int y = std::atoi(text.c_str()), m = std::atoi(text.c_str() + 5), d = std::atoi(text.c_str() + 8);
    return static_cast<double>(DaySerialFromCivil(y, m, d));
}

std::string Where(const std::string& sheet, int row, int column)
{
    return sheet + "!" + testsupport::ColumnName(column) + std::to_string(row);
}

} // namespace

class VornDocExcelConversionTest : public VornDocExcelTest {
protected:
    void SetUp() override
    {
        VornDocExcelTest::SetUp();
        // Characters a sheet name cannot hold, and a plan of seven months:
        // two sheets of six months.
        file_->name = L"[計画]/2024:v1";
        upkeep_ = AddTask(file_, L"保守");
        upkeep_->begin = Ymd(2024, 11, 4);
        upkeep_->end = Ymd(2024, 11, 8);
        host_.shown_tasks.push_back(upkeep_);
        // Free weekends: bars across them are drawn in the holiday colours.
        CCalendar& calendar = *Record(file_).calendar;
        for (int week : {0, 6}) {
            DayValue rule;
            rule.week = week;
            rule.value = 0.0;
            calendar.AddRule(rule);
        }
        DatesChanged();
    }

    // What a reader keeps of the workbook.
    struct Reader {
        bool merges = true;     // merged ranges
        bool fills = true;      // the fills of empty day cells
        bool non_ascii = true;  // texts beyond ASCII (sheet names included)
    };

    // Exports the plan once and reads the workbook back as written.
    void ExportPlan()
    {
        bool exported = false;
        const std::string bytes = Export(&exported);
        ASSERT_TRUE(exported);
        std::string error;
        ASSERT_TRUE(testsupport::ReadSpreadsheetMl(bytes, ours_, error)) << error;
    }

    // Converts with the command (which writes `converted`) and reads the result.
    void Convert(const std::vector<std::string>& command, const std::string& converted, std::vector<XlsxSheet>& theirs)
    {
        const std::string log = out_.file("converter.log");
        const int status = testsupport::RunWithTimeout(command, kConversionSeconds, log);
        ASSERT_NE(status, 124) << "the conversion took longer than " << kConversionSeconds << " s";
        ASSERT_EQ(status, 0) << testsupport::ReadFile(log);
        std::string error;
        ASSERT_TRUE(testsupport::ReadXlsx(converted, theirs, error)) << error << "\n" << testsupport::ReadFile(log);
    }

    static bool IsAscii(const std::string& text)
    {
        for (unsigned char c : text)
            if (c >= 0x80)
                return false;
        return true;
    }

    // Every cell the export wrote, as the reader read it.
    void CompareCells(const std::vector<XlsxSheet>& theirsAll, const Reader& reader)
    {
        ASSERT_EQ(theirsAll.size(), ours_.size());
        for (size_t i = 0; i < ours_.size(); ++i) {
            const SheetGrid& ours = ours_[i];
            const XlsxSheet& theirs = theirsAll[i];
            if (reader.non_ascii || IsAscii(ours.name)) {
                EXPECT_EQ(theirs.name, ours.name);
            }
            for (const auto& [key, cell] : ours.cells) {
                const auto [row, column] = key;
                const std::string where = Where(ours.name, row, column);
                const testsupport::XlsxCell* read = theirs.At(row, column);
                if (IsDayCellStyle(cell.style)) {
                    if (!reader.fills)
                        continue;
                    ASSERT_NE(read, nullptr) << where;
                    EXPECT_EQ(read->fill, DayFill(cell.style)) << where << " " << cell.style;
                    continue;
                }
                if (reader.merges && (cell.merge_down > 0 || cell.merge_across > 0)) {
                    const std::string range = testsupport::ColumnName(column) + std::to_string(row) + ":" +
                                              testsupport::ColumnName(column + cell.merge_across) +
                                              std::to_string(row + cell.merge_down);
                    EXPECT_EQ(theirs.merges.count(range), 1u) << where << " " << range;
                }
                if (cell.type.empty() || (cell.type == "String" && cell.text.empty()))
                    continue; // an empty text is no value
                ASSERT_NE(read, nullptr) << where;
                if (cell.type == "String") {
                    EXPECT_TRUE(read->is_text) << where;
                    if (reader.non_ascii || IsAscii(cell.text)) {
                        EXPECT_EQ(read->value, cell.text) << where;
                    }
                } else {
                    const double expected =
                        cell.type == "DateTime" ? SerialOfDateTime(cell.text) : std::strtod(cell.text.c_str(), nullptr);
                    EXPECT_FALSE(read->is_text) << where << " " << read->value;
                    EXPECT_NEAR(std::strtod(read->value.c_str(), nullptr), expected, 1e-9) << where;
                }
            }
        }
    }

    // What the plan must show, whatever the comparison above found.
    void CheckFixturePlan(const std::vector<XlsxSheet>& theirs, const Reader& reader)
    {
        ASSERT_EQ(theirs.size(), 2u);
        const XlsxSheet& first = theirs[0];
        const XlsxSheet& second = theirs[1];
        auto cell = [](const XlsxSheet& s, const char* ref) {
            const auto [row, column] = testsupport::ParseCellRef(ref);
            return s.At(row, column);
        };
        auto text = [&](const XlsxSheet& s, const char* ref) {
            const testsupport::XlsxCell* c = cell(s, ref);
            return c ? c->value : std::string("(none)");
        };
        if (reader.non_ascii) {
            EXPECT_EQ(first.name, "_計画__2024_v1");
            EXPECT_EQ(second.name, "_計画__2024_v12");
            EXPECT_EQ(text(first, "A1"), "[計画]/2024:v1 (2024/05/01～2024/10/31)");
            EXPECT_EQ(text(second, "A1"), "[計画]/2024:v1 (2024/11/01～2025/04/30)");
            EXPECT_EQ(text(first, "S2"), "2024年05月");
            EXPECT_EQ(text(first, "A4"), "フォルダ");
            EXPECT_EQ(text(first, "A5"), "設計");
            EXPECT_EQ(text(first, "C5"), "要件");
            EXPECT_EQ(text(first, "E5"), "完了");
            EXPECT_EQ(text(first, "F5"), "緊急");
            EXPECT_EQ(text(first, "B6"), "詳細");
            EXPECT_EQ(text(first, "C6"), "画面");
            EXPECT_EQ(text(first, "C8"), "保守");
        }
        if (reader.merges) {
            EXPECT_EQ(first.merges.count("A5:A6"), 1u) << "設計 merged down over 画面";
            EXPECT_EQ(first.merges.count("S2:AW2"), 1u) << "May across its 31 days";
        }
        EXPECT_EQ(text(first, "S3"), "45413"); // 2024-05-01
        EXPECT_EQ(text(first, "G5"), "0.5");
        EXPECT_EQ(text(first, "H5"), "-50");
        EXPECT_EQ(text(first, "I5"), "45413");
        EXPECT_EQ(text(first, "J5"), "45420"); // 2024-05-08
        EXPECT_EQ(text(first, "F6"), "A");
        EXPECT_EQ(text(first, "D7"), "line 1\nline 2");
        EXPECT_EQ(text(first, "F7"), "D");
        EXPECT_EQ(text(first, "O7"), "45446"); // stop 2024-06-03
        if (reader.fills) {
            auto fill = [&](const XlsxSheet& s, const char* ref) {
                const testsupport::XlsxCell* c = cell(s, ref);
                return c ? c->fill : std::string("(none)");
            };
            // 要件: Wednesday 05-01 planned, past; Thursday worked; Saturday
            // a holiday across which the bar is drawn.
            EXPECT_EQ(fill(first, "S5"), "E6E6FF");
            EXPECT_EQ(fill(first, "T5"), "B9B9FF");
            EXPECT_EQ(fill(first, "V5"), "B9B9B9");
            // 画面 from Monday 05-13: planned, ahead of today.
            EXPECT_EQ(fill(first, "AE6"), "CCFFCC");
            // 保守 on the second sheet from Monday 11-04.
            EXPECT_EQ(fill(second, "V8"), "CCFFCC");
            EXPECT_EQ(cell(second, "S8"), nullptr);
        }
    }

    CTask* upkeep_ = nullptr;
    std::vector<SheetGrid> ours_;
};

TEST_F(VornDocExcelConversionTest, LibreOfficeCalcReadsTheWorkbook)
{
    const std::string soffice = testsupport::FindProgram("soffice");
    if (soffice.empty())
        GTEST_SKIP() << "soffice is not installed (scripts/deps installs libreoffice-calc-nogui)";
    ExportPlan();
    if (HasFatalFailure())
        return;
    testsupport::TempDir profile;
    auto command = [&](const std::string& outdir, const std::vector<std::string>& filter) {
        std::vector<std::string> c = {soffice, "-env:UserInstallation=file://" + profile.path(), "--headless",
                                      "--norestore"};
        c.insert(c.end(), filter.begin(), filter.end());
        c.insert(c.end(), {"--convert-to", "xlsx", "--outdir", outdir, out_.file("export.xls")});
        return c;
    };
    // The reader Calc picks by itself keeps every cell and style, but reads
    // UTF-16 input as if each unit were a byte: texts beyond ASCII come out
    // garbled. Calc's other reader of the format reads every text right but
    // loses every second of several empty styled cells in a row. Together
    // they cover the whole workbook.
    const std::string plain = out_.path() + "/detected";
    const std::string named = out_.path() + "/xslt";
    ::mkdir(plain.c_str(), 0700);
    ::mkdir(named.c_str(), 0700);
    std::vector<XlsxSheet> detected, xslt;
    Convert(command(plain, {}), plain + "/export.xlsx", detected);
    if (HasFatalFailure())
        return;
    Convert(command(named, {"--infilter=MS Excel 2003 XML"}), named + "/export.xlsx", xslt);
    if (HasFatalFailure())
        return;
    const Reader detectedReader{true, true, false};
    const Reader xsltReader{true, false, true};
    CompareCells(detected, detectedReader);
    CheckFixturePlan(detected, detectedReader);
    CompareCells(xslt, xsltReader);
    CheckFixturePlan(xslt, xsltReader);
}

TEST_F(VornDocExcelConversionTest, GnumericReadsTheWorkbook)
{
    const std::string ssconvert = testsupport::FindProgram("ssconvert");
    if (ssconvert.empty())
        GTEST_SKIP() << "ssconvert is not installed (scripts/deps installs gnumeric)";
    ExportPlan();
    if (HasFatalFailure())
        return;
    std::vector<XlsxSheet> theirs;
    Convert({ssconvert, "--export-type=Gnumeric_Excel:xlsx2", out_.file("export.xls"), out_.file("export.xlsx")},
            out_.file("export.xlsx"), theirs);
    if (HasFatalFailure())
        return;
    // Gnumeric's reader of this format ignores merged ranges.
    const Reader reader{false, true, true};
    CompareCells(theirs, reader);
    CheckFixturePlan(theirs, reader);
}
