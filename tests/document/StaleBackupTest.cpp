// The temporary backups "<title>~xxxx.xhc5" that saves killed half-way leave
// behind are removed at the next open or save of the file; a backup whose
// save still runs, and every backup of a file that is not whole, stay.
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

} // namespace
