#include "WorkCalendarFixture.h"

#include "foundation/text/Unicode.h"
#include "model/TaskParameter.h"

#include <string>

namespace {

const DateValue kNull = DateValue::Null();

class TaskProgressTest : public WorkCalendarTest {
protected:
    // A task with its own calendar of five-day weeks (no holidays).
    TaskPtr Plain(CTask* parent = nullptr)
    {
        TaskPtr t = Add(parent);
        auto own = std::make_shared<CCalendar>();
        own->AddRule(WeekdayRule(0, 0.0));
        own->AddRule(WeekdayRule(6, 0.0));
        t->calendar = own;
        return t;
    }
    TaskPtr Progress(DateValue begin, DateValue end, double deg, double min = 0.0, double max = 100.0,
                     CTask* parent = nullptr)
    {
        TaskPtr t = Plain(parent);
        t->begin = begin;
        t->end = end;
        t->p = true;
        t->deg = deg;
        t->deg_min = min;
        t->deg_max = max;
        return t;
    }
};

std::string Text(const DateValue& d) { return d.IsNull() ? "null" : Utf8FromWide(FormatDateText(d)); }

} // namespace

TEST_F(TaskProgressTest, ProgressAgainstThePlan)
{
    struct Case {
        const char* what;
        DateValue begin, end;
        double deg, min, max;
        bool p;
        bool computed;
        double actual, expectedPct, expectedValue;
    } cases[] = {
        // 1/5 and 1/8 to 1/10 lie before tomorrow: 4 of 10 working days.
        {"inside the plan", Ymd(2024, 1, 5), Ymd(2024, 1, 18), 30, 0, 100, true, true, 30, 40, 40},
        {"inside, other scale", Ymd(2024, 1, 5), Ymd(2024, 1, 18), 50, 20, 70, true, true, 60, 40, 40},
        {"before the plan", Ymd(2024, 1, 15), Ymd(2024, 1, 26), 30, 0, 100, true, true, 30, 0, 0},
        {"before the plan, start value", Ymd(2024, 1, 15), Ymd(2024, 1, 26), 30, 20, 120, true, true, 10, 0, 20},
        {"plan begins tomorrow", Ymd(2024, 1, 11), Ymd(2024, 1, 12), 30, 0, 100, true, true, 30, 0, 0},
        {"after the plan", Ymd(2024, 1, 2), Ymd(2024, 1, 9), 30, 0, 100, true, true, 30, 100, 100},
        {"plan ends today", Ymd(2024, 1, 8), Ymd(2024, 1, 10), 30, 0, 100, true, true, 30, 100, 100},
        {"no plan", kNull, kNull, 30, 0, 100, true, true, 30, 30, 30},
        {"p off", Ymd(2024, 1, 5), Ymd(2024, 1, 18), 30, 0, 100, false, false, -1, -1, -1},
        {"no scale", Ymd(2024, 1, 5), Ymd(2024, 1, 18), 30, 50, 50, true, false, -1, -1, -1},
    };
    for (const Case& c : cases) {
        TaskPtr t = Progress(c.begin, c.end, c.deg, c.min, c.max);
        t->p = c.p;
        double actual = -1, expectedPct = -1, value = -1, expectedValue = -1;
        EXPECT_EQ(t->GetProgress(actual, expectedPct, value, expectedValue), c.computed) << c.what;
        EXPECT_DOUBLE_EQ(value, c.deg) << c.what;
        EXPECT_NEAR(actual, c.actual, 1e-9) << c.what;
        EXPECT_NEAR(expectedPct, c.expectedPct, 1e-9) << c.what;
        EXPECT_NEAR(expectedValue, c.expectedValue, 1e-9) << c.what;
    }
}

TEST_F(TaskProgressTest, ParameterRecord)
{
    TaskPtr t = Progress(Ymd(2024, 1, 5), Ymd(2024, 1, 18), 30);
    t->begin_act = Ymd(2024, 1, 5);
    t->priority = -1;
    CTaskParameter r;
    r.count = 7;
    r.date3 = Ymd(2024, 1, 1);
    VornApp::ComputeTaskParameter(&r, t.get());
    EXPECT_EQ(r.state, 2); // started, behind the plan
    EXPECT_EQ(r.priority, -1);
    EXPECT_EQ(r.count, 0);
    EXPECT_TRUE(r.date3.IsNull());
    EXPECT_TRUE(r.p);
    EXPECT_TRUE(r.computed);
    EXPECT_EQ(Text(r.plan_begin), "2024/01/05");
    EXPECT_EQ(Text(r.plan_end), "2024/01/18");
    EXPECT_DOUBLE_EQ(r.plan_days, 10.0);
    EXPECT_DOUBLE_EQ(r.deg, 30.0);
    EXPECT_DOUBLE_EQ(r.deg_max, 100.0);
    EXPECT_NEAR(r.actual_pct, 30.0, 1e-9);
    EXPECT_NEAR(r.expected_pct, 40.0, 1e-9);
    EXPECT_NEAR(r.expected, 40.0, 1e-9);
    EXPECT_NEAR(r.value_diff, -10.0, 1e-9);
    EXPECT_NEAR(r.pct_diff, -10.0, 1e-9);

    // Waiting shows in the record's state.
    TaskPtr folder = Add();
    folder->folder = true;
    folder->relationship = 1;
    folder->priority = 2;
    TaskPtr first = Add(folder.get());
    TaskPtr second = Add(folder.get());
    second->begin = Ymd(2024, 1, 10);
    second->end = Ymd(2024, 1, 11);
    VornApp::ComputeTaskParameter(&r, second.get());
    EXPECT_EQ(r.state, 8);
    EXPECT_FALSE(r.computed);
    EXPECT_DOUBLE_EQ(r.value_diff, 0.0);
    EXPECT_DOUBLE_EQ(r.plan_days, 2.0);

    // A folder gets its priority and p only.
    folder->p = true;
    VornApp::ComputeTaskParameter(&r, folder.get());
    EXPECT_EQ(r.priority, 2);
    EXPECT_TRUE(r.p);
    EXPECT_EQ(r.state, 0);
    EXPECT_TRUE(r.plan_begin.IsNull());
    EXPECT_DOUBLE_EQ(r.deg_max, 0.0);

    VornApp::ComputeTaskParameter(nullptr, t.get()); // no effect, no crash
    r.priority = 5;
    VornApp::ComputeTaskParameter(&r, nullptr);
    EXPECT_EQ(r.priority, 5);
}

TEST_F(TaskProgressTest, FolderAverages)
{
    TaskPtr folder = Add();
    folder->folder = true;
    Progress(Ymd(2024, 1, 5), Ymd(2024, 1, 18), 30, 0, 100, folder.get()); // 30 / 40, open
    TaskPtr open = Plain(folder.get());                                      // 0 / 100, open
    TaskPtr done = Plain(folder.get());                                      // 100 / 100
    done->begin_act = Ymd(2024, 1, 2);
    done->end_act = Ymd(2024, 1, 3);
    TaskPtr sub = Add(folder.get());
    sub->folder = true;
    Progress(kNull, kNull, 50, 0, 100, sub.get()); // 50 / 50, open
    TaskPtr stopped = Plain(sub.get());            // 100 / 100
    stopped->stop = Ymd(2024, 1, 4);

    double actual = 0, expected = 0, values = 0, expectedValues = 0;
    int32_t count = 0, openCount = 0;
    ASSERT_TRUE(folder->GetFolderProgress(actual, expected, values, expectedValues, count, openCount));
    EXPECT_NEAR(actual, 56.0, 1e-9);
    EXPECT_NEAR(expected, 78.0, 1e-9);
    EXPECT_NEAR(values, 80.0, 1e-9);
    EXPECT_NEAR(expectedValues, 90.0, 1e-9);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(openCount, 3);

    std::wstring tip;
    EXPECT_TRUE(folder->GetTooltipText(tip));
    EXPECT_EQ(Utf8FromWide(tip), "進捗: 80.0 (-10.0)\r\n進捗率: 56%\r\nタスク数: 5 (3)");

    // Only tasks without figures: no value line, no open count once all end.
    TaskPtr plainFolder = Add();
    plainFolder->folder = true;
    TaskPtr a = Plain(plainFolder.get());
    a->stop = Ymd(2024, 1, 2);
    TaskPtr b = Plain(plainFolder.get());
    EXPECT_TRUE(plainFolder->GetTooltipText(tip));
    EXPECT_EQ(Utf8FromWide(tip), "進捗率: 50%\r\nタスク数: 2 (1)");
    b->stop = Ymd(2024, 1, 2);
    EXPECT_TRUE(plainFolder->GetTooltipText(tip));
    EXPECT_EQ(Utf8FromWide(tip), "進捗率: 100%\r\nタスク数: 2");

    TaskPtr empty = Add();
    empty->folder = true;
    Add(empty.get())->folder = true; // folders alone count nothing
    EXPECT_FALSE(empty->GetFolderProgress(actual, expected, values, expectedValues, count, openCount));
    EXPECT_FALSE(empty->GetTooltipText(tip));
    EXPECT_TRUE(tip.empty());
}

TEST_F(TaskProgressTest, ProgressLineDate)
{
    struct Case {
        const char* what;
        DateValue begin, end, endAct, stop;
        bool p;
        double deg, min, max;
        bool found;
        DateValue date;
    } cases[] = {
        {"60 % of ten days from Monday", Ymd(2024, 1, 15), Ymd(2024, 1, 26), kNull, kNull, true, 60, 0, 100, true,
         Ymd(2024, 1, 22)},
        {"60 % above a start value", Ymd(2024, 1, 15), Ymd(2024, 1, 26), kNull, kNull, true, 80, 20, 120, true,
         Ymd(2024, 1, 22)},
        {"nothing done yet", Ymd(2024, 1, 15), Ymd(2024, 1, 26), kNull, kNull, true, 0, 0, 100, true,
         Ymd(2024, 1, 15)},
        {"complete", Ymd(2024, 1, 15), Ymd(2024, 1, 26), kNull, kNull, true, 100, 0, 100, true, Ymd(2024, 1, 26)},
        {"finished, plan ended yesterday", Ymd(2024, 1, 2), Ymd(2024, 1, 9), Ymd(2024, 1, 9), kNull, true, 100, 0,
         100, false, Ymd(2024, 1, 10)},
        {"finished, plan ends today", Ymd(2024, 1, 2), Ymd(2024, 1, 10), Ymd(2024, 1, 9), kNull, false, 0, 0, 100,
         true, Ymd(2024, 1, 10)},
        {"finished, plan ends tomorrow", Ymd(2024, 1, 2), Ymd(2024, 1, 11), Ymd(2024, 1, 9), kNull, false, 0, 0, 100,
         true, Ymd(2024, 1, 11)},
        {"stopped", Ymd(2024, 1, 2), Ymd(2024, 1, 11), kNull, Ymd(2024, 1, 9), true, 10, 0, 100, false,
         Ymd(2024, 1, 10)},
        {"no plan", kNull, kNull, kNull, kNull, true, 10, 0, 100, false, Ymd(2024, 1, 10)},
        {"no figures, plan in the past", Ymd(2024, 1, 2), Ymd(2024, 1, 9), kNull, kNull, false, 0, 0, 100, true,
         Ymd(2024, 1, 2)},
        {"no figures, plan running", Ymd(2024, 1, 2), Ymd(2024, 1, 10), kNull, kNull, false, 0, 0, 100, false,
         Ymd(2024, 1, 10)},
        {"falling scale", Ymd(2024, 1, 2), Ymd(2024, 1, 9), kNull, kNull, true, 10, 100, 0, false, Ymd(2024, 1, 10)},
        {"plan longer than 1080 days", Ymd(2021, 1, 4), Ymd(2024, 1, 9), kNull, kNull, true, 10, 0, 100, false,
         Ymd(2024, 1, 10)},
        {"beyond the end value, past plan", Ymd(2024, 1, 2), Ymd(2024, 1, 9), kNull, kNull, true, 150, 0, 100, true,
         Ymd(2024, 1, 9)},
    };
    for (const Case& c : cases) {
        TaskPtr t = Progress(c.begin, c.end, c.deg, c.min, c.max);
        t->p = c.p;
        t->end_act = c.endAct;
        t->stop = c.stop;
        DateValue out;
        EXPECT_EQ(t->GetProgressDate(out), c.found) << c.what;
        EXPECT_EQ(Text(out), Text(c.date)) << c.what;
    }
    TaskPtr folder = Add();
    folder->folder = true;
    folder->begin = Ymd(2024, 1, 2);
    folder->end = Ymd(2024, 1, 3);
    DateValue out;
    EXPECT_FALSE(folder->GetProgressDate(out));
}

TEST_F(TaskProgressTest, TaskHoverText)
{
    struct Case {
        const char* what;
        DateValue begin, end, beginAct, endAct;
        bool p;
        double deg;
        const char* text;
    } cases[] = {
        {"nothing to say", kNull, kNull, kNull, kNull, false, 0, ""},
        {"running behind the plan", Ymd(2024, 1, 5), Ymd(2024, 1, 18), Ymd(2024, 1, 5), kNull, true, 30,
         "予定: 2024.1.5 - 2024.1.18 (10.0日) 残日数: 7.0日\r\n目標: 40.0 (10.0 値/日)\r\n"
         "進捗: 30.0 (-10.0)\r\n進捗率: 30% (-10%)"},
        {"ahead of the plan", Ymd(2024, 1, 5), Ymd(2024, 1, 18), Ymd(2024, 1, 5), kNull, true, 45,
         "予定: 2024.1.5 - 2024.1.18 (10.0日) 残日数: 7.0日\r\n目標: 40.0 (7.9 値/日)\r\n"
         "進捗: 45.0 (+5.0)\r\n進捗率: 45% (+5%)"},
        {"finished", Ymd(2024, 1, 9), Ymd(2024, 1, 9), Ymd(2024, 1, 9), Ymd(2024, 1, 11), false, 0,
         "実績: 2024.1.9 - 2024.1.11 (3.0日) 予定: 2024.1.9 "},
        {"finished in a day", kNull, kNull, Ymd(2024, 1, 9), Ymd(2024, 1, 9), false, 0, "実績: 2024.1.9 "},
        {"starts later", Ymd(2024, 1, 15), Ymd(2024, 1, 16), kNull, kNull, false, 0,
         "予定: 2024.1.15 - 2024.1.16 (2.0日) 開始予定日まで5日"},
        {"one day later", Ymd(2024, 1, 15), Ymd(2024, 1, 15), kNull, kNull, false, 0,
         "予定: 2024.1.15 予定日まで5日"},
        {"late start", Ymd(2024, 1, 8), Ymd(2024, 1, 11), kNull, kNull, false, 0,
         "予定: 2024.1.8 - 2024.1.11 (4.0日) 残日数: 2.0日"},
        {"plan passed", Ymd(2024, 1, 2), Ymd(2024, 1, 5), kNull, kNull, false, 0,
         "予定: 2024.1.2 - 2024.1.5 (4.0日) 残日数: 0.0日"},
        {"figures before the plan", Ymd(2024, 1, 15), Ymd(2024, 1, 19), kNull, kNull, true, 0,
         "予定: 2024.1.15 - 2024.1.19 (5.0日) 開始予定日まで5日\r\n目標: 20.0 値/日\r\n進捗: 0.0\r\n進捗率: 0%"},
        {"figures, no plan", kNull, kNull, kNull, kNull, true, 25, "進捗: 25.0\r\n進捗率: 25%"},
    };
    for (const Case& c : cases) {
        TaskPtr t = Progress(c.begin, c.end, c.deg);
        t->p = c.p;
        t->begin_act = c.beginAct;
        t->end_act = c.endAct;
        std::wstring tip = L"old";
        EXPECT_EQ(t->GetTooltipText(tip), *c.text != 0) << c.what;
        EXPECT_EQ(Utf8FromWide(tip), c.text) << c.what;
    }
}

TEST(TaskPriorityText, ParseAndFormat)
{
    struct Case {
        const wchar_t* text;
        bool ok;
        TaskPriority value;
    } cases[] = {
        {L"A", true, 1}, {L"a", true, 1}, {L"Ａ", true, 1}, {L"ａ", true, 1}, {L"B", true, 0},
        {L"ｂ", true, 0}, {L"C", true, -1}, {L"Ｃ", true, -1}, {L"d", true, -2}, {L"Ｄ", true, -2},
        {L"S", true, 2}, {L"Ｓ", true, 2}, {L"ｓ", true, 2}, {L"緊急", true, 2}, {L"AB", false, 9},
        {L"", false, 9}, {L"E", false, 9}, {L"緊", false, 9}, {L"緊急 ", false, 9}, {L"1", false, 9},
    };
    for (const Case& c : cases) {
        TaskPriority p = 9;
        EXPECT_EQ(ParsePriorityText(c.text, p), c.ok) << Utf8FromWide(c.text);
        EXPECT_EQ(p, c.value) << Utf8FromWide(c.text);
    }
    const std::pair<TaskPriority, const wchar_t*> forms[] = {{2, L"緊急"}, {1, L"A"}, {0, L"B"}, {-1, L"C"},
                                                             {-2, L"D"}, {3, L"B"},  {-3, L"B"}};
    for (const auto& [value, text] : forms)
        EXPECT_EQ(FormatPriorityText(value), text) << value;
}

TEST_F(TaskProgressTest, TaskWithoutCalendarUsesPlainDays)
{
    TaskPtr loose = CTask::Create(); // no file, no calendar anywhere
    loose->begin = Ymd(2024, 1, 6);  // a Saturday counts as a working day here
    loose->end = Ymd(2024, 1, 13);
    loose->p = true;
    loose->deg = 10;
    double actual = 0, expectedPct = 0, value = 0, expectedValue = 0;
    ASSERT_TRUE(loose->GetProgress(actual, expectedPct, value, expectedValue));
    EXPECT_NEAR(expectedPct, 62.5, 1e-9); // 5 of 8 days before tomorrow
    CTaskParameter r;
    VornApp::ComputeTaskParameter(&r, loose.get());
    EXPECT_EQ(r.state, 4);
    EXPECT_DOUBLE_EQ(r.plan_days, 8.0);
}
