/*
 * Writes a temporary file beside the target, then moves it into place in one step. Mode and data
 * are settled and synced before the rename, so the name leads either to the old contents or to the
 * complete new ones. Once the temporary exists, a failing step removes it and its errno is what
 * the caller sees.
 */
#include "foundation/io/SafeWrite.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// "a.ini" gives ".", "/a.ini" gives "/" and "/x/a.ini" gives "/x".
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

bool WriteAll(int fd, std::string_view bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // Zero bytes written would make the loop spin forever, so it counts as an error.
        if (n == 0) {
            errno = EIO;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

bool WriteFileReplacing(const std::string& nativePath, std::string_view bytes)
{
    if (nativePath.empty() || nativePath.back() == '/') {
        errno = EINVAL;
        return false;
    }
    static std::atomic<unsigned> counter{0};

    struct stat old {};
    const bool hadFile = ::stat(nativePath.c_str(), &old) == 0;
    if (hadFile && !S_ISREG(old.st_mode)) {
        errno = EISDIR;
        return false;
    }

    std::string temp;
    int fd = -1;
    // Only a name already taken leads to another try, with the next counter value.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = nativePath + ".tmp" + std::to_string(::getpid()) + "-" +
               std::to_string(counter.fetch_add(1));
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;

    bool ok = WriteAll(fd, bytes);
    // fchmod is not subject to the umask, which may have removed some of the old bits at creation.
    if (ok && hadFile)
        ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    if (ok)
        ok = ::fsync(fd) == 0;
    // Kept because close and unlink may overwrite errno.
    int savedErrno = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    if (ok && ::rename(temp.c_str(), nativePath.c_str()) != 0) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        errno = savedErrno;
        return false;
    }
    // Make the rename itself durable.
    int dirFd = ::open(FolderOf(nativePath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new contents are already in place here, so a folder that cannot be opened or synced does
    // not turn the result into a failure.
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

} // namespace platform
