// How often the views show their rows anew, counted through the real program:
// the start-up, the main frame and the hosts main() installs. Opening a file
// (dropped on the window, or from the recent-file list), OK in the options
// dialog, Save and Save As each put the rows into every shown view's list
// once; the upper view, folded away at the start, waits until it is shown.
#include "shell/RecentFileList.h"
#include "shell/ShellApp.h"
#include "shell/frame/FrameCommands.h"
#include "shell/frame/FrameShellHost.h"
#include "shell/frame/FrameViewHost.h"
#include "shell/frame/MainFrame.h"

#include "dialogs/VornOption.h"
#include "document/VornDoc.h"
#include "model/Task.h"
#include "view/VornView.h"

// The instance worker is not needed here.
#define VORN_INSTANCE_WORKER ""
#include "tests/document/TaskFileWriting.h"
#include "tests/frame/FrameTestSupport.h"
#include "tests/frame/ProgramRun.h"
#include "tests/shell/ShellTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <string>

namespace {

constexpr int kIdOptions = 32891;

// The steps are public: the table of cases reaches them from its lambdas.
class ViewRebuildStoryTest : public frametest::ProgramRunStoryTest {
public:
    void Start()
    {
        ASSERT_NO_FATAL_FAILURE(ProgramRunStoryTest::Start());
        Settle();
        ASSERT_NE(Views(), nullptr);
        for (int i = 0; i < 2; ++i)
            ASSERT_NE(Views()->View(i), nullptr) << i;
    }
    FrameViewHost* Views() const { return run_->Frame().Views(); }
    std::array<int, 2> Counts() const
    {
        return {Views()->View(0)->ListUpdateCount(), Views()->View(1)->ListUpdateCount()};
    }
    // How many times each view put its rows into its list while `step` ran
    // (and the events it left were handled).
    std::array<int, 2> RebuildsDuring(const std::function<void()>& step)
    {
        const std::array<int, 2> before = Counts();
        step();
        Settle();
        const std::array<int, 2> after = Counts();
        return {after[0] - before[0], after[1] - before[1]};
    }
    std::wstring WritePlan(const std::string& name)
    {
        const std::wstring path = shelltest::W(env.tmp / ("docs/" + name));
        testsupport::WriteTaskFile(path, {L"作業"});
        return path;
    }
    void Drop(const std::wstring& path) { frametest::DropFile(run_->Frame(), path); }

};

} // namespace

TEST_F(ViewRebuildStoryTest, OpeningAFileShowsEachViewsRowsOnce)
{
    Start();
    CVornDoc* doc = run_->host.Document();
    ASSERT_NE(doc, nullptr);
    using Step = std::function<void(ViewRebuildStoryTest&, const std::wstring&)>;
    struct Case {
        const char* how;
        std::string name;
        Step prepare; // not counted
        Step open;
    };
    const Step nothing = [](ViewRebuildStoryTest&, const std::wstring&) {};
    const Case cases[] = {
        {"dropped on the window", "dropped.xhc5", nothing,
         [](ViewRebuildStoryTest& t, const std::wstring& path) { t.Drop(path); }},
        // The file was opened once and closed: it is in the recent-file list.
        {"from the recent-file list", "recent.xhc5",
         [](ViewRebuildStoryTest& t, const std::wstring& path) {
             t.Drop(path);
             t.Settle();
             CVornDoc* d = t.run_->host.Document();
             CTask* node = d->FindFileByPath(path);
             ASSERT_NE(node, nullptr);
             d->ClearSelection();
             d->SelectTask(node);
             d->current_file = node;
             t.run_->Frame().OnFileClose();
             t.Settle();
             ASSERT_EQ(d->FindFileByPath(path), nullptr) << "closed";
         },
         [](ViewRebuildStoryTest& t, const std::wstring& path) {
             MainFrame& frame = t.run_->Frame();
             ASSERT_NE(frame.RecentFiles(), nullptr);
             const std::vector<std::wstring>& entries = frame.RecentFiles()->Entries();
             const auto at = std::find(entries.begin(), entries.end(), path);
             ASSERT_NE(at, entries.end()) << "the closed file is in the list";
             frame.OpenRecentFile(static_cast<size_t>(at - entries.begin()));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        const std::wstring path = WritePlan(c.name);
        c.prepare(*this, path);
        const std::array<int, 2> rebuilds = RebuildsDuring([&] { c.open(*this, path); });
        ASSERT_NE(doc->FindFileByPath(path), nullptr) << "the file is open";
        EXPECT_EQ(rebuilds[0], 0) << "the upper view, folded away, waits until it is shown";
        EXPECT_EQ(rebuilds[1], 1) << "the lower view";
    }
}

TEST_F(ViewRebuildStoryTest, OkInTheOptionsDialogShowsEachViewsRowsOnce)
{
    Start();
    bool accepted = false;
    int tries = 0;
    // The dialog's OK button, clicked once its pages have finished their
    // deferred work (the dialog is enabled again). The timer ends with the
    // test, so that a dialog that never came asks nothing of later tests.
    QTimer answering;
    answering.setInterval(10);
    QObject::connect(&answering, &QTimer::timeout, [&]() {
        auto* dialog = dynamic_cast<CVornOption*>(QApplication::activeModalWidget());
        if (dialog != nullptr && dialog->isEnabled()) {
            for (QPushButton* button : dialog->findChildren<QPushButton*>())
                if (button->text() == QStringLiteral("OK")) {
                    answering.stop();
                    accepted = true;
                    button->click();
                    return;
                }
        }
        if (++tries >= 500) {
            answering.stop();
            if (auto* modal = dynamic_cast<QDialog*>(QApplication::activeModalWidget()))
                modal->reject(); // never left open: the test goes on and fails
        }
    });
    const std::array<int, 2> rebuilds = RebuildsDuring([&] {
        answering.start();
        run_->Frame().Action(kIdOptions)->trigger();
    });
    answering.stop();
    ASSERT_TRUE(accepted);
    EXPECT_EQ(rebuilds[0], 0) << "the upper view, folded away, waits until it is shown";
    EXPECT_EQ(rebuilds[1], 1) << "the lower view";
}

TEST_F(ViewRebuildStoryTest, SaveAndSaveAsShowEachViewsRowsOnce)
{
    Start();
    CVornDoc* doc = run_->host.Document();
    ASSERT_NE(doc, nullptr);
    const std::wstring path = WritePlan("saved.xhc5");
    Drop(path);
    Settle();
    CTask* file = doc->FindFileByPath(path);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(doc->current_file, file);
    const std::wstring copyPath = shelltest::W(env.tmp / "docs/copy.xhc5");

    // The save chooser takes the copy's path; any question its default.
    int chosen = 0;
    QPointer<QFileDialog> accepting;
    QTimer answers;
    answers.setInterval(10);
    QObject::connect(&answers, &QTimer::timeout, [&]() {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* chooser = qobject_cast<QFileDialog*>(modal)) {
            if (frametest::AnswerFileChooser(chooser, QString::fromStdWString(copyPath), accepting))
                ++chosen;
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            if (QAbstractButton* button = box->defaultButton())
                button->click();
            else
                box->accept();
        }
    });
    answers.start();

    struct Case {
        const char* how;
        int command;
        std::wstring saved; // the file the command writes
        bool changed_on_disk; // another program wrote a task into it first
    };
    const Case cases[] = {
        {"Save", frame::kIdFileSave, path, false},
        // The save merges the other program's task into the document.
        {"Save of a file changed on disk", frame::kIdFileSave, path, true},
        {"Save As", frame::kIdFileSaveAs, copyPath, false},
        {"Save of the copy", frame::kIdFileSave, copyPath, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        if (c.changed_on_disk) {
            ASSERT_TRUE(testsupport::WriteTaskFileWithRecord(c.saved, doc->file_infos[doc->current_file],
                                                             {L"作業", L"他の作業"}));
        }
        // A change to save.
        const int32_t changes = ++doc->file_infos[doc->current_file].changes;
        doc->SetModifiedFlag(true);
        run_->Frame().RefreshCommands();
        QAction* action = run_->Frame().Action(c.command);
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(action->isEnabled());
        const std::array<int, 2> rebuilds = RebuildsDuring([&] { action->trigger(); });
        ASSERT_EQ(doc->FindFileByPath(c.saved), doc->current_file) << "the file saved is the current one";
        EXPECT_TRUE(QFileInfo::exists(QString::fromStdWString(c.saved)));
        EXPECT_EQ(doc->file_infos[doc->current_file].saved_changes, changes) << "the change was saved";
        if (c.changed_on_disk) {
            const std::vector<std::wstring> names = testsupport::TaskNames(doc->current_file);
            EXPECT_NE(std::find(names.begin(), names.end(), L"他の作業"), names.end()) << "merged";
        }
        EXPECT_EQ(rebuilds[0], 0) << "the upper view, folded away, waits until it is shown";
        EXPECT_EQ(rebuilds[1], 1) << "the lower view";
    }
    answers.stop();
    EXPECT_EQ(chosen, 1) << "only Save As asks for the path";
}
