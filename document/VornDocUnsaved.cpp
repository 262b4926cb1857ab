// The work the end of the session could not save: the tasks of a file never
// saved (or of one whose save failed) are kept in the settings folder, and
// the next start opens them again as a file never saved. The kept file stays
// on disk until the tasks are saved under a name or the user declines them.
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
#include <sys/stat.h>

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
    // The file's own kept file is replaced; one that another file has taken
    // the place of is left alone, and the tasks get a kept file of their own.
    const auto known = kept_files_.find(node);
    const bool replacing = known != kept_files_.end() && IsOwnKeptFile(known->second);
    if (known != kept_files_.end() && !replacing) {
        Log(node->name, "kept file is another file now, left alone:", known->second.path);
        kept_files_.erase(known);
    }
    if (!replacing && record.path.empty() && node->children.empty()) {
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
    std::wstring path;
    if (replacing) {
        path = known->second.path;
    } else {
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
        wchar_t prefix[8];
        std::swprintf(prefix, 8, L"%02d ", slot);
        path = folder + prefix + (nameFits ? node->name : kUntitledName) + L".xhc5";
    }

    // A file of its own: new ids, no server, nothing merged. A new kept
    // file is made by this call alone; the one there is replaced whole
    // through a temporary file beside it, so that a copy is on disk at every
    // moment.
    OpenFileInfo copy = record;
    copy.path = path;
    CTaskFile file;
    file.SetContent(TaskPtr(node), copy);
    VornApp::FileHandle handle =
        VornApp::CreateFileRetry(replacing ? VornApp::kOpenExisting : VornApp::kCreateNew, VornApp::kFileAttributeNormal,
                                 path, VornApp::kGenericRead | VornApp::kGenericWrite, false);
    bool written = handle && file.Save(handle, true, path.c_str());
    int error = written ? 0 : errno;
    // The file the handle holds: the new kept file, or after a failure the
    // one this call made or the old one.
    KeptFile kept;
    kept.path = path;
    DiskStamp stamp;
    if (handle && StampOf(handle.Fd(), stamp)) {
        kept.device = stamp.device;
        kept.inode = stamp.inode;
    }
    handle.Close();
    if (written) {
        // The file at the path is the one kept for this file now.
        kept_files_[node] = kept;
        if (!VornApp::IsTaskFileComplete(path)) {
            written = false;
            error = EIO;
        }
    }
    if (!written) {
        // Nothing half-written is taken for the tasks at the next start: a
        // file this call made goes again. An old kept file stays.
        if (!replacing && IsOwnKeptFile(kept)) {
            vt::RemoveFile(NativePath(path));
            kept_files_.erase(node);
        }
        Log(node->name, "NOT kept, not written:", path, error);
        errno = error;
        return false;
    }
    Log(node->name, replacing ? "kept again in" : "kept in", path);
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
        // Open already.
        if (std::any_of(kept_files_.begin(), kept_files_.end(),
                        [&path](const auto& entry) { return entry.second.path == path; }))
            continue;
        // As New makes an untitled file, under the name it had.
        TaskPtr node = NewFileNode(L"file", title.substr(3), false);
        const std::wstring name = node->name;
        node->folder = true;
        node->icon_index = 4;
        OpenFileInfo record;
        if (!Load(path, record, node.get())) {
            // Left where it is for whoever looks at it; the reason (a file
            // cut short, not a task file) is the reading's own.
            Log(name, "does not load from", path);
            continue;
        }
        // Which file was read: only that one is ever removed.
        KeptFile kept;
        kept.path = path;
        if (const auto stamp = disk_stamps_.find(node.get()); stamp != disk_stamps_.end()) {
            kept.device = stamp->second.device;
            kept.inode = stamp->second.inode;
            disk_stamps_.erase(stamp);
        }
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
        // The kept file stays until the tasks are saved under a name or the
        // user declines them: a crash meanwhile finds them there again.
        kept_files_[node.get()] = std::move(kept);
        PlaceRecycler();
        Log(name, "reopened from", path);
        ++opened;
    }
    return opened;
}

bool CVornDoc::IsOwnKeptFile(const KeptFile& kept)
{
    struct stat st {};
    return kept.inode != 0 && vt::PathStatus(NativePath(kept.path), st, false) && S_ISREG(st.st_mode) &&
           static_cast<uint64_t>(st.st_dev) == kept.device && static_cast<uint64_t>(st.st_ino) == kept.inode;
}

void CVornDoc::RemoveKeptFile(const CTask* node, const char* why)
{
    const auto it = kept_files_.find(node);
    if (it == kept_files_.end())
        return;
    const KeptFile kept = it->second;
    kept_files_.erase(it);
    const std::wstring name = node->name;
    if (!IsOwnKeptFile(kept)) {
        Log(name, std::string(why) + ", kept file is another file now, left alone:", kept.path);
        return;
    }
    if (!vt::RemoveFile(NativePath(kept.path))) {
        Log(name, std::string(why) + ", kept file not removed:", kept.path, errno);
        return;
    }
    Log(name, std::string(why) + ", kept file removed:", kept.path);
}

void CVornDoc::NoteDeclinedChanges(const CTask* node)
{
    const auto kept = kept_files_.find(node);
    const auto record = file_infos.find(node);
    if (kept != kept_files_.end() && record != file_infos.end())
        kept->second.declined_changes = record->second.changes;
}

void CVornDoc::RemoveDeclinedKeptFile(const CTask* node)
{
    const auto kept = kept_files_.find(node);
    const auto record = file_infos.find(node);
    if (kept != kept_files_.end() && record != file_infos.end() && kept->second.declined_changes &&
        *kept->second.declined_changes == record->second.changes)
        RemoveKeptFile(node, "changes declined");
}
