// Task files on disk for the document's file tests: written with the task
// file writer, read back, their bytes edited.
#pragma once

#include "foundation/base/Guid.h"
#include "foundation/io/Buffer.h"
#include "foundation/io/FileApi.h"
#include "foundation/io/Paths.h"
#include "foundation/text/Unicode.h"
#include "model/Task.h"
#include "model/TaskFile.h"

#include <string>
#include <vector>

namespace testsupport {

// Writes the tree under `root` (a file node whose tasks have their ids) as
// a task file with the given record. False when it could not be written.
inline bool WriteTaskTree(const std::wstring& path, const TaskPtr& root, const OpenFileInfo& record,
                          OpenFileInfo* written = nullptr)
{
    CTaskFile file;
    file.SetContent(root, record);
    VornApp::FileHandle handle = VornApp::CreateFileRetry(VornApp::kCreateAlways, VornApp::kFileAttributeNormal, path,
                                                          VornApp::kGenericRead | VornApp::kGenericWrite, false);
    if (!handle || !file.Save(handle, false, path.c_str()))
        return false;
    if (written)
        *written = file.file_info;
    return true;
}

// Writes a task file with the given record (its ids, its server): a file
// node named after the path's title with one task per name. False when the
// file could not be written.
inline bool WriteTaskFileWithRecord(const std::wstring& path, const OpenFileInfo& record,
                                    const std::vector<std::wstring>& names, OpenFileInfo* written = nullptr)
{
    TaskPtr root = CTask::Create(nullptr, nullptr, TaskNodeKind::File);
    root->type = L"file";
    root->name = GetPathTitle(path);
    root->folder = true;
    root->EnsureIdentity();
    CTask* last = nullptr;
    for (const std::wstring& name : names) {
        TaskPtr task = CTask::Create(root.get(), last);
        task->name = name;
        task->EnsureIdentity();
        last = task.get();
    }
    return WriteTaskTree(path, root, record, written);
}

// Writes a task file with a new record. The record written comes back (its
// id, the save moment).
inline OpenFileInfo WriteTaskFile(const std::wstring& path, const std::vector<std::wstring>& names)
{
    OpenFileInfo record;
    record.RenewIds(true);
    OpenFileInfo written;
    if (!WriteTaskFileWithRecord(path, record, names, &written))
        return {};
    return written;
}

// Reads a task file without asking anything; false when it does not parse.
inline bool ReadTaskFile(const std::wstring& path, CTaskFile& file)
{
    vt::buffer bytes;
    if (!LoadFileToBuffer(path, bytes))
        return false;
    return file.Parse(bytes);
}

// The names of the file's tasks below its root, in tree order.
inline std::vector<std::wstring> TaskNames(const CTask* node)
{
    std::vector<std::wstring> names;
    for (const TaskPtr& child : node->children) {
        names.push_back(child->name);
        for (std::wstring& name : TaskNames(child.get()))
            names.push_back(std::move(name));
    }
    return names;
}

} // namespace testsupport
