// After a change of known tasks the rows of a list are made again only where
// those tasks stand, and the caches they cannot touch are kept: each case is
// one edit committed (then undone and redone), and the patched rows, the task
// list and the wait states must equal what collecting everything gives.
#include "tests/document/DocumentTestSupport.h"

#include "document/VornDoc.h"
#include "model/Task.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// What two row lists are compared by. The task counts by address, so equal images mean the same
// task objects; its name is not part of the image.
struct RowImage {
    const CTask* task;
    int32_t count;
    bool flag;
    bool operator==(const RowImage&) const = default;
};

std::vector<RowImage> Images(const TaskRowList& rows)
{
    std::vector<RowImage> out;
    for (const TaskRow& row : rows.rows)
        out.push_back({row.task, row.count, row.flag});
    return out;
}

// The tree the cases edit: an open file with folders F0 to F2 of four tasks each, F2 also holding
// the open folder inner with one task, and a bin. F1 starts closed.
class KnownChangeRowsTest : public VornDocTest {
protected:
    void SetUp() override
    {
        VornDocTest::SetUp();
        file_ = AddFile(L"plan", L"/tmp/known-rows.xhc5");
        file_->open = true;
        doc_->current_file = file_;
        for (int f = 0; f < 3; ++f) {
            CTask* folder = AddTask(file_, L"F" + std::to_wstring(f), true);
            folder->open = f != 1;
            folders_.push_back(folder);
            // Puts each task at index 4 * f + i: tasks_[5] is t11 in F1 and tasks_[11] is t23 in
            // F2.
            for (int i = 0; i < 4; ++i)
                tasks_.push_back(AddTask(folder, L"t" + std::to_wstring(f) + std::to_wstring(i)));
        }
        inner_ = AddTask(folders_[2], L"inner", true);
        inner_->open = true;
        AddTask(inner_, L"deep");
        // One finished task from the start makes the two list kinds differ, and gives the case
        // that opens a task again something to reopen.
        tasks_[1]->end_act = DateValue::Today();
        bin_ = AddRecycler();
        doc_->ResetTaskCache();
    }

    // The rows of both list kinds, collected now.
    TaskRowList Collect(bool hideFinished)
    {
        TaskRowList rows;
        rows.collapse_closed = true;
        rows.hide_finished = hideFinished;
        doc_->GetViewRows(rows);
        return rows;
    }

    // `edit` made as one recorded change (or `reset` for an open/close) while
    // rows of both kinds were kept: the patched rows equal fresh ones.
    void ExpectPatched(const std::string& what, const std::function<void()>& edit, bool mayFallBack = false)
    {
        SCOPED_TRACE(what);
        TaskRowList all = Collect(false);
        TaskRowList unfinished = Collect(true);
        // Read after both collections and before the edit, as it stands for the state the rows
        // were made from; read later, it would hide the change from the patch.
        const uint32_t generation = doc_->cache_generation;
        edit();
        const bool patchedAll = doc_->PatchViewRows(all, generation);
        const bool patchedUnfinished = doc_->PatchViewRows(unfinished, generation);
        if (!mayFallBack) {
            EXPECT_TRUE(patchedAll);
            EXPECT_TRUE(patchedUnfinished);
        }
        if (patchedAll) {
            EXPECT_EQ(Images(all), Images(Collect(false)));
        }
        if (patchedUnfinished) {
            EXPECT_EQ(Images(unfinished), Images(Collect(true)));
        }
        ExpectCachesAsFresh();
    }

    // Compares what survived the edit with the same values worked out again. What was dropped is
    // passed over: an empty list or a state of -1 cannot be stale.
    void ExpectCachesAsFresh()
    {
        if (!doc_->task_cache.empty()) {
            const std::vector<CTask*> kept = doc_->task_cache;
            doc_->task_cache.clear();
            EXPECT_EQ(kept, doc_->GetTaskCache());
        }
        std::vector<CTask*> all;
        for (const TaskPtr& node : doc_->root->children)
            node->CollectTasks(all, false);
        std::vector<int32_t> cached;
        for (CTask* task : all)
            cached.push_back(task->wait_state);
        // All states go to -1 before the first is asked for again: a state can hang on siblings,
        // and one not yet cleared could pass an old value on.
        for (CTask* task : all)
            task->wait_state = -1;
        for (size_t i = 0; i < all.size(); ++i)
            if (cached[i] != -1) {
                EXPECT_EQ(cached[i], all[i]->GetWaitState()) << i;
            }
    }

    // ASSERT_TRUE returns from this helper alone: after a failed commit the test is marked failed,
    // but the edit that called it runs on.
    void Commit() { ASSERT_TRUE(doc_->CommitTaskChange()); }

    CTask* file_ = nullptr;
    CTask* bin_ = nullptr;
    CTask* inner_ = nullptr;
    std::vector<CTask*> folders_;
    std::vector<CTask*> tasks_;
};

} // namespace

TEST_F(KnownChangeRowsTest, EachEditUndoneAndRedoneGivesTheRowsOfAFullCollection)
{
    struct Case {
        const char* what;
        std::function<void()> edit;
    };
    // The cases share one tree and each ends redone, so later ones start from the earlier edits:
    // tasks_[0] is already renamed when it moves into F1.
    const Case cases[] = {
        {"rename",
         [this] {
             doc_->NoteTaskChange(tasks_[0]);
             tasks_[0]->name = L"renamed";
             Commit();
         }},
        {"a task finished (hidden from the unfinished list)",
         [this] {
             doc_->NoteTaskChange(tasks_[3]);
             tasks_[3]->end_act = DateValue::Today();
             Commit();
         }},
        {"a finished task opened again (shown again)",
         [this] {
             doc_->NoteTaskChange(tasks_[1]);
             tasks_[1]->end_act = DateValue::Null();
             Commit();
         }},
        {"the last task of a folder moved to the bin",
         [this] {
             CTask* task = tasks_[11];
             // A move notes the old parent, the new parent and the task. The patch needs both
             // places and refuses when the old one is not known.
             doc_->NoteTaskChange(task->parent);
             doc_->NoteTaskChange(bin_);
             doc_->NoteTaskChange(task);
             CTask* parent = task->parent;
             // Holds the task between RemoveChild and InsertChild, while no folder's child list
             // has a reference to it.
             TaskPtr keep(task);
             CTask::RemoveChild(task, parent);
             CTask::InsertChild(task, nullptr, bin_);
             Commit();
         }},
        {"a task moved into a nested folder",
         [this] {
             // t10 comes out of the closed F1 into open folders, so a row appears where there was
             // none; the next case goes the other way and loses one.
             CTask* task = tasks_[4];
             doc_->NoteTaskChange(task->parent);
             doc_->NoteTaskChange(inner_);
             doc_->NoteTaskChange(task);
             CTask* parent = task->parent;
             TaskPtr keep(task);
             CTask::RemoveChild(task, parent);
             CTask::InsertChild(task, nullptr, inner_);
             Commit();
         }},
        {"a task into a closed folder",
         [this] {
             CTask* task = tasks_[0];
             doc_->NoteTaskChange(task->parent);
             doc_->NoteTaskChange(folders_[1]);
             doc_->NoteTaskChange(task);
             CTask* parent = task->parent;
             TaskPtr keep(task);
             CTask::RemoveChild(task, parent);
             CTask::InsertChild(task, nullptr, folders_[1]);
             Commit();
         }},
        {"a folder's name", [this] {
             doc_->NoteTaskChange(folders_[2]);
             folders_[2]->name = L"F2 new";
             Commit();
         }},
    };
    for (const Case& c : cases) {
        ExpectPatched(std::string(c.what) + ": made", [&] { c.edit(); });
        ExpectPatched(std::string(c.what) + ": undone", [&] { doc_->Undo(); });
        ExpectPatched(std::string(c.what) + ": redone", [&] { doc_->Redo(); });
    }
}

TEST_F(KnownChangeRowsTest, OpeningAndClosingTakesOnlyTheFolderAndKeepsTheCaches)
{
    const std::vector<CTask*> cache = doc_->GetTaskCache();
    // The flips go both ways: F0 and inner close, F1 opens. Nothing is noted or committed here, so
    // ResetTaskCacheFor has to be given the folder itself.
    for (CTask* folder : {folders_[0], folders_[1], inner_}) {
        ExpectPatched("toggle", [&] {
            folder->open = !folder->open;
            doc_->ResetTaskCacheFor({folder}, true, true);
        });
        EXPECT_TRUE(doc_->LastKnownChange().open_only);
        EXPECT_EQ(doc_->task_cache, cache) << "the task list stays";
    }
    ExpectPatched("all closed", [&] {
        CVornDoc::SetTreeOpen(folders_[2], false);
        doc_->ResetTaskCacheFor({folders_[2]}, true, true);
    });
}

// Where the rows or caches could hang on tasks the change does not name,
// everything is taken again: the result is the same.
TEST_F(KnownChangeRowsTest, ChangesOfUnsureExtentCollectEverything)
{
    // A move whose old parent was not noted.
    {
        TaskRowList rows = Collect(false);
        const uint32_t generation = doc_->cache_generation;
        CTask* task = tasks_[5];
        // Neither F1, where t11 stood, nor the task itself is noted, only the folder it goes to.
        doc_->NoteTaskChange(folders_[0]);
        CTask* parent = task->parent;
        TaskPtr keep(task);
        CTask::RemoveChild(task, parent);
        CTask::InsertChild(task, nullptr, folders_[0]);
        Commit();
        EXPECT_FALSE(doc_->PatchViewRows(rows, generation)) << "the old place is not known";
        doc_->GetViewRows(rows);
        EXPECT_EQ(Images(rows), Images(Collect(false)));
    }
    // Rows collected before another, unknown reset.
    {
        TaskRowList rows = Collect(false);
        const uint32_t generation = doc_->cache_generation;
        // This reset names no tasks, so the rows are behind by a change of unknown extent as well
        // as by the rename; patching in the rename alone could leave the rest stale.
        doc_->ResetTaskCache();
        doc_->NoteTaskChange(tasks_[2]);
        tasks_[2]->name = L"x";
        Commit();
        EXPECT_FALSE(doc_->PatchViewRows(rows, generation));
    }
    // A waiting folder: its tasks' states hang on their siblings.
    folders_[0]->relationship = 1;
    doc_->ResetTaskCache();
    // Fills the wait states, so that the check after the edit has cached values to compare; states
    // left at -1 would be skipped.
    for (CTask* task : {tasks_[0], tasks_[1], tasks_[2], tasks_[3]})
        task->GetWaitState();
    ExpectPatched("a waiting task finished", [&] {
        doc_->NoteTaskChange(tasks_[2]);
        tasks_[2]->end_act = DateValue::Today();
        Commit();
    }, true);
    // t00 is still unfinished here, so the expected 1 for t03 comes from t02 being done, not from
    // all the tasks before it.
    EXPECT_EQ(tasks_[3]->GetWaitState(), 1) << "the next task waits no more";
    // A rows list with a filter is never patched.
    {
        TaskRowList rows = Collect(false);
        const uint32_t generation = doc_->cache_generation;
        doc_->NoteTaskChange(tasks_[8]);
        tasks_[8]->name = L"y";
        Commit();
        // This filter passes each row and leaves empty folders in, so it would change nothing: the
        // refusal comes from a filter being set at all.
        struct Always : TaskRowFilter {
            bool PassesRow(const TaskMatchContext&) const override { return true; }
            bool RemovesEmptyFolders() const override { return false; }
        } filter;
        rows.filter = &filter;
        EXPECT_FALSE(doc_->PatchViewRows(rows, generation));
    }
}
