// Attachments that must not get lost in the running program: the
// optimisation after an unsaved deletion and a close without saving, a task
// dragged back out of ごみ箱 (in the same run and after a restart), and a
// task cut from one plan and pasted into another, or copied from a plan that
// closed before the paste. Each time a double click opens the attachment
// with its bytes, also after the plans were saved and optimised.
#define VORN_INSTANCE_WORKER ""
#include "tests/frame/PlanStorySupport.h"

#include "tests/frame/FrameTestSupport.h"
#include "tests/support/UrlHandlerSupport.h"

#include "panes/AttachmentCommands.h"
#include "panes/AttachmentListCtrl.h"
#include "shell/frame/MainFrame.h"

#include "document/VornDoc.h"
#include "foundation/base/Guid.h"
#include "foundation/io/Paths.h"
#include "model/AttachmentInfo.h"

#include <QApplication>
#include <QDockWidget>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTabBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

const std::wstring kOptimizeQuestion = L"使用されていない添付ファイルデータを削除します。\n"
                                       L"ごみ箱のタスクや元に戻せる操作が使うデータは残ります。\n"
                                       L"同じ添付ファイルフォルダを使う他のタスクファイルが使うデータも残ります。\n"
                                       L"削除したデータは元に戻せません。";
constexpr int kEmptyRecycler = 32779;

class AttachmentKeepingStoryTest : public frametest::PlanStoryTest {
protected:
    // Clicks the task's row, shows its 添付 page and double-clicks every
    // attachment there: each opens on the desktop with its bytes, and no box
    // comes.
    void ExpectOpens(CTask* task, const std::map<std::string, std::string>& files)
    {
        ASSERT_NE(task, nullptr);
        testsupport::RecordingUrlHandler desktop({QStringLiteral("file")});
        const size_t boxes = boxes_.size();
        Click(task);
        CAttachmentListCtrl* list = AttachmentList();
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->topLevelItemCount(), static_cast<int>(files.size())) << Utf8FromWide(task->name);
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            EXPECT_FALSE(list->ShowsMissingIcon(row)) << row;
            DoubleClickAttachment(list, row);
        }
        EXPECT_EQ(boxes_.size(), boxes) << boxes_.back();
        ASSERT_EQ(desktop.opened.size(), files.size());
        for (const QUrl& url : desktop.opened) {
            const std::string path = url.toLocalFile().toStdString();
            const std::string name = std::filesystem::path(path).filename().string();
            ASSERT_TRUE(files.count(name)) << path;
            EXPECT_EQ(testsupport::ReadFile(path), files.at(name)) << name;
        }
    }
    // Clicks the task's row and shows its 添付 page: it lists `count`
    // attachments, each with its file's icon once the page has looked at
    // the store, none as missing.
    void ExpectListedPresent(CTask* task, int count)
    {
        ASSERT_NE(task, nullptr);
        Click(task);
        CAttachmentListCtrl* list = AttachmentList();
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->topLevelItemCount(), count);
        for (int row = 0; row < count; ++row) {
            for (int waited = 0; waited < 10000 && list->ShowsPendingIcon(row); waited += 50)
                RunLoop(50);
            EXPECT_FALSE(list->ShowsPendingIcon(row)) << row;
            EXPECT_FALSE(list->ShowsMissingIcon(row)) << row;
        }
    }
    // ツール > 最適化 with the task's row clicked, answered OK: the question
    // says that the removal is final, then the optimisation is done.
    void Optimize(CTask* task)
    {
        Click(task);
        const std::vector<std::wstring> texts =
            Answering([&] { ASSERT_TRUE(Trigger(frame::kIdOptimize)); }, {Qt::Key_Return, Qt::Key_Return});
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[0], kOptimizeQuestion);
        EXPECT_EQ(texts[1], L"最適化を完了しました。");
    }
    // The program started on the plan with the tasks 資料 and 予定.
    void StartOnPlan()
    {
        TaskPtr plan = NewPlan();
        MakeTask(plan.get(), L"資料");
        MakeTask(plan.get(), L"予定");
        StartOn(plan);
    }
    // The files attached to 資料 and its plan saved.
    void AttachAndSave(const std::map<std::string, std::string>& files)
    {
        AttachFiles(Find(L"資料"), files);
        Save(Find(L"資料"));
    }
    // The program closed as the user closes it, and started again on the
    // same settings and plan.
    void Restart()
    {
        Frame()->close();
        RunLoop(100);
        Exit();
        Launch(plan_);
        ASSERT_NE(PlanFile(), nullptr);
        List()->setFocus();
        RunLoop(30);
    }

    // An attachment of the task as it lies in the store at `store`: its
    // record, and its bytes at <store>/<id>/<name>.
    static void StoreAttachment(CTask* task, const std::string& store, const std::string& name,
                                const std::string& bytes)
    {
        AttachmentInfo record;
        record.InitNew();
        record.name = WidePath(name);
        record.size = static_cast<uint32_t>(bytes.size());
        record.fc = record.fm = DateValue(45000.5);
        task->AddAttachment(record);
        const std::string folder = store + "/" + NativePath(GuidToWString(record.id));
        std::filesystem::create_directories(folder);
        testsupport::WriteFile(folder + "/" + name, bytes);
    }

    void DragBackOutOfTheBin(bool restart);
    void PasteIntoAnotherPlan(bool cut);
};

} // namespace

// 資料 with its attachment saved, then deleted without saving; ツール >
// 最適化 asks, says the removal is final, and keeps 元に戻す. The plan closed
// with いいえ and opened again: the attachment opens.
TEST_F(AttachmentKeepingStoryTest, OptimisationAfterAnUnsavedDeletionKeepsTheAttachment)
{
    StartOnPlan();
    const std::map<std::string, std::string> files{{"report.txt", "the report"}};
    AttachAndSave(files);
    Delete(Find(L"資料"));

    Optimize(Find(L"予定"));
    Frame()->RefreshCommands();
    EXPECT_TRUE(Frame()->Action(frame::kIdUndo)->isEnabled()) << "the deletion can still be undone";

    Click(Find(L"予定"));
    const std::vector<std::wstring> texts =
        Answering([&] { ASSERT_TRUE(Trigger(frame::kIdFileClose)); }, {Qt::Key_N});
    ASSERT_EQ(texts.size(), 1u);
    ASSERT_EQ(PlanFile(), nullptr) << "いいえ closed the plan unsaved";

    frametest::DropFile(*Frame(), WidePath(plan_));
    RunLoop(100);
    ASSERT_NE(PlanFile(), nullptr);
    ExpectOpens(Find(L"資料"), files);
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

// 資料 deleted and the deletion saved, then dragged from ごみ箱 back onto
// the plan's row (after a restart when asked): the attachment comes back,
// opens, and still opens after 上書き保存 and 最適化.
void AttachmentKeepingStoryTest::DragBackOutOfTheBin(bool restart)
{
    {
        StartOnPlan();
        const std::map<std::string, std::string> files{{"figures.csv", "1,2,3"}};
        AttachAndSave(files);
        CTask* deleted = Find(L"資料");
        Delete(deleted);
        Save(Find(L"予定"));
        if (restart) {
            Restart();
            CTask* bin = Doc()->GetRecycler();
            ASSERT_NE(bin, nullptr);
            deleted = FindBelow(bin, L"資料");
            ASSERT_NE(deleted, nullptr);
        }

        // ごみ箱 opened with → and its task dragged onto the plan's row.
        CTask* bin = Doc()->GetRecycler();
        Click(bin);
        QTest::keyClick(List(), Qt::Key_Right);
        RunLoop(30);
        ASSERT_GE(List()->FindItem(deleted), 0);
        RunLoop(QApplication::doubleClickInterval() + 50);
        QTest::mousePress(List()->viewport(), Qt::LeftButton, Qt::NoModifier, NamePoint(deleted));
        RunLoop(20);
        const QRect fileRow = List()->ItemRect(List()->FindItem(PlanFile()));
        const QPoint onFile{CVornListCtrl::LabelLeft(PlanFile()) + 12, fileRow.center().y()};
        QTest::mouseMove(List()->viewport(), onFile);
        RunLoop(20);
        QTest::mouseRelease(List()->viewport(), Qt::LeftButton, Qt::NoModifier, onFile);
        RunLoop(50);
        ASSERT_EQ(deleted->parent, PlanFile());

        ExpectOpens(deleted, files);
        Save(deleted);
        Optimize(Find(L"予定"));
        ExpectOpens(deleted, files);
        EXPECT_TRUE(boxes_.empty()) << boxes_.front();
    }
}

TEST_F(AttachmentKeepingStoryTest, ATaskDraggedOutOfTheBinBringsItsAttachment) { DragBackOutOfTheBin(false); }

TEST_F(AttachmentKeepingStoryTest, ATaskDraggedOutOfTheBinAfterARestartBringsItsAttachment)
{
    DragBackOutOfTheBin(true);
}

// 資料 with two attachments cut (Ctrl+X) from plan and pasted (Ctrl+V) into
// other in another folder, or copied (Ctrl+C) and pasted after plan closed:
// both attachments open in the pasted task, also after both plans were
// saved and optimised.
void AttachmentKeepingStoryTest::PasteIntoAnotherPlan(bool cut)
{
    {
        StartOnPlan();
        const std::string otherPath = env_.tmp / "elsewhere/other.xhc5";
        std::filesystem::create_directories(env_.tmp / "elsewhere");
        TaskPtr other = NewPlan();
        MakeTask(other.get(), L"受付");
        ASSERT_TRUE(WritePlan(otherPath, other));
        frametest::DropFile(*Frame(), WidePath(otherPath));
        RunLoop(100);
        CTask* otherFile = FileOf(otherPath);
        ASSERT_NE(otherFile, nullptr);

        const std::map<std::string, std::string> files{{"a.txt", "first"}, {"b.txt", "second"}};
        AttachAndSave(files);
        Click(Find(L"資料"));
        QTest::keyClick(List(), cut ? Qt::Key_X : Qt::Key_C, Qt::ControlModifier);
        RunLoop(50);
        if (cut) {
            ASSERT_EQ(Find(L"資料"), nullptr) << "the cut took it away";
        } else {
            Click(Find(L"予定"));
            ASSERT_TRUE(Trigger(frame::kIdFileClose));
            ASSERT_EQ(FileOf(plan_), nullptr);
        }
        Click(FindBelow(otherFile, L"受付"));
        QTest::keyClick(List(), Qt::Key_V, Qt::ControlModifier);
        RunLoop(50);
        CTask* pasted = FindBelow(otherFile, L"資料");
        ASSERT_NE(pasted, nullptr);
        ExpectOpens(pasted, files);

        Save(pasted);
        Optimize(FindBelow(otherFile, L"受付"));
        if (cut) {
            Save(Find(L"予定"));
            Optimize(Find(L"予定"));
        }
        ExpectOpens(pasted, files);
        EXPECT_TRUE(boxes_.empty()) << boxes_.front();
    }
}

TEST_F(AttachmentKeepingStoryTest, ATaskCutIntoAnotherPlanBringsItsAttachments) { PasteIntoAnotherPlan(true); }

TEST_F(AttachmentKeepingStoryTest, ATaskCopiedFromAPlanClosedBeforeThePasteBringsItsAttachments)
{
    PasteIntoAnotherPlan(false);
}

// docs/plan.xhc, a plan of the old format, with two attachments in
// docs/plan(attachment)/: 名前を付けて保存 converts it into docs/plan.xhc5
// beside it, which uses the same folder. There 資料 is deleted, the plan
// saved and ごみ箱 emptied; ツール > 最適化 > OK names plan.xhc, whose
// attachments stay, and plan.xhc, opened again (read-only), lists both as
// present.
TEST_F(AttachmentKeepingStoryTest, OptimisationAfterAConversionKeepsTheOldPlansAttachments)
{
    Install();
    const std::string docs = env_.tmp / "docs";
    const std::string old = docs + "/plan.xhc";
    const std::string converted = docs + "/plan.xhc5";
    const std::string store = docs + "/plan(attachment)";
    const std::map<std::string, std::string> files{{"a.txt", "first"}, {"b.txt", "second"}};
    {
        TaskPtr plan = NewPlan();
        CTask* papers = MakeTask(plan.get(), L"資料");
        MakeTask(plan.get(), L"予定");
        for (const auto& [name, bytes] : files)
            StoreAttachment(papers, store, name, bytes);
        std::filesystem::create_directories(docs);
        ASSERT_TRUE(WritePlan(old, plan));
    }
    Launch(old);
    ASSERT_NE(FileOf(old), nullptr);
    List()->setFocus();
    boxes_.clear();

    Click(Find(L"予定"));
    const std::vector<std::wstring> saveAs =
        Answering([&] { ASSERT_TRUE(Trigger(frame::kIdFileSaveAs)); }, {}, QString::fromStdString(converted));
    EXPECT_TRUE(saveAs.empty()) << Utf8FromWide(saveAs.front());
    ASSERT_NE(FileOf(converted), nullptr);
    ASSERT_EQ(FileOf(old), nullptr);
    Delete(Find(L"資料"));
    Save(Find(L"予定"));
    const std::vector<std::wstring> emptied =
        Answering([&] { ASSERT_TRUE(Trigger(kEmptyRecycler)); }, {Qt::Key_Y, Qt::Key_Return});
    ASSERT_EQ(emptied.size(), 2u);

    Click(Find(L"予定"));
    const std::vector<std::wstring> texts =
        Answering([&] { ASSERT_TRUE(Trigger(frame::kIdOptimize)); }, {Qt::Key_Return, Qt::Key_Return});
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], kOptimizeQuestion);
    EXPECT_EQ(texts[1], L"最適化を完了しました。\n\n同じ添付ファイルフォルダを使う次のファイルの添付ファイルデータは残し"
                        L"ました。\n  plan.xhc");
    size_t stored = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(store))
        stored += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(stored, files.size());

    frametest::DropFile(*Frame(), WidePath(old));
    RunLoop(100);
    ASSERT_NE(FileOf(old), nullptr);
    ExpectListedPresent(FindBelow(FileOf(old), L"資料"), 2);
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

// 資料 with its attachment saved, deleted and the deletion saved: clicked in
// ごみ箱 (also after a restart), its 添付 page lists the attachment with its
// file's icon, not as missing, for the stored file is still there in the
// store of the plan it came from.
TEST_F(AttachmentKeepingStoryTest, ATaskInTheBinListsItsAttachmentAsPresent)
{
    StartOnPlan();
    AttachAndSave({{"figures.csv", "1,2,3"}});
    Delete(Find(L"資料"));
    Save(Find(L"予定"));
    for (const bool restart : {false, true}) {
        SCOPED_TRACE(restart ? "after a restart" : "in the same run");
        if (restart)
            Restart();
        CTask* bin = Doc()->GetRecycler();
        ASSERT_NE(bin, nullptr);
        CTask* deleted = FindBelow(bin, L"資料");
        ASSERT_NE(deleted, nullptr);
        Click(bin);
        if (List()->FindItem(deleted) < 0) {
            QTest::keyClick(List(), Qt::Key_Right);
            RunLoop(30);
        }
        RunLoop(QApplication::doubleClickInterval() + 50);
        ExpectListedPresent(deleted, 1);
    }
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}
