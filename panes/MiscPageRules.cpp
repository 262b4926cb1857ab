/*
 * Computes the misc page's states, owner lists and texts from plain values, keeping no state
 * between calls. The owner functions work on copies, so their inputs stay untouched, and differ in
 * when they call EnsurePrivilegeAccess and which mode they leave.
 */
#include "panes/MiscPageRules.h"

#include "foundation/text/Numbers.h"

#include <algorithm>

namespace miscpage {

int NextTodoState(int shown, bool fileNode)
{
    if (shown == kChecked)
        return 0;
    if (shown == kUnchecked)
        return fileNode ? 1 : 2;
    return 1;
}

int TodoBoxState(int todo)
{
    if (todo == 0)
        return kUnchecked;
    if (todo == 1)
        return kChecked;
    return kIndeterminate;
}

UserNameList ApplyAccessMode(const UserNameList& list, OwnerMode mode, const UserNameList& user)
{
    UserNameList copy = list;
    if (mode == kOwnerInherit || mode == kOwnerNone) {
        copy.names.clear();
    } else if (mode == kOwnerRestrictReservation) {
        if (copy.names.empty())
            EnsurePrivilegeAccess(&user, copy);
    } else {
        EnsurePrivilegeAccess(&user, copy);
    }
    copy.owner_mode = mode;
    return copy;
}

UserNameList AfterPrivilegeEdit(const UserNameList& edited, const UserNameList& user)
{
    UserNameList list = edited;
    const bool restricted =
        list.owner_mode == kOwnerRestrictReservation || list.owner_mode == kOwnerRestrictEdit;
    if (list.names.empty() || restricted)
        EnsurePrivilegeAccess(&user, list);
    // Names are tested again after the call: a kOwnerInherit list that has gained a name keeps its
    // mode, whereas a restricted one drops to kOwnerNone either way.
    if (list.names.empty() || restricted)
        list.owner_mode = kOwnerNone;
    return list;
}

bool OwnersDiffer(const UserNameList& a, const UserNameList& b)
{
    return a.owner_mode != b.owner_mode || PrivilegeListsDiffer(a, b);
}

std::wstring FormatInfoTime(const DateValue& date)
{
    if (!IsDateSet(date))
        return {};
    return WFormat(L"%d年%d月%d日、%d:%02d:%02d", date.GetYear(), date.GetMonth(), date.GetDay(), date.GetHour(),
                   date.GetMinute(), date.GetSecond());
}

std::wstring FormatInfoId(const GUID& id)
{
    GUID one = GUID_NULL;
    one.Data4[7] = 1;
    if (IsNullGuid(id) || id == one)
        return {};
    return GuidToWString(id);
}

std::wstring AutoDeleteLimitText(int32_t limit) { return limit == 0 ? L"削除しない" : WFormat(L"%d", limit); }

int AutoDeleteLimitIndex(int32_t limit)
{
    const auto it = std::find(kAutoDeleteLimits.begin(), kAutoDeleteLimits.end(), limit);
    // 5 is the place of 2000, so it must move with the list: an unlisted 30 gives 5.
    return it != kAutoDeleteLimits.end() ? static_cast<int>(it - kAutoDeleteLimits.begin()) : 5;
}

int32_t AutoDeleteLimitAt(int index)
{
    const int count = static_cast<int>(kAutoDeleteLimits.size());
    // The second modulo brings negative indexes into range: -1 gives -1 + 6 = 5, hence 2000, and 7
    // gives 1, hence 10.
    return kAutoDeleteLimits[static_cast<size_t>(((index % count) + count) % count)];
}

std::wstring AutoDeleteExplanation(int32_t limit)
{
    if (limit == 2000)
        return WFormat(L"フォルダ内のタスク数が%dを超えた場合に\n古い完了タスクを削除します。", limit);
    return WFormat(L"フォルダ内のタスク数が%dを超えた場合に\n定期タスク機能で作成された古い完了タスクを削除します。\n"
                   L"(ver5.9.4以降で作成されたタスクのみ削除対象)",
                   limit);
}

} // namespace miscpage
