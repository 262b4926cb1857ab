// Where attachments lie: the attachment folder of a task's file, the stored
// copy of each attachment (one folder per attachment id), and the working
// copy that the user opens, in the program's working copies' folder.
//
// Attachment names come from task files that other people write, so a name
// is used in a path only when it is one plain path component
// (IsSafeAttachmentName, foundation/io/Paths.h); every function here that builds a path from a
// record refuses other names and checks that the path stays inside its
// folder. The functions touch no file. UI thread (they read the document).
#pragma once

#include "foundation/io/Paths.h"

#include <string>
#include <string_view>

class CTask;
struct AttachmentInfo;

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
// The working copy of the attachment at the index, as it was handed out to
// the user for this very task (WorkingCopyRegister, VornDoc.h): a folder of
// its own in the working copies' folder + "/" + name. An edit made
// through one task is never found through another task or another file
// that holds the same attachment; it follows its task through a move, a
// paste after a cut and Save As. False, with an empty path, when no copy
// was handed out for it, without a task or document, outside the list, for
// an unsafe name, or while the working copies' folder is not set. Creates
// nothing.
bool GetAttachmentTempPath(std::wstring& path, const CTask* task, int index);
// True when exactly one attachment of the task carries the path's file name
// (letter case ignored).
bool HasAttachmentName(const std::wstring& path, const CTask* task);

} // namespace VornApp
