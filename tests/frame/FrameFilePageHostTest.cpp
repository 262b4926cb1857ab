// The file page's host as the frame installs it: the server dialogs from the
// installed frame dialogs, the save through the frame's save command.
#include "shell/frame/FrameFilePageHost.h"

#include "shell/frame/FrameDialogs.h"
#include "shell/frame/MainFrame.h"

#include "tests/document/TaskFileWriting.h"
#include "tests/frame/FrameTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Answers both server dialogs at once with "accepted" and opens no window. The fixed descriptor
// text and the recorded tasks let the test see that the host passed the call on and handed the
// results back.
class RecordingDialogs : public FrameDialogs {
public:
    bool EditServerSetting(std::wstring& descriptor, QWidget*) override
    {
        descriptor = L"from the dialog";
        return true;
    }
    bool EditSyncSettings(CTask* task, bool& changed, QWidget*) override
    {
        sync_tasks.push_back(task);
        changed = true;
        return true;
    }
    std::vector<CTask*> sync_tasks;
};

class FrameFilePageHostTest : public VornDocTest {
protected:
    FrameFilePageHostTest() : registry_("VORN_REGISTRY_DIR", registryDir_.path()) {}
    void SetUp() override
    {
        VornDocTest::SetUp();
        // Startup is marked complete before the frame is made, so the frame is created as in a
        // program already running.
        app_.SetStartupComplete(true);
        frame_ = std::make_unique<MainFrame>(doc_.get());
        frame_->Create();
    }
    void TearDown() override
    {
        // The frame was given a plain pointer to the document, so it goes before the base class
        // tears down.
        frame_.reset();
        SetFrameDialogs(nullptr);
        VornDocTest::TearDown();
    }

    // Must stay declared above registry_, whose initializer reads this folder's path; members are
    // built in declaration order.
    testsupport::TempDir registryDir_;
    testsupport::EnvOverride registry_;
    testsupport::TempDir files_;
    std::unique_ptr<MainFrame> frame_;
};

TEST_F(FrameFilePageHostTest, FrameInstallsItAndItsSaveWritesTheCurrentFile)
{
    FilePageHost& host = GetFilePageHost();
    ASSERT_NE(dynamic_cast<FrameFilePageHost*>(&host), nullptr);

    // Without installed dialogs both server dialogs answer "cancelled".
    std::wstring descriptor = L"kept";
    // Starts as true so that the false expected below proves the host wrote it.
    bool changed = true;
    EXPECT_FALSE(host.EditServerSetting(descriptor, nullptr));
    EXPECT_EQ(descriptor, L"kept");
    EXPECT_FALSE(host.EditSyncSettings(nullptr, changed, nullptr));
    EXPECT_FALSE(changed);
    RecordingDialogs dialogs;
    SetFrameDialogs(&dialogs);
    EXPECT_TRUE(host.EditServerSetting(descriptor, nullptr));
    EXPECT_EQ(descriptor, L"from the dialog");

    const std::wstring path = files_.wfile("plan.xhc5");
    ASSERT_FALSE(IsNullGuid(testsupport::WriteTaskFile(path, {L"a"}).id));
    ASSERT_TRUE(doc_->OnOpenDocument(path));
    CTask* task = doc_->current_file->children.front().get();
    doc_->SelectTask(task);
    EXPECT_TRUE(host.EditSyncSettings(task, changed, nullptr));
    EXPECT_EQ(dialogs.sync_tasks, std::vector<CTask*>{task});
    // The change is noted before the name is altered and committed afterwards; the save comes
    // last, so it has the new name to write.
    doc_->NoteTaskChange(task);
    task->name = L"saved by the page";
    ASSERT_TRUE(doc_->CommitTaskChange());
    host.SaveCurrentFile();
    // Reads the file back from disk, since the document in memory would hold the new name even
    // without a save.
    CTaskFile file;
    ASSERT_TRUE(testsupport::ReadTaskFile(path, file));
    EXPECT_EQ(testsupport::TaskNames(file.root.get()), std::vector<std::wstring>{L"saved by the page"});

    // Destroying the frame must take its host away too. The host is fetched anew below because the
    // earlier reference may no longer be used.
    frame_.reset();
    EXPECT_EQ(dynamic_cast<FrameFilePageHost*>(&GetFilePageHost()), nullptr);
}

} // namespace
