// The work the end of the session could not save: the tasks of a file never
// saved (or of one whose save failed) are kept in the settings folder, and
// the next start opens them again as a file never saved and says so. The
// kept file stays on disk until the tasks are saved under a name or the user
// declines them. The folder and its files are the user's alone (0700, 0600),
// as the settings are.
#include "document/VornDoc.h"

#include "document/DocumentHost.h"
#include "document/DocumentLog.h"
#include "document/TaskFileComplete.h"
#include "foundation/app/AppFolders.h"
#include "foundation/app/SystemInfo.h"
#include "foundation/app/UiServices.h"
#include "foundation/io/FileApi.h"
#include "foundation/io/Paths.h"
#include "foundation/io/PrivateFile.h"
#include "foundation/text/Cp932.h"
#include "foundation/text/TextHelpers.h"
#include "foundation/text/Unicode.h"
#include "model/Calendar.h"
#include "model/TaskFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sys/stat.h>
#include <utility>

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

// The origin file is a path: a few kilobytes at most.
constexpr uint64_t kOriginReadCap = 64 * 1024;

// The folder of the kept files, made when missing and narrowed to its owner
// (an older run made it open to all); a link there is left as it is.
bool MakePrivateFolder(const std::wstring& folder)
{
    if (!CreatePathFolder(folder))
        return false;
    const std::string native = NativePath(folder);
    struct stat st {};
    if (vt::PathStatus(native, st, false) && S_ISDIR(st.st_mode) && (st.st_mode & 077) != 0 &&
        !vt::SetPathMode(native, 0700))
        Log(L"", "kept files' folder not narrowed:", folder, errno);
    return true;
}

// The file whose changes a kept file holds, from the file beside it; empty
// when there is none.
std::wstring ReadOrigin(const std::wstring& keptPath)
{
    std::string bytes;
    if (!vt::ReadWholeFile(NativePath(CVornDoc::KeptOriginPath(keptPath)), bytes, kOriginReadCap))
        return {};
    while (!bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r'))
        bytes.pop_back();
    return WideFromUtf8(bytes);
}

// "NN " in front of a kept file's name: its place among the kept files.
bool HasKeptPrefix(const std::wstring& title)
{
    auto digit = [](wchar_t c) { return c >= L'0' && c <= L'9'; };
    return title.size() > 3 && digit(title[0]) && digit(title[1]) && title[2] == L' ';
}

} // namespace

std::wstring CVornDoc::KeptFilesFolder() { return folders::SettingsFolder() + L"unsaved/"; }

std::wstring CVornDoc::KeptFileAside(const std::wstring& path) { return path + L".damaged"; }

std::wstring CVornDoc::KeptOriginPath(const std::wstring& path) { return path + L".origin"; }

bool CVornDoc::KeepUnsavedFile(CTask* node)
{
    ScopeTrace trace(DocumentLog(), "CVornDoc::KeepUnsavedFile");
    const auto it = file_infos.find(node);
    if (node == nullptr || it == file_infos.end() || node->type == L"recycler") {
        errno = EINVAL;
        return false;
    }
    OpenFileRecord& record = it->second;
    // The file's own kept file is replaced; one that another file has taken
    // the place of is left alone, and the tasks get a kept file of their own.
    std::optional<KeptFile>& known = record.kept;
    const bool replacing = known && IsOwnKeptFile(*known);
    // The file whose changes these are: the file's own path (its save
    // failed), or the one its kept file held them for.
    const std::wstring origin = !record.path.empty() ? record.path : replacing ? known->origin : std::wstring();
    if (known && !replacing) {
        Log(node->name, "kept file is another file now, left alone:", known->path);
        known.reset();
    }
    if (!replacing && record.path.empty() && node->children.empty()) {
        Log(node->name, "nothing to keep");
        return true;
    }
    const std::wstring folder = KeptFilesFolder();
    if (!MakePrivateFolder(folder)) {
        const int error = errno;
        Log(node->name, "NOT kept, no folder", folder, error);
        errno = error;
        return false;
    }
    std::wstring path;
    if (replacing) {
        path = known->path;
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
    // The owner's alone before a task is written: the save's replacement
    // keeps these bits.
    bool written = handle && vt::SetFileMode(handle.Fd(), 0600) && file.Save(handle, true, path.c_str());
    int error = written ? 0 : errno;
    // The file the handle holds: the new kept file, or after a failure the
    // one this call made or the old one.
    KeptFile kept;
    kept.path = path;
    kept.origin = origin;
    DiskStamp stamp;
    if (handle && StampOf(handle.Fd(), stamp)) {
        kept.device = stamp.device;
        kept.inode = stamp.inode;
    }
    handle.Close();
    if (written) {
        // The file at the path is the one kept for this file now.
        known = kept;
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
            known.reset();
        }
        Log(node->name, "NOT kept, not written:", path, error);
        errno = error;
        return false;
    }
    // The next start names the file the changes belong to.
    if (!origin.empty() && !vt::WritePrivateFileReplacing(NativePath(KeptOriginPath(path)), NativePath(origin)))
        Log(node->name, "origin not written beside", path, errno);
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
    // What the start says: each file reopened, each kept file not read.
    std::wstring reopenedText;
    std::wstring unreadText;
    CTask* firstReopened = nullptr;
    int opened = 0;
    for (const std::string& native : names) {
        const std::wstring path = folder + WideFromUtf8(native);
        const std::wstring title = GetPathTitle(path);
        if (vt::IsTemporaryFileName(native) || !EqualsNoCaseAscii(GetPathExt(path), L".xhc5") ||
            !HasKeptPrefix(title) || !vt::IsRegularFile(NativePath(path)))
            continue;
        // Open already.
        if (std::any_of(file_infos.begin(), file_infos.end(),
                        [&path](const auto& entry) { return entry.second.kept && entry.second.kept->path == path; }))
            continue;
        const std::wstring origin = ReadOrigin(path);
        // As New makes an untitled file, under the name it had.
        TaskPtr node = NewFileNode(L"file", title.substr(3), false);
        const std::wstring name = node->name;
        node->folder = true;
        node->icon_index = 4;
        OpenFileRecord record;
        TaskFileError error = TaskFileError::None;
        if (!Load(path, record, node.get(), false, &error)) {
            // A file that is not a task file (cut short, damaged) would fail
            // at every start: it goes aside, kept for whoever looks at it.
            // One that could not be opened or read, or is of a newer
            // format, stays where it is.
            const bool damaged = error == TaskFileError::TooShort || error == TaskFileError::TooLarge ||
                                 error == TaskFileError::NotXml || error == TaskFileError::NotTaskFile ||
                                 error == TaskFileError::BadValue || error == TaskFileError::TooDeep;
            unreadText += L"・" + path;
            if (!origin.empty())
                unreadText += L"\n    (" + origin + L" への変更)";
            // Nothing there already is replaced.
            const std::wstring aside = KeptFileAside(path);
            struct stat there {};
            if (damaged && !vt::PathStatus(NativePath(aside), there, false) &&
                vt::RenameFile(NativePath(path), NativePath(aside))) {
                Log(name, "does not load, moved aside to", aside);
                unreadText += L"\n    破損しているため " + aside + L" に移しました。";
            } else {
                Log(name, "does not load from", path);
                unreadText += damaged ? L"\n    破損しています。" : L"\n    読み込めませんでした。";
            }
            unreadText += L"\n";
            continue;
        }
        // Which file was read: only that one is ever removed.
        KeptFile kept;
        kept.path = path;
        kept.origin = origin;
        if (record.disk_stamp) {
            kept.device = record.disk_stamp->device;
            kept.inode = record.disk_stamp->inode;
            record.disk_stamp.reset();
        }
        node->name = name;
        node->type = L"file";
        node->dirty = true;
        // The kept file holds the user's unsaved changes: no server copy was
        // ever made of it.
        record.held_server_copy.reset();
        record.held_server_orders.reset();
        record.path.clear();
        record.writable = true;
        record.calendar = std::make_shared<CCalendar>();
        record.calendar->LoadDefault();
        record.calendar->SetEnabled(record.dayval);
        record.calendar->UpdateToday();
        record.saved_changes = 0;
        record.changes = 1; // never saved: it counts as modified
        CTask::InsertChild(node.get(), root->children.empty() ? nullptr : root->children.back().get(), root.get());
        // The kept file stays until the tasks are saved under a name or the
        // user declines them: a crash meanwhile finds them there again.
        record.kept = std::move(kept);
        file_infos[node.get()] = std::move(record);
        AnnounceFileEvent(FileEvent{FileEventKind::Opened, node.get()});
        PlaceRecycler();
        Log(name, "reopened from", path);
        reopenedText += L"・" + name + L": " +
                        (origin.empty() ? std::wstring(L"一度も保存されていないファイル") : origin + L" への変更") +
                        L"\n    保管場所: " + path + L"\n";
        if (firstReopened == nullptr)
            firstReopened = node.get();
        ++opened;
    }
    if (opened > 0) {
        // The lists the windows show are made again with the new files.
        ResetTaskCache();
        // The title and the panes name a file: the reopened one when it is
        // the only file open.
        const bool alone = std::all_of(root->children.begin(), root->children.end(), [this](const TaskPtr& child) {
            const auto record = file_infos.find(child.get());
            return child->type == L"recycler" || (record != file_infos.end() && record->second.kept);
        });
        if (alone && current_file == nullptr) {
            ClearSelection();
            SelectTask(firstReopened);
        }
    }
    if (reopenedText.empty() && unreadText.empty())
        return opened;
    std::wstring text;
    if (!reopenedText.empty())
        text += L"前回の終了時に保存できなかった変更を、次のファイルとして開きました。\n"
                L"[名前を付けて保存]で保存してください。閉じるときに[いいえ]を選ぶと、保管した変更は破棄されます。\n\n" +
                reopenedText;
    if (!unreadText.empty())
        text += std::wstring(text.empty() ? L"" : L"\n") + L"前回の終了時に保管した次のファイルは読み込めませんでした。\n" +
                unreadText;
    // Said once the start is over and the splash gone (the frame's idle
    // pass), so that the start never waits on it.
    kept_files_notice = text;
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
    OpenFileRecord* record = OwnRecord(node);
    if (record == nullptr || !record->kept)
        return;
    const KeptFile kept = *std::exchange(record->kept, std::nullopt);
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
    const std::string originPath = NativePath(KeptOriginPath(kept.path));
    if (!vt::RemoveFile(originPath) && errno != ENOENT)
        Log(name, std::string(why) + ", origin not removed:", KeptOriginPath(kept.path), errno);
}

void CVornDoc::NoteDeclinedChanges(CTask* node)
{
    AnnounceFileEvent(FileEvent{FileEventKind::Declined, node});
    if (OpenFileRecord* record = OwnRecord(node); record != nullptr && record->kept)
        record->kept->declined_changes = record->changes;
}

void CVornDoc::RemoveDeclinedKeptFile(const CTask* node)
{
    const OpenFileRecord* record = OwnRecord(node);
    if (record != nullptr && record->kept && record->kept->declined_changes &&
        *record->kept->declined_changes == record->changes)
        RemoveKeptFile(node, "changes declined");
}
