// The single calls on paths of the file API: what each does, and that the
// ones that change the disk go through the replaceable calls, so that a fault
// test reaches them; and the one wait between tries.
#include "foundation/io/FileApi.h"
#include "foundation/io/Paths.h"
#include "foundation/text/Unicode.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::Exists;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// Refuses every call that changes the disk, recording which were asked.
class RefusingCalls : public vt::FileCalls {
public:
    std::vector<std::string> asked;

    int Open(const char* path, int flags, mode_t mode) override
    {
        if (flags & O_CREAT)
            return Refuse("open " + std::string(path));
        return vt::FileCalls::Open(path, flags, mode);
    }
    ssize_t Write(int, const void*, size_t) override { return Refuse("write"); }
    int Fsync(int) override { return Refuse("fsync"); }
    int Rename(const char* from, const char*, bool) override { return Refuse("rename " + std::string(from)); }
    int RenameAt(int, const char* from, int, const char*) override { return Refuse("renameat " + std::string(from)); }
    int Unlink(const char* path) override { return Refuse("unlink " + std::string(path)); }
    // Folders that exist answer as the system does (EEXIST).
    int MakeFolder(const char* path, mode_t mode) override
    {
        struct stat st {};
        if (::stat(path, &st) == 0)
            return vt::FileCalls::MakeFolder(path, mode);
        return Refuse("mkdir " + std::string(path));
    }
    int SetTimes(int, const struct timespec*) override { return Refuse("times"); }

private:
    int Refuse(const std::string& what)
    {
        asked.push_back(what);
        errno = EACCES;
        return -1;
    }
};

struct ScopedCalls {
    explicit ScopedCalls(vt::FileCalls* calls) { vt::SetFileCallsForTests(calls); }
    ~ScopedCalls() { vt::SetFileCallsForTests(nullptr); }
};

TEST(FileApiSingleCalls, DoWhatTheirSystemCallsDo)
{
    TempDir dir;
    WriteFile(dir / "a", "bytes");
    EXPECT_TRUE(vt::RenameFile(dir / "a", dir / "b"));
    EXPECT_FALSE(Exists(dir / "a"));
    EXPECT_EQ(ReadFile(dir / "b"), "bytes");
    EXPECT_TRUE(vt::LinkToNewName(dir / "b", dir / "c"));
    EXPECT_FALSE(vt::LinkToNewName(dir / "b", dir / "c"));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_TRUE(vt::RemoveFile(dir / "c"));
    EXPECT_FALSE(vt::RemoveFile(dir / "c"));
    EXPECT_EQ(errno, ENOENT);

    EXPECT_TRUE(vt::MakeFolder(dir / "f", 0700));
    EXPECT_FALSE(vt::MakeFolder(dir / "f"));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_TRUE(vt::IsFolder(dir / "f"));
    EXPECT_FALSE(vt::IsRegularFile(dir / "f"));
    EXPECT_TRUE(vt::IsRegularFile(dir / "b"));
    EXPECT_FALSE(vt::RemoveFile(dir / "f")); // no folder removal

    ASSERT_EQ(::symlink("b", (dir / "link").c_str()), 0);
    struct stat st {};
    ASSERT_TRUE(vt::PathStatus(dir / "link", st));
    EXPECT_TRUE(S_ISREG(st.st_mode));
    ASSERT_TRUE(vt::PathStatus(dir / "link", st, false));
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_FALSE(vt::PathStatus(dir / "missing", st));
    EXPECT_EQ(errno, ENOENT);

    const int fd = vt::OpenFile(dir / "new", O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    EXPECT_TRUE(vt::WriteToFile(fd, "12345", 5));
    EXPECT_TRUE(vt::TruncateFile(fd, 3));
    EXPECT_TRUE(vt::FlushFile(fd));
    const struct timespec times[2] = {{1600000000, 0}, {1700000000, 0}};
    EXPECT_TRUE(vt::SetFileTimes(fd, times));
    EXPECT_TRUE(vt::SetFileMode(fd, 0640));
    ::close(fd);
    EXPECT_EQ(ReadFile(dir / "new"), "123");
    ASSERT_TRUE(vt::PathStatus(dir / "new", st));
    EXPECT_EQ(st.st_mtim.tv_sec, 1700000000);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_TRUE(vt::SetPathMode(dir / "new", 0600));
    EXPECT_TRUE(vt::SetPathTimes(dir / "new", times));
    ASSERT_TRUE(vt::PathStatus(dir / "new", st));
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    std::vector<std::string> names;
    ASSERT_TRUE(vt::ListFolder(dir.path(), names));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"b", "f", "link", "new"}));
    EXPECT_FALSE(vt::ListFolder(dir / "missing", names));
    EXPECT_TRUE(names.empty());
}

// The calls on an entry of an open folder: a folder renamed whole, never
// over anything, and a link that is the entry itself taken as the link.
TEST(FileApiSingleCalls, CallsInsideAnOpenFolderNeverFollowALinkNorReplace)
{
    TempDir dir;
    ASSERT_EQ(::mkdir((dir / "from").c_str(), 0700), 0);
    WriteFile(dir / "from/inside", "bytes");
    ASSERT_EQ(::mkdir((dir / "taken").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((dir / "empty").c_str(), 0700), 0);
    WriteFile(dir / "file", "a file");
    ASSERT_EQ(::symlink("from", (dir / "link").c_str()), 0);
    const int folder = vt::OpenFile(dir.path(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folder, 0);

    struct stat st {};
    ASSERT_TRUE(vt::EntryStatusIn(folder, "link", st));
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_TRUE(vt::EntryStatusIn(folder, "from", st));
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_FALSE(vt::EntryStatusIn(folder, "missing", st));
    EXPECT_EQ(errno, ENOENT);

    EXPECT_EQ(vt::OpenFolderIn(folder, "link"), -1) << "a link to a folder is not opened";
    EXPECT_EQ(vt::OpenFolderIn(folder, "file"), -1);
    EXPECT_EQ(errno, ENOTDIR);
    const int from = vt::OpenFolderIn(folder, "from");
    ASSERT_GE(from, 0);
    EXPECT_NE(::fcntl(from, F_GETFD) & FD_CLOEXEC, 0);
    std::vector<std::string> names;
    ASSERT_TRUE(vt::ListOpenFolder(from, names));
    EXPECT_EQ(names, std::vector<std::string>{"inside"});
    ASSERT_TRUE(vt::ListOpenFolder(from, names)) << "listed again from its start";
    EXPECT_EQ(names, std::vector<std::string>{"inside"});
    ::close(from);

    // Nothing is replaced: neither a folder, empty or not, nor a file.
    for (const char* taken : {"taken", "empty", "file", "link"}) {
        EXPECT_FALSE(vt::RenameEntryIn(folder, "from", folder, taken)) << taken;
        EXPECT_EQ(errno, EEXIST) << taken;
    }
    EXPECT_EQ(ReadFile(dir / "from/inside"), "bytes");
    EXPECT_TRUE(vt::RenameEntryIn(folder, "from", folder, "to"));
    EXPECT_EQ(ReadFile(dir / "to/inside"), "bytes");
    EXPECT_FALSE(Exists(dir / "from"));
    // A link moves as the link; what it led to stays.
    EXPECT_TRUE(vt::RenameEntryIn(folder, "link", folder, "moved-link"));
    ASSERT_EQ(::lstat((dir / "moved-link").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadFile(dir / "to/inside"), "bytes");
    ::close(folder);
}

// A file of an open folder is opened for reading only when the entry is a
// regular file within the cap: a link that is the entry is never followed,
// and a pipe is refused without waiting for a writer. The open file reads
// whole and copies into a new file from its start, never over a file.
TEST(FileApiSingleCalls, AFileOfAnOpenFolderOpensOnlyAsARegularFile)
{
    TempDir dir;
    WriteFile(dir / "file", "bytes");
    WriteFile(dir / "large", "0123456789");
    ASSERT_EQ(::symlink((dir / "file").c_str(), (dir / "link").c_str()), 0);
    ASSERT_EQ(::mkdir((dir / "folder").c_str(), 0700), 0);
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    const int folder = vt::OpenFile(dir.path(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folder, 0);
    struct Case {
        const char* name;
        int error;
    };
    const Case cases[] = {
        {"link", ELOOP}, {"folder", EISDIR}, {"pipe", EINVAL}, {"large", EFBIG}, {"missing", ENOENT},
    };
    for (const Case& c : cases) {
        errno = 0;
        EXPECT_EQ(vt::OpenFileForReadingIn(folder, c.name, 5), -1) << c.name;
        EXPECT_EQ(errno, c.error) << c.name;
    }
    const int fd = vt::OpenFileForReadingIn(folder, "file", 5);
    ASSERT_GE(fd, 0);
    EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    std::string bytes;
    ASSERT_TRUE(vt::ReadWholeDescriptor(fd, bytes, 5));
    EXPECT_EQ(bytes, "bytes");
    EXPECT_FALSE(vt::ReadWholeDescriptor(fd, bytes, 4));
    EXPECT_EQ(errno, EFBIG);
    EXPECT_EQ(bytes, "bytes") << "unchanged on failure";

    ASSERT_TRUE(vt::CopyOpenFileToNewFile(fd, dir / "copy"));
    EXPECT_EQ(ReadFile(dir / "copy"), "bytes");
    EXPECT_FALSE(vt::CopyOpenFileToNewFile(fd, dir / "large"));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(ReadFile(dir / "large"), "0123456789");
    ::close(fd);
    ::close(folder);
}

// A path below a folder is walked one name at a time: a link anywhere on
// the way (the top folder itself, a folder below it, the file) is refused,
// never followed, and so are "..", "." and empty names.
TEST(FileApiSingleCalls, CallsBelowAFolderFollowNoLinkOnTheWay)
{
    TempDir dir;
    ASSERT_EQ(::mkdir((dir / "private").c_str(), 0700), 0);
    WriteFile(dir / "private/secret", "secret");
    ASSERT_EQ(::mkdir((dir / "store").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((dir / "store/id").c_str(), 0700), 0);
    WriteFile(dir / "store/id/file", "stored");
    ASSERT_EQ(::symlink((dir / "private/secret").c_str(), (dir / "store/id/linked-file").c_str()), 0);
    ASSERT_EQ(::symlink((dir / "private").c_str(), (dir / "store/linked-id").c_str()), 0);
    ASSERT_EQ(::symlink((dir / "private").c_str(), (dir / "linked-store").c_str()), 0);
    WriteFile(dir / "store/plain", "not a folder");

    struct Case {
        std::string folder;
        std::string relative;
        int error; // 0: opens
    } cases[] = {
        {dir / "store", "id/file", 0},
        {dir / "store", "id/linked-file", ELOOP},
        {dir / "store", "linked-id/secret", ELOOP},
        {dir / "linked-store", "secret", ELOOP},
        {dir / "store", "id/../id/file", EINVAL},
        {dir / "store", "./id/file", EINVAL},
        {dir / "store", "id//file", EINVAL},
        {dir / "store", "../private/secret", EINVAL},
        {dir / "store", "id/", EINVAL},
        {dir / "store", "missing/file", ENOENT},
        {dir / "store", "plain/file", ENOTDIR},
        {dir / "store", "id", EISDIR},
        {dir / "missing", "id/file", ENOENT},
    };
    for (const Case& c : cases) {
        const std::string what = c.folder + " + " + c.relative;
        errno = 0;
        const int fd = vt::OpenFileForReadingBelow(c.folder, c.relative, 100);
        if (c.error == 0) {
            ASSERT_GE(fd, 0) << what;
            std::string bytes;
            EXPECT_TRUE(vt::ReadWholeDescriptor(fd, bytes, 100)) << what;
            EXPECT_EQ(bytes, "stored") << what;
            EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0) << what;
            ::close(fd);
            continue;
        }
        EXPECT_EQ(fd, -1) << what;
        EXPECT_EQ(errno, c.error) << what;
        // The same through a folder the caller holds open.
        const int top = ::open(c.folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (top < 0)
            continue;
        errno = 0;
        EXPECT_EQ(vt::OpenFileForReadingBelow(top, c.relative, 100), -1) << what;
        EXPECT_EQ(errno, c.error) << what;
        ::close(top);
    }

    // Folders on the way are made on request, never through a link.
    const int made = vt::OpenFolderBelow(dir / "store", "new/deeper", true);
    ASSERT_GE(made, 0);
    ::close(made);
    EXPECT_TRUE(vt::IsFolder(dir / "store/new/deeper"));
    EXPECT_EQ(vt::OpenFolderBelow(dir / "store", "linked-id/made", true), -1);
    EXPECT_EQ(errno, ELOOP);
    EXPECT_EQ(vt::OpenFolderBelow(dir / "linked-store", "made", true), -1);
    EXPECT_EQ(errno, ELOOP);
    EXPECT_EQ(vt::OpenFolderBelow(dir / "store", "new/../made", true), -1);
    EXPECT_EQ(errno, EINVAL);
    std::vector<std::string> names;
    ASSERT_TRUE(vt::ListFolder(dir / "private", names));
    EXPECT_EQ(names, std::vector<std::string>{"secret"}) << "nothing was made through a link";
}

// The writer of an entry of an open folder replaces that entry only: a link
// there is refused, and the replacement stays in the folder it opened in
// even when the folder's path leads elsewhere by then.
TEST(FileApiSingleCalls, TheWriterInAnOpenFolderReplacesOnlyItsEntry)
{
    TempDir dir;
    ASSERT_EQ(::mkdir((dir / "private").c_str(), 0700), 0);
    WriteFile(dir / "private/secret", "secret");
    ASSERT_EQ(::mkdir((dir / "folder").c_str(), 0700), 0);
    ASSERT_EQ(::symlink((dir / "private/secret").c_str(), (dir / "folder/link").c_str()), 0);
    ASSERT_EQ(::mkdir((dir / "folder/sub").c_str(), 0700), 0);
    const int folder = vt::OpenFile(dir / "folder", O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folder, 0);

    struct Case {
        std::string name;
        int error;
    } refused[] = {{"link", ELOOP}, {"sub", EISDIR}, {"..", EINVAL}, {"sub/x", EINVAL}, {"", EINVAL}};
    for (const Case& c : refused) {
        vt::AtomicFileWriter writer;
        errno = 0;
        EXPECT_FALSE(writer.OpenIn(folder, c.name, 0444)) << c.name;
        EXPECT_EQ(errno, c.error) << c.name;
    }
    EXPECT_EQ(ReadFile(dir / "private/secret"), "secret");

    // The folder's path now leads to the private folder: the new file still
    // lands in the folder that was opened.
    ASSERT_EQ(::rename((dir / "folder").c_str(), (dir / "moved").c_str()), 0);
    ASSERT_EQ(::symlink((dir / "private").c_str(), (dir / "folder").c_str()), 0);
    {
        vt::AtomicFileWriter writer;
        ASSERT_TRUE(writer.OpenIn(folder, "new", 0444));
        EXPECT_EQ(writer.Target(), "new");
        ASSERT_TRUE(writer.Write("first"));
        ASSERT_TRUE(writer.Commit());
    }
    EXPECT_EQ(ReadFile(dir / "moved/new"), "first");
    struct stat st {};
    ASSERT_EQ(::stat((dir / "moved/new").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0222, 0u) << "a new file gets the mode asked, read-only";
    // A second commit replaces it (never with noReplace); an abort leaves it.
    {
        vt::AtomicFileWriter writer;
        ASSERT_TRUE(writer.OpenIn(folder, "new"));
        ASSERT_TRUE(writer.Write("second"));
        ASSERT_TRUE(writer.Commit());
        ASSERT_TRUE(writer.OpenIn(folder, "new"));
        ASSERT_TRUE(writer.Write("third"));
        EXPECT_FALSE(writer.Commit(true));
        EXPECT_EQ(errno, EEXIST);
        ASSERT_TRUE(writer.OpenIn(folder, "new"));
        ASSERT_TRUE(writer.Write("fourth"));
        writer.Abort();
    }
    EXPECT_EQ(ReadFile(dir / "moved/new"), "second");
    std::vector<std::string> names;
    ASSERT_TRUE(vt::ListFolder(dir / "moved", names));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"link", "new", "sub"})) << "no temporary file left";
    ASSERT_TRUE(vt::ListFolder(dir / "private", names));
    EXPECT_EQ(names, std::vector<std::string>{"secret"});
    EXPECT_EQ(ReadFile(dir / "private/secret"), "secret");
    ::close(folder);
}

TEST(FileApiSingleCalls, ChangesOfTheDiskGoThroughTheReplaceableCalls)
{
    TempDir dir;
    WriteFile(dir / "a", "bytes");
    RefusingCalls calls;
    {
        ScopedCalls scoped(&calls);
        EXPECT_FALSE(vt::RemoveFile(dir / "a"));
        EXPECT_FALSE(vt::RenameFile(dir / "a", dir / "b"));
        EXPECT_FALSE(vt::MakeFolder(dir / "f"));
        EXPECT_EQ(vt::OpenFile(dir / "c", O_WRONLY | O_CREAT, 0600), -1);
        const int fd = vt::OpenFile(dir / "a", O_RDWR);
        ASSERT_GE(fd, 0);
        EXPECT_FALSE(vt::WriteToFile(fd, "x", 1));
        EXPECT_FALSE(vt::FlushFile(fd));
        const struct timespec times[2] = {{1, 0}, {1, 0}};
        EXPECT_FALSE(vt::SetFileTimes(fd, times));
        ::close(fd);
        // The folders of a path are made through them too.
        EXPECT_FALSE(CreatePathFolderA(dir / "g/h/"));
        const int folder = vt::OpenFile(dir.path(), O_RDONLY | O_DIRECTORY);
        ASSERT_GE(folder, 0);
        EXPECT_FALSE(vt::RenameEntryIn(folder, "a", folder, "b"));
        ::close(folder);
    }
    EXPECT_EQ(calls.asked, (std::vector<std::string>{"unlink " + dir / "a", "rename " + dir / "a", "mkdir " + dir / "f",
                                                     "open " + dir / "c", "write", "fsync", "times",
                                                     "mkdir " + dir / "g", "renameat a"}));
    EXPECT_EQ(ReadFile(dir / "a"), "bytes");
    EXPECT_FALSE(Exists(dir / "b"));
    EXPECT_FALSE(Exists(dir / "c"));
    EXPECT_FALSE(Exists(dir / "f"));
    EXPECT_FALSE(Exists(dir / "g"));
}

TEST(FileApiSingleCalls, OneWaitBetweenTriesServesTheWholeProgram)
{
    std::vector<uint32_t> waits;
    VornApp::SetSleepForTests([&](uint32_t ms) { waits.push_back(ms); });
    VornApp::WaitBeforeRetry(500);
    VornApp::WaitBeforeRetry(7);
    // The exclusive open's retries wait through it as well.
    TempDir dir;
    WriteFile(dir / "held", "x");
    VornApp::FileHandle held = VornApp::CreateFileRetry(VornApp::kOpenExisting, VornApp::kFileAttributeNormal,
                                                        WidePath(dir / "held"), VornApp::kGenericRead, false);
    ASSERT_TRUE(held);
    VornApp::FileHandle second = VornApp::CreateFileRetry(VornApp::kOpenExisting, VornApp::kFileAttributeNormal,
                                                          WidePath(dir / "held"), VornApp::kGenericRead, true);
    EXPECT_FALSE(second);
    VornApp::SetSleepForTests(nullptr);
    ASSERT_EQ(waits.size(), 11u);
    EXPECT_EQ(waits[0], 500u);
    EXPECT_EQ(waits[1], 7u);
    EXPECT_TRUE(std::all_of(waits.begin() + 2, waits.end(), [](uint32_t ms) { return ms == 500; }));
}

} // namespace
