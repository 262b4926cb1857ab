/*
 * Tests the CSV export of the tasks the host shows. The fixture builds a file with tasks at
 * several folder depths, hands them to the host as the shown list and enables two user columns in
 * the profile. ExportAndRead exports them and lets Python parse the result as cp932, so the rows
 * are checked by a separate CSV reader. Other tests look at the raw bytes, the refusals and the
 * message boxes the host recorded. Apart from a path, an export needs a selection and at least one
 * shown task that is not a folder.
 */
#include "document/VornDoc.h"

#include "foundation/text/Numbers.h"
#include "foundation/text/Unicode.h"
#include "tests/document/CsvSupport.h"
#include "tests/document/DocumentTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <string>
#include <vector>

namespace {

using testsupport::CsvRows;

// A file with a task directly in it, a task two folders deep with dates,
// values, progress and a user value, and a folder whose tasks wait on their
// predecessors. Every task is shown.
class VornDocCsvTest : public VornDocTest {
protected:
    void SetUp() override
    {
        VornDocTest::SetUp();
        file_ = AddFile(L"計画");
        top_ = AddTask(file_, L"top");
        // Quotes and a line break in one field check that the export quotes and escapes them so
        // that a reader gets them back unchanged.
        top_->comment = L"He said \"hi\"\nbye";
        top_->priority = 2;

        CTask* a = AddTask(file_, L"A", true);
        CTask* b = AddTask(a, L"B", true);
        deep_ = AddTask(b, L"deep");
        deep_->begin = DateValue::FromDate(2024, 1, 5);
        deep_->end = DateValue::FromDate(2024, 2, 10);
        // A length of its own wins over the calendar: this task is exported with 12.000000 days,
        // while "first", which has none, gets the sum of its plan's day values.
        deep_->len = DateSpan{12.0, DateValue::valid};
        deep_->begin_act = DateValue::FromDate(2024, 1, 6);
        deep_->end_act = DateValue::FromDate(2024, 2, 1);
        deep_->p = true;
        deep_->deg = 30.0;
        deep_->deg_min = 10.0;
        deep_->deg_max = 50.0;
        deep_->priority = -1;
        // User value 1 belongs to profile section Column01, so this name lands under that
        // section's heading.
        deep_->SetUserValue(1, L"山田");

        CTask* chain = AddTask(file_, L"W", true);
        chain->relationship = 1;
        first_ = AddTask(chain, L"first");
        first_->begin = DateValue::FromDate(2024, 4, 1);
        first_->end = DateValue::FromDate(2024, 4, 30);
        second_ = AddTask(chain, L"second");
        second_->begin = DateValue::FromDate(2024, 4, 1);
        second_->end = DateValue::FromDate(2024, 4, 5);

        // The folders are listed too, as the host would show them, but they get no rows; they
        // appear only as the path in the second column.
        host_.shown_tasks = {top_, a, b, deep_, chain, first_, second_};
        doc_->SelectTask(top_);
        app_.GetProfile().SetString(L"Column01", L"Enable", L"true");
        app_.GetProfile().SetString(L"Column01", L"Name", L"担当");
        // Column02 has a name but is not enabled, so it is left out. Column03 is enabled without a
        // name and gets an empty heading; its "TRUE" shows that case does not matter.
        app_.GetProfile().SetString(L"Column02", L"Name", L"off");
        app_.GetProfile().SetString(L"Column03", L"Enable", L"TRUE");
    }

    CsvRows ExportAndRead()
    {
        // Failures are recorded without stopping the test, so the rows may be empty and callers
        // must check them before indexing.
        CsvRows rows;
        EXPECT_TRUE(doc_->ExportCsv(out_.wfile("out.csv")));
        std::string error;
        EXPECT_TRUE(testsupport::ReadCsvWithPython(out_.file("out.csv"), "cp932", rows, error)) << error;
        return rows;
    }

    testsupport::TempDir out_;
    CTask* file_ = nullptr;
    CTask* top_ = nullptr;
    CTask* deep_ = nullptr;
    CTask* first_ = nullptr;
    CTask* second_ = nullptr;
};

} // namespace

TEST_F(VornDocCsvTest, PythonReadsTheExpectedRows)
{
    // Progress and day counts are taken from the task and the calendar instead of being written
    // out, so the test checks where and how the export writes them, not the arithmetic behind
    // them.
    double actualPct = 0, expectedPct = 0, value = 0, expectedValue = 0;
    ASSERT_TRUE(deep_->GetProgress(actualPct, expectedPct, value, expectedValue));
    CCalendar* calendar = doc_->GetCalendar(file_, false);
    DateValue firstBegin, firstEnd;
    ASSERT_TRUE(calendar->GetPlanRange(first_, &firstBegin, &firstEnd, false));
    const double firstDays = calendar->SumDayValues(firstBegin, firstEnd);
    ASSERT_NE(firstDays, 0.0);
    DateValue secondBegin, secondEnd;
    ASSERT_TRUE(calendar->GetPlanRange(second_, &secondBegin, &secondEnd, false));
    const double secondDays = calendar->SumDayValues(secondBegin, secondEnd);
    ASSERT_NE(secondDays, 0.0);

    const CsvRows rows = ExportAndRead();
    // A heading row, then the tasks in shown order. Each row ends in an empty field because each
    // line ends in a comma. The folder path leaves out the file's name, so "deep" has A\B and
    // "top" has nothing. Priorities 2 and -1 come out as 緊急 and C, and tasks whose priority was
    // not set as B.
    const CsvRows expected = {
        {L"名称", L"フォルダ", L"コメント", L"状態", L"担当", L"", L"優先度", L"進捗率", L"進捗状況", L"開始予定日",
         L"終了予定日", L"予定日数", L"開始日", L"終了日", L"中止日", L"現在値", L"開始値", L"終了値", L""},
        {L"top", L"", L"He said \"hi\"\nbye", L"", L"", L"", L"緊急", L"0.0", L"0.0", L"", L"", L"", L"", L"", L"",
         L"0.000000", L"0.000000", L"100.000000", L""},
        {L"deep", L"A\\B", L"", L"完了", L"山田", L"", L"C", FormatFixed(actualPct / 100.0, 6),
         FormatFixed(30.0 - expectedValue, 6), L"2024/01/05", L"2024/02/10", L"12.000000", L"2024/01/06", L"2024/02/01",
         L"", L"30.000000", L"10.000000", L"50.000000", L""},
        {L"first", L"W", L"", L"遅延", L"", L"", L"B", L"0.0", L"0.0", L"2024/04/01", L"2024/04/30",
         FormatFixed(firstDays, 6), L"", L"", L"", L"0.000000", L"0.000000", L"100.000000", L""},
        // Waits on the unfinished first task: no state word.
        {L"second", L"W", L"", L"", L"", L"", L"B", L"0.0", L"0.0", L"2024/04/01",
         L"2024/04/05", FormatFixed(secondDays, 6),
         L"", L"", L"", L"0.000000", L"0.000000", L"100.000000", L""},
    };
    // The sizes must match before the loop, which uses the row index for both lists.
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i], expected[i]) << "row " << i;
}

TEST_F(VornDocCsvTest, BytesAreCp932WithLfAndATrailingCommaOnEveryLine)
{
    // The fixture's comment contains a line break, which would count as a line of its own below.
    // Without it each LF ends a record: one heading and four tasks make five.
    top_->comment = L"x";
    top_->name = L"名称～−";
    ASSERT_TRUE(doc_->ExportCsv(out_.wfile("out.csv")));
    const std::string bytes = testsupport::ReadFile(out_.file("out.csv"));
    ASSERT_FALSE(bytes.empty());
    EXPECT_NE(bytes.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_EQ(bytes.find('\r'), std::string::npos);
    // U+FF5E and U+2212 take the code page's own bytes.
    EXPECT_NE(bytes.find("\"\x96\xBC\x8F\xCC\x81\x60\x81\x7C\","), std::string::npos);
    size_t lines = 0;
    for (size_t at = bytes.find('\n'); at != std::string::npos; at = bytes.find('\n', at + 1)) {
        EXPECT_EQ(bytes[at - 1], ',') << "line " << lines;
        ++lines;
    }
    EXPECT_EQ(lines, 5u);
    EXPECT_EQ(bytes.back(), '\n');
}

TEST_F(VornDocCsvTest, WithoutStateColumnEveryLineHasTheHeadingsFieldCount)
{
    app_.GetProfile().SetString(L"View", L"StatusEnable", L"False");
    const CsvRows rows = ExportAndRead();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(std::count(rows[0].begin(), rows[0].end(), L"状態"), 0);
    for (const auto& row : rows)
        EXPECT_EQ(row.size(), rows[0].size());
    // With the state column gone, 担当 moves from index 4 to index 3.
    EXPECT_EQ(rows[0][3], L"担当");
}

// Every refusal is told in one box of its own, so the command that called
// the export shows nothing more.
TEST_F(VornDocCsvTest, RefusesWithoutPathSelectionOrShownTask)
{
    // An empty path returns false without a box, unlike the refusals below.
    EXPECT_FALSE(doc_->ExportCsv(L""));
    EXPECT_TRUE(host_.boxes.empty());

    struct Case {
        const char* what;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"nothing selected", [&] { doc_->ClearSelection(); }},
        {"only folders shown", [&] { host_.shown_tasks = {deep_->parent->parent, deep_->parent}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first case leaves nothing selected, so the selection is made again each time. The
        // shown list is not restored, which is why the case that replaces it comes last.
        doc_->ClearSelection();
        doc_->SelectTask(top_);
        c.arrange();
        host_.boxes.clear();
        EXPECT_FALSE(doc_->ExportCsv(out_.wfile("none.csv")));
        ASSERT_EQ(host_.boxes.size(), 1u);
        EXPECT_EQ(host_.boxes[0].caption, L"テキスト形式出力");
        EXPECT_EQ(host_.boxes[0].text,
                  L"出力対象のタスクが見つかりませんでした。\n(閉じたフォルダのタスクは出力対象から除外されます。)");
        EXPECT_EQ(host_.boxes[0].icon, MsgIcon::Error);
        // A refusal must come before the file is created, so no empty file stays behind.
        EXPECT_FALSE(testsupport::Exists(out_.file("none.csv")));
    }
}

TEST_F(VornDocCsvTest, UnwritablePathFailsWithOneErrorBoxNamingThePathAndTheCause)
{
    // The folder "missing" does not exist in the temporary directory, so the file cannot be
    // opened.
    const std::wstring path = out_.wfile("missing/out.csv");
    errno = EAGAIN; // what an earlier call may have left
    EXPECT_FALSE(doc_->ExportCsv(path));
    ASSERT_EQ(host_.boxes.size(), 1u);
    const std::wstring& text = host_.boxes[0].text;
    // Searching backwards from position 0 finds the text only at the very start, so this checks
    // the beginning of the message.
    EXPECT_EQ(text.rfind(L"内部処理にエラーを検出しました[export CSV]\n(" + path + L")\n", 0), 0u) << Utf8FromWide(text);
    EXPECT_NE(text.find(L"No such file or directory"), std::wstring::npos) << Utf8FromWide(text);
}

// Characters code page 932 lacks come out as "?" (the encoding stays the
// one the import reads); once the file is written one box says how many
// tasks lost characters and names the first five.
TEST_F(VornDocCsvTest, CharactersTheCodePageLacksAreNamedAfterTheExport)
{
    struct Case {
        const char* what;
        std::vector<std::wstring> names; // of tasks added to the file and shown
        // Counts the tasks that lose characters, not the characters. An empty list of names means
        // that the comment of top_ is damaged instead.
        size_t damaged;
        std::vector<std::wstring> named;
        bool more;
    };
    // In the last case seven of the eight added names lose a character and "ok" does not. The box
    // names the first five in shown order and sums up the other two as ほか2件.
    const Case cases[] = {
        {"every character in the code page", {L"山田さん", L"①～⑳"}, 0, {}, false},
        {"one task", {L"\U00020BB7田さん \u2705 한국"}, 1, {L"\U00020BB7田さん \u2705 한국"}, false},
        {"a comment alone", {}, 1, {L"top"}, false},
        {"more than five",
         {L"\u2705 1", L"\u2705 2", L"ok", L"\u2705 3", L"\u2705 4", L"\u2705 5", L"\u2705 6", L"\u2705 7"},
         7,
         {L"\u2705 1", L"\u2705 2", L"\u2705 3", L"\u2705 4", L"\u2705 5"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The framework runs SetUp once per test, so each case rebuilds the fixture itself;
        // otherwise tasks added by one case would be counted in the next.
        TearDown();
        SetUp();
        if (c.names.empty())
            top_->comment = L"\u2705 済み";
        for (const std::wstring& name : c.names)
            host_.shown_tasks.push_back(AddTask(file_, name));
        host_.boxes.clear();
        ASSERT_TRUE(doc_->ExportCsv(out_.wfile("out.csv")));
        // Lost characters do not stop the export: it returns true, the file exists and the box is
        // only a warning.
        ASSERT_TRUE(testsupport::Exists(out_.file("out.csv")));
        if (c.damaged == 0) {
            EXPECT_TRUE(host_.boxes.empty());
            continue;
        }
        ASSERT_EQ(host_.boxes.size(), 1u);
        const std::wstring& text = host_.boxes[0].text;
        EXPECT_EQ(host_.boxes[0].caption, L"テキスト形式出力");
        EXPECT_EQ(host_.boxes[0].icon, MsgIcon::Warning);
        EXPECT_NE(text.find(WFormat(L"%zu件", c.damaged)), std::wstring::npos) << Utf8FromWide(text);
        for (const std::wstring& name : c.named)
            EXPECT_NE(text.find(L"・" + name), std::wstring::npos) << Utf8FromWide(text);
        size_t bullets = 0;
        for (size_t at = text.find(L"・"); at != std::wstring::npos; at = text.find(L"・", at + 1))
            ++bullets;
        // The line that sums up the rest has a bullet of its own, so five names and that line make
        // six.
        EXPECT_EQ(bullets, c.named.size() + (c.more ? 1 : 0)) << Utf8FromWide(text);
        if (c.more) {
            EXPECT_NE(text.find(WFormat(L"ほか%zu件", c.damaged - c.named.size())), std::wstring::npos)
                << Utf8FromWide(text);
        }
    }
}

// The task of the report: its name comes out with "?" for what the code
// page lacks, in the code page the import reads.
TEST_F(VornDocCsvTest, ALostCharacterIsAQuestionMarkInTheFile)
{
    CTask* task = AddTask(file_, L"\U00020BB7田さん \u2705 한국");
    // Rows follow the shown order, so the task added last is the last row.
    host_.shown_tasks.push_back(task);
    const CsvRows rows = ExportAndRead();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back()[0], L"?田さん ? ??");
}
