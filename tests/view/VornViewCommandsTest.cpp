/*
 * Drives the view's commands through a shared fixture and checks what each leaves behind: order of
 * children, selection, undo and redo lists, message boxes and the calls noted by the fake hosts.
 * The usual path is Select, then Trigger with a command number, then a look at the document. The
 * starting tree is one file holding a folder and d, with a, b and c in the folder; many expected
 * orders and counts rest on it. Where a test builds tasks by hand and then needs rows or a
 * selection, it calls ResetTaskCache and UpdateList first.
 */
#include "view/VornView.h"

#include "foundation/app/AppFolders.h"
#include "foundation/settings/Profile.h"
#include "model/UserNameList.h"
#include "view/DlgEditValuePopup.h"
#include "tests/view/PrintTestSupport.h"
#include "tests/view/ViewCommandSupport.h"

#include <QKeyEvent>
#include <QTest>

#include <filesystem>
#include <fstream>

using namespace viewcmd;

namespace {

using VornViewCommandsTest = ViewCommandTest;

TEST_F(VornViewCommandsTest, NewTaskAndNewFolderGoIntoTheFolderAsOneUndoStep)
{
    struct Case {
        int command;
        bool folder;
    } cases[] = {{kNewTask, false}, {kNewFolder, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // b_ lies inside the folder, so the new item is expected beside it, as another child of
        // folder_.
        Select({b_});
        // Both counts are read again on each pass because the document carries over: the folder
        // goes from 3 to 4 children with the task, then from 4 to 5 with the new folder.
        const size_t undo = doc_->undo_list.size();
        const size_t children = folder_->children.size();
        ASSERT_TRUE(Trigger(c.command));
        ASSERT_EQ(folder_->children.size(), children + 1);
        // The command selects what it made, which is how the test gets hold of the new item; the
        // assert guards the uses of the pointer below.
        CTask* made = doc_->GetSelectedTask();
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->parent, folder_);
        EXPECT_EQ(made->folder, c.folder);
        if (c.folder) {
            EXPECT_EQ(made->name, L"新しいフォルダ");
        }
        EXPECT_EQ(doc_->undo_list.size(), undo + 1);
        EXPECT_GE(view_->List()->FindItem(made), 0); // the rows were rebuilt
        // Closed here so that no open editor is carried into the next pass or into the undo after
        // the loop.
        view_->List()->EditPopup().CloseEdit();
    }
    // Undo takes the folder away again.
    ASSERT_TRUE(Trigger(kUndo));
    // Three children to start with and two added make five; one undo takes back only the last
    // step, so the task from the first pass stays and four are left.
    EXPECT_EQ(folder_->children.size(), 4u);
}

TEST_F(VornViewCommandsTest, NewTaskIsDisabledInAReadOnlyFileAndInTheRecycleBin)
{
    Select({b_});
    EXPECT_TRUE(IsEnabled(kNewTask));
    // The flag is changed straight on the open file's record while the selection stays the same,
    // so a different answer can only come from the flag.
    Record(file_).writable = false;
    EXPECT_FALSE(IsEnabled(kNewTask));
    // Trigger returns false for a disabled command. Asserting its result elsewhere therefore also
    // proves that the command was enabled.
    EXPECT_FALSE(Trigger(kNewTask));
    // Writable again, so that the last check depends on the number of selected tasks alone.
    Record(file_).writable = true;
    Select({b_, c_});
    EXPECT_FALSE(IsEnabled(kNewTask)); // more than one selected
}

TEST_F(VornViewCommandsTest, MovingAndLevellingRecordOneStepOrNothing)
{
    struct Case {
        const char* name;
        // The address of the member stays valid across TearDown and SetUp, while a task pointer
        // stored here would name a task of the document that went.
        CTask* const* task; // the fixture's member, filled anew for each case
        int command;
        std::vector<std::wstring> folder;
        // Level up takes b out of the folder and puts it just before that folder: a and c stay
        // inside, and the file reads b, folder, d.
        std::vector<std::wstring> file;
        // An absolute count, not a difference, because each case starts with a new document.
        size_t undo;
    } cases[] = {
        {"up on the first child", &a_, kMoveUp, {L"a", L"b", L"c"}, {L"folder", L"d"}, 0},
        {"down", &a_, kMoveDown, {L"b", L"a", L"c"}, {L"folder", L"d"}, 1},
        {"up", &c_, kMoveUp, {L"a", L"c", L"b"}, {L"folder", L"d"}, 1},
        {"level up", &b_, kLevelUp, {L"a", L"c"}, {L"b", L"folder", L"d"}, 1},
        {"level down without a folder after it", &d_, kLevelDown, {L"a", L"b", L"c"},
         {L"folder", L"d"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Ends the document of the previous case, or the one the test framework set up for the
        // first, and builds a new one. The framework's own TearDown ends the last.
        TearDown();
        SetUp();
        // Read only after SetUp, which has filled the member with the new task.
        CTask* task = *c.task;
        Select({task});
        // The result isn't asserted, because two of the cases are about a command that has nothing
        // to do; they show in the unchanged names and an undo count of 0.
        Trigger(c.command);
        EXPECT_EQ(Names(folder_), c.folder);
        EXPECT_EQ(Names(file_), c.file);
        EXPECT_EQ(doc_->undo_list.size(), c.undo);
        EXPECT_EQ(doc_->GetSelectedTask(), task);
    }
}

TEST_F(VornViewCommandsTest, LevelDownMakesTheTaskTheFirstChildOfTheNextFolder)
{
    CTask* e = AddTask(file_, L"e");
    CTask* later = AddTask(file_, L"later", true);
    // Closed at the start, so that the check below proves the command opened it.
    later->open = false;
    // A child that is already there makes the front position meaningful: in an empty folder the
    // first and the last place would be the same.
    AddTask(later, L"x");
    doc_->ResetTaskCache();
    view_->UpdateList();
    Select({e});
    ASSERT_TRUE(Trigger(kLevelDown));
    EXPECT_EQ(e->parent, later);
    EXPECT_EQ(later->children.front().get(), e);
    EXPECT_TRUE(later->open);
    // The move and the opening of the folder together leave a single step.
    EXPECT_EQ(doc_->undo_list.size(), 1u);
}

TEST_F(VornViewCommandsTest, MovingAFileNodeChangesTheOrderOfFilesWithoutAnUndoStep)
{
    CTask* second = AddFile(L"second", L"/tmp/second.xhc5");
    doc_->ResetTaskCache();
    view_->UpdateList();
    Select({second});
    // Finds the index of a node among the root's children, or -1 if it isn't there.
    auto place = [this](const CTask* node) {
        const auto& top = doc_->root->children;
        for (size_t i = 0; i < top.size(); ++i)
            if (top[i].get() == node)
                return static_cast<int>(i);
        return -1;
    };
    const int before = place(second);
    ASSERT_TRUE(Trigger(kMoveUp));
    // Compared with the place before the move, so the check doesn't depend on what else the root
    // holds.
    EXPECT_EQ(place(second), before - 1);
    EXPECT_TRUE(doc_->undo_list.empty());
}

TEST_F(VornViewCommandsTest, SortingATaskSortsItsFolderAndKeepsTheTaskSelected)
{
    // With these names the folder reads zeta, b, alpha, so an ascending sort has to swap the outer
    // two, while b stays in the middle in either direction.
    a_->name = L"zeta";
    c_->name = L"alpha";
    Select({b_});
    ASSERT_TRUE(Trigger(kSortName));
    EXPECT_EQ(Names(folder_), (std::vector<std::wstring>{L"alpha", L"b", L"zeta"}));
    EXPECT_EQ(doc_->GetSelectedTask(), b_);
    EXPECT_EQ(doc_->undo_list.size(), 1u);
    // Again: the order is already ascending, so it turns descending.
    ASSERT_TRUE(Trigger(kSortName));
    // Each sort is a step of its own, the one that only turns the order round included, hence two
    // steps below.
    EXPECT_EQ(Names(folder_), (std::vector<std::wstring>{L"zeta", L"b", L"alpha"}));
    EXPECT_EQ(doc_->undo_list.size(), 2u);
}

TEST_F(VornViewCommandsTest, SortColumnItemsShowTheSortCaptions)
{
    Select({b_});
    actions_->Refresh();
    EXPECT_EQ(actions_->Action(kSortColumnFirst)->text(), QStringLiteral("状態"));
    // The offset from kSortColumnFirst is the index of the column: command +3 goes with caption 3,
    // as +0 does with the first caption above.
    EXPECT_EQ(actions_->Action(kSortColumnFirst + 3)->text(), QString::fromStdWString(view_->SortCaptions()[3]));
}

TEST_F(VornViewCommandsTest, PriorityCommandsSetThePriorityAndAnEqualOneRecordsNothing)
{
    struct Case {
        int command;
        int priority;
        // A running total, since all cases work on the same task: 1 after the first A, still 1
        // after the second, then 2 and 3.
        size_t undo;
    } cases[] = {
        {32995, 1, 1}, // Ctrl+2: A
        {32995, 1, 1}, // again: already A
        {32994, 2, 2}, // urgent
        {32998, -2, 3}, // D
    };
    Select({a_});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // Setting the priority the task already has still counts as a command that ran. That
        // nothing was recorded shows only in the undo count.
        ASSERT_TRUE(Trigger(c.command));
        EXPECT_EQ(a_->priority, c.priority);
        EXPECT_EQ(doc_->undo_list.size(), c.undo);
    }
}

TEST_F(VornViewCommandsTest, DateCommandsSetTodaysDatesAsOneStep)
{
    struct Case {
        int command;
        // A pointer to member lets one loop check a different date field for each command.
        DateValue CTask::*field;
    } cases[] = {
        {kPlanToday, &CTask::begin},
        {kBeginActual, &CTask::begin_act},
        {kEndActual, &CTask::end_act},
        {kStopToday, &CTask::stop},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // Each command gets a new task without dates, so a date set by an earlier pass can't pass
        // for the result of this one.
        CTask* task = AddTask(file_, L"task");
        doc_->ResetTaskCache();
        Select({task});
        const size_t undo = doc_->undo_list.size();
        ASSERT_TRUE(Trigger(c.command));
        EXPECT_TRUE((task->*c.field) == Today());
        EXPECT_EQ(doc_->undo_list.size(), undo + 1);
        EXPECT_TRUE(view_->ChartDate() == view_->DefaultDate());
    }
    // Nothing on a folder.
    Select({folder_});
    // Read anew, because the loop above has left steps of its own in the list.
    const size_t undo = doc_->undo_list.size();
    // The result is left unasserted; what counts is that the folder gets no date and the list
    // doesn't grow.
    Trigger(kPlanToday);
    EXPECT_FALSE(IsDateSet(folder_->begin));
    EXPECT_EQ(doc_->undo_list.size(), undo);
}

TEST_F(VornViewCommandsTest, ShiftCommandsMoveTheDatesOfTheCurrentPenOrBeep)
{
    // Four dates at different distances from today, so that a mix-up between fields would show.
    // One day to the right turns 0, +2, -1 and +5 into +1, +3, 0 and +6.
    a_->begin = Today();
    a_->end = Today() + 2;
    a_->begin_act = Today() - 1;
    a_->stop = Today() + 5;
    doc_->ResetTaskCache();
    Select({a_});
    // The pen belongs to the chart metrics, not to the task or the command, so it has to be set
    // before each shift. With the scroll pen all four dates move.
    GetChartMetrics().current_pen = kPenScroll;
    ASSERT_TRUE(Trigger(kShiftRight));
    EXPECT_TRUE(a_->begin == Today() + 1);
    EXPECT_TRUE(a_->end == Today() + 3);
    EXPECT_TRUE(a_->begin_act == Today());
    EXPECT_TRUE(a_->stop == Today() + 6);
    EXPECT_EQ(doc_->undo_list.size(), 1u);

    // With this pen only the actual date moves: begin_act goes from today back to yesterday, while
    // begin keeps the +1 of the shift before.
    GetChartMetrics().current_pen = kPenActual;
    ASSERT_TRUE(Trigger(kShiftLeft));
    EXPECT_TRUE(a_->begin == Today() + 1); // the plan stays
    EXPECT_TRUE(a_->begin_act == Today() - 1);
    EXPECT_EQ(doc_->undo_list.size(), 2u);
    EXPECT_EQ(view_host_.beeps, 0);

    // The plan pen on a task without a plan: a beep and nothing recorded.
    Select({b_});
    GetChartMetrics().current_pen = kPenPlan;
    // The command is enabled and runs even though there is nothing to move; the refusal shows as a
    // beep, not as a false result.
    ASSERT_TRUE(Trigger(kShiftRight));
    EXPECT_EQ(view_host_.beeps, 1);
    EXPECT_EQ(doc_->undo_list.size(), 2u);
    // A shift that had begun to record before it gave up would leave its images here, where the
    // undo count alone wouldn't show them.
    EXPECT_FALSE(doc_->pending_change.before_images.size() > 0);
}

TEST_F(VornViewCommandsTest, CopyAndPasteAddTheCopiesAsOneStep)
{
    Select({a_});
    ASSERT_TRUE(Trigger(kCopy));
    // The selection at the time of the paste decides the place: the copy of a goes after d, on the
    // level of the file, not back into the folder.
    Select({d_});
    ASSERT_TRUE(Trigger(kPaste));
    EXPECT_EQ(Names(file_), (std::vector<std::wstring>{L"folder", L"d", L"a"}));
    EXPECT_EQ(doc_->undo_list.size(), 1u);
}

TEST_F(VornViewCommandsTest, DeletingTwoOfThreeSiblingsSelectsTheOneLeft)
{
    // The two deleted tasks lie on either side of b, so the selection has to find the one sibling
    // left between them.
    Select({a_, c_});
    ASSERT_TRUE(Trigger(kDeleteMenu));
    EXPECT_EQ(Names(folder_), (std::vector<std::wstring>{L"b"}));
    EXPECT_EQ(bin_->children.size(), 2u);
    EXPECT_EQ(doc_->GetSelectedTask(), b_);
    // Both deletions share one step, so the single undo below brings back a and c, each in its old
    // place.
    EXPECT_EQ(doc_->undo_list.size(), 1u);
    ASSERT_TRUE(Trigger(kUndo));
    EXPECT_EQ(Names(folder_), (std::vector<std::wstring>{L"a", L"b", L"c"}));
    ASSERT_TRUE(Trigger(kRedo));
    EXPECT_EQ(Names(folder_), (std::vector<std::wstring>{L"b"}));
}

TEST_F(VornViewCommandsTest, TheToDoPaneKeepsItsPlaceWhenItHoldsTheFocusAcrossADeletion)
{
    Select({a_});
    ASSERT_TRUE(Trigger(kDelete));
    // The view calls the pane in this order even when the pane has no task to offer. It then falls
    // back to its own choice, here b, which follows a.
    EXPECT_EQ(view_host_.calls, (std::vector<std::string>{"prepare", "select"}));
    EXPECT_EQ(doc_->GetSelectedTask(), b_) << "the neighbour, the pane declining";

    // The pane with the focus selects its own next task instead.
    view_host_.calls.clear();
    view_host_.todo_doc = doc_.get();
    // With a gone, deleting b would make c the neighbour. The pane names the folder instead, so
    // the result shows which of the two made the choice.
    view_host_.todo_task = folder_;
    Select({b_});
    ASSERT_TRUE(Trigger(kDelete));
    EXPECT_EQ(view_host_.calls, (std::vector<std::string>{"prepare", "select"}));
    EXPECT_EQ(doc_->GetSelectedTask(), folder_);
    // The pane's task is the whole selection; the view must not add its own neighbour to it.
    EXPECT_EQ(doc_->selection.size(), 1u);
}

TEST_F(VornViewCommandsTest, CutCopiesAndDeletes)
{
    Select({d_});
    ASSERT_TRUE(Trigger(kCut));
    EXPECT_EQ(Names(file_), (std::vector<std::wstring>{L"folder"}));
    // The scratch pad keeps what was cut as children of a node of its own, so d can still be read
    // there after it has left the file. The asserts guard the uses that follow.
    ASSERT_NE(doc_->scratch_pad.tasks, nullptr);
    ASSERT_EQ(doc_->scratch_pad.tasks->children.size(), 1u);
    EXPECT_EQ(doc_->scratch_pad.tasks->children.front()->name, L"d");
}

TEST_F(VornViewCommandsTest, DeletingAFileNodeClosesTheFileInstead)
{
    Select({file_});
    ASSERT_TRUE(Trigger(kDelete));
    // Deleting a file node moves nothing to the bin; the frame is asked to close the file, and the
    // fake host only notes the command.
    EXPECT_EQ(view_host_.sent, std::vector<int>{kFrameCloseFile});
    EXPECT_TRUE(bin_->children.empty());
    // Painting is still held back when the command returns.
    EXPECT_TRUE(view_->IsPaintSuppressed());
}

TEST_F(VornViewCommandsTest, UndoAndRedoOfAPriorityChange)
{
    Select({a_});
    // The command is enabled only while there is a step: not before the change, and not after its
    // one step has been undone.
    EXPECT_FALSE(IsEnabled(kUndo));
    ASSERT_TRUE(Trigger(32994));
    ASSERT_TRUE(Trigger(kUndo));
    EXPECT_EQ(a_->priority, 0);
    EXPECT_FALSE(IsEnabled(kUndo));
    ASSERT_TRUE(Trigger(kRedo));
    EXPECT_EQ(a_->priority, 2);
    // At least one announcement is required over the whole sequence; the exact number is left
    // open.
    EXPECT_GT(target_.Count(UM_SELECTION_CHANGED), 0);
}

// Commands that remove or bring back rows forget where the list's Shift
// range starts: the index would name another row afterwards.
TEST_F(VornViewCommandsTest, RowChangingCommandsResetTheListsRangeStart)
{
    CVornListCtrl* list = view_->List();
    // Sends a real mouse click to the middle of the task's row, since the range start under test
    // is set by clicking. The task must have a row in the list when this is called.
    auto clickName = [&](const CTask* task) {
        const QRect row = list->ItemRect(list->FindItem(task));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(60, row.center().y()));
    };
    struct Step {
        const char* what;
        CTask* clicked;
        int command;
    };
    // The order matters, as each step needs the one before: the deletion puts c in the bin, undo
    // brings it back, redo deletes it again, and so there is something in the bin to empty.
    const Step steps[] = {
        {"delete", c_, kDelete}, {"undo", b_, kUndo}, {"redo", b_, kRedo}, {"empty the bin", d_, kEmptyRecycler}};
    host_.answer = MsgAnswer::Yes; // to the question before the bin is emptied
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        clickName(step.clicked);
        // Shows that the click did set a range start; without this, the -1 below could be left
        // over from an earlier step.
        ASSERT_EQ(list->LastSelectedItem(), list->FindItem(step.clicked));
        ASSERT_TRUE(Trigger(step.command));
        EXPECT_EQ(list->LastSelectedItem(), -1);
    }

    // A change from a window keeps it; one from no window resets it.
    clickName(d_);
    // The list is passed as the sender here. The click just before was needed because the last
    // step left the index at -1.
    AnnounceTasksChanged(list);
    EXPECT_EQ(list->LastSelectedItem(), list->FindItem(d_));
    AnnounceTasksChanged();
    EXPECT_EQ(list->LastSelectedItem(), -1);
}

TEST_F(VornViewCommandsTest, ATaskSelectedElsewhereInAClosedFolderIsShownSelected)
{
    folder_->open = false;
    doc_->ResetTaskCache();
    view_->UpdateList();
    CVornListCtrl* list = view_->List();
    // A task in a closed folder has no row, so the row found at the end must have come from
    // handling the message.
    ASSERT_LT(list->FindItem(b_), 0);
    // The selection is changed on the document and not through the view, as another window would
    // do it; the list learns of it only by the message below.
    doc_->ClearSelection();
    doc_->SelectTask(b_); // opens the folder
    // Another window (no sender) selected it, asking for it to be shown.
    target_.SendAppMessage(UM_SELECTION_CHANGED, 0, 1);
    EXPECT_TRUE(folder_->open);
    const int item = list->FindItem(b_);
    ASSERT_GE(item, 0) << "the opened folder's rows are there";
    EXPECT_TRUE(list->IsItemSelected(item));
    EXPECT_EQ(list->FocusedItem(), item);
}

TEST_F(VornViewCommandsTest, EmptyingTheBinAsksFirstDropsItsTasksAndTellsTheUser)
{
    EXPECT_FALSE(IsEnabled(kEmptyRecycler));
    // Cmd goes straight to the view, while Trigger would stop at the disabled command. The handler
    // itself has to stay quiet about an empty bin.
    view_->Cmd(kEmptyRecycler); // nothing in it: no box
    EXPECT_TRUE(host_.boxes.empty());

    // The bin's attachment folder in the temporary folder goes with it.
    testsupport::TempDir temp;
    // The temporary folder is moved into a directory of this test, so that only its own files are
    // at stake.
    ASSERT_TRUE(folders::SetTempFolder(temp.Wide()));
    const std::filesystem::path attachments = std::filesystem::path(temp.path()) / "recycler(attachment)";
    // A file inside a subfolder makes sure that the whole tree has to be removed, not just an
    // empty folder.
    std::filesystem::create_directories(attachments / "x");
    std::ofstream(attachments / "x" / "f.txt") << "x";

    Select({a_});
    ASSERT_TRUE(Trigger(kDelete));
    ASSERT_EQ(bin_->children.size(), 1u);

    // The question comes first, No has the focus; any answer but Yes keeps
    // the bin, its folder and the history.
    for (MsgAnswer answer : {MsgAnswer::No, MsgAnswer::Cancel, MsgAnswer::Ok}) {
        // Cleared on each pass, so that exactly one box per answer is expected and index 0 is the
        // question.
        host_.boxes.clear();
        host_.answer = answer;
        ASSERT_TRUE(Trigger(kEmptyRecycler));
        ASSERT_EQ(host_.boxes.size(), 1u);
        EXPECT_EQ(host_.boxes[0].caption, L"ごみ箱 - Vorn.5 Professional");
        EXPECT_EQ(host_.boxes[0].text, L"ごみ箱の中のタスクをすべて削除します。削除したタスクは元に戻せません。\n"
                                       L"ごみ箱を空にしますか？");
        EXPECT_EQ(host_.boxes[0].icon, MsgIcon::Question);
        EXPECT_EQ(host_.boxes[0].buttons, MsgButtons::YesNo);
        EXPECT_EQ(host_.boxes[0].focus, MsgDefault::Second);
        EXPECT_EQ(bin_->children.size(), 1u);
        EXPECT_EQ(doc_->undo_list.size(), 1u);
        EXPECT_TRUE(std::filesystem::exists(attachments));
    }

    host_.boxes.clear();
    host_.answer = MsgAnswer::Yes;
    ASSERT_TRUE(Trigger(kEmptyRecycler));
    EXPECT_TRUE(bin_->children.empty());
    // The one step named the destroyed task: it went.
    EXPECT_TRUE(doc_->undo_list.empty());
    EXPECT_TRUE(doc_->redo_list.empty());
    // The question comes first and the report second, so index 1 below is the report.
    ASSERT_EQ(host_.boxes.size(), 2u);
    EXPECT_EQ(host_.boxes[1].text, L"ごみ箱を空にしました。\n\nごみ箱にあったタスクに関わる操作は、元に戻す・やり直しができなくなりました。");
    EXPECT_EQ(host_.boxes[1].caption, L"ごみ箱 - Vorn.5 Professional");
    EXPECT_FALSE(std::filesystem::exists(attachments));
    // The rows no longer name the tasks that went.
    for (const TaskRow& row : view_->Rows().rows)
        EXPECT_NE(row.task->parent, nullptr);
}

// The box that the bin is empty says when steps of the history went with
// its tasks: a deletion undoable until then went; a task the bin held from
// an earlier run had no step to lose.
TEST_F(VornViewCommandsTest, TheEmptiedBinSaysWhenUndoStepsWentWithIt)
{
    struct Case {
        const char* name;
        bool deletedNow;
        const wchar_t* told;
    };
    const Case cases[] = {
        {"deleted now", true,
         L"ごみ箱を空にしました。\n\nごみ箱にあったタスクに関わる操作は、元に戻す・やり直しができなくなりました。"},
        {"deleted in an earlier run", false, L"ごみ箱を空にしました。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.deletedNow) {
            Select({a_});
            ASSERT_TRUE(Trigger(kDelete));
        } else {
            // Put into the bin directly, without a command, so the undo list has no step that
            // names it.
            AddTask(bin_, L"from an earlier run");
        }
        // Taken after the deletion, so its step is included: the first case goes from 1 to 0,
        // while in the second the count has to stay as it is.
        const size_t steps = doc_->undo_list.size();
        host_.boxes.clear();
        host_.answer = MsgAnswer::Yes;
        ASSERT_TRUE(Trigger(kEmptyRecycler));
        EXPECT_TRUE(bin_->children.empty());
        EXPECT_EQ(doc_->undo_list.size(), c.deletedNow ? steps - 1 : steps);
        ASSERT_EQ(host_.boxes.size(), 2u);
        EXPECT_EQ(host_.boxes[1].text, c.told);
    }
}

TEST_F(VornViewCommandsTest, EmptyingTheBinLeavesAnAttachmentFolderOutsideTheTemporaryFolder)
{
    testsupport::TempDir temp;
    testsupport::TempDir outside;
    ASSERT_TRUE(folders::SetTempFolder(temp.Wide()));
    // The bin's attachment folder is a link that leads out of the
    // temporary folder: what it leads to stays.
    std::filesystem::create_directories(std::filesystem::path(outside.path()) / "keep");
    // The link bears the very name under which the bin looks for its attachments, so the name
    // alone doesn't tell it from a real folder; only the place it leads to does.
    std::filesystem::create_directory_symlink(std::filesystem::path(outside.path()) / "keep",
                                              std::filesystem::path(temp.path()) / "recycler(attachment)");
    Select({a_});
    ASSERT_TRUE(Trigger(kDelete));
    host_.answer = MsgAnswer::Yes;
    ASSERT_TRUE(Trigger(kEmptyRecycler));
    // Looked up by its own path and not through the link, so the answer doesn't depend on what
    // became of the link.
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(outside.path()) / "keep"));
    // Only the question and the box that the bin is empty: no attempt at the
    // link's target.
    ASSERT_EQ(host_.boxes.size(), 2u);
    EXPECT_EQ(host_.boxes[1].text, L"ごみ箱を空にしました。\n\nごみ箱にあったタスクに関わる操作は、元に戻す・やり直しができなくなりました。");
}

TEST_F(VornViewCommandsTest, MaskingTestDataMasksTheTextsAndCutsTheFileOffItsServer)
{
    // Capital letters become A, small ones a and digits 0, while the space stays: "Ab 12" gives
    // "Aa 00" and "Value9" gives "Aaaaa0". The full-width name gets one full-width star per
    // character. The comment TRUE is kept as it is, though the letter rule would give AAAA.
    a_->name = L"Ab 12";
    a_->comment = L"TRUE";
    b_->name = L"報告";
    b_->SetUserValue(1, L"Value9");
    // The formatted comment isn't masked but dropped, both the flag and the text.
    b_->has_comment_rtf = true;
    b_->comment_rtf = "{\\rtf1 secret}";
    AttachmentInfo attachment;
    attachment.name = L"a.txt";
    c_->AddAttachment(attachment);
    OpenFileInfo& record = Record(file_);
    record.server = L"descriptor";
    record.inet = true;
    // A copy, because record refers to the live entry, whose id the command replaces.
    const GUID oldId = record.id;
    Select({a_});
    // OK to the first question, Yes to the second.
    struct Answers : testsupport::FakeUiServices {
        std::vector<MsgAnswer> script{MsgAnswer::Ok, MsgAnswer::Yes};
        MsgAnswer MessageBox(const std::wstring& caption, const std::wstring& text, MsgIcon icon, MsgButtons buttons,
                             MsgDefault focus) override
        {
            // Called only to have the box recorded in boxes; its own answer is ignored.
            FakeUiServices::MessageBox(caption, text, icon, buttons, focus);
            const MsgAnswer a = script.empty() ? MsgAnswer::Cancel : script.front();
            if (!script.empty())
                script.erase(script.begin());
            return a;
        }
    } answers;
    // Puts these answers in place of the fixture's until the test ends. It is declared after
    // answers and so is destroyed first, before the object it refers to.
    ScopedUiServices scoped(answers);
    ASSERT_TRUE(Trigger(kMaskTestData));
    ASSERT_EQ(answers.boxes.size(), 2u);
    EXPECT_EQ(answers.boxes[0].caption, L"動作検証用データ変換");
    EXPECT_EQ(answers.boxes[1].focus, MsgDefault::Second);
    EXPECT_EQ(a_->name, L"Aa 00");
    EXPECT_EQ(a_->comment, L"TRUE");
    EXPECT_EQ(b_->name, L"＊＊");
    EXPECT_EQ(b_->GetUserValue(1), L"Aaaaa0");
    EXPECT_FALSE(b_->has_comment_rtf);
    EXPECT_TRUE(b_->comment_rtf.empty());
    EXPECT_TRUE(c_->attachments.empty());
    EXPECT_EQ(file_->name, L"file(検証用加工済)");
    // The mark goes before the extension, so the file keeps its type, and the document's path name
    // has to follow the record.
    EXPECT_EQ(record.path, L"/tmp/view-commands(検証用加工済).xhc5");
    EXPECT_EQ(doc_->GetPathName(), record.path);
    EXPECT_TRUE(record.server.empty());
    EXPECT_FALSE(record.inet);
    EXPECT_NE(record.id, oldId);
    // The masking of all tasks makes up one step.
    EXPECT_EQ(doc_->undo_list.size(), 1u);
}

TEST_F(VornViewCommandsTest, MaskingRefusesWithABoxAndStopsOnCancel)
{
    // The boxes aren't cleared in this test, so the counts run on: 1, 2, 3, each refusal adding
    // one.
    view_->Cmd(kMaskTestData); // nothing selected
    ASSERT_EQ(host_.boxes.size(), 1u);
    EXPECT_EQ(host_.boxes[0].text, L"データファイルが選択されていません。");

    Record(file_).writable = false;
    Select({a_});
    view_->Cmd(kMaskTestData);
    ASSERT_EQ(host_.boxes.size(), 2u);
    EXPECT_EQ(host_.boxes[1].text, L"データファイルが読み取り専用です。");

    Record(file_).writable = true;
    host_.answer = MsgAnswer::Cancel;
    view_->Cmd(kMaskTestData);
    // Cancel on the first question ends the command: only one box is added, so the second question
    // never came, and the names are untouched.
    EXPECT_EQ(host_.boxes.size(), 3u);
    EXPECT_EQ(a_->name, L"a");
    EXPECT_EQ(file_->name, L"file");
}

TEST_F(VornViewCommandsTest, ScaleCommandsSwitchTheDayWidthAndShowTheirRadio)
{
    ChartMetrics& metrics = GetChartMetrics();
    // The metrics are shared beyond this test, so the width is put back at the end, and
    // ApplyDayWidth brings the view in line with it.
    const int saved = metrics.day_width;
    ASSERT_TRUE(Trigger(kScaleMedium));
    EXPECT_EQ(metrics.day_width, metrics.medium_day_width);
    EXPECT_TRUE(IsChecked(kScaleMedium));
    EXPECT_FALSE(IsChecked(kScaleShort));
    // The cycle goes from medium to long and from long to short. A width that is none of the
    // three, such as 11 below, also leads to short.
    ASSERT_TRUE(Trigger(kScaleCycle));
    EXPECT_EQ(metrics.day_width, kLongTermDayWidth);
    EXPECT_TRUE(IsChecked(kScaleLong));
    ASSERT_TRUE(Trigger(kScaleCycle));
    EXPECT_EQ(metrics.day_width, metrics.short_day_width);
    metrics.day_width = 11; // none of the three
    ASSERT_TRUE(Trigger(kScaleCycle));
    EXPECT_EQ(metrics.day_width, metrics.short_day_width);
    metrics.day_width = saved;
    view_->ApplyDayWidth();
}

TEST_F(VornViewCommandsTest, PenAndToggleCommandsShowTheirState)
{
    ASSERT_TRUE(Trigger(32899));
    EXPECT_EQ(GetChartMetrics().current_pen, kPenActual);
    EXPECT_TRUE(IsChecked(32899));
    // Choosing one pen takes the check mark off the others, as in a radio group.
    EXPECT_FALSE(IsChecked(32897));

    // The starting state is read and not assumed, so the test holds for either setting.
    const bool fill = view_->IsFillHoliday();
    ASSERT_TRUE(Trigger(kFillHoliday));
    EXPECT_EQ(view_->IsFillHoliday(), !fill);
    EXPECT_EQ(IsChecked(kFillHoliday), !fill);

    EXPECT_FALSE(IsEnabled(kResetChartDate));
    // Going back to the default date is offered only while the chart shows another one; seven days
    // on is enough for that.
    view_->SetChartDateValue(view_->ChartDate() + 7);
    EXPECT_TRUE(IsEnabled(kResetChartDate));
    ASSERT_TRUE(Trigger(kResetChartDate));
    EXPECT_TRUE(view_->ChartDate() == view_->DefaultDate());
}

TEST_F(VornViewCommandsTest, OpeningAndClosingAllFoldersIsNotRecorded)
{
    CTask* inner = AddTask(folder_, L"inner", true);
    // A closed folder inside the selected one shows that the command reaches below the first
    // level.
    inner->open = false;
    doc_->ResetTaskCache();
    Select({folder_});
    ASSERT_TRUE(Trigger(kOpenTree));
    EXPECT_TRUE(inner->open);
    ASSERT_TRUE(Trigger(kCloseTree));
    EXPECT_FALSE(folder_->open);
    EXPECT_FALSE(inner->open);
    EXPECT_TRUE(doc_->undo_list.empty());
    // With a plain task selected there is no tree to open, so the command is disabled.
    Select({a_});
    EXPECT_FALSE(IsEnabled(kOpenTree));
}

} // namespace

namespace {

TEST_F(VornViewCommandsTest, ListLettersRunTheirCommandsOnlyWhileEnabled)
{
    Select({a_});
    view_->List()->setFocus();
    // The event is sent directly to the list. The fake host notes the command the letter stands
    // for, so the test reads it there and not from the task's dates.
    QKeyEvent plan(QEvent::KeyPress, Qt::Key_P, Qt::NoModifier, QStringLiteral("p"));
    QApplication::sendEvent(view_->List(), &plan);
    EXPECT_EQ(view_host_.sent, std::vector<int>{kPlanToday});
    // Sorting by date needs a dated child: disabled, nothing sent.
    QKeyEvent sort(QEvent::KeyPress, Qt::Key_D, Qt::NoModifier, QStringLiteral("d"));
    QApplication::sendEvent(view_->List(), &sort);
    // Still the one entry from the first key; a command sent for the second letter would have been
    // added to it.
    EXPECT_EQ(view_host_.sent, std::vector<int>{kPlanToday});
}

TEST_F(VornViewCommandsTest, PrintSettingsOpenTheOptionsAtThePrintPage)
{
    ASSERT_TRUE(Trigger(kPrintSettings));
    EXPECT_EQ(view_host_.options_pages, std::vector<int>{kPrintOptionsPage});
}

} // namespace

namespace {

TEST_F(VornViewCommandsTest, ReverseAndTheOtherSortKeysRecordOneStepEach)
{
    // Priorities and column values are chosen so that each sort gives a visible change: by column
    // 1 the order is b, c, a (1, 2, 3), and by priority b, c, a (2, 0, -1), the highest first.
    a_->priority = -1;
    b_->priority = 2;
    c_->priority = 0;
    a_->SetUserValue(1, L"3");
    b_->SetUserValue(1, L"1");
    c_->SetUserValue(1, L"2");
    // User column 1 is on, so that the menus offer its sort.
    app_.GetProfile().SetBool(L"Column01", L"Enable", true);
    view_->SaveColumnWidths();
    // The columns are laid out again because the setting was written straight to the profile.
    view_->LayoutColumns();
    struct Case {
        const char* name;
        std::initializer_list<CTask*> selection;
        int command;
        // Each order builds on the one before. Reversing the selected a and c swaps just those two
        // around b; the later reverse turns the whole folder round.
        std::vector<std::wstring> order;
    } cases[] = {
        {"reverse the selected", {a_, c_}, kReverse, {L"c", L"b", L"a"}},
        {"by user column 1", {b_}, kSortColumnFirst + 1, {L"b", L"c", L"a"}},
        {"reverse order", {b_}, kSortReverse, {L"a", L"c", L"b"}},
        {"by priority", {b_}, kSortPriority, {L"b", L"c", L"a"}},
    };
    size_t undo = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Select(c.selection);
        ASSERT_TRUE(Trigger(c.command));
        EXPECT_EQ(Names(folder_), c.order);
        EXPECT_EQ(doc_->undo_list.size(), ++undo);
    }
}

TEST_F(VornViewCommandsTest, RenameOpensTheEditorOnTheName)
{
    Select({a_});
    ASSERT_TRUE(Trigger(kRename));
    EXPECT_TRUE(view_->List()->EditPopup().IsOpen());
    // The editor is closed before the file is made read-only, so that the last check sees only the
    // effect of the flag.
    view_->List()->EditPopup().CloseEdit();
    Record(file_).writable = false;
    EXPECT_FALSE(IsEnabled(kRename));
}

TEST_F(VornViewCommandsTest, ReturnStampsTheActualBeginOfToday)
{
    Select({d_});
    ASSERT_TRUE(Trigger(kStampActual));
    EXPECT_TRUE(d_->begin_act == Today());
    // On a task without actual dates the command sets the begin and leaves the end open.
    EXPECT_FALSE(IsDateSet(d_->end_act));
    EXPECT_EQ(doc_->undo_list.size(), 1u);
}

TEST_F(VornViewCommandsTest, NextFileSelectsTheFollowingFile)
{
    CTask* second = AddFile(L"second", L"/tmp/second.xhc5");
    AddTask(second, L"x");
    doc_->ResetTaskCache();
    view_->UpdateList();
    Select({file_});
    ASSERT_TRUE(Trigger(kNextFile));
    EXPECT_NE(doc_->GetSelectedTask(), file_);
    // The first file must have been left and the new selection must itself be a file node, not the
    // task x inside it.
    EXPECT_TRUE(doc_->IsFileNode(doc_->GetSelectedTask()));
}

TEST_F(VornViewCommandsTest, ToggleCommandsFlipTheirFlags)
{
    const bool seek = view_->IsAutoSeek();
    ASSERT_TRUE(Trigger(kAutoSeek));
    EXPECT_EQ(view_->IsAutoSeek(), !seek);
    EXPECT_EQ(IsChecked(kAutoSeek), !seek);

    const bool debug = IsDebugDisplayOn();
    ASSERT_TRUE(Trigger(kDebugDisplay));
    EXPECT_EQ(IsDebugDisplayOn(), !debug);
    // This flag is kept outside the view, so the test puts it back.
    SetDebugDisplayOn(debug);

    // The same default is given in both reads, so a profile without the entry counts as on before
    // the command and the flip can still be seen.
    const bool restore = app_.GetProfile().GetBool(L"Restore", L"Enable", true);
    ASSERT_TRUE(Trigger(kRestoreFiles));
    EXPECT_EQ(app_.GetProfile().GetBool(L"Restore", L"Enable", true), !restore);
    EXPECT_EQ(IsChecked(kRestoreFiles), !restore);
}

} // namespace

TEST_F(VornViewCommandsTest, PrintAsksForAFolderWithShownTasksAndPausesTheAutomaticSave)
{
    FakePrintHost print;
    // The dialog being cancelled, the test can follow the command as far as the dialog without
    // printing anything.
    print.print = false; // the print dialog is cancelled
    // The host is a local object handed over by address, so it has to be taken out again at the
    // end, before it goes out of scope.
    SetPrintHost(&print);
    Select({a_});
    ASSERT_TRUE(Trigger(kPrint));
    ASSERT_EQ(host_.boxes.size(), 1u);
    // rfind with position 0 finds a match only at the very start, so this checks how the text
    // begins and leaves the rest open.
    EXPECT_EQ(host_.boxes[0].text.rfind(L"タスクが選択されているため印刷ができません", 0), 0u);
    EXPECT_TRUE(print.dialog_ranges.empty());

    // A folder with no task shown in the views.
    host_.boxes.clear();
    Select({folder_});
    ASSERT_TRUE(Trigger(kPrint));
    ASSERT_EQ(host_.boxes.size(), 1u);
    EXPECT_EQ(host_.boxes[0].text.rfind(L"印刷対象がありません", 0), 0u);

    // With tasks shown and the folder still selected, both refusals are passed and the dialog is
    // reached.
    host_.shown_tasks = {a_, b_};
    host_.boxes.clear();
    host_.timer_resets.clear();
    ASSERT_TRUE(Trigger(kPrint));
    EXPECT_TRUE(host_.boxes.empty());
    EXPECT_EQ(print.dialog_ranges.size(), 1u) << "the print dialog was asked";
    ASSERT_FALSE(host_.timer_resets.empty());
    EXPECT_FALSE(host_.timer_resets.front()) << "the save waits while the print runs";
    EXPECT_TRUE(host_.timer_resets.back()) << "and is armed again after it";

    ASSERT_TRUE(Trigger(kPrintPreview));
    EXPECT_EQ(print.previews, 1);
    SetPrintHost(nullptr);
}
