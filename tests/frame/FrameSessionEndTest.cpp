// The end of the session as a desktop brings it to the program that main()
// builds: the session manager's request to commit data asks the close's
// questions when the manager lets the program ask (the user may still cancel
// the logout there), and the manager's quit that follows ends the program
// without asking again, leaving declined changes unsaved.
#include "shell/frame/FrameSessionEnd.h"

#include "document/VornDoc.h"
#include "model/Task.h"

// The instance worker is not needed here.
#define VORN_INSTANCE_WORKER ""
#include "tests/document/TaskFileWriting.h"
#include "tests/frame/ProgramRun.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Answers every message box with one button, noting its text.
class BoxAnswers {
public:
    explicit BoxAnswers(QMessageBox::StandardButton answer)
    {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this, answer]() {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr)
                return;
            texts.push_back(box->text().toStdString());
            if (QAbstractButton* button = box->button(answer))
                button->click();
            else
                box->close();
        });
        timer_.start();
    }
    std::vector<std::string> texts;

private:
    QTimer timer_;
};

class FrameSessionEndTest : public ::testing::Test {
protected:
    FrameSessionEndTest() { env.Install(); }
    shelltest::ShellEnv env;
};

} // namespace

TEST_F(FrameSessionEndTest, CommitDataAsksWhenAllowedAndTheManagersQuitEndsWithoutAQuestion)
{
    struct Case {
        const char* name;
        bool may_ask;
        QMessageBox::StandardButton answer;
        bool session_goes_on; // CommitData's answer
        bool saved;           // the change is in the file at the end
    } cases[] = {
        {"asked, yes", true, QMessageBox::Yes, true, true},
        {"asked, no", true, QMessageBox::No, true, false},
        {"asked, cancel", true, QMessageBox::Cancel, false, false},
        {"no leave to ask", false, QMessageBox::Cancel, true, true},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        env.WriteCurrentSettings();
        const std::wstring plan = env.tmp.Wide() + L"docs/計画" + std::to_wstring(++round) + L".xhc5";
        testsupport::WriteTaskFile(plan, {L"一"});
        frametest::ProgramRun run;
        ASSERT_TRUE(run.Start(env.ExePath()));
        FrameSessionEnd end(run.app, run.host);
        CVornDoc* doc = run.host.Document();
        ASSERT_TRUE(doc->OnOpenDocument(plan));
        CTask* task = doc->FindFileByPath(plan)->children.front().get();
        doc->NoteTaskChange(task);
        task->name = L"一改";
        ASSERT_TRUE(doc->CommitTaskChange());

        BoxAnswers answers(c.answer);
        int leaveAsked = 0;
        EXPECT_EQ(end.CommitData([&]() {
            ++leaveAsked;
            return c.may_ask;
        }),
                  c.session_goes_on);
        EXPECT_EQ(leaveAsked, 1) << "a changed file asks the manager for leave to ask";
        EXPECT_EQ(answers.texts.size(), c.may_ask ? 1u : 0u);
        if (c.may_ask) {
            EXPECT_NE(answers.texts.front().find("への変更を保存しますか"), std::string::npos);
        }

        if (c.session_goes_on) {
            // The manager's quit: nobody answers any more.
            answers.texts.clear();
            end.EnterMainLoop();
            QObject step;
            QTimer::singleShot(0, &step, []() {
                QEvent quit(QEvent::Quit);
                QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
            });
            QTimer::singleShot(10000, &step, []() { QCoreApplication::exit(1); });
            EXPECT_EQ(QApplication::exec(), 0);
            EXPECT_TRUE(run.app.IsExitDone());
            EXPECT_EQ(answers.texts, std::vector<std::string>{}) << "a box waited for an answer at the quit";
        } else {
            EXPECT_FALSE(run.Frame().IsClosed());
            doc->save_prompts_on = false;
            ASSERT_TRUE(run.Frame().close());
        }
        CTaskFile onDisk;
        ASSERT_TRUE(testsupport::ReadTaskFile(plan, onDisk));
        EXPECT_EQ(testsupport::TaskNames(onDisk.root.get()),
                  std::vector<std::wstring>{c.saved ? L"一改" : L"一"});
    }
}
