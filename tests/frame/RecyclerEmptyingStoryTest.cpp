// ごみ箱を空にする in the running program: the question comes first with いいえ
// as its button for Enter, Esc and N keep the bin, Y empties it; the undo of
// the plan's own edit outlives the emptying, and the task that went stays
// gone.
#define VORN_INSTANCE_WORKER ""
#include "tests/frame/PlanStorySupport.h"

#include "document/VornDoc.h"
#include "shell/frame/MainFrame.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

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
        const bool ran = Trigger(id);
        RunLoop(300);
        user.stop();
        watchdog_.start();
        EXPECT_TRUE(ran);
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
    EXPECT_EQ(boxes[1].text, L"ごみ箱を空にしました。");
    EXPECT_TRUE(bin->children.empty());

    // The priority's step named no task of the bin: it is still undone.
    ASSERT_TRUE(Trigger(frame::kIdUndo));
    EXPECT_EQ(Find(L"残す")->priority, 0);
    EXPECT_EQ(Find(L"捨てる"), nullptr);
    EXPECT_TRUE(bin->children.empty());
}
