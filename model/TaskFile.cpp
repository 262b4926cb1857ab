#include "model/TaskFile.h"

#include "foundation/app/UiServices.h"

#include "foundation/app/SystemInfo.h"
#include "model/PlainMergeDocument.h"
#include "model/TaskFileMerger.h"

#include "foundation/text/Numbers.h"
#include "foundation/io/Paths.h"
#include "foundation/text/Unicode.h"
#include "model/BackupOwner.h"
#include "model/ModelHost.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

std::function<uint32_t()> g_backupRandom;

uint32_t BackupRandom()
{
    if (g_backupRandom)
        return g_backupRandom();
    GUID g = NewRandomGuid();
    return g.Data1;
}

// EEXIST when something has the name (links not followed), else the error
// of the look (ENOENT: the name is free).
int NameState(const std::string& nativePath)
{
    struct stat st {};
    return vt::PathStatus(nativePath, st, false) ? EEXIST : errno;
}

// The same file with the same size and modification time.
bool SameFileState(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

bool WriteAll(int fd, const uint8_t* data, uint32_t size)
{
    uint32_t written = 0;
    return VornApp::WriteFileChunked(data, &written, fd, size) && written == size;
}

// Writes the bytes as the new file at the path (links followed to their final
// target) and moves the handle onto it, with the new file's lock.
// Counts what passes through to the sink.
class CountingSink : public ByteSink {
public:
    explicit CountingSink(ByteSink& next) : next_(next) {}
    bool Write(const void* data, size_t size) override
    {
        if (!next_.Write(data, size))
            return false;
        count_ += size;
        return true;
    }
    uint64_t Count() const { return count_; }

private:
    ByteSink& next_;
    uint64_t count_ = 0;
};

// Moves the handle onto the file that replaced its own. The old file's lock
// goes with its last descriptor. Should that fail, the file is written all
// the same and the handle keeps the old one.
void TakeOver(VornApp::FileHandle& handle, vt::AtomicFileWriter& writer)
{
    const int fd = writer.TakeDescriptor();
    if (fd < 0)
        return;
    vt::DuplicateOnto(fd, handle.Fd());
    vt::CloseFile(fd);
}

bool WriteInPlace(int fd, const vt::buffer& bytes)
{
    if (!vt::SeekFile(fd, 0))
        return false;
    if (!WriteAll(fd, bytes.data(), bytes.size()))
        return false;
    if (!vt::TruncateFile(fd, bytes.size()))
        return false;
    return vt::FlushFile(fd);
}

// What the path names, compared with the handle's file.
enum class PathState { HandleFile, Missing, OtherFile, Unknown };

PathState StateOfPath(const std::string& path, int fd)
{
    struct stat byPath {}, byHandle {};
    if (!vt::FileStatus(fd, byHandle))
        return PathState::Unknown;
    if (!vt::PathStatus(path, byPath))
        return errno == ENOENT ? PathState::Missing : PathState::Unknown;
    return byPath.st_dev == byHandle.st_dev && byPath.st_ino == byHandle.st_ino ? PathState::HandleFile
                                                                              : PathState::OtherFile;
}

void RemoveStaleTemporariesBeside(const std::string& path)
{
    const std::string target = vt::ResolveFinalTarget(path);
    vt::RemoveStaleTemporaryFiles(vt::FolderOfPath(target.empty() ? path : target));
}

} // namespace

CTaskFile::CTaskFile() = default;

CTaskFile::~CTaskFile() = default;

void CTaskFile::SetBackupRandomForTests(std::function<uint32_t()> random) { g_backupRandom = std::move(random); }

namespace {
constexpr size_t kReadBlockBytes = size_t{512} << 10;
size_t g_readBlockBytes = kReadBlockBytes;
} // namespace

void CTaskFile::SetReadBlockBytesForTests(size_t bytes) { g_readBlockBytes = bytes ? bytes : kReadBlockBytes; }

size_t CTaskFile::ReadBlockBytes() { return g_readBlockBytes; }

void CTaskFile::SetContent(const TaskPtr& node, const OpenFileInfo& record)
{
    root = node;
    file_info = record;
}

bool CTaskFile::Load(const wchar_t* filePath, VornApp::FileHandle& handle)
{
    newer_refused = false;
    last_error = TaskFileError::None;
    if (!handle.IsValid()) {
        last_error = TaskFileError::NoHandle;
        return false;
    }
    path = filePath ? filePath : L"";
    if (!path.empty())
        RemoveStaleTemporariesBeside(NativePath(path));
    // A large UTF-16 file is scanned as it is read: its whole text never
    // sits beside the tree built from it.
    const int fd = handle.Fd();
    struct stat st {};
    uint8_t bom[2] = {};
    if (ReadsInBlocks() && vt::FileStatus(fd, st) && S_ISREG(st.st_mode) &&
        static_cast<uint64_t>(st.st_size) > ReadBlockBytes() && static_cast<uint64_t>(st.st_size) >= 16 &&
        static_cast<uint64_t>(st.st_size) < kMaxTaskFileBytes && vt::ReadFileAt(fd, bom, 2, 0) && bom[0] == 0xFF &&
        bom[1] == 0xFE) {
        const uint64_t size = static_cast<uint64_t>(st.st_size);
        return AskAround([&](const TaskFileParseOptions& options) { return ParseDescriptor(fd, size, options); });
    }
    vt::buffer buffer;
    if (!vt::ReadWholeDescriptor(fd, buffer, kMaxTaskFileBytes - 1)) {
        last_error = errno == EFBIG ? TaskFileError::TooLarge : TaskFileError::ReadFailed;
        return false;
    }
    return ParseAsking(buffer);
}

bool CTaskFile::ParseAsking(vt::buffer& buffer)
{
    return AskAround([&](const TaskFileParseOptions& options) { return Parse(buffer, options); });
}

template <class ParseWith>
bool CTaskFile::AskAround(ParseWith parse)
{
    if (parse(TaskFileParseOptions{}))
        return true;
    const bool newer = last_error == TaskFileError::NewerFormat;
    if ((!newer && last_error != TaskFileError::NotXml) || !asks_user)
        return false;
    // The one place where reading tells or asks the user.
    if (!newer) {
        if (tells_format_error)
            ShowSystemMessageBox(kProductName, kTaskFileFormatMessage, MsgIcon::Error, MsgButtons::Ok);
        return false;
    }
    const MsgAnswer answer = ShowSystemMessageBox(kTaskFileNewerCaption, kTaskFileNewerMessage, MsgIcon::Error,
                                                  MsgButtons::YesNo, MsgDefault::Second);
    if (answer != MsgAnswer::Yes) {
        newer_refused = true;
        last_error = TaskFileError::NewerRefused;
        return false;
    }
    return parse(TaskFileParseOptions{.accept_newer = true});
}

bool CTaskFile::Save(VornApp::FileHandle& handle, bool saveAsCopy, const wchar_t* filePath)
{
    newer_refused = false;
    last_error = TaskFileError::None;
    if (!handle.IsValid()) {
        last_error = TaskFileError::NoHandle;
        return false;
    }
    path = filePath ? filePath : L"";
    const OpenFileInfo before = file_info;
    if (path.empty())
        return SerializeAndWrite(handle, saveAsCopy, std::string(), before);
    const std::string target = NativePath(path);
    RemoveStaleTemporariesBeside(target);
    switch (StateOfPath(target, handle.Fd())) {
    case PathState::HandleFile:
    case PathState::Missing:
        return SerializeAndWrite(handle, saveAsCopy, target, before);
    case PathState::OtherFile: {
        if (merge_document_)
            return SaveOverReplacedFile(handle, saveAsCopy, path, *merge_document_);
        PlainMergeDocument plain;
        return SaveOverReplacedFile(handle, saveAsCopy, path, plain);
    }
    case PathState::Unknown: break;
    }
    last_error = TaskFileError::WriteFailed;
    return false;
}

bool CTaskFile::SaveOverReplacedFile(VornApp::FileHandle& handle, bool saveAsCopy, const std::wstring& filePath,
                                     TaskMergeDocument& document)
{
    newer_refused = false;
    last_error = TaskFileError::None;
    if (!handle.IsValid()) {
        last_error = TaskFileError::NoHandle;
        return false;
    }
    path = filePath;
    const OpenFileInfo before = file_info;
    // Theirs stays open and locked until ours has replaced it; it is only
    // read (ours takes its place by a rename), so a read-only file will do.
    VornApp::FileHandle theirHandle = VornApp::CreateFileRetry(
        VornApp::kOpenExisting, VornApp::kFileAttributeNormal, filePath, VornApp::kGenericRead, false);
    CTaskFile theirs;
    if (!theirHandle.IsValid() || !theirs.Load(filePath.c_str(), theirHandle)) {
        last_error = TaskFileError::ReplacedUnreadable;
        return false;
    }
    CTaskFileMerger().Merge(*this, theirs, document);
    path = filePath;
    return SerializeAndWrite(handle, saveAsCopy, NativePath(filePath), before);
}

bool CTaskFile::SerializeAndWrite(VornApp::FileHandle& handle, bool saveAsCopy, const std::string& target,
                                  const OpenFileInfo& before)
{
    save_as_copy = saveAsCopy;
    if (saveAsCopy) {
        file_info.RenewIds(true);
        ClampFutureTimes();
    }
    file_info.TouchOwnLog();
    content.clear();
    if (target.empty()) {
        // No path to replace: the bytes overwrite the handle's file in place.
        if (!Serialize(content)) {
            file_info = before;
            return false;
        }
        if (!WriteInPlace(handle.Fd(), content)) {
            file_info = before;
            last_error = TaskFileError::WriteFailed;
            return false;
        }
        file_info.size = content.size();
        return true;
    }
    // The text streams into the replacing file block by block.
    vt::AtomicFileWriter writer;
    if (!writer.Open(target)) {
        file_info = before;
        last_error = TaskFileError::WriteFailed;
        return false;
    }
    CountingSink counted(writer);
    if (!Serialize(counted)) {
        writer.Abort();
        file_info = before;
        if (last_error == TaskFileError::None)
            last_error = TaskFileError::WriteFailed;
        return false;
    }
    if (!writer.Commit()) {
        file_info = before;
        last_error = TaskFileError::WriteFailed;
        return false;
    }
    TakeOver(handle, writer);
    file_info.size = static_cast<uint32_t>(counted.Count());
    return true;
}

bool CTaskFile::MakeBackup(const wchar_t* filePath)
{
    if (!filePath || !*filePath)
        return false;
    const std::wstring source = filePath;
    struct stat st {};
    if (!vt::PathStatus(NativePath(source), st))
        return true; // nothing to protect
    backup_path.clear();
    const std::wstring stem = GetPathFolder(source) + GetPathTitle(source);
    for (int attempt = 1; attempt <= 10; ++attempt) {
        const uint32_t r = BackupRandom() % 65535;
        const std::wstring name = stem + WFormat(L"~%04x", r) + L".xhc5";
        const std::string native = NativePath(name);
        // The record comes first, naming the backup as the second name of
        // the file will be: a backup is never without its record, so a later
        // open tells a killed save's backup from a file of the same name
        // that is the user's own. The name must be free before the record
        // names it; so must the record's own name. A record that cannot be
        // written (a full disk) leaves the backup without one: it then stays
        // should the save be killed.
        int error = NameState(native);
        if (error == ENOENT)
            error = NameState(NativePath(BackupOwnerRecordPath(name)));
        if (error != ENOENT && error != EEXIST) {
            errno = error;
            return false;
        }
        bool recorded = false;
        if (error == ENOENT) {
            error = EEXIST;
            recorded = WriteBackupOwner(name, source, st, false);
            if (recorded || errno != EEXIST) {
                // The save never writes into the file it replaces: the new
                // bytes go to a temporary file renamed over it. A second
                // name for the old file therefore keeps its contents as they
                // are, at no cost.
                bool made = vt::LinkToNewName(NativePath(source), native);
                bool copy = false;
                if (!made && errno != EEXIST) {
                    // No second names on this file system: a copy that keeps
                    // the file's times. Its record says so before the copy
                    // takes its name, so that a save killed at any moment
                    // leaves a backup its record proves. Should the record
                    // not be written, the copy has no owner that can be
                    // proved and stays.
                    copy = true;
                    if (recorded)
                        recorded = WriteBackupOwner(name, source, st, true, true);
                    made = vt::CopyToNewFile(NativePath(source), native, true);
                }
                if (made) {
                    backup_path = name;
                    backup_source_ = st;
                    // A file replaced meanwhile is not what the record names:
                    // it is named again.
                    struct stat now {};
                    if (recorded && vt::PathStatus(native, now, false) &&
                        !(copy ? now.st_size == st.st_size && now.st_mtim.tv_sec == st.st_mtim.tv_sec &&
                                     now.st_mtim.tv_nsec == st.st_mtim.tv_nsec
                               : SameFileState(now, st)))
                        WriteBackupOwner(name, source, now, true, copy);
                    return true;
                }
                error = errno;
            }
        }
        if (recorded)
            RemoveBackupOwner(name);
        // Only a name taken by another backup is tried again: no permission,
        // a full disk and the like fail at once, errno telling why.
        if (error != EEXIST) {
            errno = error;
            return false;
        }
        VornApp::WaitBeforeRetry(500);
    }
    errno = EEXIST;
    return false;
}

void CTaskFile::DeleteBackup(bool deleteFile)
{
    if (backup_path.empty())
        return;
    // A backup that stays (the written file is not whole) keeps its record:
    // once this process has ended, an open of the file, whole again, takes
    // both.
    if (deleteFile) {
        vt::RemoveFile(NativePath(backup_path));
        RemoveBackupOwner(backup_path);
    }
    backup_path.clear();
}

void CTaskFile::DiscardBackup(const wchar_t* filePath)
{
    if (backup_path.empty())
        return;
    // The file at the path is still the very file the backup was made of:
    // the backup holds nothing the file does not.
    struct stat now {};
    DeleteBackup(filePath && vt::PathStatus(NativePath(filePath), now) && SameFileState(now, backup_source_));
}

void CTaskFile::ClampFutureTimes()
{
    const DateValue now = DateValue::Now();
    for (auto& [id, moment] : file_info.deletions)
        if (moment > now)
            moment = now;
    if (!root)
        return;
    std::vector<CTask*> nodes;
    root->CollectTasks(nodes, false);
    for (CTask* node : nodes)
        if (node->mt > now)
            node->mt = now;
}
