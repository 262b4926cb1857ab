// Attaching a file in the running program whose name is longer than an
// attachment may have: the file chooser refuses it at once, with a box that
// names the limit, and stays open; nothing is attached.
#define VORN_INSTANCE_WORKER ""
#include "tests/frame/PlanStorySupport.h"

#include "panes/AttachmentCommands.h"
#include "panes/AttachmentListCtrl.h"
#include "shell/frame/MainFrame.h"

#include "document/AttachmentStore.h"
#include "document/VornDoc.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTabBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class AttachmentNameStoryTest : public frametest::PlanStoryTest {};

} // namespace

TEST_F(AttachmentNameStoryTest, TheChooserRefusesAnOverLongNameAtOnceNamingTheLimit)
{
    TaskPtr plan = NewPlan();
    MakeTask(plan.get(), L"資料");
    StartOn(plan);
    CTask* task = Find(L"資料");
    Click(task);

    // The property pane's 添付 page.
    CAttachmentListCtrl* list = AttachmentList();
    ASSERT_NE(list, nullptr);

    // The user answers the program's windows as they come: the menu's
    // 追加..., the chooser with each name in turn, then Cancel; every box
    // is read and closed.
    watchdog_.stop();
    const std::vector<QString> names = {QString(300, QLatin1Char('a')) + QStringLiteral(".txt"),
                                        QString(5000, QChar(u'長')) + QStringLiteral(".xlsx")};
    size_t typed = 0;
    bool chooserOpenAfterBox = true;
    int choosers = 0;
    std::vector<std::wstring> boxes;
    QPointer<QFileDialog> answered;
    QTimer user;
    user.setInterval(15);
    QObject::connect(&user, &QTimer::timeout, [&]() {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* action : menu->actions())
                if (action->data().toInt() == attach::kIdAttachAdd) {
                    menu->setActiveAction(action);
                    QTest::keyClick(menu, Qt::Key_Return);
                    return;
                }
            menu->close();
            return;
        }
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            boxes.push_back(box->text().toStdWString());
            box->close();
            return;
        }
        auto* chooser = qobject_cast<QFileDialog*>(modal);
        if (chooser == nullptr)
            return;
        if (chooser != answered) {
            answered = chooser;
            ++choosers;
        }
        if (typed > boxes.size())
            return; // the box for the last name has not come yet
        if (typed > 0 && !chooser->isVisible())
            chooserOpenAfterBox = false;
        auto* name = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (name == nullptr)
            return;
        if (typed == names.size()) {
            chooser->reject();
            return;
        }
        name->setText(names[typed++]);
        // Return from the event loop: the box it brings runs a loop of its
        // own, in which this timer must go on answering.
        QTimer::singleShot(0, name, [name]() { QTest::keyClick(name, Qt::Key_Return); });
    });
    user.start();
    const QPoint inside = list->viewport()->rect().center();
    QContextMenuEvent request(QContextMenuEvent::Mouse, inside, list->viewport()->mapToGlobal(inside));
    QApplication::sendEvent(list->viewport(), &request);
    RunLoop(50);
    user.stop();

    EXPECT_EQ(choosers, 1) << "one chooser, kept open through both refusals";
    EXPECT_TRUE(chooserOpenAfterBox);
    ASSERT_EQ(boxes.size(), names.size());
    for (const std::wstring& text : boxes) {
        EXPECT_NE(text.find(L"ファイル名の長さ制限"), std::wstring::npos) << Utf8FromWide(text);
        EXPECT_NE(text.find(L"200バイト"), std::wstring::npos) << "the box names the limit";
        EXPECT_LT(text.size(), 400u) << "the box shows the name's start, not all of it";
    }
    EXPECT_NE(boxes[0].find(L"304バイト"), std::wstring::npos) << Utf8FromWide(boxes[0]);
    EXPECT_NE(boxes[1].find(L"15005バイト"), std::wstring::npos) << Utf8FromWide(boxes[1]);
    EXPECT_TRUE(task->attachments.empty());
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}
