#include "document/AttachmentFiles.h"

#include "document/AttachmentPaths.h"
#include "document/AttachmentStore.h"
#include "document/DocumentHost.h"
#include "document/DocumentLog.h"
#include "document/VornDoc.h"
#include "foundation/app/AppFolders.h"
#include "foundation/app/ErrorBox.h"
#include "foundation/app/SystemInfo.h"
#include "foundation/app/UiServices.h"
#include "foundation/crypto/Sha1.h"
#include "foundation/io/Buffer.h"
#include "foundation/io/FileApi.h"
#include "foundation/io/Paths.h"
#include "foundation/text/Numbers.h"
#include "foundation/text/TextHelpers.h"
#include "foundation/text/Unicode.h"
#include "model/AttachmentInfo.h"
#include "model/Task.h"
#include "sync/JobInfo.h"
#include "sync/JobQueue.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What identifies one state of a working copy on disk: any write changes the
// change time, whatever the writer does to the modification time.
struct CopyStamp {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = -1;
    int64_t mtime_ns = 0;
    int64_t ctime_ns = 0;
    bool operator==(const CopyStamp&) const = default;
};

CopyStamp StampOf(const struct stat& st)
{
    CopyStamp s;
    s.device = st.st_dev;
    s.inode = st.st_ino;
    s.size = st.st_size;
    s.mtime_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.ctime_ns = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return s;
}

// The last look at each working copy (UI thread only): its digest, and
// whether writing this very state back failed already.
struct CopyLook {
    CopyStamp stamp;
    uint8_t digest[20] = {};
    bool too_large = false;
    bool write_failed = false;
};
std::map<std::string, CopyLook> g_looks;

enum class CopyState { Missing, Unchanged, Changed, Unreadable };

struct Examined {
    CopyState state = CopyState::Missing;
    bool differs = false; // the content is not the attachment's
    DateValue modified = DateValue::Null();
    std::string native;
};

DateValue LocalTimeOfNs(int64_t ns)
{
    return DateValue::FromUnixMs(ns / 1000000);
}

bool IsZeroDigest(const uint8_t* digest)
{
    static const uint8_t kZero[20] = {};
    return std::memcmp(digest, kZero, sizeof kZero) == 0;
}

// Looks at the working copy handed out for the attachment `record`:
// missing (or no regular file), unreadable, or whether its content differs
// from what was handed out (`copy`); for a record without digest, also a
// modification time later than its `fm`.
Examined ExamineWorkingCopy(const std::wstring& path, const WorkingCopyRegister::Copy& copy,
                            const AttachmentInfo& record, bool quiet)
{
    Examined result;
    result.native = NativePath(path);
    struct stat st {};
    if (!vt::PathStatus(result.native, st, false) || !S_ISREG(st.st_mode)) {
        g_looks.erase(result.native);
        return result;
    }
    const CopyStamp stamp = StampOf(st);
    result.modified = LocalTimeOfNs(stamp.mtime_ns);

    auto known = g_looks.find(result.native);
    if (known == g_looks.end() || !(known->second.stamp == stamp)) {
        CopyLook look;
        const int fd = vt::OpenFileForReading(result.native, kAttachmentLimitBytes);
        if (fd < 0 && errno != EFBIG) {
            result.state = CopyState::Unreadable;
            return result;
        }
        if (fd < 0) {
            look.too_large = true;
        } else {
            struct stat held {};
            vt::buffer bytes;
            const bool read = vt::FileStatus(fd, held) && vt::ReadWholeDescriptor(fd, bytes, kAttachmentLimitBytes);
            const int error = errno;
            vt::CloseFile(fd);
            if (!read && error != EFBIG) {
                errno = error;
                result.state = CopyState::Unreadable;
                return result;
            }
            if (read) {
                Sha1Hash sha(bytes.data(), bytes.size());
                std::memcpy(look.digest, sha.Digest(), sizeof look.digest);
            } else {
                look.too_large = true;
            }
            look.stamp = StampOf(held);
        }
        if (fd < 0)
            look.stamp = stamp;
        known = g_looks.insert_or_assign(result.native, look).first;
    }
    const CopyLook& look = known->second;
    bool changed = look.too_large || look.stamp.size != static_cast<int64_t>(copy.size) ||
                   std::memcmp(look.digest, copy.digest.data(), sizeof look.digest) != 0;
    if (!changed && IsZeroDigest(record.hash))
        changed = record.fm.IsValid() && result.modified.IsValid() && record.fm < result.modified;
    result.differs = changed;
    // A state whose write-back failed is not offered to the quiet (idle)
    // caller again until it changes; the user's own request tries again.
    result.state = changed && !(quiet && look.write_failed) ? CopyState::Changed : CopyState::Unchanged;
    return result;
}

void MarkWriteFailed(const std::string& native)
{
    auto known = g_looks.find(native);
    if (known != g_looks.end())
        known->second.write_failed = true;
}

std::string TraceTime(const DateValue& d)
{
    return AFormat("%02d/%02d %02d:%02d:%02d", d.GetMonth(), d.GetDay(), d.GetHour(), d.GetMinute(), d.GetSecond());
}

void TraceChange(bool checkOnly, int index, const std::wstring& path, const DateValue& fm, const DateValue& copy)
{
    const std::string line = AFormat("%s [%d]", checkOnly ? "Check" : "Update", index) +
                             Utf8FromWide(GetPathExt(path)) + " " + TraceTime(fm) + " -> " + TraceTime(copy);
    DocumentTraceLine(line.c_str());
}

// Stores the file as an attachment of the task. With `replaceIndex` >= 0 the
// attachment there is replaced (its origin kept) once the new file is
// stored; the new record goes to the end of the list. kAttachOk or a code;
// `shownPath` receives the path for the error box.
int AttachFile(CVornDoc& doc, CTask* task, const std::wstring& source, int replaceIndex, std::wstring& shownPath,
               std::wstring& detail)
{
    const AttachmentInfo* replaced = task->GetAttachment(replaceIndex);
    const GUID origin = replaced ? replaced->origin : GUID_NULL;
    AttachmentInfo record;
    std::wstring stored;
    const int code = StoreAttachmentFile(task, source, record, replaced ? &origin : nullptr, &stored, &detail);
    shownPath = stored.empty() ? source : stored;
    if (code != kAttachOk)
        return code;
    AttachmentInfo old;
    if (replaced) {
        old = *replaced;
        task->RemoveAttachment(replaceIndex);
    }
    if (!doc.SetTaskAttachment(record, task)) {
        if (replaced) {
            task->attachments.insert(task->attachments.begin() + replaceIndex, old);
            task->SetDirty();
        }
        errno = EINVAL;
        return kAttachRecordRefused;
    }
    return kAttachOk;
}

// Folder of a path (with its final "/").
std::wstring FolderOf(const std::wstring& path)
{
    return path.substr(0, path.rfind(L'/') + 1);
}

bool SetTimes(int fd, const DateValue& local)
{
    int64_t seconds = 0;
    if (!LocalDateToEpochSeconds(local, seconds))
        return false;
    const time_t t = static_cast<time_t>(seconds);
    const struct timespec stamps[2] = {{t, 0}, {t, 0}};
    return vt::SetFileTimes(fd, stamps);
}

// Writes the bytes as the file at the native path (a new file, or replacing
// the regular file there), mode 0600, and gives it the time. A link or other
// entry at the path is removed first: the folder is our private one.
bool WriteWorkingFile(const std::string& native, std::string_view bytes, const DateValue& time)
{
    struct stat st {};
    if (vt::PathStatus(native, st, false) && !S_ISREG(st.st_mode))
        vt::RemoveFile(native);
    vt::AtomicFileWriter writer;
    if (!writer.Open(native, 0600) || !writer.Write(bytes) || !writer.Commit())
        return false;
    const int fd = writer.TakeDescriptor();
    if (fd >= 0) {
        vt::SetFileMode(fd, 0600);
        SetTimes(fd, time);
        vt::CloseFile(fd);
    }
    return true;
}

} // namespace

namespace VornApp {

bool AddAttachmentFile(const std::wstring& path, bool replaceSameName, CTask* task)
{
    CVornDoc* doc = GetVornDoc();
    if (!task || !doc || !doc->CanAttachFile(task))
        return false;
    const bool replace = replaceSameName && HasAttachmentName(path, task);
    const size_t count = task->attachments.size();
    if (count >= static_cast<size_t>(kMaxAttachments) + (replace ? 1 : 0)) {
        ShowAttachmentError(kAttachTooMany, L"", path);
        return false;
    }
    doc->NoteTaskChange(task);
    int replaceIndex = -1;
    if (replace) {
        std::wstring name = GetPathFileName(path);
        MakeUpper(name);
        for (size_t i = 0; i < count && replaceIndex < 0; ++i) {
            std::wstring other = task->attachments[i].name;
            MakeUpper(other);
            if (other == name)
                replaceIndex = static_cast<int>(i);
        }
    }
    std::wstring shown;
    std::wstring detail;
    const int code = AttachFile(*doc, task, path, replaceIndex, shown, detail);
    if (code != kAttachOk) {
        ShowAttachmentError(code, detail, shown);
        return false;
    }
    return true;
}

bool UpdateAttachmentFiles(CTask* task, bool checkOnly, bool quiet)
{
    ScopeTrace trace(DocumentLog(), "VornApp::UpdateAttachmentFiles");
    CVornDoc* doc = GetVornDoc();
    if (!task || !doc || task->attachments.empty())
        return false;
    bool written = false;
    bool declined = false; // the retry question was answered No
    std::set<GUID> added;  // records this call made; never examined again
    for (int n = 0; n < static_cast<int>(task->attachments.size());) {
        const AttachmentInfo record = task->attachments[static_cast<size_t>(n)];
        std::wstring path;
        const WorkingCopyRegister::Copy* copy = doc->working_copies.Find(task, record);
        if (added.count(record.id) || !copy || !GetAttachmentTempPath(path, task, n)) {
            ++n;
            continue;
        }
        const Examined look = ExamineWorkingCopy(path, *copy, record, quiet);
        if (look.state == CopyState::Missing || look.state == CopyState::Unchanged) {
            ++n;
            continue;
        }
        if (look.state == CopyState::Unreadable) {
            if (quiet || declined) {
                ++n;
                continue;
            }
            const std::wstring text = ReplaceErrorCode(
                L"一時ファイルの更新の有無を確認できませんでした。\n再試行しますか？\n\n詳細:{ErrorCode}\n他のソフトウェアで"
                L"ファイルを開いている場合は閉じてください。",
                FormatWin32ErrorText(static_cast<uint32_t>(errno)));
            if (ShowSystemMessageBox(kProductName, text, MsgIcon::Error, MsgButtons::YesNo) == MsgAnswer::Yes)
                continue; // the same attachment again
            declined = true;
            ++n;
            continue;
        }
        // An edit made against an older version than the task holds now
        // (another user's, brought in by a merge) is never written over it
        // unasked: the watchdog leaves it, and the user's own request says
        // what it would replace.
        if (doc->working_copies.IsBehind(*copy)) {
            if (quiet) {
                ++n;
                continue;
            }
            if (!checkOnly && !doc->behind_write_back_agreed &&
                ShowSystemMessageBox(
                    kProductName,
                    L"添付ファイル \"" + record.name +
                        L"\" は、開いて編集している間に、他のユーザーが保存した新しい版 (または新たに添付されたファイル) "
                        L"に置き換わっています。\n\nあなたの変更で置き換えますか？\n\n[はい] あなたの変更を添付ファイルに"
                        L"保存します。今の版は置き換わります。\n[いいえ] 保存しません。変更したファイルはそのまま残します。",
                    MsgIcon::Warning, MsgButtons::YesNo, MsgDefault::Second) != MsgAnswer::Yes) {
                ++n;
                continue;
            }
        }
        const bool behind = doc->working_copies.IsBehind(*copy);
        TraceChange(checkOnly, n, path, record.fm, look.modified);
        if (checkOnly)
            return true;
        std::wstring shown;
        std::wstring detail;
        const int code = AttachFile(*doc, task, path, n, shown, detail);
        if (code != kAttachOk) {
            MarkWriteFailed(look.native);
            ShowAttachmentError(code, detail, shown);
            ++n;
            continue;
        }
        added.insert(task->attachments.back().id);
        // What the working copy holds is the attachment now.
        doc->working_copies.WrittenBack(*copy, task->attachments.back(), behind);
        written = true;
        // Index n now holds the next attachment.
    }
    return written;
}

bool MakeAttachmentWorkingCopy(CTask* task, int index, std::wstring& path)
{
    path.clear();
    CVornDoc* doc = GetVornDoc();
    const AttachmentInfo* record = task ? task->GetAttachment(index) : nullptr;
    std::wstring stored;
    if (!doc || !record || !GetAttachmentPathAt(stored, task, index) || folders::WorkingCopyFolder().empty()) {
        errno = ENOENT;
        return false;
    }
    // Never through a link in the store (ELOOP).
    std::string bytes;
    if (!ReadStoredAttachmentFile(stored, bytes))
        return false;
    WorkingCopyRegister& copies = doc->working_copies;
    const WorkingCopyRegister::Copy* copy = copies.Find(task, *record);
    if (copy) {
        // Edits not yet written back are never overwritten: they are what
        // the user opens again.
        path = copies.PathOf(*copy);
        const Examined look = ExamineWorkingCopy(path, *copy, *record, false);
        if (look.differs)
            return true;
        if (look.state == CopyState::Unreadable)
            return false;
    } else {
        copy = copies.Make(task, *record);
        if (!copy)
            return false;
    }
    const bool made = !copy->size && IsZeroDigest(copy->digest.data());
    path = FolderOf(copies.PathOf(*copy)) + record->name;
    const std::wstring base = folders::WorkingCopyFolder();
    if (!IsPathInsideFolder(path, base)) {
        errno = EINVAL;
        return false;
    }
    // The working copies' folder and the copy's own folder in it: each
    // private.
    const std::wstring folder = FolderOf(path);
    const std::string native = NativePath(path);
    Sha1Hash sha(bytes.data(), bytes.size());
    const bool same = copy->name == record->name && copy->size == bytes.size() &&
                      std::memcmp(copy->digest.data(), sha.Digest(), copy->digest.size()) == 0;
    bool ready = EnsurePrivateFolder(base) && EnsurePrivateFolder(folder);
    // The copy there holds no edit (or is no copy of this attachment):
    // it goes before the index names the new bytes, so that the program
    // dying at any point leaves either nothing or what the index names,
    // never the old bytes taken for an edit of the new.
    const std::string old = NativePath(copies.PathOf(*copy));
    if (ready && !same && !vt::RemoveFile(old) && errno != ENOENT)
        ready = false;
    if (ready && copy->name != record->name && !vt::RemoveFile(native) && errno != ENOENT)
        ready = false;
    if (ready)
        copies.Handed(*copy, *record, sha.Digest(), bytes.size());
    if (!ready || !WriteWorkingFile(native, bytes, record->fm)) {
        const int error = errno;
        if (made)
            copies.Discard(*copy); // nothing of it was handed out
        path.clear();
        errno = error;
        return false;
    }
    g_looks.erase(native);
    g_looks.erase(old);
    vt::AtomicFileWriter notice;
    if (notice.Open(NativePath(folder + kWorkingCopyNotice), 0600))
        notice.Commit(true); // an existing notice stays
    return true;
}

namespace {

constexpr wchar_t kMissingCaption[] = L"Vorn.5 Professional - 添付ファイル";

bool IsAttachmentMissing(CTask* task, int index)
{
    std::wstring stored;
    if (!GetAttachmentPathAt(stored, task, index))
        return false;
    struct stat st {};
    return !vt::PathStatus(NativePath(stored), st) && (errno == ENOENT || errno == ENOTDIR);
}

// The stored file of the attachment is not on this computer: a file
// synchronised with a server offers its download; otherwise the box says
// where the file should be.
void TellMissingAttachment(CTask* task, int index)
{
    CVornDoc* doc = GetVornDoc();
    const AttachmentInfo* record = task->GetAttachment(index);
    if (!doc || !record)
        return;
    GetDocumentHost()->HideSplash();
    const std::wstring name = record->name;
    const std::wstring named = L"添付ファイル \"" + name + L"\" ";
    const OpenFileInfo& file = doc->GetFileInfo(task);
    if (!file.inet || file.server.empty() || doc->IsInRecycler(task)) {
        std::wstring stored;
        GetAttachmentPathAt(stored, task, index);
        ShowSystemMessageBox(kMissingCaption,
                             named + L"が見つかりません。\n添付ファイルフォルダの次の場所にファイルがありません。\n\n" +
                                 stored,
                             MsgIcon::Warning, MsgButtons::Ok);
        return;
    }
    const JobState state =
        doc->job_queue ? doc->job_queue->GetAttachmentJobState(kJobDownload, record->id) : JobState{0};
    if (state == kJobQueued || state == kJobRunning) {
        ShowSystemMessageBox(kMissingCaption,
                             named + L"はサーバーからダウンロード中です。\nダウンロードが終わってから開いてください。",
                             MsgIcon::Information, MsgButtons::Ok);
        return;
    }
    const MsgAnswer answer =
        ShowSystemMessageBox(kMissingCaption,
                             named + L"はこのコンピュータにありません。\nサーバーからダウンロードしますか？\n\n"
                                     L"ダウンロードが終わると開けるようになります。",
                             MsgIcon::Question, MsgButtons::YesNo);
    if (answer != MsgAnswer::Yes)
        return;
    // Forced: an earlier download that found nothing on the server is
    // listed still. A download that ends without the file is told.
    int32_t job = 0;
    if (!doc->ReqTaskAttachmentDownload(index, task, true, false, &job))
        ShowSystemMessageBox(kMissingCaption,
                             L"ダウンロードを開始できませんでした。\nインターネット接続と、ファイルのネット同期の設定を"
                             L"確認してください。",
                             MsgIcon::Warning, MsgButtons::Ok);
    else
        doc->NoteAskedDownload(job, name);
}

// The program the desktop chose for a working copy. The desktop's opener
// hands the file over and ends at once, and nothing tells when the program
// it started is done, so the working copy stays watched for as long as the
// document holds its task.
class DesktopOpenedProgram final : public WatchedProcess {
public:
    explicit DesktopOpenedProgram(uintptr_t number) : number_(number) {}
    bool GetExitCode(uint32_t& code) override
    {
        code = kStillActive;
        return true;
    }
    uintptr_t Handle() const override { return number_; }

private:
    uintptr_t number_;
};

} // namespace

bool OpenAttachmentWorkingCopy(CTask* task, int index, bool watch)
{
    std::wstring path;
    if (IsAttachmentMissing(task, index)) {
        TellMissingAttachment(task, index);
        return false;
    }
    // A folder or a pipe where the stored file should be is never opened:
    // the box says what lies there.
    std::wstring stored;
    if (GetAttachmentPathAt(stored, task, index) && IsStoredEntryNoFile(stored)) {
        ShowStoredNoFile(task->GetAttachment(index)->name, stored);
        return false;
    }
    if (!MakeAttachmentWorkingCopy(task, index, path)) {
        if (errno == ELOOP) {
            ShowStoredLinkRefusal(task->GetAttachment(index)->name, stored);
            return false;
        }
        // Replaced by no file since the look above.
        if ((errno == EISDIR || errno == EINVAL) && IsStoredEntryNoFile(stored)) {
            ShowStoredNoFile(task->GetAttachment(index)->name, stored);
            return false;
        }
        ShowErrorBox(static_cast<uint32_t>(errno), L"[添付ファイル]一時ファイルの作成に失敗しました.(%ls)\n{ErrorCode}",
                     path.c_str());
        return false;
    }
    errno = 0;
    if (!GetDocumentHost()->OpenWithDesktop(path)) {
        ShowErrorBox(static_cast<uint32_t>(errno), L"[添付ファイル]プロセスの起動に失敗しました(%ls)\n{ErrorCode}",
                     path.c_str());
        return false;
    }
    if (CVornDoc* doc = watch ? GetVornDoc() : nullptr) {
        static uintptr_t opened = 0;
        AttachmentWatchEntry entry;
        entry.task = doc->GetTaskRef(task);
        entry.process = std::make_shared<DesktopOpenedProgram>(++opened);
        entry.working_path = path;
        entry.attachment = *task->GetAttachment(index);
        doc->AddAttachmentWachdog(entry);
    }
    return true;
}

} // namespace VornApp
