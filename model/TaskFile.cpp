#include "model/TaskFile.h"

#include "foundation/app/SystemInfo.h"
#include "foundation/text/Numbers.h"
#include "foundation/io/Paths.h"
#include "foundation/text/Unicode.h"
#include "model/ModelHost.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

std::function<uint32_t()> g_backupRandom;
std::function<void(uint32_t)> g_backupSleep;

uint32_t BackupRandom()
{
    if (g_backupRandom)
        return g_backupRandom();
    GUID g = NewRandomGuid();
    return g.Data1;
}

void BackupSleep(uint32_t ms)
{
    if (g_backupSleep)
        g_backupSleep(ms);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool WriteAll(int fd, const uint8_t* data, uint32_t size)
{
    uint32_t written = 0;
    return VornApp::WriteFileChunked(data, &written, fd, size) && written == size;
}

// Copies the file to a new file that must not exist yet; the copy is flushed.
bool CopyToNewFile(const std::string& from, const std::string& to)
{
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    struct stat st {};
    ::fstat(in, &st);
    int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, st.st_mode & 0777);
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool ok = true;
    char chunk[65536];
    for (;;) {
        ssize_t n = ::read(in, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        if (!WriteAll(out, reinterpret_cast<const uint8_t*>(chunk), static_cast<uint32_t>(n))) {
            ok = false;
            break;
        }
    }
    if (::fsync(out) != 0)
        ok = false;
    if (::close(out) != 0)
        ok = false;
    ::close(in);
    if (!ok)
        ::unlink(to.c_str());
    return ok;
}

void SyncFolderOf(const std::string& path)
{
    std::string folder = NativePath(GetPathFolder(WidePath(path)));
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// True when the path names the handle's file itself (not through a link).
bool PathIsHandleFile(const std::string& path, int fd)
{
    struct stat byPath {}, byHandle {};
    if (::lstat(path.c_str(), &byPath) != 0 || ::fstat(fd, &byHandle) != 0)
        return false;
    return S_ISREG(byPath.st_mode) && byPath.st_dev == byHandle.st_dev && byPath.st_ino == byHandle.st_ino;
}

// Writes the bytes to a new file beside the target, flushes it, renames it
// over the target and moves the handle onto the new file (with its lock).
bool ReplaceThroughTemporary(const std::string& target, VornApp::FileHandle& handle, const vt::buffer& bytes)
{
    struct stat st {};
    if (::fstat(handle.Fd(), &st) != 0)
        return false;
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 10 && fd < 0; ++attempt) {
        temp = target + AFormat(".~%08x.tmp", BackupRandom());
        fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, st.st_mode & 0777);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    bool ok = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && WriteAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0 &&
              std::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        ::close(fd);
        return false;
    }
    SyncFolderOf(target);
    // The handle now refers to the new file; the old file's lock goes with
    // its last descriptor.
    if (::dup2(fd, handle.Fd()) < 0) {
        ::close(fd);
        return true; // the file is written; the handle keeps the old one
    }
    ::close(fd);
    return true;
}

bool WriteInPlace(int fd, const vt::buffer& bytes)
{
    if (::lseek(fd, 0, SEEK_SET) != 0)
        return false;
    if (!WriteAll(fd, bytes.data(), bytes.size()))
        return false;
    if (::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0)
        return false;
    return ::fsync(fd) == 0;
}

} // namespace

CTaskFile::CTaskFile() = default;

CTaskFile::~CTaskFile() = default;

void CTaskFile::SetBackupHooksForTests(std::function<uint32_t()> random, std::function<void(uint32_t)> sleeper)
{
    g_backupRandom = std::move(random);
    g_backupSleep = std::move(sleeper);
}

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
    const int fd = handle.Fd();
    struct stat st {};
    if (::lseek(fd, 0, SEEK_SET) != 0 || ::fstat(fd, &st) != 0) {
        last_error = TaskFileError::ReadFailed;
        return false;
    }
    if (st.st_size < 0 || static_cast<uint64_t>(st.st_size) >= kMaxTaskFileBytes) {
        last_error = TaskFileError::TooLarge;
        return false;
    }
    const uint32_t size = static_cast<uint32_t>(st.st_size);
    vt::buffer buffer;
    buffer.resize(size);
    uint32_t done = 0;
    while (done < size) {
        ssize_t n = ::read(fd, buffer.data() + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<uint32_t>(n);
    }
    if (done < size) {
        last_error = TaskFileError::ReadFailed;
        return false;
    }
    return ParseAsking(buffer);
}

bool CTaskFile::ParseAsking(vt::buffer& buffer)
{
    if (Parse(buffer))
        return true;
    const bool newer = last_error == TaskFileError::NewerFormat;
    if (!newer && last_error != TaskFileError::NotXml)
        return false;
    // The one place where reading tells or asks the user.
    struct Message {
        const wchar_t* text;
        const wchar_t* caption;
        unsigned style;
    };
    const Message message = newer ? Message{kTaskFileNewerMessage, kTaskFileNewerCaption,
                                            kMbYesNo | kMbIconStop | kMbDefButton2}
                                  : Message{kTaskFileFormatMessage, kProductName, kMbIconStop | kMbSystemModal};
    const int answer = GetModelHost()->ShowMessageBox(message.text, message.caption, message.style);
    if (!newer)
        return false;
    if (answer != kIdYes) {
        newer_refused = true;
        last_error = TaskFileError::NewerRefused;
        return false;
    }
    return Parse(buffer, TaskFileParseOptions{.accept_newer = true});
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
    save_as_copy = saveAsCopy;
    if (saveAsCopy) {
        file_info.RenewIds(true);
        ClampFutureTimes();
    }
    file_info.TouchOwnLog();
    content.clear();
    if (!Serialize(content)) {
        file_info = before;
        return false;
    }
    const std::string target = NativePath(path);
    bool written = !path.empty() && PathIsHandleFile(target, handle.Fd())
                       ? ReplaceThroughTemporary(target, handle, content)
                       : WriteInPlace(handle.Fd(), content);
    if (!written) {
        file_info = before;
        last_error = TaskFileError::WriteFailed;
        return false;
    }
    file_info.size = content.size();
    return true;
}

bool CTaskFile::MakeBackup(const wchar_t* filePath)
{
    if (!filePath || !*filePath)
        return false;
    const std::wstring source = filePath;
    struct stat st {};
    if (::stat(NativePath(source).c_str(), &st) != 0)
        return true; // nothing to protect
    backup_path.clear();
    const std::wstring stem = GetPathFolder(source) + GetPathTitle(source);
    for (int attempt = 1; attempt <= 10; ++attempt) {
        const uint32_t r = BackupRandom() % 65535;
        std::wstring name = stem + WFormat(L"~%04x", r) + L".xhc5";
        if (CopyToNewFile(NativePath(source), NativePath(name))) {
            backup_path = name;
            return true;
        }
        BackupSleep(500);
    }
    return false;
}

void CTaskFile::DeleteBackup(bool deleteFile)
{
    if (backup_path.empty())
        return;
    if (deleteFile)
        ::unlink(NativePath(backup_path).c_str());
    backup_path.clear();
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
