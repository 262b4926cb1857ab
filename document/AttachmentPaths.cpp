/*
 * Works out where an attachment's stored copy and working copy lie, from the open document and the
 * attachment's record. A lookup by index fetches the record and passes it to the lookup by record,
 * which finds the task's attachment folder and then joins folder, id and name. Working copies take
 * another route, through the document's register. Each function with an output path empties it
 * first and fills it only on success, so a false return leaves no stale path.
 */
#include "document/AttachmentPaths.h"

#include "document/VornDoc.h"
#include "foundation/app/AppFolders.h"
#include "foundation/io/Paths.h"
#include "foundation/text/TextHelpers.h"
#include "model/AttachmentInfo.h"
#include "model/Task.h"

namespace {

constexpr wchar_t kRecyclerAttachmentFolder[] = L"recycler(attachment)/";
constexpr wchar_t kAttachmentFolderSuffix[] = L"(attachment)/";

// The name as the comparison of names sees it.
std::wstring FoldedName(std::wstring name)
{
    // The parameter is a by-value copy, so folding in place leaves the caller's name as it was.
    VornApp::MakeUpper(name);
    return name;
}

} // namespace

namespace VornApp {

bool GetAttachmentFolder(std::wstring& path, const CTask* task)
{
    path.clear();
    CVornDoc* doc = GetVornDoc();
    if (!task || !doc)
        return false;
    // Tested before the file node, so a recycled task gets its folder without needing one.
    if (doc->IsInRecycler(task)) {
        const std::wstring temp = folders::TempFolder();
        if (temp.empty())
            return false;
        path = temp + kRecyclerAttachmentFolder;
        return true;
    }
    if (!doc->GetFileNode(task))
        return false;
    path = AttachmentFolderOfFile(doc->GetFileInfo(task).path);
    return !path.empty();
}

std::wstring AttachmentFolderOfFile(const std::wstring& taskFilePath)
{
    if (taskFilePath.empty())
        return {};
    return GetPathFolder(taskFilePath) + GetPathTitle(taskFilePath) + kAttachmentFolderSuffix;
}

bool GetAttachmentPath(std::wstring& path, const CTask* task, const AttachmentInfo* record)
{
    path.clear();
    if (!record || !IsSafeAttachmentName(record->name))
        return false;
    // A separate string, because the callee clears `path` before it reads the folder: passing
    // `path` as both would always fail.
    std::wstring folder;
    if (!GetAttachmentFolder(folder, task))
        return false;
    return GetStoredAttachmentPath(path, folder, record);
}

bool GetStoredAttachmentPath(std::wstring& path, const std::wstring& folder, const AttachmentInfo* record)
{
    path.clear();
    if (folder.empty() || !record || !IsSafeAttachmentName(record->name))
        return false;
    // The id level keeps attachments of the same name apart: two called "a.txt" get "<id1>/a.txt"
    // and "<id2>/a.txt".
    std::wstring stored = folder + GuidToWString(record->id) + L"/" + record->name;
    if (!IsPathInsideFolder(stored, folder))
        return false;
    path = std::move(stored);
    return true;
}

bool GetAttachmentPathAt(std::wstring& path, const CTask* task, int index)
{
    path.clear();
    if (!task)
        return false;
    return GetAttachmentPath(path, task, task->GetAttachment(index));
}

bool GetAttachmentTempPath(std::wstring& path, const CTask* task, int index)
{
    path.clear();
    CVornDoc* doc = GetVornDoc();
    if (!task || !doc)
        return false;
    const AttachmentInfo* record = task->GetAttachment(index);
    if (!record || !IsSafeAttachmentName(record->name))
        return false;
    const std::wstring folder = folders::WorkingCopyFolder();
    const WorkingCopyRegister::Copy* copy = doc->working_copies.Find(task, *record);
    if (folder.empty() || !copy)
        return false;
    std::wstring found = doc->working_copies.PathOf(*copy);
    // The register's path is checked too, and reaches the caller only if it lies under the current
    // folder.
    if (!IsPathInsideFolder(found, folder))
        return false;
    path = std::move(found);
    return true;
}

bool HasAttachmentName(const std::wstring& path, const CTask* task)
{
    if (!task)
        return false;
    const std::wstring name = FoldedName(GetPathFileName(path));
    int count = 0;
    for (const AttachmentInfo& attachment : task->attachments)
        if (FoldedName(attachment.name) == name)
            ++count;
    // With "A.txt" and "a.txt" both attached the count is 2, so the ambiguous name gives false,
    // just as no match does.
    return count == 1;
}

} // namespace VornApp
