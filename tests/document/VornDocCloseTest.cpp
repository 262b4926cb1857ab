#include "document/VornDoc.h"

#include "foundation/io/FileApi.h"
#include "foundation/io/Paths.h"
#include "model/Calendar.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/document/TaskFileWriting.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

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

// Whatever the document kept for a file goes with it when it closes: the
// same node taken in again as another file (so at the same address) starts
// with nothing of the closed file's, and its save neither takes the closed
// file's kept file away nor tells the closed file's conflicts.
TEST_F(VornDocCloseTest, AFileAtTheAddressOfAClosedOneStartsClean)
{
    testsupport::TempDir dir;
    const std::wstring path = dir.wfile("plan.xhc5");
    testsupport::WriteTaskFile(path, {L"a"});
    ASSERT_TRUE(doc_->OnOpenDocument(path));
    TaskPtr node(doc_->current_file);
    ASSERT_TRUE(node);
    CTask* task = node->children.front().get();
    // The file gathers what the document keeps for it: a change noted and
    // numbered, a conflict a merge met, attachments due to go up, a kept file.
    Rename(task, L"a2");
    TaskPtr theirs = CTask::Create();
    theirs->id = task->id;
    theirs->name = L"a（ほかの場所）";
    theirs->mt = DateValue::Now() + 1.0;
    theirs->ms = task->ms + 5;
    doc_->MeetTwoVersions(node.get(), *task, *theirs, false);
    doc_->NoteAttachmentsDueForUpload(node.get());
    ASSERT_TRUE(doc_->KeepUnsavedFile(node.get()));
    const OpenFileRecord& closed = doc_->file_infos.at(node.get());
    ASSERT_TRUE(closed.disk_stamp);
    ASSERT_FALSE(closed.read_versions.empty());
    ASSERT_FALSE(closed.merge_conflicts.empty());
    ASSERT_TRUE(closed.attachment_uploads_due);
    ASSERT_TRUE(closed.kept);
    ASSERT_GT(closed.issued_changes, 0);
    const std::wstring keptPath = closed.kept->path;

    ASSERT_TRUE(doc_->RemoveFileNode(node.get()));
    CTask::InsertChild(node.get(), doc_->root->children.empty() ? nullptr : doc_->root->children.back().get(),
                       doc_->root.get());
    OpenFileInfo another;
    another.path = dir.wfile("another.xhc5");
    another.calendar = std::make_shared<CCalendar>();
    doc_->file_infos[node.get()] = another;
    const OpenFileRecord& opened = doc_->file_infos.at(node.get());
    EXPECT_FALSE(opened.disk_stamp);
    EXPECT_TRUE(opened.read_versions.empty());
    EXPECT_TRUE(opened.merge_conflicts.empty());
    EXPECT_FALSE(opened.attachment_uploads_due);
    EXPECT_FALSE(opened.kept);
    EXPECT_EQ(opened.issued_changes, 0);

    Rename(task, L"a3");
    host_.boxes.clear();
    ASSERT_TRUE(doc_->SaveDocument(node.get(), L""));
    EXPECT_TRUE(host_.boxes.empty()) << "no word of the closed file's conflict";
    EXPECT_TRUE(vt::IsRegularFile(NativePath(keptPath))) << "the closed file's kept file stays";
}
