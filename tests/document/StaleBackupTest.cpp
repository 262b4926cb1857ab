// The temporary backups "<title>~xxxx.xhc5" that saves killed half-way leave
// behind are removed at the next open or save of the file; a backup whose
// save still runs, every backup of a file that is not whole, and the user's
// own files of a backup's name, stay.
#include "DocumentTestSupport.h"
#include "TaskFileWriting.h"

#include "foundation/io/FileApi.h"
#include "foundation/text/Unicode.h"
#include "model/BackupOwner.h"
#include "model/TaskFile.h"

#include <csignal>
#include <filesystem>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using testsupport::WriteTaskFile;

// The names in the folder, sorted.
std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Kills the process at its first write into a backup's record (a file whose
// name holds ".owner").
class KillWritingTheRecord : public vt::FileCalls {
public:
    int Open(const char* path, int flags, mode_t mode) override
    {
        const int fd = vt::FileCalls::Open(path, flags, mode);
        if (fd >= 0 && std::string(path).find(".owner") != std::string::npos)
            record_ = fd;
        return fd;
    }
    ssize_t Write(int fd, const void* data, size_t size) override
    {
        if (fd == record_)
            ::raise(SIGKILL);
        return vt::FileCalls::Write(fd, data, size);
    }

private:
    int record_ = -1;
};

// Kills the process as soon as a backup's record is in place under its name.
class KillOnceRecorded : public vt::FileCalls {
public:
    int Rename(const char* from, const char* to, bool noReplace) override
    {
        const int result = vt::FileCalls::Rename(from, to, noReplace);
        if (result == 0 && std::string(to).ends_with(".owner"))
            ::raise(SIGKILL);
        return result;
    }
};

class StaleBackupTest : public VornDocTest {
protected:
    void SetUp() override
    {
        VornDocTest::SetUp();
        VornApp::SetSleepForTests([](uint32_t) {});
        path_ = dir_.wfile("plan.xhc5");
        WriteTaskFile(path_, {L"a", L"b"});
    }
    void TearDown() override
    {
        CTaskFile::SetBackupRandomForTests(nullptr);
        VornApp::SetSleepForTests(nullptr);
        VornDocTest::TearDown();
    }

    // A save in another process that is killed once its backup is made: the
    // backup's name.
    std::string KilledSaveBackup(uint32_t suffix)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return {};
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(ready[0]);
            CTaskFile::SetBackupRandomForTests([suffix]() { return suffix; });
            CTaskFile file;
            const bool made = file.MakeBackup(path_.c_str());
            const std::string name = made ? Utf8FromWide(file.backup_path) : std::string();
            (void)!::write(ready[1], name.data(), name.size());
            ::close(ready[1]);
            // Killed in the middle of the save.
            ::raise(SIGKILL);
            ::_exit(1);
        }
        ::close(ready[1]);
        std::string name;
        char buf[512];
        ssize_t got;
        while ((got = ::read(ready[0], buf, sizeof buf)) > 0)
            name.append(buf, static_cast<size_t>(got));
        ::close(ready[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status));
        return std::filesystem::path(name).filename().string();
    }

    // A save in another process with these file calls, killed by them or,
    // at the latest, once its backup is made.
    void KillASave(uint32_t suffix, vt::FileCalls* calls)
    {
        const pid_t child = ::fork();
        if (child == 0) {
            CTaskFile::SetBackupRandomForTests([suffix]() { return suffix; });
            vt::SetFileCallsForTests(calls);
            CTaskFile file;
            file.MakeBackup(path_.c_str());
            ::raise(SIGKILL);
            ::_exit(1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status));
    }

    testsupport::TempDir dir_;
    std::wstring path_;
};

TEST_F(StaleBackupTest, AKilledSavesBackupGoesAtTheNextOpenALiveSavesStays)
{
    const std::string killed = KilledSaveBackup(0x1a2b);
    ASSERT_EQ(killed, "plan~1a2b.xhc5");
    ASSERT_TRUE(std::filesystem::exists(dir_.file(killed)));
    ASSERT_TRUE(std::filesystem::exists(dir_.file(".plan~1a2b.xhc5.owner")));
    EXPECT_EQ(GetBackupOwnerState(dir_.wfile(killed), path_), BackupOwnerState::Gone);

    // A save of this process that is still running.
    CTaskFile::SetBackupRandomForTests([]() { return 0x3c4du; });
    CTaskFile live;
    ASSERT_TRUE(live.MakeBackup(path_.c_str()));
    ASSERT_EQ(live.backup_path, dir_.wfile("plan~3c4d.xhc5"));
    EXPECT_EQ(GetBackupOwnerState(live.backup_path, path_), BackupOwnerState::Live);
    // Files that only look alike, and a fresh backup nobody claims.
    testsupport::WriteFile(dir_.file("plan~12345.xhc5"), "x");
    testsupport::WriteFile(dir_.file("other~1a2b.xhc5"), "x");
    testsupport::WriteFile(dir_.file("plan~beef.xhc5"), "x");

    ASSERT_TRUE(doc_->OnOpenDocument(path_));
    EXPECT_EQ(Names(dir_.path()), (std::vector<std::string>{".plan~3c4d.xhc5.owner", "other~1a2b.xhc5",
                                                             "plan.xhc5", "plan~12345.xhc5", "plan~3c4d.xhc5",
                                                             "plan~beef.xhc5"}));
    // The live save ends: its backup and record go with it.
    live.DeleteBackup(true);
    EXPECT_EQ(Names(dir_.path()), (std::vector<std::string>{"other~1a2b.xhc5", "plan.xhc5", "plan~12345.xhc5",
                                                             "plan~beef.xhc5"}));
}

TEST_F(StaleBackupTest, AKilledSavesBackupGoesAtTheNextSave)
{
    ASSERT_TRUE(doc_->OnOpenDocument(path_));
    CTask* file = doc_->current_file;
    const std::string killed = KilledSaveBackup(0x0042);
    ASSERT_EQ(killed, "plan~0042.xhc5");
    CTaskFile::SetBackupRandomForTests([]() { return 0x0043u; });
    Rename(file->children.at(0).get(), L"a2");
    ASSERT_TRUE(doc_->SaveDocument(file, L""));
    EXPECT_EQ(Names(dir_.path()), std::vector<std::string>{"plan.xhc5"});
}

TEST_F(StaleBackupTest, ABackupStaysWhileTheFileIsNotWhole)
{
    const std::string killed = KilledSaveBackup(0x0777);
    ASSERT_FALSE(killed.empty());
    EXPECT_EQ(RemoveStaleBackups(path_, []() { return false; }).backups, 0);
    EXPECT_TRUE(std::filesystem::exists(dir_.file(killed)));
    // Asked only when there is something to remove.
    int asked = 0;
    EXPECT_EQ(RemoveStaleBackups(path_,
                                 [&asked]() {
                                     ++asked;
                                     return true;
                                 }).backups,
              1);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(RemoveStaleBackups(path_,
                                 [&asked]() {
                                     ++asked;
                                     return true;
                                 }).backups,
              0);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Names(dir_.path()), std::vector<std::string>{"plan.xhc5"});
}

// A save killed while it writes its backup's record has made no backup yet
// and leaves no record, not even an empty one (only the writer's temporary
// file, which a later save's clean-up takes).
TEST_F(StaleBackupTest, ASaveKilledWritingTheRecordLeavesNoRecordAndNoBackup)
{
    KillWritingTheRecord calls;
    KillASave(0x1e1e, &calls);
    EXPECT_FALSE(std::filesystem::exists(dir_.file("plan~1e1e.xhc5")));
    EXPECT_FALSE(std::filesystem::exists(dir_.file(".plan~1e1e.xhc5.owner")));
    ASSERT_TRUE(doc_->OnOpenDocument(path_));
    for (const std::string& name : Names(dir_.path()))
        EXPECT_TRUE(name == "plan.xhc5" || vt::IsTemporaryFileName(name)) << name;
}

// The record comes before the backup: a save killed between the two leaves
// the record alone, naming the backup it was to make; the next open removes
// it. Killed once the backup is made, both go.
TEST_F(StaleBackupTest, ASaveKilledBetweenItsRecordAndItsBackupLeavesTheRecordAlone)
{
    KillOnceRecorded calls;
    KillASave(0x2e2e, &calls);
    EXPECT_FALSE(std::filesystem::exists(dir_.file("plan~2e2e.xhc5"))) << "no backup before its record";
    ASSERT_TRUE(std::filesystem::exists(dir_.file(".plan~2e2e.xhc5.owner")));
    const std::string record = testsupport::ReadFile(dir_.file(".plan~2e2e.xhc5.owner"));
    EXPECT_NE(record.find("\nbackup plan~2e2e.xhc5\n"), std::string::npos) << record;
    struct stat file {};
    ASSERT_EQ(::stat(dir_.file("plan.xhc5").c_str(), &file), 0);
    EXPECT_NE(record.find("\ninode " + std::to_string(file.st_ino) + "\n"), std::string::npos)
        << "it names the second name of the file the backup will be";
    KillASave(0x3e3e, nullptr);
    ASSERT_TRUE(std::filesystem::exists(dir_.file("plan~3e3e.xhc5")));

    ASSERT_TRUE(doc_->OnOpenDocument(path_));
    EXPECT_EQ(Names(dir_.path()), std::vector<std::string>{"plan.xhc5"});
}

// The user copies the file under a backup's name, opens the copy, adds a
// task and saves it, then saves the file once more: a day later an open of
// the file leaves the copy with its task.
TEST_F(StaleBackupTest, TheUsersCopyOfABackupsNameStaysWithItsTask)
{
    std::filesystem::copy_file(dir_.file("plan.xhc5"), dir_.file("plan~0701.xhc5"));
    const std::wstring copyPath = dir_.wfile("plan~0701.xhc5");
    ASSERT_TRUE(doc_->OnOpenDocument(copyPath));
    CTask* copy = doc_->current_file;
    doc_->NoteTaskChange(copy);
    AddTask(copy, L"july-only-task");
    ASSERT_TRUE(doc_->CommitTaskChange());
    ASSERT_TRUE(doc_->SaveDocument(copy, L""));
    ASSERT_TRUE(doc_->OnOpenDocument(path_));
    CTask* plan = doc_->current_file;
    ASSERT_NE(plan, copy);
    Rename(plan->children.at(0).get(), L"a2");
    ASSERT_TRUE(doc_->SaveDocument(plan, L""));
    ASSERT_TRUE(std::filesystem::exists(dir_.file("plan~0701.xhc5")));

    // A day later (two, to be sure) the file opens again.
    clock_.Set((static_cast<int64_t>(::time(nullptr)) + 2 * 24 * 3600) * 1000);
    doc_ = std::make_unique<CVornDoc>();
    host_.boxes.clear();
    ASSERT_TRUE(doc_->OnOpenDocument(path_));
    ASSERT_TRUE(std::filesystem::exists(dir_.file("plan~0701.xhc5"))) << "the user's copy stays";
    CTaskFile kept;
    ASSERT_TRUE(testsupport::ReadTaskFile(copyPath, kept));
    const std::vector<std::wstring> names = testsupport::TaskNames(kept.root.get());
    EXPECT_NE(std::find(names.begin(), names.end(), L"july-only-task"), names.end());
    EXPECT_TRUE(host_.boxes.empty()) << "the clean-up is quiet";
}

} // namespace
