/*
 * Checks the lookups between the numbers, keys and display names that filter conditions use. Names
 * of user columns come from the fake host's profile, with a built-in name as the fallback, while
 * the other lookups are fixed tables.
 */
#include "model/FilterNames.h"

#include "FilterConditionSupport.h"

#include <string>

namespace {

TEST_F(FilterConditionTest, TextTargetNamesFollowTheColumnSettings)
{
    // Target 4 is the first user column, so target n reads Column(n-3): target 7 takes the name of
    // Column04 and target 12 that of Column09.
    host_.profile[{L"Column01", L"Name"}] = L"Owner";
    host_.profile[{L"Column09", L"Name"}] = L"Ninth";
    host_.profile[{L"Column10", L"Name"}] = L"Tenth";
    // A name that is set but empty counts as not set, so target 6 shows its built-in name.
    host_.profile[{L"Column03", L"Name"}] = L"";
    const std::wstring longName(200, L'長');
    host_.profile[{L"Column04", L"Name"}] = longName;
    EXPECT_EQ(GetTextTargetName(0), L"名称");
    EXPECT_EQ(GetTextTargetName(3), L"ファイル");
    EXPECT_EQ(GetTextTargetName(4), L"Owner");
    EXPECT_EQ(GetTextTargetName(6), L"ユーザ定義３");
    EXPECT_EQ(GetTextTargetName(7), longName) << "no fixed buffer cuts a long name";
    EXPECT_EQ(GetTextTargetName(12), L"Ninth");
    EXPECT_EQ(GetTextTargetName(13), L"ユーザ定義１０");
    EXPECT_EQ(GetTextTargetName(14), L"");
    EXPECT_EQ(GetTextTargetName(-1), L"");
}

TEST(FilterNames, Tables)
{
    EXPECT_EQ(ConditionClassToType(L"timestamp"), 7);
    EXPECT_EQ(ConditionClassToType(L"Text"), 0);
    EXPECT_EQ(ConditionClassToType(L"base"), 0);
    EXPECT_EQ(GetTextTargetKey(12), L"u9");
    EXPECT_EQ(GetTextTargetKey(13), L"");
    EXPECT_EQ(GetTextTargetKey(14), L"");
    EXPECT_EQ(TextTargetFromKey(L"fi"), 3);
    // Keys are compared with case: "FI" is not "fi" and gives 4 instead of 3.
    EXPECT_EQ(TextTargetFromKey(L"FI"), 4);
    EXPECT_EQ(TextTargetFromKey(L""), 13);
    EXPECT_EQ(StateNameToIndex(L"日付未設定"), 4);
    EXPECT_EQ(StateNameToIndex(L"作業"), 0);
    EXPECT_EQ(PriorityNameToIndex(L"a"), 2);
    EXPECT_EQ(PriorityNameToIndex(L"A"), 1);
}

} // namespace
