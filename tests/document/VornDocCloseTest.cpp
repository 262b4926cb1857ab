#include "document/VornDoc.h"

#include "tests/document/DocumentTestSupport.h"

#include <gtest/gtest.h>

namespace {

class VornDocCloseTest : public VornDocTest {};

} // namespace

TEST_F(VornDocCloseTest, RemovingAFileNodeTakesEverythingThatPointsIntoIt)
{
    CTask* kept = AddFile(L"予定", settings_.wfile("kept.xhc5"));
    CTask* keptTask = AddTask(kept, L"会議");
    CTask* file = AddFile(L"仕事", settings_.wfile("work.xhc5"));
    CTask* task = AddTask(file, L"報告");
    Rename(task, L"報告書");
    doc_->SelectTask(task);
    doc_->AddModifiedTask(task);
    doc_->AddModifiedTask(keptTask);
    doc_->delayed_save_queue = {file, kept};
    doc_->delayed_sync_queue = {file};
    ASSERT_FALSE(doc_->undo_list.empty());

    EXPECT_TRUE(doc_->RemoveFileNode(file));
    ASSERT_EQ(doc_->root->children.size(), 1u);
    EXPECT_EQ(doc_->root->children[0].get(), kept);
    EXPECT_EQ(doc_->file_infos.count(file), 0u);
    EXPECT_EQ(doc_->file_infos.count(kept), 1u);
    EXPECT_TRUE(doc_->selection.empty());
    EXPECT_EQ(doc_->current_file, nullptr);
    EXPECT_EQ(doc_->modified_tasks, std::vector<CTask*>{keptTask});
    EXPECT_EQ(doc_->delayed_save_queue, std::vector<CTask*>{kept});
    EXPECT_TRUE(doc_->delayed_sync_queue.empty());
    EXPECT_TRUE(doc_->undo_list.empty()) << "undo records pointed into the file";
    // The task cache is rebuilt without the file's tasks.
    for (CTask* t : doc_->GetTaskCache())
        EXPECT_EQ(doc_->GetFileNode(t), kept);
}

TEST_F(VornDocCloseTest, OnlyTopLevelNodesAreRemoved)
{
    CTask* file = AddFile(L"仕事");
    CTask* task = AddTask(file, L"報告");
    EXPECT_FALSE(doc_->RemoveFileNode(task));
    EXPECT_FALSE(doc_->RemoveFileNode(nullptr));
    EXPECT_EQ(file->children.size(), 1u);
    EXPECT_EQ(doc_->root->children.size(), 1u);
}
