#include "document/WorkingCopyRegister.h"

#include "document/AttachmentFiles.h"
#include "foundation/io/FileApi.h"
#include "tests/document/AttachmentTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class WorkingCopyRegisterTest : public AttachmentTest {
protected:
    void SetUp() override
    {
        AttachmentTest::SetUp();
        Record(file_).id = NewRandomGuid();
        doc_->current_file = file_;
        doc_->SelectTask(task_);
    }
    void Select(CTask* task)
    {
        doc_->ClearSelection();
        doc_->SelectTask(task);
    }
    // A saved task file in its own folder below the test's, with a task.
    CTask* AddSavedFile(const std::string& folder, CTask*& task, const std::wstring& name = L"task")
    {
        std::filesystem::create_directories(dir_.file(folder));
        CTask* file = AddFile(L"plan", WidePath(dir_.file(folder + "/plan.xhc5")));
        Record(file).id = NewRandomGuid();
        task = AddTask(file, name);
        return file;
    }
    // The working copy handed out for the task's first attachment, edited.
    std::string HandOutAndEdit(CTask* task, const std::string& edit)
    {
        std::wstring path;
        EXPECT_TRUE(VornApp::MakeAttachmentWorkingCopy(task, 0, path));
        testsupport::WriteFile(NativePath(path), edit);
        return NativePath(path);
    }
    // Whether the task offers an edit to write back, and what a double click
    // hands out for its first attachment.
    bool Offers(CTask* task) { return VornApp::UpdateAttachmentFiles(task, true, false); }
    std::string HandedOut(CTask* task)
    {
        std::wstring path;
        if (!VornApp::MakeAttachmentWorkingCopy(task, 0, path))
            return "<none>";
        return testsupport::ReadFile(NativePath(path));
    }
    // Writes the task's edits back as 編集ファイル更新 does; the bytes its
    // first attachment's stored file holds then.
    std::string WriteBack(CTask* task)
    {
        Select(task);
        doc_->NoteTaskChange(task);
        EXPECT_TRUE(VornApp::UpdateAttachmentFiles(task, false, false));
        doc_->CommitTaskChange();
        return testsupport::ReadFile(StoredPath(task, 0));
    }
    // A new document on the same folders, as the next start after a run
    // that ended without a word (a crash, the end of the session).
    void Restart()
    {
        doc_.reset();
        doc_ = std::make_unique<CVornDoc>();
        doc_->job_queue = &queue_;
    }
    CTask* OpenedTask(const std::wstring& path, const GUID& id)
    {
        if (!doc_->OnOpenDocument(path))
            return nullptr;
        CTask* node = doc_->FindFileByPath(path);
        return node ? node->FindChildById(id, -1) : nullptr;
    }
};

// An edit not yet written back follows its task: a move into another
// folder or another file, a deletion undone by a drag out of the bin, a cut
// and a paste (into another file or its own). A copy and a paste leaves the
// edit with the task copied. Each time the edit is written back into the
// store of the file that holds the task, and no other task offers it.
TEST_F(WorkingCopyRegisterTest, AnEditFollowsItsTaskThroughMovesAndPastes)
{
    const std::string bytes = "alpha as attached";
    struct Case {
        const char* what;
        // Moves the task (in `file`, beside `folder`) to its new place, in
        // `other` when it goes there; the task that holds the edit then, and
        // a task that must not offer it (or null).
        std::function<void(CTask* task, CTask* folder, CTask* other, CTask*& holder, CTask*& without)> move;
    };
    const auto cutAndPaste = [this](CTask* task, CTask* into, CTask*& pasted) {
        Select(task);
        ASSERT_TRUE(doc_->Copy());
        ASSERT_TRUE(doc_->MoveSelectionToRecycler());
        doc_->CommitTaskChange();
        Select(into);
        doc_->NoteTaskChange(into);
        ASSERT_TRUE(doc_->Paste());
        doc_->CommitTaskChange();
        pasted = into->FindChildByName(L"alpha");
        ASSERT_NE(pasted, nullptr);
    };
    const Case cases[] = {
        {"moved into another folder of its file",
         [&](CTask* task, CTask* folder, CTask*, CTask*& holder, CTask*& without) {
             ASSERT_TRUE(doc_->MoveTask(folder, 0, task));
             doc_->CommitTaskChange();
             holder = task;
             without = nullptr;
         }},
        {"moved into another file",
         [&](CTask* task, CTask*, CTask* other, CTask*& holder, CTask*& without) {
             ASSERT_TRUE(doc_->MoveTask(other, 0, task));
             doc_->CommitTaskChange();
             holder = task;
             without = nullptr;
         }},
        {"deleted and dragged back out of the bin",
         [&](CTask* task, CTask* folder, CTask*, CTask*& holder, CTask*& without) {
             Select(task);
             ASSERT_TRUE(doc_->MoveSelectionToRecycler());
             doc_->CommitTaskChange();
             ASSERT_TRUE(doc_->IsInRecycler(task));
             ASSERT_TRUE(doc_->MoveTask(folder, 0, task));
             doc_->CommitTaskChange();
             holder = task;
             without = nullptr;
         }},
        {"cut and pasted into another file",
         [&](CTask* task, CTask*, CTask* other, CTask*& holder, CTask*& without) {
             cutAndPaste(task, other, holder);
             without = task;
         }},
        {"cut and pasted into its own file",
         [&](CTask* task, CTask* folder, CTask*, CTask*& holder, CTask*& without) {
             cutAndPaste(task, folder, holder);
             without = task;
         }},
        {"copied and pasted into another file",
         [&](CTask* task, CTask*, CTask* other, CTask*& holder, CTask*& without) {
             Select(task);
             ASSERT_TRUE(doc_->Copy());
             Select(other);
             doc_->NoteTaskChange(other);
             ASSERT_TRUE(doc_->Paste());
             doc_->CommitTaskChange();
             holder = task;
             without = other->FindChildByName(L"alpha");
             ASSERT_NE(without, nullptr);
         }},
    };
    AddRecycler();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++n;
        CTask* task = nullptr;
        CTask* file = AddSavedFile("case" + std::to_string(n), task, L"alpha");
        CTask* folder = AddTask(file, L"folder", true);
        CTask* otherTask = nullptr;
        CTask* other = AddSavedFile("other" + std::to_string(n), otherTask, L"受付");
        other->folder = true;
        Attach(task, "alpha.txt", bytes);
        const std::string edit = std::string("alpha as edited, then ") + c.what;
        HandOutAndEdit(task, edit);

        CTask* holder = nullptr;
        CTask* without = nullptr;
        c.move(task, folder, other, holder, without);
        if (HasFatalFailure())
            return;
        ASSERT_NE(holder, nullptr);
        EXPECT_TRUE(Offers(holder));
        EXPECT_EQ(HandedOut(holder), edit);
        if (without != nullptr) {
            EXPECT_FALSE(Offers(without));
            std::wstring none;
            EXPECT_FALSE(VornApp::GetAttachmentTempPath(none, without, 0));
        }
        EXPECT_EQ(WriteBack(holder), edit);
        EXPECT_FALSE(Offers(holder)) << "written back";
        if (without != nullptr && !doc_->IsInRecycler(without)) {
            EXPECT_EQ(testsupport::ReadFile(StoredPath(without, 0)), bytes);
        }
    }
    EXPECT_TRUE(host_.boxes.empty()) << Utf8FromWide(host_.boxes.front().text);
}

// Copies of a file: a copy made by hand holds the same ids (file, tasks,
// attachments) at another path; a copy saved under another name holds new
// file ids. An edit that a run left for the next start (a crash, the end
// of the session) waits for its own file: opened again at its path, the
// file offers it and hands it out; a copy, also one saved over the edited
// file's path and one reached through a link and "..", offers nothing and
// hands out its own bytes.
TEST_F(WorkingCopyRegisterTest, AnEditLeftForTheNextStartWaitsForItsOwnFile)
{
    const std::string bytes = "alpha as attached";
    const std::string edit = "alpha edited in the run before";
    CTask* task = nullptr;
    CTask* file = AddSavedFile("A", task, L"alpha");
    Attach(task, "alpha.txt", bytes);
    doc_->current_file = file;
    ASSERT_TRUE(doc_->SaveDocument(file, L""));
    const GUID id = task->id;
    HandOutAndEdit(task, edit);
    // A copy by hand, in B/sub and beside it in B; A/lnk leads to B/sub.
    ASSERT_EQ(::mkdir(dir_.file("B").c_str(), 0700), 0);
    for (const char* copy : {"B", "B/sub"}) {
        std::filesystem::create_directories(dir_.file(copy));
        std::filesystem::copy(dir_.file("A/plan.xhc5"), dir_.file(std::string(copy) + "/plan.xhc5"));
        std::filesystem::copy(dir_.file("A/plan(attachment)"), dir_.file(std::string(copy) + "/plan(attachment)"),
                              std::filesystem::copy_options::recursive);
    }
    ASSERT_EQ(::symlink(dir_.file("B/sub").c_str(), dir_.file("A/lnk").c_str()), 0);

    struct Case {
        const char* what;
        std::string open; // the path the file is opened by
        bool offered;
    };
    const Case cases[] = {
        {"a copy by hand elsewhere", dir_.file("B/plan.xhc5"), false},
        {"a copy by hand reached through a link and ..", dir_.file("A/lnk/../plan.xhc5"), false},
        {"the file itself, spelt otherwise", dir_.file("A/./lnk/../../A/plan.xhc5"), true},
        {"the file itself", dir_.file("A/plan.xhc5"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        CTask* opened = OpenedTask(WidePath(c.open), id);
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(Offers(opened), c.offered);
        EXPECT_EQ(HandedOut(opened), c.offered ? edit : bytes);
    }

    // Another file saved under the edited file's name (new file ids, the same
    // task ids): it offers nothing, and the edit still waits for nobody but
    // the file it was made for.
    Restart();
    CTask* copy = OpenedTask(WidePath(dir_.file("B/plan.xhc5")), id);
    ASSERT_NE(copy, nullptr);
    doc_->current_file = doc_->GetFileNode(copy);
    doc_->save_as_active = true;
    ASSERT_TRUE(doc_->SaveDocument(doc_->current_file, WidePath(dir_.file("A/plan.xhc5"))));
    doc_->save_as_active = false;
    EXPECT_FALSE(Offers(copy));
    EXPECT_EQ(HandedOut(copy), bytes);
    size_t waiting = 0;
    for (const auto& record : doc_->working_copies.Copies())
        waiting += testsupport::ReadFile(NativePath(doc_->working_copies.PathOf(*record))) == edit ? 1 : 0;
    EXPECT_EQ(waiting, 1u) << "the edit is kept, handed to nobody";
}

// A file closes: the working copies of its tasks that hold nothing new go,
// folder and all; one that holds an edit stays, and its file offers it
// again once it is open again.
TEST_F(WorkingCopyRegisterTest, AClosingFileTakesOnlyItsUnchangedCopies)
{
    Attach(task_, "kept.txt", "kept as attached");
    Attach(task_, "plain.txt", "plain as attached");
    ASSERT_TRUE(doc_->SaveDocument(file_, L""));
    const std::string edited = HandOutAndEdit(task_, "kept, edited");
    std::wstring plain;
    ASSERT_TRUE(VornApp::MakeAttachmentWorkingCopy(task_, 1, plain));
    const GUID id = task_->id;

    doc_->Init();
    ASSERT_TRUE(doc_->RemoveFileNode(file_));
    EXPECT_FALSE(testsupport::Exists(NativePath(GetPathFolder(plain)))) << "nothing new: gone";
    EXPECT_EQ(testsupport::ReadFile(edited), "kept, edited");
    ASSERT_EQ(doc_->working_copies.Copies().size(), 1u);

    CTask* reopened = OpenedTask(WidePath(dir_.file("plan.xhc5")), id);
    ASSERT_NE(reopened, nullptr);
    EXPECT_TRUE(Offers(reopened));
    std::wstring path;
    ASSERT_TRUE(VornApp::GetAttachmentTempPath(path, reopened, 0));
    EXPECT_EQ(NativePath(path), edited);
}

// At the program's end the one-time folder goes, but for the working copies
// that hold edits nobody stored or declined, and the index that names them:
// a copy that holds what was handed out, the copies dragged out, folders of
// earlier versions' drags and stray files go. A copy's folder that the
// index does not name (its index could not be written) and a folder of an
// earlier version's layout (left by its crash) stay: nobody can tell what
// they hold. Without edits the folder goes whole.
TEST_F(WorkingCopyRegisterTest, TheProgramsEndKeepsOnlyTheEdits)
{
    Attach(task_, "edited.txt", "as attached");
    Attach(task_, "plain.txt", "plain");
    const std::string edited = HandOutAndEdit(task_, "edited, never stored");
    std::wstring plain;
    ASSERT_TRUE(VornApp::MakeAttachmentWorkingCopy(task_, 1, plain));
    const std::string once = NativePath(folders::OneTimeFolder());
    std::filesystem::create_directories(once + "01234567-89ab-cdef-0123-456789abcdef");
    testsupport::WriteFile(once + "01234567-89ab-cdef-0123-456789abcdef/dragged.txt", "dragged");
    std::filesystem::create_directories(once + "abcdefgh/");
    testsupport::WriteFile(once + "abcdefgh/old.txt", "an earlier version's");
    testsupport::WriteFile(once + "transfer.dat", "scratch");
    const std::string unnamed = "wc-abcdefghijklmnop";
    std::filesystem::create_directories(once + unnamed);
    testsupport::WriteFile(once + unnamed + "/beta.txt", "an edit the index lost");
    // An earlier version's layout (a task file's key, then the attachment's),
    // left by its crash.
    const std::string earlier = "abcdefghijklmnop";
    std::filesystem::create_directories(once + earlier + "/qrstuvwx");
    testsupport::WriteFile(once + earlier + "/qrstuvwx/gamma.txt", "an edit from before the update");

    EXPECT_FALSE(WorkingCopyRegister::ClearOneTimeFolder(folders::OneTimeFolder()));
    std::set<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(once))
        left.insert(entry.path().filename().string());
    const std::string folder = std::filesystem::path(edited).parent_path().filename().string();
    EXPECT_EQ(left, (std::set<std::string>{folder, unnamed, earlier, WorkingCopyRegister::kIndexName}));
    EXPECT_EQ(testsupport::ReadFile(once + unnamed + "/beta.txt"), "an edit the index lost");
    EXPECT_EQ(testsupport::ReadFile(once + earlier + "/qrstuvwx/gamma.txt"), "an edit from before the update");
    std::filesystem::remove_all(once + unnamed);
    std::filesystem::remove_all(once + earlier);
    EXPECT_EQ(testsupport::ReadFile(edited), "edited, never stored");

    // The next start knows the edit, and only it.
    Restart();
    ASSERT_EQ(doc_->working_copies.Copies().size(), 1u);
    EXPECT_EQ(doc_->working_copies.Copies()[0]->folder, folder);

    // Once it is declined (or stored), the end takes the folder whole.
    doc_->working_copies.Discard(*doc_->working_copies.Copies()[0]);
    EXPECT_TRUE(WorkingCopyRegister::ClearOneTimeFolder(folders::OneTimeFolder()));
    EXPECT_FALSE(testsupport::Exists(once));
}

// The index is a file of this user's private folder, but what it names is
// taken only as the register writes it: a record's folder is a name of
// its own form, and a working copy's name one plain component. Nothing else
// is ever handed out, kept or deleted through it.
TEST_F(WorkingCopyRegisterTest, AnIndexNamesNothingOutsideItsFolders)
{
    const std::string once = NativePath(folders::OneTimeFolder());
    ASSERT_TRUE(EnsurePrivateFolder(folders::OneTimeFolder()));
    testsupport::WriteFile(dir_.file("outside.txt"), "outside");
    std::string index;
    for (const char* section : {"..", "../..", "wc-../../../../..", "wc-abcdefghijklmnop/..", "wc-ABCDEFGHIJKLMNOP"})
        index += std::string("[") + section + "]\nname=outside.txt\nsize=7\nsha1=" + std::string(40, '0') + "\n";
    index += "[wc-abcdefghijklmnop]\nname=../outside.txt\nsize=7\nsha1=" + std::string(40, '0') + "\n";
    index += "[wc-abcdefghijklmnoq]\nname=a.txt\nsize=x\nsha1=" + std::string(40, '0') + "\n";
    testsupport::WriteFile(once + WorkingCopyRegister::kIndexName, index);
    EXPECT_TRUE(doc_->working_copies.Copies().empty());
    EXPECT_TRUE(WorkingCopyRegister::ClearOneTimeFolder(folders::OneTimeFolder()));
    EXPECT_EQ(testsupport::ReadFile(dir_.file("outside.txt")), "outside");
    EXPECT_FALSE(testsupport::Exists(once));
}

// An edit written back (編集ファイル更新) is in the file only once the file
// is saved. Until then the working copy keeps it as an edit not stored:
// the run ends without a word (a crash) before the save, or the write-back
// is undone and the file saved without it. Either way the file offers the
// edit again and hands it out, and closing the file never takes it
// unasked.
TEST_F(WorkingCopyRegisterTest, AWriteBackTheFileDoesNotHoldStaysAnEdit)
{
    const std::string bytes = "alpha as attached";
    struct Case {
        const char* what;
        bool crash; // else: undo the write-back and save the file
    };
    const Case cases[] = {
        {"the run ends before the file is saved", true},
        {"the write-back is undone and the file saved", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++n;
        Restart();
        CTask* task = nullptr;
        CTask* file = AddSavedFile("case" + std::to_string(n), task, L"alpha");
        Attach(task, "alpha.txt", bytes);
        doc_->current_file = file;
        ASSERT_TRUE(doc_->SaveDocument(file, L""));
        const GUID id = task->id;
        const std::wstring path = Record(file).path;
        const std::string edit = std::string("alpha as edited, then ") + c.what;
        HandOutAndEdit(task, edit);
        EXPECT_EQ(WriteBack(task), edit);
        if (c.crash) {
            Restart();
        } else {
            doc_->Undo();
            ASSERT_EQ(task->attachments.size(), 1u);
            ASSERT_EQ(testsupport::ReadFile(StoredPath(task, 0)), bytes) << "the undo restores the attachment";
            ASSERT_TRUE(doc_->SaveDocument(file, L""));
            doc_->Init();
            ASSERT_TRUE(doc_->RemoveFileNode(file));
        }
        CTask* opened = OpenedTask(path, id);
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(testsupport::ReadFile(StoredPath(opened, 0)), bytes) << "the file holds what it held";
        EXPECT_TRUE(Offers(opened));
        EXPECT_EQ(HandedOut(opened), edit);
    }
}

// Save As takes an edit not yet stored along to the new file: the file it
// was saved from, still on disk as it was, opened first at the next start
// (after a run that ended without a word), neither offers nor hands it
// out; the new file does.
TEST_F(WorkingCopyRegisterTest, AnEditSavedAsAnotherFileWaitsForThatFileOnly)
{
    const std::string bytes = "alpha as attached";
    const std::string edit = "alpha edited, then saved as another file";
    CTask* task = nullptr;
    CTask* file = AddSavedFile("A", task, L"alpha");
    Attach(task, "alpha.txt", bytes);
    doc_->current_file = file;
    ASSERT_TRUE(doc_->SaveDocument(file, L""));
    const GUID id = task->id;
    HandOutAndEdit(task, edit);
    std::filesystem::create_directories(dir_.file("B"));
    doc_->save_as_active = true;
    ASSERT_TRUE(doc_->SaveDocument(file, WidePath(dir_.file("B/copy.xhc5"))));
    doc_->save_as_active = false;
    EXPECT_TRUE(Offers(task)) << "the edit went along";

    Restart();
    CTask* original = OpenedTask(WidePath(dir_.file("A/plan.xhc5")), id);
    ASSERT_NE(original, nullptr);
    EXPECT_FALSE(Offers(original));
    EXPECT_EQ(HandedOut(original), bytes);
    CTask* copy = OpenedTask(WidePath(dir_.file("B/copy.xhc5")), id);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(Offers(copy));
    EXPECT_EQ(HandedOut(copy), edit);
}

} // namespace
