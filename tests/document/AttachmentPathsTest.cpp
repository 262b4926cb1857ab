/*
 * Checks how a task and an attachment index turn into paths: the attachment folder, the stored
 * file in it, and the working copy in the one-time folder. The folder follows from the file or bin
 * that the task hangs under, and the stored path adds the attachment's id and name to it. A
 * working path exists only after MakeAttachmentWorkingCopy has run for that very task, so the
 * tests look it up before and after that call. Output strings often start as "stale" to show that
 * a refusal clears them.
 */
#include "document/AttachmentPaths.h"

#include "document/AttachmentFiles.h"
#include "tests/document/AttachmentTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include <sys/stat.h>

namespace {

using AttachmentPathsTest = AttachmentTest;

TEST_F(AttachmentPathsTest, FolderLiesBesideTheFileOrInTheTemporaryFolderForTheBin)
{
    std::wstring folder = L"stale";
    ASSERT_TRUE(VornApp::GetAttachmentFolder(folder, task_));
    // The task file's extension gives way to "(attachment)/", so plan.xhc5 yields
    // plan(attachment)/. The closing slash belongs to the result, and an id can be appended
    // directly.
    EXPECT_EQ(folder, WidePath(dir_.path()) + L"/plan(attachment)/");

    CTask* bin = AddRecycler();
    CTask* deleted = AddTask(bin, L"deleted");
    ASSERT_TRUE(VornApp::GetAttachmentFolder(folder, deleted));
    EXPECT_EQ(folder, WidePath(dir_.path()) + L"/temp/recycler(attachment)/");

    // A file added without a path has no place on disk for a folder to lie beside. The string
    // still holds the bin's folder here, so the empty result proves it was cleared.
    CTask* unsaved = AddTask(AddFile(L"new"), L"t");
    EXPECT_FALSE(VornApp::GetAttachmentFolder(folder, unsaved));
    EXPECT_TRUE(folder.empty());
    EXPECT_FALSE(VornApp::GetAttachmentFolder(folder, nullptr));
}

TEST_F(AttachmentPathsTest, StoredAndWorkingPathsRefuseHostileNames)
{
    Attach(task_, "notes.txt", "notes");
    const AttachmentInfo record = task_->attachments[0];
    std::wstring path;
    ASSERT_TRUE(VornApp::GetAttachmentPathAt(path, task_, 0));
    EXPECT_EQ(path, WidePath(dir_.path()) + L"/plan(attachment)/" + GuidToWString(record.id) + L"/notes.txt");
    EXPECT_FALSE(VornApp::GetAttachmentTempPath(path, task_, 0)) << "nothing handed out yet";
    std::wstring made;
    ASSERT_TRUE(VornApp::MakeAttachmentWorkingCopy(task_, 0, made));
    ASSERT_TRUE(VornApp::GetAttachmentTempPath(path, task_, 0));
    EXPECT_EQ(path, made);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(path.rfind(folders::OneTimeFolder(), 0), 0u);
    EXPECT_EQ(GetPathFileName(path), L"notes.txt");
    // With one attachment, index 1 is just past the end and -1 just before the start.
    EXPECT_FALSE(VornApp::GetAttachmentPathAt(path, task_, 1));
    EXPECT_TRUE(path.empty());
    EXPECT_FALSE(VornApp::GetAttachmentTempPath(path, task_, -1));

    // The explicit length 3 keeps the embedded null; without it the string would end at "a", an
    // acceptable name.
    for (const std::wstring& name : {std::wstring(L"../x"), std::wstring(L"/etc/passwd"), std::wstring(L"a/b"),
                                     std::wstring(L"a\\b"), std::wstring(L"a\0b", 3), std::wstring(L"."),
                                     std::wstring(L".."), std::wstring(L"\x1b[0m")}) {
        task_->attachments[0].name = name;
        path = L"stale";
        EXPECT_FALSE(VornApp::GetAttachmentPathAt(path, task_, 0)) << Utf8FromWide(name);
        EXPECT_TRUE(path.empty());
        EXPECT_FALSE(VornApp::GetAttachmentTempPath(path, task_, 0)) << Utf8FromWide(name);
        EXPECT_TRUE(path.empty());
        EXPECT_FALSE(VornApp::MakeAttachmentWorkingCopy(task_, 0, path)) << Utf8FromWide(name);
    }
}

// Each task that is handed a working copy has its own, also for the same
// attachment held by tasks of the same id: a copy of the file in another
// folder and a task in the recycle bin; a file that was never saved has
// none. None of them is found through another.
TEST_F(AttachmentPathsTest, EachTaskHasItsOwnWorkingPath)
{
    Attach(task_, "notes.txt", "notes");
    const AttachmentInfo record = task_->attachments[0];
    // Puts the bytes where the task's own stored path points, since adding a record alone creates
    // no file. A failed assertion leaves only this lambda, not the test.
    const auto store = [&](CTask* task) {
        std::wstring stored;
        ASSERT_TRUE(VornApp::GetAttachmentPathAt(stored, task, 0));
        std::filesystem::create_directories(std::filesystem::path(NativePath(stored)).parent_path());
        testsupport::WriteFile(NativePath(stored), "notes");
    };
    ASSERT_EQ(::mkdir(dir_.file("other").c_str(), 0700), 0);
    // The file is again called plan, and the task and attachment ids match too, so only the folder
    // tells this task from the first.
    CTask* copy = AddTask(AddFile(L"plan", WidePath(dir_.file("other/plan.xhc5"))), L"task");
    copy->id = task_->id;
    copy->AddAttachment(record);
    store(copy);
    CTask* deleted = AddTask(AddRecycler(), L"task");
    deleted->id = task_->id;
    deleted->AddAttachment(record);
    store(deleted);
    CTask* unsaved = AddTask(AddFile(L"new"), L"task");
    unsaved->id = task_->id;
    unsaved->AddAttachment(record);

    struct Case {
        const char* what;
        CTask* task;
        bool handed; // a working copy can be handed out
    };
    const Case cases[] = {
        {"the plan", task_, true},
        {"its copy in another folder", copy, true},
        {"the recycle bin", deleted, true},
        {"a file never saved", unsaved, false},
    };
    // Folders of the working copies handed out so far; inserting one already present reports
    // false.
    std::set<std::wstring> seen;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::wstring path = L"stale";
        // Copies made for earlier cases still exist at this point, so a lookup that ignored the
        // task's file would wrongly find one.
        EXPECT_FALSE(VornApp::GetAttachmentTempPath(path, c.task, 0)) << "before it was handed out";
        EXPECT_EQ(VornApp::MakeAttachmentWorkingCopy(c.task, 0, path), c.handed);
        std::wstring found = L"stale";
        EXPECT_EQ(VornApp::GetAttachmentTempPath(found, c.task, 0), c.handed);
        if (!c.handed) {
            EXPECT_TRUE(found.empty());
            continue;
        }
        EXPECT_EQ(found, path);
        EXPECT_TRUE(seen.insert(GetPathFolder(path)).second) << "shared with another task: " << Utf8FromWide(path);
    }
}

TEST_F(AttachmentPathsTest, WorkingPathNeedsTheOneTimeFolder)
{
    AttachmentInfo record;
    record.InitNew();
    record.name = L"a.txt";
    task_->AddAttachment(record);
    folders::SetOneTimeFolder(L"");
    std::wstring path;
    EXPECT_FALSE(VornApp::GetAttachmentTempPath(path, task_, 0));
}

TEST_F(AttachmentPathsTest, HasAttachmentNameWantsExactlyOneMatchIgnoringCase)
{
    AttachmentInfo record;
    record.InitNew();
    record.name = L"Report.PDF";
    task_->AddAttachment(record);
    // Only the last part of the path counts, compared without case: report.pdf matches Report.PDF.
    EXPECT_TRUE(VornApp::HasAttachmentName(L"/x/report.pdf", task_));
    EXPECT_FALSE(VornApp::HasAttachmentName(L"/x/other.pdf", task_));
    // A fresh id makes this a second attachment. Two names now match report.pdf, so the answer
    // turns from true to false, just as it is with no match.
    record.InitNew();
    record.name = L"REPORT.pdf";
    task_->AddAttachment(record);
    EXPECT_FALSE(VornApp::HasAttachmentName(L"/x/report.pdf", task_));
    EXPECT_FALSE(VornApp::HasAttachmentName(L"/x/report.pdf", nullptr));
}

} // namespace
