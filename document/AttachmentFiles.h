// Attaching files to tasks and the working copies through which the user
// opens attachments: the copy in the working copies' folder (a private
// folder of this user that lasts across logouts), opening it with the desktop's program, and writing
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

// With `checkOnly`: whether the working copy handed out for any attachment
// of the task (GetAttachmentTempPath) holds other content than was handed
// out (its size or SHA-1 differ; for a record without digest, also a
// modification time later than `fm`); nothing changes. Otherwise every
// such working copy is stored as a new attachment that keeps the old one's
// origin (so the same working copy stays the attachment's), the old record
// removed only once the new file is stored; true when any was written back.
// A working copy that cannot be read asks whether to retry, once per call
// (never with `quiet`). With `quiet`, a write-back that failed is not tried
// again until the working copy changes once more. Traced.
//
// Cheap enough for every idle pass: a working copy is hashed only when its
// size, times or inode changed since the last look.
bool UpdateAttachmentFiles(CTask* task, bool checkOnly, bool quiet);

// Makes the working copy of the task's attachment at the index and records
// it as handed out to the task (WorkingCopyRegister): a copy of the stored
// file, writable, with the record's `fm` as modification and access time,
// in a private folder of its own in the working copies' folder (mode 0700),
// beside an empty notice file that tells the folder is temporary; the index
// names the bytes before they are written, and a copy there that holds no
// edit goes first, so that a crash never leaves bytes taken for an edit. A
// working copy already handed out to the task whose content differs from
// what was handed out (edits not yet written back) is kept as it is. `path`
// receives the working copy's path when it is known. False when the stored
// file is missing or a step fails (errno tells why).
bool MakeAttachmentWorkingCopy(CTask* task, int index, std::wstring& path);

// Makes the working copy and opens it with the desktop's program through the
// document host; each failure shows its error box. True when opened. With
// `watch` the opened copy is handed to the document's attachment watchdog,
// which writes it back whenever it changes; the caller decides (the setting
// [File] "AutoUpdateAttachmentFile", a task that is not read-only).
bool OpenAttachmentWorkingCopy(CTask* task, int index, bool watch);

} // namespace VornApp

// The name of the empty notice file beside each working copy.
inline constexpr wchar_t kWorkingCopyNotice[] = L"【一時フォルダ】このフォルダ内のファイルは自動的に削除されます";
