/*
 * Exercises the file layer with Google Test against real files in a temporary folder: opening with
 * a lock and retries, writing in chunks, replacing files atomically, copying, reading whole files
 * and clearing stale temporary files. Two process-wide hooks are swapped by scoped helpers:
 * RecordedSleeps takes the place of the wait between tries, and ScopedCalls puts a FaultyCalls
 * object in the path of the system calls so that a chosen step fails. The helpers undo their hook
 * on destruction, so their scope decides which calls are affected. Folder listings, contents,
 * modes and errno are then compared with what the step should leave behind.
 */
#include "foundation/io/FileApi.h"
#include "foundation/io/Buffer.h"
#include "foundation/text/Unicode.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace VornApp;
using testsupport::Exists;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// Records the waits between tries instead of sleeping.
class RecordedSleeps {
public:
    // The hook captures this object's address, so the object must stay where it was built until
    // the destructor clears the hook.
    RecordedSleeps()
    {
        SetSleepForTests([this](uint32_t ms) { sleeps.push_back(ms); });
    }
    ~RecordedSleeps() { SetSleepForTests(nullptr); }
    std::vector<uint32_t> sleeps;
};

} // namespace

// The lock conflicts between two opens in one process, so no second process is needed here. Ten
// tries have nine gaps between them, hence nine recorded waits of 500 ms.
TEST(CreateFileRetry, HeldFileIsTriedTenTimesFiveHundredMsApart)
{
    TempDir dir;
    std::wstring path = WidePath(dir / "task.xhc5");
    // Opened before the recorder is installed, and kept alive in a named handle because the lock
    // lasts only as long as the handle is open.
    FileHandle holder = CreateFileRetry(kOpenAlways, kFileAttributeNormal, path, kGenericRead | kGenericWrite, true);
    ASSERT_TRUE(holder);
    RecordedSleeps sleeps;
    FileHandle second = CreateFileRetry(kOpenExisting, kFileAttributeNormal, path, kGenericRead, true);
    EXPECT_FALSE(second);
    EXPECT_EQ(second.Fd(), -1);
    EXPECT_EQ(sleeps.sleeps, std::vector<uint32_t>(9, 500u));
    // errno must still describe the lock conflict after the last try; a caller can tell a held
    // file from a missing one by it.
    EXPECT_EQ(errno, EWOULDBLOCK);

    // With the last argument false there is one try and no wait, so the record must stay empty
    // once it is cleared of the nine earlier entries.
    sleeps.sleeps.clear();
    EXPECT_FALSE(CreateFileRetry(kOpenExisting, kFileAttributeNormal, path, kGenericRead, false));
    EXPECT_TRUE(sleeps.sleeps.empty());

    // Once the holder is closed the first try succeeds, so even with retries allowed nothing is
    // recorded.
    holder.Close();
    EXPECT_TRUE(CreateFileRetry(kOpenExisting, kFileAttributeNormal, path, kGenericRead, true));
    EXPECT_TRUE(sleeps.sleeps.empty());
}

// Only a held lock is worth waiting for. A missing file fails on the first try although retries
// are allowed.
TEST(CreateFileRetry, MissingFileWithOpenExistingFailsAtOnce)
{
    TempDir dir;
    RecordedSleeps sleeps;
    FileHandle h = CreateFileRetry(kOpenExisting, kFileAttributeNormal, WidePath(dir / "none"), kGenericRead, true);
    EXPECT_FALSE(h);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_TRUE(sleeps.sleeps.empty());
}

TEST(CreateFileRetry, DispositionTable)
{
    // Each disposition is tried with and without an existing file. For example, kCreateNew on an
    // existing file fails and leaves "old", while kCreateAlways on the same file opens it and
    // leaves it empty.
    struct Case {
        uint32_t disposition;
        bool exists;
        bool opens;
        const char* contentAfter; // null: no file afterwards
    } cases[] = {
        {kCreateNew, false, true, ""},      {kCreateNew, true, false, "old"},
        {kCreateAlways, false, true, ""},   {kCreateAlways, true, true, ""},
        {kOpenExisting, false, false, nullptr}, {kOpenExisting, true, true, "old"},
        {kOpenAlways, false, true, ""},     {kOpenAlways, true, true, "old"},
        {kTruncateExisting, false, false, nullptr}, {kTruncateExisting, true, true, ""},
    };
    RecordedSleeps sleeps;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "disposition " << c.disposition << " exists " << c.exists);
        // A new folder for each row keeps a file made by one disposition from counting as existing
        // in the next.
        TempDir dir;
        std::string path = dir / "f";
        if (c.exists)
            WriteFile(path, "old");
        FileHandle h = CreateFileRetry(c.disposition, kFileAttributeNormal, WidePath(path),
                                       kGenericRead | kGenericWrite, false);
        EXPECT_EQ(h.IsValid(), c.opens);
        h.Close();
        if (c.contentAfter)
            EXPECT_EQ(ReadFile(path), c.contentAfter);
        else
            EXPECT_FALSE(Exists(path));
    }
}

// Emptying the file has to come after the lock is won. If the open itself truncated, the contents
// would be gone before the conflict was noticed, and the refused caller would have destroyed the
// holder's data.
TEST(CreateFileRetry, CreateAlwaysNeverTruncatesAHeldFile)
{
    TempDir dir;
    std::string path = dir / "instance.ini";
    WriteFile(path, "held content");
    FileHandle holder = CreateFileRetry(kOpenAlways, kFileAttributeNormal, WidePath(path), kGenericWrite, false);
    ASSERT_TRUE(holder);
    FileHandle second = CreateFileRetry(kCreateAlways, kFileAttributeNormal, WidePath(path), kGenericWrite, false);
    EXPECT_FALSE(second);
    // The lock is advisory: this plain read gets through while the holder still has the file open.
    EXPECT_EQ(ReadFile(path), "held content");
}

TEST(CreateFileRetry, OpensOnlyRegularFiles)
{
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "pipe.xhc5").c_str(), 0600), 0);
    // Should an open wait on the pipe, a writer and a reader come after a
    // while and free it, so that the failure shows instead of a hang. A
    // writer that meets a reader waiting is what shows the wait, and the
    // waits between tries are counted: no time is measured.
    std::atomic<bool> done{false};
    std::atomic<bool> rescued{false};
    // The thread stays idle for up to 300 naps of 10 ms, about three seconds, and then offers both
    // ends of the pipe until told to stop. Between its start and its join the test uses EXPECT and
    // no ASSERT, since an early return would destroy a joinable thread and end the process.
    std::thread rescuer([&]() {
        for (int i = 0; i < 300 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        while (!done) {
            // The write end comes first: a non-blocking open for writing succeeds only if a reader
            // has the pipe open, so success proves that someone waited. The read end opens without
            // a partner and frees a blocked writer. Each descriptor is closed at once so that the
            // thread never meets its own other end.
            for (int mode : {O_WRONLY, O_RDONLY}) {
                const int fd = ::open((dir / "pipe.xhc5").c_str(), mode | O_NONBLOCK);
                if (fd >= 0) {
                    if (mode == O_WRONLY)
                        rescued = true;
                    ::close(fd);
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    RecordedSleeps sleeps;
    struct Case {
        std::string path;
        uint32_t disposition;
        uint32_t access;
        int error;
    } cases[] = {
        {dir.path(), kOpenExisting, kGenericRead, EISDIR},
        {dir / "pipe.xhc5", kOpenExisting, kGenericRead, ENXIO},
        {dir / "pipe.xhc5", kOpenExisting, kGenericRead | kGenericWrite, ENXIO},
        {dir / "pipe.xhc5", kOpenAlways, kGenericRead | kGenericWrite, ENXIO},
        {dir / "pipe.xhc5", kCreateAlways, kGenericWrite, ENXIO},
        {"/dev/null", kOpenExisting, kGenericRead, ENXIO},
    };
    for (const Case& c : cases) {
        // Cleared so that a value left by the previous row cannot satisfy the check.
        errno = 0;
        sleeps.sleeps.clear();
        FileHandle h = CreateFileRetry(c.disposition, kFileAttributeNormal, WidePath(c.path), c.access, true);
        // Saved at once, because the checks and their messages may change errno.
        const int error = errno;
        EXPECT_FALSE(h) << c.path;
        EXPECT_EQ(error, c.error) << c.path;
        EXPECT_TRUE(sleeps.sleeps.empty()) << c.path << ": tried again";
        EXPECT_FALSE(rescued) << c.path << ": waited on the pipe";
    }
    // Must be set before the join, or the thread would loop for good and the join would never
    // return.
    done = true;
    rescuer.join();
    // The rows with kOpenAlways and kCreateAlways must not have replaced the pipe by a regular
    // file, so its type is checked without following links.
    struct stat st {};
    ASSERT_EQ(::lstat((dir / "pipe.xhc5").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    // A regular file still opens, and reads block as before.
    WriteFile(dir / "plan.xhc5", "content");
    FileHandle plan = CreateFileRetry(kOpenExisting, kFileAttributeNormal, WidePath(dir / "plan.xhc5"), kGenericRead,
                                      false);
    ASSERT_TRUE(plan);
    // Whatever flag keeps the open from waiting on a pipe must not remain on the descriptor handed
    // to the caller.
    EXPECT_EQ(::fcntl(plan.Fd(), F_GETFL) & O_NONBLOCK, 0);
}

TEST(CreateFileRetry, DeleteOnCloseRemovesTheFileAndFreesTheName)
{
    TempDir dir;
    std::string path = dir / "instance.ini";
    {
        FileHandle h = CreateFileRetry(kCreateAlways, kFileAttributeNormal | kFileFlagDeleteOnClose, WidePath(path),
                                       kGenericWrite, false);
        ASSERT_TRUE(h);
        EXPECT_TRUE(Exists(path));
        // The duty to delete moves along with the descriptor: the source becomes empty, the file
        // stays, and it goes when the new owner leaves the scope.
        FileHandle moved = std::move(h);
        EXPECT_FALSE(h);
        EXPECT_TRUE(moved);
    }
    EXPECT_FALSE(Exists(path));
}

TEST(CreateFileRetry, SecondProcessIsRefusedUntilTheHolderLetsGo)
{
    TempDir dir;
    std::string path = dir / "task.xhc5";
    WriteFile(path, "payload");
    // One pipe for each direction. The child reports 'L' for locked or 'F' for failed through the
    // first, then blocks on the second until the parent sends a byte, so the order of steps needs
    // no timing.
    int toParent[2], toChild[2];
    ASSERT_EQ(::pipe(toParent), 0);
    ASSERT_EQ(::pipe(toChild), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit so that it runs neither the destructors of the objects it
    // copied from the parent, the TempDir among them, nor the rest of the test program.
    if (child == 0) {
        // The other instance: holds the file until told to let go.
        FileHandle h = CreateFileRetry(kOpenAlways, kFileAttributeNormal, WidePath(path), kGenericWrite, false);
        char c = h ? 'L' : 'F';
        if (::write(toParent[1], &c, 1) != 1)
            ::_exit(3);
        if (::read(toChild[0], &c, 1) != 1)
            ::_exit(4);
        h.Close();
        ::_exit(0);
    }
    char c = 0;
    // Blocks until the child has reported, so the refusal below cannot be tested before the lock
    // is really taken.
    ASSERT_EQ(::read(toParent[0], &c, 1), 1);
    ASSERT_EQ(c, 'L');
    {
        // Recorded waits let the ten tries run through without real delay. The child is still
        // blocked on its pipe, so the file stays held through all of them.
        RecordedSleeps sleeps;
        FileHandle refused = CreateFileRetry(kCreateAlways, kFileAttributeNormal, WidePath(path), kGenericWrite, true);
        EXPECT_FALSE(refused);
        EXPECT_EQ(sleeps.sleeps.size(), 9u);
        EXPECT_EQ(ReadFile(path), "payload"); // not truncated by the refused open
    }
    c = 'x';
    ASSERT_EQ(::write(toChild[1], &c, 1), 1);
    int status = 0;
    // Waiting for the child to end guarantees that its handle is closed, so the following open may
    // do without retries.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    FileHandle admitted = CreateFileRetry(kCreateAlways, kFileAttributeNormal, WidePath(path), kGenericWrite, false);
    EXPECT_TRUE(admitted);
    // The same disposition that was refused above now empties the file, which shows that only the
    // lock had protected "payload".
    EXPECT_EQ(ReadFile(path), "");
    for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]})
        ::close(fd);
}

// Pieces are at most 65536 bytes: 150000 is split into 65536 + 65536 + 18928, and 65537 leaves a
// last piece of one byte. A length of 0 never calls the writer and counts as a failure.
TEST(WriteFileChunked, PieceSizesTable)
{
    struct Case {
        uint32_t length;
        std::vector<size_t> pieces;
        bool result;
    } cases[] = {
        {150000, {65536, 65536, 18928}, true},
        {65536, {65536}, true},
        {65537, {65536, 1}, true},
        {1, {1}, true},
        {0, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        std::string data(c.length, 'x');
        std::vector<size_t> pieces;
        // Starts at a value that no row expects, so the row of length 0 also proves that the count
        // is set to 0 and not just left alone.
        uint32_t written = 12345;
        bool ok = WriteChunked(
            data.data(), &written,
            [&](const void*, size_t n) {
                pieces.push_back(n);
                return static_cast<ssize_t>(n);
            },
            c.length);
        EXPECT_EQ(ok, c.result);
        EXPECT_EQ(pieces, c.pieces);
        EXPECT_EQ(written, c.length);
    }
}

// The callback takes at most 1000 bytes a call, so each piece needs several calls and each must
// start where the last one stopped. The letters repeat every 26 bytes and 1000 is no multiple of
// 26, so a block skipped or written twice would change the result.
TEST(WriteFileChunked, PartialWritesAreContinued)
{
    std::string data;
    for (int i = 0; i < 150000; ++i)
        data += static_cast<char>('a' + i % 26);
    std::string sink;
    uint32_t written = 0;
    bool ok = WriteChunked(
        data.data(), &written,
        [&](const void* b, size_t n) {
            size_t take = std::min<size_t>(n, 1000);
            sink.append(static_cast<const char*>(b), take);
            return static_cast<ssize_t>(take);
        },
        static_cast<uint32_t>(data.size()));
    EXPECT_TRUE(ok);
    EXPECT_EQ(written, 150000u);
    EXPECT_EQ(sink, data);
}

TEST(WriteFileChunked, AShortWriteIsAFailure)
{
    std::string data(150000, 'x');
    size_t total = 0;
    uint32_t written = 0;
    bool ok = WriteChunked(
        data.data(), &written,
        [&](const void*, size_t n) -> ssize_t {
            // The device is full after 70000 bytes. The first piece of 65536 goes through, the
            // second is cut to 4464, and the next call fails with ENOSPC. The reported count is
            // then 70000: what was really taken, not what was asked for.
            if (total >= 70000) {
                errno = ENOSPC;
                return -1;
            }
            size_t take = std::min<size_t>(n, 70000 - total);
            total += take;
            return static_cast<ssize_t>(take);
        },
        150000);
    EXPECT_FALSE(ok);
    EXPECT_EQ(written, 70000u);
}

TEST(WriteFileChunked, WritesARealFile)
{
    TempDir dir;
    std::string data(150000, '\0');
    // Seven is odd, so the low byte of i * 7 runs through all 256 values, zero bytes and line ends
    // included. Text handling anywhere on the way would show.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7);
    FileHandle h = CreateFileRetry(kCreateAlways, kFileAttributeNormal, WidePath(dir / "out"), kGenericWrite, false);
    ASSERT_TRUE(h);
    uint32_t written = 0;
    EXPECT_TRUE(WriteFileChunked(data.data(), &written, h.Fd(), static_cast<uint32_t>(data.size())));
    EXPECT_EQ(written, 150000u);
    h.Close();
    EXPECT_EQ(ReadFile(dir / "out"), data);
    // A closed descriptor fails.
    EXPECT_FALSE(WriteFileChunked(data.data(), &written, -1, 10));
}


// ---- the replacing writer ---------------------------------------------------------------

namespace {

// System calls that fail where a test says.
class FaultyCalls : public vt::FileCalls {
public:
    int failWriteAt = 0;     // the n-th write fails with ENOSPC (1-based; 0: none)
    size_t writeLimit = 0;   // each write takes at most this many bytes (0: all)
    int interruptions = 0;   // this many calls of write and read fail with EINTR first
    bool failFsync = false;  // fsync fails with EIO
    bool failRename = false; // rename fails with EXDEV
    int failReadAt = 0;      // the n-th read fails with EIO
    // Counts calls that got past the pretended interruptions, whether they then succeed or fail.
    int writes = 0;
    int reads = 0;
    int fsyncs = 0; // flushes of one file
    int syncs = 0;  // flushes of the file system
    // Paths in the order they were opened, noted before the real call, so failed opens are listed
    // too.
    std::vector<std::string> opened;

    int Open(const char* path, int flags, mode_t mode) override
    {
        opened.push_back(path);
        return FileCalls::Open(path, flags, mode);
    }
    ssize_t Write(int fd, const void* data, size_t size) override
    {
        // Writes and reads draw on the same number of interruptions, and an interrupted call
        // returns before it is counted. The n in failWriteAt and failReadAt therefore means the
        // n-th call that was not interrupted.
        if (interruptions > 0) {
            --interruptions;
            errno = EINTR;
            return -1;
        }
        // Counting comes before comparing, which makes the number 1-based: 1 fails the first
        // write, and 0 never matches.
        if (++writes == failWriteAt) {
            errno = ENOSPC;
            return -1;
        }
        // Shortens the request and not the result, so the real write moves the file position by
        // just the bytes reported.
        if (writeLimit)
            size = std::min(size, writeLimit);
        return FileCalls::Write(fd, data, size);
    }
    ssize_t Read(int fd, void* data, size_t size) override
    {
        if (interruptions > 0) {
            --interruptions;
            errno = EINTR;
            return -1;
        }
        if (++reads == failReadAt) {
            errno = EIO;
            return -1;
        }
        return FileCalls::Read(fd, data, size);
    }
    int Fsync(int fd) override
    {
        ++fsyncs;
        if (failFsync) {
            errno = EIO;
            return -1;
        }
        return FileCalls::Fsync(fd);
    }
    int SyncFileSystem(int fd) override
    {
        ++syncs;
        // Shares its switch with Fsync; the separate counters tell which kind of flush was asked
        // for.
        if (failFsync) {
            errno = EIO;
            return -1;
        }
        return FileCalls::SyncFileSystem(fd);
    }
    int Rename(const char* from, const char* to, bool noReplace) override
    {
        // Fails before the real rename, so neither name has changed when the writer sees the
        // error.
        if (failRename) {
            errno = EXDEV;
            return -1;
        }
        return FileCalls::Rename(from, to, noReplace);
    }
};

// Installs the given calls for the whole process and uninstalls them on destruction. It keeps only
// an address, so the calls object must be declared first and outlive it. Writers that are to use
// the calls to their end, cleanup included, must be destroyed before it, and so are declared after
// it.
class ScopedCalls {
public:
    explicit ScopedCalls(vt::FileCalls& calls) { vt::SetFileCallsForTests(&calls); }
    ~ScopedCalls() { vt::SetFileCallsForTests(nullptr); }
};

// Dot files are listed as well, so a leftover temporary file shows up in a comparison. The names
// are sorted because readdir promises no order. A folder that cannot be opened gives an empty
// list.
std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.push_back(e->d_name);
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Looks at a link itself and not at its target. The status starts zeroed, so a path that does not
// exist gives mode 0.
mode_t ModeOf(const std::string& path)
{
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// Mixing in i >> 8 makes neighbouring blocks of 256 bytes differ, so swapped or repeated blocks
// are noticed. Byte 1 is 131; byte 257 would also be 131 from the product alone, but becomes 130
// through the xor with 1.
std::string Pattern(size_t size)
{
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i)
        s[i] = static_cast<char>((i * 131) ^ (i >> 8));
    return s;
}

// Sets the file's modification time this many seconds back.
void Age(const std::string& path, int seconds)
{
    struct timespec times[2];
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= seconds;
    times[1] = times[0];
    // Ages a link itself instead of the file it points to. A failed ASSERT here leaves only this
    // helper, not the test that called it.
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

} // namespace

// Many files flushed together: CommitUnflushed renames without a flush of
// the file (the caller's FlushFileSystem made its bytes durable before),
// never over a file that came meanwhile, and fails as Commit does; the
// flush of the file system goes through the file calls and tells a failure.
TEST(AtomicFileWriter, CommitUnflushedRenamesWithoutAFlush)
{
    TempDir dir;
    FaultyCalls calls;
    ScopedCalls scoped(calls);
    std::vector<std::unique_ptr<vt::AtomicFileWriter>> writers;
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
        writers.push_back(std::make_unique<vt::AtomicFileWriter>());
        // The three writers are open at the same time, each with its own temporary file, and none
        // of the target names exists yet.
        ASSERT_TRUE(writers.back()->Open(dir / name, 0444));
        ASSERT_TRUE(writers.back()->Write(std::string(name)));
    }
    const int folder = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folder, 0);
    ASSERT_TRUE(vt::FlushFileSystem(folder));
    EXPECT_EQ(calls.syncs, 1);
    // Appears after the third writer was opened, so the clash can be noticed only at the commit.
    WriteFile(dir / "c.txt", "came meanwhile");
    // The argument true refuses to replace an existing file and false allows it. Both work here,
    // since neither name is taken.
    EXPECT_TRUE(writers[0]->CommitUnflushed(true));
    EXPECT_TRUE(writers[1]->CommitUnflushed(false));
    EXPECT_FALSE(writers[2]->CommitUnflushed(true));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(calls.fsyncs, 0);
    EXPECT_EQ(ReadFile(dir / "a.txt"), "a.txt");
    EXPECT_EQ(ModeOf(dir / "a.txt"), 0444u);
    EXPECT_EQ(ReadFile(dir / "b.txt"), "b.txt");
    EXPECT_EQ(ReadFile(dir / "c.txt"), "came meanwhile");
    // The third writer is still alive at this point, so the refused commit itself has to remove
    // the temporary file.
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"})) << "no temporary file";

    calls.failFsync = true;
    errno = 0;
    EXPECT_FALSE(vt::FlushFileSystem(folder));
    EXPECT_EQ(errno, EIO);
    ::close(folder);
}

TEST(AtomicFileWriter, StreamsPiecesAndReplacesOnCommitOnly)
{
    TempDir dir;
    const std::string path = dir / "settings.ini";
    WriteFile(path, "old");
    ::chmod(path.c_str(), 0640);
    const std::string data = Pattern(300000);
    vt::AtomicFileWriter writer;
    ASSERT_TRUE(writer.Open(path));
    ByteSink& sink = writer; // the interface writers stream into
    // 300000 bytes in steps of 7777 make 38 full pieces and a last one of 4474, which the min()
    // provides.
    for (size_t at = 0; at < data.size(); at += 7777)
        ASSERT_TRUE(sink.Write(data.data() + at, std::min<size_t>(7777, data.size() - at)));
    // Nothing visible before the commit; the temporary file is ours.
    EXPECT_EQ(ReadFile(path), "old");
    // Two names: the untouched old file and the temporary one beside it. Being in the same folder
    // keeps the final rename within one file system.
    ASSERT_EQ(Names(dir.path()).size(), 2u);
    const std::string temp = writer.TemporaryPath();
    EXPECT_TRUE(vt::IsTemporaryFileName(temp.substr(temp.rfind('/') + 1))) << temp;
    // The 15 added characters are "/.settings.ini.": the temporary name starts with a dot followed
    // by the target's name.
    EXPECT_EQ(temp.substr(0, dir.path().size() + 15), dir.path() + "/.settings.ini.");
    ASSERT_TRUE(writer.Commit());
    EXPECT_EQ(ReadFile(path), data);
    // The new file is a different file under the old name, so the mode 0640 had to be carried over
    // from the one it replaced.
    EXPECT_EQ(ModeOf(path), 0640u);
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"settings.ini"});
    // A committed writer takes nothing more.
    EXPECT_FALSE(writer.Write("x", 1));
    EXPECT_FALSE(writer.Commit());
    EXPECT_EQ(ReadFile(path), data);
}

TEST(AtomicFileWriter, NewFileGetsTheUmaskModeAndEmptyContentIsAFile)
{
    TempDir dir;
    // The umask belongs to the whole process and is put back before anything is checked. With 027
    // the usual 0666 for new files becomes 0640.
    const mode_t old = ::umask(027);
    EXPECT_TRUE(vt::WriteFileReplacing(dir / "new.bin", ""));
    ::umask(old);
    EXPECT_TRUE(Exists(dir / "new.bin"));
    EXPECT_EQ(ReadFile(dir / "new.bin"), "");
    EXPECT_EQ(ModeOf(dir / "new.bin"), 0640u);
}

TEST(AtomicFileWriter, AbortAndDestructionLeaveTheOldFileAndNoTemporary)
{
    TempDir dir;
    const std::string path = dir / "calendar.ini";
    WriteFile(path, "old");
    {
        vt::AtomicFileWriter writer;
        ASSERT_TRUE(writer.Open(path));
        ASSERT_TRUE(writer.Write("new"));
        // After an explicit abort a commit must fail. The second block does neither, so there the
        // destructor alone has to clean up.
        writer.Abort();
        EXPECT_FALSE(writer.Commit());
    }
    {
        vt::AtomicFileWriter writer;
        ASSERT_TRUE(writer.Open(path));
        ASSERT_TRUE(writer.Write("new"));
    }
    EXPECT_EQ(ReadFile(path), "old");
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"calendar.ini"});
}

// Every failing step: false, errno of the step, the old file intact and no
// temporary file left behind. Interrupted and short writes are no failure.
TEST(AtomicFileWriter, FailuresOfEachStep)
{
    struct Case {
        const char* what;
        int failWriteAt;
        size_t writeLimit;
        int interruptions;
        bool failFsync;
        bool failRename;
        bool ok;
        int error;
    } cases[] = {
        {"all well", 0, 0, 0, false, false, true, 0},
        {"first write", 1, 0, 0, false, false, false, ENOSPC},
        {"third write of short writes", 3, 1000, 0, false, false, false, ENOSPC},
        {"short writes only", 0, 999, 0, false, false, true, 0},
        {"interrupted writes", 0, 0, 3, false, false, true, 0},
        {"fsync", 0, 0, 0, true, false, false, EIO},
        {"rename", 0, 0, 0, false, true, false, EXDEV},
    };
    // Written in two halves of 10000 bytes. In the row "third write of short writes" two writes of
    // 1000 bytes have reached the temporary file when the third one fails.
    const std::string data = Pattern(20000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir / "filter.xml";
        WriteFile(path, "old contents");
        FaultyCalls calls;
        calls.failWriteAt = c.failWriteAt;
        calls.writeLimit = c.writeLimit;
        calls.interruptions = c.interruptions;
        calls.failFsync = c.failFsync;
        calls.failRename = c.failRename;
        bool ok;
        int error;
        {
            // The writer's scope ends before the folder is listed, so its destructor has run and,
            // being declared later, ran while the faulty calls were still installed.
            ScopedCalls scoped(calls);
            vt::AtomicFileWriter writer;
            ok = writer.Open(path);
            // Streamed in two pieces: a failure of the first keeps the writer failed.
            ok = ok & writer.Write(data.data(), 10000);
            // Joined with & and not &&, so the second piece is offered even after the first has
            // failed. The writer must refuse it and still leave the errno of the real failure,
            // since errno is read only after this call.
            ok = ok & writer.Write(data.data() + 10000, 10000);
            ok = ok && writer.Commit();
            // Taken before the writer's destructor, whose own calls could change errno.
            error = errno;
        }
        EXPECT_EQ(ok, c.ok);
        if (!c.ok) {
            EXPECT_EQ(error, c.error);
        }
        EXPECT_EQ(ReadFile(path), c.ok ? data : "old contents");
        EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"filter.xml"});
    }
}

TEST(AtomicFileWriter, SymlinksStayLinksAndTheirTargetIsReplacedInItsOwnFolder)
{
    TempDir dir;
    ::mkdir((dir / "real").c_str(), 0700);
    ::mkdir((dir / "links").c_str(), 0700);
    WriteFile(dir / "real/plan.xhc5", "old");
    // A relative link to a relative link to the file.
    ASSERT_EQ(::symlink("../real/plan.xhc5", (dir / "links/one").c_str()), 0);
    ASSERT_EQ(::symlink("one", (dir / "links/two").c_str()), 0);
    FaultyCalls calls;
    {
        ScopedCalls scoped(calls);
        vt::AtomicFileWriter writer;
        ASSERT_TRUE(writer.Open(dir / "links/two"));
        // Each link is resolved against the folder that holds it: links/two leads to links/one,
        // which leads to links/../real/plan.xhc5. The path is joined as it stands, without folding
        // the "..".
        EXPECT_EQ(writer.Target(), dir / "links/../real/plan.xhc5");
        // rfind with position 0 matches only at the start, so this checks the prefix: the
        // temporary file lies beside the real file and not beside the link.
        EXPECT_EQ(writer.TemporaryPath().rfind(dir / "links/../real/.plan.xhc5.~vorn", 0), 0u);
        ASSERT_TRUE(writer.Write("new"));
        ASSERT_TRUE(writer.Commit());
    }
    EXPECT_EQ(ReadFile(dir / "real/plan.xhc5"), "new");
    struct stat st {};
    ASSERT_EQ(::lstat((dir / "links/two").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(::lstat((dir / "links/one").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(Names(dir / "real"), std::vector<std::string>{"plan.xhc5"});
    EXPECT_EQ(Names(dir / "links"), (std::vector<std::string>{"one", "two"}));

    // A dangling link: the file is created where it points.
    ASSERT_EQ(::symlink("real/later.ini", (dir / "later").c_str()), 0);
    // The target does not exist yet. Its folder does, and the link is kept while the file is made
    // behind it.
    EXPECT_TRUE(vt::WriteFileReplacing(dir / "later", "made"));
    EXPECT_EQ(ReadFile(dir / "real/later.ini"), "made");
    ASSERT_EQ(::lstat((dir / "later").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));

    // A loop of links is refused.
    ASSERT_EQ(::symlink("loop2", (dir / "loop1").c_str()), 0);
    // The two links point at each other, so following them would never end; the writer has to give
    // up with ELOOP.
    ASSERT_EQ(::symlink("loop1", (dir / "loop2").c_str()), 0);
    EXPECT_FALSE(vt::WriteFileReplacing(dir / "loop1", "x"));
    EXPECT_EQ(errno, ELOOP);
}

TEST(AtomicFileWriter, RefusesWhatIsNoRegularFile)
{
    TempDir dir;
    ::mkdir((dir / "folder").c_str(), 0700);
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    // A path ending in a slash gives EINVAL even though the folder exists, while the folder
    // without the slash gives EISDIR. Pipes and devices are refused too, because a rename would
    // put a regular file in their place.
    struct Case {
        std::string path;
        int error;
    } cases[] = {
        {"", EINVAL},
        {dir / "folder", EISDIR},
        {dir / "folder/", EINVAL},
        {dir / "pipe", EINVAL},
        {"/dev/null", EINVAL},
        {dir / "missing/file", ENOENT},
    };
    for (const Case& c : cases) {
        errno = 0;
        EXPECT_FALSE(vt::WriteFileReplacing(c.path, "x")) << c.path;
        EXPECT_EQ(errno, c.error) << c.path;
    }
    // The folder and the pipe are still there, and no refusal left a temporary file.
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"folder", "pipe"}));
}

TEST(AtomicFileWriter, LongNamesGiveTemporaryNamesThatFit)
{
    TempDir dir;
    // 254 bytes, ending in a three-byte character that a cut must not split.
    std::string name(251, 'n');
    name += "\xE4\xBA\x88";
    const std::string path = dir / name;
    WriteFile(path, "old");
    vt::AtomicFileWriter writer;
    ASSERT_TRUE(writer.Open(path));
    const std::string temp = writer.TemporaryPath().substr(dir.path().size() + 1);
    // A temporary name adds 27 bytes: the leading dot, ".~vorn", 16 digits and ".tmp". With the
    // 254 of this name that would be 281, above the limit of 255, so the target's part has to be
    // shortened to 228 bytes or fewer.
    EXPECT_LE(temp.size(), 255u);
    EXPECT_TRUE(vt::IsTemporaryFileName(temp));
    ASSERT_TRUE(writer.Write("new"));
    ASSERT_TRUE(writer.Commit());
    EXPECT_EQ(ReadFile(path), "new");
}

TEST(AtomicFileWriter, TheCommittedDescriptorIsTheNewFileAndHoldsTheLock)
{
    TempDir dir;
    const std::string path = dir / "task.xhc5";
    vt::AtomicFileWriter writer;
    ASSERT_TRUE(writer.Open(path));
    EXPECT_EQ(writer.TakeDescriptor(), -1); // not before the commit
    ASSERT_TRUE(writer.Write("data"));
    ASSERT_TRUE(writer.Commit());
    // From here on the caller owns the descriptor and has to close it.
    const int fd = writer.TakeDescriptor();
    ASSERT_GE(fd, 0);
    struct stat mine {}, named {};
    ASSERT_EQ(::fstat(fd, &mine), 0);
    ASSERT_EQ(::stat(path.c_str(), &named), 0);
    // Equal inode numbers show that the descriptor followed the rename: what was the temporary
    // file is now the file at the path.
    EXPECT_EQ(mine.st_ino, named.st_ino);
    // Refused because the taken descriptor still holds the lock. There is no moment after the
    // commit at which another opener could get in first.
    FileHandle other = CreateFileRetry(kOpenExisting, kFileAttributeNormal, WidePath(path), kGenericRead, false);
    EXPECT_FALSE(other);
    ::close(fd);
    EXPECT_TRUE(CreateFileRetry(kOpenExisting, kFileAttributeNormal, WidePath(path), kGenericRead, false));
}

// ---- copying to a new file ------------------------------------------------------------------

TEST(CopyToNewFile, CopiesCompletelyAndNeverReplaces)
{
    TempDir dir;
    const std::string data = Pattern(200000);
    WriteFile(dir / "plan.xhc5", data);
    ::chmod((dir / "plan.xhc5").c_str(), 0604);
    // The mask 022 takes nothing away from 0604. A copy made with the default mode would end up as
    // 0644, so the check can tell the two apart.
    const mode_t mask = ::umask(022);
    const bool copied = vt::CopyToNewFile(dir / "plan.xhc5", dir / "plan~1.xhc5");
    ::umask(mask);
    ASSERT_TRUE(copied);
    EXPECT_EQ(ReadFile(dir / "plan~1.xhc5"), data);
    EXPECT_EQ(ModeOf(dir / "plan~1.xhc5"), 0604u);

    // An existing file or link at the name is never replaced or followed.
    WriteFile(dir / "taken", "mine");
    EXPECT_FALSE(vt::CopyToNewFile(dir / "plan.xhc5", dir / "taken"));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(ReadFile(dir / "taken"), "mine");
    ASSERT_EQ(::symlink("elsewhere", (dir / "link").c_str()), 0);
    // The link points at nothing, yet its name counts as taken. Following it would have created
    // "elsewhere".
    EXPECT_FALSE(vt::CopyToNewFile(dir / "plan.xhc5", dir / "link"));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_FALSE(Exists(dir / "elsewhere"));

    // A failed write leaves no partial copy and no temporary file.
    FaultyCalls calls;
    // The first write succeeds, so part of the copy already exists when the second one fails.
    calls.failWriteAt = 2;
    {
        ScopedCalls scoped(calls);
        EXPECT_FALSE(vt::CopyToNewFile(dir / "plan.xhc5", dir / "plan~2.xhc5"));
    }
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"link", "plan.xhc5", "plan~1.xhc5", "taken"}));
    // A missing source and a folder as source.
    EXPECT_FALSE(vt::CopyToNewFile(dir / "none", dir / "x"));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(vt::CopyToNewFile(dir.path(), dir / "x"));
    EXPECT_FALSE(Exists(dir / "x"));
}

// ---- reading ---------------------------------------------------------------------------------

TEST(ReadWholeFile, RegularFilesUpToTheCapOnly)
{
    TempDir dir;
    // The cap is inclusive: ten bytes pass with a cap of 10 and fail with EFBIG at 9. An empty
    // file passes even with a cap of 0.
    WriteFile(dir / "ten", "0123456789");
    WriteFile(dir / "empty", "");
    ::mkdir((dir / "folder").c_str(), 0700);
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0); // never blocked on
    struct Case {
        std::string path;
        uint64_t cap;
        bool ok;
        int error;
        std::string bytes;
    } cases[] = {
        {dir / "ten", 10, true, 0, "0123456789"},
        {dir / "ten", 9, false, EFBIG, "keep"},
        {dir / "empty", 0, true, 0, ""},
        {dir / "missing", 100, false, ENOENT, "keep"},
        {dir / "folder", 100, false, EISDIR, "keep"},
        {dir / "pipe", 100, false, EINVAL, "keep"},
        {"/dev/zero", 100, false, EINVAL, "keep"},
        {"", 100, false, ENOENT, "keep"},
    };
    for (const Case& c : cases) {
        // Filled beforehand so that a failure can be seen to leave the caller's string alone,
        // while a successful read of an empty file clears it.
        std::string bytes = "keep";
        errno = 0;
        EXPECT_EQ(vt::ReadWholeFile(c.path, bytes, c.cap), c.ok) << c.path;
        if (!c.ok) {
            EXPECT_EQ(errno, c.error) << c.path;
        }
        EXPECT_EQ(bytes, c.bytes) << c.path;
    }
}

TEST(ReadWholeFile, FilesOfUnknownSizeAreReadToTheirEnd)
{
    // The system reports size 0 for its own files; they still have contents.
    std::string bytes;
    // A reader that trusted the reported size would return nothing here, so it has to read on
    // until a read gives 0 bytes.
    ASSERT_TRUE(vt::ReadWholeFile("/proc/self/status", bytes));
    EXPECT_NE(bytes.find("Pid:"), std::string::npos);
    // And the cap holds for them too.
    EXPECT_FALSE(vt::ReadWholeFile("/proc/self/status", bytes, 16));
    EXPECT_EQ(errno, EFBIG);
}

TEST(ReadWholeFile, InterruptedReadsContinueAndFailedReadsFail)
{
    TempDir dir;
    const std::string data = Pattern(200000);
    WriteFile(dir / "big", data);
    FaultyCalls calls;
    // The first two reads end in EINTR before any data arrives; the caller must not notice.
    calls.interruptions = 2;
    std::string bytes;
    {
        ScopedCalls scoped(calls);
        ASSERT_TRUE(vt::ReadWholeFile(dir / "big", bytes));
    }
    EXPECT_EQ(bytes, data);
    FaultyCalls failing;
    // The first read has already delivered data when the second fails. The string must still be
    // "keep" afterwards, so partial contents are never handed out.
    failing.failReadAt = 2;
    bytes = "keep";
    {
        ScopedCalls scoped(failing);
        EXPECT_FALSE(vt::ReadWholeFile(dir / "big", bytes));
    }
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(bytes, "keep");
}

TEST(ReadWholeDescriptor, ReadsFromTheStartWithTwoZerosPastTheData)
{
    TempDir dir;
    WriteFile(dir / "f", "abcdef");
    const int fd = ::open((dir / "f").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // Moves the position away from the start; the result has to hold the whole file all the same,
    // not just "ef".
    ASSERT_EQ(::lseek(fd, 4, SEEK_SET), 4);
    vt::buffer b;
    // The old contents are longer than the file, so the buffer has to shrink from 12 bytes to 6,
    // and the two bytes after the data must be zeroed over the old letters.
    b.write("xyzxyzxyzxyz", 12);
    b.seek(3);
    ASSERT_TRUE(vt::ReadWholeDescriptor(fd, b, 100));
    EXPECT_EQ(b.to_string(), "abcdef");
    // The buffer's own position is left where the caller had set it.
    EXPECT_EQ(b.tell(), 3u);
    EXPECT_EQ(b.data()[6], 0);
    EXPECT_EQ(b.data()[7], 0);
    EXPECT_FALSE(vt::ReadWholeDescriptor(fd, b, 5));
    EXPECT_EQ(errno, EFBIG);
    ::close(fd);
}

TEST(OpenFile, TheCallsOnAnOpenFile)
{
    TempDir dir;
    WriteFile(dir / "f", "abcdef");
    const int fd = vt::OpenFile(dir / "f", O_RDONLY);
    ASSERT_GE(fd, 0);
    char b[8] = {};
    {
        // Reads go through the replaceable calls and continue after an
        // interruption.
        FaultyCalls calls;
        calls.interruptions = 1;
        ScopedCalls scoped(calls);
        EXPECT_EQ(vt::ReadFromFile(fd, b, 4), 4);
        EXPECT_EQ(std::string(b, 4), "abcd");
        // One successful read is counted; the interrupted call before it is not.
        EXPECT_EQ(calls.reads, 1);
        // Four of the six bytes are used up, so a request for eight returns the remaining two.
        // That is a short read, not an error.
        EXPECT_EQ(vt::ReadFromFile(fd, b, sizeof b), 2);
        EXPECT_EQ(vt::ReadFromFile(fd, b, sizeof b), 0) << "the end";
        // Set relative to the reads made so far, so that just the next one fails.
        calls.failReadAt = calls.reads + 1;
        EXPECT_EQ(vt::ReadFromFile(fd, b, sizeof b), -1);
        EXPECT_EQ(errno, EIO);
    }
    // Reading at a place, all of it or nothing; seeking; the status.
    EXPECT_TRUE(vt::ReadFileAt(fd, b, 3, 2));
    EXPECT_EQ(std::string(b, 3), "cde");
    EXPECT_FALSE(vt::ReadFileAt(fd, b, 3, 5)) << "one byte is there";
    // The position stood at the end of the file; the seek is absolute and makes reading start
    // again at "b".
    ASSERT_TRUE(vt::SeekFile(fd, 1));
    EXPECT_EQ(vt::ReadFromFile(fd, b, 2), 2);
    EXPECT_EQ(std::string(b, 2), "bc");
    struct stat st {};
    ASSERT_TRUE(vt::FileStatus(fd, st));
    EXPECT_EQ(st.st_size, 6);
    // The exclusive lock: a second open of the file cannot take it.
    const int other = vt::OpenFile(dir / "f", O_RDONLY);
    ASSERT_GE(other, 0);
    EXPECT_TRUE(vt::LockFileExclusively(fd));
    // The lock belongs to the open file and not to the process, so a second open by the same
    // process is refused as well.
    EXPECT_FALSE(vt::LockFileExclusively(other));
    EXPECT_EQ(errno, EWOULDBLOCK);
    // A second descriptor of the same open file takes the lock along.
    WriteFile(dir / "g", "g");
    const int third = vt::OpenFile(dir / "g", O_RDONLY);
    ASSERT_GE(third, 0);
    // The third descriptor gives up "g" and now shares the open file of the first, as the equal
    // inode numbers below confirm.
    ASSERT_TRUE(vt::DuplicateOnto(fd, third));
    struct stat dup {};
    ASSERT_TRUE(vt::FileStatus(third, dup));
    EXPECT_EQ(dup.st_ino, st.st_ino);
    vt::CloseFile(fd);
    EXPECT_FALSE(vt::LockFileExclusively(other)) << "the duplicate still holds it";
    // Closing keeps errno.
    errno = ENOSPC;
    vt::CloseFile(third);
    EXPECT_EQ(errno, ENOSPC);
    // Closing the duplicate closed the last descriptor of the locked open file, and only then is
    // the lock free.
    EXPECT_TRUE(vt::LockFileExclusively(other));
    vt::CloseFile(other);
}

// ---- temporary files --------------------------------------------------------------------------

TEST(TemporaryFiles, NamesOfThisProgram)
{
    // A name is ours if it has a leading dot, a target name that is not empty, ".~vorn", exactly
    // 16 lower-case hexadecimal digits and ".tmp" at the very end. Anything looser could lead the
    // cleanup to delete files of other programs.
    struct Case {
        const char* name;
        bool ours;
    } cases[] = {
        {".plan.xhc5.~vorn0123456789abcdef.tmp", true},
        {".x.~vornffffffffffffffff.tmp", true},
        {"plan.xhc5.~vorn0123456789abcdef.tmp", false},  // no leading dot
        {"..~vorn0123456789abcdef.tmp", false},          // no name of a target
        {".plan.~vorn0123456789ABCDEF.tmp", false},      // upper-case digits
        {".plan.~vorn0123456789abcde.tmp", false},       // 15 digits
        {".plan.~vorn0123456789abcdef0.tmp", false},     // 17 digits
        {".plan.~vorn0123456789abcdef.tmp~", false},
        {".plan.~vorx0123456789abcdef.tmp", false},
        {".plan.xhc5.tmp1234-5", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vt::IsTemporaryFileName(c.name), c.ours) << c.name;
}

TEST(TemporaryFiles, OnlyOldUnlockedRegularFilesOfThisProgramAreRemoved)
{
    TempDir dir;
    const std::string old1 = ".plan.xhc5.~vorn0000000000000001.tmp";
    const std::string old2 = ".calendar.ini.~vorn0000000000000002.tmp";
    const std::string fresh = ".plan.xhc5.~vorn0000000000000003.tmp";
    const std::string locked = ".plan.xhc5.~vorn0000000000000004.tmp";
    const std::string link = ".plan.xhc5.~vorn0000000000000005.tmp";
    const std::string foreign = "plan.xhc5.tmp";
    for (const std::string& name : {old1, old2, fresh, locked, foreign})
        WriteFile(dir / name, "x");
    // The link has a matching name and is aged below like the others, but it is no regular file,
    // so it has to stay even though it points at a stale one.
    ASSERT_EQ(::symlink(old1.c_str(), (dir / link).c_str()), 0);
    // The fresh file is left out, so only its age protects it; the locked file is old enough, so
    // only its lock does.
    for (const std::string& name : {old1, old2, locked, foreign, link})
        Age(dir / name, 600);
    // Another process (its own open file) still writes this one.
    const int holder = ::open((dir / locked).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    // The lock is taken through a separate open, so the cleanup's own attempt to lock the file
    // conflicts with it as it would with another process.
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);

    // The result is the number of files removed, here old1 and old2.
    EXPECT_EQ(vt::RemoveStaleTemporaryFiles(dir.path()), 2);
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{fresh, locked, link, foreign}));
    ::close(holder);
    // Younger than the age asked for: kept.
    EXPECT_EQ(vt::RemoveStaleTemporaryFiles(dir.path(), 3600), 0);
    // With the holder closed, the file that was locked before is now just an old one and goes. The
    // call before kept it because 600 seconds are less than the 3600 asked for.
    EXPECT_EQ(vt::RemoveStaleTemporaryFiles(dir.path()), 1);
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{fresh, link, foreign}));
    // A folder that does not exist counts as nothing to remove.
    EXPECT_EQ(vt::RemoveStaleTemporaryFiles(dir / "missing"), 0);
}

TEST(TemporaryFiles, AWriterInProgressIsNeverTaken)
{
    TempDir dir;
    vt::AtomicFileWriter writer;
    ASSERT_TRUE(writer.Open(dir / "slow.ini"));
    ASSERT_TRUE(writer.Write("part"));
    // One hour back is well beyond the age at which files were removed above, so only the lock
    // that the writer holds on its temporary file can save it.
    Age(writer.TemporaryPath(), 3600);
    EXPECT_EQ(vt::RemoveStaleTemporaryFiles(dir.path()), 0);
    // Had the cleanup taken the temporary file, there would be nothing left to rename here.
    ASSERT_TRUE(writer.Commit());
    EXPECT_EQ(ReadFile(dir / "slow.ini"), "part");
}
