// The numbered backups when the disk refuses a step: the rotation stops and
// says so, no generation is written over and no partial copy stays, and the
// save that asked for it reports the missing backup and goes on.
#include "DocumentTestSupport.h"
#include "TaskFileWriting.h"

#include "foundation/io/FileApi.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include <sys/stat.h>
#include <utime.h>

namespace {

using testsupport::WriteTaskFile;

bool EndsWith(const char* text, const std::string& end)
{
    const std::string s = text;
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// Refuses the removal, the rename or the write whose target ends as armed.
class RefusingCalls : public vt::FileCalls {
public:
    std::string refuse_unlink; // path end
    std::string refuse_rename; // end of the new name
    bool refuse_writes = false;

    int Unlink(const char* path) override
    {
        if (!refuse_unlink.empty() && EndsWith(path, refuse_unlink)) {
            errno = EACCES;
            return -1;
        }
        return vt::FileCalls::Unlink(path);
    }
    int Rename(const char* from, const char* to, bool noReplace) override
    {
        if (!refuse_rename.empty() && EndsWith(to, refuse_rename)) {
            errno = EACCES;
            return -1;
        }
        return vt::FileCalls::Rename(from, to, noReplace);
    }
    ssize_t Write(int fd, const void* data, size_t size) override
    {
        if (refuse_writes) {
            errno = ENOSPC;
            return -1;
        }
        return vt::FileCalls::Write(fd, data, size);
    }
};

class BackupRotationFaultsTest : public VornDocTest {
protected:
    void SetUp() override
    {
        VornDocTest::SetUp();
        VornApp::SetSleepForTests([](uint32_t) {});
        path_ = dir_.wfile("plan.xhc5");
    }
    void TearDown() override
    {
        vt::SetFileCallsForTests(nullptr);
        VornApp::SetSleepForTests(nullptr);
        VornDocTest::TearDown();
    }
    std::string Gen(int k) const { return dir_.file("plan.bk" + std::to_string(k)); }
    // Writes the file with the modification time `daysAgo` days before the clock.
    void WriteDated(const std::string& native, const std::string& bytes, int daysAgo)
    {
        testsupport::WriteFile(native, bytes);
        const time_t when = static_cast<time_t>(clock_.NowUnixMs() / 1000) - daysAgo * 86400;
        struct utimbuf times {when, when};
        ::utime(native.c_str(), &times);
    }
    // The names in the folder, sorted (temporary files included).
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string Contents(const std::string& native) const
    {
        return testsupport::Exists(native) ? testsupport::ReadFile(native) : std::string("(none)");
    }

    testsupport::TempDir dir_;
    std::wstring path_;
    RefusingCalls calls_;
};

TEST_F(BackupRotationFaultsTest, ARefusedStepStopsTheRotationAndLeavesNoPartialCopy)
{
    struct Case {
        const char* name;
        std::string unlink;
        std::string rename;
        bool writes;
        int count;
        // The generations 1..3 afterwards; "(none)" for a missing one.
        const char* bk1;
        const char* bk2;
        const char* bk3;
    } cases[] = {
        // The oldest generation cannot go: nothing moves.
        {"oldest stays", ".bk3", "", false, 3, "yesterday", "two days", "three days"},
        // The second cannot move up: generation 1 is not written over.
        {"shift refused", "", ".bk3", false, 3, "yesterday", "two days", "(none)"},
        {"last shift refused", "", ".bk2", false, 3, "yesterday", "(none)", "two days"},
        // The copy cannot be written: the shift is done, no half copy.
        {"copy refused", "", "", true, 3, "(none)", "yesterday", "two days"},
        // A negative count removes the generation of its own number ("bk-3")
        // and copies without shifting.
        {"negative count, removal refused", ".bk-3", "", false, -3, "yesterday", "two days", "three days"},
        {"negative count, copy refused", "", "", true, -3, "yesterday", "two days", "three days"},
    };
    const std::string native = NativePath(path_);
    for (const Case& c : cases) {
        WriteDated(native, "today", 0);
        WriteDated(Gen(1), "yesterday", 1);
        WriteDated(Gen(2), "two days", 2);
        WriteDated(Gen(3), "three days", 3);
        calls_.refuse_unlink = c.unlink;
        calls_.refuse_rename = c.rename;
        calls_.refuse_writes = c.writes;
        vt::SetFileCallsForTests(&calls_);
        EXPECT_FALSE(CVornDoc::RotateBackups(path_, c.count)) << c.name;
        vt::SetFileCallsForTests(nullptr);
        EXPECT_EQ(Contents(Gen(1)), c.bk1) << c.name;
        EXPECT_EQ(Contents(Gen(2)), c.bk2) << c.name;
        EXPECT_EQ(Contents(Gen(3)), c.bk3) << c.name;
        EXPECT_EQ(Contents(native), "today") << c.name;
        for (const std::string& name : Names())
            EXPECT_FALSE(vt::IsTemporaryFileName(name)) << c.name << ": " << name;
        for (int k = 1; k <= 3; ++k)
            ::unlink(Gen(k).c_str());
    }
    // Nothing refused: the rotation reports success.
    WriteDated(native, "today", 0);
    WriteDated(Gen(1), "yesterday", 1);
    EXPECT_TRUE(CVornDoc::RotateBackups(path_, 3));
    EXPECT_EQ(Contents(Gen(1)), "today");
    EXPECT_EQ(Contents(Gen(2)), "yesterday");
}

TEST_F(BackupRotationFaultsTest, TheSaveReportsAMissingBackupAndGoesOn)
{
    app_.GetProfile().SetString(L"File", L"Backup", L"2");
    WriteTaskFile(path_, {L"a"});
    const std::string native = NativePath(path_);
    // The file was last written yesterday, so this save makes the day's backup.
    const time_t yesterday = static_cast<time_t>(clock_.NowUnixMs() / 1000) - 86400;
    struct utimbuf times {yesterday, yesterday};
    ::utime(native.c_str(), &times);
    WriteDated(Gen(1), "two days", 2);
    ASSERT_TRUE(doc_->OnOpenDocument(path_));
    const std::string before = testsupport::ReadFile(native);
    CTask* file = doc_->current_file;
    ASSERT_NE(file, nullptr);
    Rename(file->children.at(0).get(), L"a2");

    calls_.refuse_rename = ".bk2";
    vt::SetFileCallsForTests(&calls_);
    host_.boxes.clear();
    EXPECT_TRUE(doc_->SaveDocument(file, L""));
    vt::SetFileCallsForTests(nullptr);
    ASSERT_EQ(host_.boxes.size(), 1u);
    EXPECT_EQ(host_.boxes[0].caption, L"Vorn.5 Professional");
    EXPECT_NE(host_.boxes[0].text.find(L"バックアップファイルの作成ができませんでした。"), std::wstring::npos);
    EXPECT_NE(host_.boxes[0].text.find(L"\n(" + path_ + L")"), std::wstring::npos);
    // The older generation was not written over, and the file is saved.
    EXPECT_EQ(Contents(Gen(1)), "two days");
    EXPECT_NE(testsupport::ReadFile(native), before);
    CTaskFile saved;
    ASSERT_TRUE(testsupport::ReadTaskFile(path_, saved));
    EXPECT_EQ(testsupport::TaskNames(saved.GetRoot().get()), std::vector<std::wstring>{L"a2"});
}

} // namespace
