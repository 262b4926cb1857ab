// A plan another program has open too: the user renames a task in the
// window, the other program changes the plan and saves it meanwhile, and the
// user saves with Ctrl+S. The save keeps the newer version of each task; when
// both changed the same task, the window then names it and says whose
// version was kept. A task only the other program changed gives no word.
#define VORN_INSTANCE_WORKER ""
#include "tests/frame/PlanStorySupport.h"

#include "document/VornDoc.h"
#include "foundation/app/VornApp.h"
#include "foundation/text/TextHelpers.h"
#include "model/TaskFile.h"
#include "model/UserNameList.h"
#include "shell/frame/FrameCommands.h"
#include "tests/document/SaveWorkerSupport.h"
#include "view/DlgEditValuePopup.h"

#include <QApplication>
#include <QLineEdit>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

class SharedPlanStoryTest : public frametest::PlanStoryTest {
protected:
    // The other program renames the task of the plan on disk and saves it;
    // its change is stamped `offsetSeconds` from now.
    void RenameOnDisk(const std::wstring& task, const std::wstring& name, int offsetSeconds)
    {
        ChangeOnDisk(task, [&name](CTask& found) { found.name = name; }, offsetSeconds);
    }
    // The other program changes the task of the plan on disk and saves it;
    // its change is stamped `offsetSeconds` from now.
    void ChangeOnDisk(const std::wstring& task, const std::function<void(CTask&)>& change, int offsetSeconds)
    {
        const std::wstring path = WidePath(plan_);
        VornApp::FileHandle handle = VornApp::CreateFileRetry(VornApp::kOpenExisting, VornApp::kFileAttributeNormal,
                                                              path, VornApp::kGenericRead | VornApp::kGenericWrite, false);
        ASSERT_TRUE(handle);
        CTaskFile theirs;
        ASSERT_TRUE(theirs.Load(path.c_str(), handle));
        CTask* found = FindBelow(theirs.root.get(), task);
        ASSERT_NE(found, nullptr);
        change(*found);
        found->Touch();
        found->mt = found->mt + offsetSeconds / 86400.0;
        ASSERT_TRUE(theirs.Save(handle, false, path.c_str()));
    }
    // F2 on the task's row, the new name entered, Enter.
    void RenameInTheWindow(const std::wstring& task, const std::wstring& name)
    {
        Click(Find(task));
        QTest::keyClick(List(), Qt::Key_F2);
        RunLoop(50);
        auto* line = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(line, nullptr);
        // Japanese comes through the input method, not as key presses.
        line->setText(QString::fromStdWString(name));
        QTest::keyClick(line, Qt::Key_Return);
        RunLoop(50);
        ASSERT_NE(Find(name), nullptr);
    }
};

TEST_F(SharedPlanStoryTest, CtrlSNamesATaskBothChangedAndWhoseVersionWasKept)
{
    struct Case {
        const char* name;
        const wchar_t* theirTask;
        const wchar_t* theirName;
        int theirOffset; // seconds from the moment of the other's save
        const wchar_t* shown[2]; // the names the window shows afterwards
        const wchar_t* told;     // the word's line, or null for no word
    };
    const Case cases[] = {
        {"the other renamed it later", L"保険証の更新", L"保険証の更新（B）", 60, {L"保険証の更新（B）", L"会議資料"},
         L"・保険証の更新（B）：ほかの場所の変更を残しました"},
        {"the other renamed it earlier", L"保険証の更新", L"保険証の更新（B）", -60, {L"保険証の更新（A）", L"会議資料"},
         L"・保険証の更新（A）：こちらの変更を残しました"},
        {"the other renamed another task", L"会議資料", L"会議資料（B）", 60, {L"保険証の更新（A）", L"会議資料（B）"},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TaskPtr plan = NewPlan();
        MakeTask(plan.get(), L"保険証の更新");
        MakeTask(plan.get(), L"会議資料");
        plan->EnsureIdentity(); // both programs know the tasks by their ids
        StartOn(plan);

        ASSERT_NO_FATAL_FAILURE(RenameOnDisk(c.theirTask, c.theirName, c.theirOffset));
        ASSERT_NO_FATAL_FAILURE(RenameInTheWindow(L"保険証の更新", L"保険証の更新（A）"));
        boxes_.clear();
        QTest::keyClick(List(), Qt::Key_S, Qt::ControlModifier);
        RunLoop(200);

        for (const wchar_t* shown : c.shown)
            EXPECT_NE(Find(shown), nullptr) << Utf8FromWide(shown);
        if (c.told == nullptr) {
            EXPECT_TRUE(boxes_.empty()) << (boxes_.empty() ? "" : boxes_[0]);
        } else {
            ASSERT_EQ(boxes_.size(), 1u);
            const QString text = QString::fromStdString(boxes_[0]);
            EXPECT_TRUE(text.contains(QString::fromWCharArray(c.told))) << boxes_[0];
            EXPECT_TRUE(text.contains(QString::fromStdString(plan_))) << boxes_[0];
        }
        // Told once: the next save says nothing.
        boxes_.clear();
        QTest::keyClick(List(), Qt::Key_S, Qt::ControlModifier);
        RunLoop(100);
        EXPECT_TRUE(boxes_.empty()) << (boxes_.empty() ? "" : boxes_[0]);
        Exit();
    }
}

// The other program (its user B) took the user's rename with its save,
// restricted the task's editing to B and saved; the user renames another
// task and saves, the merge bringing B's restriction, and is told once that
// the steps over that task went. Ctrl+Z then takes back the user's own
// other rename alone, and a second Ctrl+Z nothing: the restricted task
// keeps its name and B's restriction, F2 on it stays refused, and Ctrl+S
// writes it so into the shared file.
TEST_F(SharedPlanStoryTest, CtrlZAfterTheMergingSaveLeavesTheOtherUsersRestriction)
{
    TaskPtr plan = NewPlan();
    MakeTask(plan.get(), L"資料の印刷A");
    MakeTask(plan.get(), L"会議室の予約B");
    plan->EnsureIdentity();
    StartOn(plan);

    ASSERT_NO_FATAL_FAILURE(RenameInTheWindow(L"資料の印刷A", L"資料X"));
    QTest::keyClick(List(), Qt::Key_S, Qt::ControlModifier);
    RunLoop(100);
    ASSERT_NO_FATAL_FAILURE(ChangeOnDisk(
        L"資料X",
        [](CTask& task) {
            task.owners.owner_mode = kOwnerRestrictEdit;
            task.owners.names = {InternString(L"B")};
        },
        60));
    ASSERT_NO_FATAL_FAILURE(RenameInTheWindow(L"会議室の予約B", L"会議室X"));
    boxes_.clear();
    QTest::keyClick(List(), Qt::Key_S, Qt::ControlModifier);
    RunLoop(200);
    CTask* restricted = Find(L"資料X");
    ASSERT_NE(restricted, nullptr);
    ASSERT_TRUE(Doc()->IsTaskRestricted(restricted)) << "the merge brought B's restriction";
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_TRUE(QString::fromStdString(boxes_[0]).contains(QStringLiteral("元に戻す・やり直しができなくなりました")))
        << boxes_[0];
    EXPECT_FALSE(Frame()->windowTitle().contains(QStringLiteral(" * "))) << Frame()->windowTitle().toStdString();
    boxes_.clear();

    Click(Find(L"会議室X"));
    QTest::keyClick(List(), Qt::Key_Z, Qt::ControlModifier);
    RunLoop(100);
    EXPECT_NE(Find(L"会議室の予約B"), nullptr);
    EXPECT_TRUE(Frame()->windowTitle().contains(QStringLiteral(" * "))) << Frame()->windowTitle().toStdString();
    QTest::keyClick(List(), Qt::Key_Z, Qt::ControlModifier);
    RunLoop(100);
    EXPECT_EQ(Find(L"資料X"), restricted);
    EXPECT_EQ(Find(L"資料の印刷A"), nullptr);
    EXPECT_TRUE(Doc()->IsTaskRestricted(restricted));
    EXPECT_TRUE(boxes_.empty()) << (boxes_.empty() ? "" : boxes_[0]);

    Click(restricted);
    boxes_.clear();
    QTest::keyClick(List(), Qt::Key_F2);
    RunLoop(100);
    EXPECT_EQ(boxes_, std::vector<std::string>{"このタスクは編集が制限されているため、名前を変更できません。"});
    EXPECT_FALSE(List()->EditPopup().IsOpen());

    boxes_.clear();
    QTest::keyClick(List(), Qt::Key_S, Qt::ControlModifier);
    RunLoop(100);
    CTaskFile disk;
    ASSERT_TRUE(testsupport::ReadTaskFile(WidePath(plan_), disk));
    const CTask* saved = FindBelow(disk.root.get(), L"資料X");
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->owners.owner_mode, kOwnerRestrictEdit);
    ASSERT_EQ(saved->owners.names.size(), 1u);
    EXPECT_EQ(std::wstring(saved->owners.names[0]), L"B");
    EXPECT_NE(FindBelow(disk.root.get(), L"会議室の予約B"), nullptr);
    Exit();
}

// The user has the task 中1 of the folder 箱 selected; the other program
// deletes that task, or the folder, and saves; Ctrl+S here merges the
// deletion in. The window then shows nothing of what went: no row, no name
// in the property pane, whose fields take no typing, and no command on a
// task is offered while none is selected. The user goes on: Insert makes a
// task and names it, and Ctrl+Z three times takes back the name, the new task
// and the user's rename from before the save, each step ending on a row of
// the plan; nothing of what went comes back.
TEST_F(SharedPlanStoryTest, ATaskTheOtherDeletedWhileSelectedLeavesTheWindow)
{
    struct Case {
        const char* name;
        const wchar_t* theirs; // the task the other program deletes
        std::vector<std::wstring> gone;
    };
    const Case cases[] = {
        {"the selected task", L"中1", {L"中1"}},
        {"the folder of the selected task", L"箱", {L"箱", L"前1", L"中1", L"後1"}},
    };
    const auto enabled = [this](int id) {
        Frame()->RefreshCommands();
        QAction* action = Frame()->Action(id);
        return action != nullptr && action->isEnabled();
    };
    const auto rows = [this]() {
        std::vector<std::wstring> names;
        for (int i = 0; i < List()->ItemCount(); ++i)
            if (const CTask* task = List()->ItemTask(i))
                names.push_back(task->name);
        return names;
    };
    // Every selected task is a row of the list.
    const auto selectionShown = [this]() {
        for (const CTask* task : Doc()->selection)
            if (List()->FindItem(task) < 0)
                return false;
        return true;
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TaskPtr plan = NewPlan();
        CTask* box = MakeTask(plan.get(), L"箱", true);
        MakeTask(box, L"前1");
        MakeTask(box, L"中1");
        MakeTask(box, L"後1");
        MakeTask(plan.get(), L"別");
        plan->EnsureIdentity(); // both programs know the tasks by their ids
        StartOn(plan);

        ASSERT_NO_FATAL_FAILURE(RenameInTheWindow(L"別", L"別A"));
        Click(Find(L"中1"));
        ASSERT_EQ(PaneName(), QStringLiteral("中1"));
        const pid_t other = testsupport::StartSaveWorker(
            {"delete", plan_, env_.tmp / ("other" + std::to_string(++n)), Utf8FromWide(c.theirs)});
        ASSERT_GT(other, 0);
        ASSERT_EQ(testsupport::WaitForExit(other), 0);
        boxes_.clear();
        QTest::keyClick(List(), Qt::Key_S, Qt::ControlModifier);
        RunLoop(200);
        EXPECT_TRUE(boxes_.empty()) << (boxes_.empty() ? "" : boxes_[0]);
        for (const std::wstring& name : c.gone)
            ASSERT_EQ(Find(name), nullptr) << "the save merged the deletion in: " << Utf8FromWide(name);

        const std::vector<std::wstring> shown = rows();
        for (const std::wstring& name : c.gone) {
            EXPECT_EQ(std::count(shown.begin(), shown.end(), name), 0) << "a row of " << Utf8FromWide(name);
            EXPECT_NE(PaneName().toStdWString(), name) << "the property pane shows a task that went";
        }
        EXPECT_TRUE(selectionShown()) << "a selected task has no row";
        if (QTextEdit* paneName = PaneEdit(frame::FramePane::Property, "name1002")) {
            EXPECT_EQ(paneName->isReadOnly(), Doc()->selection.empty()) << "the pane's name takes typing for nothing";
        }
        for (int id : {frame::kIdBegin, frame::kIdComplete, frame::kIdTaskColor})
            EXPECT_EQ(enabled(id), !Doc()->selection.empty()) << "command " << id;

        Click(Find(L"別A"));
        QTest::keyClick(List(), Qt::Key_Insert);
        RunLoop(50);
        CDlgEditValuePopup& popup = List()->EditPopup();
        ASSERT_TRUE(popup.IsOpen());
        popup.TextEditor()->selectAll();
        popup.TextEditor()->insert(QStringLiteral("新規"));
        QTest::keyClick(popup.TextEditor(), Qt::Key_Return);
        RunLoop(50);
        ASSERT_NE(Find(L"新規"), nullptr);
        // Ctrl+Z takes back the name, the new task, then the rename.
        for (int undo = 0; undo < 3; ++undo) {
            QTest::keyClick(List(), Qt::Key_Z, Qt::ControlModifier);
            RunLoop(50);
            EXPECT_TRUE(selectionShown()) << "undo " << undo << " selects a task that has no row";
        }
        EXPECT_EQ(Find(L"新規"), nullptr);
        EXPECT_EQ(rows().size(), shown.size());
        EXPECT_NE(Find(L"別"), nullptr);
        EXPECT_EQ(PaneName(), QStringLiteral("別"));
        for (const std::wstring& name : c.gone) {
            EXPECT_EQ(Find(name), nullptr) << "the undo brought back " << Utf8FromWide(name);
            const std::vector<std::wstring> after = rows();
            EXPECT_EQ(std::count(after.begin(), after.end(), name), 0) << "a row of " << Utf8FromWide(name);
        }
        Exit();
    }
}

} // namespace
