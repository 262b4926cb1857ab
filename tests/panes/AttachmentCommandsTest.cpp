/*
 * Runs the attachment commands on a document whose task keeps its files in a temporary directory:
 * adding, dropping, deleting, opening, writing back and copying for a drag. Each command is judged
 * by the task's records, the files on disk, the undo list with its pending change, and the message
 * boxes the host collected. Write-back tests first make a working copy and then edit it at the
 * path TempPath gives, since an unedited copy has nothing to write back.
 */
#include "panes/AttachmentCommands.h"

#include "document/AttachmentFiles.h"
#include "tests/panes/AttachmentPaneSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using panestest::AttachmentPaneTest;

class AttachmentCommandsTest : public AttachmentPaneTest {
protected:
    // Keeps the order of the records, so comparisons also check positions.
    std::vector<std::wstring> Names(CTask* task) const
    {
        std::vector<std::wstring> names;
        for (const AttachmentInfo& a : task->attachments)
            names.push_back(a.name);
        return names;
    }
    // Counts by caption, so other messages among the collected boxes do not disturb the result.
    size_t ReplaceQuestions() const
    {
        size_t n = 0;
        for (const auto& box : host_.boxes)
            if (box.caption == attach::kReplaceCaption)
                ++n;
        return n;
    }
};

TEST_F(AttachmentCommandsTest, AddedFilesAreOneUndoStepAndAnnounced)
{
    const std::vector<std::wstring> files = {Source("a.txt", "alpha"), Source("b.txt", "beta")};
    EXPECT_EQ(attach::AddFiles(*doc_, task_, files), 2);
    EXPECT_EQ(Names(task_), (std::vector<std::wstring>{L"a.txt", L"b.txt"}));
    // Two files make one undo step, and the empty pending change below shows that the step was
    // closed and nothing is left to join the next one.
    EXPECT_EQ(doc_->undo_list.size(), 1u);
    EXPECT_TRUE(doc_->pending_change.before_images.empty());
    EXPECT_TRUE(doc_->IsModified());
    EXPECT_EQ(main_.Kinds(), std::vector<DocChangeKind>{DocChangeKind::Tasks});
    EXPECT_EQ(testsupport::ReadFile(StoredPath(task_, 1)), "beta");
    EXPECT_EQ(ReplaceQuestions(), 0u);
}

TEST_F(AttachmentCommandsTest, SameNameAsksOnceAndYesReplacesKeepingTheOrigin)
{
    // The count is how many records carry the name afterwards, whatever its case: one if the old
    // record was replaced, two if both stay.
    struct Case {
        MsgAnswer answer;
        size_t count;
    };
    for (const Case c : {Case{MsgAnswer::Yes, 1u}, Case{MsgAnswer::No, 2u}}) {
        // Both answers run on the same task, so records and boxes of the first pass must go before
        // the second.
        task_->attachments.clear();
        host_.boxes.clear();
        // Taken by value, because the record in the task may be replaced while its origin and id
        // are still needed for the checks.
        const AttachmentInfo first = Attach(task_, "same.txt", "old");
        host_.answer = c.answer;
        const std::vector<std::wstring> files = {Source("SAME.TXT", "new"), Source("other.txt", "x")};
        EXPECT_EQ(attach::AddDroppedFiles(*doc_, files), 2);
        EXPECT_EQ(ReplaceQuestions(), 1u);
        // The added one is other.txt. Yes gives 2 records with SAME.TXT at index 0; No gives 3,
        // with the old record at index 0 and SAME.TXT at 1, which is why the index is count - 1.
        ASSERT_EQ(task_->attachments.size(), c.count + 1);
        const AttachmentInfo& replacing = task_->attachments[c.count - 1];
        EXPECT_EQ(replacing.name, L"SAME.TXT");
        // A replacement carries on the origin of the record it replaces; after No the old record
        // must still be there under its own id.
        if (c.answer == MsgAnswer::Yes)
            EXPECT_EQ(replacing.origin, first.origin);
        else
            EXPECT_EQ(task_->attachments[0].id, first.id);
    }
}

TEST_F(AttachmentCommandsTest, DropStopsAtTheFirstFailureAndCommitsOnce)
{
    // The missing file stands in the middle: the one before it stays attached, and the one after
    // it is not tried.
    const std::vector<std::wstring> files = {Source("one.txt", "1"), WidePath(dir_.file("missing.txt")),
                                             Source("three.txt", "3")};
    EXPECT_EQ(attach::AddDroppedFiles(*doc_, files), 1);
    EXPECT_EQ(Names(task_), std::vector<std::wstring>{L"one.txt"});
    EXPECT_EQ(doc_->undo_list.size(), 1u);
    EXPECT_TRUE(doc_->pending_change.before_images.empty());
}

TEST_F(AttachmentCommandsTest, WalkThatAddsNothingLeavesNoNote)
{
    EXPECT_EQ(attach::AddFiles(*doc_, task_, {WidePath(dir_.file("gone.txt"))}), 0);
    EXPECT_TRUE(task_->attachments.empty());
    EXPECT_TRUE(doc_->undo_list.empty());
    // The failed store noted the task; the note must not join a later change.
    EXPECT_TRUE(doc_->pending_change.before_images.empty());
    EXPECT_FALSE(doc_->IsModified());
    // The change is announced even though no file was added.
    EXPECT_EQ(main_.Kinds(), std::vector<DocChangeKind>{DocChangeKind::Tasks});
}

TEST_F(AttachmentCommandsTest, FullTaskShowsTheCountErrorBeforeTheDialog)
{
    AttachmentInfo record;
    for (int i = 0; i < kMaxAttachments; ++i) {
        record.InitNew();
        record.name = L"f" + std::to_wstring(i);
        task_->AddAttachment(record);
    }
    // The task holds exactly kMaxAttachments records here, so one more is refused, and removing a
    // single record below makes room again.
    EXPECT_FALSE(attach::MayChooseFiles(*doc_, task_));
    ASSERT_EQ(host_.boxes.size(), 1u);
    EXPECT_NE(host_.boxes[0].text.find(L"ファイル数制限"), std::wstring::npos);
    EXPECT_NE(host_.boxes[0].text.find(L"255"), std::wstring::npos);
    task_->RemoveAttachment(0);
    EXPECT_TRUE(attach::MayChooseFiles(*doc_, task_));
}

TEST_F(AttachmentCommandsTest, ReadOnlyTasksTakeNoAdditionsDeletionsOrWriteBacks)
{
    Attach(task_, "keep.txt", "keep");
    // The flag sits on the file's record, yet it decides for the task below it. It is cleared only
    // after the attachment is in place.
    Record(file_).writable = false;
    EXPECT_FALSE(attach::MayChooseFiles(*doc_, task_));
    EXPECT_EQ(attach::AddFiles(*doc_, task_, {Source("x.txt", "x")}), 0);
    EXPECT_EQ(attach::AddDroppedFiles(*doc_, {Source("y.txt", "y")}), 0);
    EXPECT_FALSE(attach::DeleteAttachments(*doc_, task_, {0}));
    std::wstring working;
    // A working copy can still be made of a read-only task's attachment. Editing it matters here:
    // write-back is then refused for the flag and not for want of changes.
    ASSERT_TRUE(VornApp::MakeAttachmentWorkingCopy(task_, 0, working));
    testsupport::WriteFile(TempPath(task_, 0), "edited");
    EXPECT_FALSE(attach::CanWriteBack(*doc_, task_));
    EXPECT_FALSE(attach::WriteBackSelected(*doc_));
    EXPECT_EQ(Names(task_), std::vector<std::wstring>{L"keep.txt"});
    EXPECT_TRUE(doc_->undo_list.empty());
    // The refusals are silent; no message box appears.
    EXPECT_TRUE(host_.boxes.empty());
}

TEST_F(AttachmentCommandsTest, DeletingRemovesTheRecordsButKeepsTheStoredFiles)
{
    Attach(task_, "a.txt", "a");
    Attach(task_, "b.txt", "b");
    Attach(task_, "c.txt", "c");
    // The path is fetched before deleting, because index 1 no longer means b.txt afterwards.
    const std::string storedB = StoredPath(task_, 1);
    // Both indexes refer to the list as it was before the call. Removing 0 and then 1 one after
    // the other would take a.txt and c.txt and leave b.txt.
    EXPECT_TRUE(attach::DeleteAttachments(*doc_, task_, {0, 1}));
    EXPECT_EQ(Names(task_), std::vector<std::wstring>{L"c.txt"});
    EXPECT_EQ(doc_->undo_list.size(), 1u);
    // The stored file has to outlive its record, or Undo would bring back a record without
    // content.
    EXPECT_EQ(testsupport::ReadFile(storedB), "b");
    doc_->Undo();
    EXPECT_EQ(Names(task_).size(), 3u);
}

TEST_F(AttachmentCommandsTest, OpeningIsWatchedOnlyWithTheSettingAndARegularTask)
{
    Attach(task_, "doc.txt", "content");
    struct Case {
        bool setting;
        bool writable;
        bool watched;
    };
    // Watching needs both the setting and a writable file; either one missing is enough to prevent
    // it.
    const Case cases[] = {{false, true, false}, {true, true, true}, {true, false, false}};
    for (const Case& c : cases) {
        // Emptied for each case so that the size below counts only the opening of that case.
        doc_->attachment_watch_list.clear();
        app_.GetProfile().SetBool(L"File", L"AutoUpdateAttachmentFile", c.setting);
        Record(file_).writable = c.writable;
        EXPECT_EQ(attach::OpenAttachments(*doc_, task_, {0}), 1);
        EXPECT_EQ(doc_->attachment_watch_list.size(), c.watched ? 1u : 0u) << c.setting << c.writable;
    }
    // The two openings that were not watched still reached the desktop.
    EXPECT_EQ(host_.desktop_opens.size(), 3u);
}

TEST_F(AttachmentCommandsTest, EditedWorkingCopyIsWrittenBackOnDemand)
{
    Attach(task_, "doc.txt", "first");
    const GUID origin = task_->attachments[0].origin;
    ASSERT_EQ(attach::OpenAttachments(*doc_, task_, {0}), 1);
    // A copy that was just opened and not edited offers nothing to write back.
    EXPECT_FALSE(attach::CanWriteBack(*doc_, task_));
    testsupport::WriteFile(TempPath(task_, 0), "second version");
    EXPECT_TRUE(attach::CanWriteBack(*doc_, task_));
    EXPECT_TRUE(attach::WriteBackSelected(*doc_));
    ASSERT_EQ(task_->attachments.size(), 1u);
    EXPECT_EQ(task_->attachments[0].origin, origin);
    // The text "second version" has 14 characters, so the record's size follows the new content.
    EXPECT_EQ(task_->attachments[0].size, 14u);
    EXPECT_EQ(testsupport::ReadFile(StoredPath(task_, 0)), "second version");
    EXPECT_EQ(doc_->undo_list.size(), 1u);
    // After the write-back the copy counts as unedited again, so a second attempt is refused and
    // adds no undo step.
    EXPECT_FALSE(attach::CanWriteBack(*doc_, task_));
    EXPECT_FALSE(attach::WriteBackSelected(*doc_));
    EXPECT_EQ(doc_->undo_list.size(), 1u);
}

// Every drag hands out the bytes of the dragged task's own attachment: a
// copy that the program which took an earlier drop changed (its time put
// back to the attachment's, so that it looks unchanged) is written afresh,
// also when the drag comes from another file whose task holds the same
// attachment id (a copy saved under another name) with bytes of its own.
TEST_F(AttachmentCommandsTest, DragCopiesAreWrittenAfreshOnEveryDrag)
{
    const AttachmentInfo& record = Attach(task_, "pic.txt", "stored");
    std::wstring path;
    ASSERT_TRUE(attach::MakeDragCopy(task_, 0, path));
    const std::string native = NativePath(path);
    // Keeps the times of the first copy, which the loop puts back after each foreign change.
    struct stat before {};
    ASSERT_EQ(::stat(native.c_str(), &before), 0);

    CTask* other = AddTask(AddFile(L"copy", WidePath(dir_.file("copy.xhc5"))), L"task");
    // The same record, and so the same id and name, is given to a task in another file. Both drags
    // therefore land on the same path, and only the bytes tell whose attachment was copied.
    other->AddAttachment(record);
    std::wstring otherStored;
    ASSERT_TRUE(VornApp::GetAttachmentPathAt(otherStored, other, 0));
    std::filesystem::create_directories(std::filesystem::path(NativePath(otherStored)).parent_path());
    testsupport::WriteFile(NativePath(otherStored), "the copy's own");

    struct Case {
        const char* what;
        CTask* task;
        const char* bytes; // what the drag hands out
    };
    const Case cases[] = {
        {"the same task again", task_, "stored"},
        {"another file's task with the same attachment", other, "the copy's own"},
        {"the first task after the other", task_, "stored"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The program that took the last drop changed its copy.
        testsupport::WriteFile(native, "changed by the program that took the drop");
        // The first entry is the access time and the second the modification time; with both put
        // back, the time no longer shows that the copy was changed.
        const struct timespec times[2] = {before.st_mtim, before.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, native.c_str(), times, 0), 0);
        std::wstring again;
        ASSERT_TRUE(attach::MakeDragCopy(c.task, 0, again));
        EXPECT_EQ(again, path);
        EXPECT_EQ(testsupport::ReadFile(native), c.bytes);
        struct stat st {};
        ASSERT_EQ(::stat(native.c_str(), &st), 0);
        // Only the owner may read and write the copy.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        // Fractions of a second are cut off before the comparison with the record's file time.
        EXPECT_EQ(DateValue::FromUnixMs(int64_t(st.st_mtim.tv_sec) * 1000), record.fm);
    }
}

TEST_F(AttachmentCommandsTest, DragCopiesNeverFollowLinks)
{
    Attach(task_, "pic.txt", "stored");
    std::wstring path;
    ASSERT_TRUE(attach::MakeDragCopy(task_, 0, path));
    const std::string native = NativePath(path);
    EXPECT_EQ(testsupport::ReadFile(native), "stored");
    // A match at position 0 means that the path starts with this directory.
    EXPECT_EQ(NativePath(path).rfind(dir_.file("temp/once/"), 0), 0u);
    struct stat st {};
    ASSERT_EQ(::stat(native.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A link put in its place is replaced, and its target left alone.
    testsupport::WriteFile(dir_.file("victim.txt"), "victim");
    ::unlink(native.c_str());
    // The path of the copy now leads to victim.txt; writing through it would overwrite that file.
    ASSERT_EQ(::symlink(dir_.file("victim.txt").c_str(), native.c_str()), 0);
    ASSERT_TRUE(attach::MakeDragCopy(task_, 0, path));
    // Needs lstat, as stat would follow a link and report the regular file behind it.
    ASSERT_EQ(::lstat(native.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(testsupport::ReadFile(native), "stored");
    EXPECT_EQ(testsupport::ReadFile(dir_.file("victim.txt")), "victim");

    // A missing stored file gives no copy.
    ::chmod(StoredPath(task_, 0).c_str(), 0600);
    ::unlink(StoredPath(task_, 0).c_str());
    ::unlink(native.c_str());
    EXPECT_FALSE(attach::MakeDragCopy(task_, 0, path));
    EXPECT_TRUE(path.empty());
    // Index 0 has lost its stored file and index 5 does not exist; both are left out of the
    // result.
    EXPECT_TRUE(attach::MakeDragCopies(task_, {0, 5}).empty());
}

TEST_F(AttachmentCommandsTest, HostileNamesFromATaskFileReachNoPath)
{
    const std::string outside = dir_.file("outside.txt");
    testsupport::WriteFile(outside, "secret");
    // Separators of both kinds, the two dot names and a control character must each be refused, as
    // a path built from them could leave the attachment's directory or name no proper file.
    const wchar_t* names[] = {L"../../outside.txt", L"..", L"a/b", L"a\\b", L"nul\x01", L"."};
    for (const wchar_t* name : names) {
        task_->attachments.clear();
        AttachmentInfo record;
        record.InitNew();
        // Set directly in the record, as when a file is loaded, so the name does not pass through
        // the adding commands.
        record.name = name;
        // Matches the length of the text in outside.txt, so a wrong size cannot be the reason for
        // a refusal.
        record.size = 6;
        task_->AddAttachment(record);
        std::wstring path;
        EXPECT_FALSE(attach::MakeDragCopy(task_, 0, path)) << NativePath(name);
        EXPECT_EQ(attach::OpenAttachments(*doc_, task_, {0}), 0) << NativePath(name);
        EXPECT_FALSE(attach::CanWriteBack(*doc_, task_)) << NativePath(name);
    }
    EXPECT_TRUE(host_.desktop_opens.empty());
    EXPECT_EQ(testsupport::ReadFile(outside), "secret");
}

} // namespace
