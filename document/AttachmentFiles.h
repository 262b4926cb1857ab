// Attaching files to tasks and the working copies through which the user
// opens attachments: the copy in the one-time temporary folder (a private
// folder of this user), opening it with the desktop's program, and writing
// changed working copies back into the store.
//
// All of it runs on the UI thread; it reads and changes the document's tasks
// but never commits: the caller notes the task first and commits once.
#pragma once

#include <string>

class CTask;

namespace VornApp {

// Attaches the file to the task: false without a message when the document
// refuses attachments for the task (CVornDoc::CanAttachFile). With
// `replaceSameName`, and when exactly one attachment carries the file's name
// (letter case ignored), that attachment is replaced and its origin kept.
// The task may hold kMaxAttachments (one more while replacing). The task is
// noted, the file stored, and only then the replaced record removed and the
// new one added, so a failure leaves the task's attachments as they were.
// Failures show the attachment error box (with the stored path when known,
// else the source path) and give false.
bool AddAttachmentFile(const std::wstring& path, bool replaceSameName, CTask* task);

// With `checkOnly`: whether the working copy of any attachment of the task
// holds other content than the attachment (its size or SHA-1 differ; for a
// record without digest, a modification time later than `fm`); nothing
// changes. Otherwise every such working copy is stored as a new attachment
// that keeps the old one's origin (so the same working copy stays watched),
// the old record removed only once the new file is stored; true when any was
// written back. A working copy that cannot be read asks whether to retry,
// once per call (never with `quiet`). With `quiet`, a write-back that failed
// is not tried again until the working copy changes once more. Traced.
//
// Cheap enough for every idle pass: a working copy is hashed only when its
// size, times or inode changed since the last look.
bool UpdateAttachmentFiles(CTask* task, bool checkOnly, bool quiet);

// Makes the working copy of the task's attachment at the index, at the place
// of the task's file (GetAttachmentTempPath; folders made private, mode
// 0700): a copy of the stored file, writable, with the record's `fm` as
// modification and access time, beside an empty notice file that tells the
// folder is temporary. A working copy whose content differs from the
// attachment (edits not yet written back) is kept as it is. `path` receives
// the working copy's path when it is known. False when the stored file is
// missing or a step fails (errno tells why).
bool MakeAttachmentWorkingCopy(CTask* task, int index, std::wstring& path);

// Makes the working copy and opens it with the desktop's program through the
// document host; each failure shows its error box. True when opened. With
// `watch` the opened copy is handed to the document's attachment watchdog,
// which writes it back whenever it changes; the caller decides (the setting
// [File] "AutoUpdateAttachmentFile", a task that is not read-only).
bool OpenAttachmentWorkingCopy(CTask* task, int index, bool watch);

// The task file at `fromPath` is at `toPath` now while it stays open (Save
// As): its working copies go with it, so that edits not yet written back
// are found through the file's new path and never through the old one. The
// folder of the old path's TaskFileWorkingKey in the one-time folder is
// renamed to the new path's key, inside the open one-time folder and never
// following a link. When something is at the new place already, nothing
// there is replaced: each attachment's folder goes in where its name is
// free, and what is left of the old folder is set aside under a name that
// no task file's key takes. True when nothing is left at the old place
// (also when there was nothing to move, or both paths give one key); false
// when the old folder could not be moved or set aside (errno tells why).
bool MoveAttachmentWorkingCopies(const std::wstring& fromPath, const std::wstring& toPath);

} // namespace VornApp

// The name of the empty notice file beside each working copy.
inline constexpr wchar_t kWorkingCopyNotice[] = L"【一時フォルダ】このフォルダ内のファイルは自動的に削除されます";
