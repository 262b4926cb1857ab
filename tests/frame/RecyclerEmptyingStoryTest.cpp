// ごみ箱を空にする in the running program: the question comes first with いいえ
// as its button for Enter, Esc and N keep the bin, Y empties it; the undo of
// the plan's own edit outlives the emptying, and the task that went stays
// gone, so the plan keeps its "*" and closing it asks. The emptying leaves
// the file the user worked in current, its row selected.
#define VORN_INSTANCE_WORKER ""
#include "tests/frame/PlanStorySupport.h"

#include "document/VornDoc.h"
#include "shell/frame/MainFrame.h"
#include "view/ViewCommands.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kEmptyRecycler = 32779;
constexpr int kPriorityUrgent = 32994;

class RecyclerEmptyingStoryTest : public frametest::PlanStoryTest {
protected:
    struct Box {
        std::wstring text;
        std::wstring focused; // the button Enter presses
    };

    // Runs the command; each box that comes is noted and answered with the
    // next key.
    std::vector<Box> RunAnswering(int id, std::vector<Qt::Key> keys)
    {
        bool ran = false;
        std::vector<Box> boxes = DoAnswering([&]() { ran = Trigger(id); }, std::move(keys));
        EXPECT_TRUE(ran);
        return boxes;
    }
    // Does what the user does; each box that comes is noted and answered
    // with the next key.
    std::vector<Box> DoAnswering(const std::function<void()>& act, std::vector<Qt::Key> keys)
    {
        std::vector<Box> boxes;
        QPointer<QMessageBox> answered;
        QTimer user;
        user.setInterval(15);
        QObject::connect(&user, &QTimer::timeout, [&]() {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || box == answered.data())
                return;
            answered = box;
            Box seen{box->text().toStdWString(), L""};
            if (QPushButton* button = box->defaultButton())
                seen.focused = button->text().toStdWString();
            boxes.push_back(seen);
            if (boxes.size() > keys.size()) {
                box->close(); // a box nobody expected
                return;
            }
            QTest::keyClick(box, keys[boxes.size() - 1]);
        });
        watchdog_.stop();
        user.start();
        act();
        RunLoop(300);
        user.stop();
        watchdog_.start();
        return boxes;
    }
};

} // namespace

TEST_F(RecyclerEmptyingStoryTest, EmptyingAsksFirstAndKeepsTheUndoOfWhatItDidNotTouch)
{
    TaskPtr plan = NewPlan();
    MakeTask(plan.get(), L"残す");
    MakeTask(plan.get(), L"捨てる");
    StartOn(plan);
    Click(Find(L"残す"));
    ASSERT_TRUE(Trigger(kPriorityUrgent));
    ASSERT_EQ(Find(L"残す")->priority, 2);
    Click(Find(L"捨てる"));
    QTest::keyClick(List(), Qt::Key_Delete);
    RunLoop(50);
    CTask* bin = Doc()->GetRecycler();
    ASSERT_NE(bin, nullptr);
    ASSERT_EQ(bin->children.size(), 1u);

    const std::wstring question = L"ごみ箱の中のタスクをすべて削除します。削除したタスクは元に戻せません。\n"
                                  L"ごみ箱を空にしますか？";
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_N}) {
        SCOPED_TRACE(static_cast<int>(key));
        const std::vector<Box> boxes = RunAnswering(kEmptyRecycler, {key});
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, question);
        EXPECT_EQ(boxes[0].focused, L"いいえ(&N)");
        EXPECT_EQ(bin->children.size(), 1u);
    }

    const std::vector<Box> boxes = RunAnswering(kEmptyRecycler, {Qt::Key_Y, Qt::Key_Return});
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, L"ごみ箱を空にしました。\n\nごみ箱にあったタスクに関わる操作は、元に戻す・やり直しができなくなりました。");
    EXPECT_TRUE(bin->children.empty());

    // The priority's step named no task of the bin: it is still undone.
    ASSERT_TRUE(Trigger(frame::kIdUndo));
    EXPECT_EQ(Find(L"残す")->priority, 0);
    EXPECT_EQ(Find(L"捨てる"), nullptr);
    EXPECT_TRUE(bin->children.empty());
}

// A saved plan: a rename, a deletion, the bin emptied, the rename undone. The
// deletion is not on disk, so the title keeps its "*", Ctrl+W asks, and the
// file written holds neither the deleted task nor the undone name.
TEST_F(RecyclerEmptyingStoryTest, UndoAfterEmptyingKeepsTheUnsavedDeletion)
{
    TaskPtr plan = NewPlan();
    MakeTask(plan.get(), L"名前");
    MakeTask(plan.get(), L"捨てる");
    MakeTask(plan.get(), L"残す");
    StartOn(plan);
    ASSERT_FALSE(Frame()->windowTitle().contains(QStringLiteral(" *"))) << Frame()->windowTitle().toStdString();

    Click(Find(L"名前"));
    QTest::keyClick(List(), Qt::Key_F2);
    RunLoop(50);
    auto* line = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(line, nullptr);
    line->setText(QStringLiteral("新しい名前"));
    QTest::keyClick(line, Qt::Key_Return);
    RunLoop(50);
    ASSERT_NE(Find(L"新しい名前"), nullptr);
    Click(Find(L"捨てる"));
    QTest::keyClick(List(), Qt::Key_Delete);
    RunLoop(50);
    ASSERT_EQ(Find(L"捨てる"), nullptr);

    const std::vector<Box> emptied = RunAnswering(kEmptyRecycler, {Qt::Key_Y, Qt::Key_Return});
    ASSERT_EQ(emptied.size(), 2u);
    ASSERT_TRUE(Doc()->GetRecycler()->children.empty());

    List()->setFocus();
    QTest::keyClick(List(), Qt::Key_Z, Qt::ControlModifier);
    RunLoop(50);
    ASSERT_NE(Find(L"名前"), nullptr) << "Ctrl+Z undoes the rename";
    EXPECT_EQ(Find(L"捨てる"), nullptr);
    EXPECT_TRUE(Frame()->windowTitle().contains(QStringLiteral("plan.xhc5 *"))) << Frame()->windowTitle().toStdString();

    const std::vector<Box> asked =
        DoAnswering([this]() { QTest::keyClick(List(), Qt::Key_W, Qt::ControlModifier); }, {Qt::Key_Y});
    ASSERT_EQ(asked.size(), 1u) << "Ctrl+W closes without asking";
    EXPECT_NE(asked[0].text.find(L"への変更を保存しますか"), std::wstring::npos) << Utf8FromWide(asked[0].text);
    EXPECT_EQ(Doc()->FindFileByPath(WidePath(plan_)), nullptr);
    CTaskFile written;
    ASSERT_TRUE(testsupport::ReadTaskFile(WidePath(plan_), written));
    EXPECT_EQ(testsupport::TaskNames(written.GetRoot().get()), (std::vector<std::wstring>{L"名前", L"残す"}));
}

// A folder renamed with F2, a task of it deleted, the bin emptied: the box
// says the steps of what the bin held went. Ctrl+Z then renames the folder
// back, and Ctrl+Y renames it again; the deleted task never comes back.
TEST_F(RecyclerEmptyingStoryTest, TheRenameOfTheFolderThatHeldADestroyedTaskStaysUndoable)
{
    TaskPtr plan = NewPlan();
    CTask* folder = MakeTask(plan.get(), L"書類", true);
    MakeTask(folder, L"古い案");
    MakeTask(folder, L"新しい案");
    StartOn(plan);

    Click(Find(L"書類"));
    QTest::keyClick(List(), Qt::Key_F2);
    RunLoop(50);
    auto* line = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(line, nullptr);
    line->setText(QStringLiteral("書類（改）"));
    QTest::keyClick(line, Qt::Key_Return);
    RunLoop(50);
    ASSERT_NE(Find(L"書類（改）"), nullptr);
    Click(Find(L"古い案"));
    QTest::keyClick(List(), Qt::Key_Delete);
    RunLoop(50);
    ASSERT_EQ(Find(L"古い案"), nullptr);

    const std::vector<Box> emptied = RunAnswering(kEmptyRecycler, {Qt::Key_Y, Qt::Key_Return});
    ASSERT_EQ(emptied.size(), 2u);
    EXPECT_EQ(emptied[1].text,
              L"ごみ箱を空にしました。\n\nごみ箱にあったタスクに関わる操作は、元に戻す・やり直しができなくなりました。");
    ASSERT_TRUE(Doc()->GetRecycler()->children.empty());

    List()->setFocus();
    QTest::keyClick(List(), Qt::Key_Z, Qt::ControlModifier);
    RunLoop(50);
    EXPECT_NE(Find(L"書類"), nullptr) << "Ctrl+Z does not undo the folder's rename";
    EXPECT_EQ(Find(L"古い案"), nullptr);
    ASSERT_NE(Find(L"新しい案"), nullptr);
    EXPECT_EQ(Find(L"新しい案")->parent, Find(L"書類"));
    QTest::keyClick(List(), Qt::Key_Y, Qt::ControlModifier);
    RunLoop(50);
    EXPECT_NE(Find(L"書類（改）"), nullptr) << "Ctrl+Y does not redo the folder's rename";
    EXPECT_EQ(Find(L"古い案"), nullptr);
    EXPECT_TRUE(Doc()->GetRecycler()->children.empty());
}

// The bin emptied while a task of the plan is selected: the plan stays
// current, its row selected, the title naming it with its "*" (the deletion
// is not on disk), the property pane on its file page and the file commands
// enabled. Emptied while the bin's row is selected: the bin's row stays
// selected, and the title loses its "*" (the emptied bin is on disk).
struct EmptyingCase {
    const char* name;
    bool bin_selected;
};

const EmptyingCase kEmptyingCases[] = {
    {"a_task_of_the_plan_selected", false},
    {"the_bins_row_selected", true},
};

class RecyclerEmptyingSelectionStoryTest : public RecyclerEmptyingStoryTest,
                                           public ::testing::WithParamInterface<EmptyingCase> {};

TEST_P(RecyclerEmptyingSelectionStoryTest, TheFileThatWasCurrentStaysSelected)
{
    const EmptyingCase& c = GetParam();
    TaskPtr plan = NewPlan();
    MakeTask(plan.get(), L"残す");
    MakeTask(plan.get(), L"捨てる");
    StartOn(plan);
    Click(Find(L"捨てる"));
    QTest::keyClick(List(), Qt::Key_Delete);
    RunLoop(50);
    CTask* bin = Doc()->GetRecycler();
    ASSERT_NE(bin, nullptr);
    ASSERT_EQ(bin->children.size(), 1u);
    CTask* file = PlanFile();
    Click(c.bin_selected ? bin : Find(L"残す"));
    CTask* expected = c.bin_selected ? bin : file;
    ASSERT_EQ(Doc()->current_file, expected);
    const QString title = Frame()->windowTitle();

    const std::vector<Box> boxes = RunAnswering(kEmptyRecycler, {Qt::Key_Y, Qt::Key_Return});
    ASSERT_EQ(boxes.size(), 2u);
    ASSERT_TRUE(bin->children.empty());
    EXPECT_EQ(Doc()->selection, std::vector<CTask*>{expected});
    EXPECT_EQ(Doc()->current_file, expected);
    EXPECT_EQ(List()->SelectedItems(), std::vector<int>{List()->FindItem(expected)});
    if (c.bin_selected) {
        ASSERT_TRUE(title.startsWith(QStringLiteral("ごみ箱 * "))) << title.toStdString();
        EXPECT_EQ(Frame()->windowTitle(), QString(title).remove(QStringLiteral(" *")));
    } else {
        EXPECT_EQ(Frame()->windowTitle(), title);
        EXPECT_TRUE(title.startsWith(QStringLiteral("plan.xhc5 * - "))) << title.toStdString();
        EXPECT_EQ(PaneName(), QStringLiteral("<none>")) << "the property pane shows a task page";
        for (int id : {frame::kIdFileSave, frame::kIdFileSaveAs, 32889, 32985, viewcmd::kPrint}) {
            Frame()->RefreshCommands();
            EXPECT_TRUE(Frame()->Action(id) != nullptr && Frame()->Action(id)->isEnabled())
                << "command " << id << " is disabled";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Selections, RecyclerEmptyingSelectionStoryTest, ::testing::ValuesIn(kEmptyingCases),
                         [](const auto& info) { return std::string(info.param.name); });
