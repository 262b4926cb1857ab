// The upper task view folded away in the splitter, through the real program
// (the start-up, the main frame and the hosts main() installs): while the
// user cannot see it, edits in the lower view leave its rows waiting; split
// open, it shows the rows as they are now, the same as the lower view's.
#include "shell/ShellApp.h"
#include "shell/frame/FrameCommands.h"
#include "shell/frame/FrameShellHost.h"
#include "shell/frame/FrameViewHost.h"
#include "shell/frame/MainFrame.h"

#include "document/VornDoc.h"
#include "model/Task.h"
#include "view/ViewCommands.h"
#include "view/VornListCtrl.h"
#include "view/VornView.h"

// The instance worker is not needed here.
#define VORN_INSTANCE_WORKER ""
#include "tests/document/TaskFileWriting.h"
#include "tests/frame/ProgramRun.h"
#include "tests/shell/ShellTestSupport.h"

#include <QApplication>
#include <QSplitter>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The edits are not saved: the close asks nothing.
class FoldedViewStoryTest : public frametest::ProgramRunStoryTest {
protected:
    FrameViewHost* Views() const { return run_->Frame().Views(); }
    static std::vector<CTask*> Rows(CVornView* view)
    {
        std::vector<CTask*> rows;
        for (int item = 0; item < view->List()->ItemCount(); ++item)
            rows.push_back(view->List()->ItemTask(item));
        return rows;
    }
    void Drop(const std::wstring& path) { frametest::DropFile(run_->Frame(), path); }

};

} // namespace

TEST_F(FoldedViewStoryTest, SplittingOpenShowsTheRowsOfTheEditsMadeWhileFolded)
{
    Start();
    Settle();
    CVornView* upper = Views()->View(0);
    CVornView* lower = Views()->View(1);
    ASSERT_NE(upper, nullptr);
    ASSERT_NE(lower, nullptr);
    auto* splitter = run_->Frame().findChild<QSplitter*>(QStringLiteral("ViewSplitter"));
    ASSERT_NE(splitter, nullptr);
    ASSERT_EQ(splitter->sizes().value(0), 0) << "the upper view starts folded away";

    const std::wstring path = shelltest::W(env.tmp / "docs/folded.xhc5");
    testsupport::WriteTaskFile(path, {L"一", L"二", L"三", L"四"});
    Drop(path);
    Settle();
    CVornDoc* doc = run_->host.Document();
    CTask* file = doc->FindFileByPath(path);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->children.size(), 4u);
    EXPECT_TRUE(upper->HasStaleRows()) << "nothing collected for the folded view";

    // In the lower view: the second task deleted, a new task, the first
    // task's priority, each by the user's keys and commands.
    CTask* second = file->children[1].get();
    doc->ClearSelection();
    doc->SelectTask(second);
    lower->UpdateList();
    lower->List()->SelectFromDocument(true);
    lower->List()->setFocus();
    QTest::keyClick(lower->List(), Qt::Key_Delete);
    Settle();
    ASSERT_EQ(file->children.size(), 3u);
    lower->Cmd(viewcmd::kNewTask);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    Settle();
    ASSERT_EQ(file->children.size(), 4u);
    EXPECT_TRUE(upper->HasStaleRows());
    EXPECT_EQ(lower->List()->FindItem(second), -1);

    run_->Frame().Cmd(frame::kIdSplitView);
    Settle();
    ASSERT_GT(splitter->sizes().value(0), 0) << "split open";
    EXPECT_FALSE(upper->HasStaleRows());
    const std::vector<CTask*> shown = Rows(upper);
    EXPECT_EQ(shown, Rows(lower));
    EXPECT_EQ(upper->List()->FindItem(second), -1) << "the deleted task is gone";
    for (const TaskPtr& child : file->children)
        EXPECT_GE(upper->List()->FindItem(child.get()), 0) << "every task of the file is shown";

    // Shown, it follows the edits at once.
    doc->ClearSelection();
    doc->SelectTask(file->children[0].get());
    lower->List()->SelectFromDocument(true);
    QTest::keyClick(lower->List(), Qt::Key_Delete);
    Settle();
    EXPECT_EQ(Rows(upper), Rows(lower));
    EXPECT_FALSE(upper->HasStaleRows());
}
