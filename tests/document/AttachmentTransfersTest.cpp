/*
 * Checks which tasks a transfer of the selected attachments covers, judged by the jobs it leaves
 * in the fixture's queue. Each test goes online first, builds a small tree whose attachments are
 * bare records, selects a task and requests a transfer. The job names found per direction then
 * show how open folders, collapsed folders and the recycle bin steer the walk.
 */
#include "document/AttachmentTransfers.h"

#include "tests/document/AttachmentTestSupport.h"

#include <gtest/gtest.h>

#include <set>

namespace {

class AttachmentTransfersTest : public AttachmentTest {
protected:
    // Adds a record with a name but stores no bytes, so uploads are expected to be queued even
    // without a file on disk.
    void AddRecord(CTask* task, const std::wstring& name)
    {
        AttachmentInfo record;
        record.InitNew();
        record.name = name;
        task->AddAttachment(record);
    }
    // A multiset keeps repeated names, so a second request for the same attachment stays
    // countable.
    std::multiset<std::wstring> JobNames(JobDirection direction)
    {
        std::multiset<std::wstring> names;
        for (size_t i = 0; i < JobCount(); ++i)
            if (Job(i).direction == direction)
                names.insert(Job(i).name);
        return names;
    }
};

TEST_F(AttachmentTransfersTest, SelectedTreesAsShownAreTransferredForced)
{
    GoOnline();
    // task_ (selected, open folder) > open > "in open"; task_ > closed
    // (collapsed, with its own attachment) > "hidden".
    task_->folder = true;
    AddRecord(task_, L"top");
    CTask* open = AddTask(task_, L"open", true);
    AddRecord(AddTask(open, L"in open"), L"in-open");
    CTask* closed = AddTask(task_, L"closed", true);
    closed->open = false;
    AddRecord(closed, L"closed-own");
    AddRecord(AddTask(closed, L"hidden"), L"hidden");
    AddRecord(AddTask(file_, L"not selected"), L"unselected");
    doc_->SelectTask(task_);

    VornApp::TransferSelectedAttachments(true);
    EXPECT_EQ(JobNames(kJobUpload), (std::multiset<std::wstring>{L"top", L"in-open", L"closed-own"}));

    // Forced: finished jobs do not stop a second request.
    for (size_t i = 0; i < JobCount(); ++i) {
        // Job returns a copy, so the new state reaches the queue only through UpdateJob.
        CJobInfo job = Job(i);
        job.state = kJobCompleted;
        ASSERT_TRUE(queue_.UpdateJob(job, kJobChangeState));
    }
    VornApp::TransferSelectedAttachments(true);
    EXPECT_EQ(JobNames(kJobUpload).size(), 6u);

    // Downloads overwrite files that are present.
    const std::string stored = StoredPath(task_, 0);
    ::mkdir(AttachmentFolder().c_str(), 0700);
    ::mkdir(stored.substr(0, stored.rfind('/')).c_str(), 0700);
    // Only "top" gets a file here; the other two stay absent, so the three downloads cover both
    // states.
    testsupport::WriteFile(stored, "present");
    VornApp::TransferSelectedAttachments(false);
    EXPECT_EQ(JobNames(kJobDownload), (std::multiset<std::wstring>{L"top", L"in-open", L"closed-own"}));
}

TEST_F(AttachmentTransfersTest, CollapsedSelectedFolderGivesOnlyItselfAndTheBinNothing)
{
    GoOnline();
    task_->folder = true;
    task_->open = false;
    AddRecord(task_, L"self");
    AddRecord(AddTask(task_, L"inside"), L"inside");
    doc_->SelectTask(task_);
    VornApp::TransferSelectedAttachments(true);
    EXPECT_EQ(JobNames(kJobUpload), (std::multiset<std::wstring>{L"self"}));

    doc_->ClearSelection();
    CTask* binTask = AddTask(AddRecycler(), L"deleted");
    AddRecord(binTask, L"binned");
    doc_->SelectTask(binTask);
    VornApp::TransferSelectedAttachments(true);
    // The one job is the upload of "self" from above; the binned task added none.
    EXPECT_EQ(JobCount(), 1u);
}

} // namespace
