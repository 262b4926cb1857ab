// Where attachments lie: the attachment folder of a task's file, the stored
// copy of each attachment (one folder per attachment id), and the working
// copy that the user opens, in the program's one-time temporary folder.
//
// Attachment names come from task files that other people write, so a name
// is used in a path only when it is one plain path component
// (IsSafeAttachmentName, foundation/io/Paths.h); every function here that builds a path from a
// record refuses other names and checks that the path stays inside its
// folder. The functions touch no file. UI thread (they read the document).
#pragma once

#include "foundation/base/Guid.h"
#include "foundation/io/Paths.h"

#include <string>
#include <string_view>

class CTask;
struct AttachmentInfo;

// The eight lower-case Base32 characters that name the working-copy folder of
// an attachment inside its file's folder: CRC-32 (no final inversion) over
// the task id and the origin, four bytes little-endian, then the origin's
// last byte.
std::wstring AttachmentWorkingCopyKey(const GUID& taskId, const GUID& origin);

// The sixteen lower-case Base32 characters that name the folder of one task
// file's working copies: the first ten bytes of the SHA-1 of the file's path
// made absolute and normalised (NormalizeAbsolutePath), as UTF-8. A copy of
// a file (saved under another name, or copied by hand with the same ids)
// lies elsewhere, so it never shares the original's working copies; two
// spellings of one path give one key. Empty for an empty path.
std::wstring TaskFileWorkingKey(const std::wstring& taskFilePath);

namespace VornApp {

// The attachment folder of the task's file (ends with "/"): for a task in the
// recycle bin the temporary folder + "recycler(attachment)/", otherwise the
// task file's folder + its title + "(attachment)/". The path is emptied
// first; false, with an empty path, without a task or document, or when the
// file has no path (it was never saved).
bool GetAttachmentFolder(std::wstring& path, const CTask* task);
// The attachment folder of the task file at the path: its folder + its
// title + "(attachment)/"; empty for an empty path.
std::wstring AttachmentFolderOfFile(const std::wstring& taskFilePath);
// The stored copy: the attachment folder + the id as dashed lower-case text +
// "/" + name. False, with an empty path, without a record or folder, or for a
// name that IsSafeAttachmentName refuses.
bool GetAttachmentPath(std::wstring& path, const CTask* task, const AttachmentInfo* record);
// The stored copy of the attachment in the given attachment folder (one of
// the above, ending with "/"): the folder + the id as dashed lower-case text
// + "/" + name. False, with an empty path, for an empty folder, without a
// record, or for a name that IsSafeAttachmentName refuses.
bool GetStoredAttachmentPath(std::wstring& path, const std::wstring& folder, const AttachmentInfo* record);
// GetAttachmentPath for the task's attachment at the index; false outside the
// list.
bool GetAttachmentPathAt(std::wstring& path, const CTask* task, int index);
// The working copy of the attachment at the index: the one-time temporary
// folder + TaskFileWorkingKey of the task's file (for a task in the recycle
// bin, of the bin's own file) + "/" + AttachmentWorkingCopyKey + "/" + name.
// A working copy thus belongs to one task file: an edit made through one
// file is never found through another that holds the same attachment, and
// a file saved under a new name takes its working copies along
// (MoveAttachmentWorkingCopies, AttachmentFiles.h). A
// copy that an earlier version placed by the attachment's key alone (the
// one-time folder + the eight characters + "/" + name) is never looked at.
// False, with an empty path, without a task or document, when the file has
// no path, outside the list, for an unsafe name, or while the one-time
// folder is not set. Creates nothing.
bool GetAttachmentTempPath(std::wstring& path, const CTask* task, int index);
// True when exactly one attachment of the task carries the path's file name
// (letter case ignored).
bool HasAttachmentName(const std::wstring& path, const CTask* task);

} // namespace VornApp
