/*
 * Exports a small fixture plan to an Excel workbook and compares the result with values worked out
 * by hand. The tests first change the fixture's tasks, host or settings in memory, then export and
 * look at raw bytes, at cells parsed back into SheetGrid objects, or at the message boxes the host
 * collected. Cells are addressed by row and column from 1, so turning a column on or off, or
 * showing other tasks, shifts the expected numbers. Today is 2024-05-10 for the expectations about
 * past days and late tasks. Where a test writes task dates straight into the fields, it calls
 * DatesChanged() before it exports.
 */
#include "document/VornDoc.h"

#include "document/ExcelExport.h"
#include "foundation/io/Buffer.h"
#include "tests/document/ExcelExportSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <string>
#include <vector>

using testsupport::SheetGrid;

namespace {


// The bits of a day-cell style as the export names it.
std::string DayStyle(int holiday, int past, int stop, int actual, int plan)
{
    // The order of the digits is part of the name: holiday, past, stop, actual, plan. A past day
    // that was both planned and worked is DayStyle(0, 1, 0, 1, 1), which gives "s01011".
    return "s" + std::to_string(holiday) + std::to_string(past) + std::to_string(stop) + std::to_string(actual) +
           std::to_string(plan);
}

// Builds a rule that repeats by weekday: begin and end keep their defaults. The calendar test
// passes 0 and 6 for the two weekend days; a value of 0.0 makes the day free.
DayValue Weekday(int week, double value)
{
    DayValue rule;
    rule.week = week;
    rule.value = value;
    return rule;
}

// Builds a rule for a single date. The range includes both ends, so begin and end hold the same
// day.
DayValue Day(DateValue date, double value)
{
    DayValue rule;
    rule.begin = date;
    rule.end = date;
    rule.value = value;
    return rule;
}

} // namespace

// Rows of a sheet: 1 title, 2 months, 3 days, 4 headings, then one per task.
// The fixture plan: D = 3 (画面 lies two folders down), E = 1 (the state).
constexpr int kName = 3, kComment = 4, kState = 5, kPriority = 6, kProgress = 7, kPlanBegin = 9;
// The first day column is 15 + D + E: D - 1 folder columns, the name, the comment, E optional
// columns, the priority, two for progress and ten for dates and values come before it. With D = 3
// and E = 1 that is 19; a change of D or E moves each column to its right by the same amount.
constexpr int kFirstDay = 19;

TEST_F(VornDocExcelTest, WorkbookIsTheTemplateThenTheSheetsThenTheClosingLine)
{
    bool exported = false;
    const std::string bytes = Export(&exported);
    ASSERT_TRUE(exported);
    vt::buffer head;
    ASSERT_TRUE(LoadExcelTemplate(head));
    // Must hold before the tail is cut off below: with fewer bytes than the template, the unsigned
    // subtraction of the sizes would wrap around.
    ASSERT_GT(bytes.size(), head.size());
    EXPECT_EQ(bytes.compare(0, head.size(), reinterpret_cast<const char*>(head.data()), head.size()), 0);
    const std::wstring rest = WideFromUtf16LE(bytes.data() + head.size(), bytes.size() - head.size());
    // rfind with position 0 can match at the start alone, so this is a prefix test that does not
    // scan the rest of the text.
    EXPECT_EQ(rest.rfind(L" <Worksheet ss:Name=\"plan\">\r\n  <Table>\r\n", 0), 0u);
    EXPECT_TRUE(rest.ends_with(L" </Worksheet>\r\n</Workbook>\r\n"));
    // Compares the first LF with the first CR LF. They are one apart when a CR stands directly
    // before that first LF.
    EXPECT_EQ(rest.find(L"\n"), rest.find(L"\r\n") + 1) << "lines end with CR LF";
}

TEST_F(VornDocExcelTest, ColumnsRowsAndTaskCellsOfTheFixturePlan)
{
    const std::vector<SheetGrid> sheets = ExportSheets();
    // An ASSERT rather than an EXPECT, because the next line indexes the vector and an empty
    // result has to end the test here.
    ASSERT_EQ(sheets.size(), 1u);
    const SheetGrid& s = sheets[0];
    EXPECT_EQ(s.name, "plan");
    EXPECT_EQ(s.Text(1, 1), "plan (2024/05/01～2024/06/30)");
    EXPECT_EQ(s.span_first, kFirstDay);
    // Spans and merges count the cells after the first one. 61 days from column 19 to 79 give a
    // span of 60, and in the month row May with 31 days merges 30 and June with 30 days merges 29.
    EXPECT_EQ(s.span, 60); // 61 days

    // Months and days.
    EXPECT_EQ(s.Columns(2), (std::vector<int>{kFirstDay, kFirstDay + 31}));
    EXPECT_EQ(s.Text(2, kFirstDay), "2024年05月");
    EXPECT_EQ(s.At(2, kFirstDay)->merge_across, 30);
    EXPECT_EQ(s.Text(2, kFirstDay + 31), "2024年06月");
    EXPECT_EQ(s.At(2, kFirstDay + 31)->merge_across, 29);
    EXPECT_EQ(s.Text(3, kFirstDay), "2024-05-01T00:00:00.000");
    EXPECT_EQ(s.At(3, kFirstDay)->type, "DateTime");
    EXPECT_EQ(s.Style(3, kFirstDay), "sDay1");
    // Column offsets are days since 05-01: 31 leads to 06-01 and 60 to 06-30, the last day of the
    // range.
    EXPECT_EQ(s.Text(3, kFirstDay + 60), "2024-06-30T00:00:00.000");

    // Headings, then the weekdays (2024-05-01 was a Wednesday).
    const std::vector<std::pair<int, std::string>> headings = {
        {1, "フォルダ"}, {kName, "名称"}, {kComment, "コメント"}, {kState, "状態"}, {kPriority, "優先度"},
        {kProgress, "進捗"}, {9, "開始予定日"}, {10, "終了予定日"}, {11, "予定日数"}, {12, "開始日"},
        {13, "終了日"}, {14, "日数"}, {15, "中止日"}, {16, "現在値"}, {17, "開始値"}, {18, "終了値"},
        {kFirstDay, "水"}, {kFirstDay + 4, "日"}, {kFirstDay + 60, "日"}};
    for (const auto& [column, text] : headings)
        EXPECT_EQ(s.Text(4, column), text) << column;
    // One heading stands over two columns: the percentage in column 7 and the difference from the
    // plan in column 8. That is why the next heading is at column 9.
    EXPECT_EQ(s.At(4, kProgress)->merge_across, 1);
    EXPECT_EQ(s.Style(4, kFirstDay), "sWeek1");

    // 要件: its folder merged down over 画面, the next task inside it.
    EXPECT_EQ(s.Text(5, 1), "設計");
    EXPECT_EQ(s.At(5, 1)->merge_down, 1);
    EXPECT_EQ(s.Text(5, kName), "要件");
    ASSERT_NE(s.At(5, kComment), nullptr) << "an empty comment is written";
    EXPECT_EQ(s.Text(5, kComment), "");
    EXPECT_EQ(s.Text(5, kState), "完了");
    EXPECT_EQ(s.Text(5, kPriority), "緊急");
    // The share is (50 - 0) / (100 - 0) = 0.5, from the current, start and end values that columns
    // 16 to 18 repeat.
    EXPECT_EQ(s.Text(5, kProgress), "0.500000");
    EXPECT_EQ(s.Style(5, kProgress), "sPercent");
    EXPECT_EQ(s.Text(5, kProgress + 1), "-50.000000") << "50 below the 100 the ended plan expects";
    EXPECT_EQ(s.Text(5, kPlanBegin), "2024-05-01T00:00:00.000");
    EXPECT_EQ(s.Style(5, kPlanBegin), "sShortDate");
    EXPECT_EQ(s.Text(5, 10), "2024-05-08T00:00:00.000");
    // Both end days count: 05-01 to 05-08 is 8 planned days, and 05-02 to 05-07 in column 14 is 6
    // actual days.
    EXPECT_EQ(s.Text(5, 11), "8.000000");
    EXPECT_EQ(s.Text(5, 12), "2024-05-02T00:00:00.000");
    EXPECT_EQ(s.Text(5, 13), "2024-05-07T00:00:00.000");
    EXPECT_EQ(s.Text(5, 14), "6.000000");
    // A missing date leaves no cell at all, unlike the empty comment above, which is written as a
    // cell with empty text.
    EXPECT_EQ(s.At(5, 15), nullptr);
    EXPECT_EQ(s.Text(5, 16), "50.000000");
    EXPECT_EQ(s.Text(5, 17), "0.000000");
    EXPECT_EQ(s.Text(5, 18), "100.000000");
    // Plan 05-01..05-08 with actual 05-02..05-07, all before today 05-10.
    EXPECT_EQ(s.Style(5, kFirstDay), DayStyle(0, 1, 0, 0, 1));
    // Offsets 1 to 6 are 05-02 to 05-07, where plan and actual overlap. On 05-01 and 05-08 the
    // plan bit stands without the actual bit.
    for (int day = 1; day <= 6; ++day)
        EXPECT_EQ(s.Style(5, kFirstDay + day), DayStyle(0, 1, 0, 1, 1)) << day;
    EXPECT_EQ(s.Style(5, kFirstDay + 7), DayStyle(0, 1, 0, 0, 1));
    // 05-09 is neither planned nor worked, so the day gets no cell, even though it lies before
    // today.
    EXPECT_EQ(s.At(5, kFirstDay + 8), nullptr);

    // 画面: 設計 was written with 要件; 詳細 holds no further task.
    EXPECT_EQ(s.At(6, 1), nullptr);
    EXPECT_EQ(s.Text(6, 2), "詳細");
    // A merge of 0 means the folder cell covers just its own row. Column 1 has no cell in this row
    // because the merge from row 5 already covers it.
    EXPECT_EQ(s.At(6, 2)->merge_down, 0);
    EXPECT_EQ(s.Text(6, kName), "画面");
    EXPECT_EQ(s.Text(6, kPriority), "A");
    EXPECT_EQ(s.At(6, kProgress), nullptr) << "progress off";
    EXPECT_EQ(s.At(6, 16), nullptr) << "values 0, 0 and 100 are left out";
    EXPECT_EQ(s.At(6, kFirstDay + 11), nullptr);
    // The plan 05-13 to 05-24 maps to offsets 12 to 23. These days come after today, so the past
    // bit is 0, and the days on either side have no cell.
    for (int day = 12; day <= 23; ++day)
        EXPECT_EQ(s.Style(6, kFirstDay + day), DayStyle(0, 0, 0, 0, 1)) << day;
    EXPECT_EQ(s.At(6, kFirstDay + 24), nullptr);

    // リリース: directly in the file; plan and stop on 06-03.
    EXPECT_EQ(s.Columns(7).front(), kName);
    EXPECT_EQ(s.Text(7, kComment), "line 1\nline 2");
    EXPECT_EQ(s.Text(7, kPriority), "D");
    EXPECT_EQ(s.Text(7, 15), "2024-06-03T00:00:00.000");
    // Offset 33 is 06-03: 31 days of May, then two more. Plan and stop fall on the same day and
    // set both bits in one cell.
    EXPECT_EQ(s.Style(7, kFirstDay + 33), DayStyle(0, 0, 1, 0, 1));
    // Four heading rows plus three tasks; nothing is written below the last task.
    EXPECT_EQ(s.row_count, 7);
}

// With no folder above the shown task the name moves to column 1. The two enabled user columns go
// between state and priority in the order of their numbers, and disabled ones leave no gap.
TEST_F(VornDocExcelTest, TasksDirectlyInTheFileHaveNoFolderColumn)
{
    host_.shown_tasks = {release_};
    Settings().SetString(L"Column02", L"Enable", L"true");
    Settings().SetString(L"Column02", L"Name", L"担当<者>");
    // Covers a different spelling of the flag, and a column that is enabled without a name: its
    // heading is then an empty text.
    Settings().SetString(L"Column05", L"Enable", L"TRUE");
    // The index 2 belongs to the settings section Column02. Column 5 gets no value, to check that
    // its cell is still written.
    release_->SetUserValue(2, L"me & you");
    const std::vector<SheetGrid> sheets = ExportSheets();
    ASSERT_EQ(sheets.size(), 1u);
    const SheetGrid& s = sheets[0];
    // D = 1, E = 3: the day columns start at 16 + E.
    EXPECT_EQ(s.span_first, 19);
    EXPECT_EQ(s.Text(4, 1), "名称");
    EXPECT_EQ(s.Text(4, 2), "コメント");
    EXPECT_EQ(s.Text(4, 3), "状態");
    EXPECT_EQ(s.Text(4, 4), "担当<者>");
    EXPECT_EQ(s.Text(4, 5), "");
    EXPECT_EQ(s.Text(4, 6), "優先度");
    EXPECT_EQ(s.Text(5, 1), "リリース");
    EXPECT_EQ(s.Text(5, 4), "me & you");
    ASSERT_NE(s.At(5, 5), nullptr) << "an enabled column is written also without a value";
    EXPECT_EQ(s.Text(5, 6), "D");
}

TEST_F(VornDocExcelTest, StateColumnCanBeTurnedOff)
{
    Settings().SetString(L"View", L"StatusEnable", L"False");
    const std::vector<SheetGrid> sheets = ExportSheets();
    ASSERT_EQ(sheets.size(), 1u);
    // E falls to 0, so the days begin at 18 instead of 19 and the priority takes over the column
    // that held the state.
    EXPECT_EQ(sheets[0].span_first, kFirstDay - 1);
    EXPECT_EQ(sheets[0].Text(4, kState), "優先度");
    EXPECT_EQ(sheets[0].Text(5, kState), "緊急");
}

// The range is widened to whole months first. Up to six months fit on one sheet that ends with the
// last month needed; a longer range is cut into sheets of six full months, so eight months from
// January end in December, not in August.
TEST_F(VornDocExcelTest, AutomaticRangeGivesOneSheetPerSixMonthsAtMostTwenty)
{
    struct Case {
        const char* name;
        DateValue first, last;
        std::vector<std::string> titles; // of the sheets, in order
    } cases[] = {
        {"three months", Ymd(2024, 1, 20), Ymd(2024, 3, 5), {"plan (2024/01/01～2024/03/31)"}},
        {"one day", Ymd(2024, 2, 29), Ymd(2024, 2, 29), {"plan (2024/02/01～2024/02/29)"}},
        {"six months", Ymd(2024, 1, 31), Ymd(2024, 6, 1), {"plan (2024/01/01～2024/06/30)"}},
        {"eight months", Ymd(2024, 1, 20), Ymd(2024, 8, 5),
         {"plan (2024/01/01～2024/06/30)", "plan (2024/07/01～2024/12/31)"}},
    };
    host_.shown_tasks = {release_};
    // The fixture's stop on 06-03 is removed so that begin and end alone can decide the range in
    // these cases.
    release_->stop = DateValue::Null();
    for (const Case& c : cases) {
        release_->begin = c.first;
        release_->end = c.last;
        DatesChanged();
        const std::vector<SheetGrid> sheets = ExportSheets();
        ASSERT_EQ(sheets.size(), c.titles.size()) << c.name;
        for (size_t i = 0; i < sheets.size(); ++i) {
            EXPECT_EQ(sheets[i].Text(1, 1), c.titles[i]) << c.name;
            // The first sheet carries the plain name and numbering starts with the second: plan,
            // plan2, plan3.
            EXPECT_EQ(sheets[i].name, i == 0 ? "plan" : "plan" + std::to_string(i + 1)) << c.name;
        }
    }
    // Three month cells for the three months.
    release_->begin = Ymd(2024, 1, 20);
    release_->end = Ymd(2024, 3, 5);
    DatesChanged();
    EXPECT_EQ(ExportSheets()[0].Columns(2).size(), 3u);

    // More than 120 months: cut after 20 sheets.
    release_->begin = Ymd(2000, 1, 1);
    // January 2000 to June 2012 is 150 months, which would take 25 sheets. The twentieth begins 19
    // * 6 = 114 months after the start, in July 2009, and the later months are dropped.
    release_->end = Ymd(2012, 6, 30);
    DatesChanged();
    const std::vector<SheetGrid> sheets = ExportSheets();
    ASSERT_EQ(sheets.size(), 20u);
    EXPECT_EQ(sheets[19].name, "plan20");
    EXPECT_EQ(sheets[19].Text(1, 1), "plan (2009/07/01～2009/12/31)");
}

// With the automatic range off, the stored dates decide the sheets and not the tasks, and they too
// are widened to whole months. If either end is empty or unreadable, or the end lies before the
// begin, the whole stored range gives way to the month of today. December 2023 to June 2024
// touches seven months, so a second full sheet follows.
TEST_F(VornDocExcelTest, StoredRangeAndItsFallBackToTodaysMonth)
{
    struct Case {
        const char* name;
        const wchar_t* begin;
        const wchar_t* end;
        std::vector<std::string> titles;
    } cases[] = {
        {"stored range", L"2024/02/10", L"2024/03/20", {"plan (2024/02/01～2024/03/31)"}},
        {"empty end", L"2024/02/10", L"", {"plan (2024/05/01～2024/05/31)"}},
        {"inverted", L"2024/09/10", L"2024/03/20", {"plan (2024/05/01～2024/05/31)"}},
        {"no date", L"soon", L"later", {"plan (2024/05/01～2024/05/31)"}},
        {"seven months", L"2023/12/31", L"2024/06/01",
         {"plan (2023/12/01～2024/05/31)", "plan (2024/06/01～2024/11/30)"}},
    };
    // Each spelling has to turn the automatic range off. If one were not recognised, the titles
    // would follow the dates of the tasks and the cases would fail.
    for (const wchar_t* off : {L"false", L"0", L"FALSE"}) {
        Settings().SetString(L"Export.Excel", L"AutoRange", off);
        for (const Case& c : cases) {
            Settings().SetString(L"Export.Excel", L"Begin", c.begin);
            Settings().SetString(L"Export.Excel", L"End", c.end);
            const std::vector<SheetGrid> sheets = ExportSheets();
            ASSERT_EQ(sheets.size(), c.titles.size()) << c.name;
            for (size_t i = 0; i < sheets.size(); ++i)
                EXPECT_EQ(sheets[i].Text(1, 1), c.titles[i]) << c.name;
        }
    }
}

TEST_F(VornDocExcelTest, DaysOfValueZeroFollowTheFillHolidayFlag)
{
    // Weekends free, Friday 05-03 a half day; 画面 runs 05-13..05-24 over the
    // weekend 05-18/19. The day row greys the free days.
    CCalendar& calendar = *Record(file_).calendar;
    // The rules go into the calendar of the file's own record, so they apply to the tasks under it
    // without a change to the tasks.
    calendar.AddRule(Weekday(0, 0.0));
    calendar.AddRule(Weekday(6, 0.0));
    calendar.AddRule(Day(Ymd(2024, 5, 3), 0.5));
    host_.shown_tasks = {requirements_, screens_};

    struct Case {
        bool fill;
        std::string weekend;   // the style of 画面 on 05-18
        std::string pastFree;  // the style of 要件 on Saturday 05-04 (planned and worked, before today)
    } cases[] = {
        {true, DayStyle(1, 0, 0, 0, 1), DayStyle(1, 0, 0, 1, 1)},
        {false, "", ""},
    };
    for (const Case& c : cases) {
        host_.fill_holiday = c.fill;
        const std::vector<SheetGrid> sheets = ExportSheets();
        ASSERT_EQ(sheets.size(), 1u);
        const SheetGrid& s = sheets[0];
        const int first = s.span_first; // 05-01
        // Offsets from 05-01: 17 is Saturday 05-18, 16 is Friday 05-17, 3 is Saturday 05-04 and 2
        // is the half day 05-03.
        EXPECT_EQ(s.Style(6, first + 17), c.weekend) << c.fill;
        EXPECT_EQ(s.Style(6, first + 16), DayStyle(0, 0, 0, 0, 1)) << c.fill;
        EXPECT_EQ(s.Style(5, first + 3), c.pastFree) << c.fill;
        EXPECT_EQ(s.Style(5, first + 2), DayStyle(0, 1, 0, 1, 1)) << "a half day is a working day";
        // The heading rows grey free days in both rounds; the flag affects the task rows alone.
        EXPECT_EQ(s.Style(3, first + 3), "sDay0");
        EXPECT_EQ(s.Style(4, first + 3), "sWeek0");
        EXPECT_EQ(s.Style(3, first + 2), "sDay1");
    }
}

TEST_F(VornDocExcelTest, WaitingTaskHasNoStateCell)
{
    // 画面 should have begun on 05-06 and has not: late.
    screens_->begin = Ymd(2024, 5, 6);
    DatesChanged();
    host_.shown_tasks = {screens_};
    std::vector<SheetGrid> sheets = ExportSheets();
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0].Text(5, kState), "遅延");

    // Now it waits for an unfinished 画面0 before it in its folder.
    detail_->relationship = 1;
    // The new task has a plan that ended on 05-09 and no actual dates, so it is still open today.
    // It has to stand ahead of 画面 for the wait to arise.
    CTask* before = AddTask(detail_, L"画面0");
    CTask::InsertChild(before, detail_, detail_);
    before->begin = Ymd(2024, 5, 6);
    before->end = Ymd(2024, 5, 9);
    DatesChanged();
    // Overwrites the stored wait state, so that the 2 asserted next cannot be a value left from
    // before the new task existed.
    screens_->wait_state = -1;
    ASSERT_EQ(screens_->GetWaitState(), 2);
    sheets = ExportSheets();
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0].Text(4, kState), "状態");
    // The heading remains and the cell is absent, so the priority keeps its column. Without the
    // wait this task would show 遅延, as in the first half.
    EXPECT_EQ(sheets[0].At(5, kState), nullptr);
    EXPECT_EQ(sheets[0].Text(5, kPriority), "A");
}

// Control characters, lone surrogates and 0xFFFF are dropped, while markup characters become
// entities. In a comment, CR LF and LF each become one &#10;, but a single CR passes unchanged.
// The sheet name also swaps brackets and slashes for underscores, so "[a]/b & c" becomes "_a__b &
// c", whereas the title in row 1 keeps the real name.
TEST_F(VornDocExcelTest, TextsAreEscapedAndForbiddenCharactersNeverReachTheFile)
{
    requirements_->name = std::wstring(L"R&D <1> \"x\"") + wchar_t(0x01) + wchar_t(0xD800) + L"!";
    requirements_->comment = std::wstring(L"a\r\nb\nc\rd") + wchar_t(0x0B) + wchar_t(0xFFFF);
    design_->name = std::wstring(L"F\x1B") + L"&";
    file_->name = L"[a]/b & c";
    bool exported = false;
    const std::string bytes = Export(&exported);
    ASSERT_TRUE(exported);
    const std::wstring text = WideFromUtf16LE(bytes.data(), bytes.size());
    EXPECT_NE(text.find(L"R&amp;D &lt;1&gt; &quot;x&quot;!"), std::wstring::npos);
    EXPECT_NE(text.find(L"a&#10;b&#10;c\rd</Data>"), std::wstring::npos);
    EXPECT_NE(text.find(L" <Worksheet ss:Name=\"_a__b &amp; c\">"), std::wstring::npos);
    for (wchar_t c : text) {
        // wchar_t is signed on some platforms; the cast makes the range checks compare unsigned
        // code values. Tab, LF and CR are the control characters let through.
        const auto u = static_cast<uint32_t>(c);
        EXPECT_FALSE(u < 0x20 && u != 9 && u != 10 && u != 13) << u;
        EXPECT_FALSE(u >= 0xD800 && u <= 0xDFFF) << u;
    }
    std::vector<SheetGrid> sheets;
    std::string error;
    // Parsing the same bytes again shows that the escaped text is well formed and reads back as
    // the original characters.
    ASSERT_TRUE(testsupport::ReadSpreadsheetMl(bytes, sheets, error)) << error;
    EXPECT_EQ(sheets[0].name, "_a__b & c");
    EXPECT_EQ(sheets[0].Text(1, 1), "[a]/b & c (2024/05/01～2024/06/30)");
    EXPECT_EQ(sheets[0].Text(5, 1), "F&");
    EXPECT_EQ(sheets[0].Text(5, kName), "R&D <1> \"x\"!");
}

TEST_F(VornDocExcelTest, BaselineskipPutsAnEmptyRowBeforeEveryTaskAndMergesOverIt)
{
    Settings().SetBaselineskip(12.4f);
    const std::vector<SheetGrid> sheets = ExportSheets();
    ASSERT_EQ(sheets.size(), 1u);
    const SheetGrid& s = sheets[0];
    // The height is rounded to a whole number, 12.4 to 12. Empty rows take 5, 7 and 9, which moves
    // the three tasks to rows 6, 8 and 10.
    EXPECT_EQ(s.row_heights, (std::map<int, std::string>{{5, "12"}, {7, "12"}, {9, "12"}}));
    EXPECT_EQ(s.Text(6, kName), "要件");
    EXPECT_EQ(s.Text(8, kName), "画面");
    EXPECT_EQ(s.Text(10, kName), "リリース");
    // 設計 covers 要件, the empty row and 画面.
    EXPECT_EQ(s.Text(6, 1), "設計");
    EXPECT_EQ(s.At(6, 1)->merge_down, 2);
}

// Both cells stay empty when progress is off or when start and end values are equal, where the
// share would divide by zero. A difference of exactly 0 is left empty too. In the last case 50 of
// 0..200 gives 0.25 and 50 - 200 = -150.
TEST_F(VornDocExcelTest, ProgressColumnsStayEmptyWithoutProgress)
{
    struct Case {
        const char* name;
        bool p;
        double deg, degMin, degMax;
        std::string percent, difference;
    } cases[] = {
        {"progress off", false, 50, 0, 100, "", ""},
        {"no span", true, 5, 5, 5, "", ""},
        {"on plan", true, 100, 0, 100, "1.000000", ""},
        {"a quarter of 0..200", true, 50, 0, 200, "0.250000", "-150.000000"},
    };
    host_.shown_tasks = {requirements_};
    for (const Case& c : cases) {
        requirements_->p = c.p;
        requirements_->deg = c.deg;
        requirements_->deg_min = c.degMin;
        requirements_->deg_max = c.degMax;
        const std::vector<SheetGrid> sheets = ExportSheets();
        ASSERT_EQ(sheets.size(), 1u);
        // D = 2 here: every column one to the left of the fixture's.
        EXPECT_EQ(sheets[0].Text(5, kProgress - 1), c.percent) << c.name;
        EXPECT_EQ(sheets[0].Text(5, kProgress), c.difference) << c.name;
        EXPECT_EQ(sheets[0].Text(5, kPlanBegin - 1), "2024-05-01T00:00:00.000") << c.name << ": the two columns stay in place";
    }
}

TEST_F(VornDocExcelTest, NumbersIgnoreTheUserLocale)
{
    // The name is copied into a string because a later setlocale call may overwrite the buffer it
    // returned.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    // German writes a decimal comma, so number formatting or parsing that follows the locale would
    // show up in the cells below.
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "scripts/deps generates this locale";
    requirements_->deg = 12.5;
    // The dates stay as they are while the length becomes 2.5; column 11 then shows this value and
    // not a count of the days from begin to end.
    requirements_->len = DateSpan{2.5, DateValue::valid};
    // Checks reading as well as writing: a parser that expects a comma would stop at 15, whereas
    // 15.5 rounds to a height of 16. The setting also puts an empty row first, so the task is in
    // row 6.
    Settings().SetString(L"Export.Excel", L"Baselineskip", L"15.5");
    const std::vector<SheetGrid> sheets = ExportSheets();
    // Restored before the first assertion, since a failing ASSERT returns at once and would leave
    // the German locale to the tests that follow.
    std::setlocale(LC_ALL, previous.c_str());
    ASSERT_EQ(sheets.size(), 1u);
    const SheetGrid& s = sheets[0];
    EXPECT_EQ(s.Text(6, kProgress), "0.125000");
    EXPECT_EQ(s.Text(6, kProgress + 1), "-87.500000");
    EXPECT_EQ(s.Text(6, 11), "2.500000");
    EXPECT_EQ(s.Text(6, 16), "12.500000");
    EXPECT_EQ(s.row_heights.at(5), "16");
}

TEST_F(VornDocExcelTest, NothingToExportShowsTheMessageAndWritesNothing)
{
    struct Case {
        const char* name;
        std::vector<CTask*> shown;
        bool selected;
    } cases[] = {
        {"no rows", {}, true},
        {"only folders", {design_, detail_}, true},
        {"nothing selected", {design_, detail_}, false},
    };
    // Kept before the loop because each round clears the selection and two of the cases need it
    // back. Those two fail for want of tasks, the third for want of a selection; all three give
    // the same message.
    CTask* selected = doc_->GetSelectedTask();
    for (const Case& c : cases) {
        host_.boxes.clear();
        host_.shown_tasks = c.shown;
        doc_->ClearSelection();
        if (c.selected)
            doc_->SelectTask(selected);
        // Starts as true so that the false checked below has to come from the export.
        bool exported = true;
        Export(&exported);
        EXPECT_FALSE(exported) << c.name;
        EXPECT_FALSE(testsupport::Exists(out_.file("export.xls"))) << c.name;
        ASSERT_EQ(host_.boxes.size(), 1u) << c.name;
        EXPECT_EQ(host_.boxes[0].caption, L"エクセル形式出力");
        EXPECT_EQ(host_.boxes[0].text,
                  L"出力対象のタスクが見つかりませんでした。\n(閉じたフォルダのタスクは出力対象から除外されます。)");
        EXPECT_EQ(host_.boxes[0].icon, MsgIcon::Error);
    }
}

TEST_F(VornDocExcelTest, NoPathFailsSilently)
{
    // An empty path returns false without a box, unlike the path that cannot be written in the
    // next test.
    EXPECT_FALSE(doc_->ExportExcel(L""));
    EXPECT_TRUE(host_.boxes.empty());
}

// The failure is told in one box while errno still holds its cause, so the
// command that called the export shows nothing more.
TEST_F(VornDocExcelTest, UnwritablePathFailsWithOneErrorBoxNamingThePathAndTheCause)
{
    const std::wstring path = WidePath(out_.file("missing/export.xls"));
    // The message must name the missing directory; text for this older error would mean that a
    // stale errno was reported.
    errno = EAGAIN; // what an earlier call may have left
    EXPECT_FALSE(doc_->ExportExcel(path));
    ASSERT_EQ(host_.boxes.size(), 1u);
    const std::wstring& text = host_.boxes[0].text;
    EXPECT_EQ(text.rfind(L"内部処理にエラーを検出しました[export XLS]\n(" + path + L")\n", 0), 0u) << Utf8FromWide(text);
    EXPECT_NE(text.find(L"No such file or directory"), std::wstring::npos) << Utf8FromWide(text);
}

// The stored length is held between 1 and 6, with 3 when the key is missing, and the export saves
// the corrected number: 9 becomes 6, while 0 and -4 become 1.
TEST_F(VornDocExcelTest, LengthIsClampedAndWrittenBack)
{
    struct Case {
        const wchar_t* stored; // null: missing
        int32_t after;
    } cases[] = {{nullptr, 3}, {L"9", 6}, {L"0", 1}, {L"-4", 1}, {L"4", 4}};
    for (const Case& c : cases) {
        // Removes what the previous round's export wrote back; otherwise the null case would find
        // a stored value.
        Settings().Delete(L"Export.Excel", L"Length");
        if (c.stored)
            Settings().SetString(L"Export.Excel", L"Length", c.stored);
        ExportSheets();
        EXPECT_EQ(Settings().GetString(L"Export.Excel", L"Length", L""), std::to_wstring(c.after));
    }
}

// An export must only read the plan: the task's fields, the file's modified flag and the undo list
// are the same afterwards.
TEST_F(VornDocExcelTest, ExportChangesNoTask)
{
    const DateValue modified = requirements_->mt;
    const int32_t counter = requirements_->ms;
    ExportSheets();
    EXPECT_EQ(requirements_->mt, modified);
    EXPECT_EQ(requirements_->ms, counter);
    EXPECT_FALSE(Modified(file_));
    EXPECT_TRUE(doc_->undo_list.empty());
}

TEST_F(VornDocExcelTest, DateRangeOfTheDialogSpansWholeMonthsOfAllRows)
{
    DateValue begin, end;
    doc_->GetExportDateRange(begin, end);
    EXPECT_EQ(begin, Ymd(2024, 5, 1));
    EXPECT_EQ(end, Ymd(2024, 6, 30));

    // Folders count: a folder's own dates widen the range.
    design_->begin = Ymd(2023, 11, 15);
    design_->end = Ymd(2024, 2, 2);
    DatesChanged();
    doc_->GetExportDateRange(begin, end);
    EXPECT_EQ(begin, Ymd(2023, 11, 1));
    // The folder ends in February, before the last task, so it moves the begin alone and the end
    // stays in June.
    EXPECT_EQ(end, Ymd(2024, 6, 30));

    // Nothing dated: the month of today.
    host_.shown_tasks = {};
    doc_->GetExportDateRange(begin, end);
    EXPECT_EQ(begin, Ymd(2024, 5, 1));
    EXPECT_EQ(end, Ymd(2024, 5, 31));

    // Nothing selected: both stay now.
    doc_->ClearSelection();
    doc_->GetExportDateRange(begin, end);
    // Without a selection no month is worked out. The comparison holds as long as Now() returns
    // the same value from one call to the next.
    EXPECT_EQ(begin, DateValue::Now());
    EXPECT_EQ(end, DateValue::Now());
}
