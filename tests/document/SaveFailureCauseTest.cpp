// A save the system refuses (no permission, a full disk) fails at once with
// one box that names the cause. The refusals come from the file API's
// injectable calls: the tests may run as root, where permission bits do not
// stop a write.
#include "DocumentTestSupport.h"
#include "RefusingFileCalls.h"
#include "TaskFileWriting.h"

#include "foundation/io/FileApi.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <vector>

namespace {

class SaveFailureCauseTest : public VornDocTest {
protected:
    void SetUp() override
    {
        VornDocTest::SetUp();
        path_ = dir_.wfile("plan.xhc5");
        testsupport::WriteTaskFile(path_, {L"a"});
        ASSERT_TRUE(doc_->OnOpenDocument(path_));
        file_ = doc_->current_file;
        calls_.folder = dir_.path();
    }
    void TearDown() override
    {
        vt::SetFileCallsForTests(nullptr);
        VornDocTest::TearDown();
    }

    testsupport::TempDir dir_;
    std::wstring path_;
    CTask* file_ = nullptr;
    RefusingCalls calls_;
};

} // namespace

TEST_F(SaveFailureCauseTest, RefusedSaveAnswersAtOnceWithOneBoxNamingTheCause)
{
    struct Case {
        const char* story;
        int open_error;
        int write_error;
        const wchar_t* cause;
    };
    const Case cases[] = {
        {"no write permission", EACCES, 0, L"この場所への書き込みの権限がありません。"},
        {"read-only file system", EROFS, 0, L"読み取り専用の場所には保存できません。"},
        {"disk full", 0, ENOSPC, L"ディスクの空き容量が不足しています。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.story);
        const std::string before = testsupport::ReadFile(NativePath(path_));
        doc_->NoteTaskChange(file_->children.front().get());
        file_->children.front()->name = L"changed";
        ASSERT_TRUE(doc_->CommitTaskChange());
        host_.boxes.clear();
        calls_.open_error = c.open_error;
        calls_.write_error = c.write_error;
        vt::SetFileCallsForTests(&calls_);
        // Every wait between tries of a file operation, as the program would
        // sleep it.
        std::vector<uint32_t> waits;
        VornApp::SetSleepForTests([&waits](uint32_t ms) { waits.push_back(ms); });
        doc_->OnFileSave();
        VornApp::SetSleepForTests(nullptr);
        vt::SetFileCallsForTests(nullptr);
        // At once: no try is repeated after a wait (bench/RefusedSaveBench
        // measures how long the refusal takes).
        EXPECT_TRUE(waits.empty()) << waits.size() << " waits, the first of " << waits.front() << " ms";
        ASSERT_EQ(host_.boxes.size(), 1u);
        EXPECT_EQ(host_.boxes[0].caption, L"ファイルの保存に失敗");
        EXPECT_NE(host_.boxes[0].text.find(L"ファイルの保存が正しく完了しませんでした。"), std::wstring::npos);
        EXPECT_NE(host_.boxes[0].text.find(c.cause), std::wstring::npos) << Utf8FromWide(host_.boxes[0].text);
        EXPECT_TRUE(host_.suggested_paths.empty()) << "no Save As instead";
        EXPECT_EQ(testsupport::ReadFile(NativePath(path_)), before);
    }
    // Once the system lets it, the save goes through.
    host_.boxes.clear();
    doc_->OnFileSave();
    EXPECT_TRUE(host_.boxes.empty());
}
