/*
 * Opens files under an exclusive advisory lock, writes buffers in pieces, deletes temporary folder
 * trees, and adjusts recent-file paths and names in portable mode. CreateFileRetry repeats TryOpen
 * and hands the locked descriptor to a FileHandle, whose Close may also remove the name; TryOpen's
 * identity check is the counterpart of that removal. DeleteTempFolder resolves and checks the
 * folder against the temp root before DeleteTreeAt removes anything. Failures come back as an
 * empty handle or false, with errno carrying the reason for a failed open. The only state shared
 * between calls is the replaceable retry sleeper, guarded by a mutex.
 */
#include "foundation/FileUtil.h"

#include "foundation/AppFolders.h"
#include "foundation/ErrorBox.h"
#include "foundation/Numbers.h"
#include "foundation/Paths.h"
#include "foundation/Unicode.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace VornApp {

// ---- FileHandle ----------------------------------------------------------------

FileHandle::FileHandle(int fd, std::string path, bool deleteOnClose)
    : fd_(fd), path_(std::move(path)), deleteOnClose_(deleteOnClose)
{
}

FileHandle::~FileHandle()
{
    Close();
}

FileHandle::FileHandle(FileHandle&& other) noexcept
    : fd_(other.fd_), path_(std::move(other.path_)), deleteOnClose_(other.deleteOnClose_)
{
    // The source gives up the descriptor, so its destructor neither closes it nor removes the
    // file.
    other.fd_ = -1;
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept
{
    // On self-move, Close would drop the very descriptor that is about to be kept.
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        path_ = std::move(other.path_);
        deleteOnClose_ = other.deleteOnClose_;
        other.fd_ = -1;
    }
    return *this;
}

// Resetting fd_ to -1 makes a second call do nothing, so an explicit Close followed by the
// destructor is fine.
void FileHandle::Close()
{
    if (fd_ < 0)
        return;
    if (deleteOnClose_) {
        // Remove the name only while it still is this file.
        struct stat mine {}, named {};
        // Device and inode together identify a file. The unlink comes before the close so that the
        // lock is still held while the name goes away; an opener that gets the lock afterwards
        // then fails the name check in TryOpen.
        if (::fstat(fd_, &mine) == 0 && ::stat(path_.c_str(), &named) == 0 && mine.st_dev == named.st_dev &&
            mine.st_ino == named.st_ino)
            ::unlink(path_.c_str());
    }
    ::close(fd_);
    fd_ = -1;
}

// ---- CreateFileRetry -------------------------------------------------------------

namespace {

std::mutex g_sleepMutex;
std::function<void(uint32_t)> g_sleeper;

void RetrySleep(uint32_t ms)
{
    std::function<void(uint32_t)> sleeper;
    {
        // The function is copied out under the lock and called after it is released, so a sleep
        // doesn't block SetRetrySleepForTests.
        std::lock_guard<std::mutex> guard(g_sleepMutex);
        sleeper = g_sleeper;
    }
    if (sleeper)
        sleeper(ms);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// One try; the descriptor, or -1 with errno set.
int TryOpen(const std::string& path, uint32_t disposition, uint32_t access)
{
    int flags = O_CLOEXEC;
    bool wantRead = access & kGenericRead;
    bool wantWrite = access & kGenericWrite;
    // With neither access bit set the file is opened read-only.
    flags |= wantWrite ? (wantRead ? O_RDWR : O_WRONLY) : O_RDONLY;
    // O_TRUNC is left out on purpose: it would empty the file before the lock is held, wiping data
    // another holder is using. Truncation follows further down.
    switch (disposition) {
    case kCreateNew: flags |= O_CREAT | O_EXCL; break;
    case kCreateAlways:
    case kOpenAlways: flags |= O_CREAT; break;
    case kOpenExisting:
    case kTruncateExisting: break;
    default: errno = EINVAL; return -1;
    }
    int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0)
        return -1;
    struct stat opened {};
    if (::fstat(fd, &opened) != 0) {
        // close can change errno, so the original reason is saved around it, here and in the
        // failure paths below.
        int e = errno;
        ::close(fd);
        errno = e;
        return -1;
    }
    // A read-only open of a directory succeeds, so directories have to be turned away explicitly.
    if (S_ISDIR(opened.st_mode)) {
        ::close(fd);
        errno = EISDIR;
        return -1;
    }
    // The lock is exclusive even for readers and doesn't wait: a second open of the same file
    // fails at once, also within this process. It lasts until the descriptor is closed.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int e = errno;
        ::close(fd);
        errno = e;
        return -1;
    }
    // The holder before us may have removed the file while we waited for it:
    // the lock only counts when the name still leads to the locked file.
    struct stat named {};
    if (::stat(path.c_str(), &named) != 0 || named.st_dev != opened.st_dev || named.st_ino != opened.st_ino) {
        ::close(fd);
        errno = EAGAIN;
        return -1;
    }
    if (disposition == kCreateAlways || disposition == kTruncateExisting) {
        if (::ftruncate(fd, 0) != 0) {
            int e = errno;
            ::close(fd);
            errno = e;
            return -1;
        }
    }
    return fd;
}

} // namespace

void SetRetrySleepForTests(std::function<void(uint32_t ms)> sleeper)
{
    std::lock_guard<std::mutex> guard(g_sleepMutex);
    g_sleeper = std::move(sleeper);
}

FileHandle CreateFileRetry(uint32_t disposition, uint32_t flagsAndAttributes, const std::wstring& path,
                           uint32_t desiredAccess, bool retry)
{
    std::string native = NativePath(path);
    int lastError = ENOENT;
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (attempt > 0)
            RetrySleep(500);
        int fd = TryOpen(native, disposition, desiredAccess);
        if (fd >= 0)
            return FileHandle(fd, native, (flagsAndAttributes & kFileFlagDeleteOnClose) != 0);
        lastError = errno;
        // A missing file ends the loop at once for kOpenExisting only; other dispositions keep
        // retrying on ENOENT.
        if (disposition == kOpenExisting && lastError == ENOENT)
            break;
        if (!retry)
            break;
    }
    errno = lastError;
    return FileHandle();
}

// ---- WriteFileChunked ---------------------------------------------------------------

bool WriteChunked(const void* bytes, uint32_t* written, const WriteFunction& writer, uint32_t length)
{
    // A length of 150000 goes out as pieces of 65536, 65536 and 18928 bytes.
    constexpr uint32_t kPiece = 65536;
    uint32_t total = 0;
    bool result = false;
    const char* p = static_cast<const char*>(bytes);
    uint32_t remaining = length;
    while (remaining > 0) {
        uint32_t piece = std::min(kPiece, remaining);
        uint32_t done = 0;
        while (done < piece) {
            // The writer may take less than asked; the inner loop offers the rest until the piece
            // is complete.
            ssize_t n = writer(p + done, piece - done);
            if (n < 0 && errno == EINTR)
                continue;
            // A return of 0 counts as failure too, otherwise the loop could spin forever. The
            // count reported includes the part of the current piece already written.
            if (n <= 0) {
                if (written)
                    *written = total + done;
                return false;
            }
            done += static_cast<uint32_t>(n);
        }
        total += piece;
        p += piece;
        remaining -= piece;
        // Set only after a full piece, so a length of 0 returns false with *written set to 0.
        result = true;
    }
    if (written)
        *written = total;
    return result;
}

bool WriteFileChunked(const void* bytes, uint32_t* written, int fd, uint32_t length)
{
    return WriteChunked(
        bytes, written, [fd](const void* b, size_t n) { return ::write(fd, b, n); }, length);
}

// ---- DeleteTempFolder -----------------------------------------------------------------

namespace {

// Returns an empty string on failure and leaves errno from realpath for the caller.
std::string RealPath(const std::string& path)
{
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved)
        return std::string();
    std::string out = resolved;
    std::free(resolved);
    return out;
}

// Whether `inner` names something strictly below `outer` (both canonical).
bool IsStrictlyInside(const std::string& inner, const std::string& outer)
{
    if (outer.empty() || inner.empty())
        return false;
    // The trailing slash keeps "/tmp/app2/x" from matching "/tmp/app". The root directory already
    // ends in one.
    std::string prefix = outer == "/" ? outer : outer + "/";
    return inner.size() > prefix.size() && inner.compare(0, prefix.size(), prefix) == 0;
}

// Works relative to the parent's descriptor; path serves only for the error message. O_NOFOLLOW
// keeps a symbolic link from being entered.
bool DeleteTreeAt(int parentFd, const std::string& name, const std::string& path, bool resetReadOnly)
{
    int fd = ::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == EACCES && resetReadOnly) {
        struct stat st {};
        // fchmodat with flag 0 follows links, so the entry is first checked to be a real
        // directory.
        if (::fstatat(parentFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode) &&
            ::fchmodat(parentFd, name.c_str(), st.st_mode | S_IRWXU, 0) == 0)
            fd = ::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    // An empty directory can be removed without being readable, so removal is still tried.
    if (fd < 0)
        return ::unlinkat(parentFd, name.c_str(), AT_REMOVEDIR) == 0;
    // On success the stream owns fd, which stays usable in the loop until closedir closes it.
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    // Names are collected first because deleting while reading can disturb the listing.
    std::vector<std::string> names;
    while (dirent* entry = ::readdir(dir)) {
        std::string n = entry->d_name;
        if (n != "." && n != "..")
            names.push_back(n);
    }
    bool boxShown = false;
    for (const std::string& n : names) {
        std::string entryPath = path + "/" + n;
        struct stat st {};
        if (::fstatat(fd, n.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) {
            // The result can be ignored: anything left inside makes the final directory removal
            // fail, and that false travels up level by level.
            DeleteTreeAt(fd, n, entryPath, resetReadOnly);
            continue;
        }
        if (::unlinkat(fd, n.c_str(), 0) == 0)
            continue;
        int error = errno;
        if (resetReadOnly && (error == EACCES || error == EPERM)) {
            struct stat self {};
            // Removing an entry needs write permission on the directory holding it, not on the
            // file, so the directory's mode is what gets changed.
            if (::fstat(fd, &self) == 0 && ::fchmod(fd, self.st_mode | S_IRWXU) == 0 &&
                ::unlinkat(fd, n.c_str(), 0) == 0)
                continue;
            error = errno;
        }
        // One box per directory at most; nested directories keep their own flag.
        if (!boxShown) {
            boxShown = true;
            ShowErrorBox(static_cast<uint32_t>(error), L"一時ファイルのクリーンアップができません。\n{ErrorCode}\n\n%ls",
                         WidePath(entryPath).c_str());
        }
    }
    ::closedir(dir);
    return ::unlinkat(parentFd, name.c_str(), AT_REMOVEDIR) == 0;
}

} // namespace

bool DeleteTempFolder(const std::wstring& folder, bool resetReadOnly)
{
    if (Utf16Length(folder) <= 2)
        return false;
    std::string native = NativePath(folder);
    std::string target = RealPath(native);
    // Saved now because the next RealPath call can overwrite errno.
    int resolveError = errno;
    std::string root = RealPath(NativePath(AppFolders::TempFolder()));
    if (target.empty() && resolveError == ENOENT)
        return false; // nothing there to delete
    // An empty target or root also fails this test, so an unresolvable path leads to the message
    // and not to a deletion. The temp root itself is refused as well.
    if (!IsStrictlyInside(target, root)) {
        ShowSystemMessageBox(L"ERROR", L"内部エラー(作業用パス異常)", MsgIcon::Error, MsgButtons::Ok);
        return false;
    }
    // The check above guarantees a slash with a name after it: "/tmp/app/work" splits into
    // "/tmp/app" and "work".
    size_t slash = target.rfind('/');
    std::string parent = slash == 0 ? "/" : target.substr(0, slash);
    std::string name = target.substr(slash + 1);
    int parentFd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0)
        return false;
    bool ok = DeleteTreeAt(parentFd, name, target, resetReadOnly);
    ::close(parentFd);
    return ok;
}

// ---- portable mode ---------------------------------------------------------------------

void ConvertMruPaths(ProfileAccess& profile, bool toRelative)
{
    if (!AppFolders::Portable())
        return;
    const std::wstring section = L"Recent File List";
    for (int n = 1; n <= 8; ++n) {
        std::wstring key = WFormat(L"File%d", n);
        std::wstring value = profile.GetProfileString(section, key, L"");
        // The list is taken to have no gaps: an empty File3 ends the pass and leaves File4 to
        // File8 as they are.
        if (value.empty())
            break;
        profile.WriteProfileString(section, key, toRelative ? MakeExeRelativePath(value) : MakeExeAbsolutePath(value));
    }
}

// Outside portable mode the name comes back unchanged; an empty name gets the suffix without its
// leading space.
std::wstring AddPortableSuffix(const std::wstring& name)
{
    if (!AppFolders::Portable())
        return name;
    if (name.empty())
        return L"(Portable)";
    return name + L" (Portable)";
}

} // namespace VornApp
