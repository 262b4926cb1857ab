// The To-Do list's status texts: the progress figures against the plan's
// expectation (the clock stands at Friday 2024-05-10 09:00 in UTC, every day
// a working day), the sign and rounding rules, and the template expansion.
#include "panes/ToDoItemInfo.h"

#include "tests/document/DocumentTestSupport.h"

#include <QString>

#include <gtest/gtest.h>

namespace {

DateValue Day(int month, int day) { return DateValue::FromDate(2024, month, day); }

class ToDoItemInfoTest : public VornDocTest {
protected:
    void SetUp() override
    {
        VornDocTest::SetUp();
        file_ = AddFile(L"計画");
    }
    // A started task measured from 0 to `max`, planned so that the plan
    // expects `expectedRatio` tenths of it by today (ten working days, the
    // plan's rest after today being 10 - expectedRatio days).
    CTask* Started(double value, double max, int expectedTenths)
    {
        CTask* task = AddTask(file_, L"作業");
        task->p = true;
        task->deg_min = 0;
        task->deg_max = max;
        task->deg = value;
        task->begin = Day(5, 11) - static_cast<double>(expectedTenths);
        task->end = task->begin + 9.0;
        task->begin_act = task->begin;
        doc_->ResetTaskCache();
        return task;
    }
    std::wstring Status(CTask* task, const std::wstring& format)
    {
        ToDoItemInfo info;
        info.Build(task, doc_.get(), nullptr);
        return info.FormatStatus(format);
    }
    CTask* file_ = nullptr;
};

} // namespace

TEST_F(ToDoItemInfoTest, ProgressAgainstTheExpectedValue)
{
    CTask* task = Started(3, 10, 5);
    ToDoItemInfo info;
    info.Build(task, doc_.get(), nullptr);
    ASSERT_TRUE(info.progress_ok);
    EXPECT_DOUBLE_EQ(info.expected_value, 5.0);
    struct Case {
        const wchar_t* token;
        const wchar_t* text;
    };
    const Case cases[] = {
        {L"[進捗/予定]", L"3/5"}, {L"[(進捗差)]", L"(-2)"}, {L"[進捗%]", L"30%"},        {L"[予定%]", L"50%"},
        {L"[進捗差%]", L"-19%"},  {L"[(進捗差%)]", L"(-19%)"}, {L"[進捗%/予定%]", L"30%/50%"}, {L"[状態]", L"遅延"},
        {L"[優先度]", L"B"},      {L"[予定日数]", L"10"},   {L"[進捗]/[終了値]/[開始値]", L"3/10/0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(info.FormatStatus(c.token), c.text) << QString::fromWCharArray(c.token).toStdString();
    EXPECT_EQ(info.FormatStatus(L"[予定開始日]"), L"24/05/06");
}

TEST_F(ToDoItemInfoTest, DifferencesRoundBySign)
{
    struct Case {
        double value;
        double max;
        int expectedTenths;
        const wchar_t* expected; // [予定]
        const wchar_t* difference;
        const wchar_t* inParentheses;
    };
    const Case cases[] = {
        {3, 7, 6, L"5", L"-2", L"(-2)"},  // expected 4.2, difference -1.2 rounds away from zero
        {6, 7, 6, L"5", L"+1", L"(+1)"},  // difference +1.8 truncates
        {5, 10, 5, L"5", L"±0", L""},     // no difference: no parentheses
        {4.5, 10, 5, L"5", L"-0.5", L"(-0.5)"}, // a fractional value: one decimal
    };
    for (const Case& c : cases) {
        CTask* task = Started(c.value, c.max, c.expectedTenths);
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Status(task, L"[予定]"), c.expected);
        EXPECT_EQ(Status(task, L"[進捗差]"), c.difference);
        EXPECT_EQ(Status(task, L"[(進捗差)]"), c.inParentheses);
    }
}

TEST_F(ToDoItemInfoTest, ValueTextHasOneDecimalButTheValueTokenKeepsItsDigits)
{
    CTask* task = Started(2.34, 10, 5);
    ToDoItemInfo info;
    info.Build(task, doc_.get(), nullptr);
    EXPECT_EQ(info.value_text, L"2.3");
    EXPECT_EQ(info.FormatStatus(L"[進捗]"), L"2.34");
    EXPECT_EQ(info.FormatStatus(L"[終了値]"), L"10");
}

TEST_F(ToDoItemInfoTest, UnstartedTasksFoldersAndPlainTemplates)
{
    CTask* waiting = AddTask(file_, L"未着手");
    waiting->deg = 4;
    waiting->begin = Day(5, 20);
    waiting->end = Day(5, 21);
    CTask* folder = AddTask(file_, L"フォルダ", true);
    doc_->ResetTaskCache();

    ToDoItemInfo info;
    info.Build(waiting, doc_.get(), L"[MM]/[DD]");
    EXPECT_TRUE(info.valid);
    EXPECT_FALSE(info.progress_ok);
    EXPECT_EQ(info.value_text, L"4");
    EXPECT_EQ(info.FormatStatus(L"[予定開始日]-[予定終了日] [進捗/予定]"), L"05/20-05/21 ");
    EXPECT_EQ(info.FormatStatus(L"固定の文字"), L"固定の文字");
    EXPECT_EQ(info.FormatStatus(L""), L"");

    info.Build(folder, doc_.get(), nullptr);
    EXPECT_EQ(info.state_word, L"");
    EXPECT_EQ(info.priority_text, L"");

    ToDoItemInfo empty;
    EXPECT_EQ(empty.FormatStatus(L"[状態]"), L"") << "a record not built gives nothing";
}
