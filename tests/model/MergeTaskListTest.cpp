/*
 * Builds a merge list from a small task tree with two deletion entries, then checks the order of
 * its records, lookup by id, and the cursor that Current reads and Next moves.
 */
#include "model/MergeTaskList.h"

#include "TaskMergeSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace mergetest;

TEST_F(MergeTest, TaskListRecordsAndCursor)
{
    Copy c = MakeCopy("F{T1,T2}", "T1@10:00,D@11:00", At(12, 0));
    merge::MergeTaskList list;
    list.Build(c.root.get(), c.info);
    ASSERT_EQ(list.Size(), 5u); // root, F, T1, T2, the deletion of D
    EXPECT_EQ(list.Current()->task, c.root.get());
    EXPECT_EQ(list.Next()->task->name, L"F");
    EXPECT_EQ(list.Find(IdOf("T1"))->task->name, L"T1") << "a live task hides its deletion entry";
    auto d = list.Find(IdOf("D"));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->task, nullptr);
    EXPECT_EQ(d->mt, At(11, 0));
    list.Next();
    list.Next();
    // The cursor stood on F, and two steps took it over T1 and T2, so deletion entries come after
    // the tasks. The Find calls in between did not move it.
    EXPECT_EQ(list.Next(), d);
    EXPECT_EQ(list.Next(), nullptr);
    EXPECT_EQ(list.Next(), nullptr);
    EXPECT_EQ(list.Find(IdOf("nothing")), nullptr);

    merge::MergeTaskInfo fresh;
    EXPECT_TRUE(IsNullGuid(fresh.id));
    EXPECT_TRUE(fresh.mt.IsNull());
    EXPECT_FALSE(merge::MergeTaskInfo::IsOlderThanTask(*list.Find(IdOf("T1")), nullptr));
}

} // namespace
