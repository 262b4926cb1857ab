// The question the running program asks before it closes a changed file,
// answered from the keyboard as on a Japanese desktop: Esc keeps the file
// open (キャンセル), N closes it without saving (いいえ(&N)), Y saves it
// (はい(&Y)).
#define VORN_INSTANCE_WORKER ""
#include "tests/frame/PlanStorySupport.h"

#include "document/VornDoc.h"
#include "shell/frame/MainFrame.h"

#include "tests/support/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Case {
    const char* name;
    Qt::Key key;
    bool open;  // the file is still open afterwards
    bool saved; // the deletion reached the file on disk
};

const Case kCases[] = {
    {"Esc", Qt::Key_Escape, true, false},
    {"N", Qt::Key_N, false, false},
    {"Y", Qt::Key_Y, false, true},
};

class CloseQuestionKeysStoryTest : public frametest::PlanStoryTest, public ::testing::WithParamInterface<Case> {
protected:
    // Runs 閉じる; the question that comes is answered with the key.
    void CloseAnswering(Qt::Key key)
    {
        QTimer user;
        user.setInterval(15);
        bool answered = false;
        bool unanswered = false;
        int ticks = 0;
        QObject::connect(&user, &QTimer::timeout, [&]() {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr)
                return;
            if (answered) {
                // A key that answers nothing leaves the question open.
                if (++ticks > 60) {
                    unanswered = true;
                    box->close();
                }
                return;
            }
            answered = true;
            questions_.push_back(box->text().toStdWString());
            for (QAbstractButton* button : box->buttons())
                buttons_.push_back(button->text().toStdWString());
            QTest::keyClick(box, key);
        });
        watchdog_.stop();
        user.start();
        const bool ran = Trigger(frame::kIdFileClose);
        RunLoop(300);
        user.stop();
        watchdog_.start();
        ASSERT_TRUE(ran);
        ASSERT_TRUE(answered) << "no question came";
        ASSERT_FALSE(unanswered) << "the key answered nothing";
    }

    std::vector<std::wstring> questions_;
    std::vector<std::wstring> buttons_;
};

} // namespace

TEST_P(CloseQuestionKeysStoryTest, TheSaveQuestionAnswersToItsKeys)
{
    const Case& c = GetParam();
    TaskPtr plan = NewPlan();
    MakeTask(plan.get(), L"メモ");
    MakeTask(plan.get(), L"予定");
    StartOn(plan);
    Click(Find(L"メモ"));
    QTest::keyClick(List(), Qt::Key_Delete);
    RunLoop(50);
    const std::string before = testsupport::ReadFile(plan_);

    CloseAnswering(c.key);
    ASSERT_EQ(questions_.size(), 1u);
    EXPECT_NE(questions_[0].find(L"への変更を保存しますか"), std::wstring::npos) << Utf8FromWide(questions_[0]);
    EXPECT_EQ(buttons_.size(), 3u);
    EXPECT_EQ(Doc()->FindFileByPath(WidePath(plan_)) != nullptr, c.open);
    EXPECT_EQ(testsupport::ReadFile(plan_) != before, c.saved);
}

INSTANTIATE_TEST_SUITE_P(Keys, CloseQuestionKeysStoryTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });
