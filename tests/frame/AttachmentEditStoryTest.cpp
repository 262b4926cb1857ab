// An edit made in an attachment's working copy, in the running program: it
// follows its task through a drag into another folder or another open
// plan, a cut and a paste, a deletion dragged back out of ごみ箱 and Save
// As (also onto the path of a plan closed with an edit of its own), and
// ends stored into the plan that holds the task, and into no other. A plan
// that closes (Ctrl+W) and the program's end (ファイル > 終了) ask about
// edits not yet stored: はい stores them, いいえ discards them, キャンセル
// keeps the plan or the program open; the end of the session asks nobody
// and keeps the edit for the next start, which offers it again.
#define VORN_INSTANCE_WORKER ""
#include "tests/frame/PlanStorySupport.h"

#include "tests/frame/FrameTestSupport.h"
#include "tests/document/SaveWorkerSupport.h"
#include "tests/support/UrlHandlerSupport.h"

#include "panes/AttachmentCommands.h"
#include "panes/AttachmentListCtrl.h"
#include "shell/frame/FrameShellHost.h"
#include "shell/frame/MainFrame.h"
#include "view/ViewCommands.h"

#include "document/AttachmentPaths.h"
#include "document/VornDoc.h"
#include "foundation/app/VornApp.h"
#include "foundation/io/Paths.h"
#include "foundation/settings/SettingKeys.h"
#include "model/AttachmentInfo.h"
#include "model/TaskFile.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

const std::string kAttached = "alpha as attached\n";
const wchar_t kQuestionStart[] = L"開いて編集した次の添付ファイルは、変更がまだ添付ファイルに保存されていません。";

class AttachmentEditStoryTest : public frametest::PlanStoryTest {
protected:
    // The plan "case/plan.xhc5" with 資料 (alpha.txt attached and saved)
    // and the folders フォルダ and 控え, and "case/other/other.xhc5" with the folder
    // 受付, both open; the program started on the plan.
    void StartOnPlans(const std::string& folder)
    {
        TaskPtr plan = NewPlan();
        MakeTask(plan.get(), L"資料");
        MakeTask(plan.get(), L"フォルダ", true);
        MakeTask(plan.get(), L"控え", true);
        Install();
        plan_ = env_.tmp / (folder + "/plan.xhc5");
        std::filesystem::create_directories(env_.tmp / (folder + "/other"));
        ASSERT_TRUE(WritePlan(plan_, plan));
        TaskPtr other = NewPlan();
        MakeTask(other.get(), L"受付", true);
        other_ = env_.tmp / (folder + "/other/other.xhc5");
        ASSERT_TRUE(WritePlan(other_, other));
        Launch(plan_);
        ASSERT_NE(FileOf(plan_), nullptr);
        frametest::DropFile(*Frame(), WidePath(other_));
        RunLoop(100);
        ASSERT_NE(FileOf(other_), nullptr);
        List()->setFocus();
        CTask* papers = In(plan_, L"資料");
        ASSERT_NE(papers, nullptr);
        Click(papers);
        AttachFiles(papers, {{"alpha.txt", kAttached}});
        Save(papers);
    }
    // The task of that name in the open file at the path, or null.
    CTask* In(const std::string& path, const std::wstring& name) const
    {
        CTask* file = FileOf(path);
        return file ? FindBelow(file, name) : nullptr;
    }
    // Drags the task's row onto the target's row (into a folder or file).
    // The press stays in the name column, whose label a task deep in its
    // folders starts near the column's edge: beyond it the press would
    // edit the next column's cell.
    void Drag(CTask* task, CTask* target)
    {
        ASSERT_GE(List()->FindItem(task), 0);
        ASSERT_GE(List()->FindItem(target), 0);
        RunLoop(QApplication::doubleClickInterval() + 50);
        QPoint from = NamePoint(task);
        from.setX(std::min(from.x(), List()->ColumnWidth(0) - 4));
        ASSERT_EQ(List()->ColumnAt(from), 0);
        QTest::mousePress(List()->viewport(), Qt::LeftButton, Qt::NoModifier, from);
        RunLoop(20);
        QTest::mouseMove(List()->viewport(), NamePoint(target));
        RunLoop(20);
        QTest::mouseRelease(List()->viewport(), Qt::LeftButton, Qt::NoModifier, NamePoint(target));
        RunLoop(50);
    }
    // Double-clicks the task's first attachment on its 添付 page: the path
    // the desktop was handed (empty when none), the list in `list`.
    std::string Open(CTask* task, CAttachmentListCtrl*& list)
    {
        list = nullptr;
        if (task == nullptr)
            return std::string();
        testsupport::RecordingUrlHandler desktop({QStringLiteral("file")});
        Click(task);
        list = AttachmentList();
        if (list == nullptr || list->topLevelItemCount() < 1)
            return std::string();
        DoubleClickAttachment(list, 0);
        return desktop.opened.empty() ? std::string() : desktop.opened.back().toLocalFile().toStdString();
    }
    // Opens the task's attachment and writes the edit into the working copy
    // handed out, as the program the desktop started saves it.
    std::string OpenAndEdit(CTask* task, const std::string& edit)
    {
        CAttachmentListCtrl* list = nullptr;
        const std::string path = Open(task, list);
        EXPECT_FALSE(path.empty());
        if (!path.empty())
            testsupport::WriteFile(path, edit);
        return path;
    }
    static size_t Questions(const std::vector<std::wstring>& texts)
    {
        return static_cast<size_t>(std::count_if(texts.begin(), texts.end(), [](const std::wstring& text) {
            return text.rfind(kQuestionStart, 0) == 0;
        }));
    }
    // What the task file at the path holds as the stored bytes of alpha.txt
    // of its task 資料 ("<none>" when it has no such task or attachment).
    static std::string StoredOnDisk(const std::string& path)
    {
        CTaskFile file;
        if (!testsupport::ReadTaskFile(WidePath(path), file) || !file.root)
            return "<none>";
        const CTask* papers = FindBelow(file.root.get(), L"資料");
        if (papers == nullptr || papers->attachments.empty())
            return "<none>";
        const AttachmentInfo& record = papers->attachments.back();
        const std::wstring stored = VornApp::AttachmentFolderOfFile(WidePath(path)) +
                                    GuidToWString(record.id) + L"/" + record.name;
        return testsupport::ReadFile(NativePath(stored));
    }
    // The run before ended, a fresh start on the plans in `folder`, and
    // 資料's alpha.txt opened and edited to `edit`; `once` is the working
    // copies' folder.
    void StartAgainAndEdit(const std::string& folder, const std::string& edit, std::string& once)
    {
        if (app_)
            Exit();
        ASSERT_NO_FATAL_FAILURE(StartOnPlans(folder));
        once = WorkingCopyFolder();
        ASSERT_FALSE(OpenAndEdit(In(plan_, L"資料"), edit).empty());
    }
    // The program's working copies' folder.
    static std::string WorkingCopyFolder() { return NativePath(GetVornApp()->GetWorkingCopyFolder()); }
    // The files in the working copies' folder that hold the edit.
    static size_t EditsLeft(const std::string& once, const std::string& edit)
    {
        size_t n = 0;
        std::error_code error;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(once, error))
            if (entry.is_regular_file() && testsupport::ReadFile(entry.path().string()) == edit)
                ++n;
        return n;
    }

    // Starts the program on the file and lets the window come up: how many
    // boxes name the attachment as an edit no task can take.
    long LaunchCountingNamed(const std::string& path, const std::string& attachment)
    {
        boxes_.clear();
        Launch(path);
        RunLoop(500);
        return std::count_if(boxes_.begin(), boxes_.end(), [&](const std::string& text) {
            return text.find("保存先のタスクが見つかりません") != std::string::npos &&
                   text.find(attachment) != std::string::npos;
        });
    }

    std::string other_;
};

} // namespace

// 資料's alpha.txt is opened and edited, not stored; then 資料 is moved.
// Each time the double click hands out the edit again, 編集ファイル更新 is
// offered and stores it, and Ctrl+S writes it into the plan that holds 資料
// now; the other plans on disk keep the attachment's own bytes.
TEST_F(AttachmentEditStoryTest, AnEditFollowsItsTaskAndIsStoredIntoItsFileOnly)
{
    struct Case {
        const char* what;
        // Before the edit (the plan's 資料 is given): a second plan whose
        // 資料 keeps its own edit, closed.
        bool closed_copy_left_an_edit;
        // Moves 資料; the task that holds it then, and the file it is in.
        std::function<void(CTask* papers, CTask*& holder, std::string& file)> move;
    };
    const Case cases[] = {
        {"dragged into another folder of its plan", false,
         [this](CTask* papers, CTask*& holder, std::string& file) {
             Drag(papers, In(plan_, L"フォルダ"));
             holder = papers;
             file = plan_;
             ASSERT_EQ(papers->parent, In(plan_, L"フォルダ"));
         }},
        {"dragged onto a folder of another open plan", false,
         [this](CTask* papers, CTask*& holder, std::string& file) {
             Drag(papers, In(other_, L"受付"));
             holder = papers;
             file = other_;
             ASSERT_EQ(papers->parent, In(other_, L"受付"));
         }},
        {"cut and pasted into another plan", false,
         [this](CTask* papers, CTask*& holder, std::string& file) {
             Click(papers);
             QTest::keyClick(List(), Qt::Key_X, Qt::ControlModifier);
             RunLoop(50);
             Click(In(other_, L"受付"));
             QTest::keyClick(List(), Qt::Key_V, Qt::ControlModifier);
             RunLoop(50);
             holder = In(other_, L"資料");
             file = other_;
             ASSERT_NE(holder, nullptr);
         }},
        {"deleted and dragged back out of ごみ箱", false,
         [this](CTask* papers, CTask*& holder, std::string& file) {
             ASSERT_NO_FATAL_FAILURE(Delete(papers));
             Click(Doc()->GetRecycler());
             QTest::keyClick(List(), Qt::Key_Right);
             RunLoop(30);
             Drag(papers, FileOf(plan_));
             holder = papers;
             file = plan_;
             ASSERT_EQ(papers->parent, FileOf(plan_));
         }},
        {"saved under a new name", false,
         [this](CTask* papers, CTask*& holder, std::string& file) {
             file = std::filesystem::path(plan_).parent_path() / "renamed/plan.xhc5";
             std::filesystem::create_directories(std::filesystem::path(file).parent_path());
             Click(papers);
             Answering([&] { ASSERT_TRUE(Trigger(frame::kIdFileSaveAs)); }, {}, QString::fromStdString(file));
             holder = papers;
             ASSERT_EQ(Doc()->GetFileInfo(papers).path, WidePath(file));
         }},
        {"saved over a copy closed with an edit of its own", true,
         [this](CTask* papers, CTask*& holder, std::string& file) {
             file = std::filesystem::path(plan_).parent_path() / "copy.xhc5";
             Click(papers);
             // The copy's own edit loses its task: named, and discarded.
             const std::vector<std::wstring> texts = Answering(
                 [&] { ASSERT_TRUE(Trigger(frame::kIdFileSaveAs)); }, {Qt::Key_N}, QString::fromStdString(file));
             ASSERT_EQ(texts.size(), 1u);
             EXPECT_NE(texts[0].find(L"保存先のファイルを置き換えると"), std::wstring::npos) << Utf8FromWide(texts[0]);
             EXPECT_NE(texts[0].find(L"alpha.txt"), std::wstring::npos);
             EXPECT_EQ(EditsLeft(WorkingCopyFolder(), "EDIT-ONE of the copy, closed\n"), 0u);
             holder = papers;
             ASSERT_EQ(Doc()->GetFileInfo(papers).path, WidePath(file));
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (app_)
            Exit();
        ASSERT_NO_FATAL_FAILURE(StartOnPlans("case" + std::to_string(++n)));
        const std::string folder = std::filesystem::path(plan_).parent_path();
        std::string closedEdit;
        if (c.closed_copy_left_an_edit) {
            // copy.xhc5: a copy of the plan saved under another name (the
            // same task and attachment ids), opened, its alpha.txt edited,
            // and closed with Ctrl+W: the edit stored, the copy's changes
            // declined, so that its edit waits for the copy's next open.
            const std::string copy = folder + "/copy.xhc5";
            Click(In(plan_, L"資料"));
            Answering([&] { ASSERT_TRUE(Trigger(frame::kIdFileSaveAs)); }, {}, QString::fromStdString(copy));
            ASSERT_NE(FileOf(copy), nullptr);
            Answering([&] { frametest::DropFile(*Frame(), WidePath(plan_)); }, {});
            ASSERT_NE(FileOf(plan_), nullptr);
            closedEdit = std::string("EDIT-ONE of the copy, closed\n");
            ASSERT_FALSE(OpenAndEdit(In(copy, L"資料"), closedEdit).empty());
            Click(In(copy, L"資料"));
            Answering([&] { ASSERT_TRUE(Trigger(frame::kIdFileClose)); }, {Qt::Key_Y, Qt::Key_N});
            ASSERT_EQ(FileOf(copy), nullptr);
            ASSERT_EQ(EditsLeft(WorkingCopyFolder(), closedEdit), 1u);
        }
        CTask* papers = In(plan_, L"資料");
        ASSERT_NE(papers, nullptr);
        const std::string edit = std::string("EDIT-TWO, then ") + c.what + "\n";
        const std::string handed = OpenAndEdit(papers, edit);
        ASSERT_FALSE(handed.empty());

        CTask* holder = nullptr;
        std::string file;
        c.move(papers, holder, file);
        if (HasFatalFailure())
            return;
        ASSERT_NE(holder, nullptr);

        CAttachmentListCtrl* list = nullptr;
        const std::string opened = Open(holder, list);
        ASSERT_FALSE(opened.empty());
        EXPECT_EQ(testsupport::ReadFile(opened), edit) << "the double click hands out the edit";
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(OffersWriteBack(list, true)) << "編集ファイル更新 is offered";
        RunLoop(30);
        Save(holder);
        EXPECT_EQ(StoredOnDisk(file), edit) << "stored into " << file;
        for (const std::string& each : {plan_, other_, folder + "/copy.xhc5", folder + "/renamed/plan.xhc5"}) {
            if (each != file && std::filesystem::exists(each)) {
                EXPECT_NE(StoredOnDisk(each), edit) << "not into " << each;
            }
        }
        EXPECT_TRUE(boxes_.empty()) << boxes_.front();
        boxes_.clear();
    }
}

// With [File] AutoUpdateAttachmentFile=true the watchdog writes the edit
// back by itself, also after its task was dragged into another open plan.
TEST_F(AttachmentEditStoryTest, TheWatchdogStoresAnEditAfterItsTaskMoved)
{
    ASSERT_NO_FATAL_FAILURE(StartOnPlans("watched"));
    GetVornApp()->GetProfile().Set(keys::FileAutoUpdateAttachmentFile, true);
    CTask* papers = In(plan_, L"資料");
    const std::string edit = "edited while watched, then moved\n";
    ASSERT_FALSE(OpenAndEdit(papers, edit).empty());
    Drag(papers, In(other_, L"受付"));
    ASSERT_EQ(papers->parent, In(other_, L"受付"));
    // The window is activated again: the watchdog's pass comes soon, and
    // one every few seconds after it.
    Doc()->ReqAttachmentWachdog();
    const auto stored = [&]() {
        std::wstring path;
        return VornApp::GetAttachmentPathAt(path, papers, 0) && testsupport::ReadFile(NativePath(path)) == edit;
    };
    for (int waited = 0; waited < 10000 && !stored(); waited += 100)
        RunLoop(100);
    ASSERT_TRUE(stored()) << "the watchdog did not store the edit";
    Save(papers);
    EXPECT_EQ(StoredOnDisk(other_), edit);
    EXPECT_EQ(StoredOnDisk(plan_), kAttached) << "the plan as saved keeps its own";
}

// Ctrl+W on the plan and ファイル > 終了 while alpha.txt's working copy holds
// an edit not stored: one question names it. はい stores it (the plan's own
// question follows, and はい saves the plan with it), いいえ discards it,
// キャンセル keeps the plan, or the program, open with the edit. はい and
// then いいえ to the plan's own question leaves the plan on disk as it was:
// the edit stays in its working copy, and the plan's next open hands it out
// again.
TEST_F(AttachmentEditStoryTest, ClosingAsksAboutEditsNotYetStored)
{
    struct Case {
        const char* what;
        bool exit; // ファイル > 終了, else Ctrl+W on the plan
        bool changed; // the plan holds another change (its own question comes)
        std::vector<Qt::Key> keys;
        bool closed;
        const char* on_disk; // the plan's stored alpha.txt afterwards (null: the edit)
        size_t edits_left;   // working copies that still hold the edit
    };
    const Case cases[] = {
        {"Ctrl+W, はい", false, false, {Qt::Key_Y, Qt::Key_Y}, true, nullptr, 0},
        {"Ctrl+W, いいえ", false, false, {Qt::Key_N}, true, kAttached.c_str(), 0},
        {"Ctrl+W, キャンセル", false, false, {Qt::Key_Escape}, false, kAttached.c_str(), 1},
        {"Ctrl+W, はい, the plan いいえ", false, false, {Qt::Key_Y, Qt::Key_N}, true, kAttached.c_str(), 1},
        {"Ctrl+W, いいえ, the plan キャンセル", false, true, {Qt::Key_N, Qt::Key_Escape}, false, kAttached.c_str(), 1},
        {"Ctrl+W, いいえ, the plan いいえ", false, true, {Qt::Key_N, Qt::Key_N}, true, kAttached.c_str(), 0},
        {"終了, はい", true, false, {Qt::Key_Y, Qt::Key_Y}, true, nullptr, 0},
        {"終了, いいえ", true, false, {Qt::Key_N}, true, kAttached.c_str(), 0},
        {"終了, キャンセル", true, false, {Qt::Key_Escape}, false, kAttached.c_str(), 1},
        {"終了, はい, the plan いいえ", true, false, {Qt::Key_Y, Qt::Key_N}, true, kAttached.c_str(), 1},
        {"終了, いいえ, the plan キャンセル", true, true, {Qt::Key_N, Qt::Key_Escape}, false, kAttached.c_str(), 1},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string edit = std::string("edited, then ") + c.what + "\n";
        std::string once;
        ASSERT_NO_FATAL_FAILURE(StartAgainAndEdit("close" + std::to_string(++n), edit, once));
        if (c.changed) {
            ASSERT_NO_FATAL_FAILURE(Delete(In(plan_, L"フォルダ")));
        }
        Click(In(plan_, L"資料"));
        const std::vector<std::wstring> texts = Answering(
            [&] { ASSERT_TRUE(Trigger(c.exit ? frame::kIdAppExit : frame::kIdFileClose)); }, c.keys);
        ASSERT_GE(texts.size(), 1u);
        EXPECT_EQ(texts[0].rfind(kQuestionStart, 0), 0u) << Utf8FromWide(texts[0]);
        EXPECT_NE(texts[0].find(L"資料 / alpha.txt (plan)"), std::wstring::npos) << Utf8FromWide(texts[0]);
        EXPECT_EQ(Questions(texts), 1u);
        const bool open = c.exit ? !Frame()->IsClosed() : FileOf(plan_) != nullptr;
        EXPECT_EQ(open, !c.closed);
        if (c.exit && c.closed)
            Exit(); // the program's end as main() takes it
        EXPECT_EQ(StoredOnDisk(plan_), c.on_disk ? std::string(c.on_disk) : edit);
        EXPECT_EQ(EditsLeft(once, edit), c.edits_left);
        if (!c.closed) {
            // Still open with the edit: handed out again, 編集ファイル更新.
            CAttachmentListCtrl* list = nullptr;
            const std::string opened = Open(In(plan_, L"資料"), list);
            EXPECT_EQ(testsupport::ReadFile(opened), edit) << "handed out again";
            ASSERT_NE(list, nullptr);
            EXPECT_TRUE(OffersWriteBack(list, false)) << "編集ファイル更新 is offered";
        }
        if (c.closed && c.edits_left > 0) {
            // The plan opened again offers the edit kept.
            if (c.exit)
                Launch(plan_);
            else
                Answering([&] { frametest::DropFile(*Frame(), WidePath(plan_)); }, {});
            CAttachmentListCtrl* list = nullptr;
            const std::string opened = Open(In(plan_, L"資料"), list);
            EXPECT_EQ(testsupport::ReadFile(opened), edit) << "handed out again";
            ASSERT_NE(list, nullptr);
            EXPECT_TRUE(OffersWriteBack(list, false)) << "編集ファイル更新 is offered";
        }
        boxes_.clear();
    }
}

// The session ends (nobody answers): nothing is asked, the edit stays on
// disk past the program's end, and the next start offers it with its plan:
// the double click hands it out and 編集ファイル更新 stores it.
TEST_F(AttachmentEditStoryTest, TheEndOfTheSessionKeepsAnEditForTheNextStart)
{
    ASSERT_NO_FATAL_FAILURE(StartOnPlans("session"));
    const std::string edit = "edited before the session ended\n";
    const std::string handed = OpenAndEdit(In(plan_, L"資料"), edit);
    ASSERT_FALSE(handed.empty());
    int ended = 0;
    host_->EndSessionUnattended([&]() { ++ended; });
    ASSERT_TRUE(QTest::qWaitFor([&]() { return ended > 0; }, 10000));
    Exit();
    EXPECT_EQ(testsupport::ReadFile(handed), edit) << "kept past the end";

    Launch(plan_);
    CTask* papers = In(plan_, L"資料");
    ASSERT_NE(papers, nullptr);
    CAttachmentListCtrl* list = nullptr;
    const std::string opened = Open(papers, list);
    EXPECT_EQ(testsupport::ReadFile(opened), edit);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(OffersWriteBack(list, true));
    RunLoop(30);
    Save(papers);
    EXPECT_EQ(StoredOnDisk(plan_), edit);
}

// An edit stored with 編集ファイル更新 and then undone (Ctrl+Z) is in the
// working copy only: the plan saved without it (Ctrl+S) and closed (Ctrl+W)
// asks about it, and いいえ at the question leaves the plan as saved, the
// edit discarded by the user's word; はい stores it.
TEST_F(AttachmentEditStoryTest, AnUndoneWriteBackIsAskedAboutAtTheClose)
{
    struct Case {
        const char* what;
        Qt::Key answer;
        bool stored;
    };
    const Case cases[] = {
        {"いいえ", Qt::Key_N, false},
        {"はい", Qt::Key_Y, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (app_)
            Exit();
        ASSERT_NO_FATAL_FAILURE(StartOnPlans("undone" + std::to_string(++n)));
        const std::string edit = std::string("edited, stored, undone, then ") + c.what + "\n";
        ASSERT_FALSE(OpenAndEdit(In(plan_, L"資料"), edit).empty());
        CAttachmentListCtrl* list = AttachmentList();
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(OffersWriteBack(list, true));
        RunLoop(30);
        ASSERT_NO_FATAL_FAILURE(Save(In(plan_, L"資料")));
        ASSERT_EQ(StoredOnDisk(plan_), edit) << "stored";
        Click(In(plan_, L"資料"));
        QTest::keyClick(List(), Qt::Key_Z, Qt::ControlModifier);
        RunLoop(50);
        ASSERT_NO_FATAL_FAILURE(Save(In(plan_, L"資料")));
        ASSERT_EQ(StoredOnDisk(plan_), kAttached) << "the undo is saved";

        Click(In(plan_, L"資料"));
        const std::vector<std::wstring> texts =
            Answering([&] { ASSERT_TRUE(Trigger(frame::kIdFileClose)); }, {c.answer, Qt::Key_Y});
        EXPECT_EQ(Questions(texts), 1u) << "the edit is asked about";
        EXPECT_EQ(FileOf(plan_), nullptr);
        EXPECT_EQ(StoredOnDisk(plan_), c.stored ? edit : kAttached);
        boxes_.clear();
    }
}

// 資料's alpha.txt edited and stored with 編集ファイル更新, the plan not
// saved, and the other plan changed too. ファイル > 終了 with いいえ to the
// plan and キャンセル to the other stops the end: the plan still holds the
// edit as its attachment, not as an edit of the working copy. Ctrl+S then
// stores it and Ctrl+W names no working copy; Ctrl+W with いいえ to the
// plan, or the end going ahead with いいえ to both, keeps the edit for the
// plan's next open, which offers it, and names no working copy either.
TEST_F(AttachmentEditStoryTest, AnEndStoppedAfterThePlanWasDeclinedLeavesItsWriteBack)
{
    struct Case {
        const char* what;
        bool save;                 // Ctrl+S on the plan first
        bool exit;                 // ファイル > 終了 again, else Ctrl+W on the plan
        std::vector<Qt::Key> keys; // the answers to the plans' own questions
        bool stored;
    };
    const Case cases[] = {
        {"Ctrl+S, then Ctrl+W", true, false, {}, true},
        {"Ctrl+W, いいえ to the plan", false, false, {Qt::Key_N}, false},
        {"終了, いいえ to both plans", false, true, {Qt::Key_N, Qt::Key_N}, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string edit = std::string("stored, the end stopped, then ") + c.what + "\n";
        std::string once;
        ASSERT_NO_FATAL_FAILURE(StartAgainAndEdit("stopped" + std::to_string(++n), edit, once));
        CAttachmentListCtrl* list = AttachmentList();
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(OffersWriteBack(list, true));
        RunLoop(30);
        ASSERT_NO_FATAL_FAILURE(Delete(In(other_, L"受付")));
        Click(In(plan_, L"資料"));
        std::vector<std::wstring> texts =
            Answering([&] { ASSERT_TRUE(Trigger(frame::kIdAppExit)); }, {Qt::Key_N, Qt::Key_Escape});
        ASSERT_EQ(texts.size(), 2u) << "the plans' own questions";
        EXPECT_EQ(Questions(texts), 0u);
        ASSERT_FALSE(Frame()->IsClosed()) << "the end stopped";

        if (c.save) {
            ASSERT_NO_FATAL_FAILURE(Save(In(plan_, L"資料")));
        }
        Click(In(plan_, L"資料"));
        texts = Answering([&] { ASSERT_TRUE(Trigger(c.exit ? frame::kIdAppExit : frame::kIdFileClose)); }, c.keys);
        EXPECT_EQ(Questions(texts), 0u) << "the plan holds the edit: no working copy is named";
        EXPECT_EQ(texts.size(), c.keys.size());
        if (c.exit) {
            ASSERT_TRUE(Frame()->IsClosed());
            Exit();
        } else {
            EXPECT_EQ(FileOf(plan_), nullptr);
        }
        EXPECT_EQ(StoredOnDisk(plan_), c.stored ? edit : kAttached);
        EXPECT_EQ(EditsLeft(once, edit), c.stored ? 0u : 1u);
        if (!c.stored) {
            // The plan opened again offers the edit kept.
            if (c.exit)
                Launch(plan_);
            else
                Answering([&] { frametest::DropFile(*Frame(), WidePath(plan_)); }, {});
            const std::string opened = Open(In(plan_, L"資料"), list);
            EXPECT_EQ(testsupport::ReadFile(opened), edit) << "handed out again";
            ASSERT_NE(list, nullptr);
            EXPECT_TRUE(OffersWriteBack(list, false)) << "編集ファイル更新 is offered";
        }
        boxes_.clear();
    }
}

// 資料's alpha.txt edited, not stored, then 資料 dragged between folders
// once or many times (each drag gives it new ids); then the run ends:
// Ctrl+W with はい to the edit and いいえ to the plan, a kill, the end of
// the session. Opened again, the plan hands the edit out on 資料 and offers
// 編集ファイル更新.
TEST_F(AttachmentEditStoryTest, AnEditIsOfferedOnItsTaskAfterManyMovesAndAnEnd)
{
    enum Ending { CloseYesNo, Killed, SessionEnd };
    struct Move {
        const char* what;
        // Moves 資料 (its alpha.txt edited with `edit`); the file that holds
        // it then (`now`), the one whose saved version holds it (`saved`),
        // and the edit its copy holds.
        std::function<void(CTask* papers, std::string& edit)> move;
        bool in_other_now;
        bool in_other_saved;
    };
    struct End {
        const char* what;
        Ending ending;
    };
    const auto drags = [this](int count) {
        return [this, count](CTask* papers, std::string&) {
            for (int i = 0; i < count; ++i) {
                CTask* folder = In(plan_, i % 2 ? L"控え" : L"フォルダ");
                Drag(papers, folder);
                // A drag between folders makes the task anew: found again.
                papers = In(plan_, L"資料");
                ASSERT_NE(papers, nullptr);
                ASSERT_EQ(papers->parent, folder) << "drag " << i;
            }
        };
    };
    const Move moves[] = {
        {"dragged once", drags(1), false, false},
        {"dragged 4 times", drags(4), false, false},
        {"dragged 12 times", drags(12), false, false},
        {"cut into the other plan, stored and saved there, edited again, dragged",
         [this](CTask* papers, std::string& edit) {
             Click(papers);
             QTest::keyClick(List(), Qt::Key_X, Qt::ControlModifier);
             RunLoop(50);
             Click(FileOf(other_));
             QTest::keyClick(List(), Qt::Key_V, Qt::ControlModifier);
             RunLoop(50);
             CTask* pasted = In(other_, L"資料");
             ASSERT_NE(pasted, nullptr);
             CAttachmentListCtrl* list = nullptr;
             ASSERT_EQ(testsupport::ReadFile(Open(pasted, list)), edit);
             ASSERT_NE(list, nullptr);
             ASSERT_TRUE(OffersWriteBack(list, true));
             RunLoop(30);
             ASSERT_NO_FATAL_FAILURE(Save(pasted));
             ASSERT_EQ(StoredOnDisk(other_), edit);
             edit += "edited again\n";
             ASSERT_FALSE(OpenAndEdit(pasted, edit).empty());
             Drag(pasted, In(other_, L"受付"));
             // A drag between folders makes the task anew: found again.
             pasted = In(other_, L"資料");
             ASSERT_NE(pasted, nullptr);
             ASSERT_EQ(pasted->parent, In(other_, L"受付"));
         },
         true, true},
    };
    const End ends[] = {
        {"Ctrl+W: はい, the plan いいえ", CloseYesNo}, {"killed", Killed}, {"the session ended", SessionEnd}};
    int n = 0;
    for (const Move& m : moves) {
        for (const End& e : ends) {
            SCOPED_TRACE(std::string(m.what) + ", " + e.what);
            if (app_)
                Exit();
            ASSERT_NO_FATAL_FAILURE(StartOnPlans("moves" + std::to_string(++n)));
            std::string edit = std::string("EDIT, then ") + m.what + ", " + e.what + "\n";
            ASSERT_FALSE(OpenAndEdit(In(plan_, L"資料"), edit).empty());
            m.move(In(plan_, L"資料"), edit);
            if (HasFatalFailure())
                return;
            const std::string& now = m.in_other_now ? other_ : plan_;
            switch (e.ending) {
            case CloseYesNo: {
                Click(FileOf(now));
                const std::vector<std::wstring> texts =
                    Answering([&] { ASSERT_TRUE(Trigger(frame::kIdFileClose)); }, {Qt::Key_Y, Qt::Key_N});
                ASSERT_EQ(Questions(texts), 1u);
                ASSERT_EQ(FileOf(now), nullptr);
                Answering([&] { frametest::DropFile(*Frame(), WidePath(now)); }, {});
                break;
            }
            case Killed:
                Kill();
                Launch(plan_);
                break;
            case SessionEnd: {
                int ended = 0;
                host_->EndSessionUnattended([&]() { ++ended; });
                ASSERT_TRUE(QTest::qWaitFor([&]() { return ended > 0; }, 10000));
                Exit();
                Launch(plan_);
                break;
            }
            }
            if (FileOf(other_) == nullptr)
                Answering([&] { frametest::DropFile(*Frame(), WidePath(other_)); }, {});
            ASSERT_NE(FileOf(plan_), nullptr);
            ASSERT_NE(FileOf(other_), nullptr);
            const bool inOther = e.ending == SessionEnd ? m.in_other_now : m.in_other_saved;
            CTask* holder = In(inOther ? other_ : plan_, L"資料");
            ASSERT_NE(holder, nullptr);
            for (CTask* other : {In(inOther ? plan_ : other_, L"資料"), FindBelow(Doc()->GetRecycler(), L"資料")}) {
                if (other == nullptr)
                    continue;
                // A task in ごみ箱 shows once the bin's row is opened.
                if (List()->FindItem(other) < 0) {
                    Click(Doc()->GetRecycler());
                    QTest::keyClick(List(), Qt::Key_Right);
                    RunLoop(50);
                }
                CAttachmentListCtrl* list = nullptr;
                EXPECT_NE(testsupport::ReadFile(Open(other, list)), edit) << "not handed out elsewhere";
            }
            CAttachmentListCtrl* list = nullptr;
            EXPECT_EQ(testsupport::ReadFile(Open(holder, list)), edit) << "handed out again";
            ASSERT_NE(list, nullptr);
            EXPECT_TRUE(OffersWriteBack(list, false)) << "編集ファイル更新 is offered";
            boxes_.clear();
        }
    }
}

// ごみ箱 is emptied while a task in it holds an edit not stored, its plan
// saved without the task: the question names the edit with the emptying. はい keeps it as the file the
// user chooses and empties the bin, いいえ discards it and empties the bin,
// キャンセル leaves the bin and the edit as they were.
TEST_F(AttachmentEditStoryTest, EmptyingTheBinNamesAnEditOfItsTasks)
{
    struct Case {
        const char* what;
        Qt::Key answer;
        bool emptied;
        bool kept_as_file;
        size_t edits_left;
    };
    const Case cases[] = {
        {"はい", Qt::Key_Y, true, true, 0},
        {"いいえ", Qt::Key_N, true, false, 0},
        {"キャンセル", Qt::Key_Escape, false, false, 1},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string edit = std::string("edited, deleted, then ") + c.what + "\n";
        std::string once;
        ASSERT_NO_FATAL_FAILURE(StartAgainAndEdit("bin" + std::to_string(++n), edit, once));
        ASSERT_NO_FATAL_FAILURE(Delete(In(plan_, L"資料")));
        ASSERT_NO_FATAL_FAILURE(Save(FileOf(plan_)));
        const std::string kept = env_.tmp / ("kept" + std::to_string(n) + ".txt");
        Click(Doc()->GetRecycler());
        const std::vector<std::wstring> texts = Answering([&] { ASSERT_TRUE(Trigger(viewcmd::kEmptyRecycler)); },
                                                          {c.answer, Qt::Key_Return}, QString::fromStdString(kept));
        ASSERT_GE(texts.size(), 1u);
        EXPECT_EQ(texts[0].rfind(L"ごみ箱の中のタスクをすべて削除します。", 0), 0u) << Utf8FromWide(texts[0]);
        EXPECT_NE(texts[0].find(L"alpha.txt"), std::wstring::npos);
        EXPECT_EQ(Doc()->GetRecycler()->children.empty(), c.emptied);
        EXPECT_EQ(std::filesystem::exists(kept) ? testsupport::ReadFile(kept) : "<none>",
                  c.kept_as_file ? edit : "<none>");
        EXPECT_EQ(EditsLeft(once, edit), c.edits_left);
        boxes_.clear();
    }
}

// The same, the plan's deletion or cut not saved yet: the plan on disk
// still holds 資料, so the emptying asks only whether to empty the bin, and
// the edit waits for the plan. Ctrl+W with いいえ to the plan's changes, the
// plan opened again: 資料 offers the edit. The cut pasted back into the plan
// (Ctrl+V on フォルダ) is 資料 too, and offers it at once; so does 資料 as
// another program changed and saved it, which Ctrl+S merges back in.
TEST_F(AttachmentEditStoryTest, EmptyingTheBinBeforeThePlanIsSavedLeavesTheEditToThePlan)
{
    enum class Then { DeclinedAndOpened, PastedBack, TheirChangeMerged };
    const struct {
        const char* what;
        bool cut; // Ctrl+X, else Delete
        Then then;
    } cases[] = {
        {"deleted, the plan declined and opened again", false, Then::DeclinedAndOpened},
        {"cut, pasted back into the plan", true, Then::PastedBack},
        {"deleted, another program's change of it merged back in", false, Then::TheirChangeMerged},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string edit = std::string("edited, the bin emptied before the plan was saved: ") + c.what + "\n";
        std::string once;
        ASSERT_NO_FATAL_FAILURE(StartAgainAndEdit("binunsaved" + std::to_string(++n), edit, once));
        if (c.cut) {
            Click(In(plan_, L"資料"));
            QTest::keyClick(List(), Qt::Key_X, Qt::ControlModifier);
            RunLoop(50);
            ASSERT_TRUE(Doc()->IsInRecycler(FindBelow(Doc()->GetRecycler(), L"資料")));
        } else {
            ASSERT_NO_FATAL_FAILURE(Delete(In(plan_, L"資料")));
        }
        Click(Doc()->GetRecycler());
        std::vector<std::wstring> texts =
            Answering([&] { ASSERT_TRUE(Trigger(viewcmd::kEmptyRecycler)); }, {Qt::Key_Y, Qt::Key_Return});
        ASSERT_GE(texts.size(), 1u);
        EXPECT_EQ(texts[0].find(L"alpha.txt"), std::wstring::npos) << Utf8FromWide(texts[0]);
        EXPECT_TRUE(Doc()->GetRecycler()->children.empty());
        EXPECT_EQ(EditsLeft(once, edit), 1u);

        if (c.then == Then::PastedBack) {
            // The window active again, as the desktop makes it once the
            // boxes have gone.
            Frame()->activateWindow();
            RunLoop(30);
            Click(In(plan_, L"フォルダ"));
            QTest::keyClick(List(), Qt::Key_V, Qt::ControlModifier);
            RunLoop(50);
        } else if (c.then == Then::TheirChangeMerged) {
            CTaskFile theirs;
            ASSERT_TRUE(testsupport::ReadTaskFile(WidePath(plan_), theirs));
            CTask* papers = FindBelow(theirs.root.get(), L"資料");
            ASSERT_NE(papers, nullptr);
            // (Its change comes a little after the deletion: the merge keeps
            // the later of the two.)
            RunLoop(2100);
            papers->comment = L"another program's note";
            papers->Touch();
            ASSERT_TRUE(testsupport::WriteTaskTree(WidePath(plan_), theirs.root, theirs.file_info));
            Frame()->activateWindow();
            RunLoop(30);
            ASSERT_NO_FATAL_FAILURE(Save(FileOf(plan_)));
            ASSERT_NE(In(plan_, L"資料"), nullptr) << "the merge kept the other program's change";
        } else {
            Click(FileOf(plan_));
            texts = Answering([&] { ASSERT_TRUE(Trigger(frame::kIdFileClose)); }, {Qt::Key_N});
            EXPECT_EQ(Questions(texts), 0u);
            ASSERT_EQ(FileOf(plan_), nullptr);
            frametest::DropFile(*Frame(), WidePath(plan_));
            RunLoop(100);
        }
        CTask* papers = In(plan_, L"資料");
        ASSERT_NE(papers, nullptr);
        CAttachmentListCtrl* list = nullptr;
        EXPECT_EQ(testsupport::ReadFile(Open(papers, list)), edit) << "the edit is handed out";
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(OffersWriteBack(list, false)) << "編集ファイル更新 is offered";
        boxes_.clear();
    }
}

// The plan closed with its edit kept (はい to the copy, いいえ to the plan),
// the program ended, and another program's save then takes 資料 out of the
// plan: the next start, the plan not opened, names the edit once the window
// is up, and nothing is deleted unasked.
TEST_F(AttachmentEditStoryTest, TheStartNamesAKeptEditWhoseClosedPlanLostItsTask)
{
    ASSERT_NO_FATAL_FAILURE(StartOnPlans("closedgone"));
    const std::string once = WorkingCopyFolder();
    const std::string edit = "edited and kept, then its task taken away by another program\n";
    ASSERT_FALSE(OpenAndEdit(In(plan_, L"資料"), edit).empty());
    Click(In(plan_, L"資料"));
    Answering([&] { ASSERT_TRUE(Trigger(frame::kIdFileClose)); }, {Qt::Key_Y, Qt::Key_N});
    ASSERT_EQ(FileOf(plan_), nullptr);
    Exit();
    ASSERT_EQ(EditsLeft(once, edit), 1u);

    CTaskFile theirs;
    ASSERT_TRUE(testsupport::ReadTaskFile(WidePath(plan_), theirs));
    CTask* papers = FindBelow(theirs.root.get(), L"資料");
    ASSERT_NE(papers, nullptr);
    ASSERT_TRUE(CTask::RemoveChild(papers, papers->parent));
    ASSERT_TRUE(testsupport::WriteTaskTree(WidePath(plan_), theirs.root, theirs.file_info));

    EXPECT_EQ(LaunchCountingNamed(other_, "alpha.txt"), 1)
        << (boxes_.empty() ? std::string("no box") : boxes_.front());
    EXPECT_EQ(FileOf(plan_), nullptr) << "the plan is not opened";
    EXPECT_EQ(EditsLeft(once, edit), 1u) << "closed unanswered: kept";
}

// The start finds a working copy's folder that no record names (its index
// was lost, or an earlier version died between the copy and its record):
// once the window is up, one box names its file, and asks what becomes of
// it; nothing is deleted unasked.
TEST_F(AttachmentEditStoryTest, TheStartNamesAnEditNoRecordNames)
{
    ASSERT_NO_FATAL_FAILURE(StartOnPlans("unnamed"));
    const std::string once = WorkingCopyFolder();
    Exit();
    std::filesystem::create_directories(once + "wc-abcdefghijklmnop");
    testsupport::WriteFile(once + "wc-abcdefghijklmnop/beta.txt", "an edit nobody can tell\n");
    EXPECT_EQ(LaunchCountingNamed(plan_, "beta.txt"), 1)
        << (boxes_.empty() ? std::string("no box") : boxes_.front());
    EXPECT_EQ(testsupport::ReadFile(once + "wc-abcdefghijklmnop/beta.txt"), "an edit nobody can tell\n")
        << "closed unanswered: kept";
}

// An edit left for the plan's next open (the program killed) whose plan
// another user then deletes, or moves away: the next start names it once
// the window is up, in the box that asks what becomes of it; nothing is
// deleted unasked.
TEST_F(AttachmentEditStoryTest, TheStartNamesAnEditWhosePlanIsGone)
{
    const bool moved[] = {false, true};
    int n = 0;
    for (const bool move : moved) {
        SCOPED_TRACE(move ? "moved away" : "deleted");
        const std::string edit = std::string("alpha edited, then the plan ") + (move ? "moved\n" : "deleted\n");
        std::string once;
        ASSERT_NO_FATAL_FAILURE(StartAgainAndEdit("gone" + std::to_string(++n), edit, once));
        Kill();
        if (move)
            std::filesystem::rename(plan_, env_.tmp / ("gone" + std::to_string(n) + "/moved.xhc5"));
        else
            std::filesystem::remove(plan_);
        EXPECT_EQ(LaunchCountingNamed(other_, "alpha.txt"), 1)
        << (boxes_.empty() ? std::string("no box") : boxes_.front());
        EXPECT_EQ(EditsLeft(once, edit), 1u) << "closed unanswered: kept";
    }
}

// Another program deletes alpha.txt from 資料 (the task stays) and saves:
// after this program was killed with an edit of alpha.txt not stored, or
// while it runs (Ctrl+S merges the deletion in). No task offers the edit
// any more: a box names it once, when the start opens the plan or after
// the save, and Ctrl+W no longer asks to store it.
TEST_F(AttachmentEditStoryTest, AnEditWhoseAttachmentAnotherProgramDeletedIsNamed)
{
    const bool killed[] = {true, false};
    int n = 0;
    for (const bool kill : killed) {
        SCOPED_TRACE(kill ? "killed, then deleted" : "deleted, merged");
        const std::string edit = std::string("alpha edited, then ") + (kill ? "killed\n" : "merged\n");
        std::string once;
        ASSERT_NO_FATAL_FAILURE(StartAgainAndEdit("stripped" + std::to_string(++n), edit, once));
        if (kill)
            Kill();
        const pid_t other =
            testsupport::StartSaveWorker({"detach", plan_, env_.tmp / ("other" + std::to_string(n)), "資料"});
        ASSERT_GT(other, 0);
        ASSERT_EQ(testsupport::WaitForExit(other), 0);
        ASSERT_EQ(StoredOnDisk(plan_), "<none>");
        std::vector<std::wstring> texts;
        if (kill) {
            boxes_.clear();
            Launch(plan_);
            RunLoop(500);
            for (const std::string& text : boxes_)
                texts.push_back(WidePath(text));
        } else {
            CTask* papers = In(plan_, L"資料");
            texts = Answering([&] { ASSERT_NO_FATAL_FAILURE(Save(papers)); }, {Qt::Key_Escape});
            ASSERT_TRUE(papers->attachments.empty()) << "the save merged the deletion in";
        }
        const auto named = std::count_if(texts.begin(), texts.end(), [](const std::wstring& text) {
            return text.find(L"保存先のタスクが見つかりません") != std::wstring::npos &&
                   text.find(L"alpha.txt") != std::wstring::npos;
        });
        EXPECT_EQ(named, 1) << (texts.empty() ? std::string("no box") : Utf8FromWide(texts.front()));
        EXPECT_EQ(EditsLeft(once, edit), 1u) << "closed unanswered: kept";
        ASSERT_NE(FileOf(plan_), nullptr);
        Click(FileOf(plan_));
        const std::vector<std::wstring> closing =
            Answering([&] { ASSERT_TRUE(Trigger(frame::kIdFileClose)); }, {Qt::Key_N, Qt::Key_N});
        EXPECT_EQ(Questions(closing), 0u) << "no edit of the plan's to store";
        EXPECT_EQ(FileOf(plan_), nullptr);
        boxes_.clear();
    }
}

// Two programs on one plan. This one stored an edit of alpha.txt and saved
// it, so that its working copy holds the stored bytes; the other program
// stores its own version of alpha.txt and saves; Ctrl+S here merges it in.
// With the watchdog on ([File] AutoUpdateAttachmentFile=true) its passes
// write nothing back over it; Ctrl+W names no working copy. The other
// program's version stays, in the window and in the plan on disk.
TEST_F(AttachmentEditStoryTest, AnotherProgramsNewerVersionIsNotWrittenOver)
{
    struct Case {
        const char* what;
        bool watched;
    };
    const Case cases[] = {{"the watchdog on", true}, {"the watchdog off", false}};
    const std::string theirs = "alpha as the other program stored it\n";
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (app_)
            Exit();
        ASSERT_NO_FATAL_FAILURE(StartOnPlans("newer" + std::to_string(++n)));
        GetVornApp()->GetProfile().Set(keys::FileAutoUpdateAttachmentFile, c.watched);
        CTask* papers = In(plan_, L"資料");
        const std::string mine = "alpha as stored here\n";
        ASSERT_FALSE(OpenAndEdit(papers, mine).empty());
        const auto holds = [&](const std::string& bytes) {
            std::wstring path;
            return VornApp::GetAttachmentPathAt(path, papers, 0) && testsupport::ReadFile(NativePath(path)) == bytes;
        };
        if (c.watched) {
            Doc()->ReqAttachmentWachdog();
            for (int waited = 0; waited < 10000 && !holds(mine); waited += 100)
                RunLoop(100);
        } else {
            CAttachmentListCtrl* list = AttachmentList();
            ASSERT_NE(list, nullptr);
            ASSERT_TRUE(OffersWriteBack(list, true));
            RunLoop(30);
        }
        ASSERT_TRUE(holds(mine));
        ASSERT_NO_FATAL_FAILURE(Save(papers));
        ASSERT_EQ(StoredOnDisk(plan_), mine);

        const pid_t other = testsupport::StartSaveWorker(
            {"attachment", plan_, env_.tmp / ("other" + std::to_string(n)), "資料", theirs});
        ASSERT_GT(other, 0);
        ASSERT_EQ(testsupport::WaitForExit(other), 0);
        ASSERT_EQ(StoredOnDisk(plan_), theirs);
        ASSERT_NO_FATAL_FAILURE(Save(papers));
        ASSERT_TRUE(holds(theirs)) << "the save merged the other version in";
        if (c.watched) {
            for (int pass = 0; pass < 3; ++pass) {
                Doc()->ReqAttachmentWachdog();
                RunLoop(700);
            }
        }
        EXPECT_TRUE(holds(theirs)) << "nothing written over it";
        Click(papers);
        const std::vector<std::wstring> texts =
            Answering([&] { ASSERT_TRUE(Trigger(frame::kIdFileClose)); }, {Qt::Key_N, Qt::Key_N});
        EXPECT_EQ(Questions(texts), 0u) << "no edit of this program's to name";
        EXPECT_EQ(FileOf(plan_), nullptr);
        EXPECT_EQ(StoredOnDisk(plan_), theirs);
        boxes_.clear();
    }
}
