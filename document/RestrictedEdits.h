// What the user is told when an owner restriction (CVornDoc::IsTaskRestricted)
// refuses an edit of a task or folder or leaves tasks of a bulk edit
// unchanged: the edits, what a refusal names, the texts and the one box that
// carries them.
#pragma once

#include <cstddef>
#include <string>

class CTask;

// The edit a restriction refused or left undone.
enum class RestrictedEdit {
    Rename, // a new name (F2)
    Delete, // into the recycle bin
    Move,   // by dragging or the move keys, or the planned dates shifted
    Change, // the dates cleared or set
    Cut,    // copied and deleted
    Paste,  // tasks pasted into a folder
    Add,    // a new task or folder made in a folder
    Sort,   // the children of a folder reordered (the sorts, 順序反転)
};

// What an owner restriction keeps from the user.
enum class RestrictedPart {
    None,
    Task,     // the task (or folder) itself
    Folder,   // the folder that would take, lose or reorder tasks
    Contents, // a task below the folder, which is itself free
};

// Why a change is refused: the part and the task or folder it names (the
// task itself for Task, the restricted folder for Folder, the folder that
// holds the restricted task for Contents). False when nothing refuses.
struct RestrictedRefusal {
    RestrictedPart part = RestrictedPart::None;
    const CTask* node = nullptr;
    explicit operator bool() const { return part != RestrictedPart::None; }
};

// "このタスクは編集が制限されているため、…できません。"
std::wstring RestrictedRefusalText(RestrictedEdit edit);
// The refusal's text: the one above for the task itself (a folder too);
// "フォルダ「<name>」は編集が制限されているため、…できません。" for
// a restricted folder; "フォルダ「<name>」には編集が制限されているタスクが含まれているため、…できません。"
// for the contents. Empty for no refusal.
std::wstring RestrictedRefusalText(const RestrictedRefusal& refusal, RestrictedEdit edit);
// "編集が制限されている <count> 件のタスクは…されませんでした。"
std::wstring RestrictedLeftAloneText(size_t count, RestrictedEdit edit);
// "編集が制限されているタスクを含む <count> 件のフォルダは…されませんでした。"
std::wstring RestrictedContentsLeftAloneText(size_t count, RestrictedEdit edit);
// Shows the text in an information box (OK) through the program's services.
void TellRestricted(const std::wstring& text);
// Tells the refusal's text when there is a refusal; true when it did.
bool TellIfRestricted(const RestrictedRefusal& refusal, RestrictedEdit edit);
