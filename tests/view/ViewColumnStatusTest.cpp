/*
 * Checks the two steps from a task's state to the word shown: ShownState may replace the state,
 * and StateText turns the number into a word, empty for numbers without one.
 */
#include "view/ViewColumnStatus.h"

#include <gtest/gtest.h>

TEST(ViewColumnStatus, WordsOfTheStates)
{
    struct Case {
        int state;
        const wchar_t* text;
    } cases[] = {{0, L""}, {1, L"遅延"}, {2, L"遅延"}, {3, L"進行"}, {4, L"遅延"}, {5, L"予定"}, {6, L""},
                 {7, L"待機"}, {8, L"待機"}, {9, L"中止"}, {10, L"完了"}, {11, L""}, {-1, L""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        EXPECT_EQ(CViewColumnStatus::StateText(c.state), c.text);
    }
}

TEST(ViewColumnStatus, WaitingTasksShowTheWaitingStates)
{
    // Only a second argument of 2 changes anything: 4 becomes 7, while 0 and 5 become 8. State 3
    // is kept.
    EXPECT_EQ(CViewColumnStatus::ShownState(4, 2), 7);
    EXPECT_EQ(CViewColumnStatus::ShownState(0, 2), 8);
    EXPECT_EQ(CViewColumnStatus::ShownState(5, 2), 8);
    EXPECT_EQ(CViewColumnStatus::ShownState(3, 2), 3);
    EXPECT_EQ(CViewColumnStatus::ShownState(4, 1), 4);
    EXPECT_EQ(CViewColumnStatus::ShownState(0, 0), 0);
}
