#include "model/TaskFile.h"

#include "foundation/app/Resources.h"
#include "foundation/text/Unicode.h"

#include "TaskFileSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& p, const std::string& bytes)
{
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

struct TaskFileIo : TaskFileFixture {
    TempFolder folder;
    fs::path plan = folder.path() / "plan.xhc5";

    TaskPtr SmallTree()
    {
        TaskPtr file = CTask::Create(nullptr, nullptr, TaskNodeKind::File);
        file->id = TestGuid(1);
        TaskPtr t = CTask::Create(file.get());
        t->id = TestGuid(2);
        t->name = L"t";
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
        VornApp::FileHandle h = Open(VornApp::kCreateAlways, VornApp::kGenericRead | VornApp::kGenericWrite);
        ASSERT_TRUE(h.IsValid());
        ASSERT_TRUE(out.Save(h, false, plan.wstring().c_str()));
        // The handle still holds the file for this process alone.
        VornApp::FileHandle other = Open(VornApp::kOpenExisting, VornApp::kGenericRead);
        EXPECT_FALSE(other.IsValid());
    }
    const std::string bytes = ReadAll(plan);
    EXPECT_EQ(bytes, out.content.to_string());
    EXPECT_EQ(out.file_info.size, bytes.size());
    AccessLogEntry own;
    EXPECT_TRUE(out.file_info.GetOwnLog(own)); // this installation's entry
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
    EXPECT_EQ(in.root->name, L"plan");
    EXPECT_EQ(in.root->children[0]->name, L"t");
    EXPECT_EQ(in.file_info.id, TestGuid(3));
    EXPECT_EQ(in.file_info.size, bytes.size());
}

TEST_F(TaskFileIo, SaveAsCopyRenewsTheIdentityClampsAndDropsOwners)
{
    CTaskFile out;
    OpenFileInfo info;
    info.id = TestGuid(3);
    info.deletions[TestGuid(9)] = DateValue::FromDateTime(2031, 1, 1, 0, 0, 0);
    out.SetContent(SmallTree(), info);
    VornApp::FileHandle h = Open(VornApp::kCreateAlways, VornApp::kGenericRead | VornApp::kGenericWrite);
    ASSERT_TRUE(out.Save(h, true, plan.wstring().c_str()));
    EXPECT_NE(out.file_info.id, TestGuid(3));
    EXPECT_EQ(out.file_info.mid, host.installation_id);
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
    EXPECT_FALSE(out.Save(h, true, nullptr));
    EXPECT_EQ(out.last_error, TaskFileError::WriteFailed);
    EXPECT_EQ(out.file_info.id, TestGuid(3));
    EXPECT_TRUE(out.file_info.access_log.empty());
    EXPECT_EQ(ReadAll(plan), "old contents of the file");

    VornApp::FileHandle closed;
    EXPECT_FALSE(out.Save(closed, false, nullptr));
    EXPECT_EQ(out.last_error, TaskFileError::NoHandle);
    EXPECT_FALSE(out.Load(nullptr, closed));
}

TEST_F(TaskFileIo, InPlaceSaveWithoutPathCutsTheOldTail)
{
    WriteAll(plan, std::string(100000, 'x'));
    CTaskFile out;
    OpenFileInfo info;
    out.SetContent(SmallTree(), info);
    VornApp::FileHandle h = Open(VornApp::kOpenExisting, VornApp::kGenericRead | VornApp::kGenericWrite);
    ASSERT_TRUE(out.Save(h, false, nullptr));
    EXPECT_EQ(ReadAll(plan), out.content.to_string());
}

TEST_F(TaskFileIo, FilesOfAGigabyteAreRefused)
{
    {
        int fd = ::open(plan.c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, off_t(kMaxTaskFileBytes)), 0); // sparse
        ::close(fd);
    }
    CTaskFile in;
    VornApp::FileHandle h = Open(VornApp::kOpenExisting, VornApp::kGenericRead);
    EXPECT_FALSE(in.Load(plan.wstring().c_str(), h));
    EXPECT_EQ(in.last_error, TaskFileError::TooLarge);
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(TaskFileIo, BackupNamesAndNeverOverwriting)
{
    std::vector<uint32_t> draws = {0x1234, 0x1234, 0xFFFF + 0x55};
    size_t next = 0;
    std::vector<uint32_t> sleeps;
    CTaskFile::SetBackupHooksForTests([&] { return draws[std::min(next++, draws.size() - 1)]; },
                                      [&](uint32_t ms) { sleeps.push_back(ms); });
    CTaskFile file;
    file.backup_path = L"kept";
    EXPECT_TRUE(file.MakeBackup(plan.wstring().c_str())); // no file yet
    EXPECT_EQ(file.backup_path, L"kept");
    EXPECT_FALSE(file.MakeBackup(nullptr));

    WriteAll(plan, "plan bytes");
    WriteAll(folder.path() / "plan~1234.xhc5", "someone else's");
    file.backup_path.clear();
    ASSERT_TRUE(file.MakeBackup(plan.wstring().c_str()));
    // 0x1234 exists twice; 0x10054 % 65535 = 0x55.
    EXPECT_EQ(file.backup_path, (folder.path() / "plan~0055.xhc5").wstring());
    EXPECT_EQ(sleeps, (std::vector<uint32_t>{500, 500}));
    EXPECT_EQ(ReadAll(folder.path() / "plan~1234.xhc5"), "someone else's");
    EXPECT_EQ(ReadAll(folder.path() / "plan~0055.xhc5"), "plan bytes");

    file.DeleteBackup(false);
    EXPECT_TRUE(file.backup_path.empty());
    EXPECT_TRUE(fs::exists(folder.path() / "plan~0055.xhc5"));
    file.DeleteBackup(true); // nothing to forget
    EXPECT_TRUE(fs::exists(folder.path() / "plan~0055.xhc5"));

    // A file without extension keeps its title; the backup is ".xhc5".
    fs::path recycler = folder.path() / "recycler";
    WriteAll(recycler, "bin");
    next = 2;
    ASSERT_TRUE(file.MakeBackup(recycler.wstring().c_str()));
    EXPECT_EQ(file.backup_path, (folder.path() / "recycler~0055.xhc5").wstring());
    file.DeleteBackup(true);
    EXPECT_FALSE(fs::exists(folder.path() / "recycler~0055.xhc5"));

    // Ten failed attempts give up.
    draws = {0x1234};
    next = 0;
    sleeps.clear();
    EXPECT_FALSE(file.MakeBackup(plan.wstring().c_str()));
    EXPECT_EQ(sleeps.size(), 10u);
    EXPECT_TRUE(file.backup_path.empty());
    CTaskFile::SetBackupHooksForTests(nullptr, nullptr);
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
    file.path = L"/data/予定.xhc5";
    ASSERT_TRUE(file.Parse(bytes));
    EXPECT_EQ(file.format_version, 13000);
    EXPECT_EQ(file.root->name, L"予定");
    EXPECT_EQ(file.file_info.name, L"予定");
    EXPECT_EQ(file.file_info.ct, DateValue::FromDateTime(2010, 3, 17, 21, 2, 37)); // read as UTC
    ASSERT_EQ(file.root->children.size(), 5u);
    const CTask& about = *file.root->children[0];
    EXPECT_EQ(about.name, L"このファイルについて");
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
