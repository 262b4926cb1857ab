#include "panes/MiscPageRules.h"

#include "foundation/text/TextHelpers.h"

#include <gtest/gtest.h>

using namespace miscpage;

namespace {

// Builds a list the way the rules expect it, with interned names. Without a mode it inherits.
UserNameList Names(std::initializer_list<const wchar_t*> names, OwnerMode mode = kOwnerInherit)
{
    UserNameList list;
    for (const wchar_t* name : names)
        list.names.push_back(InternString(name));
    list.owner_mode = mode;
    return list;
}

std::vector<std::wstring> Texts(const UserNameList& list)
{
    // Copies the names into plain strings so that a whole list can be compared at once.
    return std::vector<std::wstring>(list.names.begin(), list.names.end());
}

} // namespace

TEST(MiscPageRules, TodoCyclesShownHiddenDefaultAndAFileNodeShownHidden)
{
    // task: shown -> hidden -> default -> shown
    EXPECT_EQ(NextTodoState(TodoBoxState(1), false), 0);
    EXPECT_EQ(NextTodoState(TodoBoxState(0), false), 2);
    EXPECT_EQ(NextTodoState(TodoBoxState(2), false), 1);
    // file node: shown -> hidden -> shown
    EXPECT_EQ(NextTodoState(TodoBoxState(1), true), 0);
    EXPECT_EQ(NextTodoState(TodoBoxState(0), true), 1);
    // A value outside 0 to 2 is shown as indeterminate.
    EXPECT_EQ(TodoBoxState(7), kIndeterminate);
}

TEST(MiscPageRules, AccessModesAndTheUsersFirstName)
{
    // The user has two names. Only the first, me, is ever added, but either one in a list counts
    // as the user being there.
    const UserNameList user = Names({L"me", L"team"});
    struct Case {
        const char* label;
        UserNameList list;
        OwnerMode mode;
        std::vector<std::wstring> names;
    };
    // Inherit and no restriction drop the names. Restricting reservation adds the user only to an
    // empty list, so {a} stays without me. Restricting editing needs the user in the list: {a, b}
    // becomes {me, a, b}, while {a, team} already qualifies.
    const Case cases[] = {
        {"inherit empties", Names({L"a"}, kOwnerRestrictEdit), kOwnerInherit, {}},
        {"no restriction empties", Names({L"a", L"me"}, kOwnerRestrictEdit), kOwnerNone, {}},
        {"generation: an empty list gets the user", Names({}), kOwnerRestrictReservation, {L"me"}},
        {"generation: a list is kept", Names({L"a"}), kOwnerRestrictReservation, {L"a"}},
        {"editing: the user goes in front", Names({L"a", L"b"}), kOwnerRestrictEdit, {L"me", L"a", L"b"}},
        {"editing: a list with a user's name is kept", Names({L"a", L"team"}), kOwnerRestrictEdit, {L"a", L"team"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const UserNameList out = ApplyAccessMode(c.list, c.mode, user);
        EXPECT_EQ(Texts(out), c.names);
        EXPECT_EQ(out.owner_mode, c.mode);
    }
}

TEST(MiscPageRules, EditingTheNamesLeavesARestrictedTaskUnrestricted)
{
    const UserNameList user = Names({L"me"});
    struct Case {
        const char* label;
        UserNameList edited;
        std::vector<std::wstring> names;
        OwnerMode mode;
    };
    // A restricted mode always ends as kOwnerNone here, with the user put in front if absent. This
    // differs from choosing a mode: with kOwnerRestrictReservation, {a} becomes {me, a} instead of
    // staying as it is. Without a restriction the mode is kept, and only an emptied inheriting
    // list gains the user.
    const Case cases[] = {
        {"mode 3 with others", Names({L"a"}, kOwnerRestrictEdit), {L"me", L"a"}, kOwnerNone},
        {"mode 3 with the user", Names({L"a", L"me"}, kOwnerRestrictEdit), {L"a", L"me"}, kOwnerNone},
        {"mode 2", Names({L"a"}, kOwnerRestrictReservation), {L"me", L"a"}, kOwnerNone},
        {"emptied list of a restricted task", Names({}, kOwnerRestrictEdit), {L"me"}, kOwnerNone},
        // Without a restriction an emptied list only gains the user.
        {"emptied list without a mode", Names({}, kOwnerInherit), {L"me"}, kOwnerInherit},
        {"names without a mode stay so", Names({L"a"}, kOwnerInherit), {L"a"}, kOwnerInherit},
        {"no restriction stays", Names({L"a"}, kOwnerNone), {L"a"}, kOwnerNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const UserNameList out = AfterPrivilegeEdit(c.edited, user);
        EXPECT_EQ(Texts(out), c.names);
        EXPECT_EQ(out.owner_mode, c.mode);
    }
    // Without user names an emptied list stays empty, unrestricted.
    const UserNameList out = AfterPrivilegeEdit(Names({}, kOwnerRestrictEdit), UserNameList());
    EXPECT_TRUE(out.names.empty());
    EXPECT_EQ(out.owner_mode, kOwnerNone);
}

TEST(MiscPageRules, InformationTexts)
{
    // Month, day and hour are written without a leading zero, minutes and seconds with two digits.
    EXPECT_EQ(FormatInfoTime(DateValue::FromDateTime(2024, 5, 10, 9, 5, 7)), L"2024年5月10日、9:05:07");
    EXPECT_EQ(FormatInfoTime(DateValue::Null()), L"");
    // A date value of 0.0 counts as no date, just like the null value.
    EXPECT_EQ(FormatInfoTime(DateValue(0.0)), L"");
    GUID one = GUID_NULL;
    // An id that is zero except for a final 1 gives an empty text too, the same as the null id.
    one.Data4[7] = 1;
    EXPECT_EQ(FormatInfoId(GUID_NULL), L"");
    EXPECT_EQ(FormatInfoId(one), L"");
    GUID id = GUID_NULL;
    id.Data1 = 0x12345678;
    EXPECT_EQ(FormatInfoId(id), L"12345678-0000-0000-0000-000000000000");
}

TEST(MiscPageRules, AutoDeleteLimits)
{
    EXPECT_EQ(AutoDeleteLimitText(0), L"削除しない");
    EXPECT_EQ(AutoDeleteLimitText(50), L"50");
    struct Case {
        int32_t limit;
        int index;
    };
    // The list starts with 0 for no deletion, then 10 at index 1, 50 at index 3 and 100 at index
    // 4. Limits that are not offered, such as 30 and -1, share index 5 with 2000.
    for (const Case& c : {Case{0, 0}, Case{10, 1}, Case{100, 4}, Case{2000, 5}, Case{30, 5}, Case{-1, 5}}) {
        SCOPED_TRACE(c.limit);
        EXPECT_EQ(AutoDeleteLimitIndex(c.limit), c.index);
    }
    EXPECT_EQ(AutoDeleteLimitAt(3), 50);
    // An index outside the list gives 10 rather than failing.
    EXPECT_EQ(AutoDeleteLimitAt(7), 10);
    EXPECT_EQ(AutoDeleteExplanation(2000), L"フォルダ内のタスク数が2000を超えた場合に\n古い完了タスクを削除します。");
    // The text for 10 has a part of its own about tasks made by the recurring task function, so
    // only that part is looked for.
    EXPECT_NE(AutoDeleteExplanation(10).find(L"定期タスク機能で作成された"), std::wstring::npos);
}
