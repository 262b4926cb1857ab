// The start-up tells the windows about its files once: the opens of the
// start-up announce themselves at their end, and the host adds no second
// notice that would rebuild every row again.
#include "shell/frame/FrameShellHost.h"

#include "shell/frame/MainFrame.h"
#include "document/DocChange.h"
#include "document/DocumentHost.h"
#include "document/VornDoc.h"

#include "tests/document/TaskFileWriting.h"
#include "tests/frame/FrameTestSupport.h"

#include <gtest/gtest.h>

namespace {

struct NoticeCounter : DocChangeListener {
    int tasks = 0;
    int other = 0;
    void OnDocChange(const DocChange& change) override
    {
        (change.kind == DocChangeKind::Tasks ? tasks : other) += 1;
    }
};

class StartupNoticeTest : public VornDocTest {
protected:
    StartupNoticeTest() : registry_("VORN_REGISTRY_DIR", registryDir_.path()) {}
    testsupport::TempDir registryDir_;
    testsupport::EnvOverride registry_;
};

TEST_F(StartupNoticeTest, TheStartupFilesAreAnnouncedOnce)
{
    doc_.reset(); // the host makes the one document
    const std::wstring path = settings_.wfile("start.xhc5");
    testsupport::WriteTaskFile(path, {L"一つ目", L"二つ目"});
    FrameShellHost host;
    // The program's own document host: the one whose window the start-up
    // asks about.
    ScopedDocumentHost scopedDoc(host.DocHost());
    ASSERT_TRUE(host.ProcessCommandLine(path, false));
    ASSERT_TRUE(host.DocHost().HasMainWindow());
    CVornDoc* doc = host.Frame()->Document();
    ASSERT_NE(doc->FindFileByPath(path), nullptr);

    NoticeCounter counter;
    {
        ScopedDocChangeSubscription subscription(&counter);
        host.OpenStartupFiles();
    }
    EXPECT_EQ(counter.tasks, 1);
    EXPECT_EQ(counter.other, 0);
    // The rows are there after the one notice.
    EXPECT_NE(doc->FindFileByPath(path), nullptr);
    host.DestroyWindows();
}

TEST_F(StartupNoticeTest, WithoutTheWindowTheHostStillAnnounces)
{
    doc_.reset();
    FrameShellHost host;
    ASSERT_TRUE(host.ProcessCommandLine(L"", false));
    // The tests' document host has no window: the start-up's opens do not
    // announce, the host does, once.
    ASSERT_FALSE(GetDocumentHost()->HasMainWindow());
    NoticeCounter counter;
    {
        ScopedDocChangeSubscription subscription(&counter);
        host.OpenStartupFiles();
    }
    EXPECT_EQ(counter.tasks, 1);
    host.DestroyWindows();
}

} // namespace
