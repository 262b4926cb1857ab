// The property pane's ファイル page of the running program, on a task file of
// 39 MB: the size shows whole in its box, its start included.
#define VORN_INSTANCE_WORKER ""
#include "tests/frame/PlanStorySupport.h"

#include "shell/frame/MainFrame.h"

#include <QDockWidget>
#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabBar>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

class FilePageSizeStoryTest : public frametest::PlanStoryTest {
protected:
    // The ファイル page shown on the property pane, and its size box (null
    // when the pane has none on show).
    QLineEdit* SizeBox()
    {
        QDockWidget* pane = Frame()->Pane(frame::FramePane::Property);
        for (QTabBar* tabs : pane->findChildren<QTabBar*>(QStringLiteral("tabs1000"))) {
            if (!tabs->isVisible())
                continue;
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->tabText(i).startsWith(QStringLiteral("ファイル")))
                    tabs->setCurrentIndex(i);
        }
        RunLoop(30);
        for (QLineEdit* box : pane->findChildren<QLineEdit*>(QStringLiteral("edit1198")))
            if (box->isVisible())
                return box;
        return nullptr;
    }
};

} // namespace

TEST_F(FilePageSizeStoryTest, TheSizeOfA39MegabyteFileShowsWhole)
{
    TaskPtr plan = NewPlan();
    MakeTask(plan.get(), L"見積書");
    Install();
    plan_ = env_.tmp / "docs/plan.xhc5";
    ASSERT_TRUE(WritePlan(plan_, plan));
    {
        // Line ends after the plan's text (UTF-16, as the program writes
        // it) make the file 39 MB.
        std::string text = testsupport::ReadFile(plan_);
        ASSERT_EQ(text.substr(0, 2), std::string("\xFF\xFE"));
        for (int i = 0; i < 19'500'000; ++i)
            text += std::string("\n\0", 2);
        testsupport::WriteFile(plan_, text);
    }
    // The plan dropped on the window; a large file opens with a progress
    // window, which runs to its end.
    ASSERT_NO_FATAL_FAILURE(Launch(""));
    frametest::DropFile(*Frame(), WidePath(plan_));
    for (int i = 0; i < 200 && PlanFile() == nullptr; ++i)
        RunLoop(50);
    for (const std::string& b : boxes_) ADD_FAILURE() << "box: " << b;
    ASSERT_NE(PlanFile(), nullptr);
    Click(PlanFile());
    QLineEdit* box = SizeBox();
    ASSERT_NE(box, nullptr);
    const QString text = box->text();
    ASSERT_TRUE(text.startsWith(QStringLiteral("38,"))) << text.toStdString();
    ASSERT_TRUE(text.endsWith(QStringLiteral(" バイト)"))) << text.toStdString();

    // The room for the text inside the box: its width less the frame and
    // the margins a line edit keeps on both sides.
    QStyleOptionFrame option;
    option.initFrom(box);
    option.lineWidth = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box);
    const QRect contents = box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box);
    const QMargins margins = box->textMargins();
    const int room = contents.width() - margins.left() - margins.right() - 2 * 2;
    EXPECT_LE(QFontMetrics(box->font()).horizontalAdvance(text), room) << text.toStdString();
    // The text starts at its beginning: nothing of it is scrolled out at the
    // left.
    EXPECT_EQ(box->cursorPositionAt(QPoint(contents.left() + 3, box->height() / 2)), 0) << text.toStdString();
}
