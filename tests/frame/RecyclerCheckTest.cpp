/*
 * Checks how the age of the last recycler check is worked out from the profile's stored date and
 * when that makes a new check due, then how tasks below a bin are counted.
 */
#include "shell/frame/RecyclerCheck.h"

#include "foundation/settings/Profile.h"
#include "model/Task.h"

#include <gtest/gtest.h>

using namespace frame;

TEST(RecyclerCheck, DaysSinceTheStoredDateDecideTheCheck)
{
    const DateValue now = DateValue::FromDateTime(2025, 5, 10, 18, 0, 0);
    struct Case {
        std::wstring stored;
        int64_t days;
        bool due;
    };
    // Part days round up: from 05/03 to 05/10 18:00 is 7.75 days, giving 8. Ages 0 to 7 are not
    // due, while a date further ahead is. A missing or unreadable date counts from 2000/01/01,
    // 9261 days earlier.
    const Case cases[] = {
        {L"2025/05/03", 8, true},  {L"2025/05/04", 7, false}, {L"2025/05/10", 1, false},
        {L"2025/05/11", 0, false}, {L"2025/05/12", -1, true}, {L"", 9262, true},
        {L"kaputt", 9262, true},
    };
    for (const Case& c : cases) {
        CProfile profile;
        if (!c.stored.empty())
            profile.SetString(L"Recycler", L"SizeCheckDate", c.stored);
        const int64_t days = DaysSinceRecyclerCheck(profile, now);
        EXPECT_EQ(days, c.days) << c.stored.size();
        EXPECT_EQ(IsRecyclerCheckDue(days), c.due);
    }
    CProfile profile;
    StoreRecyclerCheckDate(profile, now);
    EXPECT_EQ(profile.GetString(L"Recycler", L"SizeCheckDate", L""), L"2025/05/10");
    // Only the date is stored, so the same moment already reads as 1, not 0.
    EXPECT_EQ(DaysSinceRecyclerCheck(profile, now), 1);
}

TEST(RecyclerCheck, EveryTaskBelowTheBinCounts)
{
    TaskPtr bin = CTask::Create(nullptr);
    EXPECT_EQ(CountDescendants(bin.get()), 0u);
    CTask* folder = CTask::Create(bin.get()).get();
    for (int i = 0; i < 3; ++i)
        CTask::Create(folder);
    CTask::Create(bin.get());
    // The folder, its three tasks and the later sibling make 5; the bin itself is not counted.
    EXPECT_EQ(CountDescendants(bin.get()), 5u);
    EXPECT_EQ(CountDescendants(nullptr), 0u);
}
