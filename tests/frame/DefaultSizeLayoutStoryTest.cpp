// The main window at its default size (1280 × 800), offscreen, with the
// program's own document host and dialogs: the details tab of the task
// property shows the recurring-task rules above their buttons, the Network
// pane's Item column takes the width the other columns leave (docked,
// resized, floated and docked again), and the
// options dialog opens with the keyboard in its page tree.
#include "tests/frame/DefaultSizeFrame.h"

#include "shell/frame/FrameCommands.h"
#include "shell/frame/FrameDialogs.h"
#include "shell/frame/InstalledDialogs.h"
#include "shell/frame/QtHosts.h"

#include "dialogs/VornOption.h"
#include "panes/BarLog.h"
#include "panes/BarLogListCtrl.h"
#include "panes/PageDialogs.h"
#include "panes/PropPageMisc.h"
#include "panes/Property.h"
#include "panes/PropertyTabs.h"
#include "panes/TransferLogColumns.h"

#include "document/DocumentHost.h"
#include "document/VornDoc.h"
#include "foundation/app/AppFolders.h"
#include "foundation/app/AppMessages.h"
#include "foundation/app/VornApp.h"
#include "model/ReservationRule.h"
#include "model/Task.h"

#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QDockWidget>
#include <QHeaderView>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace frame;

namespace {

class DefaultSizeLayoutStoryTest : public DefaultSizeFrame {
protected:
    void SetUp() override
    {
        DefaultSizeFrame::SetUp();
        Open();
    }

    // The first widget of the type below the pane's dock.
    template <typename T>
    T* InPane(FramePane pane) const
    {
        for (QWidget* w : frame_->Pane(pane)->findChildren<QWidget*>())
            if (auto* found = dynamic_cast<T*>(w))
                return found;
        return nullptr;
    }
};

} // namespace

TEST_F(DefaultSizeLayoutStoryTest, TheDetailsTabShowsTheRulesAboveTheirButtons)
{
    // A folder with three rules, selected.
    CTask* file = doc_->root->children.back().get();
    TaskPtr folder = CTask::Create(file);
    folder->name = L"定例";
    folder->folder = true;
    folder->EnsureIdentity();
    for (const wchar_t* name : {L"週次会議", L"月次報告", L"棚卸"}) {
        ReservationRule rule;
        rule.name = name;
        rule.dm = 1;
        rule.w = 2;
        folder->SetReservationRule(-1, rule);
    }
    doc_->ClearSelection();
    doc_->SelectTask(folder.get());
    frame_->Router().SendAppMessage(UM_SELECTION_CHANGED, 0, 0);
    Settle();

    QDockWidget* dock = frame_->Pane(FramePane::Property);
    ASSERT_NE(dock, nullptr);
    if (!dock->isVisible()) {
        frame_->Cmd(Panes()[static_cast<size_t>(FramePane::Property)].toggle);
        Settle();
    }
    ASSERT_TRUE(dock->isVisible());
    CProperty* property = InPane<CProperty>(FramePane::Property);
    ASSERT_NE(property, nullptr);
    const int tab = property->TabOfBit(property::kPageMisc);
    ASSERT_GE(tab, 0);
    property->SelectTab(tab);
    Settle();
    auto* misc = dynamic_cast<CPropPageMisc*>(property->PageAt(tab));
    ASSERT_NE(misc, nullptr);
    QTreeWidget* rules = misc->RuleList();
    ASSERT_EQ(rules->topLevelItemCount(), 3);

    // Each button lies wholly below the list.
    const int listBottom = rules->mapTo(misc, QPoint(0, rules->height())).y();
    for (QPushButton* button : {misc->AddButton(), misc->EditButton(), misc->DeleteButton()}) {
        SCOPED_TRACE(button->text().toStdString());
        EXPECT_GE(button->mapTo(misc, QPoint(0, 0)).y(), listBottom);
        EXPECT_GE(button->height(), button->minimumSizeHint().height());
    }
    // Every rule's row is in the list's view, not only the first.
    const QRect view = rules->viewport()->rect();
    for (int i = 0; i < 3; ++i) {
        const QRect row = rules->visualItemRect(rules->topLevelItem(i));
        EXPECT_TRUE(view.contains(row)) << "row " << i << " at " << row.y() << "+" << row.height() << " in "
                                        << view.height();
    }
}

TEST_F(DefaultSizeLayoutStoryTest, TheNetworkPanesItemColumnFillsTheDockedPane)
{
    QDockWidget* dock = frame_->Pane(FramePane::Network);
    ASSERT_NE(dock, nullptr);
    if (!dock->isVisible()) {
        frame_->Cmd(Panes()[static_cast<size_t>(FramePane::Network)].toggle);
        Settle();
    }
    ASSERT_TRUE(dock->isVisible());
    ASSERT_FALSE(dock->isFloating());
    CBarLog* log = InPane<CBarLog>(FramePane::Network);
    ASSERT_NE(log, nullptr);
    CBarLogListCtrl* list = log->List();
    ASSERT_GT(list->columnCount(), 0);
    auto check = [&](const char* when, int atLeast) {
        SCOPED_TRACE(when);
        int others = 0;
        for (int i = 1; i < list->columnCount(); ++i)
            others += list->columnWidth(i);
        const int expected = std::max(20, list->viewport()->width() - others);
        EXPECT_EQ(list->columnWidth(0), expected) << "viewport " << list->viewport()->width();
        EXPECT_GE(list->columnWidth(0), atLeast) << list->columnCount() << " columns, rows " << list->viewport()->width() << ", list " << list->width() << ", pane " << dock->width();
    };
    // Docked at the right edge, 160 pixels wide: Item and Status.
    check("at the default size", 40);
    // The pane made wider by the user.
    frame_->resizeDocks({dock}, {dock->width() + 200}, Qt::Horizontal);
    frame_->resizeDocks({dock}, {dock->height() + 60}, Qt::Vertical);
    Settle();
    check("after a resize", 40);
    // Floated and docked again.
    dock->setFloating(true);
    Settle();
    dock->resize(dock->width() + 120, dock->height());
    Settle();
    check("floating", 40);
    dock->setFloating(false);
    Settle();
    check("docked again", 40);
}

TEST_F(DefaultSizeLayoutStoryTest, TheOptionsDialogOpensWithTheKeyboardInItsTree)
{
    frame_->activateWindow();
    QWidget* focused = nullptr;
    QWidget* tree = nullptr;
    bool enabled = false;
    int tries = 0;
    std::function<void()> poll = [&]() {
        auto* dialog = dynamic_cast<CVornOption*>(QApplication::activeModalWidget());
        if (dialog != nullptr && dialog->isEnabled()) {
            QApplication::processEvents();
            enabled = true;
            focused = QApplication::focusWidget();
            tree = dialog->Tree();
            // The arrow key moves in the tree, as the user's first key.
            dialog->reject();
            return;
        }
        if (++tries < 500)
            QTimer::singleShot(10, poll);
        else if (auto* modal = dynamic_cast<QDialog*>(QApplication::activeModalWidget()))
            modal->reject(); // never left open: the test goes on and fails
    };
    QTimer::singleShot(0, poll);
    frame_->Router().SendAppMessage(UM_OPEN_OPTIONS, 0, 0);
    ASSERT_TRUE(enabled);
    EXPECT_EQ(focused, tree) << (focused ? focused->metaObject()->className() : "no focus");
}
