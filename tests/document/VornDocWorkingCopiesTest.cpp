#include "document/AttachmentFiles.h"
#include "document/VornDoc.h"
#include "tests/document/AttachmentTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr wchar_t kQuestionStart[] = L"開いて編集した次の添付ファイルは、変更がまだ添付ファイルに保存されていません。";

class VornDocWorkingCopiesTest : public AttachmentTest {
protected:
    void SetUp() override
    {
        AttachmentTest::SetUp();
        doc_->SelectTask(task_);
    }
    std::string HandOutAndEdit(CTask* task, int index, const std::string& edit)
    {
        std::wstring path;
        EXPECT_TRUE(VornApp::MakeAttachmentWorkingCopy(task, index, path));
        testsupport::WriteFile(NativePath(path), edit);
        return NativePath(path);
    }
};

// Before a file closes (or the program ends), the edits in working copies
// of its tasks are named in one question: はい writes them back (one step
// of undo, the file changed), いいえ deletes the copies once the close goes
// ahead (a close that stops later, at the file's own question, keeps
// them), キャンセル keeps everything and stops the close. A copy without an
// edit is not named; an edit that cannot be written back (a task in the
// recycle bin) is kept where it is, said in a box. Nobody is asked while
// unattended.
TEST_F(VornDocWorkingCopiesTest, ChangedCopiesAreAskedAboutBeforeTheClose)
{
    struct Case {
        const char* what;
        bool unattended;
        MsgAnswer answer;
        bool in_bin;       // the edited task lies in the recycle bin
        bool close_goes_on;
        bool stops_later;  // the close stops after the question (the file's question cancelled)
        size_t boxes;      // the question and, for edits kept, the box saying so
        bool stored;       // the edit is the attachment now
        bool copy_left;    // the edited working copy is still there once the close went ahead or stopped
    };
    const Case cases[] = {
        {"はい", false, MsgAnswer::Yes, false, true, false, 1, true, true},
        {"いいえ", false, MsgAnswer::No, false, true, false, 1, false, false},
        {"いいえ, then the close stops", false, MsgAnswer::No, false, true, true, 1, false, true},
        {"キャンセル", false, MsgAnswer::Cancel, false, false, false, 1, false, true},
        {"nobody there", true, MsgAnswer::Cancel, false, true, false, 0, false, true},
        {"はい for a task in the bin", false, MsgAnswer::Yes, true, true, false, 2, false, true},
    };
    CTask* bin = AddRecycler();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTask* task = AddTask(c.in_bin ? bin : file_, L"task" + std::to_wstring(++n));
        Attach(task, "edited.txt", "as attached");
        Attach(task, "plain.txt", "plain");
        doc_->ClearSelection();
        doc_->SelectTask(task);
        const std::string edit = std::string("edited: ") + c.what;
        const std::string copy = HandOutAndEdit(task, 0, edit);
        std::wstring plain;
        ASSERT_TRUE(VornApp::MakeAttachmentWorkingCopy(task, 1, plain));
        host_.boxes.clear();
        host_.answer = c.answer;
        doc_->unattended = c.unattended;
        const size_t undoBefore = doc_->undo_list.size();

        EXPECT_EQ(doc_->AskChangedWorkingCopies(c.in_bin ? nullptr : file_), c.close_goes_on);
        EXPECT_TRUE(testsupport::Exists(copy)) << "nothing goes before the close goes ahead";
        if (c.stops_later)
            doc_->KeepDeclinedWorkingCopies();
        else if (c.close_goes_on)
            doc_->PreCloseFrame();
        ASSERT_EQ(host_.boxes.size(), c.boxes);
        if (c.boxes > 0) {
            EXPECT_EQ(host_.boxes[0].text.rfind(kQuestionStart, 0), 0u) << Utf8FromWide(host_.boxes[0].text);
            EXPECT_NE(host_.boxes[0].text.find(task->name + L" / edited.txt"), std::wstring::npos);
            EXPECT_EQ(host_.boxes[0].text.find(L"plain.txt"), std::wstring::npos) << "no edit: not named";
            EXPECT_EQ(host_.boxes[0].buttons, MsgButtons::YesNoCancel);
        }
        if (c.boxes > 1) {
            EXPECT_NE(host_.boxes[1].text.find(WidePath(copy)), std::wstring::npos) << "the box says where it is";
        }
        const AttachmentInfo& now = task->attachments.back();
        EXPECT_EQ(now.name == L"edited.txt" && testsupport::ReadFile(StoredPath(task, 1)) == edit, c.stored);
        EXPECT_EQ(doc_->undo_list.size(), undoBefore + (c.stored ? 1 : 0));
        EXPECT_EQ(testsupport::Exists(copy), c.copy_left);
        if (c.copy_left) {
            EXPECT_EQ(testsupport::ReadFile(copy), edit);
        }
        EXPECT_TRUE(testsupport::Exists(NativePath(plain))) << "a copy without an edit waits for the close";
        doc_->unattended = false;
        // Whatever was not stored or declined is asked about again.
        host_.boxes.clear();
        host_.answer = MsgAnswer::No;
        EXPECT_TRUE(doc_->AskChangedWorkingCopies(c.in_bin ? nullptr : file_));
        EXPECT_EQ(host_.boxes.size(), c.copy_left && !c.stored ? 1u : 0u);
        doc_->PreCloseFrame();
        EXPECT_FALSE(testsupport::Exists(copy) && !c.stored) << "declined, and the close went ahead";
    }
}

} // namespace
