/*
 * Runs the file property page against a real document in a temporary directory and checks what it
 * shows, what its switches write and when they save. The fixture writes a file with two tasks,
 * opens it, selects the first one and sends the page a selection message, which is what makes it
 * load. A fake host answers the dialogs and passes a save on to the document, so a later reopen
 * reads what really reached the disk. Tests act by click or by direct call, then compare the file
 * record, the host's counters and the controls.
 */
#include "panes/PropPageFile.h"

#include "panes/FilePageHost.h"
#include "panes/PageTexts.h"
#include "panes/PaneMessages.h"
#include "panes/PropertyFile.h"
#include "panes/PropertyTabs.h"
#include "tests/document/TaskFileWriting.h"
#include "tests/panes/PageTestSupport.h"

#include "document/AttachmentStore.h"
#include "document/TaskFileComplete.h"
#include "document/VornDoc.h"
#include "view/HyperLink.h"
#include "foundation/io/FileApi.h"
#include "model/AttachmentInfo.h"
#include "model/Calendar.h"
#include "sync/JobQueue.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace {

// Answers the file page's dialogs; its save is the frame's save command.
class FakeFilePageHost : public FilePageHost {
public:
    // Takes a function instead of a pointer because Open() replaces the document; a stored pointer
    // would dangle after the first reopen.
    explicit FakeFilePageHost(std::function<CVornDoc*()> doc) : doc_(std::move(doc)) {}
    bool EditServerSetting(std::wstring& descriptor, QWidget*) override
    {
        // Counted and recorded before the answer is chosen, so a cancelled dialog shows up in the
        // counter too.
        ++server_dialogs;
        seen_descriptor = descriptor;
        if (server_answer.empty())
            return false;
        descriptor = server_answer;
        return true;
    }
    bool EditSyncSettings(CTask* task, bool& changed, QWidget*) override
    {
        ++sync_dialogs;
        // The edit flag and the OK result are separate answers, so a test can script each on its
        // own.
        changed = sync_changes;
        if (sync_changes)
            doc_()->GetFileInfo(task).server = L"changed descriptor";
        // Takes effect only together with sync_changes; setting sync_turns_on alone leaves the
        // record as it was.
        if (sync_changes && sync_turns_on)
            doc_()->GetFileInfo(task).inet = true;
        return sync_ok;
    }
    void SaveCurrentFile() override
    {
        ++saves;
        // A real save, not just a count: the tests that call Open() afterwards depend on the file
        // being written.
        doc_()->OnFileSave();
    }
    void OpenHelpPage(const std::wstring& page) override { help_pages.push_back(page); }

    std::wstring server_answer; // empty: Cancel
    std::wstring seen_descriptor;
    bool sync_ok = false;
    bool sync_changes = false;
    bool sync_turns_on = false; // the dialog's change makes the file synchronised
    int server_dialogs = 0;
    int sync_dialogs = 0;
    int saves = 0;
    std::vector<std::wstring> help_pages;

private:
    std::function<CVornDoc*()> doc_;
};

class PropPageFileTest : public VornDocTest {
protected:
    void SetUp() override
    {
        VornDocTest::SetUp();
        // Replaces the program's sleep with a function that returns at once, so waits cost the
        // tests no time. TearDown takes it back.
        VornApp::SetSleepForTests([](uint32_t) {});
        path_ = dir_.wfile("plan.xhc5");
        // A null id means the file was not written; stopping here gives a clearer failure than the
        // open that follows.
        ASSERT_FALSE(IsNullGuid(testsupport::WriteTaskFile(path_, {L"a", L"b"}).id));
        Open();
        SetFilePageHost(&page_host_);
    }
    void TearDown() override
    {
        // The page goes first, while the document and the host it works with still exist; then the
        // global host pointer is cleared before page_host_ is destroyed with the fixture.
        page_.reset();
        SetFilePageHost(nullptr);
        VornApp::SetSleepForTests(nullptr);
        VornDocTest::TearDown();
    }
    // Opens the file in a fresh document and selects its first task.
    void Open()
    {
        // The page holds a raw pointer to the document, so it must be destroyed before it. The old
        // document is also gone before the new one is created, so nothing can be carried over in
        // memory.
        page_.reset();
        doc_.reset();
        doc_ = std::make_unique<CVornDoc>();
        ASSERT_TRUE(doc_->OnOpenDocument(path_));
        file_ = doc_->current_file;
        ASSERT_NE(file_, nullptr);
        // Points into the new document's tree. Task pointers taken before a call of Open() are
        // invalid after it.
        task_ = file_->children.front().get();
        doc_->SelectTask(task_);
        page_ = std::make_unique<CPropPageFile>(doc_.get());
        page_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page_.get()));
        // Sent by hand, because the page loads its fields on this message.
        page_->OnAppMessage(UM_SELECTION_CHANGED, 0, 0);
    }
    static void Click(QAbstractButton* button)
    {
        // Clicks near the left edge, where a check box has its indicator: 8 pixels in for a button
        // 100 wide, the middle (5) for one 10 wide.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(std::min(8, button->width() / 2), button->height() / 2));
    }
    QString Field(int id) const { return page_->FieldText(id); }

    testsupport::TempDir dir_;
    std::wstring path_;
    panestest::MainWindowRecorder main_;
    FakeFilePageHost page_host_{[this] { return doc_.get(); }};
    std::unique_ptr<CPropPageFile> page_;
    // Both pointers are owned by the document's tree and set again by each Open().
    CTask* file_ = nullptr;
    CTask* task_ = nullptr;
};

TEST_F(PropPageFileTest, ShowsTheFileThatHoldsTheTask)
{
    EXPECT_EQ(Field(1196), QStringLiteral("plan.xhc5"));
    // The directory path ends in a separator, which the page does not show; the last character is
    // cut off before comparing.
    EXPECT_EQ(Field(1235).toStdString(), dir_.file("").substr(0, dir_.file("").size() - 1));
    EXPECT_EQ(page_->Link()->GetTarget(), Field(1235).toStdWString());
    const OpenFileInfo& record = doc_->GetFileInfo(task_);
    EXPECT_EQ(Field(1198).toStdWString(), SizeDetailText(record.size));
    // Compares the year alone, so the test does not depend on how the rest of the date is written.
    EXPECT_TRUE(Field(1199).startsWith(QString::number(record.ct.GetYear()) + QStringLiteral("年")));
    EXPECT_EQ(Field(1212).toStdWString(), record.GetAttachmentFolder());
    EXPECT_TRUE(page_->HolidayCheck()->isEnabled());
    EXPECT_TRUE(page_->HolidayCheck()->isChecked());
    EXPECT_TRUE(page_->SyncCheck()->isEnabled());
    EXPECT_FALSE(page_->SyncCheck()->isChecked());
    EXPECT_TRUE(page_->SettingsButton()->isEnabled());

    // Task changes leave the page alone; a selection change reloads it even hidden.
    doc_->GetFileInfo(task_).writable = false;
    // The record is already read-only here, yet the name stays without its suffix until the
    // selection message arrives.
    page_->OnDocChange(DocChange{});
    EXPECT_EQ(Field(1196), QStringLiteral("plan.xhc5"));
    page_->OnAppMessage(UM_SELECTION_CHANGED, 0, 0);
    EXPECT_EQ(Field(1196), QStringLiteral("plan.xhc5 [読み取り専用]"));
    EXPECT_FALSE(page_->HolidayCheck()->isEnabled());
    EXPECT_FALSE(page_->SyncCheck()->isEnabled());
    EXPECT_FALSE(page_->SettingsButton()->isEnabled());

    // The switches do nothing on a read-only file, whatever the controls say.
    page_->ToggleHoliday();
    page_->ToggleSync();
    EXPECT_TRUE(doc_->GetFileInfo(task_).dayval);
    EXPECT_EQ(page_host_.saves, 0);
    EXPECT_EQ(page_host_.server_dialogs, 0);
}

TEST_F(PropPageFileTest, SeveralTasksOrNoneShowNothing)
{
    // Adds the second task directly to the selection, making two; the page learns of it from the
    // message on the next line.
    doc_->selection.push_back(file_->children[1].get());
    page_->OnAppMessage(UM_SELECTION_CHANGED, 0, 0);
    EXPECT_TRUE(Field(1196).isEmpty());
    EXPECT_FALSE(page_->HolidayCheck()->isEnabled());
    doc_->ClearSelection();
    page_->OnAppMessage(UM_SELECTION_CHANGED, 0, 0);
    EXPECT_TRUE(Field(1198).isEmpty());
    EXPECT_FALSE(page_->SyncCheck()->isEnabled());
}

TEST_F(PropPageFileTest, HolidaySwitchSavesTheFileAndSurvivesReopening)
{
    // Leaves an undo step behind, so that the empty undo list checked below is the effect of the
    // switch. The new name also has to survive the save.
    doc_->NoteTaskChange(task_);
    task_->name = L"renamed";
    ASSERT_TRUE(doc_->CommitTaskChange());
    // Drops the rename's own announcement, so that what is recorded from here on belongs to the
    // switch.
    main_.changes.clear();
    Click(page_->HolidayCheck());
    EXPECT_FALSE(doc_->GetFileInfo(task_).dayval);
    EXPECT_FALSE(doc_->GetFileInfo(task_).calendar->IsEnabled());
    EXPECT_FALSE(page_->HolidayCheck()->isChecked());
    // Switching and saving cannot be undone: the rename's step is gone as well.
    EXPECT_TRUE(doc_->undo_list.empty());
    EXPECT_EQ(page_host_.saves, 1);
    // The calendar's switch is a change of the settings: announced once.
    EXPECT_EQ(main_.Kinds(), std::vector<DocChangeKind>{DocChangeKind::Settings});

    Open();
    EXPECT_FALSE(doc_->GetFileInfo(task_).dayval);
    EXPECT_FALSE(doc_->GetFileInfo(task_).calendar->IsEnabled());
    EXPECT_FALSE(page_->HolidayCheck()->isChecked());
    EXPECT_EQ(task_->name, L"renamed");

    page_->ToggleHoliday();
    Open();
    EXPECT_TRUE(doc_->GetFileInfo(task_).dayval);
    EXPECT_TRUE(page_->HolidayCheck()->isChecked());
}

TEST_F(PropPageFileTest, SyncSwitchAsksForServerSettingsFirst)
{
    // Cancel leaves sync off and saves nothing.
    Click(page_->SyncCheck());
    // The host's answer is still empty, so this first dialog counts as cancelled.
    EXPECT_EQ(page_host_.server_dialogs, 1);
    EXPECT_FALSE(doc_->GetFileInfo(task_).inet);
    EXPECT_FALSE(page_->SyncCheck()->isChecked());
    EXPECT_EQ(page_host_.saves, 0);

    // OK with settings turns sync on, asks about internet access and saves.
    page_host_.server_answer = L"descriptor text";
    host_.answer = MsgAnswer::Yes;
    page_->ToggleSync();
    // Two in total: the cancelled dialog and this one.
    EXPECT_EQ(page_host_.server_dialogs, 2);
    EXPECT_TRUE(doc_->GetFileInfo(task_).inet);
    EXPECT_EQ(doc_->GetFileInfo(task_).server, L"descriptor text");
    ASSERT_EQ(host_.boxes.size(), 1u);
    EXPECT_EQ(host_.boxes[0].caption, L"インターネット同期");
    EXPECT_EQ(page_host_.help_pages, std::vector<std::wstring>{L"howto_netsync.htm"});
    EXPECT_EQ(page_host_.saves, 1);
    EXPECT_TRUE(page_->SyncCheck()->isChecked());

    Open();
    EXPECT_TRUE(doc_->GetFileInfo(task_).inet);
    EXPECT_EQ(doc_->GetFileInfo(task_).server, L"descriptor text");
    EXPECT_TRUE(page_->SyncCheck()->isChecked());

    // Off again keeps the descriptor; on again needs no dialog; with
    // internet access allowed nothing is asked.
    app_.GetProfile().SetString(L"System", L"InternetAccess", L"true");
    page_->ToggleSync();
    EXPECT_FALSE(doc_->GetFileInfo(task_).inet);
    page_->ToggleSync();
    EXPECT_TRUE(doc_->GetFileInfo(task_).inet);
    // Still two, because the stored descriptor is enough to turn sync on again.
    EXPECT_EQ(page_host_.server_dialogs, 2);
    EXPECT_EQ(host_.boxes.size(), 1u);
}

TEST_F(PropPageFileTest, SyncSettingsSaveOnlyAfterAChange)
{
    // The first round is a cancelled dialog without a change; the second, below, is OK with one.
    Click(page_->SettingsButton());
    EXPECT_EQ(page_host_.sync_dialogs, 1);
    EXPECT_EQ(page_host_.saves, 0);
    page_host_.sync_ok = true;
    page_host_.sync_changes = true;
    page_->EditSyncSettings();
    EXPECT_EQ(page_host_.saves, 1);
    Open();
    EXPECT_EQ(doc_->GetFileInfo(task_).server, L"changed descriptor");
}

// A file made synchronised has none of its attachments on the server: the
// save that follows the switch, or the settings dialog that turns sync on,
// queues the upload of every attachment the file holds; offline they wait
// for the first save online; once queued, later saves add none.
TEST_F(PropPageFileTest, SwitchingSyncOnUploadsTheAttachmentsTheFileHolds)
{
    struct Case {
        const char* what;
        bool dialog;  // the settings dialog turns sync on, else the switch
        bool offline; // the program is offline at the switch
    };
    const Case cases[] = {
        {"the switch", false, false}, {"the settings dialog", true, false}, {"the switch while offline", false, true}};
    app_.GetProfile().SetString(L"System", L"InternetAccess", L"true");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Writes the file anew for each case, so that the sync state and attachments of the
        // previous case are gone.
        ASSERT_FALSE(IsNullGuid(testsupport::WriteTaskFile(path_, {L"a", L"b"}).id));
        Open();
        CJobQueue jobs;
        doc_->job_queue = &jobs;
        CTask* second = file_->children.at(1).get();
        // Spread over both tasks while just the first is selected, so the upload has to cover the
        // whole file and not the selection.
        const std::vector<std::pair<CTask*, std::string>> attached = {
            {task_, "one.txt"}, {task_, "two.txt"}, {second, "three.txt"}};
        for (const auto& [task, name] : attached) {
            testsupport::WriteFile(dir_.file(name), name);
            AttachmentInfo record;
            ASSERT_EQ(StoreAttachmentFile(task, WidePath(dir_.file(name)), record, nullptr, nullptr, nullptr), kAttachOk);
            task->AddAttachment(record);
        }
        clock_.Advance(60000);
        // Saves while sync is still off: the attachments are in the file, but no upload may be
        // queued yet.
        doc_->OnFileSave();
        clock_.Advance(60000);
        auto uploads = [&jobs]() {
            // A multiset keeps duplicates, so an attachment queued twice makes the comparison fail
            // where a set would hide it.
            std::multiset<std::wstring> names;
            for (const CJobInfo& job : jobs.Entries())
                if (job.direction == kJobUpload)
                    names.insert(job.name);
            return names;
        };
        ASSERT_TRUE(uploads().empty());

        host_.connected = !c.offline;
        if (c.dialog) {
            page_host_.sync_ok = true;
            page_host_.sync_changes = true;
            page_host_.sync_turns_on = true;
            Click(page_->SettingsButton());
        } else {
            page_host_.server_answer = L"descriptor text";
            Click(page_->SyncCheck());
        }
        ASSERT_TRUE(doc_->GetFileInfo(task_).inet);
        if (c.offline) {
            // The switch has saved the file, but without a connection nothing is queued; the save
            // after reconnecting does it.
            EXPECT_TRUE(uploads().empty());
            host_.connected = true;
            clock_.Advance(60000);
            doc_->OnFileSave();
        }
        EXPECT_EQ(uploads(), (std::multiset<std::wstring>{L"one.txt", L"two.txt", L"three.txt"}));
        clock_.Advance(60000);
        doc_->OnFileSave();
        EXPECT_EQ(uploads().size(), 3u) << "queued once";
        // The queue is local to this round of the loop, so the document must let go of it before
        // it is destroyed.
        doc_->job_queue = nullptr;
    }
}

TEST_F(PropPageFileTest, RecycleBinShowsOnlyItsName)
{
    CTask* bin = doc_->FindTaskByType(L"recycler");
    if (bin == nullptr)
        bin = doc_->NewFileNode(L"recycler", L"ごみ箱", true).get();
    // Gives the bin a path, so the empty folder field below cannot be explained by a missing one.
    doc_->file_infos[bin].path = dir_.wfile("bin.xhc5");
    doc_->ClearSelection();
    doc_->SelectTask(bin);
    // Exactly one task is selected, which rules out the blank page shown for several tasks or
    // none.
    ASSERT_EQ(doc_->selection.size(), 1u);
    page_->OnAppMessage(UM_SELECTION_CHANGED, 0, 0);
    EXPECT_EQ(Field(1196), QStringLiteral("ごみ箱"));
    EXPECT_TRUE(Field(1235).isEmpty());
    EXPECT_TRUE(Field(1212).isEmpty());
    EXPECT_FALSE(page_->HolidayCheck()->isEnabled());
    EXPECT_FALSE(page_->SyncCheck()->isEnabled());
    EXPECT_FALSE(page_->SettingsButton()->isEnabled());
}

TEST_F(PropPageFileTest, FilePropertyBuildsThePage)
{
    CPropertyFile property(doc_.get());
    property.Init();
    // The cast yields null for a missing page as well as for one of another type, so the single
    // check covers both.
    EXPECT_NE(dynamic_cast<CPropPageFile*>(property.PageAt(property.TabOfBit(property::kPageFile))), nullptr);
}

} // namespace
