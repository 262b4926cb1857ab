/*
 * Wraps the POSIX file calls: opening, whole reads, listing, locking, and replacing a file in one
 * step. Part of the calls go through a FileCalls object that tests can swap, while the others go
 * straight to the system. Failures come back as false, -1 or an empty result, with errno as the
 * reason, so cleanup code saves errno around its own calls. A replacement is written to a locked
 * temporary file beside the target and renamed over it on commit, and the cleaner of leftovers
 * relies on that same lock. The last part opens files under an exclusive lock, waits while another
 * holder has them, and writes in pieces.
 */
#include "foundation/io/FileApi.h"

#include "foundation/io/Buffer.h"
#include "foundation/text/Unicode.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/mman.h>
#include <unistd.h>

namespace vt {

// ---- system calls ------------------------------------------------------------------

int FileCalls::Open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }

ssize_t FileCalls::Read(int fd, void* data, size_t size) { return ::read(fd, data, size); }

ssize_t FileCalls::Write(int fd, const void* data, size_t size) { return ::write(fd, data, size); }

int FileCalls::Fsync(int fd) { return ::fsync(fd); }

int FileCalls::SyncFileSystem(int fd) { return ::syncfs(fd); }

int FileCalls::Rename(const char* from, const char* to, bool noReplace)
{
    // A plain rename replaces an existing target in one step, so a reader finds either the old
    // file or the new one.
    if (!noReplace)
        return ::rename(from, to);
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return 0;
    // These two errors mean that the flag or the call itself is not supported. Others, EEXIST
    // above all, are the real answer and must not reach the fallback.
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    // A file system without the flag: a hard link never replaces either.
    if (::link(from, to) != 0)
        return -1;
    ::unlink(from);
    return 0;
}

int FileCalls::OpenAt(int folder, const char* name, int flags, mode_t mode)
{
    return ::openat(folder, name, flags, mode);
}

int FileCalls::RenameAt(int fromFolder, const char* from, int toFolder, const char* to)
{
    if (::renameat2(fromFolder, from, toFolder, to, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    // A file system without the flag: looked at first. A plain rename would
    // replace a file, or an empty folder, that came in between.
    struct stat there {};
    // The link itself is looked at, so a link that leads nowhere still counts as an existing
    // entry. EEXIST is what renameat2 would have given.
    if (::fstatat(toFolder, to, &there, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return -1;
    }
    // Only ENOENT shows that the name is free. After another error, such as a folder that may not
    // be searched, nothing is known about the target and the rename is not tried.
    if (errno != ENOENT)
        return -1;
    return ::renameat(fromFolder, from, toFolder, to);
}

int FileCalls::RenameAtReplacing(int fromFolder, const char* from, int toFolder, const char* to)
{
    return ::renameat(fromFolder, from, toFolder, to);
}

int FileCalls::Unlink(const char* path) { return ::unlink(path); }

int FileCalls::MakeFolder(const char* path, mode_t mode) { return ::mkdir(path, mode); }

int FileCalls::MakeFolderAt(int folder, const char* name, mode_t mode) { return ::mkdirat(folder, name, mode); }

// With AT_SYMLINK_FOLLOW a symbolic link at `from` gives a new name for the file it leads to, not
// for the link itself.
int FileCalls::Link(const char* from, const char* to) { return ::linkat(AT_FDCWD, from, AT_FDCWD, to, AT_SYMLINK_FOLLOW); }

int FileCalls::SetTimes(int fd, const struct timespec times[2]) { return ::futimens(fd, times); }

namespace {

FileCalls g_realCalls;
// The object is not owned: one set by SetFileCallsForTests has to live until it is replaced and no
// call is still running in it. The release store there pairs with the acquire load in Calls, so
// another thread sees the object fully built.
std::atomic<FileCalls*> g_calls{&g_realCalls};

FileCalls& Calls() { return *g_calls.load(std::memory_order_acquire); }

// For cleanup on error paths: close may set errno itself, and the caller still has to see the
// reason for the first failure.
void CloseKeepingErrno(int fd)
{
    const int e = errno;
    ::close(fd);
    errno = e;
}

// Opens a regular file for reading; never blocks on a pipe or device. The
// descriptor, or -1 with errno set.
// Keeps the descriptor when it is a regular file within `maxBytes` (its
// status in `st`); closes it otherwise. The descriptor, or -1 with errno set.
int KeepRegularForReading(int fd, uint64_t maxBytes, struct stat& st)
{
    if (fd < 0)
        return -1;
    // The status is taken from the open descriptor and not from the path, so the checks apply to
    // the very file that will be read, even if the name is given to another file meanwhile.
    if (::fstat(fd, &st) != 0) {
        CloseKeepingErrno(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return -1;
    }
    // The negative case is tested before the cast, which would turn it into a huge unsigned
    // number. A file of exactly maxBytes is accepted.
    if (st.st_size < 0 || static_cast<uint64_t>(st.st_size) > maxBytes) {
        ::close(fd);
        errno = EFBIG;
        return -1;
    }
    return fd;
}

int OpenRegularForReading(const std::string& path, uint64_t maxBytes, struct stat& st)
{
    if (path.empty()) {
        errno = ENOENT;
        return -1;
    }
    // O_NONBLOCK makes the open of a pipe return at once, and O_NOCTTY keeps a terminal from
    // becoming the controlling one. Both are then turned away by the regular-file check.
    return KeepRegularForReading(Calls().Open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0), maxBytes,
                                 st);
}

// Reads from the descriptor's position to the end into `out` (resized to the
// bytes read). `hint` is the expected size; the file may turn out longer or
// shorter. More than `maxBytes` bytes fail with EFBIG.
template <class Bytes>
bool ReadToEnd(int fd, uint64_t hint, uint64_t maxBytes, Bytes& out)
{
    // One byte more than expected, so that the end shows in the same pass.
    uint64_t room = std::min(hint, maxBytes) + 1;
    out.resize(room);
    uint64_t got = 0;
    for (;;) {
        // With a hint of 100 the room is 101: one read gives 100 bytes, the next gives 0 and the
        // loop ends without growing. A full room of maxBytes + 1 proves that the file is over the
        // limit.
        if (got == room) {
            if (room > maxBytes) {
                errno = EFBIG;
                return false;
            }
            // Growth doubles from at least 65536, which keeps the number of copies low when the
            // hint was far too small. The cap leaves one byte above the limit, so that the check
            // above can notice the excess.
            room = std::min(maxBytes + 1, std::max<uint64_t>(room * 2, 65536));
            out.resize(room);
        }
        const ssize_t n = Calls().Read(fd, out.data() + got, room - got);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            break;
        got += static_cast<uint64_t>(n);
    }
    // Cuts off the unused room. After a failure `out` is left with part of the data and its full
    // room, which is why the callers read into a local object and hand it over only on success.
    out.resize(got);
    return true;
}

bool WriteAll(int fd, const void* data, size_t size)
{
    const char* p = static_cast<const char*>(data);
    size_t done = 0;
    while (done < size) {
        // A write may take fewer bytes than asked, so the rest is offered again from where it
        // stopped.
        const ssize_t n = Calls().Write(fd, p + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // No progress and no errno: without this the loop could spin forever, and the caller would
        // have no reason to report.
        if (n == 0) {
            errno = EIO;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// ".~vorn" + 16 hexadecimal digits + ".tmp".
constexpr std::string_view kTempMark = ".~vorn";
// IsTemporaryFileName takes names apart by these same constants. If the form changes, leftovers
// written in the old form are no longer recognised by the cleaner.
constexpr std::string_view kTempEnd = ".tmp";
constexpr size_t kTempDigits = 16;
// Room for the target's name inside a temporary name (NAME_MAX is 255).
constexpr size_t kTempNameRoom = 200;

uint64_t RandomWord()
{
    uint64_t word = 0;
    // GRND_NONBLOCK returns at once when the random pool is not ready yet, instead of holding up
    // the caller.
    if (::getrandom(&word, sizeof word, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof word))
        return word;
    // Entropy not ready yet: unique within this process is enough, since the
    // file is created exclusively.
    static std::atomic<uint64_t> counter{0};
    const uint64_t now = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    // The counter moves by an odd step, so it does not repeat a value within 2^64 calls. Clock and
    // process id set apart calls made by different processes.
    return now ^ (static_cast<uint64_t>(::getpid()) << 40) ^ counter.fetch_add(0x9E3779B97F4A7C15ull);
}

// The name of the file part, cut to the room without splitting a UTF-8
// sequence.
std::string CutName(std::string_view name)
{
    if (name.size() <= kTempNameRoom)
        return std::string(name);
    size_t cut = kTempNameRoom;
    // Bytes of the form 10xxxxxx continue a UTF-8 sequence. If a two-byte character occupies
    // positions 199 and 200, name[200] is such a byte, so the cut moves back to 199 and the whole
    // character is left out.
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
    return std::string(name.substr(0, cut));
}

// The temporary file lies in the target's own folder, since a rename cannot cross file systems.
// "d/a.txt" gives "d/.a.txt.~vorn", 16 digits and ".tmp". The name is at most 1 + 200 + 6 + 16 + 4
// = 227 bytes long, within the 255 allowed.
std::string TemporaryPathFor(const std::string& target)
{
    const size_t slash = target.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string_view name = slash == std::string::npos ? std::string_view(target)
                                                             : std::string_view(target).substr(slash + 1);
    char digits[kTempDigits + 1];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(RandomWord()));
    std::string path = folder;
    path += '.';
    path += CutName(name);
    path += kTempMark;
    path += digits;
    path += kTempEnd;
    return path;
}

bool IsLowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

} // namespace

void SetFileCallsForTests(FileCalls* calls)
{
    // Null brings the real calls back.
    g_calls.store(calls ? calls : &g_realCalls, std::memory_order_release);
}

// ---- single calls on paths -----------------------------------------------------------

int OpenFile(const std::string& nativePath, int flags, mode_t mode)
{
    // O_CLOEXEC is added whatever the caller passes, so the descriptor is not inherited by a
    // program started with exec.
    return Calls().Open(nativePath.c_str(), flags | O_CLOEXEC, mode);
}

bool RemoveFile(const std::string& nativePath) { return Calls().Unlink(nativePath.c_str()) == 0; }

bool RenameFile(const std::string& from, const std::string& to)
{
    return Calls().Rename(from.c_str(), to.c_str(), false) == 0;
}

bool MakeFolder(const std::string& nativePath, mode_t mode) { return Calls().MakeFolder(nativePath.c_str(), mode) == 0; }

bool PathStatus(const std::string& nativePath, struct stat& st, bool followLinks)
{
    return (followLinks ? ::stat(nativePath.c_str(), &st) : ::lstat(nativePath.c_str(), &st)) == 0;
}

bool IsRegularFile(const std::string& nativePath)
{
    // A status that cannot be read, for a missing file or for lack of rights, gives false just
    // like an entry of another type.
    struct stat st {};
    return PathStatus(nativePath, st) && S_ISREG(st.st_mode);
}

bool IsFolder(const std::string& nativePath)
{
    struct stat st {};
    return PathStatus(nativePath, st) && S_ISDIR(st.st_mode);
}

bool WriteToFile(int fd, const void* data, size_t size) { return WriteAll(fd, data, size); }

// Keeps reading until `size` bytes are there or the file ends, so a count below `size` means the
// end was reached. An error gives -1 even if some bytes had already arrived; the position has then
// moved past them.
ssize_t ReadFromFile(int fd, void* data, size_t size)
{
    char* p = static_cast<char*>(data);
    size_t got = 0;
    while (got < size) {
        const ssize_t n = Calls().Read(fd, p + got, size - got);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        got += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

// pread leaves the descriptor's own position alone, so this can be mixed with ReadFromFile. It is
// all or nothing: a file that ends before `size` bytes gives false, and errno then says nothing,
// since reaching the end is no error to the system.
bool ReadFileAt(int fd, void* data, size_t size, uint64_t offset)
{
    char* p = static_cast<char*>(data);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, p + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool SeekFile(int fd, uint64_t offset)
{
    return ::lseek(fd, static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset);
}

bool FileStatus(int fd, struct stat& st) { return ::fstat(fd, &st) == 0; }

// LOCK_NB fails at once with EWOULDBLOCK when another holder has the lock. The lock belongs to the
// open file, not to the process, so a second open of the same file in this process is refused as
// well.
bool LockFileExclusively(int fd) { return ::flock(fd, LOCK_EX | LOCK_NB) == 0; }

bool DuplicateOnto(int from, int to) { return ::dup2(from, to) == to; }

void CloseFile(int fd) { CloseKeepingErrno(fd); }

bool FlushFile(int fd) { return Calls().Fsync(fd) == 0; }

// Flushes the whole file system that holds the descriptor. One call can therefore cover many files
// put in place by CommitUnflushed, which flushes neither contents nor rename.
bool FlushFileSystem(int fd) { return Calls().SyncFileSystem(fd) == 0; }

bool TruncateFile(int fd, uint64_t size) { return ::ftruncate(fd, static_cast<off_t>(size)) == 0; }

bool SetFileTimes(int fd, const struct timespec times[2]) { return Calls().SetTimes(fd, times) == 0; }

bool SetPathTimes(const std::string& nativePath, const struct timespec times[2])
{
    // A link gets the times itself and the file behind it keeps its own, whereas SetPathMode below
    // follows links.
    return ::utimensat(AT_FDCWD, nativePath.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

bool SetFileMode(int fd, mode_t mode) { return ::fchmod(fd, mode) == 0; }

bool SetPathMode(const std::string& nativePath, mode_t mode) { return ::chmod(nativePath.c_str(), mode) == 0; }

namespace {

// The entries' names but "." and "..", in the folder's order; closes it.
void ReadNamesAndClose(DIR* dir, std::vector<std::string>& names)
{
    // Each name is copied into the vector at once, because the next readdir may overwrite the
    // entry.
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    ::closedir(dir);
}

} // namespace

bool ListFolder(const std::string& nativeFolder, std::vector<std::string>& names)
{
    // Cleared before the open, so the caller never finds old names after a failure.
    names.clear();
    DIR* dir = ::opendir(nativeFolder.c_str());
    if (!dir)
        return false;
    ReadNamesAndClose(dir, names);
    return true;
}

bool LinkToNewName(const std::string& from, const std::string& to) { return Calls().Link(from.c_str(), to.c_str()) == 0; }

bool RealPath(const std::string& nativePath, std::string& real)
{
    real.clear();
    // Given a null second argument, realpath allocates the result with malloc, so it has to go
    // back through free.
    char* resolved = ::realpath(nativePath.c_str(), nullptr);
    if (!resolved)
        return false;
    real = resolved;
    std::free(resolved);
    return true;
}

// ---- calls inside an open folder -----------------------------------------------------

int OpenFolderIn(int folder, const std::string& name)
{
    // O_NOFOLLOW together with O_DIRECTORY refuses an entry that is a link, even one that leads to
    // a folder. OpenFolderBelow depends on this at each step.
    return Calls().OpenAt(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, 0);
}

bool EntryStatusIn(int folder, const std::string& name, struct stat& st)
{
    return ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

bool ListOpenFolder(int folder, std::vector<std::string>& names)
{
    names.clear();
    // The listing reads through a descriptor of its own, from the start.
    const int own = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (own < 0)
        return false;
    DIR* dir = ::fdopendir(own);
    // On success the stream owns the descriptor and closedir closes it. When fdopendir fails, the
    // descriptor is still ours to close.
    if (!dir) {
        CloseKeepingErrno(own);
        return false;
    }
    ReadNamesAndClose(dir, names);
    return true;
}

bool RenameEntryIn(int fromFolder, const std::string& from, int toFolder, const std::string& to)
{
    return Calls().RenameAt(fromFolder, from.c_str(), toFolder, to.c_str()) == 0;
}

int OpenFileForReadingIn(int folder, const std::string& name, uint64_t maxBytes)
{
    struct stat st {};
    // Unlike OpenRegularForReading, this refuses a link as the last part. The folder is given by
    // descriptor, so renaming it meanwhile does not lead the open elsewhere.
    return KeepRegularForReading(
        Calls().OpenAt(folder, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW, 0), maxBytes,
        st);
}

// ---- calls below a folder ------------------------------------------------------------

namespace {

// One entry of a folder: no path, neither "." nor "..".
bool IsPlainName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

// The plain names of a relative path; false with EINVAL for an empty part,
// "." or "..". An empty path has no names.
bool SplitBelow(const std::string& relative, std::vector<std::string>& names)
{
    names.clear();
    if (relative.empty())
        return true;
    size_t start = 0;
    for (;;) {
        const size_t slash = relative.find('/', start);
        const std::string_view part =
            std::string_view(relative).substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        // "a/b" gives "a" and "b", while "/a", "a//b" and "a/" each contain an empty part and are
        // refused. An absolute path therefore cannot get in as a relative one. Names gathered so
        // far are dropped, so a failure never leaves a partial list.
        if (!IsPlainName(part)) {
            names.clear();
            errno = EINVAL;
            return false;
        }
        names.emplace_back(part);
        if (slash == std::string::npos)
            return true;
        start = slash + 1;
    }
}

// After a failed open of the folder `name` of the open folder: ELOOP when
// the entry is a link (whatever the open gave), else errno as it was.
void TellLinkIn(int folder, const std::string& name)
{
    // Opening a link with both O_DIRECTORY and O_NOFOLLOW can report ENOTDIR, which would hide the
    // reason. The entry is looked at afterwards to tell a link from a plain file.
    const int e = errno;
    struct stat st {};
    errno = ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode) ? ELOOP : e;
}

// Opens the folder at the path without following a link that is the folder
// itself (ELOOP); the folders above it are followed.
int OpenFolderNoLink(const std::string& nativeFolder)
{
    if (nativeFolder.empty()) {
        errno = ENOENT;
        return -1;
    }
    const int fd = Calls().Open(nativeFolder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, 0);
    if (fd >= 0)
        return fd;
    const int e = errno;
    struct stat st {};
    errno = ::lstat(nativeFolder.c_str(), &st) == 0 && S_ISLNK(st.st_mode) ? ELOOP : e;
    return -1;
}

// Splits "a/b/name" into "a/b" and "name" ("" and "name" for a bare name).
void SplitLast(const std::string& relative, std::string& folders, std::string& name)
{
    const size_t slash = relative.rfind('/');
    folders = slash == std::string::npos ? std::string() : relative.substr(0, slash);
    name = slash == std::string::npos ? relative : relative.substr(slash + 1);
}

} // namespace

// Walks down one name at a time, each opened relative to the folder opened before it and without
// following links. A single open of the joined path would check no more than its last part for a
// link. The caller owns the result and keeps its own `folder` open.
int OpenFolderBelow(int folder, const std::string& relative, bool make)
{
    std::vector<std::string> names;
    if (!SplitBelow(relative, names))
        return -1;
    // A descriptor of our own for the starting folder lets the loop close `current` after each
    // step without touching the caller's. For an empty relative path it is also the result.
    int current = Calls().OpenAt(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    for (const std::string& name : names) {
        if (current < 0)
            return -1;
        int next = OpenFolderIn(current, name);
        if (next < 0 && errno == ENOENT && make) {
            // EEXIST is accepted because another process may have made the folder since the failed
            // open. The second open then decides whether the entry really is a folder.
            if (Calls().MakeFolderAt(current, name.c_str(), 0777) == 0 || errno == EEXIST)
                next = OpenFolderIn(current, name);
        }
        // This has to come before the close, since it looks the name up in `current`; the close
        // then keeps the errno it set.
        if (next < 0)
            TellLinkIn(current, name);
        CloseKeepingErrno(current);
        current = next;
    }
    return current;
}

int OpenFolderBelow(const std::string& nativeFolder, const std::string& relative, bool make)
{
    const int top = OpenFolderNoLink(nativeFolder);
    if (top < 0)
        return -1;
    const int fd = OpenFolderBelow(top, relative, make);
    // The result has its own descriptor, even for an empty relative path, so the top folder can be
    // closed in either case.
    CloseKeepingErrno(top);
    return fd;
}

int OpenFileForReadingBelow(int folder, const std::string& relative, uint64_t maxBytes)
{
    std::string folders;
    std::string name;
    SplitLast(relative, folders, name);
    // Checked before any folder is opened: "a/b/" splits into "a/b" and an empty name, which
    // cannot be a file.
    if (!IsPlainName(name)) {
        errno = EINVAL;
        return -1;
    }
    const int parent = OpenFolderBelow(folder, folders, false);
    if (parent < 0)
        return -1;
    const int fd = OpenFileForReadingIn(parent, name, maxBytes);
    CloseKeepingErrno(parent);
    return fd;
}

int OpenFileForReadingBelow(const std::string& nativeFolder, const std::string& relative, uint64_t maxBytes)
{
    const int top = OpenFolderNoLink(nativeFolder);
    if (top < 0)
        return -1;
    const int fd = OpenFileForReadingBelow(top, relative, maxBytes);
    CloseKeepingErrno(top);
    return fd;
}

// ---- reading -------------------------------------------------------------------------

int OpenFileForReading(const std::string& nativePath, uint64_t maxBytes)
{
    struct stat st {};
    return OpenRegularForReading(nativePath, maxBytes, st);
}

bool ReadWholeFile(const std::string& nativePath, std::string& bytes, uint64_t maxBytes)
{
    struct stat st {};
    const int fd = OpenRegularForReading(nativePath, maxBytes, st);
    if (fd < 0)
        return false;
    // Read into a separate string and swapped in at the end, so the caller's bytes are unchanged
    // after a failure.
    std::string read;
    const bool ok = ReadToEnd(fd, static_cast<uint64_t>(st.st_size), maxBytes, read);
    CloseKeepingErrno(fd);
    if (ok)
        bytes.swap(read);
    return ok;
}

namespace {

// Asks for 2 MB pages for the whole ones inside a buffer about to be filled
// at once: a large file's bytes then take a few page faults instead of one
// per 4 KB.
void AdviseLargePages(void* bytes, uint64_t n)
{
    constexpr uintptr_t kLargePage = uintptr_t{2} << 20;
    const auto start = reinterpret_cast<uintptr_t>(bytes);
    // The start is rounded up and the end down to 2 MB. A buffer from 3 MB to 9 MB gives 4 MB to 8
    // MB, two whole pages. One that contains no whole page gives an end not above the start, and
    // nothing is asked for.
    const uintptr_t first = (start + kLargePage - 1) & ~(kLargePage - 1);
    const uintptr_t end = (start + n) & ~(kLargePage - 1);
    if (bytes != nullptr && end > first)
        (void)::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

// The bytes of a whole read, grown without a zero fill (the reads overwrite
// them), with room for the terminator past the data.
struct UnfilledBytes {
    static constexpr uint64_t kSlack = 64;
    std::unique_ptr<uint8_t[]> bytes;
    uint64_t size = 0;
    uint64_t capacity = 0;

    void resize(uint64_t n)
    {
        // Two bytes are kept free for the terminator. A first resize to 100 allocates 164; 162
        // still fits, and 163 brings a new allocation. Shrinking keeps the allocation, so the
        // final cut in ReadToEnd copies nothing.
        if (n + 2 > capacity) {
            // Positions are 32-bit: n stays below UINT32_MAX - 62.
            const uint64_t room = std::min<uint64_t>(n + kSlack, UINT32_MAX);
            auto fresh = std::make_unique_for_overwrite<uint8_t[]>(room);
            AdviseLargePages(fresh.get(), room);
            // On the first call there is no old allocation to copy from. Later the old contents
            // move over, because they hold what was read so far.
            if (size > 0)
                std::memcpy(fresh.get(), bytes.get(), std::min(size, n));
            bytes = std::move(fresh);
            capacity = room;
        }
        size = n;
    }
    uint8_t* data() { return bytes.get(); }
};

// The size of the regular file open at the descriptor, which is rewound
// for a read from its start: false (errno set) for anything else than a
// regular file, or one larger than maxBytes.
bool RewindRegularFile(int fd, uint64_t maxBytes, uint64_t& size)
{
    struct stat st {};
    // The descriptor stays the caller's: unlike KeepRegularForReading, nothing here closes it on
    // failure.
    if (::fstat(fd, &st) != 0)
        return false;
    if (!S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    if (st.st_size < 0 || static_cast<uint64_t>(st.st_size) > maxBytes) {
        errno = EFBIG;
        return false;
    }
    // The size covers the whole file, so the read must start at 0 wherever earlier reads or writes
    // left the position.
    if (::lseek(fd, 0, SEEK_SET) != 0)
        return false;
    size = static_cast<uint64_t>(st.st_size);
    return true;
}

} // namespace

bool ReadWholeDescriptor(int fd, std::string& bytes, uint64_t maxBytes)
{
    uint64_t size = 0;
    if (!RewindRegularFile(fd, maxBytes, size))
        return false;
    std::string read;
    if (!ReadToEnd(fd, size, maxBytes, read))
        return false;
    bytes.swap(read);
    return true;
}

bool ReadWholeDescriptor(int fd, vt::buffer& bytes, uint64_t maxBytes)
{
    // Positions of the buffer are 32-bit, and two zero bytes follow the data.
    maxBytes = std::min<uint64_t>(maxBytes, UINT32_MAX - 64);
    uint64_t size = 0;
    if (!RewindRegularFile(fd, maxBytes, size))
        return false;
    // Read into an allocation of its own: the buffer's growth would zero
    // every byte before the read overwrote it, and a failed read leaves the
    // buffer as it was.
    UnfilledBytes read;
    if (!ReadToEnd(fd, size, maxBytes, read))
        return false;
    // The capacity is at least n + 2 here, so the fill always covers both terminator bytes. For a
    // file of 100 bytes the read asked for 101 and got 165; of the 65 bytes left over, 64 are
    // zeroed.
    const uint64_t n = read.size;
    read.resize(n);
    // The terminator, and zeros up to the slack as a grown buffer has them.
    std::memset(read.data() + n, 0, std::min(read.capacity - n, UnfilledBytes::kSlack));
    // The casts lose nothing, as resize limits the capacity to UINT32_MAX and n is at most
    // maxBytes.
    bytes.adopt(std::move(read.bytes), static_cast<uint32_t>(n), static_cast<uint32_t>(read.capacity));
    return true;
}

// ---- replacing -----------------------------------------------------------------------

AtomicFileWriter::~AtomicFileWriter()
{
    // Abort has to run first: it removes an uncommitted temporary file by its name, and Reset
    // would merely forget that name.
    Abort();
    Reset();
}

void AtomicFileWriter::Reset()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (folder_ >= 0)
        ::close(folder_);
    folder_ = -1;
    failed_ = false;
    committed_ = false;
    error_ = 0;
    target_.clear();
    temp_.clear();
}

bool AtomicFileWriter::Open(const std::string& nativePath, mode_t newFileMode)
{
    Abort();
    Reset();
    // A path that ends in a slash names a folder, and there would be no file name to build the
    // temporary name from.
    if (nativePath.empty() || nativePath.back() == '/') {
        errno = EINVAL;
        return false;
    }
    // Links are resolved first, so the temporary file lies beside the real file and the rename
    // replaces that file. Otherwise the link itself would be replaced.
    std::string target = ResolveFinalTarget(nativePath);
    if (target.empty())
        return false;
    struct stat old {};
    const bool hadFile = ::lstat(target.c_str(), &old) == 0;
    // ENOENT means a new file. After another error it is unknown what stands there, so nothing is
    // started.
    if (!hadFile && errno != ENOENT)
        return false;
    return Start(std::move(target), hadFile ? &old : nullptr, newFileMode);
}

bool AtomicFileWriter::OpenIn(int folder, const std::string& name, mode_t newFileMode)
{
    Abort();
    Reset();
    if (!IsPlainName(name)) {
        errno = EINVAL;
        return false;
    }
    // The writer keeps a duplicate, so the caller may close its folder before Commit or Abort
    // needs it.
    folder_ = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (folder_ < 0)
        return false;
    struct stat old {};
    const bool hadFile = ::fstatat(folder_, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (!hadFile && errno != ENOENT) {
        Reset();
        return false;
    }
    // Refused here, whereas Open follows links: the rename works on the plain name in this folder
    // and would replace the link.
    if (hadFile && S_ISLNK(old.st_mode)) {
        Reset();
        errno = ELOOP;
        return false;
    }
    if (!Start(name, hadFile ? &old : nullptr, newFileMode)) {
        // Reset closes the folder, which may change errno, so the reason Start gave is put back
        // afterwards.
        const int e = errno;
        Reset();
        errno = e;
        return false;
    }
    return true;
}

bool AtomicFileWriter::Start(std::string target, const struct stat* old, mode_t newFileMode)
{
    if (old && !S_ISREG(old->st_mode)) {
        errno = S_ISDIR(old->st_mode) ? EISDIR : EINVAL;
        return false;
    }
    // An existing file passes its permissions on to its replacement. With an old mode of 0664 and
    // a umask of 022 the file is created as 0644, and the fchmod below brings back 0664. A new
    // file has no fchmod, so the umask applies to it.
    const mode_t mode = old ? (old->st_mode & 0777) : (newFileMode & 0777);
    std::string temp;
    int fd = -1;
    // O_EXCL makes the open fail on a name already taken, and EEXIST leads to another try with a
    // fresh random name. Other errors would come back on each try and end the loop at once.
    for (int attempt = 0; attempt < 10 && fd < 0; ++attempt) {
        temp = TemporaryPathFor(target);
        const int flags = O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
        fd = folder_ >= 0 ? Calls().OpenAt(folder_, temp.c_str(), flags, mode)
                          : Calls().Open(temp.c_str(), flags, mode);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    // Held until the descriptor closes: a cleaner never takes a file in use.
    // The umask may have taken bits the old file had.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || (old && ::fchmod(fd, old->st_mode & 07777) != 0)) {
        const int e = errno;
        RemoveTemporary(temp);
        ::close(fd);
        errno = e;
        return false;
    }
    // The members are set only once nothing can fail any more, so an open fd_ always goes with a
    // file that Start created and locked.
    fd_ = fd;
    target_ = std::move(target);
    temp_ = std::move(temp);
    return true;
}

bool AtomicFileWriter::RenameIntoPlace(bool noReplace) const
{
    const char* from = temp_.c_str();
    const char* to = target_.c_str();
    // Without a folder descriptor both names are paths; with one they are plain names inside that
    // folder. Each case needs its own calls.
    if (folder_ < 0)
        return Calls().Rename(from, to, noReplace) == 0;
    return (noReplace ? Calls().RenameAt(folder_, from, folder_, to)
                      : Calls().RenameAtReplacing(folder_, from, folder_, to)) == 0;
}

void AtomicFileWriter::RemoveTemporary(const std::string& temp) const
{
    // This runs while a failure is being reported, so the result of the removal must not replace
    // its errno.
    const int e = errno;
    if (folder_ >= 0)
        ::unlinkat(folder_, temp.c_str(), 0);
    else
        ::unlink(temp.c_str());
    errno = e;
}

bool AtomicFileWriter::Write(const void* data, size_t size)
{
    // Writing without an open file, or after the commit, also marks the writer as failed. The
    // first error is kept, and each later Write reports it again.
    if (fd_ < 0 || committed_) {
        if (!failed_)
            error_ = EBADF;
        failed_ = true;
        errno = error_;
        return false;
    }
    if (failed_) {
        errno = error_;
        return false;
    }
    if (size == 0)
        return true;
    // Part of the data may have reached the file before the failure. The failed state keeps such a
    // file from being committed and remains until the writer is opened again.
    if (!WriteAll(fd_, data, size)) {
        failed_ = true;
        error_ = errno;
        return false;
    }
    return true;
}

bool AtomicFileWriter::Commit(bool noReplace) { return CommitWith(noReplace, true); }

bool AtomicFileWriter::CommitUnflushed(bool noReplace) { return CommitWith(noReplace, false); }

bool AtomicFileWriter::CommitWith(bool noReplace, bool flush)
{
    if (fd_ < 0 || committed_) {
        errno = EBADF;
        return false;
    }
    int error = 0;
    // The order matters. An earlier write error rules out the commit, and the contents are flushed
    // before the rename; the other way round, a crash could leave the target's name on a file
    // whose data never reached the disk.
    if (failed_)
        error = error_;
    else if (flush && Calls().Fsync(fd_) != 0)
        error = errno;
    else if (!RenameIntoPlace(noReplace))
        error = errno;
    if (error != 0) {
        // The temporary file is removed and the old target stays as it was. Abort also closes the
        // descriptor, so a failed commit cannot be repeated without a new Open.
        Abort();
        errno = error;
        return false;
    }
    // The descriptor stays open for TakeDescriptor. The temporary name is gone after the rename,
    // and clearing it keeps later cleanup from removing whatever might bear that name.
    committed_ = true;
    temp_.clear();
    if (!flush)
        return true;
    // Make the rename itself durable. The new contents are in place whatever
    // this gives (some file systems cannot flush a folder).
    if (folder_ >= 0)
        ::fsync(folder_);
    else
        SyncFolder(FolderOfPath(target_));
    return true;
}

void AtomicFileWriter::Abort()
{
    if (fd_ < 0)
        return;
    // After a commit just the descriptor is closed and the new file stays in place. A second Abort
    // finds no descriptor and does nothing.
    if (!committed_ && !temp_.empty())
        RemoveTemporary(temp_);
    const int e = errno;
    ::close(fd_);
    errno = e;
    fd_ = -1;
    temp_.clear();
}

bool AtomicFileWriter::SetTimes(const struct timespec times[2])
{
    // Times are set on the temporary file and travel with it through the rename. They have to
    // follow the last Write, since writing sets the modification time anew.
    if (fd_ < 0 || committed_) {
        errno = EBADF;
        return false;
    }
    return Calls().SetTimes(fd_, times) == 0;
}

int AtomicFileWriter::TakeDescriptor()
{
    // Given out only after a commit, when the descriptor belongs to the file under its final name.
    // The caller then owns it, and with it the lock taken in Start, which lasts until it is
    // closed.
    if (!committed_ || fd_ < 0)
        return -1;
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

bool WriteFileReplacing(const std::string& nativePath, std::string_view bytes)
{
    AtomicFileWriter writer;
    // When a step fails, the later ones are skipped and the writer's destructor removes the
    // temporary file, so the old file remains.
    return writer.Open(nativePath) && writer.Write(bytes) && writer.Commit();
}

bool CopyToNewFile(const std::string& from, const std::string& to, bool keepTimes)
{
    struct stat existing {};
    // Looked at before the source is opened, so an occupied target gives EEXIST even if the source
    // is missing. A link that leads nowhere counts as occupied too.
    if (::lstat(to.c_str(), &existing) == 0) {
        errno = EEXIST;
        return false;
    }
    if (errno != ENOENT)
        return false;
    const int in = Calls().Open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0);
    if (in < 0)
        return false;
    const bool ok = CopyOpenFileToNewFile(in, to, keepTimes);
    CloseKeepingErrno(in);
    return ok;
}

bool CopyOpenFileToNewFile(int in, const std::string& to, bool keepTimes)
{
    struct stat existing {};
    // An early answer that saves the copying. It does not settle the matter, since a file may
    // still appear under the name while the data is copied.
    if (::lstat(to.c_str(), &existing) == 0) {
        errno = EEXIST;
        return false;
    }
    if (errno != ENOENT)
        return false;
    struct stat st {};
    if (::fstat(in, &st) != 0)
        return false;
    if (!S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    // The caller may have read from the descriptor already; the copy is of the whole file.
    // Afterwards the position has moved.
    if (::lseek(in, 0, SEEK_SET) != 0)
        return false;
    AtomicFileWriter writer;
    bool ok = writer.Open(to, st.st_mode & 0777);
    char chunk[65536];
    while (ok) {
        const ssize_t n = Calls().Read(in, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        ok = writer.Write(chunk, static_cast<size_t>(n));
    }
    // Set after the last write, which would otherwise change the modification time again. The
    // values were taken before the copy read the source, so its access time is the one from before
    // the copying.
    if (ok && keepTimes) {
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        ok = writer.SetTimes(times);
    }
    // Committed without replacing: a file that has taken the name since the check above makes the
    // commit fail with EEXIST, and the copy is thrown away.
    return ok && writer.Commit(true);
}

// ---- temporary files -----------------------------------------------------------------

bool IsTemporaryFileName(std::string_view name)
{
    // The fixed tail is 6 + 16 + 4 = 26 bytes. With the leading dot and at least one byte of the
    // target's name the shortest match has 28, as in ".a.~vorn0123456789abcdef.tmp".
    const size_t tail = kTempMark.size() + kTempDigits + kTempEnd.size();
    if (name.size() < 2 + tail || name.front() != '.')
        return false;
    if (name.substr(name.size() - kTempEnd.size()) != kTempEnd)
        return false;
    const std::string_view digits = name.substr(name.size() - kTempEnd.size() - kTempDigits, kTempDigits);
    // TemporaryPathFor writes lower-case digits, so a name with upper-case ones is not one of its
    // own.
    if (!std::all_of(digits.begin(), digits.end(), IsLowerHex))
        return false;
    return name.substr(name.size() - tail, kTempMark.size()) == kTempMark;
}

int RemoveStaleTemporaryFiles(const std::string& nativeFolder, int64_t minAgeSeconds)
{
    const std::string folder = nativeFolder.empty() ? std::string(".") : nativeFolder;
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return 0;
    DIR* dir = ::fdopendir(dirFd);
    // Until this succeeds the descriptor is ours to close. Afterwards the stream owns it, and
    // dirFd stays usable for the calls below until closedir.
    if (!dir) {
        ::close(dirFd);
        return 0;
    }
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (!IsTemporaryFileName(name))
            continue;
        struct stat named {};
        if (::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode))
            continue;
        // The file must be older than the limit: at 3600 seconds, an age of 3600 stays and 3601
        // may go. A time in the future gives a negative age and stays, unless the limit is
        // negative too.
        if (now - static_cast<int64_t>(named.st_mtime) <= minAgeSeconds)
            continue;
        // Opened without following links and without waiting, because the entry may have changed
        // to a link or a pipe since its status was read.
        const int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            continue;
        // AtomicFileWriter holds its lock for as long as its descriptor is open, so the flock
        // below fails for a file still being written. Device and inode are compared under the
        // lock, because the name may have passed to another file between the listing and the open.
        struct stat opened {};
        // Still the same file under the name, and nobody writing it.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 &&
            ::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && opened.st_dev == named.st_dev &&
            opened.st_ino == named.st_ino && ::unlinkat(dirFd, entry->d_name, 0) == 0)
            ++removed;
        ::close(fd);
    }
    ::closedir(dir);
    return removed;
}

std::string FolderOfPath(const std::string& nativePath)
{
    // "a/b" gives "a", "/a" gives "/" and a bare "a" gives ".", so the result can always be opened
    // as a folder.
    const size_t slash = nativePath.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return nativePath.substr(0, slash);
}

std::string ResolveFinalTarget(const std::string& nativePath)
{
    std::string path = nativePath;
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st {};
        // A path that cannot be looked at is returned as it is. That lets a new file, or the
        // missing file a link points to, be created under the resolved name.
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        // readlink cuts a long target silently and adds no terminator, so one spare byte shows the
        // cut. A link to "abc" gets 4 bytes, and 3 come back; 4 would mean it has grown. A
        // reported size of 0 gives 256 bytes.
        std::string link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
        if (n < 0)
            return std::string();
        if (static_cast<size_t>(n) >= link.size())
            continue; // the link changed while we read it: look again
        link.resize(static_cast<size_t>(n));
        if (link.empty()) {
            errno = ENOENT;
            return std::string();
        }
        if (link.front() == '/') {
            path = link;
        } else {
            // A relative link counts from the folder it lies in: "d/link" pointing to "../x"
            // becomes "d/../x".
            const size_t slash = path.find_last_of('/');
            path = slash == std::string::npos ? link : path.substr(0, slash + 1) + link;
        }
    }
    // Reached after 40 rounds without an end, as with links that point to each other.
    errno = ELOOP;
    return std::string();
}

bool SyncFolder(const std::string& nativeFolder)
{
    const int fd = ::open(nativeFolder.empty() ? "." : nativeFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Flushing the folder makes its entries durable, such as a name just renamed into it. The
    // file's contents need a flush of their own.
    const bool ok = Calls().Fsync(fd) == 0;
    CloseKeepingErrno(fd);
    return ok;
}

} // namespace vt

namespace VornApp {

// ---- FileHandle ----------------------------------------------------------------

FileHandle::FileHandle(int fd, std::string path, bool deleteOnClose)
    : fd_(fd), path_(std::move(path)), deleteOnClose_(deleteOnClose)
{
}

FileHandle::~FileHandle() { Close(); }

FileHandle::FileHandle(FileHandle&& other) noexcept
    : fd_(other.fd_), path_(std::move(other.path_)), deleteOnClose_(other.deleteOnClose_)
{
    // The source gives up the descriptor, so its destructor neither closes it nor removes the
    // file.
    other.fd_ = -1;
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept
{
    if (this != &other) {
        // The file held so far is closed first, and removed if it was opened for that. Taking over
        // the new descriptor before this would leave the old one open.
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
        // Compared while the descriptor is still open: the inode number cannot pass to another
        // file until then, so equal numbers mean the same file. A name that now leads elsewhere is
        // left alone.
        if (::fstat(fd_, &mine) == 0 && ::stat(path_.c_str(), &named) == 0 && mine.st_dev == named.st_dev &&
            mine.st_ino == named.st_ino)
            ::unlink(path_.c_str());
    }
    ::close(fd_);
    fd_ = -1;
}

// ---- CreateFileRetry -------------------------------------------------------------

namespace {

// Returns -1 so that a failing step can close, keep its errno and leave in one statement.
int FailClosing(int fd)
{
    const int e = errno;
    ::close(fd);
    errno = e;
    return -1;
}

// One try; the descriptor, or -1 with errno set.
int TryOpen(const std::string& path, uint32_t disposition, uint32_t access)
{
    int flags = O_CLOEXEC;
    const bool wantRead = access & kGenericRead;
    const bool wantWrite = access & kGenericWrite;
    flags |= wantWrite ? (wantRead ? O_RDWR : O_WRONLY) : O_RDONLY;
    // O_TRUNC is not used for the two emptying cases. It would clear the file during the open,
    // even while another holder has it locked; the ftruncate below waits for the lock and the
    // identity check.
    switch (disposition) {
    case kCreateNew: flags |= O_CREAT | O_EXCL; break;
    case kCreateAlways:
    case kOpenAlways: flags |= O_CREAT; break;
    case kOpenExisting:
    case kTruncateExisting: break;
    default: errno = EINVAL; return -1;
    }
    // Opened without waiting: a named pipe would otherwise hold the open
    // until a writer came. What the descriptor turns out to be decides.
    const int fd = vt::Calls().Open(path.c_str(), flags | O_NONBLOCK, 0666);
    if (fd < 0)
        return -1;
    struct stat opened {};
    if (::fstat(fd, &opened) != 0)
        return FailClosing(fd);
    if (!S_ISREG(opened.st_mode)) {
        ::close(fd);
        errno = S_ISDIR(opened.st_mode) ? EISDIR : ENXIO;
        return -1;
    }
    // O_NONBLOCK was needed for the open alone; the caller gets the descriptor back in ordinary
    // blocking mode.
    if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        return FailClosing(fd);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return FailClosing(fd);
    // The holder before us may have removed the file while we waited for it:
    // the lock only counts when the name still leads to the locked file.
    struct stat named {};
    if (::stat(path.c_str(), &named) != 0 || named.st_dev != opened.st_dev || named.st_ino != opened.st_ino) {
        ::close(fd);
        // EAGAIN counts as held in CreateFileRetry, so the next try opens whatever then stands
        // under the name.
        errno = EAGAIN;
        return -1;
    }
    if ((disposition == kCreateAlways || disposition == kTruncateExisting) && ::ftruncate(fd, 0) != 0)
        return FailClosing(fd);
    return fd;
}

} // namespace

namespace {

std::mutex g_sleepMutex;
std::function<void(uint32_t)> g_sleeper;

} // namespace

void WaitBeforeRetry(uint32_t ms)
{
    std::function<void(uint32_t)> sleeper;
    {
        // Copied under the mutex and called outside it, so a long wait does not block other
        // threads, and the function may itself call SetSleepForTests.
        std::lock_guard<std::mutex> guard(g_sleepMutex);
        sleeper = g_sleeper;
    }
    if (sleeper)
        sleeper(ms);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void SetSleepForTests(std::function<void(uint32_t ms)> sleeper)
{
    std::lock_guard<std::mutex> guard(g_sleepMutex);
    g_sleeper = std::move(sleeper);
}

FileHandle CreateFileRetry(uint32_t disposition, uint32_t flagsAndAttributes, const std::wstring& path,
                           uint32_t desiredAccess, bool retry)
{
    const std::string native = NativePath(path);
    int lastError = ENOENT;
    // Up to ten tries with 500 ms before each but the first, so at most nine waits or 4.5 seconds.
    // Without `retry` there is a single try.
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (attempt > 0)
            WaitBeforeRetry(500);
        const int fd = TryOpen(native, disposition, desiredAccess);
        if (fd >= 0)
            return FileHandle(fd, native, (flagsAndAttributes & kFileFlagDeleteOnClose) != 0);
        lastError = errno;
        // Only a file held by another is worth waiting for (a stale lock
        // goes away with its process; a replaced file is opened anew).
        const bool held = lastError == EWOULDBLOCK || lastError == EAGAIN || lastError == EINTR ||
                          lastError == EBUSY || lastError == ETXTBSY;
        if (!retry || !held)
            break;
    }
    // Set last, so that the caller can find the reason beside the empty handle.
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
        // A length of 150000 goes out as pieces of 65536, 65536 and 18928 bytes. The inner loop
        // finishes a piece that the writer took just in part.
        const uint32_t piece = std::min(kPiece, remaining);
        uint32_t done = 0;
        while (done < piece) {
            const ssize_t n = writer(p + done, piece - done);
            if (n < 0 && errno == EINTR)
                continue;
            // Taking no bytes counts as failure too, since repeating could go on forever. The
            // count includes the part of the current piece already taken: one full piece and then
            // 1000 bytes report 66536.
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
    // With a length of 0 the loop is never entered: the count is 0 and the result is false.
    if (written)
        *written = total;
    return result;
}

bool WriteFileChunked(const void* bytes, uint32_t* written, int fd, uint32_t length)
{
    // Written through Calls, so a test's FileCalls sees these writes too.
    return WriteChunked(
        bytes, written, [fd](const void* b, size_t n) { return vt::Calls().Write(fd, b, n); }, length);
}

} // namespace VornApp
