// The edits a user makes in the real main window, each followed by the
// checks that the windows show what a full rebuild shows: the task list's
// rows (taken again only where the changed tasks stand), the status text of
// the selected task (kept while folders are only opened or closed), the
// To-Do rows, and the document's cached wait states and task list.
#include "shell/ShellApp.h"
#include "shell/frame/FrameCommands.h"
#include "shell/frame/FrameShellHost.h"
#include "shell/frame/FrameViewHost.h"
#include "shell/frame/MainFrame.h"
#include "shell/frame/StatusText.h"
#include "shell/frame/VornStatusBar.h"

#include "document/VornDoc.h"
#include "foundation/app/AppMessages.h"
#include "model/Task.h"
#include "model/TaskFile.h"
#include "panes/BarList.h"
#include "view/ViewCommands.h"
#include "view/ViewTabs.h"
#include "view/VornListCtrl.h"
#include "view/VornView.h"

// The instance worker is not needed here.
#define VORN_INSTANCE_WORKER ""
#include "tests/document/TaskFileWriting.h"
#include "tests/frame/ProgramRun.h"
#include "tests/shell/ShellTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// A plan: folders open and closed, a finished task, a folder whose tasks
// wait on each other, a folder in a folder.
std::wstring WriteStoryPlan(const std::wstring& path)
{
    TaskPtr root = CTask::Create(nullptr, nullptr, TaskNodeKind::File);
    root->type = L"file";
    root->name = L"story";
    root->folder = true;
    // Dates hang on today, so the plan has the same mix of past, running and coming tasks on
    // whatever day the test runs.
    const DateValue today = DateValue::Today().DatePart();
    CTask* last = nullptr;
    // `after` is the sibling the new task follows, and the first child of a folder passes null.
    // The returned pointer is borrowed: the tree under `root` has to keep the task alive once the
    // local TaskPtr goes.
    auto add = [&](CTask* parent, CTask* after, const std::wstring& name, bool folder, int from) {
        TaskPtr task = CTask::Create(parent, after);
        task->name = name;
        task->folder = folder;
        task->open = true;
        // Folders get no dates of their own here. For a task, `from` counts days from today: a2
        // with -3 runs from three days ago to yesterday and gets deg 0, a1 with 0 runs from today
        // to the day after tomorrow and gets 60, d12 with 3 gets 120.
        if (!folder) {
            task->begin = today + from;
            task->end = today + from + 2;
            task->p = true;
            task->deg = 20.0 * (from + 3);
        }
        return task.get();
    };
    CTask* a = add(root.get(), nullptr, L"A", true, 0);
    CTask* a1 = add(a, nullptr, L"a1", false, 0);
    CTask* a2 = add(a, a1, L"a2", false, -3);
    // The actual dates equal the planned ones of a2, today - 3 to today - 1. This is the finished
    // task that the delete steps and the tab without finished tasks need.
    a2->begin_act = today - 3;
    a2->end_act = today - 1;
    add(a, a2, L"a3", false, 1);
    CTask* b = add(root.get(), a, L"B", true, 0);
    // Undoes the open flag `add` sets, so B is written closed. The story keeps it closed until the
    // step that opens it with a key.
    b->open = false;
    CTask* b1 = add(b, nullptr, L"b1", false, 2);
    add(b, b1, L"b2", false, -1);
    CTask* c = add(root.get(), b, L"C", true, 0);
    c->relationship = 1;
    CTask* c1 = add(c, nullptr, L"c1", false, -1);
    add(c, c1, L"c2", false, 1);
    CTask* d = add(root.get(), c, L"D", true, 0);
    CTask* d1 = add(d, nullptr, L"D1", true, 0);
    CTask* d11 = add(d1, nullptr, L"d11", false, 0);
    add(d1, d11, L"d12", false, 3);
    add(d, d1, L"d2", false, -2);
    last = add(root.get(), d, L"t", false, 1);
    (void)last;
    std::vector<CTask*> all;
    root->CollectTasks(all, false);
    for (CTask* task : all)
        task->EnsureIdentity();
    OpenFileInfo record;
    record.RenewIds(true);
    // EXPECT and not ASSERT, because a fatal assertion cannot return from a function with a
    // result. If the write fails the path still comes back, and the caller's check that the file
    // was found stops the test.
    EXPECT_TRUE(testsupport::WriteTaskTree(path, root, record));
    return path;
}

// What two row lists are compared by. Equality takes the task's address, so a row of another task
// with the same name counts as different.
struct RowImage {
    const CTask* task;
    int32_t count;
    bool flag;
    bool operator==(const RowImage&) const = default;
};

// Differences in other members of TaskRow go unnoticed, since just these three are copied. The
// order of the rows is kept and is part of the comparison.
std::vector<RowImage> Images(const std::vector<TaskRow>& rows)
{
    std::vector<RowImage> out;
    for (const TaskRow& row : rows)
        out.push_back({row.task, row.count, row.flag});
    return out;
}

// Goes down parent first, then the children in order, and enters closed folders too. It appends to
// `out` without clearing it, which lets a caller gather several trees in one vector.
void CollectAll(CTask* node, std::vector<CTask*>& out)
{
    out.push_back(node);
    for (const TaskPtr& child : node->children)
        CollectAll(child.get(), out);
}

// Runs the program's window and offers the moves of a user as helpers. Those that end in Settle
// leave the window ready to be checked. The tests set `file_` after dropping the plan, and Find
// depends on it.
class KnownChangeStoryTest : public frametest::ProgramRunStoryTest {
public:
    CVornDoc* Doc() const { return run_->host.Document(); }
    CVornView* View() const { return run_->Frame().Views()->ActiveView(); }
    // Gives the first match from the top of the plan's file, or null. A task outside that file's
    // tree is not found, and after the rename step "a1" is gone, its task being found as "a1 new".
    CTask* Find(const std::wstring& name) const
    {
        std::vector<CTask*> all;
        CollectAll(file_, all);
        for (CTask* task : all)
            if (task->name == name)
                return task;
        return nullptr;
    }
    void Select(CTask* task)
    {
        ASSERT_NE(task, nullptr);
        // The order matters: the document gets the selection first, the list then brings its rows
        // up to date, and after that takes the selection over from the document. The focus goes to
        // the list so that a following Key acts on this row.
        Doc()->ClearSelection();
        Doc()->SelectTask(task);
        View()->UpdateList();
        View()->List()->SelectFromDocument(true);
        View()->List()->setFocus();
        // As the list tells of a selection the user made.
        VornApp::NotifySelectionChanged(View()->List());
        Settle();
    }
    // Does not settle. A step that ends with a key has to call Settle itself, or the checks may
    // read the windows before the change has reached them.
    void Key(int key) { QTest::keyClick(View()->List(), static_cast<Qt::Key>(key)); }
    // Return in the tool bar's find box with `text` in it.
    void FindWithReturn(const QString& text)
    {
        QComboBox* box = run_->Frame().GetFindComboBox();
        ASSERT_NE(box, nullptr);
        box->setFocus();
        box->setEditText(text);
        QTest::keyClick(box, Qt::Key_Return);
        Settle();
    }
    // For commands of the view. Commands of the frame, such as kIdEnd, go through Frame().Cmd and
    // need their own Settle.
    void Cmd(int id)
    {
        View()->Cmd(id);
        Settle();
    }

    // Every window as a full rebuild shows it.
    void ExpectAsRebuilt(const std::string& step)
    {
        SCOPED_TRACE(step);
        CVornView* view = View();
        // The rows of the list.
        TaskRowList full;
        // The full list must be asked for with the same filters the view uses, or right rows would
        // compare as different: closed folders collapsed, and finished tasks left out on that tab
        // alone.
        full.collapse_closed = true;
        full.hide_finished = view->CurrentTab() == kTabHideFinished;
        Doc()->GetViewRows(full);
        EXPECT_EQ(Images(view->Rows().rows), Images(full.rows));
        // The view's row list and the list control's items are checked apart, as one could be
        // updated without the other.
        std::vector<CTask*> items;
        for (int item = 0; item < view->List()->ItemCount(); ++item)
            items.push_back(view->List()->ItemTask(item));
        std::vector<CTask*> rowTasks;
        for (const TaskRow& row : full.rows)
            rowTasks.push_back(row.task);
        EXPECT_EQ(items, rowTasks);
        // The status text of the selected task.
        if (CTask* selected = Doc()->GetSelectedTask()) {
            EXPECT_EQ(run_->Frame().StatusBar()->PaneText().toStdWString(), frame::SelectedTaskStatusText(*selected));
        }
        // The cached wait states and the task list.
        std::vector<CTask*> all;
        for (const TaskPtr& node : Doc()->root->children)
            CollectAll(node.get(), all);
        std::vector<int32_t> cached;
        // The cached values are saved before anything is asked for anew, since the next loop
        // overwrites them.
        for (CTask* task : all)
            cached.push_back(task->wait_state);
        // All states are reset before the first is worked out, so no result can rest on a stale
        // state of another task. The old values are not put back, so a wrong one is reported at
        // its own step and not carried into the next.
        for (CTask* task : all)
            task->wait_state = -1;
        for (size_t i = 0; i < all.size(); ++i) {
            const int32_t fresh = all[i]->GetWaitState();
            // -1 means nothing was cached, so there is nothing that could be stale. With cached
            // states of -1 and 0, just the second is compared.
            if (cached[i] != -1) {
                EXPECT_EQ(cached[i], fresh) << "wait state of " << static_cast<const void*>(all[i]);
            }
        }
        if (!Doc()->task_cache.empty()) {
            // A copy, because the cache is cleared and filled again before the comparison. An
            // empty cache is skipped, as it holds nothing to be wrong.
            const std::vector<CTask*> kept = Doc()->task_cache;
            Doc()->task_cache.clear();
            EXPECT_EQ(kept, Doc()->GetTaskCache());
        }
        // The To-Do rows.
        auto* todo = dynamic_cast<CBarList*>(run_->Frame().Pane(frame::FramePane::ToDo)->widget());
        if (todo != nullptr && todo->isVisible()) {
            // Also a copy, taken before Rebuild replaces the rows. A hidden pane is not checked,
            // which is why the long story shows the dock at its start.
            const std::vector<ToDoRow> rows = todo->Rows();
            todo->Rebuild();
            todo->SyncSelection();
            EXPECT_TRUE(rows == todo->Rows());
        }
    }

    // Borrowed from the document and null until the test has dropped its plan. Find must not be
    // called before that.
    CTask* file_ = nullptr;
};

} // namespace

// One long story in a single window: each step works on what the steps before it left, selection
// and undo history included. Adding, removing or moving a step can change what a later undo or key
// acts on.
TEST_F(KnownChangeStoryTest, EveryEditShowsWhatAFullRebuildShows)
{
    Start();
    Settle();
    const std::wstring path = WriteStoryPlan(shelltest::W(env.tmp / "docs/story.xhc5"));
    frametest::DropFile(run_->Frame(), path);
    Settle();
    file_ = Doc()->FindFileByPath(path);
    ASSERT_NE(file_, nullptr);
    file_->open = true;
    for (const TaskPtr& child : file_->children)
        if (child->name != L"B")
            CVornDoc::SetTreeOpen(child.get(), true);
    // The open flags above were set straight on the tasks, without a command, so the document's
    // task list is dropped here by hand.
    Doc()->ResetTaskCache();
    if (QDockWidget* dock = run_->Frame().Pane(frame::FramePane::ToDo))
        dock->show();
    Select(Find(L"a1"));
    // Checks the state before any edit, so that a fault in loading is not blamed on the first
    // step.
    ExpectAsRebuilt("start");

    using Step = std::function<void(KnownChangeStoryTest&)>;
    struct Case {
        const char* what;
        // A step gets the fixture as a parameter and captures nothing. The test body is a class
        // derived from the fixture, and C++ lets it reach members through a plain fixture
        // reference just if they are public.
        Step step;
    };
    const Case cases[] = {
        {"priority", [](KnownChangeStoryTest& t) { t.Cmd(viewcmd::kPriorityFirst + 1); }},
        {"date shift", [](KnownChangeStoryTest& t) { t.Cmd(viewcmd::kShiftRight); }},
        {"rename",
         [](KnownChangeStoryTest& t) {
             t.Key(Qt::Key_F2);
             t.Settle();
             // The editor is found by the focus, since F2 hands the keys to it. If no line edit
             // has the focus, the step ends here.
             auto* line = qobject_cast<QLineEdit*>(QApplication::focusWidget());
             ASSERT_NE(line, nullptr);
             line->setText(QStringLiteral("a1 new"));
             QTest::keyClick(line, Qt::Key_Return);
             t.Settle();
             // Shows that the rename took place. Without it, a step that changed nothing would
             // pass the rebuild check as well.
             ASSERT_NE(t.Find(L"a1 new"), nullptr);
         }},
        {"completion", [](KnownChangeStoryTest& t) {
             t.run_->Frame().Cmd(frame::kIdEnd);
             t.Settle();
         }},
        {"undo", [](KnownChangeStoryTest& t) { t.Cmd(viewcmd::kUndo); }},
        {"redo", [](KnownChangeStoryTest& t) { t.Cmd(viewcmd::kRedo); }},
        {"delete a finished task",
         [](KnownChangeStoryTest& t) {
             t.Select(t.Find(L"a2"));
             t.Key(Qt::Key_Delete);
             t.Settle();
         }},
        {"undo the delete", [](KnownChangeStoryTest& t) { t.Cmd(viewcmd::kUndo); }},
        {"redo the delete", [](KnownChangeStoryTest& t) { t.Cmd(viewcmd::kRedo); }},
        {"undo it again", [](KnownChangeStoryTest& t) { t.Cmd(viewcmd::kUndo); }},
        {"move down",
         [](KnownChangeStoryTest& t) {
             t.Select(t.Find(L"a3"));
             t.Cmd(viewcmd::kMoveDown);
         }},
        {"level down",
         [](KnownChangeStoryTest& t) {
             t.Select(t.Find(L"d2"));
             t.Cmd(viewcmd::kLevelDown);
         }},
        {"new task",
         [](KnownChangeStoryTest& t) {
             t.Select(t.Find(L"d11"));
             t.View()->Cmd(viewcmd::kNewTask);
             // Return goes to the widget that has the focus right after the command, not to the
             // list as Key would send it.
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
             t.Settle();
         }},
        {"a task of the waiting folder",
         [](KnownChangeStoryTest& t) {
             // C has its relationship set, so finishing c1 can change the wait state of its
             // sibling c2. The check of cached states matters most here.
             t.Select(t.Find(L"c1"));
             t.run_->Frame().Cmd(frame::kIdEnd);
             t.Settle();
         }},
        {"close one folder",
         [](KnownChangeStoryTest& t) {
             t.Select(t.Find(L"D1"));
             t.Key(Qt::Key_Left);
             t.Settle();
         }},
        {"open it again",
         [](KnownChangeStoryTest& t) {
             // Relies on D1 still being selected from the step before.
             t.Key(Qt::Key_Right);
             t.Settle();
         }},
        {"a find that opens the closed folder it finds",
         [](KnownChangeStoryTest& t) {
             t.Select(t.Find(L"D1"));
             t.Key(Qt::Key_Left);
             // Moves the selection away from D1, so that finding D1 has to move it back as well as
             // open the folder.
             t.Select(t.Find(L"a3"));
             // A fatal failure in the helper returns from the helper alone; this wrapper ends the
             // step too.
             ASSERT_NO_FATAL_FAILURE(t.FindWithReturn(QStringLiteral("D1")));
             ASSERT_EQ(t.Doc()->GetSelectedTask(), t.Find(L"D1"));
             ASSERT_TRUE(t.Find(L"D1")->open);
         }},
        {"a find of a task in it",
         [](KnownChangeStoryTest& t) {
             ASSERT_NO_FATAL_FAILURE(t.FindWithReturn(QStringLiteral("d12")));
             ASSERT_EQ(t.Doc()->GetSelectedTask(), t.Find(L"d12"));
         }},
        {"open a closed folder with a click's key", [](KnownChangeStoryTest& t) {
             t.Select(t.Find(L"B"));
             t.Key(Qt::Key_Right);
             t.Settle();
         }},
        {"close all",
         [](KnownChangeStoryTest& t) {
             // The file is selected, so closing starts from the top of the plan. The next step
             // opens the tree again from the same selection.
             t.Select(t.file_);
             t.Cmd(viewcmd::kCloseTree);
         }},
        {"open all", [](KnownChangeStoryTest& t) { t.Cmd(viewcmd::kOpenTree); }},
        {"the tab without finished tasks",
         [](KnownChangeStoryTest& t) {
             // This tab stays until "back to all tasks", and ExpectAsRebuilt follows it through
             // CurrentTab.
             t.View()->SelectTab(kTabHideFinished);
             t.Settle();
         }},
        {"a task finished there",
         [](KnownChangeStoryTest& t) {
             t.Select(t.Find(L"a3"));
             t.run_->Frame().Cmd(frame::kIdEnd);
             t.Settle();
         }},
        {"undone there", [](KnownChangeStoryTest& t) { t.Cmd(viewcmd::kUndo); }},
        {"a folder closed there",
         [](KnownChangeStoryTest& t) {
             t.Select(t.Find(L"A"));
             t.Key(Qt::Key_Left);
             t.Settle();
         }},
        {"deleted there",
         [](KnownChangeStoryTest& t) {
             t.Select(t.Find(L"b1"));
             t.Key(Qt::Key_Delete);
             t.Settle();
         }},
        {"back to all tasks",
         [](KnownChangeStoryTest& t) {
             // Switches with the delete of b1 still to be undone, so the undo after it has to
             // update a tab other than the one the delete was made on.
             t.View()->SelectTab(kTabAll);
             t.Settle();
         }},
        {"undone after the switch", [](KnownChangeStoryTest& t) { t.Cmd(viewcmd::kUndo); }},
    };
    for (const Case& c : cases) {
        c.step(*this);
        // An ASSERT inside a step leaves the step's function and not this loop. Going on would run
        // the later steps on a state they do not expect.
        if (HasFatalFailure())
            return;
        ExpectAsRebuilt(c.what);
    }
}

// The status text of a folder sums its whole subtree: opening or closing
// folders keeps it, any edit of a task makes it anew.
TEST_F(KnownChangeStoryTest, AFoldersStatusTextFollowsEditsButNotOpeningAndClosing)
{
    Start();
    Settle();
    const std::wstring path = WriteStoryPlan(shelltest::W(env.tmp / "docs/status.xhc5"));
    frametest::DropFile(run_->Frame(), path);
    Settle();
    file_ = Doc()->FindFileByPath(path);
    ASSERT_NE(file_, nullptr);
    CTask* folder = Find(L"A");
    Select(folder);
    // Taken while A is selected and compared as plain text below, so closing and opening must
    // leave the very same words.
    const QString before = run_->Frame().StatusBar()->PaneText();
    ASSERT_EQ(before.toStdWString(), frame::SelectedTaskStatusText(*folder));
    Cmd(viewcmd::kCloseTree);
    EXPECT_EQ(run_->Frame().StatusBar()->PaneText(), before);
    Cmd(viewcmd::kOpenTree);
    EXPECT_EQ(run_->Frame().StatusBar()->PaneText(), before);
    // A task of the folder finished (through the window): the text follows.
    Select(Find(L"a1"));
    run_->Frame().Cmd(frame::kIdEnd);
    Settle();
    // The selection went to a1 for the edit, so A is selected again to bring its own text back to
    // the status bar.
    Select(folder);
    const QString after = run_->Frame().StatusBar()->PaneText();
    EXPECT_EQ(after.toStdWString(), frame::SelectedTaskStatusText(*folder));
    // Guards the check above it: if the sum ignored the finished task, the shown and the computed
    // text could agree and still be the old one.
    EXPECT_NE(after, before);
    Cmd(viewcmd::kCloseTree);
    // Closes once more after the edit: a text kept from before it would show up here.
    EXPECT_EQ(run_->Frame().StatusBar()->PaneText().toStdWString(), frame::SelectedTaskStatusText(*folder));
}
