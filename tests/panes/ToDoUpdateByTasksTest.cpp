// The To-Do pane taking only the tasks a change names: after each edit made
// through the document (recorded for undo, its tasks named in the notice)
// the list holds exactly what a rebuild from every task gives, and no
// rebuild from every task ran; a change it cannot take by its tasks (a wait
// relationship, another tab) and a notice naming nothing rebuild. A hidden
// pane rebuilds when it is shown again. The clock stands at Friday
// 2024-05-10 09:00 in UTC.
#include "panes/BarList.h"

#include "panes/BarListCtrl.h"

#include "document/UndoRecord.h"
#include "model/TodoThreshold.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/panes/PanesTestSupport.h"

#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>

using panestest::FakePaneHost;
using panestest::RoutingMainWindow;

namespace {

DateValue Day(int month, int day) { return DateValue::FromDate(2024, month, day); }

// What the list shows: each row's text and task, the row map and bytes.
struct Shown {
    std::vector<std::wstring> texts;
    std::vector<CTask*> tasks;
    std::vector<int> row_map;
    std::vector<int> bytes;
    bool operator==(const Shown&) const = default;
};

class ToDoUpdateByTasksTest : public VornDocTest {
protected:
    void SetUp() override
    {
        VornDocTest::SetUp();
        saved_threshold_ = GetTodoThreshold();
        SetTodoThreshold(8);
        AddRecycler();
        file_ = AddFile(L"計画");
        // Folders of tasks spread over the groups; the folders sum their
        // tasks' dates and are listed themselves.
        for (int f = 0; f < 3; ++f) {
            CTask* folder = AddTask(file_, L"フォルダ" + std::to_wstring(f), true);
            folder->open = true;
            folders_.push_back(folder);
            for (int i = 0; i < 6; ++i) {
                CTask* task = AddTask(folder, L"作業" + std::to_wstring(f) + L"-" + std::to_wstring(i));
                task->begin = Day(5, 1 + 3 * i + f);
                task->end = task->begin + 2.0;
                task->priority = (i % 3) - 1;
                tasks_.push_back(task);
            }
        }
        undated_ = AddTask(file_, L"日付なし");
        doc_->SelectTask(undated_);
        pane_ = std::make_unique<CBarList>(doc_.get());
        pane_->SetHost(std::make_unique<FakePaneHost>());
        main_.SetPane(pane_.get());
        pane_->resize(320, 600);
        pane_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pane_.get()));
        doc_->ResetTaskCache();
        AnnounceTasksChanged();
    }
    void TearDown() override
    {
        pane_.reset();
        SetTodoThreshold(saved_threshold_);
        VornDocTest::TearDown();
    }
    Shown Current() const
    {
        Shown shown;
        CBarListCtrl* list = pane_->List();
        for (int row = 0; row < list->GetItemCount(); ++row) {
            shown.texts.push_back(list->GetItemText(row));
            shown.tasks.push_back(list->GetItemTask(row));
            shown.bytes.push_back(pane_->RowByte(row));
        }
        shown.row_map = pane_->RowMap();
        return shown;
    }
    // The edit recorded as one undo step, announced with its tasks.
    void Edit(const std::function<void()>& change)
    {
        change();
        ASSERT_TRUE(doc_->CommitTaskChange());
        AnnounceTasksChanged(nullptr, RecordedTasks(doc_->undo_list.front()));
    }
    // The list equals a rebuild from every task, and the change took only
    // its tasks (true) or rebuilt (false).
    void ExpectAsRebuilt(bool byTasks)
    {
        EXPECT_EQ(pane_->FullCollectCount() - collects_, byTasks ? 0 : 1);
        const Shown updated = Current();
        pane_->Rebuild();
        pane_->SyncSelection();
        EXPECT_EQ(updated, Current());
        EXPECT_FALSE(updated.tasks.empty());
        collects_ = pane_->FullCollectCount();
    }

    int saved_threshold_ = 0;
    int collects_ = 0;
    CTask* file_ = nullptr;
    CTask* undated_ = nullptr;
    std::vector<CTask*> folders_;
    std::vector<CTask*> tasks_;
    RoutingMainWindow main_;
    std::unique_ptr<CBarList> pane_;
};

} // namespace

TEST_F(ToDoUpdateByTasksTest, EachEditGivesTheRowsOfARebuild)
{
    collects_ = pane_->FullCollectCount();
    const std::function<void()> edits[] = {
        // Added in a folder.
        [&] {
            doc_->NoteTaskChange(folders_[1]);
            CTask* made = AddTask(folders_[1], L"追加");
            made->begin = Day(5, 9);
            made->end = Day(5, 10);
            made->priority = 2;
        },
        // Renamed.
        [&] {
            doc_->NoteTaskChange(tasks_[4]);
            tasks_[4]->name = L"改名";
        },
        // Planned later: another group and place.
        [&] {
            doc_->NoteTaskChange(tasks_[0]);
            tasks_[0]->begin = Day(5, 20);
            tasks_[0]->end = Day(5, 22);
        },
        // Planned for today with no date before.
        [&] {
            doc_->NoteTaskChange(undated_);
            undated_->begin = Day(5, 10);
            undated_->end = Day(5, 10);
        },
        // Priority.
        [&] {
            doc_->NoteTaskChange(tasks_[7]);
            tasks_[7]->priority = 2;
        },
        // Completed: the task leaves the list.
        [&] {
            doc_->NoteTaskChange(tasks_[1]);
            tasks_[1]->begin_act = Day(5, 2);
            tasks_[1]->end_act = Day(5, 9);
        },
        // Every task of a folder completed: the folder leaves with them.
        [&] {
            for (int i = 12; i < 18; ++i) {
                doc_->NoteTaskChange(tasks_[static_cast<size_t>(i)]);
                tasks_[static_cast<size_t>(i)]->begin_act = Day(5, 1);
                tasks_[static_cast<size_t>(i)]->end_act = Day(5, 9);
            }
        },
        // A folder taken off the To-Do list with its tasks.
        [&] {
            doc_->NoteTaskChange(folders_[0]);
            folders_[0]->todo = false;
        },
        // Deleted: moved to the recycle bin.
        [&] {
            doc_->ClearSelection();
            doc_->SelectTask(tasks_[9]);
            ASSERT_TRUE(doc_->MoveSelectionToRecycler());
        },
    };
    int step = 0;
    for (const auto& edit : edits) {
        SCOPED_TRACE("edit " + std::to_string(step++));
        Edit(edit);
        ExpectAsRebuilt(true);
    }
    // Every edit undone and done again, each named by its record.
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE("undo " + std::to_string(i));
        doc_->Undo();
        AnnounceTasksChanged(nullptr, RecordedTasks(doc_->redo_list.front()));
        ExpectAsRebuilt(true);
    }
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE("redo " + std::to_string(i));
        doc_->Redo();
        AnnounceTasksChanged(nullptr, RecordedTasks(doc_->undo_list.front()));
        ExpectAsRebuilt(true);
    }
}

TEST_F(ToDoUpdateByTasksTest, ChangesItCannotTakeByTheirTasksRebuild)
{
    collects_ = pane_->FullCollectCount();
    // Nothing named: a change from anywhere.
    tasks_[2]->priority = 2;
    AnnounceTasksChanged();
    ExpectAsRebuilt(false);
    // A wait relationship in the folder: the next task's state hangs on it.
    folders_[2]->relationship = 1;
    doc_->ResetTaskCache();
    AnnounceTasksChanged();
    ExpectAsRebuilt(false);
    Edit([&] {
        doc_->NoteTaskChange(tasks_[12]);
        tasks_[12]->begin_act = Day(5, 1);
        tasks_[12]->end_act = Day(5, 9);
    });
    ExpectAsRebuilt(false);
    // On the file tab.
    pane_->Tabs()->setCurrentIndex(1);
    collects_ = pane_->FullCollectCount();
    Edit([&] {
        doc_->NoteTaskChange(tasks_[3]);
        tasks_[3]->priority = -2;
    });
    ExpectAsRebuilt(true);
    // The next day: every task's state may have moved.
    clock_.Advance(24LL * 3600 * 1000);
    Edit([&] {
        doc_->NoteTaskChange(tasks_[5]);
        tasks_[5]->priority = 2;
    });
    ExpectAsRebuilt(false);
}

TEST_F(ToDoUpdateByTasksTest, AHiddenPaneRebuildsWhenShownAgain)
{
    const Shown before = Current();
    pane_->hide();
    collects_ = pane_->FullCollectCount();
    tasks_[3]->end_act = Day(5, 9);
    tasks_[3]->begin_act = Day(5, 1);
    doc_->ResetTaskCache();
    AnnounceTasksChanged();
    Edit([&] {
        doc_->NoteTaskChange(tasks_[6]);
        tasks_[6]->priority = 2;
    });
    EXPECT_EQ(pane_->FullCollectCount(), collects_) << "nothing collected while hidden";
    EXPECT_EQ(Current(), before) << "the rows wait";
    pane_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pane_.get()));
    ExpectAsRebuilt(false);
    EXPECT_NE(Current(), before);
}

TEST_F(ToDoUpdateByTasksTest, FoldersOpenedOrClosedNameNoTaskAndKeepTheRows)
{
    collects_ = pane_->FullCollectCount();
    static const std::vector<CTask*> none;
    for (bool open : {false, true}) {
        CVornDoc::SetTreeOpen(file_, open);
        doc_->ResetTaskCache();
        AnnounceTasksChanged(nullptr, none);
        ExpectAsRebuilt(true);
    }
}
