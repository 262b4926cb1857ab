// The change notice of opening a file: the document tells the windows once,
// with the opened file, when a file opened, and not at all when the open
// opened nothing (it changed nothing then); the start-up's opens leave it
// to the start-up's end.
#include "tests/document/DocChangeSupport.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/document/TaskFileWriting.h"

#include <sys/stat.h>

namespace {

// Fixture for counting the notices of an open. Each test gets its own document and temporary
// folder, and TearDown puts back the two settings that live outside the fixture, so that no later
// test inherits them.
class OpenNoticeTest : public VornDocTest {
protected:
    void SetUp() override
    {
        VornDocTest::SetUp();
        // A wait in the code under test returns at once, so opens that fail do not slow the run.
        VornApp::SetSleepForTests([](uint32_t) {});
    }
    void TearDown() override
    {
        folders::SetOneTimeFolder(L"");
        VornApp::SetSleepForTests(nullptr);
        VornDocTest::TearDown();
    }
    testsupport::TempDir dir_;
};

} // namespace

TEST_F(OpenNoticeTest, AnOpenedFileIsAnnouncedOnceWithItsNode)
{
    // Both rounds open into the same document, so each needs a file name of its own: a path opened
    // before would count as already open and give 0 notices instead of 1.
    for (const bool mainWindow : {false, true}) {
        SCOPED_TRACE(mainWindow ? "with the main window" : "without");
        host_.main_window = mainWindow;
        const std::wstring path = dir_.wfile(mainWindow ? "shown.xhc5" : "plan.xhc5");
        testsupport::WriteTaskFile(path, {L"a"});
        host_.notices.clear();
        ASSERT_TRUE(doc_->OnOpenDocument(path));
        ASSERT_EQ(host_.notices.size(), 1u);
        EXPECT_EQ(host_.notices[0].kind, DocChangeKind::Tasks);
        EXPECT_EQ(host_.notices[0].sender, nullptr);
    }
    // Created only after the loop, so the first two opens are not in its list and changes[0]
    // belongs to the third file.
    DocChangeRecorder recorder;
    const std::wstring path = dir_.wfile("third.xhc5");
    testsupport::WriteTaskFile(path, {L"b"});
    ASSERT_TRUE(doc_->OnOpenDocument(path));
    ASSERT_EQ(recorder.changes.size(), 1u);
    EXPECT_EQ(recorder.changes[0].file, doc_->FindFileByPath(path));
    EXPECT_EQ(recorder.changes[0].task, nullptr);
}

TEST_F(OpenNoticeTest, AnOpenThatOpensNothingAnnouncesNothing)
{
    const std::wstring open = dir_.wfile("open.xhc5");
    testsupport::WriteTaskFile(open, {L"x"});
    ASSERT_TRUE(doc_->OnOpenDocument(open));
    const std::wstring oneTime = dir_.Wide() + L"once/";
    folders::SetOneTimeFolder(oneTime);
    ::mkdir(dir_.file("once").c_str(), 0700);
    // These three files are really written, so their refusal cannot come from a missing file; only
    // missing.xhc5 is absent.
    testsupport::WriteTaskFile(oneTime + L"attached.xhc5", {L"y"});
    testsupport::WriteTaskFile(dir_.wfile("plan.txt"), {L"z"});
    testsupport::WriteTaskFile(dir_.wfile("ごみ箱.xhc5"), {L"w"});
    struct Case {
        const char* name;
        std::wstring path;
        size_t notices;
    } cases[] = {
        // Nothing changed: nothing to show anew.
        {"already open", open, 0},
        {"in the one-time folder", oneTime + L"attached.xhc5", 0},
        {"empty path", L"", 0},
        {"wrong extension", dir_.wfile("plan.txt"), 0},
        {"the recycle bin's title", dir_.wfile("ごみ箱.xhc5"), 0},
        {"missing", dir_.wfile("missing.xhc5"), 0},
    };
    for (const Case& c : cases) {
        host_.notices.clear();
        // The result is left unchecked, as the cases are only about the notices.
        doc_->OnOpenDocument(c.path);
        EXPECT_EQ(host_.notices.size(), c.notices) << c.name;
    }
}

TEST_F(OpenNoticeTest, TheStartUpsOpensAreAnnouncedOnceAtItsEnd)
{
    host_.main_window = true;
    std::vector<std::wstring> paths;
    for (const char* name : {"a.xhc5", "b.xhc5"}) {
        paths.push_back(dir_.wfile(name));
        testsupport::WriteTaskFile(paths.back(), {L"t"});
    }
    // The list to restore: a count of 2, then the paths under two-digit keys numbered from 00.
    app_.GetProfile().SetInt(L"Restore", L"Count", 2);
    app_.GetProfile().SetString(L"Restore", L"00", paths[0]);
    app_.GetProfile().SetString(L"Restore", L"01", paths[1]);
    host_.notices.clear();
    doc_->OpenStartup();
    // Both files must be open before the count means anything: a single notice would also result
    // if just one of them had opened.
    ASSERT_NE(doc_->FindFileByPath(paths[0]), nullptr);
    ASSERT_NE(doc_->FindFileByPath(paths[1]), nullptr);
    EXPECT_EQ(host_.notices.size(), 1u);
}
