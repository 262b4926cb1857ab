// The rows nothing may change whoever the user is, in the running program:
// ごみ箱's own row, a task in ごみ箱 and a task of a file opened read-only
// (the old ".xhc" format). The Edit menu greys the moves, the rename, the
// cut and the delete they cannot take; a key or a drag that would change
// them does nothing, and they stay where they are.
#define VORN_INSTANCE_WORKER ""
#include "tests/frame/PlanStorySupport.h"

#include "document/VornDoc.h"
#include "view/DlgEditValuePopup.h"
#include "view/ViewCommands.h"

#include <QAction>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace viewcmd;

class ReadOnlyRowsStoryTest : public frametest::PlanStoryTest {
protected:
    // plan.xhc5 { 作業 { 残す, 捨てる } } with 捨てる in ごみ箱 (shown open),
    // then old.xhc { 古い { 前, 後 } }, opened read-only.
    void StartOnRows()
    {
        TaskPtr plan = NewPlan();
        CTask* work = MakeTask(plan.get(), L"作業", true);
        MakeTask(work, L"残す");
        MakeTask(work, L"捨てる");
        StartOn(plan);
        Delete(Find(L"捨てる"));
        CTask* bin = Doc()->GetRecycler();
        ASSERT_NE(bin, nullptr);
        CVornDoc::SetTreeOpen(bin, true);
        Doc()->ResetTaskCache();
        AnnounceTasksChanged();
        RunLoop(30);

        TaskPtr old = NewPlan();
        CTask* folder = MakeTask(old.get(), L"古い", true);
        MakeTask(folder, L"前");
        MakeTask(folder, L"後");
        old_ = env_.tmp / "docs/old.xhc";
        ASSERT_TRUE(WritePlan(old_, old));
        ASSERT_TRUE(Frame()->OpenDocumentFile(WidePath(old_)));
        RunLoop(50);
        ASSERT_NE(FileOf(old_), nullptr);
        ASSERT_FALSE(Doc()->GetFileInfo(FileOf(old_)).writable);
        boxes_.clear();
        // The window the old format's notice went from takes the keys again.
        Frame()->activateWindow();
        List()->setFocus();
        RunLoop(30);
    }
    CTask* Binned() const { return FindBelow(Doc()->GetRecycler(), L"捨てる"); }
    CTask* ReadOnly() const { return FindBelow(FileOf(old_), L"後"); }

    // Where every row stands: the top-level nodes in their order, then
    // each task's parent and place.
    std::string Places() const
    {
        std::string text;
        for (const TaskPtr& node : Doc()->root->children) {
            text += Utf8FromWide(node->name) + "\n";
            Walk(node.get(), "  ", text);
        }
        return text;
    }
    static void Walk(const CTask* parent, const std::string& indent, std::string& text)
    {
        for (const TaskPtr& child : parent->children) {
            text += indent + Utf8FromWide(child->name) + "\n";
            Walk(child.get(), indent + "  ", text);
        }
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(List(), key, modifiers);
        RunLoop(30);
    }

    std::string old_;
};

} // namespace

TEST_F(ReadOnlyRowsStoryTest, KeysAndDragsLeaveTheRowsWhereTheyAre)
{
    struct Case {
        const char* what;
        std::function<CTask*()> row;
        std::function<void()> act;
    };
    auto binRow = [this]() { return Doc()->GetRecycler(); };
    auto binned = [this]() { return Binned(); };
    auto readOnlyRow = [this]() { return ReadOnly(); };
    auto key = [this](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        return [this, k, m]() { Key(k, m); };
    };
    // The row dragged by its first column onto the plan's file row and let
    // go.
    auto dragOntoPlan = [this]() {
        CTask* row = Doc()->GetSelectedTask();
        const QPoint from(std::min(NamePoint(row).x(), List()->ColumnWidth(0) - 6), NamePoint(row).y());
        const QPoint to = NamePoint(PlanFile());
        QTest::mousePress(List()->viewport(), Qt::LeftButton, Qt::NoModifier, from);
        RunLoop(20);
        for (int step = 1; step <= 4; ++step) {
            QTest::mouseMove(List()->viewport(), from + (to - from) * step / 4);
            RunLoop(20);
        }
        QTest::mouseRelease(List()->viewport(), Qt::LeftButton, Qt::NoModifier, to);
        RunLoop(30);
    };
    const Case cases[] = {
        {"Ctrl+Up on ごみ箱", binRow, key(Qt::Key_Up, Qt::ControlModifier)},
        {"Ctrl+Down on ごみ箱", binRow, key(Qt::Key_Down, Qt::ControlModifier)},
        {"ごみ箱 dragged", binRow, dragOntoPlan},
        {"F2 on a task in ごみ箱", binned, key(Qt::Key_F2)},
        {"Delete on a task in ごみ箱", binned, key(Qt::Key_Delete)},
        {"Ctrl+X on a task in ごみ箱", binned, key(Qt::Key_X, Qt::ControlModifier)},
        {"Ctrl+Left on a task in ごみ箱", binned, key(Qt::Key_Left, Qt::ControlModifier)},
        {"F2 on a read-only task", readOnlyRow, key(Qt::Key_F2)},
        {"Delete on a read-only task", readOnlyRow, key(Qt::Key_Delete)},
        {"Ctrl+X on a read-only task", readOnlyRow, key(Qt::Key_X, Qt::ControlModifier)},
        {"Shift+Delete on a read-only task", readOnlyRow, key(Qt::Key_Delete, Qt::ShiftModifier)},
        {"Ctrl+Left on a read-only task", readOnlyRow, key(Qt::Key_Left, Qt::ControlModifier)},
        {"Ctrl+Up on a read-only task", readOnlyRow, key(Qt::Key_Up, Qt::ControlModifier)},
        {"a read-only task dragged", readOnlyRow, dragOntoPlan},
    };
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(StartOnRows()) << c.what;
        CTask* row = c.row();
        ASSERT_NE(row, nullptr) << c.what;
        Click(row);
        ASSERT_EQ(Doc()->GetSelectedTask(), row) << c.what;
        const std::string before = Places();
        const std::vector<std::wstring> shown = Answering([&] { c.act(); }, {Qt::Key_Return});
        EXPECT_EQ(shown, std::vector<std::wstring>{}) << c.what;
        EXPECT_EQ(Places(), before) << c.what;
        EXPECT_FALSE(List()->EditPopup().IsOpen()) << c.what;
        Exit();
    }
}

// The Edit menu greys the moves these rows cannot take, and their rename,
// cut and delete.
TEST_F(ReadOnlyRowsStoryTest, TheEditMenuGreysTheirMoves)
{
    ASSERT_NO_FATAL_FAILURE(StartOnRows());
    struct Case {
        const char* what;
        std::function<CTask*()> row;
        int command;
        bool enabled;
    };
    auto binRow = [this]() { return Doc()->GetRecycler(); };
    auto binned = [this]() { return Binned(); };
    auto readOnly = [this]() { return ReadOnly(); };
    auto oldFile = [this]() { return FileOf(old_); };
    const Case cases[] = {
        {"上に移動 on ごみ箱", binRow, kMoveUp, false},
        {"下に移動 on ごみ箱", binRow, kMoveDown, false},
        {"上に移動 on a task in ごみ箱", binned, kMoveUp, false},
        {"上位階層に移動 on a task in ごみ箱", binned, kLevelUp, false},
        {"名前の変更 on a task in ごみ箱", binned, kRename, false},
        {"切り取り on a task in ごみ箱", binned, kCut, false},
        {"削除 on a task in ごみ箱", binned, kDeleteMenu, false},
        {"上位階層に移動 on a read-only task", readOnly, kLevelUp, false},
        {"上に移動 on a read-only task", readOnly, kMoveUp, false},
        {"下に移動 on the first read-only task", [this]() { return FindBelow(FileOf(old_), L"前"); }, kMoveDown, false},
        {"名前の変更 on a read-only task", readOnly, kRename, false},
        {"切り取り on a read-only task", readOnly, kCut, false},
        {"削除 on a read-only task", readOnly, kDeleteMenu, false},
        // A read-only file's row still moves among the files.
        {"上に移動 on the read-only file's row", oldFile, kMoveUp, true},
        {"上位階層に移動 on a free task", [this]() { return Find(L"残す"); }, kLevelUp, true},
    };
    for (const Case& c : cases) {
        CTask* row = c.row();
        ASSERT_NE(row, nullptr) << c.what;
        Click(row);
        ASSERT_EQ(Doc()->GetSelectedTask(), row) << c.what;
        Frame()->RefreshCommands();
        QAction* action = Frame()->Action(c.command);
        ASSERT_NE(action, nullptr) << c.what;
        EXPECT_EQ(action->isEnabled(), c.enabled) << c.what;
    }
}
