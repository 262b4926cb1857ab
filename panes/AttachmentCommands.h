// The commands of the attachment list, free of widgets: adding files (by
// the file dialog or by dropping them), deleting, opening working copies,
// queueing transfers, writing edited working copies back, and the copies
// a drag out of the list offers. They work on the document's first selected
// task, check the rights themselves (whatever the list's state), commit
// once per command and announce the change to the main window (no sender,
// hint -1).
#pragma once

#include <string>
#include <vector>

class CTask;
class CVornDoc;

namespace attach {

// Commands of the list's context menu.
inline constexpr int kIdAttachAdd = 33051;
inline constexpr int kIdAttachDelete = 33036;
inline constexpr int kIdAttachUpload = 33049;
inline constexpr int kIdAttachDownload = 33050;
inline constexpr int kIdAttachWriteBack = 33129;

// The caption and text of the replace question.
extern const wchar_t* const kReplaceCaption;
extern const wchar_t* const kReplaceQuestion;

// Asks the replace question (Yes and No, question icon); true for Yes.
bool AskReplace();

// Whether files may be attached to the task now (CanAttachFile); false
// without a task.
bool CanEdit(CVornDoc& doc, CTask* task);

// Before the file dialog opens: false, silently, when the task may take no
// files; false after the count error when it holds kMaxAttachments.
bool MayChooseFiles(CVornDoc& doc, CTask* task);
// The files the dialog chose: the replace question once when one of them
// carries the name of an attachment, then every file while the task holds
// fewer than the limit; a failure does not stop the walk. Commits when
// anything was added; a note left by failures alone is dropped. Returns
// the number added.
int AddFiles(CVornDoc& doc, CTask* task, const std::vector<std::wstring>& paths);
// Dropped files go to the first selected task: the replace question once
// when one of them carries an attachment's name, then the files in order
// until the first failure. Commits when anything was added. Returns the
// number added.
int AddDroppedFiles(CVornDoc& doc, const std::vector<std::wstring>& paths);

// Removes the attachments at the rows (stored files stay for the file's
// optimisation) as one change; nothing for a task that may not take files.
// True when any was removed.
bool DeleteAttachments(CVornDoc& doc, CTask* task, const std::vector<int>& rows);

// Opens the working copy of each row; watched by the document when [File]
// "AutoUpdateAttachmentFile" is on and the task is not read-only. Returns
// the number opened.
int OpenAttachments(CVornDoc& doc, CTask* task, const std::vector<int>& rows);

// Queues the upload or the download (forced) of each row.
void RequestTransfers(CVornDoc& doc, CTask* task, const std::vector<int>& rows, bool upload);

// A working copy of the task holds edits not yet written back (the menu's
// availability); false for a read-only task.
bool CanWriteBack(CVornDoc& doc, CTask* task);
// Writes back the changed working copies of every selected task that is
// neither read-only nor in the recycle bin, as one change. True when any
// was written.
bool WriteBackSelected(CVornDoc& doc);

// The copy of a stored attachment that a drag offers, in the one-time
// folder (the attachment id as folder, the name as file; folders private):
// made from the stored file on every drag (an earlier copy, which the
// program that took it may have changed, is replaced whole); writable, with
// the record's modification time. False when the stored file is missing or
// a step fails; `path` then empty.
bool MakeDragCopy(CTask* task, int index, std::wstring& path);
// MakeDragCopy of each row, the paths of those that could be made.
std::vector<std::wstring> MakeDragCopies(CTask* task, const std::vector<int>& rows);

} // namespace attach
