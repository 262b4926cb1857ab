// Typing in the property pane's name box of the running program: a burst of
// keys that ends on the name the task had (a letter typed and deleted, the
// old name typed back) changed nothing, so 元に戻す stays as it was, the
// title gets no "*" and the task no new version; a burst that ends on
// another name is one step. The task's comment of two lines stays as it was.
#define VORN_INSTANCE_WORKER ""
#include "tests/frame/PlanStorySupport.h"

#include "document/VornDoc.h"
#include "shell/frame/MainFrame.h"

#include <QAction>
#include <QTextCursor>

#include <gtest/gtest.h>

namespace {

class PropertyTypingStoryTest : public frametest::PlanStoryTest {
protected:
    QTextEdit* Name() const { return PaneEdit(frame::FramePane::Property, "name1002"); }
};

} // namespace

TEST_F(PropertyTypingStoryTest, ABurstEndingOnTheNameTheTaskHadRecordsNothing)
{
    TaskPtr plan = NewPlan();
    // A comment of two lines, which the program reads with "\r\n".
    MakeTask(plan.get(), L"Report")->comment = L"first line\nsecond line";
    MakeTask(plan.get(), L"Other");
    StartOn(plan);
    CTask* task = Find(L"Report");
    ASSERT_NE(task, nullptr);
    struct Case {
        const char* label;
        // The keys at the end of the name: \b is Backspace, \001 Ctrl+A.
        const char* keys;
        bool click_list; // the burst ends with a click on the list, else with a pause
        const wchar_t* name;
    };
    const Case cases[] = {
        {"a letter typed and deleted, then a pause", "Z\b", false, L"Report"},
        {"another name, the old one typed back, then a click on the list", "\001Budget\001Report", true, L"Report"},
        {"a letter typed and deleted, then another", "Z\bY", false, L"ReportY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Click(task);
        QTextEdit* name = Name();
        ASSERT_NE(name, nullptr);
        ASSERT_EQ(name->toPlainText(), QStringLiteral("Report"));
        Frame()->RefreshCommands();
        QAction* undo = Frame()->Action(frame::kIdUndo);
        const QString undoText = undo->text();
        const bool undoEnabled = undo->isEnabled();
        const size_t steps = Doc()->undo_list.size();
        const int32_t version = task->ms;

        // Into the name box as the user goes there: a click on its text.
        QTest::mouseClick(name->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(4, name->viewport()->height() / 2));
        RunLoop(20);
        ASSERT_TRUE(name->hasFocus());
        QTest::keyClick(name, Qt::Key_End);
        for (const char* key = c.keys; *key != '\0'; ++key) {
            if (*key == '\b')
                QTest::keyClick(name, Qt::Key_Backspace);
            else if (*key == '\001')
                QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
            else
                QTest::keyClicks(name, QString(QLatin1Char(*key)));
        }
        if (c.click_list)
            Click(Find(L"Other"));
        else
            RunLoop(600); // beyond the quiet time that ends a burst
        RunLoop(50);

        const bool step = std::wstring(c.name) != L"Report";
        EXPECT_EQ(task->name, c.name);
        EXPECT_EQ(task->comment, L"first line\r\nsecond line");
        EXPECT_EQ(Doc()->undo_list.size(), steps + (step ? 1 : 0));
        EXPECT_EQ(task->ms != version, step) << "a new version";
        Frame()->RefreshCommands();
        EXPECT_EQ(undo->isEnabled(), step || undoEnabled);
        if (!step) {
            EXPECT_EQ(undo->text(), undoText);
        }
        EXPECT_EQ(Frame()->windowTitle().contains(QStringLiteral(" *")), step) << Frame()->windowTitle().toStdString();
    }

    // The one step is the new name's: Ctrl+Z gives back the name and the
    // file as it was saved.
    Click(task);
    QTest::keyClick(List(), Qt::Key_Z, Qt::ControlModifier);
    RunLoop(50);
    EXPECT_EQ(task->name, L"Report");
    EXPECT_TRUE(Doc()->undo_list.empty());
    EXPECT_FALSE(Frame()->windowTitle().contains(QStringLiteral(" *"))) << Frame()->windowTitle().toStdString();
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}
