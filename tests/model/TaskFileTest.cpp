/*
 * Checks that CTaskFile saves, loads, backs up and merges task files correctly, working on real
 * files in a temporary folder. Clock, time zone and installation id are fixed, so saving the same
 * content twice gives the same bytes and whole files can be compared. Trees built in memory go in
 * through SetContent, Save writes them through an open handle, and the outcome is read back as raw
 * bytes or by another Load. Failures are brought about from outside: a write hook, a handle
 * without write access, a killed child process, a file renamed over the open one. The hooks for
 * file calls, sleeping and random numbers are global, so a test that sets one has to take it out
 * again.
 */
#include "model/TaskFile.h"

#include "foundation/io/FileApi.h"

#include "foundation/app/Resources.h"
#include "foundation/text/Unicode.h"

#include "TaskFileSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <ctime>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/wait.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Opens the path with a stream of its own instead of the handle under test, so it shows what is
// really there even while a FileHandle holds the file. A file that can't be opened reads as an
// empty string.
std::string ReadAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces whatever the file held. The stream closes on return, so the bytes can be read by path
// or handle right after the call.
void WriteAll(const fs::path& p, const std::string& bytes)
{
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

struct TaskFileIo : TaskFileFixture {
    TempFolder folder;
    // Has to stay below `folder`: members are initialized in the order of their declaration, and
    // this one uses the folder's path.
    fs::path plan = folder.path() / "plan.xhc5";

    // A file node with one task whose values tell the two kinds of save apart: an ordinary save
    // keeps the future time and the owner, a save as copy changes both.
    TaskPtr SmallTree()
    {
        TaskPtr file = CTask::Create(nullptr, nullptr, TaskNodeKind::File);
        file->id = TestGuid(1);
        TaskPtr t = CTask::Create(file.get());
        t->id = TestGuid(2);
        t->name = L"t";
        // Local time at UTC+9, so the file holds it nine hours earlier, as 2029/12/31 15:00:00.
        t->mt = DateValue::FromDateTime(2030, 1, 1, 0, 0, 0); // in the future
        t->owners.names = {L"someone"};
        t->owners.owner_mode = kOwnerNone;
        return file;
    }
    VornApp::FileHandle Open(uint32_t disposition, uint32_t access)
    {
        return VornApp::CreateFileRetry(disposition, VornApp::kFileAttributeNormal, plan.wstring(), access, false);
    }
};

TEST_F(TaskFileIo, SaveThenLoadThroughHandles)
{
    CTaskFile out;
    OpenFileInfo info;
    info.id = TestGuid(3);
    info.key2.Generate();
    out.SetContent(SmallTree(), info);
    {
        // The block closes this handle before the load below. While it is open a second open of
        // the same path fails, so the later Open would get no valid handle.
        VornApp::FileHandle h = Open(VornApp::kCreateAlways, VornApp::kGenericRead | VornApp::kGenericWrite);
        ASSERT_TRUE(h.IsValid());
        ASSERT_TRUE(out.Save(h, false, plan.wstring().c_str()));
        // The handle still holds the file for this process alone.
        VornApp::FileHandle other = Open(VornApp::kOpenExisting, VornApp::kGenericRead);
        EXPECT_FALSE(other.IsValid());
    }
    const std::string bytes = ReadAll(plan);
    // The save streamed its bytes (no copy kept); serializing the saved
    // content again under the same clock gives them once more.
    EXPECT_TRUE(out.content.size() == 0);
    vt::buffer again;
    ASSERT_TRUE(out.Serialize(again));
    EXPECT_EQ(bytes, again.to_string());
    // Save sets the size in the record itself; the caller's info had none. Load sets it too, as
    // the last check of this test shows.
    EXPECT_EQ(out.file_info.size, bytes.size());
    AccessLogEntry own;
    EXPECT_TRUE(out.file_info.GetOwnLog(own)); // this installation's entry
    // The length 10 is needed because the text has zero bytes in it: five UTF-16LE characters of
    // two bytes each. Without it the string would end after the "o" and match nearly anything.
    EXPECT_NE(bytes.find(std::string("o\0w\0n\0e\0r\0", 10)), std::string::npos);
    // An ordinary save keeps a future time.
    EXPECT_NE(bytes.find(Utf16LEFromWide(L"mt=\"2029/12/31 15:00:00\"")), std::string::npos);
    EXPECT_FALSE(fs::exists(folder.path() / "plan.xhc5.tmp"));
    size_t entries = 0;
    for (auto& e : fs::directory_iterator(folder.path())) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 1u); // no temporary file left

    CTaskFile in;
    VornApp::FileHandle h = Open(VornApp::kOpenExisting, VornApp::kGenericRead);
    ASSERT_TRUE(in.Load(plan.wstring().c_str(), h));
    EXPECT_EQ(in.path, plan.wstring());
    // SmallTree gives the root no name, so this one comes from the path: the file name without its
    // extension.
    EXPECT_EQ(in.root->name, L"plan");
    EXPECT_EQ(in.root->children[0]->name, L"t");
    EXPECT_EQ(in.file_info.id, TestGuid(3));
    EXPECT_EQ(in.file_info.size, bytes.size());
}

// A write that fails while the text streams into the replacing file: the
// old file stays whole, no temporary file is left, the record is as before.
TEST_F(TaskFileIo, WriteFailingMidStreamKeepsTheOldFile)
{
    // Lets one write fail as on a full disk and passes the others on to the real call. The save
    // has to fail from that single error, even though later writes would succeed again.
    class FailingWrites : public vt::FileCalls {
    public:
        explicit FailingWrites(int failAt) : failAt_(failAt) {}
        ssize_t Write(int fd, const void* data, size_t size) override
        {
            // Counts from one: with failAt 1 the very first write fails, with 3 two blocks have
            // already gone out before the error.
            if (++writes_ == failAt_) {
                errno = ENOSPC;
                return -1;
            }
            return vt::FileCalls::Write(fd, data, size);
        }

    private:
        int failAt_;
        int writes_ = 0;
    };
    // 100,000 characters of comment are 200,000 bytes in UTF-16, enough for a third write to
    // happen. If the text fitted in fewer writes, the save would succeed and the check of `saved`
    // would report it.
    for (int failAt : {1, 2, 3}) {
        SCOPED_TRACE(failAt);
        WriteAll(plan, "old contents of the file");
        CTaskFile out;
        OpenFileInfo info;
        info.id = TestGuid(3);
        TaskPtr tree = SmallTree();
        // Enough text for several blocks of the writer.
        tree->children[0]->comment = std::wstring(100000, L'x');
        out.SetContent(tree, info);
        // kOpenExisting leaves the old contents in place; creating the file anew would destroy
        // what the test wants to find afterwards.
        VornApp::FileHandle h = Open(VornApp::kOpenExisting, VornApp::kGenericRead | VornApp::kGenericWrite);
        ASSERT_TRUE(h.IsValid());
        FailingWrites calls(failAt);
        // Set after the open and just before the save, so that the count covers the writes of Save
        // alone.
        vt::SetFileCallsForTests(&calls);
        // Kept in a variable, not checked on the spot, so that the hook is out again before any
        // check runs.
        const bool saved = out.Save(h, false, plan.wstring().c_str());
        // The hook is a plain pointer to a local of this pass, and the ReadAll and folder checks
        // below are to run without it.
        vt::SetFileCallsForTests(nullptr);
        EXPECT_FALSE(saved);
        EXPECT_EQ(out.last_error, TaskFileError::WriteFailed);
        // A successful save adds an entry for this installation to the log; after a failed one
        // that entry must be gone again.
        EXPECT_TRUE(out.file_info.access_log.empty());
        EXPECT_EQ(ReadAll(plan), "old contents of the file");
        size_t entries = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder.path()))
            ++entries;
        EXPECT_EQ(entries, 1u) << "a temporary file was left behind";
    }
}

// The second argument of Save asks for a copy. That gives the file a new id, enters this
// installation as its maker id, pulls future times back to now and leaves the owners out.
TEST_F(TaskFileIo, SaveAsCopyRenewsTheIdentityClampsAndDropsOwners)
{
    CTaskFile out;
    OpenFileInfo info;
    info.id = TestGuid(3);
    // Deletion times are clamped like task times, so the record gets a future one as well.
    info.deletions[TestGuid(9)] = DateValue::FromDateTime(2031, 1, 1, 0, 0, 0);
    out.SetContent(SmallTree(), info);
    VornApp::FileHandle h = Open(VornApp::kCreateAlways, VornApp::kGenericRead | VornApp::kGenericWrite);
    ASSERT_TRUE(out.Save(h, true, plan.wstring().c_str()));
    EXPECT_NE(out.file_info.id, TestGuid(3));
    EXPECT_EQ(out.file_info.mid, host.installation_id);
    // Now is 12:00 UTC, which is 21:00 in the fixture's zone. The clamping changes the tree in
    // memory, not just the bytes written, so the caller sees the new times after the save.
    EXPECT_EQ(out.root->children[0]->mt, DateValue::FromDateTime(2024, 6, 1, 21, 0, 0));
    EXPECT_EQ(out.file_info.deletions[TestGuid(9)], DateValue::FromDateTime(2024, 6, 1, 21, 0, 0));
    std::string bytes = ReadAll(plan);
    EXPECT_EQ(bytes.find(std::string("o\0w\0n\0e\0r\0", 10)), std::string::npos);
}

TEST_F(TaskFileIo, FailedWriteRestoresTheRecord)
{
    WriteAll(plan, "old contents of the file");
    CTaskFile out;
    OpenFileInfo info;
    info.id = TestGuid(3);
    out.SetContent(SmallTree(), info);
    VornApp::FileHandle h = Open(VornApp::kOpenExisting, VornApp::kGenericRead); // not writable
    ASSERT_TRUE(h.IsValid());
    // Asks for a copy, so that Save has an id to renew and then to put back. Without a path it
    // writes through the handle, which was opened for reading only.
    EXPECT_FALSE(out.Save(h, true, nullptr));
    EXPECT_EQ(out.last_error, TaskFileError::WriteFailed);
    EXPECT_EQ(out.file_info.id, TestGuid(3));
    EXPECT_TRUE(out.file_info.access_log.empty());
    EXPECT_EQ(ReadAll(plan), "old contents of the file");

    // A handle that was never opened gives an error of its own, NoHandle, so callers can tell it
    // from a write that failed.
    VornApp::FileHandle closed;
    EXPECT_FALSE(out.Save(closed, false, nullptr));
    EXPECT_EQ(out.last_error, TaskFileError::NoHandle);
    EXPECT_FALSE(out.Load(nullptr, closed));
}

TEST_F(TaskFileIo, InPlaceSaveWithoutPathCutsTheOldTail)
{
    // Much longer than the text of the small tree. Writing over the start alone would leave a tail
    // of "x" behind the new text.
    WriteAll(plan, std::string(100000, 'x'));
    CTaskFile out;
    OpenFileInfo info;
    out.SetContent(SmallTree(), info);
    VornApp::FileHandle h = Open(VornApp::kOpenExisting, VornApp::kGenericRead | VornApp::kGenericWrite);
    ASSERT_TRUE(out.Save(h, false, nullptr));
    // Without a path the text is built in `content` and stays there after the save, unlike the
    // streamed save to a path, which leaves it empty. So it can be compared directly.
    EXPECT_EQ(ReadAll(plan), out.content.to_string());
}

TEST_F(TaskFileIo, FilesOfAGigabyteAreRefused)
{
    {
        int fd = ::open(plan.c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        // The size is exactly the limit, so the limit itself is already refused and the largest
        // accepted file is one byte smaller. Being sparse, the file takes next to no room on the
        // disk.
        ASSERT_EQ(::ftruncate(fd, off_t(kMaxTaskFileBytes)), 0); // sparse
        ::close(fd);
    }
    CTaskFile in;
    VornApp::FileHandle h = Open(VornApp::kOpenExisting, VornApp::kGenericRead);
    EXPECT_FALSE(in.Load(plan.wstring().c_str(), h));
    EXPECT_EQ(in.last_error, TaskFileError::TooLarge);
    // The refusal is reported through last_error alone; Load shows no message box for it.
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(TaskFileIo, BackupNamesAndNeverOverwriting)
{
    // The first two draws lead to a name that is taken, the third to a free one.
    std::vector<uint32_t> draws = {0x1234, 0x1234, 0xFFFF + 0x55};
    size_t next = 0;
    std::vector<uint32_t> sleeps;
    // Captures by reference, so changing `draws` and `next` further down steers the same hook.
    // Past the end the last draw repeats, which lets a list of one value serve any number of
    // attempts.
    CTaskFile::SetBackupRandomForTests([&] { return draws[std::min(next++, draws.size() - 1)]; });
    // Notes the pauses instead of taking them; the attempts that fail would otherwise hold the
    // test up for seconds.
    VornApp::SetSleepForTests([&](uint32_t ms) { sleeps.push_back(ms); });
    CTaskFile file;
    file.backup_path = L"kept";
    // With nothing at the path there is nothing to back up, which counts as success and leaves an
    // earlier backup_path alone. A null path is a failure.
    EXPECT_TRUE(file.MakeBackup(plan.wstring().c_str())); // no file yet
    EXPECT_EQ(file.backup_path, L"kept");
    EXPECT_FALSE(file.MakeBackup(nullptr));

    WriteAll(plan, "plan bytes");
    WriteAll(folder.path() / "plan~1234.xhc5", "someone else's");
    file.backup_path.clear();
    ASSERT_TRUE(file.MakeBackup(plan.wstring().c_str()));
    // 0x1234 exists twice; 0x10054 % 65535 = 0x55.
    EXPECT_EQ(file.backup_path, (folder.path() / "plan~0055.xhc5").wstring());
    // One pause for each name found taken: two collisions, then the third attempt succeeds without
    // waiting.
    EXPECT_EQ(sleeps, (std::vector<uint32_t>{500, 500}));
    EXPECT_EQ(ReadAll(folder.path() / "plan~1234.xhc5"), "someone else's");
    EXPECT_EQ(ReadAll(folder.path() / "plan~0055.xhc5"), "plan bytes");

    // With false the backup is only forgotten and its file stays. With true the file goes too, but
    // only while backup_path still names it, which is why the second call deletes nothing.
    file.DeleteBackup(false);
    EXPECT_TRUE(file.backup_path.empty());
    EXPECT_TRUE(fs::exists(folder.path() / "plan~0055.xhc5"));
    file.DeleteBackup(true); // nothing to forget
    EXPECT_TRUE(fs::exists(folder.path() / "plan~0055.xhc5"));

    // A file without extension keeps its title; the backup is ".xhc5".
    fs::path recycler = folder.path() / "recycler";
    WriteAll(recycler, "bin");
    // Starts at the third draw, so the first attempt already gives the free number 0055.
    next = 2;
    ASSERT_TRUE(file.MakeBackup(recycler.wstring().c_str()));
    EXPECT_EQ(file.backup_path, (folder.path() / "recycler~0055.xhc5").wstring());
    file.DeleteBackup(true);
    EXPECT_FALSE(fs::exists(folder.path() / "recycler~0055.xhc5"));

    // Ten failed attempts give up.
    draws = {0x1234};
    // With a single draw every attempt asks for plan~1234.xhc5, which still exists from above. The
    // ten pauses show that the last failed attempt waits as well.
    next = 0;
    sleeps.clear();
    EXPECT_FALSE(file.MakeBackup(plan.wstring().c_str()));
    EXPECT_EQ(sleeps.size(), 10u);
    EXPECT_TRUE(file.backup_path.empty());
    // Both hooks refer to locals of this test and must not outlive it.
    CTaskFile::SetBackupRandomForTests(nullptr);
    VornApp::SetSleepForTests(nullptr);
}

TEST_F(TaskFileIo, ClampFutureTimesLeavesCreationTimes)
{
    CTaskFile file;
    OpenFileInfo info;
    info.deletions[TestGuid(1)] = DateValue::FromDateTime(2030, 1, 1, 0, 0, 0);
    info.deletions[TestGuid(2)] = DateValue::FromDateTime(2020, 1, 1, 0, 0, 0);
    TaskPtr tree = SmallTree();
    tree->children[0]->ct = DateValue::FromDateTime(2035, 1, 1, 0, 0, 0);
    file.SetContent(tree, info);
    // SetContent shares the tree and doesn't copy it, so the clamped times can be read through
    // `tree` below. Deletion times and mt are pulled back when they lie in the future; past ones
    // and ct stay.
    file.ClampFutureTimes();
    const DateValue now = DateValue::FromDateTime(2024, 6, 1, 21, 0, 0);
    EXPECT_EQ(file.file_info.deletions[TestGuid(1)], now);
    EXPECT_EQ(file.file_info.deletions[TestGuid(2)], DateValue::FromDateTime(2020, 1, 1, 0, 0, 0));
    EXPECT_EQ(tree->children[0]->mt, now);
    EXPECT_EQ(tree->children[0]->ct, DateValue::FromDateTime(2035, 1, 1, 0, 0, 0));
}

TEST_F(TaskFileIo, TheSampleFileOfTheResourcesLoads)
{
    ResourceData data;
    ASSERT_TRUE(FindResourceData(L"DAT", L"XHC_TEMPLATE", data));
    vt::buffer bytes;
    bytes.write(data.data, static_cast<uint32_t>(data.size));
    CTaskFile file;
    // Parse gets bytes only, so the names of root and record are taken from this path. Nothing has
    // to exist there.
    file.path = L"/data/予定.xhc5";
    ASSERT_TRUE(file.Parse(bytes));
    EXPECT_EQ(file.format_version, 13000);
    EXPECT_EQ(file.root->name, L"予定");
    EXPECT_EQ(file.file_info.name, L"予定");
    EXPECT_EQ(file.file_info.ct, DateValue::FromDateTime(2010, 3, 17, 21, 2, 37)); // read as UTC
    // Fatal when it fails, since the lines below index the children up to 4.
    ASSERT_EQ(file.root->children.size(), 5u);
    const CTask& about = *file.root->children[0];
    EXPECT_EQ(about.name, L"このファイルについて");
    // Line breaks at the end of a comment belong to the text and must not be trimmed by the
    // parser.
    EXPECT_EQ(about.comment.substr(about.comment.size() - 4), L"\r\n\r\n");
    const CTask& checklist = *file.root->children[2];
    EXPECT_TRUE(checklist.folder && checklist.open);
    EXPECT_EQ(checklist.ms, 1);
    ASSERT_EQ(checklist.children.size(), 3u);
    EXPECT_EQ(checklist.children[2]->name, L"3.不要なタスクの削除");
    const CTask& work = *file.root->children[4];
    EXPECT_EQ(work.name, L"仕事");
    ASSERT_EQ(work.children.size(), 1u);
    EXPECT_EQ(work.children[0]->priority, -1);
    EXPECT_EQ(work.children[0]->ms, 2);
    EXPECT_NE(about.comment.find(L"サンプルファイル"), std::wstring::npos);
    EXPECT_NE(file.root->children[1]->comment.find(L"\r\nhelp://main_faq.htm#ファイルの場所\r\n\r\n\r\n"),
              std::wstring::npos);
    for (const TaskPtr& t : file.root->children)
        EXPECT_TRUE(IsNullGuid(t->id)); // ids are given when it is opened
}

} // namespace

// ---- saves that survive kills and replaced files ------------------------------------------

namespace {

// Spreads n over three bytes, high byte first, so ids of one kind differ up to 0xFFFFFF: 700 is
// 0x2BC and gives 00 02 BC. The kind in front keeps the ids of two trees apart, and the fixed last
// byte keeps the id from being null.
GUID NumberedGuid(uint8_t kind, uint32_t n)
{
    uint8_t b[16] = {};
    b[0] = kind;
    b[1] = static_cast<uint8_t>(n >> 16);
    b[2] = static_cast<uint8_t>(n >> 8);
    b[3] = static_cast<uint8_t>(n);
    b[15] = 0x5A;
    return GuidFromBytes(b);
}

// A file node with `count` tasks named label + number, each with a comment,
// so that the file runs to about a megabyte.
TaskPtr LabelledTree(const std::wstring& label, uint8_t kind, uint32_t count)
{
    TaskPtr file = CTask::Create(nullptr, nullptr, TaskNodeKind::File);
    file->id = NumberedGuid(kind, 0);
    CTask* last = nullptr;
    for (uint32_t i = 1; i <= count; ++i) {
        TaskPtr t = CTask::Create(file.get(), last);
        t->id = NumberedGuid(kind, i);
        t->name = label + std::to_wstring(i);
        t->comment = std::wstring(300, static_cast<wchar_t>(L'a' + i % 26));
        // `t` ends here, yet the raw pointer stays good for the next round: Create has linked the
        // task into its parent, whose children hold it.
        last = t.get();
    }
    return file;
}

std::vector<std::string> FolderNames(const fs::path& folder)
{
    // Takes in every entry, folders and stray temporary files too. Sorted because a directory is
    // listed in no particular order and callers compare the whole list.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

size_t TemporaryCount(const fs::path& folder)
{
    // Leaves it to the library to say which names are temporary, so the test follows if the naming
    // changes.
    size_t n = 0;
    for (const auto& e : fs::directory_iterator(folder))
        if (vt::IsTemporaryFileName(e.path().filename().string()))
            ++n;
    return n;
}

// Stray temporary files as they look some minutes later.
void AgeTemporaries(const fs::path& folder)
{
    for (const auto& e : fs::directory_iterator(folder)) {
        if (!vt::IsTemporaryFileName(e.path().filename().string()))
            continue;
        struct timespec times[2];
        ::clock_gettime(CLOCK_REALTIME, &times[0]);
        // Ten minutes back, for access and modification time alike, so that the next save meets an
        // old leftover and not one that might still be in use.
        times[0].tv_sec -= 600;
        times[1] = times[0];
        ::utimensat(AT_FDCWD, e.path().c_str(), times, AT_SYMLINK_NOFOLLOW);
    }
}

// Writes in pieces with a pause after each, so that writing a file takes
// some milliseconds, and tells the descriptor each time a temporary file
// is created (a "t").
class SlowWrites : public vt::FileCalls {
public:
    // Borrows the descriptor and doesn't close it.
    explicit SlowWrites(int notify) : notify_(notify) {}
    int Open(const char* path, int flags, mode_t mode) override
    {
        const int fd = FileCalls::Open(path, flags, mode);
        // Tells only of opens that succeeded, and with the plain system call, so the notice itself
        // isn't slowed. On failure _exit ends the forked child at once, without running the exit
        // handlers it inherited from the test process.
        if (fd >= 0 && std::strstr(path, ".~vorn") && ::write(notify_, "t", 1) != 1)
            ::_exit(5);
        return fd;
    }
    ssize_t Write(int fd, const void* data, size_t size) override
    {
        // Hands on 65,536 bytes at most and returns the short count, as write may, so the caller
        // has to come back for the rest. A request of 200,000 bytes takes four calls, with a
        // moment for a kill after each.
        const ssize_t n = FileCalls::Write(fd, data, std::min<size_t>(size, 65536));
        ::usleep(300);
        return n;
    }

private:
    int notify_;
};

// Reads from the descriptor up to and including the byte `wanted`.
bool ReadUpTo(int fd, char wanted)
{
    // Reads single bytes so that nothing behind `wanted` is lost to the next call; other bytes
    // before it are dropped. False means the pipe ended, which needs every write end closed, the
    // caller's own included.
    char c = 0;
    while (::read(fd, &c, 1) == 1)
        if (c == wanted)
            return true;
    return false;
}

std::vector<std::wstring> TaskNames(const fs::path& path)
{
    std::vector<std::wstring> names;
    CTaskFile file;
    VornApp::FileHandle h = VornApp::CreateFileRetry(VornApp::kOpenExisting, VornApp::kFileAttributeNormal,
                                                     path.wstring(), VornApp::kGenericRead, false);
    // Any failure gives this one marker name, which the tables of expected tasks can list. A file
    // still held by another handle fails here too, so callers close theirs first.
    if (!h || !file.Load(path.wstring().c_str(), h))
        return {L"(unreadable)"};
    for (const TaskPtr& t : file.root->children)
        names.push_back(t->name);
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// A process killed at any moment of a save leaves at the path either the
// previous file or the new one, whole; through a symlink the link stays a
// link. The temporary file a kill leaves behind goes at a later save.
TEST_F(TaskFileIo, KilledSavesLeaveTheOldOrTheNewFileWhole)
{
    // Trees of different length, so that a file mixed from both, or cut short, equals neither.
    const TaskPtr alpha = LabelledTree(L"alpha", 1, 700);
    const TaskPtr beta = LabelledTree(L"beta", 2, 640);
    OpenFileInfo info;
    info.id = TestGuid(3);
    // A fixed seed repeats the same choices and delays in each run, though the exact moment of a
    // kill still depends on the system.
    std::mt19937 rng(20240601);
    for (const bool throughLink : {false, true}) {
        SCOPED_TRACE(throughLink ? "through a symlink" : "a regular file");
        TempFolder area;
        const fs::path real = area.path() / "real";
        fs::create_directory(real);
        const fs::path target = real / "plan.xhc5";
        const fs::path path = throughLink ? area.path() / "link.xhc5" : target;
        // A relative target, resolved from the folder of the link. It doesn't exist yet: the
        // kOpenAlways below creates the file through the link.
        if (throughLink)
            fs::create_symlink("real/plan.xhc5", path);

        // What a save of each tree writes (the clock stands still).
        auto saveOnce = [&](const TaskPtr& tree, VornApp::FileHandle& h) {
            // A new CTaskFile for each save, so no log entry or time carries over and a tree gives
            // the same bytes each time. The handle comes by reference because a save can make it
            // hold the new file.
            CTaskFile file;
            file.SetContent(tree, info);
            return file.Save(h, false, path.wstring().c_str());
        };
        std::string bytes[2];
        {
            VornApp::FileHandle h = VornApp::CreateFileRetry(VornApp::kOpenAlways, VornApp::kFileAttributeNormal,
                                                             path.wstring(), VornApp::kGenericRead |
                                                                                 VornApp::kGenericWrite,
                                                             false);
            ASSERT_TRUE(h);
            // The first pass notes the bytes of each tree, the second demands them again. Without
            // that, a whole file that merely differs from save to save would look torn later.
            for (int pass = 0; pass < 2; ++pass) {
                for (int which = 0; which < 2; ++which) {
                    ASSERT_TRUE(saveOnce(which ? beta : alpha, h));
                    const std::string saved = ReadAll(path);
                    if (pass == 1) {
                        ASSERT_EQ(saved, bytes[which]) << "saves of one tree differ";
                    }
                    bytes[which] = saved;
                }
            }
        }
        ASSERT_NE(bytes[0], bytes[1]);
        // 700 comments of 300 characters make 420,000 bytes in UTF-16 alone. A small file would be
        // written too quickly for a kill to land in the middle.
        ASSERT_GT(bytes[0].size(), 400000u);

        int killedMidWrite = 0;
        for (int round = 0; round < 30; ++round) {
            SCOPED_TRACE(round);
            int ready[2];
            ASSERT_EQ(::pipe(ready), 0);
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            // The child must never leave this block except by _exit or the kill, or it would run
            // the rest of the test a second time.
            if (child == 0) {
                // The hook is set after the fork, in the child's own memory, so the saves of the
                // parent stay at full speed.
                SlowWrites slow(ready[1]);
                vt::SetFileCallsForTests(&slow);
                VornApp::FileHandle h = VornApp::CreateFileRetry(
                    VornApp::kOpenExisting, VornApp::kFileAttributeNormal, path.wstring(),
                    VornApp::kGenericRead | VornApp::kGenericWrite, true);
                // Each way out has its own exit code, which shows up in the wait status printed
                // below; on Linux code 3 appears there as 768.
                if (!h)
                    ::_exit(2);
                // Saves alpha and beta in turn until killed. The "s" is sent once, after the first
                // save is complete.
                for (unsigned i = 0;; ++i) {
                    if (!saveOnce(i % 2 ? beta : alpha, h))
                        ::_exit(3);
                    if (i == 0 && ::write(ready[1], "s", 1) != 1)
                        ::_exit(4);
                }
            }
            ::close(ready[1]);
            // After the first complete save: mostly a moment while the next
            // one writes its temporary file, sometimes any moment.
            bool started = ReadUpTo(ready[0], 's');
            // True in three draws out of four. The "t" of the first save came before the "s" and
            // was read away with it, so this one belongs to a later save.
            if (started && rng() % 4 != 0)
                started = ReadUpTo(ready[0], 't');
            if (started)
                ::usleep(static_cast<useconds_t>(rng() % 5000));
            ::kill(child, SIGKILL);
            ::close(ready[0]);
            // Waiting comes before any check of the file: once the child is reaped, nothing more
            // can be written. `started` is checked only after that, so a failing round leaves no
            // child behind.
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(started) << "the saving process ended with " << status;
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

            const std::string now = ReadAll(path);
            EXPECT_TRUE(now == bytes[0] || now == bytes[1]) << "torn file of " << now.size() << " bytes";
            EXPECT_TRUE(fs::is_symlink(path) == throughLink);
            // At most the one save that was cut off left its temporary file;
            // those of earlier rounds went with the saves after them.
            const size_t strays = TemporaryCount(real);
            EXPECT_LE(strays, 1u);
            // Adds one for a round whose kill left a temporary file, the sign that it struck
            // during a write.
            killedMidWrite += strays > 0;
            AgeTemporaries(real);
        }
        // Guards the test itself: if all kills fell between writes, the checks for torn files
        // would have shown nothing.
        EXPECT_GT(killedMidWrite, 0) << "no kill came during a write";
        // One key for each pass, since a second value under the same key would replace the first
        // in the report.
        RecordProperty(throughLink ? "killedMidWriteLink" : "killedMidWrite", killedMidWrite);

        // The next save removes what the last kill left.
        VornApp::FileHandle h = VornApp::CreateFileRetry(VornApp::kOpenExisting, VornApp::kFileAttributeNormal,
                                                         path.wstring(), VornApp::kGenericRead |
                                                                             VornApp::kGenericWrite,
                                                         false);
        ASSERT_TRUE(h);
        ASSERT_TRUE(saveOnce(alpha, h));
        EXPECT_EQ(FolderNames(real), std::vector<std::string>{"plan.xhc5"});
        if (throughLink) {
            EXPECT_TRUE(fs::is_symlink(path));
            EXPECT_EQ(FolderNames(area.path()), (std::vector<std::string>{"link.xhc5", "real"}));
        }
        // Reads the real file, not the link, to show that the save went to the file behind it.
        EXPECT_EQ(ReadAll(target), bytes[0]);
    }
}

// Another program renames a new file over the open task file: the save never
// writes the stale handle, and what is at the path afterwards holds our
// tasks and theirs, or the save fails and the file at the path is untouched.
TEST_F(TaskFileIo, SaveOverAFileRenamedOverOursMergesOrFails)
{
    enum class Replacement { TaskFile, ReadOnlyTaskFile, TaskFileHeldByAnother, NotATaskFile, Removed };
    struct Case {
        const char* what;
        Replacement replacement;
        bool ok;
        // In sorted order, as TaskNames returns them.
        std::vector<std::wstring> tasks; // at the path afterwards
    } cases[] = {
        {"a task file", Replacement::TaskFile, true, {L"ours1", L"theirs1"}},
        {"a read-only task file", Replacement::ReadOnlyTaskFile, true, {L"ours1", L"theirs1"}},
        {"a task file that another program holds", Replacement::TaskFileHeldByAnother, false, {L"theirs1"}},
        {"no task file", Replacement::NotATaskFile, false, {L"(unreadable)"}},
        {"nothing (the file was removed)", Replacement::Removed, true, {L"ours1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder area;
        const fs::path path = area.path() / "plan.xhc5";
        const fs::path incoming = area.path() / "incoming.xhc5";
        const auto rw = VornApp::kGenericRead | VornApp::kGenericWrite;

        // Our file, open and saved once.
        CTaskFile ours;
        OpenFileInfo info;
        info.id = TestGuid(3);
        ours.SetContent(LabelledTree(L"ours", 1, 1), info);
        VornApp::FileHandle h =
            VornApp::CreateFileRetry(VornApp::kCreateAlways, VornApp::kFileAttributeNormal, path.wstring(), rw, false);
        ASSERT_TRUE(h);
        ASSERT_TRUE(ours.Save(h, false, path.wstring().c_str()));

        // A minute later another copy arrives under another name and is
        // renamed over ours.
        clock.Advance(60000);
        if (c.replacement == Replacement::NotATaskFile) {
            WriteAll(incoming, "not a task file at all");
        } else if (c.replacement != Replacement::Removed) {
            CTaskFile theirs;
            // The same record and so the same file id as ours: this stands for another copy of our
            // file, with other tasks in it.
            theirs.SetContent(LabelledTree(L"theirs", 2, 1), info);
            // Closes at the end of this block, before the rename. Left open, it would hold the
            // file and turn each case into the one held by another program.
            VornApp::FileHandle th = VornApp::CreateFileRetry(VornApp::kCreateAlways, VornApp::kFileAttributeNormal,
                                                              incoming.wstring(), rw, false);
            ASSERT_TRUE(th);
            ASSERT_TRUE(theirs.Save(th, false, incoming.wstring().c_str()));
            // Permissions go after the save, which needs to write. The rename still works, because
            // it depends on the rights to the folder and not on those of the file.
            if (c.replacement == Replacement::ReadOnlyTaskFile)
                fs::permissions(incoming, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        }
        if (c.replacement == Replacement::Removed)
            fs::remove(path);
        else
            fs::rename(incoming, path);
        VornApp::FileHandle other;
        if (c.replacement == Replacement::TaskFileHeldByAnother) {
            other = VornApp::CreateFileRetry(VornApp::kOpenExisting, VornApp::kFileAttributeNormal, path.wstring(),
                                             VornApp::kGenericRead, false);
            ASSERT_TRUE(other);
        }
        const std::string before = fs::exists(path) ? ReadAll(path) : std::string();
        // A copy taken before the save, to show that a failed one puts log and time back.
        const OpenFileInfo recordBefore = ours.file_info;

        // In the first case our save was at 21:00, theirs at 21:01, and this one comes at 21:02.
        // The clock isn't set back, so later cases start two minutes further on each.
        clock.Advance(60000);
        // `h` still refers to our old file, which no longer has a name at the path. Writing there
        // would succeed and be lost, so Save has to compare handle and path first.
        const bool saved = ours.Save(h, false, path.wstring().c_str());
        EXPECT_EQ(saved, c.ok);
        // Closed before the checks, so that a refused open below is due to `h` alone and TaskNames
        // can read the file.
        other.Close();
        if (c.ok) {
            // The handle holds the file at the path now, for this process alone.
            struct stat byHandle {}, byPath {};
            ASSERT_EQ(::fstat(h.Fd(), &byHandle), 0);
            ASSERT_EQ(::stat(path.c_str(), &byPath), 0);
            // The same inode means the save moved the caller's handle from the old file to the new
            // one.
            EXPECT_EQ(byHandle.st_ino, byPath.st_ino);
            EXPECT_FALSE(VornApp::CreateFileRetry(VornApp::kOpenExisting, VornApp::kFileAttributeNormal,
                                                  path.wstring(), VornApp::kGenericRead, false));
            vt::buffer merged;
            // The merge also reaches the tree in memory: what `ours` holds now serializes to just
            // the bytes in the file.
            ASSERT_TRUE(ours.Serialize(merged));
            EXPECT_EQ(ReadAll(path), merged.to_string());
            h.Close();
        } else {
            // A file held by another program and one that is no task file give the same error,
            // since neither can be read for merging.
            EXPECT_EQ(ours.last_error, TaskFileError::ReplacedUnreadable);
            EXPECT_EQ(ReadAll(path), before);
            EXPECT_EQ(ours.file_info.access_log.size(), recordBefore.access_log.size());
            EXPECT_EQ(ours.file_info.mt, recordBefore.mt);
            h.Close();
        }
        EXPECT_EQ(TaskNames(path), c.tasks);
        // Neither the incoming name nor a temporary file is left, whether the save succeeded or
        // failed.
        EXPECT_EQ(FolderNames(area.path()), std::vector<std::string>{"plan.xhc5"});
    }
}
