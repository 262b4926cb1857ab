// Opening and saving task files: the file nodes of the document, the numbered
// backups, the Save and Save As commands, the questions before closing and
// the list of open files kept for the next start.
#include "document/VornDoc.h"

#include "document/DocChange.h"
#include "document/DocumentLog.h"

#include "document/DateCompare.h"
#include "document/DocumentHost.h"
#include "document/PathIdentity.h"
#include "foundation/app/AppFolders.h"
#include "foundation/app/SystemInfo.h"
#include "foundation/app/UiServices.h"
#include "foundation/app/VornApp.h"
#include "foundation/base/Clock.h"
#include "foundation/base/Guid.h"
#include "foundation/io/Buffer.h"
#include "foundation/io/FileApi.h"
#include "foundation/io/Paths.h"
#include "foundation/text/Cp932.h"
#include "foundation/text/Numbers.h"
#include "foundation/text/TextHelpers.h"
#include "foundation/text/Unicode.h"
#include "document/ServerCopyTransfer.h"
#include "document/TaskFileComplete.h"
#include "model/BackupOwner.h"
#include "model/Calendar.h"
#include "model/TaskFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

constexpr wchar_t kSaveFailedCaption[] = L"ファイルの保存に失敗";

// The line of the failure box that names what the system told; empty when
// the cause is not one the user can act on.
std::wstring SaveFailureCause(int error)
{
    switch (error) {
    case EACCES:
    case EPERM: return L"\n\nこの場所への書き込みの権限がありません。";
    case EROFS: return L"\n\n読み取り専用の場所には保存できません。";
    case ENOSPC:
    case EDQUOT: return L"\n\nディスクの空き容量が不足しています。";
    default: return std::wstring();
    }
}
constexpr wchar_t kRecyclerName[] = L"ごみ箱";

// The line of the open's failure box that says why the system refused the
// file.
std::wstring OpenFailureCause(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR: return L"ファイルが見つかりません。移動または削除された可能性があります。";
    case EACCES:
    case EPERM: return L"このファイルを読み取る権限がありません。";
    case EISDIR: return L"フォルダはタスクファイルとして開けません。";
    case ENXIO: return L"通常のファイルではありません。(名前付きパイプや装置は開けません)";
    case EAGAIN:
    case EBUSY: return L"ファイルが他のプログラムで使用中です。";
    case ELOOP: return L"シンボリックリンクの参照先をたどれません。";
    case ENAMETOOLONG: return L"パス名が長すぎます。";
    default: return L"ファイルを開くことができませんでした。(エラー番号 " + std::to_wstring(error) + L")";
    }
}

// The same line for a file that opened but could not be read as a task
// file; empty when the user chose not to read it.
std::wstring ReadFailureCause(TaskFileError error)
{
    switch (error) {
    case TaskFileError::NewerRefused: return std::wstring();
    case TaskFileError::TooLarge: return L"ファイルが大きすぎます。(1 GB 以上のファイルは開けません)";
    case TaskFileError::NoHandle:
    case TaskFileError::ReadFailed: return L"ファイルの読み込みに失敗しました。";
    default: return kTaskFileFormatMessage;
    }
}

CProfile* Profile()
{
    CVornApp* app = GetVornApp();
    return app ? &app->GetProfile() : nullptr;
}

bool ProfileBool(const settings::FlagKey& key)
{
    CProfile* profile = Profile();
    return profile ? profile->Get(key) : settings::DefaultFlag(key);
}

int ProfileInt(const settings::NumberKey& key)
{
    CProfile* profile = Profile();
    return profile ? profile->Get(key) : settings::DefaultNumber(key);
}

std::wstring Format(const wchar_t* pattern, const std::wstring& a, const std::wstring& b = {})
{
    std::wstring out;
    bool first = true;
    for (const wchar_t* p = pattern; *p; ++p) {
        if (p[0] == L'%' && p[1] == L's') {
            out += first ? a : b;
            first = false;
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

// The modification time of a file in milliseconds since 1970; false when
// its status cannot be read.
bool ModifiedMs(const std::string& path, int64_t& ms, struct timespec* exact = nullptr)
{
    struct stat st {};
    if (!vt::PathStatus(path, st))
        return false;
    ms = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
    if (exact)
        *exact = st.st_mtim;
    return true;
}

std::wstring Generation(const std::wstring& path, int k) { return ChangePathExt(L"bk" + std::to_wstring(k), path); }

// Copies the file over the target (replaced atomically through the file API)
// and gives the copy the source's modification time.
bool CopyKeepingTime(const std::wstring& source, const std::wstring& target, const struct timespec& mtime)
{
    vt::buffer bytes;
    if (!LoadFileToBuffer(source, bytes))
        return false;
    vt::AtomicFileWriter writer;
    if (!writer.Open(NativePath(target)) || !writer.Write(bytes.data(), bytes.size()) || !writer.Commit())
        return false;
    const int fd = writer.TakeDescriptor();
    const struct timespec times[2] = {mtime, mtime};
    const bool stamped = fd >= 0 && vt::SetFileTimes(fd, times);
    if (fd >= 0)
        vt::CloseFile(fd);
    return stamped;
}

// The device of the path's nearest existing folder (the path itself when it
// is one); false when none can be read.
bool DeviceOfNearestFolder(const std::wstring& path, dev_t& device)
{
    std::string folder = NativePath(path);
    while (!folder.empty()) {
        struct stat st {};
        if (vt::PathStatus(folder, st) && S_ISDIR(st.st_mode)) {
            device = st.st_dev;
            return true;
        }
        const size_t slash = folder.find_last_of('/', folder.size() > 1 ? folder.size() - 2 : 0);
        if (slash == std::string::npos)
            return false;
        folder = slash == 0 ? std::string("/") : folder.substr(0, slash);
        if (folder == "/") {
            if (!vt::PathStatus("/", st))
                return false;
            device = st.st_dev;
            return true;
        }
    }
    return false;
}

} // namespace

// ---- opening ----------------------------------------------------------------------------------

bool CVornDoc::Load(const std::wstring& path, OpenFileRecord& record, CTask* node, bool tellFormatError,
                    TaskFileError* quietError)
{
    ScopeTrace trace(DocumentLog(), "CVornDoc::Load");
    load_failure_.clear();
    load_texts_cut_ = 0;
    if (quietError)
        *quietError = TaskFileError::None;
    VornApp::FileHandle handle =
        VornApp::CreateFileRetry(VornApp::kOpenExisting, VornApp::kFileAttributeNormal, path, VornApp::kGenericRead, true);
    if (!handle) {
        load_failure_ = OpenFailureCause(errno);
        return false;
    }
    CTaskFile file;
    file.asks_user = quietError == nullptr;
    file.tells_format_error = tellFormatError;
    if (!file.Load(path.c_str(), handle)) {
        load_failure_ = ReadFailureCause(file.last_error);
        if (quietError)
            *quietError = file.last_error;
        return false;
    }
    load_texts_cut_ = file.texts_cut;
    DiskStamp stamp;
    if (StampOf(handle.Fd(), stamp))
        record.disk_stamp = stamp;
    record.read_versions.clear();
    record.day_check_only.clear();
    record.disk_ids.clear();
    record.disk_attachments.clear();
    record.moved_in.clear();
    record.stored_from.clear();
    record = file.file_info;
    record.RenewIds(false);
    // The parsed tasks become the node's own: moved over, not copied, and
    // in the state a fresh task has (not dirty, no wait state).
    static_cast<TASK&>(*node) = *file.root;
    node->RemoveAllChildren();
    node->children.swap(file.root->children);
    std::vector<CTask*> pending;
    for (const TaskPtr& child : node->children) {
        child->parent = node;
        pending.push_back(child.get());
    }
    while (!pending.empty()) {
        CTask* task = pending.back();
        pending.pop_back();
        task->dirty = false;
        task->wait_state = -1;
        for (const TaskPtr& child : task->children)
            pending.push_back(child.get());
    }
    HoldReadFile(record, handle.Fd(), node);
    // The file on disk may have been written since the server copy was
    // last read or uploaded (the end of the session does not wait for the
    // upload; another program writes the file): the orders of the copy kept
    // from then are what a save compares both sides' orders with.
    DropDisprovedPending(path, record);
    held_server_copies.Apply(path, record);
    PlaceRecycler();
    return true;
}

bool CVornDoc::OnOpenDocument(const std::wstring& path)
{
    ScopeTrace trace(DocumentLog(), "CVornDoc::OnOpenDocument");
    open_attempted = true;
    if (path.empty())
        return false;
    // A file is known by what it is, not by how its path is spelt: another
    // spelling through a link or "..", or a hard link, is the open file; a
    // name differing only in case is another file on this system.
    for (const auto& [node, record] : file_infos)
        if (node && IsSameFilePath(record.path, path))
            return true;
    for (const std::wstring& own : {folders::OneTimeFolder(), folders::WorkingCopyFolder()})
        if (!own.empty() && path.compare(0, own.size(), own) == 0)
            return false;

    // An open that opens nothing changes nothing: the current file, the
    // selection, the title and the undo and redo history stay as they
    // were, so that the title, the rows, the panes and the file commands go
    // on naming one current file (also while nothing is selected, when the
    // title names the file that was current last) and Ctrl+Z still undoes
    // the last edit. The document is reset only once the file is known to
    // open.
    const std::wstring title = GetPathTitle(path);
    const std::wstring ext = GetPathExt(path);
    if (!EqualsNoCaseAscii(ext, L".xhc5") && !EqualsNoCaseAscii(ext, L".xhc")) {
        ReportOpenFailure(path, L"タスクファイル (拡張子 .xhc5) ではありません。");
        return false;
    }
    if (title == kRecyclerName)
        return true;
    DocumentHost* host = GetDocumentHost();

    TaskPtr node = CTask::Create(nullptr, nullptr, TaskNodeKind::File);
    node->type = L"file";
    node->EnsureIdentity();
    node->name = title;
    node->folder = true;
    node->icon_index = 4;
    node->dirty = true;

    OpenFileRecord record;
    bool ok = Load(path, record, node.get(), false);
    const size_t textsCut = ok ? load_texts_cut_ : 0;
    if (!record.name.empty() && !EqualsNoCaseAscii(record.name, title)) {
        host->HideSplash();
        ShowSystemMessageBox(kProductName,
                             L"ファイル名の変更を検出しました。\nデータの破損を防ぐため読み取り専用モードで開きます。\n\n"
                             L"ファイル名を変更する場合やファイルを複製する場合には[名前を付けて保存]コマンドを使用してください。"
                             L"\n[名前を付けて保存]コマンドは識別番号の重複によりデータが破損することを防ぎます。\n",
                             MsgIcon::Warning, MsgButtons::Ok);
        record.writable = false;
    }
    for (const TaskPtr& child : root->children)
        if (child->id == node->id) {
            node->id = NewRandomGuid();
            break;
        }
    if (ok && record.mt.IsValid()) {
        DateValue limit = DateValue::Now();
        limit.SetValue(DateValue::FromLinear(DateValue::ToLinear(limit.Value()) + 1.0 / 1440.0));
        if (record.mt > limit) {
            host->HideSplash();
            const MsgAnswer answer = ShowSystemMessageBox(
                kProductName,
                L"コンピュータの時計を確認してください。\n\n現在時刻より未来の日時がデータの更新日時として記録されている事を"
                L"検出しました。\nコンピュータの時計が正しく設定されていない可能性があります。\n\n！！！このままファイルを開く"
                L"とデータが破損する場合があります！！！\n\nファイルを開きますか？",
                MsgIcon::Warning, MsgButtons::YesNo, MsgDefault::Second);
            if (answer != MsgAnswer::Yes)
                ok = false;
        }
    }
    if (ok) {
        // From here on the document is reset; the windows hear of it once
        // (the start-up's opens tell them at their end).
        Init();
        PlaceRecycler();
        CTask::InsertChild(node.get(), root->children.empty() ? nullptr : root->children.back().get(), root.get());
        path_name_ = path;
        title_ = GetPathFileName(path);
        // The recent files are the order of the user's use: the files the
        // start opens again by itself leave it as the last run left it.
        if (!startup_open_active)
            host->AddRecentFile(path);
        record.calendar = std::make_shared<CCalendar>();
        record.calendar->LoadDefault();
        record.calendar->SetEnabled(record.dayval);
        record.calendar->UpdateToday();
        record.path = path;
        record.saved_changes = record.changes = 0;
        if (UpdateReadOnlyFileFlag(record))
            record.writable = false;
        file_infos[node.get()] = record;
        NoteSavedAttachments(node.get());
        AnnounceFileEvent(FileEvent{FileEventKind::Opened, node.get()});
        // Backups that killed saves of this file left behind; a file that
        // is not whole keeps them.
        RemoveStaleBackupsOf(node.get(), path, [&path]() { return VornApp::IsTaskFileComplete(path); });
        if (CCalendar* calendar = CurrentFileInfo().calendar.get())
            calendar->LoadDefault();
        // A file whose texts were cut is written only once the user has
        // heard of it and saves it: not by the open's own sync or save.
        if (!IsFileReadOnly(node.get())) {
            if (ProfileBool(keys::FileAutoSync) && ProfileBool(keys::SystemInternetAccess) &&
                !IsInRecycler(node.get()) && record.inet && !record.path.empty() && textsCut == 0)
                delayed_sync_queue.push_back(node.get());
            else
                ReservationFile(node.get(), IsAutoSaveEnabled() && textsCut == 0);
        }
        ClearSelection();
        if (!startup_open_active) {
            SelectTask(node.get());
            AnnounceDocChange(DocChange{DocChangeKind::Tasks, nullptr, node.get(), nullptr});
            // The opened file's row is scrolled into view.
            if (host->HasMainWindow())
                host->NotifySelectionChangedEx(nullptr, 1);
        }
    }
    // The bin is there whether the file opened or not (made only when
    // missing: a document that was never reset).
    if (!ok)
        LoadRecycler();
    // Only a pair this open made is news: the pairs among the files open
    // before were reported when they came about.
    CheckDuplicateFileIds(ok ? node.get() : nullptr);
    PlaceRecycler();
    if (!ok)
        ReportOpenFailure(path, load_failure_);
    else if (textsCut > 0)
        ReportCutTexts(path, textsCut);
    return ok;
}

void CVornDoc::ReportCutTexts(const std::wstring& path, size_t count)
{
    if (app::logfile* log = DocumentLog())
        log->write("Open: %s: %d texts cut", Cp932FromWide(path).c_str(), static_cast<int>(count));
    // Also at the start-up's opens: the file is the user's, and what it
    // holds now differs from what lies on disk.
    if (unattended)
        return;
    std::wstring limit = std::to_wstring(kMaxTaskTextUnits);
    InsertThousandsSeparators(limit);
    GetDocumentHost()->HideSplash();
    ShowSystemMessageBox(kProductName,
                         L"ファイル \"" + path + L"\" には、長すぎる名前のタスクがあります。\n" +
                             std::to_wstring(count) + L"件の名前を、先頭の" + limit +
                             L"文字までに切り詰めて開きました。\n\nファイルはまだ書き換えていません。このファイルを"
                             L"保存すると (自動保存を含みます)、切り詰めた内容で上書きされます。元の内容を残すには、"
                             L"保存せずに閉じてください。",
                         MsgIcon::Warning, MsgButtons::Ok);
}

void CVornDoc::ReportOpenFailure(const std::wstring& path, const std::wstring& cause)
{
    if (cause.empty())
        return;
    if (app::logfile* log = DocumentLog())
        log->write("Open failed: %s: %s", Cp932FromWide(path).c_str(), Cp932FromWide(cause).c_str());
    // A session that ends unattended has nobody to read the box; the
    // start-up's own list (the read-me, the files of the last session) is
    // not what the user asked for now, and stays in the log.
    if (unattended || startup_open_active)
        return;
    GetDocumentHost()->HideSplash();
    ShowSystemMessageBox(kProductName, Format(L"ファイルが開けません.\n(%s)", path) + L"\n\n" + cause, MsgIcon::Error,
                         MsgButtons::Ok);
}

void CVornDoc::CheckDuplicateFileIds(const CTask* opened)
{
    const auto own = opened ? file_infos.find(opened) : file_infos.end();
    if (own == file_infos.end())
        return;
    const GUID& id = own->second.id;
    if (IsNullGuid(id) || id == kRecyclerFileId)
        return;
    for (const TaskPtr& child : root->children) {
        if (child.get() == opened)
            continue;
        auto it = file_infos.find(child.get());
        if (it == file_infos.end() || it->second.id != id)
            continue;
        GetDocumentHost()->HideSplash();
        ShowSystemMessageBox(
            L"Vorn.5 Professional - 識別番号の重複",
            L"ファイル識別番号の重複を検出しました。\nどちらかのファイルを[名前を付けて保存]コマンドで保存し重複"
            L"を回避してください。\n\n" +
                it->second.path + L"\n" + own->second.path +
                L"\n\n識別番号の重複はデータファイルをファイルマネージャ等でコピーした場合に発生します。\nデータファイ"
                L"ルを複製する場合は[名前を付けて保存]コマンドを使用してください。",
            MsgIcon::Warning, MsgButtons::Ok);
        return;
    }
}

bool CVornDoc::IsPathOfOpenFile(const std::wstring& path) const
{
    for (const auto& [node, record] : file_infos)
        if (node && IsSameFilePath(record.path, path))
            return true;
    return false;
}

// ---- saving -----------------------------------------------------------------------------------

bool CVornDoc::RotateBackups(const std::wstring& path, int count)
{
    if (count == 0)
        return true;
    const std::string native = NativePath(path);
    int64_t fileMs = 0;
    struct timespec fileTime {};
    if (!ModifiedMs(native, fileMs, &fileTime))
        return true;
    const std::wstring first = Generation(path, 1);
    int64_t firstMs = 0;
    const bool firstExists = ModifiedMs(NativePath(first), firstMs);
    // A generation that is missing is no failure; one that stays where it
    // is stops the shift, so that no older generation is written over it.
    auto gone = [](const std::wstring& generation) {
        return vt::RemoveFile(NativePath(generation)) || errno == ENOENT;
    };
    if (count < 0) {
        if (!gone(Generation(path, count)))
            return false;
    } else if (firstExists) {
        if (IsSameLocalDay(fileMs / 1000, firstMs / 1000))
            return true; // the day's first backup stays
        if (!gone(Generation(path, count)))
            return false;
        for (int i = count - 1; i >= 1; --i)
            if (!vt::RenameFile(NativePath(Generation(path, i)), NativePath(Generation(path, i + 1))) &&
                errno != ENOENT)
                return false;
    }
    return CopyKeepingTime(path, first, fileTime);
}

bool CVornDoc::SaveDocument(CTask* node, const std::wstring& pathIn)
{
    ScopeTrace trace(DocumentLog(), "CVornDoc::SaveDocument");
    if (!node)
        node = current_file;
    if (!node)
        return false;
    OpenFileInfo copy = GetFileInfo(node);
    std::wstring path = pathIn;
    if (path.empty()) {
        if (save_as_active)
            return false;
        path = copy.path;
        if (path.empty())
            return false;
    }
    const bool newCopy = save_as_active || copy.path.empty();
    // The file this one was until now, whose attachment store a copy takes.
    const std::wstring previousPath = copy.path;
    const GUID previousId = copy.id;
    if (newCopy) {
        copy.RenewIds(true);
        copy.owner.clear();
    }
    copy.path = path;
    if (EqualsNoCaseAscii(GetPathExt(path), L".xhc")) {
        GetDocumentHost()->HideSplash();
        ShowSystemMessageBox(kProductName,
                             L"古いファイル形式の拡張子が指定されています。\n新しい拡張子に変更するか拡張子を指定しないで保存して"
                             L"ください。",
                             MsgIcon::Warning, MsgButtons::Ok);
        return false;
    }
    if (!RotateBackups(path, ProfileInt(keys::FileBackup))) {
        // The save goes on (the temporary backup still guards it), but the
        // user learns that the day's backup is missing.
        GetDocumentHost()->HideSplash();
        ShowSystemMessageBox(kProductName,
                             L"バックアップファイルの作成ができませんでした。\nファイルの書き込みが許可されているか、容量に"
                             L"空きがあるかを確認してください。\n(" +
                                 path + L")",
                             MsgIcon::Warning, MsgButtons::Ok);
    }
    // The moment of the previous save: attachments added since then go up.
    const DateValue previousSave = copy.mt;
    // What this program put into the file since: the merges below may bring
    // others' attachments, which are theirs to send up.
    const std::set<GUID> broughtIn = AttachmentsBroughtIn(node);
    if (!Save(path, copy, node))
        return false;
    if (newCopy && !previousPath.empty()) {
        // The copy's records name the same attachments: it takes the store
        // along, and its attachments go up under its own identity once it
        // is synchronised. The old file keeps its own store.
        TakeAttachmentStoreAlong(node, previousPath, path);
        NoteAttachmentsDueForUpload(node);
    }
    ReqChangedAttachmentUploads(previousSave, node);
    ReqBroughtInAttachmentUploads(broughtIn, node);
    SetModifiedFlag(false);
    copy.writable = true;
    copy.saved_changes = copy.changes;
    file_infos[node] = copy;
    // A task deleted or cut from the file waits in the bin: the file on
    // disk holds it no more, and the bin goes to disk too, so that a crash
    // before the end leaves the task in the bin rather than nowhere. (Not
    // for a copy: the file saved from still holds the task.)
    if (!newCopy)
        SaveRecyclerBesideAFile(node);
    NoteSavedAttachments(node);
    ReqDueAttachmentUploads(node);
    FileEvent saved{FileEventKind::Saved, node};
    saved.anew = newCopy && !previousPath.empty();
    if (saved.anew) {
        saved.previous_path = previousPath;
        saved.previous_id = previousId;
    }
    saved.server_copy_follows = local_save_only && !newCopy && copy.inet && IsInternetSyncAvailable();
    AnnounceFileEvent(saved);
    // The uploads it queued are pending on disk; those of the file that
    // ended without the upload earlier in this run are queued again.
    pending_uploads.Retry(path);
    if (!pending_uploads.Persist())
        if (app::logfile* log = DocumentLog())
            log->write("the list of pending uploads was not written (%d)", errno);
    // The tasks are in a named file now: a kept copy is no longer needed.
    RemoveKeptFile(node, "saved");
    if (newCopy) {
        ClearUndo();
        std::vector<CTask*> tasks;
        node->CollectTasks(tasks, false);
        for (CTask* task : tasks)
            task->owners = UserNameList(); // no owners, owner mode 0
        node->name = GetPathTitle(path);
        node->SetDirty();
        AddModifiedTask(node);
        DocumentHost* host = GetDocumentHost();
        if (host->HasMainWindow())
            AnnounceTasksChanged();
    }
    // A file saved under a new name is writable from now on (a file opened
    // read-only becomes editable through Save As).
    if (node == current_file)
        current_file_read_only = IsTaskReadOnly(node);
    TellMergeConflicts(node);
    return true;
}

bool CVornDoc::OnSaveDocument(const std::wstring& path) { return OnSaveDocument(nullptr, path); }

bool CVornDoc::OnSaveDocument(CTask* node, const std::wstring& path)
{
    ScopeTrace trace(DocumentLog(), "CVornDoc::OnSaveDocument");
    if (!node)
        node = current_file;
    if (!node || !CheckFileInfo(node))
        return false;
    DocumentHost* host = GetDocumentHost();
    const OpenFileInfo& saved = GetFileInfo(node);
    if (IsPathOfOpenFile(path) && !IsSameFilePath(saved.path, path)) {
        host->HideSplash();
        ShowSystemMessageBox(kSaveFailedCaption,
                             Format(L"既に開かれているファイルのパス名と重複しています。\n名前をつけて保存コマンドは使用でき"
                                    L"ません。\n\"%s\"",
                                    path),
                             MsgIcon::Error, MsgButtons::Ok);
        return false;
    }
    if (host->IsPortable() && ProfileBool(keys::FileUsbModeCheckPath)) {
        // The portable program keeps its files on its own medium: the file
        // must lie on the file system of the data folder.
        const std::wstring data = folders::DataFolder();
        dev_t fileDevice = 0;
        dev_t dataDevice = 0;
        const bool same = DeviceOfNearestFolder(GetPathFolder(path), fileDevice) &&
                          DeviceOfNearestFolder(data, dataDevice) && fileDevice == dataDevice;
        if (!same) {
            host->HideSplash();
            ShowSystemMessageBox(L"Vorn.5 Professional - ポータブル版のファイル保存場所",
                                 Format(L"ファイル \"%s\" は、\n指定の場所に保存ができません。 \n\nポータブル版ではVorn.5 Pro"
                                        L"と同じドライブにファイルを保存する必要があります。 　　　\n推奨保存先 \"%s\"",
                                        path, data.empty() ? data : data.substr(0, data.size() - 1)),
                                 MsgIcon::Error, MsgButtons::Ok);
            return false;
        }
    }
    save_error = 0;
    if (!SaveDocument(node, path)) {
        host->HideSplash();
        ShowSystemMessageBox(kSaveFailedCaption,
                             Format(L"ファイルの保存が正しく完了しませんでした。\n\"%s\"", path) +
                                 SaveFailureCause(save_error),
                             MsgIcon::Error, MsgButtons::Ok);
        return false;
    }
    return true;
}

bool CVornDoc::OnFileSaveAs(CTask* node)
{
    ScopeTrace trace(DocumentLog(), "CVornDoc::OnFileSaveAs");
    if (!node)
        node = current_file;
    if (!node || !CheckFileInfo(node))
        return false;
    if (unattended) {
        if (app::logfile* log = DocumentLog())
            log->write("Save As: nobody to name %s", Cp932FromWide(node->name).c_str());
        return false;
    }
    // The title names the file while it is current, or while none is (the
    // frame saves the file the title names then).
    const bool titled = node == current_file || current_file == nullptr;
    const std::wstring currentPath = GetFileInfo(node).path;
    const std::wstring suggested = currentPath.empty() ? folders::DataFolder() + node->name
                                                        : GetPathFolder(currentPath) + GetPathTitle(currentPath);
    save_as_active = true;
    const std::wstring chosen = GetDocumentHost()->ChooseSavePath(suggested);
    // The file at the path is replaced by this one: the edits of working
    // copies that wait for it lose their task. They are named first (the
    // answer is carried out once the file is saved; キャンセル saves
    // nothing).
    std::vector<WorkingCopyRegister::Unreachable> replaced;
    MsgAnswer keep = MsgAnswer::Yes;
    if (!chosen.empty() && !IsSameFilePath(currentPath, chosen)) {
        replaced = working_copies.EditsWaitingFor(chosen);
        keep = AskUnreachableWorkingCopies(
            replaced,
            L"保存先のファイルを置き換えると、そのファイルのタスクで開いて編集した次の添付ファイルの変更は、添付ファイル"
            L"に保存できなくなります。\n" +
                chosen,
            L"名前を付けて保存をやめます。", false);
    }
    const bool saved = !chosen.empty() && keep != MsgAnswer::Cancel && OnSaveDocument(node, chosen);
    save_as_active = false;
    if (saved)
        SettleUnreachableWorkingCopies(replaced, keep);
    if (saved) {
        if (titled) {
            path_name_ = chosen;
            title_ = GetPathFileName(chosen);
        }
        GetDocumentHost()->AddRecentFile(chosen);
    }
    GetDocumentHost()->NotifySelectionChanged(nullptr);
    return saved;
}

bool CVornDoc::DoFileSave(CTask* node)
{
    ScopeTrace trace(DocumentLog(), "CVornDoc::DoFileSave");
    // Without a file: the current file, from the document's path name and
    // title, which describe it (a title changed since saves under the new
    // name). A file given starts from its own path and name.
    const bool fromDocument = node == nullptr;
    if (!node)
        node = current_file;
    if (!node || !CheckFileInfo(node))
        return false;
    const std::wstring recordPath = GetFileInfo(node).path;
    const std::wstring pathName = fromDocument ? path_name_ : recordPath;
    const std::wstring title = fromDocument ? title_ : recordPath.empty() ? node->name : GetPathFileName(recordPath);
    std::wstring target = pathName;
    if (!target.empty() && GetPathFileName(target) != title && GetPathTitle(target) != title)
        target = recordPath.empty() ? std::wstring() : GetPathFolder(recordPath) + GetPathTitle(title) + L".xhc5";
    bool saved = false;
    struct stat st {};
    const std::string native = NativePath(target);
    const bool existing = !target.empty() && vt::PathStatus(native, st) && S_ISREG(st.st_mode);
    // A file the system does not let us write is saved all the same: the
    // save fails at once with the box that names the cause, rather than
    // turning silently into Save As. Only a file opened read-only goes to
    // Save As.
    const bool writableFile = existing && GetFileInfo(node).writable;
    if (writableFile)
        saved = OnSaveDocument(node, target);
    else
        saved = OnFileSaveAs(node);
    return saved;
}

void CVornDoc::OnFileSave()
{
    ScopeTrace trace(DocumentLog(), "CVornDoc::OnFileSave");
    DoFileSave();
}

bool CVornDoc::IsAutoSaveEnabled()
{
    return ProfileBool(keys::FileAutoSave) || ProfileInt(keys::FileAutoSaveForceTimer) != 0 ||
           ProfileInt(keys::FileAutoSaveTimer) != 0;
}

bool CVornDoc::SaveModified(CTask* node) { return AskSaveModified(node, {}) != ModifiedAnswer::kRefused; }

CVornDoc::ModifiedAnswer CVornDoc::AskSaveModified(CTask* node, const SaveStarter& start)
{
    ScopeTrace trace(DocumentLog(), "CVornDoc::SaveModified");
    auto it = file_infos.find(node);
    if (!save_prompts_on || !node || it == file_infos.end())
        return ModifiedAnswer::kAnswered;
    OpenFileInfo& record = it->second;
    if (record.saved_changes == record.changes) {
        // Nothing to save: what the idle auto-save's merge kept of a task
        // both programs changed is told now, before the file goes.
        TellMergeConflicts(node);
        return ModifiedAnswer::kAnswered;
    }
    if (node->type == L"recycler") {
        record.saved_changes = record.changes;
        SaveRecycler();
        return ModifiedAnswer::kAnswered;
    }
    MsgAnswer answer = MsgAnswer::Yes;
    if (!unattended && !(ProfileBool(keys::FileAutoSave) && !record.path.empty())) {
        std::wstring question = node->name + L" への変更を保存しますか?";
        // A file the last session kept: いいえ is the end of those changes.
        if (const std::optional<KeptFile>& kept = it->second.kept)
            question += L"\n\n[いいえ]を選ぶと、前回の終了時に保管した変更 (" +
                        (kept->origin.empty() ? kept->path : kept->origin + L" への変更") + L") は破棄されます。";
        answer = ShowSystemMessageBox(kProductName, question, MsgIcon::Warning, MsgButtons::YesNoCancel);
    }
    if (answer == MsgAnswer::Cancel)
        return ModifiedAnswer::kRefused;
    if (answer != MsgAnswer::Yes) {
        // Declined: the kept file goes once the file or the window closes.
        if (answer == MsgAnswer::No)
            NoteDeclinedChanges(node);
        TellMergeConflicts(node);
        return ModifiedAnswer::kAnswered;
    }
    // The Save command for the node; the title keeps naming the file it
    // named (a Save As of another file does not rename it).
    auto core = [this, node]() {
        if (!CheckFileInfo(node))
            return false;
        if (node == current_file)
            return DoFileSave(node);
        const std::wstring rememberedPath = path_name_;
        const std::wstring rememberedTitle = title_;
        const bool saved = DoFileSave(node);
        path_name_ = rememberedPath;
        title_ = rememberedTitle;
        return saved;
    };
    if (start && start(node, core))
        return ModifiedAnswer::kSaveStarted;
    return core() ? ModifiedAnswer::kAnswered : ModifiedAnswer::kRefused;
}

std::vector<CTask*> CVornDoc::BeginCloseQuestions()
{
    SaveProfile();
    return QuestionFiles();
}

std::vector<CTask*> CVornDoc::QuestionFiles()
{
    if (!save_prompts_on)
        return {};
    // Closing before the window was ever shown: the settings are written
    // first, so that a refused question does not lose them.
    CVornApp* app = GetVornApp();
    if (app && !app->IsMainWindowShown() && app->IsSettingsSaveAllowed())
        app->SaveSettings();
    std::vector<CTask*> nodes;
    for (const TaskPtr& child : root->children)
        nodes.push_back(child.get());
    return nodes;
}

bool CVornDoc::SaveModified()
{
    ScopeTrace trace(DocumentLog(), "CVornDoc::SaveModified");
    for (CTask* node : QuestionFiles())
        if (!SaveModified(node))
            return false;
    return true;
}

std::vector<CTask*> CVornDoc::ChangedFiles() const
{
    std::vector<CTask*> changed;
    for (const TaskPtr& child : root->children) {
        const auto it = file_infos.find(child.get());
        if (it != file_infos.end() && it->second.changes != it->second.saved_changes)
            changed.push_back(child.get());
    }
    return changed;
}

void CVornDoc::SaveProfile()
{
    ScopeTrace trace(DocumentLog(), "CVornDoc::SaveProfile");
    CProfile* profile = Profile();
    if (!profile || !open_attempted || startup_open_active || sync_download_only)
        return;
    reopen_written_ = OpenFilePaths();
    reopen_ever_written_ = true;
    const bool enabled = profile->Get(keys::RestoreEnable);
    profile->Delete(L"Restore");
    profile->SetText(keys::RestoreEnable, enabled ? L"true" : L"false");
    if (!enabled)
        return;
    int count = static_cast<int>(root->children.size()) - 1;
    if (count > kRestoreLimit)
        count = kRestoreLimit;
    if (count < 0)
        count = 0;
    profile->SetText(keys::RestoreCount, std::to_wstring(count));
    const bool portable = GetDocumentHost()->IsPortable();
    int index = 0;
    for (const TaskPtr& child : root->children) {
        if (index >= count)
            break;
        if (child->type == L"recycler")
            continue;
        wchar_t key[16];
        std::swprintf(key, 16, L"%02d", index++);
        const std::wstring& path = GetFileInfo(child.get()).path;
        profile->SetString(L"Restore", key, portable ? MakeExeRelativePath(path) : path);
    }
}

std::vector<std::wstring> CVornDoc::OpenFilePaths()
{
    std::vector<std::wstring> paths;
    for (const TaskPtr& child : root->children)
        if (child->type != L"recycler")
            paths.push_back(GetFileInfo(child.get()).path);
    return paths;
}

void CVornDoc::UpdateReopenList()
{
    if (!reopen_ever_written_ || OpenFilePaths() != reopen_written_)
        SaveProfile();
}

void CVornDoc::OnCloseDocument()
{
    ScopeTrace trace(DocumentLog(), "CVornDoc::OnCloseDocument");
    if (app::logfile* log = DocumentLog())
        log->write("AutoDelete %d", auto_delete ? 1 : 0);
    GetDocumentHost()->CloseDocumentWindows();
}

bool CVornDoc::CanCloseFrame()
{
    if (!AskChangedWorkingCopies(nullptr))
        return false;
    SaveProfile();
    // The document has one window: closing it closes the document, so the
    // open files are asked about.
    return SaveModified();
}

void CVornDoc::PreCloseFrame()
{
    ScopeTrace trace(DocumentLog(), "CVornDoc::PreCloseFrame");
    // The close goes ahead: the edits declined at its question go now.
    working_copies.DiscardDeclined();
    working_copies.Persist();
    std::vector<const CTask*> nodes;
    for (const auto& [node, record] : file_infos)
        if (node != nullptr && record.kept)
            nodes.push_back(node);
    for (const CTask* node : nodes)
        RemoveDeclinedKeptFile(node);
}

void CVornDoc::OnFileUnion() { ScopeTrace trace(DocumentLog(), "CVornDoc::OnFileUnion"); }

void CVornDoc::OnFileSaveSelected() { ScopeTrace trace(DocumentLog(), "CVornDoc::OnFileSaveSelected"); }

void CVornDoc::SetModifiedFlag(bool modified)
{
    modified_ = modified;
    GetDocumentHost()->UpdateTitle(title_);
}
