#include "model/MergeTaskInfo.h"

#include "model/Task.h"

#include "TaskMergeSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace mergetest;
using merge::MergeTaskInfo;

TEST(MergeTaskInfo, OlderVersion)
{
    struct Case {
        const char* what;
        const char* ourTime;
        int ourMs;
        const char* theirTime;
        int theirMs;
        bool ourTask;
        bool theirTask;
        bool older;
    } cases[] = {
        {"earlier and counter behind", "12:00:00", 5, "12:00:10", 7, true, true, true},
        {"later but counter behind", "12:00:10", 5, "12:00:00", 7, true, true, true},
        {"earlier but counter ahead", "12:00:00", 9, "12:00:10", 7, true, true, false},
        {"same counter, moment and record", "12:00:00", 5, "12:00:00", 5, true, true, false},
        {"same counter, moment behind", "12:00:00", 5, "12:00:10", 5, true, true, true},
        {"same counter, moment ahead", "12:00:10", 5, "12:00:00", 5, true, true, false},
        {"30 seconds apart: counter", "12:00:30", 5, "12:00:00", 7, true, true, true},
        {"31 seconds apart: moment", "12:00:31", 5, "12:00:00", 7, true, true, false},
        {"64 revisions apart: counter", "12:00:10", 5, "12:00:00", 69, true, true, true},
        {"65 revisions apart: moment", "12:00:10", 5, "12:00:00", 70, true, true, false},
        {"our deletion entry: moment", "12:00:10", 5, "12:00:00", 7, false, true, false},
        {"their deletion entry: moment", "12:00:00", 9, "12:00:10", 7, true, false, true},
    };
    for (const Case& c : cases) {
        TaskPtr ourTask = CTask::Create();
        TaskPtr theirTask = CTask::Create();
        ourTask->ms = c.ourMs;
        theirTask->ms = c.theirMs;
        MergeTaskInfo ours{GUID_NULL, c.ourTask ? ourTask.get() : nullptr, ParseTime(c.ourTime)};
        ourTask->mt = ours.mt;
        MergeTaskInfo theirs{GUID_NULL, c.theirTask ? theirTask.get() : nullptr, ParseTime(c.theirTime)};
        EXPECT_EQ(MergeTaskInfo::IsOlderThan(ours, theirs), c.older) << c.what;
        if (c.theirTask) {
            theirTask->mt = theirs.mt;
            EXPECT_EQ(MergeTaskInfo::IsOlderThanTask(ours, theirTask.get()), c.older) << c.what;
        }
    }
}

// Two versions of one revision changed in the same second: whichever side
// asks, the same one is the older.
TEST(MergeTaskInfo, OneRevisionInOneSecondIsDecidedTheSameWayOnBothSides)
{
    TaskPtr a = CTask::Create();
    TaskPtr b = CTask::Create();
    a->name = L"from a";
    b->name = L"from b";
    a->ms = b->ms = 4;
    a->mt = ParseTime("12:00:00");
    b->mt = a->mt + 0.3 / 86400.0;
    const MergeTaskInfo infoA{GUID_NULL, a.get(), a->mt};
    const MergeTaskInfo infoB{GUID_NULL, b.get(), b->mt};
    const bool aOlder = MergeTaskInfo::IsOlderThan(infoA, infoB);
    const bool bOlder = MergeTaskInfo::IsOlderThan(infoB, infoA);
    EXPECT_NE(aOlder, bOlder) << "exactly one of the two is older";
    EXPECT_EQ(MergeTaskInfo::IsOlderThanTask(infoA, b.get()), aOlder);
    EXPECT_EQ(MergeTaskInfo::IsOlderThanTask(infoB, a.get()), bOlder);
    EXPECT_EQ(merge::TaskRecordKey(*a) < merge::TaskRecordKey(*b), aOlder);
    // The same record on both sides: neither is older.
    b->name = a->name;
    b->mt = a->mt;
    const MergeTaskInfo same{GUID_NULL, b.get(), b->mt};
    EXPECT_FALSE(MergeTaskInfo::IsOlderThan(infoA, same));
    EXPECT_FALSE(MergeTaskInfo::IsOlderThan(same, infoA));
}

} // namespace
