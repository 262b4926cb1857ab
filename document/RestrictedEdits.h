// What the user is told when an owner restriction (CVornDoc::IsTaskRestricted)
// refuses an edit of a task or leaves tasks of a bulk edit unchanged: the
// texts and the one box that carries them.
#pragma once

#include <cstddef>
#include <string>

// The edit a restriction refused or left undone.
enum class RestrictedEdit {
    Rename, // a new name (F2)
    Delete, // into the recycle bin
    Move,   // by dragging, or the planned dates shifted
    Change, // the dates cleared
};

// "このタスクは編集が制限されているため、…できません。"
std::wstring RestrictedRefusalText(RestrictedEdit edit);
// "編集が制限されている <count> 件のタスクは…されませんでした。"
std::wstring RestrictedLeftAloneText(size_t count, RestrictedEdit edit);
// Shows the text in an information box (OK) through the program's services.
void TellRestricted(const std::wstring& text);
