#include "tests/document/DocumentTestSupport.h"

#include "model/TaskParameter.h"

namespace {

// Today is 2024-05-10 by the fixture's clock; a calendar without rules
// counts every day as one working day.
class VornDocParametersTest : public VornDocTest {
protected:
    void SetUp() override
    {
        VornDocTest::SetUp();
        file_ = AddFile(L"A");
        folder_ = AddTask(file_, L"folder", true);
        doc_->ResetTaskCache();
    }
    // A task with a ten-day plan from `first` (May) and progress values.
    CTask* Planned(CTask* parent, int first, bool p, double deg)
    {
        CTask* task = AddTask(parent, L"t");
        task->begin = DateValue::FromDate(2024, 5, first);
        task->end = DateValue::FromDate(2024, 5, first + 9);
        task->p = p;
        task->deg = deg;
        return task;
    }

    CTask* file_ = nullptr;
    CTask* folder_ = nullptr;
};

TEST_F(VornDocParametersTest, AFolderSumsTheProgressOfItsChildren)
{
    // Plans of ten days; by today 4 and 5 of them have passed: the plan
    // expects 40 and 50.
    CTask* a = Planned(folder_, 7, true, 30);
    CTask* b = Planned(folder_, 6, true, 50);
    const CTaskParameter* ra = doc_->GetTaskParameter(a);
    ASSERT_TRUE(ra);
    ASSERT_DOUBLE_EQ(ra->expected, 40);
    ASSERT_DOUBLE_EQ(doc_->GetTaskParameter(b)->expected, 50);
    doc_->ResetTaskCache();

    const CTaskParameter* r = doc_->GetTaskParameter(folder_);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->p);
    EXPECT_DOUBLE_EQ(r->deg, 80);
    EXPECT_DOUBLE_EQ(r->deg_min, 0);
    EXPECT_DOUBLE_EQ(r->deg_max, 200);
    EXPECT_DOUBLE_EQ(r->expected, 90);
    EXPECT_DOUBLE_EQ(r->actual_pct, 40);
    EXPECT_DOUBLE_EQ(r->expected_pct, 45);
    EXPECT_DOUBLE_EQ(r->value_diff, -10);
    EXPECT_DOUBLE_EQ(r->pct_diff, -5);
    EXPECT_DOUBLE_EQ(r->plan_days, 20);
    // A folder's own state, plan and computed mark stay reset.
    EXPECT_FALSE(r->computed);
    EXPECT_EQ(r->state, 0);
    EXPECT_TRUE(r->plan_begin.IsNull());
    // The children's records were cached on the way.
    EXPECT_EQ(doc_->parameter_cache.Count(), 3u);
    EXPECT_EQ(doc_->GetTaskParameter(a), doc_->parameter_cache.Find(a));
}

TEST_F(VornDocParametersTest, WithoutProgressChildrenAFolderStillSumsPlanDays)
{
    Planned(folder_, 1, false, 30);
    Planned(folder_, 11, false, 0);
    CTask* inner = AddTask(folder_, L"inner", true);
    Planned(inner, 20, false, 0);
    const CTaskParameter* r = doc_->GetTaskParameter(folder_);
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->p);
    EXPECT_DOUBLE_EQ(r->deg, 0);
    EXPECT_DOUBLE_EQ(r->deg_max, 0);
    EXPECT_DOUBLE_EQ(r->actual_pct, 0);
    EXPECT_DOUBLE_EQ(r->plan_days, 30);
    EXPECT_DOUBLE_EQ(doc_->GetTaskParameter(inner)->plan_days, 10);
}

TEST_F(VornDocParametersTest, ProgressReachesUpThroughNestedFolders)
{
    CTask* inner = AddTask(folder_, L"inner", true);
    Planned(inner, 7, true, 30);
    Planned(folder_, 6, true, 50);
    const CTaskParameter* r = doc_->GetTaskParameter(file_);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->p);
    EXPECT_DOUBLE_EQ(r->deg, 80);
    EXPECT_DOUBLE_EQ(r->expected, 90);
    EXPECT_DOUBLE_EQ(r->pct_diff, -5);
}

TEST_F(VornDocParametersTest, RecordsAreCachedUntilTheCachesReset)
{
    CTask* task = Planned(folder_, 7, true, 30);
    EXPECT_EQ(doc_->GetTaskParameter(nullptr), nullptr);
    const CTaskParameter* first = doc_->GetTaskParameter(task);
    task->deg = 60;
    EXPECT_EQ(doc_->GetTaskParameter(task), first);
    EXPECT_DOUBLE_EQ(first->deg, 30);
    // The display templates reach the same record through the model host.
    EXPECT_EQ(GetModelHost()->GetTaskParameter(task), first);

    doc_->ResetTaskCache();
    EXPECT_TRUE(doc_->parameter_cache.IsEmpty());
    doc_->SelectTask(task);
    const CTaskParameter* fresh = doc_->GetTaskParameter(nullptr);
    ASSERT_TRUE(fresh);
    EXPECT_DOUBLE_EQ(fresh->deg, 60);
}

} // namespace
