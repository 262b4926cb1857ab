// What the running program shows reads whole: a message box is wide enough
// for its caption (the window manager draws it beside the window's buttons).
#define VORN_INSTANCE_WORKER ""
#include "tests/frame/PlanStorySupport.h"

#include "document/VornDoc.h"
#include "shell/QtTranslations.h"
#include "shell/frame/HelpCommands.h"
#include "shell/frame/MainFrame.h"
#include "shell/frame/QtHosts.h"
#include "view/ViewCommands.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPointer>
#include <QRadioButton>
#include <QStyle>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

class JapaneseLooksStoryTest : public frametest::PlanStoryTest {
protected:
    void TearDown() override
    {
        frame::SetDialogRunner(nullptr);
        PlanStoryTest::TearDown();
    }
    // The widget of that name the visible property pane shows.
    template <class Widget>
    Widget* PaneChild(const QString& name) const
    {
        for (Widget* widget : Frame()->findChildren<Widget*>(name))
            if (widget->isVisible())
                return widget;
        return nullptr;
    }
};

} // namespace

TEST_F(JapaneseLooksStoryTest, TheBoxAfterEmptyingTheBinIsWideEnoughForItsCaption)
{
    TaskPtr plan = NewPlan();
    MakeTask(plan.get(), L"捨てる");
    MakeTask(plan.get(), L"残す");
    StartOn(plan);
    Click(Find(L"捨てる"));
    QTest::keyClick(List(), Qt::Key_Delete);
    RunLoop(50);
    ASSERT_EQ(Doc()->GetRecycler()->children.size(), 1u);

    // Each box is measured as it shows, then answered: Y to the question,
    // Enter to the notice.
    struct Seen {
        QString text;
        QString caption;
        int width = 0;
    };
    std::vector<Seen> seen;
    QPointer<QMessageBox> answered;
    QTimer user;
    user.setInterval(15);
    QObject::connect(&user, &QTimer::timeout, [&]() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || box == answered.data() || !box->isVisible())
            return;
        answered = box;
        seen.push_back({box->text(), box->windowTitle(), box->width()});
        QTest::keyClick(box, seen.size() == 1 ? Qt::Key_Y : Qt::Key_Return);
    });
    watchdog_.stop();
    user.start();
    ASSERT_TRUE(Trigger(viewcmd::kEmptyRecycler));
    RunLoop(300);
    user.stop();
    watchdog_.start();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].text, QStringLiteral("ごみ箱を空にしました。"));
    for (const Seen& box : seen) {
        SCOPED_TRACE(box.text.toStdString());
        EXPECT_EQ(box.caption, QStringLiteral("ごみ箱 - Vorn.5 Professional"));
        // The caption in the title bar's bold face, beside the window's
        // icon and its three buttons.
        QFont bold = QApplication::font();
        bold.setBold(true);
        const QFontMetrics metrics(bold);
        EXPECT_GE(box.width, metrics.horizontalAdvance(box.caption) + 4 * metrics.height());
        EXPECT_GE(box.width, CaptionWidth(box.caption));
    }
}
