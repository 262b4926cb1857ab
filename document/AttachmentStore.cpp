#include "document/AttachmentStore.h"

#include "document/AttachmentCopy.h"
#include "document/AttachmentPaths.h"
#include "foundation/app/ErrorBox.h"
#include "foundation/app/UiServices.h"
#include "foundation/base/DateValue.h"
#include "foundation/crypto/Sha1.h"
#include "foundation/io/Buffer.h"
#include "foundation/io/FileApi.h"
#include "foundation/io/Paths.h"
#include "foundation/text/Numbers.h"
#include "foundation/text/Unicode.h"
#include "model/AttachmentInfo.h"
#include "model/Task.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uint32_t kWriteChunk = 65536;

// Closes the descriptor at the end of the scope, keeping errno.
class FdCloser {
public:
    explicit FdCloser(int fd) : fd_(fd) {}
    ~FdCloser()
    {
        if (fd_ >= 0)
            vt::CloseFile(fd_);
    }
    FdCloser(const FdCloser&) = delete;
    FdCloser& operator=(const FdCloser&) = delete;

private:
    int fd_;
};

// What StoreAttachmentFile takes of the source's times.
struct SourceTimes {
    struct timespec access {};
    struct timespec modify {};
    struct timespec birth {};
    bool has_birth = false;
};

bool ReadSourceTimes(int fd, SourceTimes& times)
{
    struct statx stx {};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &stx) == 0) {
        times.access = {static_cast<time_t>(stx.stx_atime.tv_sec), static_cast<long>(stx.stx_atime.tv_nsec)};
        times.modify = {static_cast<time_t>(stx.stx_mtime.tv_sec), static_cast<long>(stx.stx_mtime.tv_nsec)};
        if (stx.stx_mask & STATX_BTIME) {
            times.birth = {static_cast<time_t>(stx.stx_btime.tv_sec), static_cast<long>(stx.stx_btime.tv_nsec)};
            times.has_birth = true;
        }
        return true;
    }
    struct stat st {};
    if (!vt::FileStatus(fd, st))
        return false;
    times.access = st.st_atim;
    times.modify = st.st_mtim;
    return true;
}

DateValue LocalTimeOf(const struct timespec& t)
{
    return DateValue::FromUnixMs(static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000);
}

// The folder exists now as a real folder (no symlink).
bool IsRealFolder(const std::string& nativeFolder)
{
    struct stat st {};
    return vt::PathStatus(nativeFolder, st, false) && S_ISDIR(st.st_mode);
}

std::wstring Quoted(const std::wstring& path) { return L"\"" + path + L"\""; }

// Makes the attachment's folder in the store folder, which exists; false
// (errno set) when it is not a real folder afterwards.
bool MakeIdFolder(const std::wstring& idFolder)
{
    const std::string native = NativePath(idFolder.substr(0, idFolder.size() - 1));
    if (!vt::MakeFolder(native) && errno != EEXIST)
        return false;
    if (!IsRealFolder(native)) {
        errno = ENOTDIR;
        return false;
    }
    return true;
}

// The open stored file holds the same bytes as the stored file at `to`
// (read without links as well).
bool SameContent(int from, const std::wstring& to)
{
    std::string first;
    std::string second;
    return vt::ReadWholeDescriptor(from, first, kAttachmentLimitBytes) && ReadStoredAttachmentFile(to, second) &&
           first == second;
}

// Both paths lead to one existing folder.
bool SameFolder(const std::wstring& a, const std::wstring& b)
{
    if (a == b)
        return true;
    struct stat first {};
    struct stat second {};
    return vt::PathStatus(NativePath(a), first) && vt::PathStatus(NativePath(b), second) &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// Clears the place `to` in the new store for a copy of the open stored file:
// `same` when a file of the same bytes is there already (it stays), else
// whatever is there goes (another file under this attachment's id: the
// records name the old store's file). False with errno.
bool ClearPlace(int from, const std::wstring& to, bool& same)
{
    same = false;
    const std::string native = NativePath(to);
    struct stat existing {};
    if (!vt::PathStatus(native, existing, false))
        return errno == ENOENT;
    if (S_ISREG(existing.st_mode) && SameContent(from, to)) {
        same = true;
        return true;
    }
    return vt::RemoveFile(native);
}

// A name of one entry of a folder: no path, neither "." nor "..".
bool IsPlainEntryName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// The characters of an over-long name the box shows.
constexpr size_t kShownNameLength = 32;

} // namespace

bool IsAttachmentNameWithinLimit(const std::wstring& path)
{
    return Utf8FromWide(GetPathFileName(path)).size() <= kMaxAttachmentNameBytes;
}

namespace {

// The store's part of StoreAttachmentFile once the source is known not to
// be a folder: `open` opens the source (the descriptor or -1 with errno),
// and with `fromStore` a link met on the way is kAttachLinkRefused.
int StoreFile(const CTask* task, const std::wstring& sourcePath, const std::function<int()>& open, bool fromStore,
              AttachmentInfo& record, const GUID* origin, std::wstring* storedPath, std::wstring* detail)
{
    AttachmentInfo working = record;
    // The caller's record receives the working record on every return.
    auto finish = [&](int code) {
        record = working;
        return code;
    };

    std::wstring folder;
    if (!VornApp::GetAttachmentFolder(folder, task))
        return finish(kAttachNoDataFile);
    // Refused before anything is read: the name would fail later in one of
    // the places it goes.
    if (!IsAttachmentNameWithinLimit(sourcePath)) {
        errno = ENAMETOOLONG;
        return finish(kAttachNameTooLong);
    }

    const int fd = open();
    if (fd < 0) {
        if (fromStore && errno == ELOOP)
            return finish(kAttachLinkRefused);
        return finish(errno == EFBIG ? kAttachTooLarge : kAttachReadError);
    }
    FdCloser closeSource(fd);
    SourceTimes times;
    if (!ReadSourceTimes(fd, times))
        return finish(kAttachReadError);
    vt::buffer content;
    if (!vt::ReadWholeDescriptor(fd, content, kAttachmentLimitBytes))
        return finish(errno == EFBIG ? kAttachTooLarge : kAttachReadError);

    Sha1Hash sha(content.data(), content.size());

    working.InitNew();
    working.name = GetPathFileName(sourcePath);
    working.fc = LocalTimeOf(times.has_birth ? times.birth : times.modify);
    working.fm = LocalTimeOf(times.modify);
    std::memcpy(working.hash, sha.Digest(), sizeof working.hash);
    working.size = content.size();
    if (origin)
        working.origin = *origin;

    // The name comes from outside (a dropped file, a working copy): only one
    // plain path component goes into the store.
    if (!IsSafeAttachmentName(working.name)) {
        errno = EINVAL;
        return finish(kAttachCreateError);
    }
    const std::wstring idFolder = folder + GuidToWString(working.id) + L"/";
    const std::wstring stored = idFolder + working.name;
    if (!IsPathInsideFolder(stored, folder)) {
        errno = EINVAL;
        return finish(kAttachCreateError);
    }
    if (storedPath)
        *storedPath = stored;

    CreatePathFolder(folder);
    if (!MakeIdFolder(idFolder))
        return finish(kAttachFolderError);

    // A new, read-only file: written beside its place and renamed in without
    // replacing anything.
    vt::AtomicFileWriter writer;
    if (!writer.Open(NativePath(stored), 0444))
        return finish(kAttachCreateError);
    uint32_t written = 0;
    const uint32_t size = content.size();
    auto writeFailed = [&]() {
        if (detail)
            *detail = WFormat(L"(%ld/%ld)\n", static_cast<long>(written), static_cast<long>(size));
        return finish(kAttachWriteFailed);
    };
    while (written < size) {
        const uint32_t piece = std::min(kWriteChunk, size - written);
        if (!writer.Write(content.data() + written, piece))
            return writeFailed();
        written += piece;
    }
    if (!writer.Commit(true))
        return writeFailed();
    const int storedFd = writer.TakeDescriptor();
    if (storedFd >= 0) {
        FdCloser closeStored(storedFd);
        const struct timespec stamps[2] = {times.access, times.modify};
        // The copy's times are part of it (they tell a changed working copy
        // later): a copy that cannot take them is taken back.
        if (!vt::SetFileTimes(storedFd, stamps)) {
            const int error = errno;
            vt::RemoveFile(NativePath(stored));
            errno = error;
            return writeFailed();
        }
    }
    return finish(kAttachOk);
}

} // namespace

int StoreAttachmentFile(const CTask* task, const std::wstring& sourcePath, AttachmentInfo& record,
                        const GUID* origin, std::wstring* storedPath, std::wstring* detail)
{
    // The user's own file: links lead where the user chose.
    const std::string source = NativePath(sourcePath);
    struct stat st {};
    if (vt::PathStatus(source, st) && S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return kAttachReadError;
    }
    return StoreFile(
        task, sourcePath, [&]() { return vt::OpenFileForReading(source, kAttachmentLimitBytes); }, false, record,
        origin, storedPath, detail);
}

int StoreStoredAttachmentFile(const CTask* task, const std::wstring& storedPath, AttachmentInfo& record)
{
    return StoreFile(
        task, storedPath, [&]() { return OpenStoredAttachmentFile(storedPath); }, true, record, nullptr, nullptr,
        nullptr);
}

int OpenStoredAttachmentFile(const std::wstring& storedPath)
{
    // The store folder, the id's folder and the name.
    const std::string path = NativePath(storedPath);
    const size_t nameAt = path.rfind('/');
    const size_t idAt = nameAt == std::string::npos || nameAt == 0 ? std::string::npos : path.rfind('/', nameAt - 1);
    if (idAt == std::string::npos || idAt == 0) {
        errno = ENOENT;
        return -1;
    }
    const std::string store = path.substr(0, idAt);
    const std::string id = path.substr(idAt + 1, nameAt - idAt - 1);
    const std::string name = path.substr(nameAt + 1);
    if (!IsPlainEntryName(id) || !IsPlainEntryName(name)) {
        errno = ENOENT;
        return -1;
    }
    return vt::OpenFileForReadingBelow(store, id + "/" + name, kAttachmentLimitBytes);
}

bool ReadStoredAttachmentFile(const std::wstring& storedPath, std::string& bytes)
{
    const int fd = OpenStoredAttachmentFile(storedPath);
    if (fd < 0)
        return false;
    FdCloser close(fd);
    return vt::ReadWholeDescriptor(fd, bytes, kAttachmentLimitBytes);
}

void ShowStoredLinkRefusal(const std::wstring& name, const std::wstring& storedPath)
{
    ShowSystemMessageBox(L"Vorn.5 Professional - 添付ファイル",
                         L"添付ファイル \"" + name +
                             L"\" を開きませんでした。\n添付ファイルフォルダの中で、保存されているファイルまたはそのフォ"
                             L"ルダがシンボリックリンクになっています。リンク先のファイルは読み込みません。\n\n" +
                             storedPath,
                         MsgIcon::Warning, MsgButtons::Ok);
}

bool IsStoredEntryNoFile(const std::wstring& storedPath)
{
    struct stat st {};
    return vt::PathStatus(NativePath(storedPath), st, false) && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode);
}

void ShowStoredNoFile(const std::wstring& name, const std::wstring& storedPath)
{
    ShowSystemMessageBox(L"Vorn.5 Professional - 添付ファイル",
                         L"添付ファイル \"" + name +
                             L"\" を開きませんでした。\n添付ファイルフォルダの中で、保存されているファイルの場所にあるのは"
                             L"ファイルではありません (フォルダまたは名前付きパイプなど)。\n\n" +
                             storedPath,
                         MsgIcon::Warning, MsgButtons::Ok);
}

namespace {

// How many copies of the store are written before one flush of the file
// system makes them durable and they are renamed into place: each holds its
// temporary file open (and locked) until then.
constexpr size_t kCopyBatch = 128;

// Copies of stored files written to temporary files beside their places,
// renamed in once a flush of the file system made their bytes durable: a
// crash leaves each stored file whole or absent, as a flush of each would,
// at the cost of one flush for the batch instead of two waits of the disk
// for every file.
class StoreCopyBatch {
public:
    StoreCopyBatch(AttachmentStoreCopy& result, int folder) : result_(result), folder_(folder) {}
    ~StoreCopyBatch()
    {
        Flush();
        // The renames reach the disk too (whatever this gives, the copies
        // are in place).
        if (folder_ >= 0)
            vt::FlushFileSystem(folder_);
    }
    StoreCopyBatch(const StoreCopyBatch&) = delete;
    StoreCopyBatch& operator=(const StoreCopyBatch&) = delete;

    // Copies the open stored file (`source` its status) to its place `to`
    // in the new store, read-only with its access and modification times;
    // false with errno when it cannot be written. The copy is in place once
    // its batch is flushed.
    bool Add(int from, const struct stat& source, const std::wstring& to, const std::wstring& name)
    {
        auto copy = std::make_unique<Pending>();
        copy->name = name;
        if (!vt::SeekFile(from, 0) || !copy->writer.Open(NativePath(to), source.st_mode & 0777))
            return false;
        std::vector<char>& chunk = Chunk();
        for (;;) {
            const ssize_t n = vt::ReadFromFile(from, chunk.data(), chunk.size());
            if (n < 0 || (n > 0 && !copy->writer.Write(chunk.data(), static_cast<size_t>(n))))
                return false;
            if (static_cast<size_t>(n) < chunk.size())
                break;
        }
        // The stored file's times tell a changed working copy later: they
        // are given before the copy takes its name.
        const struct timespec stamps[2] = {source.st_atim, source.st_mtim};
        if (!copy->writer.SetTimes(stamps))
            return false;
        pending_.push_back(std::move(copy));
        if (pending_.size() >= kCopyBatch)
            Flush();
        return true;
    }

    // Makes the pending copies durable and renames them into place, never
    // over a file that came there meanwhile.
    void Flush()
    {
        if (pending_.empty())
            return;
        const bool flushed = folder_ >= 0 && vt::FlushFileSystem(folder_);
        const int flushError = errno;
        for (const std::unique_ptr<Pending>& copy : pending_) {
            if (!flushed) {
                copy->writer.Abort();
                Fail(copy->name, flushError);
            } else if (copy->writer.CommitUnflushed(true)) {
                ++result_.copied;
            } else {
                Fail(copy->name, errno);
            }
        }
        pending_.clear();
    }

private:
    struct Pending {
        vt::AtomicFileWriter writer;
        std::wstring name;
    };

    void Fail(const std::wstring& name, int error)
    {
        result_.error = error;
        result_.failed.push_back(name);
    }

    std::vector<char>& Chunk()
    {
        if (chunk_.empty())
            chunk_.resize(kWriteChunk);
        return chunk_;
    }

    AttachmentStoreCopy& result_;
    int folder_;
    std::vector<std::unique_ptr<Pending>> pending_;
    std::vector<char> chunk_;
};

} // namespace

AttachmentStoreCopy CopyAttachmentStore(CTask* fileNode, const std::wstring& fromFolder, const std::wstring& toFolder,
                                        const std::function<void(size_t done, size_t total)>& progress)
{
    AttachmentStoreCopy result;
    if (!fileNode || fromFolder.empty() || toFolder.empty() || SameFolder(fromFolder, toFolder))
        return result;
    std::vector<CTask*> tasks;
    fileNode->CollectTasks(tasks, false); // the node first
    size_t total = 0;
    for (const CTask* task : tasks)
        total += task->attachments.size();
    if (total == 0)
        return result;
    size_t done = 0;
    if (progress)
        progress(done, total);
    // The new store once, and held open for the flushes of its file system.
    CreatePathFolder(toFolder);
    const int store = vt::OpenFile(NativePath(toFolder), O_RDONLY | O_DIRECTORY);
    const int storeError = errno;
    FdCloser closeStore(store);
    {
        StoreCopyBatch batch(result, store);
        for (const CTask* task : tasks) {
            for (const AttachmentInfo& attachment : task->attachments) {
                if (progress)
                    progress(done, total);
                ++done;
                if (!IsSafeAttachmentName(attachment.name))
                    continue;
                const std::wstring place = GuidToWString(attachment.id) + L"/";
                const std::wstring from = fromFolder + place + attachment.name;
                const std::wstring to = toFolder + place + attachment.name;
                if (!IsPathInsideFolder(from, fromFolder) || !IsPathInsideFolder(to, toFolder))
                    continue;
                auto fail = [&]() {
                    result.error = errno;
                    result.failed.push_back(attachment.name);
                };
                // Read from the old store without following a link in it: a
                // link there may lead to any file of the user's.
                const int in = OpenStoredAttachmentFile(from);
                if (in < 0) {
                    if (errno == ELOOP)
                        result.refused.push_back(attachment.name);
                    else if (errno == ENOENT || errno == ENOTDIR)
                        result.missing.push_back(attachment.name);
                    else
                        fail();
                    continue;
                }
                FdCloser closeIn(in);
                struct stat source {};
                bool same = false;
                if (store < 0)
                    errno = storeError;
                if (store < 0 || !vt::FileStatus(in, source) || !MakeIdFolder(toFolder + place) ||
                    !ClearPlace(in, to, same)) {
                    fail();
                    continue;
                }
                if (same)
                    ++result.copied;
                else if (!batch.Add(in, source, to, attachment.name))
                    fail();
            }
        }
    }
    if (progress)
        progress(total, total);
    return result;
}

std::wstring AttachmentErrorText(int code, const std::wstring& detail, const std::wstring& path)
{
    const std::wstring file = L"ファイル" + Quoted(path);
    const std::wstring notWritten = file + L"の書き込み正常に完了しませんでした。";
    std::wstring title;
    std::wstring message;
    switch (code) {
    case kAttachTooLarge:
        title = L"サイズ制限";
        message = WFormat(L"%dMB", 100) + L"以上のファイルは添付出来ません。\n" + L"ファイルサイズが" +
                  WFormat(L"%dMB", 100) + L"を越えたためファイルの添付がキャンセルされました。";
        break;
    case kAttachTooMany:
        title = L"ファイル数制限";
        message = L"添付ファイル数が" + WFormat(L"%d", kMaxAttachments) + L"を越えた為、ファイルの添付がキャンセルされました。";
        break;
    case kAttachReadError:
        title = L"読込エラー\n{ErrorCode}";
        message = file + L"の読み込みが正常に完了しませんでした。";
        break;
    case kAttachWriteError:
        title = L"書込エラー(1)";
        message = notWritten;
        break;
    case kAttachFolderError:
        title = L"書込エラー(2)";
        message = L"フォルダ" + Quoted(path) + L"の作成に失敗しました。" +
                  WFormat(L"\nフォルダ名は%d文字です。", static_cast<int>(Utf16Length(path)));
        break;
    case kAttachCreateError:
        title = L"書込エラー(3)";
        message = notWritten + L"\nファイル作成エラー\n{ErrorCode}" +
                  WFormat(L"\nパス名は%d文字です。", static_cast<int>(Utf16Length(path)));
        break;
    case kAttachWriteFailed:
        title = L"書込エラー(4)";
        message = notWritten + L"\n" + detail + L"書き込みエラー\n{ErrorCode}";
        break;
    case kAttachShortWrite:
        title = L"書込エラー(5)";
        message = notWritten + L"\n書き込みサイズ異常\n{ErrorCode}";
        break;
    case kAttachRecordRefused:
        title = L"書込エラー(6)";
        message = notWritten + L"\n添付ファイル情報異常";
        break;
    case kAttachNameTooLong: {
        // The name itself may run to thousands of characters: the box shows
        // its start.
        std::wstring name = GetPathFileName(path);
        if (name.size() > kShownNameLength)
            name = name.substr(0, kShownNameLength) + L"…";
        title = L"ファイル名の長さ制限";
        message = L"ファイル" + Quoted(name) + L"は名前が長すぎるため添付できません。\n" +
                  WFormat(L"添付できるファイル名は%dバイト(UTF-8)までです。(このファイル名は%dバイトです。)\n",
                          static_cast<int>(kMaxAttachmentNameBytes),
                          static_cast<int>(Utf8FromWide(GetPathFileName(path)).size())) +
                  L"ファイル名を短くしてから添付してください。";
        break;
    }
    case kAttachLinkRefused:
        title = L"読込エラー";
        message = file + L"は、添付ファイルフォルダの中でシンボリックリンクになっているため読み込みませんでした。";
        break;
    case kAttachNoDataFile:
        message = L"データファイルの名称が未設定です。\n添付ファイルを追加する前にデータファイルを保存する必要があります。";
        break;
    default:
        message = WFormat(L"添付ファイルの処理で予期しないエラーが発生しました。(%d)", code);
        break;
    }
    std::wstring text = L"ファイルの添付機能";
    if (!title.empty())
        text += L" - " + title;
    return text + L"\n\n" + message;
}

void ShowAttachmentError(int code, const std::wstring& detail, const std::wstring& path)
{
    const int error = errno;
    ShowErrorBox(static_cast<uint32_t>(error), L"%ls", AttachmentErrorText(code, detail, path).c_str());
}

namespace {

class StoreAttachmentCopy final : public AttachmentCopy {
public:
    std::wstring StoredPath(CTask* task, const AttachmentInfo& attachment) override
    {
        std::wstring path;
        VornApp::GetAttachmentPath(path, task, &attachment);
        return path;
    }
    std::wstring StoredPathInFile(const std::wstring& taskFilePath, const AttachmentInfo& attachment) override
    {
        std::wstring path;
        VornApp::GetStoredAttachmentPath(path, VornApp::AttachmentFolderOfFile(taskFilePath), &attachment);
        return path;
    }
    int Store(CTask* task, const std::wstring& sourcePath, AttachmentInfo& stored) override
    {
        return StoreStoredAttachmentFile(task, sourcePath, stored);
    }
    void ShowError(int code, const std::wstring& path) override { ShowAttachmentError(code, std::wstring(), path); }
};

} // namespace

AttachmentCopy& DefaultAttachmentCopy()
{
    static StoreAttachmentCopy store;
    return store;
}
