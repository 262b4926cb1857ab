// The work the end of the session could not save: the tasks of a file never
// saved (or of one whose save failed) are kept in the settings folder, and
// the next start opens them again as a file never saved.
#include "document/VornDoc.h"

#include "document/DocumentLog.h"
#include "document/TaskFileComplete.h"
#include "foundation/app/AppFolders.h"
#include "foundation/io/FileApi.h"
#include "foundation/io/Paths.h"
#include "foundation/text/Cp932.h"
#include "foundation/text/TextHelpers.h"
#include "foundation/text/Unicode.h"
#include "model/Calendar.h"
#include "model/TaskFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Kept files at most: "00 " to "99 ".
constexpr int kKeptFileLimit = 100;
// The longest name a kept file takes over from its file node, in characters
// and in UTF-8 bytes ("NN " + the name + ".xhc5" within the system's 255
// bytes of a file name); a longer one, or one that cannot be a file name, is
// kept as an untitled file.
constexpr size_t kKeptNameLimit = 80;
constexpr size_t kKeptNameBytes = 255 - 3 - 5;
constexpr wchar_t kUntitledName[] = L"無題ファイル";

// One line of the trace log: the file's name, what happened, the path.
void Log(const std::wstring& name, const std::string& what, const std::wstring& path = {}, int error = 0)
{
    app::logfile* log = DocumentLog();
    if (log == nullptr)
        return;
    std::string line = Cp932FromWide(name) + ": " + what;
    if (!path.empty())
        line += " " + Cp932FromWide(path);
    if (error != 0)
        line += " (" + std::to_string(error) + " " + std::strerror(error) + ")";
    log->write("%s", line.c_str());
}

// "NN " in front of a kept file's name: its place among the kept files.
bool HasKeptPrefix(const std::wstring& title)
{
    auto digit = [](wchar_t c) { return c >= L'0' && c <= L'9'; };
    return title.size() > 3 && digit(title[0]) && digit(title[1]) && title[2] == L' ';
}

} // namespace

std::wstring CVornDoc::KeptFilesFolder() { return folders::SettingsFolder() + L"unsaved/"; }

bool CVornDoc::KeepUnsavedFile(CTask* node)
{
    ScopeTrace trace(DocumentLog(), "CVornDoc::KeepUnsavedFile");
    const auto it = file_infos.find(node);
    if (node == nullptr || it == file_infos.end() || node->type == L"recycler") {
        errno = EINVAL;
        return false;
    }
    const OpenFileInfo& record = it->second;
    if (record.path.empty() && node->children.empty()) {
        Log(node->name, "nothing to keep");
        return true;
    }
    const std::wstring folder = KeptFilesFolder();
    if (!CreatePathFolder(folder)) {
        const int error = errno;
        Log(node->name, "NOT kept, no folder", folder, error);
        errno = error;
        return false;
    }
    std::vector<std::string> names;
    vt::ListFolder(NativePath(folder), names);
    int slot = 0;
    for (; slot < kKeptFileLimit; ++slot) {
        char prefix[8];
        std::snprintf(prefix, sizeof prefix, "%02d ", slot);
        if (std::none_of(names.begin(), names.end(), [&prefix](const std::string& name) {
                return name.compare(0, 3, prefix) == 0;
            }))
            break;
    }
    if (slot == kKeptFileLimit) {
        Log(node->name, "NOT kept, no free name in", folder);
        errno = ENOSPC;
        return false;
    }
    const bool nameFits = IsSafeAttachmentName(node->name) && node->name.size() <= kKeptNameLimit &&
                          NativePath(node->name).size() <= kKeptNameBytes;
    const std::wstring name = nameFits ? node->name : kUntitledName;
    wchar_t prefix[8];
    std::swprintf(prefix, 8, L"%02d ", slot);
    const std::wstring path = folder + prefix + name + L".xhc5";

    // A file of its own: new ids, no server, nothing merged.
    OpenFileInfo copy = record;
    copy.path = path;
    CTaskFile file;
    file.SetContent(TaskPtr(node), copy);
    VornApp::FileHandle handle = VornApp::CreateFileRetry(VornApp::kCreateAlways, VornApp::kFileAttributeNormal, path,
                                                          VornApp::kGenericRead | VornApp::kGenericWrite, false);
    bool written = handle && file.Save(handle, true, path.c_str());
    int error = written ? 0 : errno;
    handle.Close();
    if (written && !VornApp::IsTaskFileComplete(path)) {
        written = false;
        error = EIO;
    }
    if (!written) {
        // Nothing half-written is taken for the tasks at the next start.
        vt::RemoveFile(NativePath(path));
        Log(node->name, "NOT kept, not written:", path, error);
        errno = error;
        return false;
    }
    Log(node->name, "kept in", path);
    return true;
}

int CVornDoc::ReopenKeptFiles()
{
    ScopeTrace trace(DocumentLog(), "CVornDoc::ReopenKeptFiles");
    const std::wstring folder = KeptFilesFolder();
    std::vector<std::string> names;
    if (!vt::ListFolder(NativePath(folder), names))
        return 0;
    std::sort(names.begin(), names.end());
    int opened = 0;
    for (const std::string& native : names) {
        const std::wstring path = folder + WideFromUtf8(native);
        const std::wstring title = GetPathTitle(path);
        if (vt::IsTemporaryFileName(native) || !EqualsNoCaseAscii(GetPathExt(path), L".xhc5") ||
            !HasKeptPrefix(title) || !vt::IsRegularFile(NativePath(path)))
            continue;
        // As New makes an untitled file, under the name it had.
        TaskPtr node = NewFileNode(L"file", title.substr(3), false);
        const std::wstring name = node->name;
        node->folder = true;
        node->icon_index = 4;
        OpenFileInfo record;
        if (!Load(path, record, node.get())) {
            Log(name, "does not load from", path, errno);
            continue;
        }
        disk_stamps_.erase(node.get());
        node->name = name;
        node->type = L"file";
        node->dirty = true;
        record.path.clear();
        record.writable = true;
        record.calendar = std::make_shared<CCalendar>();
        record.calendar->LoadDefault();
        record.calendar->SetEnabled(record.dayval);
        record.calendar->UpdateToday();
        record.saved_changes = 0;
        record.changes = 1; // never saved: it counts as modified
        CTask::InsertChild(node.get(), root->children.empty() ? nullptr : root->children.back().get(), root.get());
        file_infos[node.get()] = std::move(record);
        PlaceRecycler();
        // The tasks are the document's now; a later end of the session
        // keeps them again.
        if (!vt::RemoveFile(NativePath(path)))
            Log(name, "not removed:", path, errno);
        Log(name, "reopened from", path);
        ++opened;
    }
    return opened;
}
