#include "document/AttachmentPaths.h"

#include "document/PathIdentity.h"
#include "document/VornDoc.h"
#include "foundation/app/AppFolders.h"
#include "foundation/crypto/Sha1.h"
#include "foundation/io/Buffer.h"
#include "foundation/io/Paths.h"
#include "foundation/text/Base64.h"
#include "foundation/text/TextHelpers.h"
#include "foundation/text/Unicode.h"
#include "model/AttachmentInfo.h"
#include "model/Task.h"

#include <cstring>
#include <vector>

namespace {

constexpr wchar_t kRecyclerAttachmentFolder[] = L"recycler(attachment)/";
constexpr wchar_t kAttachmentFolderSuffix[] = L"(attachment)/";

// Base32 text in lower case, without fill.
std::wstring LowerBase32(const std::vector<uint8_t>& bytes)
{
    const std::string text = Base32Encode(bytes);
    std::wstring key;
    for (const char c : text) {
        if (c == '=')
            break;
        key += static_cast<wchar_t>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return key;
}

// The path that names the task's file among the working copies: the bin's
// own file for a task in the recycle bin, else the task file's path; empty
// when there is none.
std::wstring WorkingFilePath(const CTask* task)
{
    CVornDoc* doc = GetVornDoc();
    if (!task || !doc)
        return {};
    if (doc->IsInRecycler(task))
        return CVornDoc::RecyclerPath();
    if (!doc->GetFileNode(task))
        return {};
    return doc->GetFileInfo(task).path;
}

// The name as the comparison of names sees it.
std::wstring FoldedName(std::wstring name)
{
    VornApp::MakeUpper(name);
    return name;
}

} // namespace

std::wstring AttachmentWorkingCopyKey(const GUID& taskId, const GUID& origin)
{
    uint8_t ids[32];
    std::memcpy(ids, GuidBytes(taskId), 16);
    std::memcpy(ids + 16, GuidBytes(origin), 16);
    const uint32_t crc = CalcCrc32(sizeof ids, ids);
    const std::vector<uint8_t> bytes{static_cast<uint8_t>(crc), static_cast<uint8_t>(crc >> 8),
                                     static_cast<uint8_t>(crc >> 16), static_cast<uint8_t>(crc >> 24),
                                     GuidBytes(origin)[15]};
    // Five bytes are exactly eight Base32 characters, without fill.
    return LowerBase32(bytes);
}

std::wstring TaskFileWorkingKey(const std::wstring& taskFilePath)
{
    if (taskFilePath.empty())
        return {};
    const std::string path = Utf8FromWide(NormalizeAbsolutePath(taskFilePath));
    Sha1Hash sha(path.data(), path.size());
    // Ten bytes are exactly sixteen Base32 characters, without fill.
    return LowerBase32(std::vector<uint8_t>(sha.Digest(), sha.Digest() + 10));
}

namespace VornApp {

bool GetAttachmentFolder(std::wstring& path, const CTask* task)
{
    path.clear();
    CVornDoc* doc = GetVornDoc();
    if (!task || !doc)
        return false;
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
    if (!task)
        return false;
    const AttachmentInfo* record = task->GetAttachment(index);
    if (!record || !IsSafeAttachmentName(record->name))
        return false;
    std::wstring folder = folders::OneTimeFolder();
    if (folder.empty())
        return false;
    if (folder.back() != L'/')
        folder += L'/';
    const std::wstring fileKey = TaskFileWorkingKey(WorkingFilePath(task));
    if (fileKey.empty())
        return false;
    std::wstring copy =
        folder + fileKey + L"/" + AttachmentWorkingCopyKey(task->id, record->origin) + L"/" + record->name;
    if (!IsPathInsideFolder(copy, folder))
        return false;
    path = std::move(copy);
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
    return count == 1;
}

} // namespace VornApp
