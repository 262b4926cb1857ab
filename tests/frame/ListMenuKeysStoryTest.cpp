// The task list's menus from the keyboard in the running program: Shift+F10
// and the menu key (the desktop's keyboard request for a context menu) on
// the selected row open the menu a right click on that row opens (the
// task's, the file's or the recycle bin's), with the same items, at the
// row.
#define VORN_INSTANCE_WORKER ""
#include "tests/frame/PlanStorySupport.h"

#include "document/VornDoc.h"
#include "panes/BarList.h"
#include "panes/BarListCtrl.h"
#include "panes/BarShortcut.h"
#include "panes/BarShortcutCtrl.h"
#include "panes/ShortcutEntries.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QMenu>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

namespace {

class ListMenuKeysStoryTest : public frametest::PlanStoryTest {
protected:
    // The texts of the menu that opens while `open` runs (empty: none opened)
    // and its place; the menu is closed once read.
    struct Shown {
        QStringList items;
        QRect at;
    };
    Shown MenuWhile(const std::function<void()>& open)
    {
        Shown shown;
        QTimer reader;
        reader.setInterval(20);
        QObject::connect(&reader, &QTimer::timeout, [&]() {
            auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (popup == nullptr)
                return;
            for (QAction* item : popup->actions())
                if (!item->isSeparator())
                    shown.items << item->text();
            shown.at = popup->geometry();
            popup->close();
        });
        reader.start();
        open();
        RunLoop(50);
        return shown;
    }
    // The menu a right click on the task's row opens, in its first column.
    Shown RightClickMenu(CTask* task)
    {
        return MenuWhile([this, task]() {
            const QRect row = List()->ItemRect(List()->FindItem(task));
            const QPoint at(List()->ColumnWidth(0) / 2, row.center().y());
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, List()->viewport()->mapToGlobal(at));
            QApplication::sendEvent(List()->viewport(), &event);
        });
    }
};

} // namespace

TEST_F(ListMenuKeysStoryTest, ShiftF10AndTheMenuKeyOpenTheSelectedRowsMenuAtTheRow)
{
    TaskPtr plan = NewPlan();
    CTask* folder = MakeTask(plan.get(), L"見積", true);
    MakeTask(folder, L"見積書");
    MakeTask(folder, L"請求書");
    StartOn(plan);
    // A task in the bin, so that its menu offers to empty it.
    DeleteUndoRedo(Find(L"請求書"));
    ASSERT_NE(Doc()->GetRecycler(), nullptr);
    ASSERT_GE(List()->FindItem(Doc()->GetRecycler()), 0);

    struct Row {
        const char* what;
        std::function<CTask*()> task;
        QString item; // an item only this menu has
    };
    const Row rows[] = {
        {"a task", [this]() { return Find(L"見積書"); }, QStringLiteral("切り取り(&X)\tCtrl+X")},
        {"the file", [this]() { return PlanFile(); }, QStringLiteral("閉じる(&C)\tCtrl+W")},
        {"the recycle bin", [this]() { return Doc()->GetRecycler(); }, QStringLiteral("ごみ箱を空にする(&J)")},
    };
    struct Key {
        const char* what;
        std::function<void()> press;
    };
    const Key keys[] = {
        {"Shift+F10", [this]() { QTest::keyClick(List(), Qt::Key_F10, Qt::ShiftModifier); }},
        // The desktop makes the menu key a keyboard's request for the
        // context menu, sent to the widget with the keys at the pointer.
        {"the menu key",
         [this]() {
             const QPoint pointer = QCursor::pos();
             QContextMenuEvent event(QContextMenuEvent::Keyboard, List()->mapFromGlobal(pointer), pointer);
             QApplication::sendEvent(List(), &event);
         }},
    };
    for (const Row& row : rows) {
        CTask* task = row.task();
        ASSERT_NE(task, nullptr) << row.what;
        Click(task);
        const Shown clicked = RightClickMenu(task);
        ASSERT_FALSE(clicked.items.isEmpty()) << row.what << ": a right click opened no menu";
        EXPECT_TRUE(clicked.items.contains(row.item)) << row.what << ": " << clicked.items.join(u',').toStdString();
        // The menu's top left at the middle of the row's first column.
        const QRect rowRect = List()->ItemRect(List()->FindItem(task));
        const QPoint corner =
            List()->viewport()->mapToGlobal(QPoint(List()->ColumnWidth(0) / 2, rowRect.center().y()));
        const QRect screen = List()->screen()->geometry();
        for (const Key& key : keys) {
            List()->setFocus();
            const Shown keyed = MenuWhile(key.press);
            EXPECT_EQ(keyed.items.join(u'|').toStdString(), clicked.items.join(u'|').toStdString())
                << row.what << ", " << key.what;
            // Unless the screen's bottom edge pushed it up.
            if (!keyed.items.isEmpty() && corner.y() + keyed.at.height() <= screen.bottom()) {
                EXPECT_EQ(keyed.at.topLeft(), corner) << row.what << ", " << key.what;
            }
            EXPECT_EQ(Doc()->GetSelectedTask(), task) << row.what << ", " << key.what << ": the selection moved";
        }
    }
}

// Shift+F10 in the To-Do pane and in the shortcut pane opens the menu of
// the selected row, as the menu key does there.
TEST_F(ListMenuKeysStoryTest, ShiftF10OpensTheMenusOfTheToDoAndShortcutPanes)
{
    TaskPtr plan = NewPlan();
    CTask* task = MakeTask(plan.get(), L"見積書");
    // Late: the To-Do pane lists it.
    task->begin = DateValue::FromDate(2024, 5, 2);
    task->end = DateValue::FromDate(2024, 5, 3);
    StartOn(plan);
    struct Pane {
        const char* what;
        // Shows the pane, selects a row of it and gives it the keys; the
        // list that has them.
        std::function<QAbstractScrollArea*()> select;
        QString item; // an item of its menu
    };
    const Pane panes[] = {
        {"the To-Do pane",
         [this]() -> QAbstractScrollArea* {
             QDockWidget* dock = Frame()->Pane(frame::FramePane::ToDo);
             dock->show();
             auto* todo = dynamic_cast<CBarList*>(dock->widget());
             CBarListCtrl* rows = todo != nullptr ? todo->List() : nullptr;
             if (rows == nullptr)
                 return nullptr;
             for (int i = 0; i < rows->GetItemCount(); ++i)
                 if (rows->GetItemTask(i) == Find(L"見積書")) {
                     rows->EnsureVisible(i);
                     QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier, rows->GetItemRect(i).center());
                     RunLoop(30);
                     return rows;
                 }
             return nullptr;
         },
         QStringLiteral("詳細設定")},
        {"the shortcut pane",
         [this]() -> QAbstractScrollArea* {
             QDockWidget* dock = Frame()->Pane(frame::FramePane::Shortcut);
             dock->show();
             auto* shortcuts = dynamic_cast<CBarShortcut*>(dock->widget());
             if (shortcuts == nullptr)
                 return nullptr;
             shortcuts->SetTab(kShortcutFiles);
             RunLoop(30);
             CBarShortcutCtrl* rows = shortcuts->List();
             if (rows->GetItemCount() == 0)
                 return nullptr;
             QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier, rows->GetItemRect(0).center());
             RunLoop(30);
             return rows;
         },
         QStringLiteral("ファイルを閉じる")},
    };
    for (const Pane& pane : panes) {
        QAbstractScrollArea* rows = pane.select();
        ASSERT_NE(rows, nullptr) << pane.what;
        rows->setFocus();
        RunLoop(30);
        const Shown byMenuKey = MenuWhile([rows]() {
            const QPoint pointer = QCursor::pos();
            QContextMenuEvent event(QContextMenuEvent::Keyboard, rows->mapFromGlobal(pointer), pointer);
            QApplication::sendEvent(rows, &event);
        });
        ASSERT_TRUE(byMenuKey.items.contains(pane.item)) << pane.what << ": " << byMenuKey.items.join(u',').toStdString();
        rows->setFocus();
        const Shown byShiftF10 = MenuWhile([rows]() { QTest::keyClick(rows, Qt::Key_F10, Qt::ShiftModifier); });
        EXPECT_EQ(byShiftF10.items.join(u'|').toStdString(), byMenuKey.items.join(u'|').toStdString()) << pane.what;
    }
}

namespace {

// The letter a menu item's text underlines ('\0' for none).
QChar Mnemonic(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&')
            continue;
        if (text[i + 1] != u'&')
            return text[i + 1].toUpper();
        ++i;
    }
    return QChar();
}

// The letters the menu's items underline more than once, as
// "<letter>: <item>,<item>" lines.
std::string RepeatedLetters(const QStringList& texts)
{
    std::map<QChar, QStringList> items;
    for (const QString& text : texts)
        if (const QChar letter = Mnemonic(text); !letter.isNull())
            items[letter] << text.section(u'\t', 0, 0);
    std::string repeated;
    for (const auto& [letter, named] : items)
        if (named.size() > 1)
            repeated += QString(letter).toStdString() + ": " + named.join(u',').toStdString() + "\n";
    return repeated;
}

} // namespace

// Each letter of the task list's menus stands once in its menu, so that the
// letter chooses its item: on a task, the letter of 上位階層に移動 moves
// it out of its folder at once.
TEST_F(ListMenuKeysStoryTest, EachLetterOfTheListMenusChoosesOneItem)
{
    TaskPtr plan = NewPlan();
    CTask* folder = MakeTask(plan.get(), L"見積", true);
    MakeTask(folder, L"見積書");
    MakeTask(folder, L"請求書");
    StartOn(plan);
    DeleteUndoRedo(Find(L"請求書"));
    struct Row {
        const char* what;
        std::function<CTask*()> task;
    };
    const Row rows[] = {
        {"a task", [this]() { return Find(L"見積書"); }},
        {"the file", [this]() { return PlanFile(); }},
        {"the recycle bin", [this]() { return Doc()->GetRecycler(); }},
    };
    for (const Row& row : rows) {
        CTask* task = row.task();
        ASSERT_NE(task, nullptr) << row.what;
        Click(task);
        const Shown menu = RightClickMenu(task);
        ASSERT_FALSE(menu.items.isEmpty()) << row.what;
        EXPECT_EQ(RepeatedLetters(menu.items), "") << row.what;
    }

    // The letter of 上位階層に移動 on 見積書 chooses it.
    CTask* task = Find(L"見積書");
    Click(task);
    List()->setFocus();
    QChar letter;
    QTimer chooser;
    chooser.setInterval(10);
    QObject::connect(&chooser, &QTimer::timeout, [&]() {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (popup == nullptr || !letter.isNull())
            return;
        for (QAction* action : popup->actions())
            if (action->text().startsWith(QStringLiteral("上位階層に移動")))
                letter = Mnemonic(action->text());
        if (letter.isNull()) {
            popup->close();
            return;
        }
        QTest::keyClick(popup, static_cast<Qt::Key>(letter.unicode()));
        // A letter that only moved the highlight leaves the menu open.
        QTimer::singleShot(50, [] {
            if (QWidget* still = QApplication::activePopupWidget())
                still->close();
        });
    });
    chooser.start();
    QTest::keyClick(List(), Qt::Key_F10, Qt::ShiftModifier);
    RunLoop(200);
    chooser.stop();
    ASSERT_FALSE(letter.isNull()) << "the task's menu has no 上位階層に移動 with a letter";
    EXPECT_EQ(task->parent, PlanFile()) << "the letter " << QString(letter).toStdString() << " moved nothing";
}
