// The misc page's rules without its widgets: the To-Do state a click on its
// box gives, the owner list and mode an access-mode choice or a privilege
// edit leaves, the information texts, and the auto-delete limits of the
// recurring-task group.
#pragma once

#include "foundation/base/DateValue.h"
#include "foundation/base/Guid.h"
#include "model/UserNameList.h"

#include <array>
#include <cstdint>
#include <string>

namespace miscpage {

// The state a box shows: 0 unchecked, 1 checked, 2 indeterminate.
inline constexpr int kUnchecked = 0;
inline constexpr int kChecked = 1;
inline constexpr int kIndeterminate = 2;

// The task's To-Do state (0 hidden, 1 shown, 2 default) after a click on a
// box that showed `shown`: checked hides; unchecked shows a file node and
// gives any other task the default; indeterminate shows.
int NextTodoState(int shown, bool fileNode);
// The box of a To-Do state: 0 unchecked, 1 checked, anything else
// indeterminate.
int TodoBoxState(int todo);

// The owner list after choosing access mode `mode` (0 to 3) for `list`:
// 0 and 1 empty the names; 2 puts the user's first name in when the list is
// empty; 3 puts it in front when the list holds none of the user's names.
UserNameList ApplyAccessMode(const UserNameList& list, OwnerMode mode, const UserNameList& user);
// The owner list after the privilege dialog gave `edited` (its mode the
// task's): an empty list, or one of mode 2 or 3, gets the user's first name
// when it holds none of the user's names; an empty list or mode 2 or 3 then
// becomes mode 1, so editing the names always leaves the task unrestricted.
UserNameList AfterPrivilegeEdit(const UserNameList& edited, const UserNameList& user);
// True when names or mode differ.
bool OwnersDiffer(const UserNameList& a, const UserNameList& b);

// "%d年%d月%d日、%d:%02d:%02d" (a part that cannot be had is -1); empty for a
// date that is not set.
std::wstring FormatInfoTime(const DateValue& date);
// The id as 36 lower-case characters with dashes; empty for the null id and
// for {00000000-0000-0000-0000-000000000001}.
std::wstring FormatInfoId(const GUID& id);

// The auto-delete limits in the order of their list; 0 deletes nothing.
inline constexpr std::array<int32_t, 6> kAutoDeleteLimits = {0, 10, 20, 50, 100, 2000};
// "削除しない" for 0, else the number.
std::wstring AutoDeleteLimitText(int32_t limit);
// The list index of a limit; a limit not in the list gives the index of
// 2000.
int AutoDeleteLimitIndex(int32_t limit);
// The limit of a list index (taken modulo 6).
int32_t AutoDeleteLimitAt(int index);
// The explanation shown when a limit other than 0 is chosen.
std::wstring AutoDeleteExplanation(int32_t limit);

} // namespace miscpage
