// A task whose editing its owner list keeps from the user, in the running
// program: F2, Delete and a drag of its row leave it as it is and say why;
// 実績をクリア and 一括移動 on its folder change the other tasks and say how
// many they left unchanged.
#define VORN_INSTANCE_WORKER ""
#include "tests/frame/PlanStorySupport.h"

#include "dialogs/DlgMoveAll.h"
#include "foundation/text/TextHelpers.h"
#include "model/UserNameList.h"
#include "shell/frame/FrameCommands.h"
#include "shell/frame/HelpCommands.h"
#include "shell/frame/MainFrame.h"
#include "view/DlgEditValuePopup.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

const DateValue kDay = DateValue::FromDate(2024, 5, 2);

class RestrictedTaskStoryTest : public frametest::PlanStoryTest {
protected:
    void TearDown() override
    {
        frame::SetDialogRunner(nullptr);
        answers_.stop();
        PlanStoryTest::TearDown();
    }

    // A folder "作業" with "公開" and "機密" (or, not `inFolder`, the two
    // tasks at the top of the plan, where their names lie in the list's
    // first column); only "機密" is kept from the user (its editing is
    // restricted to someone else). Both were begun and are planned.
    void StartOnPlan(bool inFolder)
    {
        TaskPtr plan = NewPlan();
        CTask* work = inFolder ? MakeTask(plan.get(), L"作業", true) : plan.get();
        for (const wchar_t* name : {L"公開", L"機密"}) {
            CTask* task = MakeTask(work, name);
            task->begin = kDay;
            task->end = kDay + 1.0;
            task->begin_act = kDay;
        }
        CTask* secret = work->children.back().get();
        secret->owners.owner_mode = kOwnerRestrictEdit;
        secret->owners.names.push_back(InternString(L"他の人"));
        StartOn(plan);
        ASSERT_TRUE(Doc()->IsTaskRestricted(Find(L"機密")));
        ASSERT_FALSE(Doc()->IsTaskRestricted(Find(L"公開")));
        // Boxes are read; a question is answered はい, the rest closed.
        watchdog_.stop();
        answers_.setInterval(10);
        QObject::connect(&answers_, &QTimer::timeout, [this]() {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr)
                return;
            boxes_.push_back(box->text().toStdString());
            if (QAbstractButton* yes = box->button(QMessageBox::Yes))
                yes->click();
            else
                box->close();
        });
        answers_.start();
    }
    // The boxes shown since the last call.
    std::vector<std::string> TakeBoxes()
    {
        RunLoop(100);
        std::vector<std::string> shown;
        shown.swap(boxes_);
        return shown;
    }

    QTimer answers_;
};

} // namespace

TEST_F(RestrictedTaskStoryTest, F2DeleteAndADragSayWhyTheTaskStays)
{
    ASSERT_NO_FATAL_FAILURE(StartOnPlan(false));
    CTask* secret = Find(L"機密");
    Click(secret);
    ASSERT_EQ(Doc()->GetSelectedTask(), secret);
    TakeBoxes();

    QTest::keyClick(List(), Qt::Key_F2);
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"このタスクは編集が制限されているため、名前を変更できません。"});
    EXPECT_FALSE(List()->EditPopup().IsOpen());

    QTest::keyClick(List(), Qt::Key_Delete);
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"このタスクは編集が制限されているため、削除できません。"});
    EXPECT_EQ(Find(L"機密"), secret);
    EXPECT_FALSE(Doc()->IsInRecycler(secret));

    // The row dragged onto the task above it and let go.
    const QPoint from = NamePoint(secret);
    const QPoint to = NamePoint(Find(L"公開"));
    ASSERT_EQ(List()->ColumnAt(from), 0) << "a row is dragged by its name";
    QTest::mousePress(List()->viewport(), Qt::LeftButton, Qt::NoModifier, from);
    RunLoop(20);
    EXPECT_FALSE(List()->IsRowDragging());
    for (int step = 1; step <= 4; ++step) {
        QTest::mouseMove(List()->viewport(), from + (to - from) * step / 4);
        RunLoop(20);
    }
    QTest::mouseRelease(List()->viewport(), Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"このタスクは編集が制限されているため、移動できません。"});
    EXPECT_EQ(secret->parent, PlanFile());
    EXPECT_EQ(secret->parent->children.back().get(), secret);

    // A plain click on the row says nothing.
    Click(Find(L"公開"));
    Click(secret);
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{});
}

TEST_F(RestrictedTaskStoryTest, BulkChangesOfTheFolderSayHowManyTheyLeftAlone)
{
    ASSERT_NO_FATAL_FAILURE(StartOnPlan(true));
    CTask* open = Find(L"公開");
    CTask* secret = Find(L"機密");
    Click(Find(L"作業"));
    TakeBoxes();

    // 実績をクリア: asked first, then told.
    ASSERT_TRUE(Trigger(33047));
    const std::vector<std::string> cleared = TakeBoxes();
    ASSERT_EQ(cleared.size(), 2u);
    EXPECT_NE(cleared[0].find("実績情報のクリアを行なってよろしいですか"), std::string::npos) << cleared[0];
    EXPECT_EQ(cleared[1], "編集が制限されている 1 件のタスクは変更されませんでした。");
    EXPECT_TRUE(open->begin_act.IsNull());
    EXPECT_EQ(secret->begin_act, kDay);

    // 一括移動 by three days.
    int runs = 0;
    frame::SetDialogRunner([&runs](QDialog& dialog) {
        auto* move = dynamic_cast<CDlgMoveAll*>(&dialog);
        if (move == nullptr)
            return int(QDialog::Rejected);
        ++runs;
        move->show();
        QSpinBox* days = move->findChild<QSpinBox*>();
        days->setValue(3);
        for (QPushButton* button : move->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("実行"))
                QTest::mouseClick(button, Qt::LeftButton);
        return move->result();
    });
    ASSERT_TRUE(Trigger(32910));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"編集が制限されている 1 件のタスクは移動されませんでした。"});
    EXPECT_EQ(open->begin, kDay + 3.0);
    EXPECT_EQ(secret->begin, kDay);
}
