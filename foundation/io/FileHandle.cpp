/*
 * Opens files under an exclusive lock and writes byte blocks in bounded pieces. CreateFileRetry
 * converts the path once, then calls TryOpen until it yields a descriptor or the tries run out,
 * with RetrySleep in between. The resulting FileHandle owns the descriptor, and with it the lock,
 * until Close or destruction. Failure reasons travel through errno from TryOpen to the caller. The
 * replaceable sleeper is process-wide state under a mutex; the writing functions keep no state and
 * take a bare descriptor or a writer.
 */
#include "foundation/io/FileHandle.h"

#include "foundation/text/Unicode.h"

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
    // Ownership moves with the number: at -1 the source's destructor returns early from Close, so
    // the descriptor is closed once and the file is not removed early.
    other.fd_ = -1;
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept
{
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        path_ = std::move(other.path_);
        deleteOnClose_ = other.deleteOnClose_;
        other.fd_ = -1;
    }
    return *this;
}

void FileHandle::Close()
{
    if (fd_ < 0)
        return;
    if (deleteOnClose_) {
        // Remove the name only while it still is this file.
        struct stat mine {}, named {};
        // One stat goes through the descriptor, the other through the name. If another file has
        // since taken the path, device or inode differ and that file stays.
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
        std::lock_guard<std::mutex> guard(g_sleepMutex);
        // Copied under the mutex but called after its release, so a sleeper may itself call
        // SetRetrySleepForTests without deadlock, and a long wait blocks nobody.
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
    // A program started by exec must not inherit the descriptor: it would share the lock and keep
    // it held after our Close.
    int flags = O_CLOEXEC;
    bool wantRead = access & kGenericRead;
    bool wantWrite = access & kGenericWrite;
    flags |= wantWrite ? (wantRead ? O_RDWR : O_WRONLY) : O_RDONLY;
    switch (disposition) {
    case kCreateNew: flags |= O_CREAT | O_EXCL; break;
    case kCreateAlways:
    // O_TRUNC is left out on purpose: open would empty a file that another holder still has
    // locked.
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
        // close may overwrite errno, so the reason for the failure is kept across it.
        int e = errno;
        ::close(fd);
        errno = e;
        return -1;
    }
    if (S_ISDIR(opened.st_mode)) {
        ::close(fd);
        errno = EISDIR;
        return -1;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int e = errno;
        ::close(fd);
        errno = e;
        return -1;
    }
    // The holder before us may have removed the file while we waited for it:
    // the lock only counts when the name still leads to the locked file.
    struct stat named {};
    // Without this check one process could hold the lock on an unlinked file while another locks a
    // new file of the same name. EAGAIN lets the retry loop open the name afresh.
    if (::stat(path.c_str(), &named) != 0 || named.st_dev != opened.st_dev || named.st_ino != opened.st_ino) {
        ::close(fd);
        errno = EAGAIN;
        return -1;
    }
    if (disposition == kCreateAlways || disposition == kTruncateExisting) {
        // Needs a descriptor open for writing, so both dispositions depend on kGenericWrite.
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
        // The wait comes before every try but the first, so ten failures cost nine waits, 4500 ms
        // in all.
        if (attempt > 0)
            RetrySleep(500);
        int fd = TryOpen(native, disposition, desiredAccess);
        if (fd >= 0)
            return FileHandle(fd, native, (flagsAndAttributes & kFileFlagDeleteOnClose) != 0);
        lastError = errno;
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
    constexpr uint32_t kPiece = 65536;
    uint32_t total = 0;
    bool result = false;
    const char* p = static_cast<const char*>(bytes);
    uint32_t remaining = length;
    while (remaining > 0) {
        // For a length of 150000 the pieces are 65536, 65536 and 18928. An error after 1000 bytes
        // of the last one reports 131072 + 1000 = 132072 written.
        uint32_t piece = std::min(kPiece, remaining);
        uint32_t done = 0;
        while (done < piece) {
            ssize_t n = writer(p + done, piece - done);
            if (n < 0 && errno == EINTR)
                continue;
            // A return of 0 also counts as failure; continuing on it could loop forever without
            // progress.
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

} // namespace VornApp
