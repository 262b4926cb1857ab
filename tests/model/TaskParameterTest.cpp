#include "model/TaskParameter.h"

#include "WorkCalendarSupport.h"

#include "foundation/text/Unicode.h"

#include <string>

namespace {

using TaskParameterTest = ProgressFixture;

std::string Text(const DateValue& d) { return d.IsNull() ? "null" : Utf8FromWide(FormatDateText(d)); }

} // namespace

TEST_F(TaskParameterTest, RecordOfATask)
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
