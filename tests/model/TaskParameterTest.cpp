/*
 * Fills a CTaskParameter record from tasks and a folder and checks its fields. One record is used
 * for all the calls in turn, so the expectations also show that values of the previous task do not
 * linger. The order of the calls therefore matters.
 */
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
    // Preset so that the zero count and the null date3 below prove a reset, not just untouched
    // defaults.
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
    // Four of the plan's ten working days, 1/5 and 1/8 to 1/10, have gone: 40 expected against 30
    // reached gives the -10 below.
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
    // The record still held state 8 from the call before.
    EXPECT_EQ(r.state, 0);
    EXPECT_TRUE(r.plan_begin.IsNull());
    EXPECT_DOUBLE_EQ(r.deg_max, 0.0);

    VornApp::ComputeTaskParameter(nullptr, t.get()); // no effect, no crash
    // A marker unlike the 2 of the folder: a null task must leave the record as it is.
    r.priority = 5;
    VornApp::ComputeTaskParameter(&r, nullptr);
    EXPECT_EQ(r.priority, 5);
}
