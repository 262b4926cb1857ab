// The one place where the program touches files: whole-file reading with a
// size cap, replacing a file so that a crash, a kill or a full disk never
// leaves it half written, the exclusive open with its lock, chunked writing,
// and the housekeeping of the temporary files that replacing leaves behind
// when the process dies in the middle.
//
// The calls that open, read, write, flush, rename, link, remove, make folders
// and set times go through FileCalls, which tests replace to make a chosen one
// fail. The rest of the program reaches files only through this file and
// Paths.h (scripts/check-file-calls.py holds it to that).
//
// Results: each operation returns false (or an invalid handle) on failure and
// leaves the reason in errno, as the system calls do. No operation reports
// success for bytes that have not reached the file.
#pragma once

#include "foundation/io/ByteSink.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>

namespace vt {

class buffer;

// ---- system calls ------------------------------------------------------------------

// The system calls of the file API. Each member does the real call; a test
// derives, overrides the ones it wants to fail and installs its object.
class FileCalls {
public:
    virtual ~FileCalls() = default;
    virtual int Open(const char* path, int flags, mode_t mode);
    virtual ssize_t Read(int fd, void* data, size_t size);
    virtual ssize_t Write(int fd, const void* data, size_t size);
    virtual int Fsync(int fd);
    // Flushes every file of the file system that holds the open file or
    // folder (syncfs(2)).
    virtual int SyncFileSystem(int fd);
    // Renames `from` over `to`; with `noReplace` fails with EEXIST when `to`
    // exists.
    virtual int Rename(const char* from, const char* to, bool noReplace);
    // Opens the entry `name` of the open folder `folder` (openat(2)).
    virtual int OpenAt(int folder, const char* name, int flags, mode_t mode);
    // Renames the entry `from` of the open folder `fromFolder` to `to` of
    // `toFolder`, never replacing: fails with EEXIST when `to` exists.
    virtual int RenameAt(int fromFolder, const char* from, int toFolder, const char* to);
    // The same, replacing a file that is `to` (renameat(2)).
    virtual int RenameAtReplacing(int fromFolder, const char* from, int toFolder, const char* to);
    virtual int Unlink(const char* path);
    virtual int MakeFolder(const char* path, mode_t mode);
    // Makes the folder `name` in the open folder `folder` (mkdirat(2)).
    virtual int MakeFolderAt(int folder, const char* name, mode_t mode);
    // Makes `to` a second name of the file `from` leads to (linkat(2),
    // links followed).
    virtual int Link(const char* from, const char* to);
    // Gives the open file its access and modification times.
    virtual int SetTimes(int fd, const struct timespec times[2]);
};

// Installs the calls for the whole process (null puts the real ones back).
// REQUIRES: no file operation runs on another thread meanwhile; tests only.
void SetFileCallsForTests(FileCalls* calls);

// ---- single calls on paths -----------------------------------------------------------
//
// The program's other calls on the file system, so that no file is touched
// past FileCalls. Each returns what its system call returns (false, or -1,
// with errno set).

// Opens the path with the open(2) flags (O_CLOEXEC always added); the
// descriptor, which the caller closes, or -1.
int OpenFile(const std::string& nativePath, int flags, mode_t mode = 0);
// Removes the file (not a folder). False with ENOENT when there is none.
bool RemoveFile(const std::string& nativePath);
// Renames `from` over `to` (replacing a file there).
bool RenameFile(const std::string& from, const std::string& to);
// Makes the folder (its parent must exist); false with EEXIST when something
// is there already.
bool MakeFolder(const std::string& nativePath, mode_t mode = 0777);
// The status of the path: `followLinks` as stat(2), otherwise as lstat(2).
bool PathStatus(const std::string& nativePath, struct stat& st, bool followLinks = true);
// Whether the path is a regular file / a folder (links followed).
bool IsRegularFile(const std::string& nativePath);
bool IsFolder(const std::string& nativePath);
// Writes the bytes to the open file completely (interrupted and short writes
// continue).
bool WriteToFile(int fd, const void* data, size_t size);
// Reads up to `size` bytes from the open file's position (interrupted and
// short reads continue); the bytes read, fewer only at the end of the file,
// or -1.
ssize_t ReadFromFile(int fd, void* data, size_t size);
// Reads exactly `size` bytes at `offset` of the open file without moving its
// position (pread(2)); false when the file holds fewer there or the read
// fails.
bool ReadFileAt(int fd, void* data, size_t size, uint64_t offset);
// Moves the open file's position to `offset` from its start (lseek(2)).
bool SeekFile(int fd, uint64_t offset);
// The status of the open file (fstat(2)).
bool FileStatus(int fd, struct stat& st);
// Takes the exclusive lock of the open file without waiting (flock(2));
// false with EWOULDBLOCK when another holds it.
bool LockFileExclusively(int fd);
// Makes `to` a second descriptor of the file `from` is open on (dup2(2)),
// closing what `to` held before; `from` stays open.
bool DuplicateOnto(int from, int to);
// Closes the descriptor; errno stays as it was.
void CloseFile(int fd);
// Flushes the open file to the disk (fsync(2)).
bool FlushFile(int fd);
// Flushes every file and folder of the file system that holds the open file
// or folder (syncfs(2)): what was written there before, by anyone, reaches
// the disk. One call makes many new files durable at the cost of one flush,
// where a flush of each would cost a wait of the disk for each.
bool FlushFileSystem(int fd);
// Cuts or extends the open file to `size` bytes (ftruncate(2)).
bool TruncateFile(int fd, uint64_t size);
// Gives the open file its access and modification times (futimens(2)).
bool SetFileTimes(int fd, const struct timespec times[2]);
// The same on a path, never following a final link.
bool SetPathTimes(const std::string& nativePath, const struct timespec times[2]);
// Sets the permission bits of the open file (fchmod(2)).
bool SetFileMode(int fd, mode_t mode);
// Sets the permission bits of the file the path leads to (chmod(2)).
bool SetPathMode(const std::string& nativePath, mode_t mode);
// The names in the folder ("." and ".." left out), in the order the system
// gives them; false (names empty) when the folder cannot be read.
bool ListFolder(const std::string& nativeFolder, std::vector<std::string>& names);
// Makes `to` a second name of the file `from` leads to (links followed);
// false with EEXIST when `to` exists.
bool LinkToNewName(const std::string& from, const std::string& to);
// The path as the system resolves it (realpath(3)): absolute, every link
// followed and "." and ".." taken where they lead. False (`real` empty)
// when some part of it does not exist or cannot be read.
bool RealPath(const std::string& nativePath, std::string& real);

// ---- calls inside an open folder -----------------------------------------------------
//
// Each names one entry of a folder the caller holds open by its name alone,
// so that neither a link on the way nor a folder renamed meanwhile leads the
// call elsewhere; a link that is the entry itself is never followed.

// Opens the folder `name` of the open folder, never following a link
// (O_DIRECTORY | O_NOFOLLOW): the descriptor, which the caller closes, or -1
// (ELOOP or ENOTDIR when the entry is a link or no folder).
int OpenFolderIn(int folder, const std::string& name);
// The status of the entry `name` of the open folder, a link not followed.
bool EntryStatusIn(int folder, const std::string& name, struct stat& st);
// The names in the open folder ("." and ".." left out); the descriptor stays
// open and the caller's. False (names empty) when it cannot be read.
bool ListOpenFolder(int folder, std::vector<std::string>& names);
// Renames the entry `from` of the open folder `fromFolder` (a file, a folder
// with what it holds, or a link as the link) to `to` of `toFolder`, never
// replacing anything: false with EEXIST when `to` exists.
bool RenameEntryIn(int fromFolder, const std::string& from, int toFolder, const std::string& to);
// Opens the entry `name` of the open folder for reading when it is a regular
// file of at most `maxBytes` bytes, never following a link that is the
// entry (ELOOP) and never blocking on a pipe or device (EINVAL), a folder
// giving EISDIR and a larger file EFBIG. The descriptor, which the caller
// closes, or -1.
int OpenFileForReadingIn(int folder, const std::string& name, uint64_t maxBytes);

// ---- calls below a folder ------------------------------------------------------------
//
// A relative path ("a/b/name") below a folder is walked one name at a time:
// each folder on the way is opened by its name inside the one before, and
// no link on the way is ever followed, so that a link that someone puts in
// place of a folder or file below never leads the call out of the folder.
// Each part of the relative path must be one plain name: an empty part,
// "." or ".." gives EINVAL. An entry on the way that is a link gives ELOOP;
// one that is missing ENOENT, one that is no folder ENOTDIR.

// Opens the folder at `relative` below the open folder (an empty `relative`
// opens the folder itself anew). With `make` a missing folder on the way is
// made (0777 less the umask) and then opened as any other. The descriptor,
// which the caller closes, or -1.
int OpenFolderBelow(int folder, const std::string& relative, bool make = false);
// The same below the folder at the path. That folder itself is opened
// without following a link when it is one (ELOOP) and is never made; the
// folders above it are followed as any path is.
int OpenFolderBelow(const std::string& nativeFolder, const std::string& relative, bool make = false);
// Opens the file at `relative` below the open folder for reading: the
// folders on the way as OpenFolderBelow opens them, the file as
// OpenFileForReadingIn opens it (only a regular file of at most `maxBytes`,
// never a link). The descriptor, which the caller closes, or -1.
int OpenFileForReadingBelow(int folder, const std::string& relative, uint64_t maxBytes);
// The same below the folder at the path, opened as OpenFolderBelow opens it.
int OpenFileForReadingBelow(const std::string& nativeFolder, const std::string& relative, uint64_t maxBytes);

// ---- reading -------------------------------------------------------------------------

// The cap of ReadWholeFile when the caller names none: settings, calendars,
// filters and system files are far smaller.
inline constexpr uint64_t kDefaultReadCap = 64u * 1024 * 1024;

// Reads the whole regular file at the native path into `bytes` (replacing
// them; unchanged on failure). Reads to the end of the file, so files whose
// size the system does not know (/proc) are read completely. False when the
// file cannot be opened or read, is no regular file (a folder gives EISDIR,
// a device or pipe EINVAL; it is never blocked on), or holds more than
// `maxBytes` bytes (EFBIG).
bool ReadWholeFile(const std::string& nativePath, std::string& bytes, uint64_t maxBytes = kDefaultReadCap);

// Opens the regular file at the native path for reading, refusing what
// ReadWholeFile refuses. The descriptor (the caller closes it), or -1.
int OpenFileForReading(const std::string& nativePath, uint64_t maxBytes = kDefaultReadCap);

// The same as ReadWholeFile through an open descriptor, from the start of the file. The
// buffer's position is not changed. The buffer is resized to the bytes read,
// and two zero bytes lie readable just past them.
bool ReadWholeDescriptor(int fd, vt::buffer& bytes, uint64_t maxBytes);
// The same into a string (replaced; unchanged on failure).
bool ReadWholeDescriptor(int fd, std::string& bytes, uint64_t maxBytes);

// ---- replacing -----------------------------------------------------------------------

// Writes the replacement of one file: the bytes go to a new temporary file in
// the folder of the real target, which Commit flushes and renames over the
// target. Until Commit succeeds the old file is untouched; a writer destroyed
// or aborted before then removes its temporary file.
//
// The target: when the path is a symlink (or a chain of them), the real
// target is the file it finally leads to, and the temporary file is created
// and renamed there, so the link stays a link. A target that exists must be a
// regular file. The replacement keeps the permission bits of the file it
// replaces; a new file gets 0666 less the umask.
//
// The temporary file is created exclusively without following links, with
// close-on-exec, and is held with an exclusive flock while it exists, so that
// RemoveStaleTemporaryFiles never takes it while it is being written.
//
// Not thread-safe; one writer per replacement.
class AtomicFileWriter : public ByteSink {
public:
    AtomicFileWriter() = default;
    ~AtomicFileWriter() override;
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Starts the replacement of the file at the native path. False (nothing
    // created) when the path is empty or ends in "/", the target is no
    // regular file, the links do not resolve, or the temporary file cannot be
    // created. A new file gets `newFileMode` less the umask.
    bool Open(const std::string& nativePath, mode_t newFileMode = 0666);
    // Starts the replacement of the entry `name` (one plain name) of the open
    // folder: the temporary file is made in that folder and renamed over the
    // entry there, wherever the folder's path may lead meanwhile (the writer
    // keeps a descriptor of its own). The entry is never followed: a link
    // there gives ELOOP, and what else is no regular file EISDIR or EINVAL.
    // Target() then gives the name.
    bool OpenIn(int folder, const std::string& name, mode_t newFileMode = 0666);
    // Appends the bytes completely (interrupted and short writes continue).
    // After the first failure the writer stays failed.
    bool Write(const void* data, size_t size) override;
    bool Write(std::string_view bytes) { return Write(bytes.data(), bytes.size()); }
    // Flushes the temporary file, renames it over the target and flushes the
    // folder. False (temporary file removed, target untouched) when any write
    // failed or a step fails. With `noReplace` an existing target is never
    // replaced: the commit then fails with EEXIST.
    bool Commit(bool noReplace = false);
    // Commit without the flushes: the temporary file is renamed over the
    // target, but neither it nor the folder is flushed. For a caller that
    // writes many files and flushes them together: it made the temporary
    // file's bytes durable before (FlushFileSystem), so that a crash leaves
    // the target whole or absent, and makes the rename durable after.
    bool CommitUnflushed(bool noReplace = false);
    // Removes the temporary file; the target stays as it was.
    void Abort();
    // Gives the temporary file these access and modification times (as
    // futimens(2)); false when it cannot, or the writer is not open.
    bool SetTimes(const struct timespec times[2]);

    // The real target (links resolved) once Open has succeeded.
    const std::string& Target() const { return target_; }
    // The temporary file's path while it exists.
    const std::string& TemporaryPath() const { return temp_; }
    // After a successful Commit: hands over the descriptor of the new file,
    // open for reading and writing and still holding its exclusive flock; the
    // caller closes it. -1 otherwise.
    int TakeDescriptor();

private:
    void Reset();

    // Starts the replacement once the target and its old status (null when
    // there is none) are known; the target is a name in folder_ when that
    // is open, else a path.
    bool Start(std::string target, const struct stat* old, mode_t newFileMode);
    // Renames the temporary file over the target.
    bool RenameIntoPlace(bool noReplace) const;
    // Commit's steps; the flushes only with `flush`.
    bool CommitWith(bool noReplace, bool flush);
    // Removes the temporary file `temp` (errno kept).
    void RemoveTemporary(const std::string& temp) const;

    int fd_ = -1;
    // The folder of OpenIn (the writer's own descriptor), else -1.
    int folder_ = -1;
    bool failed_ = false;
    bool committed_ = false;
    int error_ = 0;
    std::string target_;
    std::string temp_;
};

// Replaces the file at the native path with `bytes` through AtomicFileWriter.
// The folder must exist. False (old file intact, no temporary file left) when
// any step fails.
bool WriteFileReplacing(const std::string& nativePath, std::string_view bytes);

// Copies the file `from` to the new file `to`, flushed; never replaces an
// existing `to` (EEXIST) and never leaves a partial `to` behind. The copy has
// the source's permission bits, and with `keepTimes` its access and
// modification times too (given before the copy takes its name).
bool CopyToNewFile(const std::string& from, const std::string& to, bool keepTimes = false);
// The same from the open regular file `from` (read from its start; the
// descriptor stays open and the caller's).
bool CopyOpenFileToNewFile(int from, const std::string& to, bool keepTimes = false);

// ---- temporary files -----------------------------------------------------------------

// True when the file name (no folder) has the form of this program's
// temporary files: "." + the target's name + ".~vorn" + 16 lower-case
// hexadecimal digits + ".tmp".
bool IsTemporaryFileName(std::string_view name);

// Removes this program's temporary files from the folder that a killed or
// crashed writer left behind: regular files whose name IsTemporaryFileName,
// last modified more than `minAgeSeconds` ago, and locked by nobody (an
// exclusive flock can be taken). Links are never followed. Returns how many
// were removed.
int RemoveStaleTemporaryFiles(const std::string& nativeFolder, int64_t minAgeSeconds = 300);

// The folder part of a native path ("." when it has none).
std::string FolderOfPath(const std::string& nativePath);

// The file the path finally leads to when it is a symlink (relative links
// resolved against their folder); the path itself otherwise. Empty with errno
// ELOOP when links nest too deep.
std::string ResolveFinalTarget(const std::string& nativePath);

// Flushes the folder itself (its list of names) to the disk.
bool SyncFolder(const std::string& nativeFolder);

} // namespace vt

namespace VornApp {

// Creation dispositions, access bits and flags with the platform's numbers.
inline constexpr uint32_t kCreateNew = 1;
inline constexpr uint32_t kCreateAlways = 2;
inline constexpr uint32_t kOpenExisting = 3;
inline constexpr uint32_t kOpenAlways = 4;
inline constexpr uint32_t kTruncateExisting = 5;
inline constexpr uint32_t kGenericRead = 0x80000000u;
inline constexpr uint32_t kGenericWrite = 0x40000000u;
inline constexpr uint32_t kFileAttributeNormal = 0x00000080u;
inline constexpr uint32_t kFileFlagDeleteOnClose = 0x04000000u;

// An open file of CreateFileRetry: the descriptor and the exclusive lock on
// it. Closing releases the lock; with the delete-on-close flag the file is
// removed first (while the lock is still held). The invalid handle has fd -1.
class FileHandle {
public:
    FileHandle() = default;
    FileHandle(int fd, std::string path, bool deleteOnClose);
    ~FileHandle();
    FileHandle(FileHandle&& other) noexcept;
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    bool IsValid() const { return fd_ >= 0; }
    explicit operator bool() const { return IsValid(); }
    int Fd() const { return fd_; }
    void Close();

private:
    int fd_ = -1;
    std::string path_;
    bool deleteOnClose_ = false;
};

// Opens or creates the file for this process alone: open, then an exclusive
// non-blocking lock on it (other instances of the program take the same lock),
// and only then, for "create always" and "truncate existing", the truncation.
// Up to 10 tries 500 ms apart when `retry` is set, as long as the file is
// only held by another (locked, or replaced meanwhile); one try otherwise.
// Errors that waiting does not mend (no permission, a read-only or full
// file system, a missing folder, a missing file with "open existing") fail
// at once. Only a regular file is opened: a directory fails with EISDIR, and
// anything else (a named pipe, a socket, a device) with ENXIO, at once, never
// waiting for a writer. On failure the invalid handle comes back and errno
// tells the last error.
FileHandle CreateFileRetry(uint32_t disposition, uint32_t flagsAndAttributes, const std::wstring& path,
                           uint32_t desiredAccess, bool retry);

// The program's one wait between tries of a file operation (the exclusive
// open, the completeness check, the backup names): sleeps `ms` milliseconds,
// or calls the sleeper a test installed.
void WaitBeforeRetry(uint32_t ms);
// Replaces that wait for the whole process (null puts the real sleep back);
// tests.
void SetSleepForTests(std::function<void(uint32_t ms)> sleeper);

// Writes the bytes in pieces of 65536 and then the remainder; each piece is
// written completely (partial writes are continued). `written` receives the
// bytes written in all. False as soon as a piece cannot be written completely;
// false for 0 bytes (nothing written).
bool WriteFileChunked(const void* bytes, uint32_t* written, int fd, uint32_t length);
// The same over a writer that behaves like write(2).
using WriteFunction = std::function<ssize_t(const void* bytes, size_t count)>;
bool WriteChunked(const void* bytes, uint32_t* written, const WriteFunction& writer, uint32_t length);

} // namespace VornApp
