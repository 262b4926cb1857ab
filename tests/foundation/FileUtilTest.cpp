/*
 * Checks the file helpers on real files in temporary directories: opening with retries and an
 * exclusive hold, writing in pieces, removing folders below the application's temporary folder,
 * and converting recent-file paths for portable mode. Waits, message boxes and the profile go to
 * fakes that record them, so a test can count waits or boxes without delay or a screen. The sleep
 * hook and the folders settings outlive a single test, so whoever changes them puts them back,
 * through a destructor, TearDown() or folders::Reset().
 */
#include "foundation/app/AppFolders.h"
#include "foundation/io/FileHandle.h"
#include "foundation/app/AppFiles.h"
#include "foundation/text/Unicode.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace VornApp;
using testsupport::Exists;
using testsupport::FakeUiServices;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// Records the waits between tries instead of sleeping.
class RecordedSleeps {
public:
    RecordedSleeps()
    {
        // The hook captures this, so the object has to stay in place while it is installed; the
        // destructor takes the hook out before the vector goes away.
        SetRetrySleepForTests([this](uint32_t ms) { sleeps.push_back(ms); });
    }
    ~RecordedSleeps() { SetRetrySleepForTests(nullptr); }
    std::vector<uint32_t> sleeps;
};

} // namespace

TEST(CreateFileRetry, HeldFileIsTriedTenTimesFiveHundredMsApart)
{
    TempDir dir;
    std::wstring path = WidePath(dir / "task.xhc5");
    // Both opens come from this one process, so the hold has to count per open file and not per
    // process for the second one to be refused.
    FileHandle holder = CreateFileRetry(kOpenAlways, kFileAttributeNormal, path, kGenericRead | kGenericWrite, true);
    ASSERT_TRUE(holder);
    RecordedSleeps sleeps;
    FileHandle second = CreateFileRetry(kOpenExisting, kFileAttributeNormal, path, kGenericRead, true);
    EXPECT_FALSE(second);
    EXPECT_EQ(second.Fd(), -1);
    // Ten tries have nine waits between them: there is no wait after the last refusal.
    EXPECT_EQ(sleeps.sleeps, std::vector<uint32_t>(9, 500u));
    EXPECT_EQ(errno, EWOULDBLOCK);

    sleeps.sleeps.clear();
    // With the last argument false the function tries once and gives up without waiting.
    EXPECT_FALSE(CreateFileRetry(kOpenExisting, kFileAttributeNormal, path, kGenericRead, false));
    EXPECT_TRUE(sleeps.sleeps.empty());

    // Closing the holder releases the file, so the next open succeeds on its first try and records
    // no wait even with retries on.
    holder.Close();
    EXPECT_TRUE(CreateFileRetry(kOpenExisting, kFileAttributeNormal, path, kGenericRead, true));
    EXPECT_TRUE(sleeps.sleeps.empty());
}

TEST(CreateFileRetry, MissingFileWithOpenExistingFailsAtOnce)
{
    TempDir dir;
    RecordedSleeps sleeps;
    // Retries are on, yet no wait is recorded: only a held file is worth waiting for, a missing
    // one fails with ENOENT at once.
    FileHandle h = CreateFileRetry(kOpenExisting, kFileAttributeNormal, WidePath(dir / "none"), kGenericRead, true);
    EXPECT_FALSE(h);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_TRUE(sleeps.sleeps.empty());
}

TEST(CreateFileRetry, DispositionTable)
{
    // One row per disposition and starting state. An existing file starts as "old", so
    // contentAfter tells a kept file ("old") from an emptied or newly created one (""). For
    // example, kCreateNew on an existing file must fail and leave "old", while kCreateAlways opens
    // it and leaves "".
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
        TempDir dir;
        std::string path = dir / "f";
        if (c.exists)
            WriteFile(path, "old");
        FileHandle h = CreateFileRetry(c.disposition, kFileAttributeNormal, WidePath(path),
                                       kGenericRead | kGenericWrite, false);
        EXPECT_EQ(h.IsValid(), c.opens);
        // Close before looking at the file, so that the check sees its final state; closing a
        // handle that never opened is part of the failing rows.
        h.Close();
        if (c.contentAfter)
            EXPECT_EQ(ReadFile(path), c.contentAfter);
        else
            EXPECT_FALSE(Exists(path));
    }
}

TEST(CreateFileRetry, CreateAlwaysNeverTruncatesAHeldFile)
{
    TempDir dir;
    std::string path = dir / "instance.ini";
    WriteFile(path, "held content");
    FileHandle holder = CreateFileRetry(kOpenAlways, kFileAttributeNormal, WidePath(path), kGenericWrite, false);
    ASSERT_TRUE(holder);
    // Emptying has to wait until the hold is obtained. An open that truncates straight away, as
    // O_TRUNC does, would wipe the holder's content and only then be refused.
    FileHandle second = CreateFileRetry(kCreateAlways, kFileAttributeNormal, WidePath(path), kGenericWrite, false);
    EXPECT_FALSE(second);
    EXPECT_EQ(ReadFile(path), "held content");
}

TEST(CreateFileRetry, DirectoryIsNotOpened)
{
    TempDir dir;
    // On Linux a plain read-only open() of a directory succeeds, so read access is the case that
    // needs the refusal with EISDIR.
    EXPECT_FALSE(CreateFileRetry(kOpenExisting, kFileAttributeNormal, WidePath(dir.path()), kGenericRead, false));
    EXPECT_EQ(errno, EISDIR);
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
        // Moving hands over the descriptor together with the duty to delete. The emptied h must do
        // nothing when it is destroyed, and the file goes when moved leaves the scope.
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
    // One pipe for each direction: the child reports through toParent that it holds the file, then
    // waits on toChild for the signal to let go. Without this handshake the parent could try its
    // open before the child has the file.
    int toParent[2], toChild[2];
    ASSERT_EQ(::pipe(toParent), 0);
    ASSERT_EQ(::pipe(toChild), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The other instance: holds the file until told to let go.
        FileHandle h = CreateFileRetry(kOpenAlways, kFileAttributeNormal, WidePath(path), kGenericWrite, false);
        // 'L' reports that the open succeeded, 'F' that it failed. The child leaves through
        // _exit() on each path, so it never runs the destructor of its copy of dir or the rest of
        // the test program.
        char c = h ? 'L' : 'F';
        if (::write(toParent[1], &c, 1) != 1)
            ::_exit(3);
        if (::read(toChild[0], &c, 1) != 1)
            ::_exit(4);
        h.Close();
        ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(toParent[0], &c, 1), 1);
    ASSERT_EQ(c, 'L');
    {
        // The inner scope limits the recording hook to the refused open.
        RecordedSleeps sleeps;
        FileHandle refused = CreateFileRetry(kCreateAlways, kFileAttributeNormal, WidePath(path), kGenericWrite, true);
        EXPECT_FALSE(refused);
        EXPECT_EQ(sleeps.sleeps.size(), 9u);
        EXPECT_EQ(ReadFile(path), "payload"); // not truncated by the refused open
    }
    c = 'x';
    ASSERT_EQ(::write(toChild[1], &c, 1), 1);
    int status = 0;
    // Waiting for the child to end makes sure its hold is gone, so the open below needs no
    // retries.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    FileHandle admitted = CreateFileRetry(kCreateAlways, kFileAttributeNormal, WidePath(path), kGenericWrite, false);
    EXPECT_TRUE(admitted);
    // This time the open was admitted, so kCreateAlways has emptied the file.
    EXPECT_EQ(ReadFile(path), "");
    for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]})
        ::close(fd);
}

TEST(WriteFileChunked, PieceSizesTable)
{
    // Pieces are at most 65536 bytes: 150000 = 2 * 65536 + 18928. A length of zero calls the
    // writer not even once and returns false.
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
        // A start value that no row expects, so the zero-length row proves that written is set to
        // 0 and not left alone.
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

TEST(WriteFileChunked, PartialWritesAreContinued)
{
    std::string data;
    // The letters repeat every 26 characters, and neither 1000 nor 65536 is a multiple of 26, so a
    // skipped or repeated stretch would change the text in sink.
    for (int i = 0; i < 150000; ++i)
        data += static_cast<char>('a' + i % 26);
    std::string sink;
    uint32_t written = 0;
    bool ok = WriteChunked(
        data.data(), &written,
        [&](const void* b, size_t n) {
            // The writer accepts at most 1000 bytes a call, so the next call has to start right
            // after the bytes accepted and not at the next piece.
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
            // The first call takes 65536 bytes, the second only 4464, which makes 70000, and the
            // third fails as a full disk would.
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
    // The count is kept on failure too, so the caller can tell how much reached the target.
    EXPECT_EQ(written, 70000u);
}

TEST(WriteFileChunked, WritesARealFile)
{
    TempDir dir;
    std::string data(150000, '\0');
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

// Gives each test a temporary folder of its own below root, and a second directory outside it
// whose files must survive. The installed member is declared after ui, so it is destroyed first
// and never refers to a dead object.
class DeleteTempFolderTest : public testing::Test {
protected:
    void SetUp() override
    {
        temp = root.path() + "/apptemp";
        ASSERT_TRUE(folders::SetTempFolder(WidePath(temp)));
    }
    void TearDown() override { folders::Reset(); }

    // Makes base with one file at the top and one in a subfolder. mkdir() creates a single level,
    // so the parent of base must exist already.
    std::string MakeTree(const std::string& base)
    {
        ::mkdir(base.c_str(), 0700);
        ::mkdir((base + "/sub").c_str(), 0700);
        WriteFile(base + "/a.txt", "a");
        WriteFile(base + "/sub/b.txt", "b");
        return base;
    }

    TempDir root;
    TempDir outside;
    std::string temp;
    FakeUiServices ui;
    ScopedUiServices installed{ui};
};

TEST_F(DeleteTempFolderTest, DeletesATreeInsideTheTemporaryFolder)
{
    std::string tree = MakeTree(temp + "/OneTime");
    // The trailing slash must not change the outcome; only the tree goes, and the temporary folder
    // above it stays.
    EXPECT_TRUE(DeleteTempFolder(WidePath(tree + "/"), false));
    EXPECT_FALSE(Exists(tree));
    EXPECT_TRUE(Exists(temp));
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(DeleteTempFolderTest, RefusesPathsOutsideAndShowsTheInternalError)
{
    MakeTree(outside / "temp-looking");
    ASSERT_EQ(::symlink(outside.path().c_str(), (temp + "/escape").c_str()), 0);
    // temp is root plus "/apptemp", so two steps up from it lead to the directory that holds root.
    // Cutting five characters, the length of "/tmp/", from the outside path leaves its name
    // relative to that directory.
    std::string cases[] = {
        outside / "temp-looking",        // "temp" in the name, but not ours
        temp,                            // the temporary folder itself
        temp + "/../../" + outside.path().substr(5), // dot-dot out of it
        temp + "/escape/temp-looking",   // through a symlink
        temp + "x",                      // a sibling sharing the text prefix
    };
    ::mkdir((temp + "x").c_str(), 0700);
    for (const std::string& path : cases) {
        SCOPED_TRACE(path);
        // Cleared in each round, so the count of one belongs to this path alone.
        ui.boxes.clear();
        EXPECT_FALSE(DeleteTempFolder(WidePath(path), true));
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].caption, L"ERROR");
        EXPECT_EQ(ui.boxes[0].text, L"内部エラー(作業用パス異常)");
        EXPECT_EQ(ui.boxes[0].icon, MsgIcon::Error);
    }
    // The refusals came with the second argument true, and still nothing was deleted, neither
    // outside nor in the temporary folder.
    EXPECT_TRUE(Exists(outside / "temp-looking/a.txt"));
    EXPECT_TRUE(Exists(outside / "temp-looking/sub/b.txt"));
    EXPECT_TRUE(Exists(temp));
    EXPECT_TRUE(Exists(temp + "x"));
}

TEST_F(DeleteTempFolderTest, SymlinksInsideAreRemovedNotFollowed)
{
    MakeTree(outside / "victim");
    std::string tree = MakeTree(temp + "/work");
    // One link to a directory at the top and one to a file a level down. Each must be removed as
    // an entry of its own folder; walking through dirlink would delete the files in victim.
    ASSERT_EQ(::symlink((outside / "victim").c_str(), (tree + "/dirlink").c_str()), 0);
    ASSERT_EQ(::symlink((outside / "victim/a.txt").c_str(), (tree + "/sub/filelink").c_str()), 0);
    EXPECT_TRUE(DeleteTempFolder(WidePath(tree), false));
    EXPECT_FALSE(Exists(tree));
    EXPECT_TRUE(Exists(outside / "victim/a.txt"));
    EXPECT_TRUE(Exists(outside / "victim/sub/b.txt"));
}

TEST_F(DeleteTempFolderTest, ShortOrMissingPathsReturnFalseQuietly)
{
    EXPECT_FALSE(DeleteTempFolder(L"", false));
    // This path lies outside the temporary folder but shows no box, unlike the longer ones refused
    // with the internal error: a path this short is turned away before that.
    EXPECT_FALSE(DeleteTempFolder(L"/a", false));
    EXPECT_FALSE(DeleteTempFolder(WidePath(temp + "/not-there"), false));
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(DeleteTempFolderTest, ReadOnlyFolderNeedsTheResetFlagAndFailuresAreShownOnce)
{
    // Root may delete from a folder without write permission, so the failure below would not
    // occur.
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    std::string tree = MakeTree(temp + "/ro");
    WriteFile(tree + "/sub/c.txt", "c");
    ::chmod((tree + "/sub").c_str(), 0500);
    // Removing an entry needs write permission on the folder that holds it. Mode 0500 on sub still
    // allows listing, so b.txt and c.txt are found but cannot be removed.
    EXPECT_FALSE(DeleteTempFolder(WidePath(tree), false));
    ASSERT_EQ(ui.boxes.size(), 1u); // one box for the folder, though two files failed
    EXPECT_NE(ui.boxes[0].text.find(L"一時ファイルのクリーンアップができません。\n"), std::wstring::npos);
    EXPECT_NE(ui.boxes[0].text.find(L"(d)\n\n" + WidePath(tree)), std::wstring::npos);
    EXPECT_TRUE(Exists(tree + "/sub/b.txt"));
    ui.boxes.clear();
    // With the flag true the permissions are reset first, and the same tree goes without a
    // message.
    EXPECT_TRUE(DeleteTempFolder(WidePath(tree), true));
    EXPECT_FALSE(Exists(tree));
    EXPECT_TRUE(ui.boxes.empty());
}

namespace {

// Keeps the one section in memory. Reads of another section give the default, and writes to one
// fail without being counted, so writes shows exactly the entries that were stored.
class FakeProfile : public ProfileAccess {
public:
    std::map<std::wstring, std::wstring> values; // key -> value of "Recent File List"
    int writes = 0;
    std::wstring GetProfileString(const std::wstring& section, const std::wstring& key,
                                  const std::wstring& def) override
    {
        if (section != L"Recent File List")
            return def;
        auto it = values.find(key);
        return it == values.end() ? def : it->second;
    }
    bool WriteProfileString(const std::wstring& section, const std::wstring& key, const std::wstring& value) override
    {
        if (section != L"Recent File List")
            return false;
        ++writes;
        values[key] = value;
        return true;
    }
};

} // namespace

TEST(ConvertMruPaths, ConvertsUpToTheFirstGapOnlyInPortableMode)
{
    folders::Reset();
    folders::SetExePath(L"/media/usb/vorn/vorn");
    FakeProfile profile;
    // File3 is missing on purpose: the conversion walks File1, File2 and so on and stops there, so
    // File4 is never reached.
    profile.values = {{L"File1", L"/media/usb/vorn/UserData/a.xhc5"},
                      {L"File2", L"/home/u/b.xhc5"},
                      {L"File4", L"/media/usb/vorn/c.xhc5"}};
    ConvertMruPaths(profile, true);
    EXPECT_EQ(profile.writes, 0); // not portable

    folders::SetPortable(true);
    ConvertMruPaths(profile, true);
    EXPECT_EQ(profile.values[L"File1"], L"./UserData/a.xhc5");
    // The program's folder /media/usb/vorn is three levels deep, so three steps up reach the root
    // before home/u/b.xhc5 is appended.
    EXPECT_EQ(profile.values[L"File2"], L"../../../home/u/b.xhc5");
    EXPECT_EQ(profile.values[L"File4"], L"/media/usb/vorn/c.xhc5"); // after the gap
    ConvertMruPaths(profile, false);
    EXPECT_EQ(profile.values[L"File1"], L"/media/usb/vorn/UserData/a.xhc5");
    EXPECT_EQ(profile.values[L"File2"], L"/home/u/b.xhc5");
    // Two entries converted to relative form and the same two back again.
    EXPECT_EQ(profile.writes, 4);
    folders::Reset();
}

TEST(AddPortableSuffix, Table)
{
    folders::Reset();
    EXPECT_EQ(AddPortableSuffix(L"Vorn05"), L"Vorn05");
    EXPECT_EQ(AddPortableSuffix(L""), L"");
    folders::SetPortable(true);
    EXPECT_EQ(AddPortableSuffix(L"Vorn05"), L"Vorn05 (Portable)");
    // An empty name gets the suffix without the space that otherwise separates the two.
    EXPECT_EQ(AddPortableSuffix(L""), L"(Portable)");
    folders::Reset();
}
