// A long task name on the property pane's 基本 page of the running program:
// the name box shows whole lines only. At its usual height of one line the
// name stays on that line (scrolling sideways); made taller with the
// splitter it wraps, and a line that would only partly fit does not show.
#define VORN_INSTANCE_WORKER ""
#include "tests/frame/PlanStorySupport.h"

#include "shell/frame/MainFrame.h"

#include <QAbstractTextDocumentLayout>
#include <QDockWidget>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

const std::wstring kLongName =
    L"四半期の売上報告書と来期の予算案をまとめて部長会議で説明する資料の最終確認 (Q3 report and budget)";

class PropertyNameLinesStoryTest : public frametest::PlanStoryTest {
protected:
    QTextEdit* Name() const { return PaneEdit(frame::FramePane::Property, "name1002"); }

    // Lines of the name that the box shows only in part (cut by its bottom).
    int CutLines() const
    {
        QTextEdit* name = Name();
        const int shownTop = name->verticalScrollBar()->value();
        const int shownBottom = shownTop + name->viewport()->height();
        int cut = 0;
        for (QTextBlock block = name->document()->begin(); block.isValid(); block = block.next()) {
            const QRectF blockRect = name->document()->documentLayout()->blockBoundingRect(block);
            QTextLayout* layout = block.layout();
            for (int i = 0; i < layout->lineCount(); ++i) {
                const QTextLine line = layout->lineAt(i);
                const double top = blockRect.top() + line.y();
                const double bottom = top + line.height();
                if (top < shownBottom && bottom > shownBottom + 0.5)
                    ++cut;
                if (top < shownTop - 0.5 && bottom > shownTop)
                    ++cut;
            }
        }
        return cut;
    }
    int LineCount() const
    {
        int lines = 0;
        for (QTextBlock block = Name()->document()->begin(); block.isValid(); block = block.next())
            lines += block.layout()->lineCount();
        return lines;
    }
};

} // namespace

TEST_F(PropertyNameLinesStoryTest, TheNameBoxShowsWholeLinesOnly)
{
    TaskPtr plan = NewPlan();
    MakeTask(plan.get(), kLongName);
    MakeTask(plan.get(), L"短い名前");
    StartOn(plan);
    Click(Find(kLongName));
    QTextEdit* name = Name();
    ASSERT_NE(name, nullptr);
    ASSERT_TRUE(name->isVisible());
    ASSERT_EQ(name->toPlainText().toStdWString(), kLongName);

    // The usual height: one line, the name on it.
    EXPECT_EQ(LineCount(), 1) << "a box of one line does not wrap";
    EXPECT_EQ(CutLines(), 0) << "a line shows cut in half";

    // The splitter dragged down by three lines' worth: the name wraps, and
    // no line shows in part, wherever the caret takes it.
    QWidget* splitter = Frame()->Pane(frame::FramePane::Property)->findChild<QWidget*>(QStringLiteral("splitter"));
    ASSERT_NE(splitter, nullptr);
    const QPoint grip = splitter->rect().center();
    QTest::mousePress(splitter, Qt::LeftButton, Qt::NoModifier, grip);
    QTest::mouseMove(splitter, grip + QPoint(0, 32));
    QTest::mouseRelease(splitter, Qt::LeftButton, Qt::NoModifier, grip + QPoint(0, 32));
    RunLoop(30);
    EXPECT_GE(LineCount(), 2) << "a taller box wraps the name";
    EXPECT_EQ(CutLines(), 0);
    name->setFocus();
    name->moveCursor(QTextCursor::End);
    RunLoop(20);
    EXPECT_EQ(CutLines(), 0) << "scrolled to the caret";

    // A short name in the same box.
    Click(Find(L"短い名前"));
    EXPECT_EQ(LineCount(), 1);
    EXPECT_EQ(CutLines(), 0);
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}
