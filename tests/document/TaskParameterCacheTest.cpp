/*
 * Checks a table that maps tasks to parameter records: callers may keep a record's pointer while
 * more tasks are added, and an unknown or null task finds nothing.
 */
#include "document/TaskParameterCache.h"

#include "model/Task.h"

#include <gtest/gtest.h>

namespace {

TEST(TaskParameterCache, RecordsAreFoundAndStayPutWhileTheTableGrows)
{
    std::vector<TaskPtr> tasks;
    for (int i = 0; i < 5000; ++i)
        tasks.push_back(CTask::Create());
    TaskParameterCache cache;
    EXPECT_EQ(cache.Find(tasks[0].get()), nullptr);
    // Pointers taken early are compared after all 5000 additions, so a table that moved its
    // records while growing would fail here.
    std::vector<CTaskParameter*> records;
    for (size_t i = 0; i < tasks.size(); ++i) {
        CTaskParameter* record = cache.Add(tasks[i].get());
        ASSERT_NE(record, nullptr);
        EXPECT_FALSE(record->p);
        EXPECT_EQ(record->plan_days, 0.0);
        // A different value in each record shows up two tasks sharing one.
        record->plan_days = static_cast<double>(i);
        records.push_back(record);
    }
    EXPECT_EQ(cache.Count(), tasks.size());
    for (size_t i = 0; i < tasks.size(); ++i) {
        ASSERT_EQ(cache.Find(tasks[i].get()), records[i]) << i;
        EXPECT_EQ(records[i]->plan_days, static_cast<double>(i));
    }
    TaskPtr stranger = CTask::Create();
    EXPECT_EQ(cache.Find(stranger.get()), nullptr);
    EXPECT_EQ(cache.Find(nullptr), nullptr);

    cache.Clear();
    EXPECT_TRUE(cache.IsEmpty());
    EXPECT_EQ(cache.Find(tasks[0].get()), nullptr);
    // Reserving room after a clear must not bring old entries back; the kept pointers are not used
    // from here on.
    cache.Reserve(100);
    EXPECT_EQ(cache.Find(tasks[0].get()), nullptr);
    CTaskParameter* again = cache.Add(tasks[0].get());
    EXPECT_EQ(again->plan_days, 0.0);
    EXPECT_EQ(cache.Find(tasks[0].get()), again);
}

} // namespace
