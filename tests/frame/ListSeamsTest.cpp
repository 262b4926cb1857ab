// The task list inside the running program: the application object, the
// shell's host with its idle pass and every host the program installs, the
// main window made by the start-up with a plan file named on the command
// line. Each story drives the list with the mouse and the keys and looks at
// what the user sees: the panes following the selection, the in-place
// editor's text, the context menus acting on the row under the pointer, the
// calendar header following the chart and found tasks scrolled into view.
#include "shell/ShellApp.h"
#include "shell/frame/FrameCommands.h"
#include "shell/frame/FrameShellHost.h"
#include "shell/frame/FrameViewHost.h"
#include "shell/frame/MainFrame.h"
#include "shell/frame/StatusText.h"
#include "shell/frame/VornStatusBar.h"

#include "document/VornDoc.h"
#include "foundation/io/FileApi.h"
#include "foundation/text/Unicode.h"
#include "model/Calendar.h"
#include "model/Task.h"
#include "model/TaskFile.h"
#include "view/ChartMetrics.h"
#include "view/DlgEditValuePopup.h"
#include "view/VornHeaderCtrl.h"
#include "view/VornListCtrl.h"
#include "view/VornView.h"
#include "view/ViewCommands.h"

// The instance worker is not needed here.
#define VORN_INSTANCE_WORKER ""
#include "tests/document/TaskFileWriting.h"
#include "tests/frame/ProgramRun.h"
#include "tests/shell/ShellTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QEventLoop>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

std::wstring TaskName(int index)
{
    wchar_t name[32];
    std::swprintf(name, 32, L"タスク%06d", index);
    return name;
}

// Writes a plan file of `count` tasks "タスク000000", ... directly below the
// file node, which is saved open; task 1 is planned `farDays` days after
// today (0: no plan).
void WritePlan(const std::string& path, int count, int farDays = 0)
{
    TaskPtr file = CTask::Create(nullptr, nullptr, TaskNodeKind::File);
    file->folder = true;
    file->open = true;
    CTask* last = nullptr;
    for (int i = 0; i < count; ++i) {
        TaskPtr task = CTask::Create(file.get(), last);
        task->name = TaskName(i);
        if (i == 1 && farDays != 0) {
            task->begin = DateValue::Today() + static_cast<double>(farDays);
            task->end = task->begin + 3.0;
        }
        last = task.get();
    }
    OpenFileInfo info;
    info.calendar = std::make_shared<CCalendar>();
    ASSERT_TRUE(testsupport::WriteTaskTree(WidePath(path), file, info));
}

// The program as main() makes it, with the plan on its command line.
class ListSeamsTest : public frametest::RunningProgramTest {
protected:
    void Start(int tasks, int farDays = 0)
    {
        Install();
        plan_ = env_.tmp / "docs/plan.xhc5";
        WritePlan(plan_, tasks, farDays);
        Launch(plan_);
        ASSERT_NE(File(), nullptr);
        List()->setFocus();
        RunLoop(30);
    }

    CVornView* View() const { return Frame()->Views()->ActiveView(); }
    CVornListCtrl* List() const { return View()->List(); }
    CTask* File() const
    {
        for (const TaskPtr& node : Doc()->root->children)
            if (node->type != L"recycler" && !node->children.empty())
                return node.get();
        return nullptr;
    }
    CTask* Task(int index) const
    {
        CTask* file = File();
        return file && index < static_cast<int>(file->children.size())
                   ? file->children[static_cast<size_t>(index)].get()
                   : nullptr;
    }
    // A point on the task's name, or on its day `day` of the chart.
    QPoint NamePoint(CTask* task) const
    {
        const QRect row = List()->ItemRect(List()->FindItem(task));
        return {CVornListCtrl::LabelLeft(task) + 12, row.center().y()};
    }
    QPoint DayPoint(CTask* task, int day) const
    {
        const QRect row = List()->ItemRect(List()->FindItem(task));
        const QRect chart = List()->ChartArea();
        const int left = chart.right() + 1 - List()->ColumnWidth(List()->ColumnCount() - 1);
        return {left + day * List()->Owner().GetDayWidth() + 1, row.center().y()};
    }
    void Click(CTask* task)
    {
        ASSERT_GE(List()->FindItem(task), 0);
        QTest::mouseClick(List()->viewport(), Qt::LeftButton, Qt::NoModifier, NamePoint(task));
        RunLoop(30);
    }
    // The name the property pane's task page shows.
    QString PaneName(frame::FramePane pane) const
    {
        auto* name = Frame()->Pane(pane)->findChild<QTextEdit*>(QStringLiteral("name1002"));
        return name && name->isVisibleTo(Frame()->Pane(pane)) ? name->toPlainText() : QStringLiteral("<none>");
    }
    // Right button at the point: the press, then the menu request Qt sends
    // after it. `inMenu` runs while the menu is open (the menu given) and
    // may choose an item; the menu is closed afterwards either way.
    void RightClick(const QPoint& point, const std::function<void(QMenu*)>& inMenu)
    {
        bool shown = false;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&]() {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr || shown)
                return;
            shown = true;
            inMenu(menu);
            if (menu->isVisible())
                menu->close();
        });
        poll.start();
        QTest::mousePress(List()->viewport(), Qt::RightButton, Qt::NoModifier, point);
        QContextMenuEvent request(QContextMenuEvent::Mouse, point, List()->viewport()->mapToGlobal(point));
        QApplication::sendEvent(List()->viewport(), &request);
        QTest::mouseRelease(List()->viewport(), Qt::RightButton, Qt::NoModifier, point);
        poll.stop();
        RunLoop(30);
        EXPECT_TRUE(shown) << "no menu opened";
    }
    // Chooses the menu's item of the command as the keyboard does; false
    // when the menu has no such item.
    static bool Choose(QMenu* menu, int id)
    {
        for (QAction* action : menu->actions()) {
            if (action->data().toInt() != id)
                continue;
            menu->setActiveAction(action);
            QTest::keyClick(menu, Qt::Key_Return);
            return true;
        }
        return false;
    }

    std::string plan_;
};

// Clicking a task and moving with Down: the property panes, the status text
// and the chart follow the task the list selected, and the pane's edits go
// to that task.
TEST_F(ListSeamsTest, PanesStatusAndChartFollowTheSelectionMadeInTheList)
{
    Start(40, 400);
    CTask* first = Task(0);
    CTask* second = Task(1);
    Click(first);
    ASSERT_EQ(Doc()->GetSelectedTask(), first);
    EXPECT_EQ(PaneName(frame::FramePane::Property).toStdWString(), first->name);
    EXPECT_EQ(Frame()->StatusBar()->PaneText().toStdWString(), frame::SelectedTaskStatusText(*first));
    const DateValue chartBefore = View()->ChartDate();

    QTest::keyClick(List(), Qt::Key_Down);
    RunLoop(50);
    ASSERT_EQ(Doc()->GetSelectedTask(), second);
    EXPECT_EQ(PaneName(frame::FramePane::Property).toStdWString(), second->name);
    EXPECT_EQ(PaneName(frame::FramePane::Property2).toStdWString(), second->name);
    EXPECT_EQ(Frame()->StatusBar()->PaneText().toStdWString(), frame::SelectedTaskStatusText(*second));
    // The chart seeks the task's plan, 400 days ahead.
    EXPECT_GT(View()->ChartDate().Value(), chartBefore.Value() + 300.0);

    // The task page's 中止 stops the task it shows.
    auto* stop = Frame()->Pane(frame::FramePane::Property)->findChild<QAbstractButton*>(QStringLiteral("check1018"));
    ASSERT_NE(stop, nullptr);
    ASSERT_TRUE(stop->isVisible());
    ASSERT_TRUE(stop->isEnabled());
    QTest::mouseClick(stop, Qt::LeftButton);
    RunLoop(30);
    EXPECT_TRUE(second->stop.IsValid());
    EXPECT_FALSE(first->stop.IsValid());

    // Typing into the page's name renames the task it shows, without a box.
    auto* name = Frame()->Pane(frame::FramePane::Property)->findChild<QTextEdit*>(QStringLiteral("name1002"));
    ASSERT_NE(name, nullptr);
    name->setFocus();
    name->moveCursor(QTextCursor::End);
    QTest::keyClicks(name, QStringLiteral("X"));
    List()->setFocus();
    RunLoop(50);
    EXPECT_EQ(second->name, TaskName(1) + L"X");
    EXPECT_EQ(first->name, TaskName(0));
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

// Renaming shows the current name selected in a font the user can read, and
// what is typed replaces it.
TEST_F(ListSeamsTest, RenameEditorShowsTheNameAndTheTyping)
{
    Start(10);
    CTask* task = Task(2);
    Click(task);
    struct Case {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const Case cases[] = {
        {"F2 renames", Qt::Key_F2, Qt::NoModifier},
        {"Insert makes a task", Qt::Key_Insert, Qt::NoModifier},
        {"Ctrl+N makes a task", Qt::Key_N, Qt::ControlModifier},
        {"Ctrl+F makes a folder", Qt::Key_F, Qt::ControlModifier},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Click(task);
        QTest::keyClick(List(), c.key, c.modifiers);
        RunLoop(30);
        CDlgEditValuePopup& popup = List()->EditPopup();
        ASSERT_TRUE(popup.IsOpen());
        CTask* edited = Doc()->GetSelectedTask();
        QLineEdit* editor = popup.TextEditor();
        ASSERT_TRUE(editor->isVisible());
        EXPECT_EQ(editor->text().toStdWString(), edited->name);
        EXPECT_EQ(editor->selectedText(), editor->text());
        // The text fills the cell's height rather than a pixel or two.
        const int cellHeight = popup.CellRect().height();
        EXPECT_GE(QFontMetrics(editor->font()).height() * 2, cellHeight) << editor->font().toString().toStdString();

        QTest::keyClicks(editor, QStringLiteral("WWW"));
        RunLoop(20);
        EXPECT_EQ(editor->text(), QStringLiteral("WWW"));
        // What the screen shows of the editor: the typed letters leave ink.
        const QImage image = editor->grab().toImage();
        const QRgb base = image.pixel(image.width() - 2, image.height() / 2);
        int ink = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ink += qGray(image.pixel(x, y)) + 60 < qGray(base) ? 1 : 0;
        EXPECT_GT(ink, 40) << "the editor shows no text";
        QTest::keyClick(editor, Qt::Key_Return);
        RunLoop(30);
        EXPECT_FALSE(popup.IsOpen());
        EXPECT_EQ(edited->name, L"WWW");
    }
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

// F2 and Enter on the name the task has, left as it stands or typed again:
// nothing changes, so the title gets no "*" and Ctrl+Z has nothing to undo.
TEST_F(ListSeamsTest, RenamingToTheSameNameRecordsNothing)
{
    Start(10);
    CTask* task = Task(2);
    const std::wstring name = task->name;
    struct Case {
        const char* what;
        bool type_again;
    };
    const Case cases[] = {{"left as it stands", false}, {"typed again", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Click(task);
        QTest::keyClick(List(), Qt::Key_F2);
        RunLoop(30);
        CDlgEditValuePopup& popup = List()->EditPopup();
        ASSERT_TRUE(popup.IsOpen());
        QLineEdit* editor = popup.TextEditor();
        if (c.type_again) {
            // The name is Japanese, which the test's key clicks cannot type.
            editor->clear();
            editor->insert(QString::fromStdWString(name));
        }
        QTest::keyClick(editor, Qt::Key_Return);
        RunLoop(30);
        EXPECT_FALSE(popup.IsOpen());
        EXPECT_EQ(task->name, name);
        EXPECT_TRUE(Doc()->undo_list.empty());
        EXPECT_FALSE(Frame()->windowTitle().contains(QStringLiteral(" *"))) << Frame()->windowTitle().toStdString();
    }
    QTest::keyClick(List(), Qt::Key_Z, Qt::ControlModifier);
    RunLoop(30);
    EXPECT_EQ(Task(2), task);
    EXPECT_EQ(task->name, name);
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

// F2 opens the editor over the name's text: the tree lines and the icon
// before it stay as they were, and the typing starts where the name stood.
TEST_F(ListSeamsTest, RenameEditorStartsAtTheNameLeavingTreeLinesAndIcon)
{
    Start(10);
    // 名称 as wide as a fresh installation shows it.
    List()->SetColumnWidth(0, 220);
    RunLoop(30);
    struct Case {
        const char* what;
        Qt::Key key;
    };
    const Case cases[] = {
        {"F2", Qt::Key_F2},
        {"Right on a task", Qt::Key_Right},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTask* task = Task(3);
        Click(task);
        ASSERT_EQ(Doc()->GetSelectedTask(), task);
        RunLoop(30);
        const QRect row = List()->ItemRect(List()->FindItem(task));
        const int label = CVornListCtrl::LabelLeft(task);

        QTest::keyClick(List(), c.key);
        RunLoop(30);
        CDlgEditValuePopup& popup = List()->EditPopup();
        ASSERT_TRUE(popup.IsOpen());
        // What the row shows before the name (tree lines, expander, icon)
        // is left uncovered; the editor reaches the column's end.
        EXPECT_FALSE(popup.geometry().intersects(QRect(0, row.top(), label - 2, row.height())))
            << "the editor starts at " << popup.geometry().left() << ", the name at " << label;
        EXPECT_LE(popup.geometry().left(), label);
        EXPECT_EQ(popup.geometry().right(), List()->ColumnWidth(0) - 1);
        // The icon (16 × 16, ending 4 pixels before the name) is on screen:
        // more than a flat colour there.
        const QImage icon =
            List()->viewport()->grab(QRect(label - 20, row.center().y() - 8, 16, 16)).toImage();
        std::set<QRgb> colours;
        for (int y = 0; y < icon.height(); ++y)
            for (int x = 0; x < icon.width(); ++x)
                colours.insert(icon.pixel(x, y));
        EXPECT_GE(colours.size(), 3u) << "the icon is covered";
        // The first letter stands where the name's first letter stood.
        QLineEdit* editor = popup.TextEditor();
        editor->setCursorPosition(0);
        const QRect cursor = editor->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const int textLeft = editor->mapTo(List()->viewport(), cursor.center()).x();
        EXPECT_NEAR(textLeft, label, 3);
        QTest::keyClick(editor, Qt::Key_Escape);
        RunLoop(30);
        EXPECT_FALSE(popup.IsOpen());
    }
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

// The file row's menu offers 色の変更 disabled, and then never checked, even
// for a file that has a colour of its own; a task's menu offers it enabled
// and checked by the task's own colour.
TEST_F(ListSeamsTest, FileMenuShowsTheColourCommandDisabledAndUnchecked)
{
    Start(10);
    CTask* file = File();
    file->color = 0x10000FFu;
    Task(2)->color = 0x1FF0000u;
    struct Case {
        const char* what;
        CTask* row;
        bool enabled;
        bool checked;
    };
    const Case cases[] = {
        {"the file's row", file, false, false},
        {"a task with its own colour", Task(2), true, true},
        {"a task without", Task(4), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Click(Task(1));
        bool found = false;
        RightClick(NamePoint(c.row), [&](QMenu* menu) {
            for (QAction* action : menu->actions()) {
                if (action->data().toInt() != CVornListCtrl::kCmdChangeColor)
                    continue;
                found = true;
                EXPECT_EQ(action->isEnabled(), c.enabled);
                EXPECT_EQ(action->isChecked(), c.checked);
            }
        });
        EXPECT_TRUE(found) << "the menu has no 色の変更";
    }
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

// The right button selects the row under the pointer before its menu opens,
// and the menu's command acts on that row.
TEST_F(ListSeamsTest, RightButtonSelectsTheRowItsMenuActsOn)
{
    Start(10);
    CTask* file = File();
    CTask* recycler = Doc()->root->FindChildByType(L"recycler");
    ASSERT_NE(recycler, nullptr);
    ASSERT_GE(List()->FindItem(recycler), 0);
    struct Case {
        const char* what;
        CTask* target;
        bool chart;
        const char* menu;
    };
    const Case cases[] = {
        {"a task's name", Task(4), false, "ListMenu157"},
        {"the file's row", file, false, "ListMenu192"},
        {"the recycle bin", recycler, false, "ListMenu169"},
        {"a day of a task", Task(6), true, "ChartMenu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Click(Task(1));
        QString menuName;
        CTask* selectedInMenu = nullptr;
        const QPoint point = c.chart ? DayPoint(c.target, 2) : NamePoint(c.target);
        RightClick(point, [&](QMenu* menu) {
            menuName = menu->objectName();
            selectedInMenu = Doc()->GetSelectedTask();
        });
        EXPECT_EQ(menuName.toStdString(), c.menu);
        EXPECT_EQ(selectedInMenu, c.target);
        EXPECT_EQ(Doc()->GetSelectedTask(), c.target);
    }

    // Commands chosen from the menus act on the row that was clicked.
    Click(Task(1));
    RightClick(NamePoint(Task(4)), [&](QMenu* menu) {
        EXPECT_TRUE(Choose(menu, CVornListCtrl::kCmdRename));
    });
    ASSERT_TRUE(List()->EditPopup().IsOpen());
    EXPECT_EQ(List()->EditPopup().TextEditor()->text().toStdWString(), Task(4)->name);
    List()->EditPopup().CloseEdit();
    RunLoop(20);

    Click(Task(1));
    CTask* planned = Task(6);
    RightClick(DayPoint(planned, 3), [&](QMenu* menu) {
        EXPECT_TRUE(Choose(menu, 32810)); // 予定: the plan begins and ends on the day
    });
    const DateValue day = View()->ChartDate() + 3.0;
    EXPECT_TRUE(planned->begin.IsValid());
    EXPECT_NEAR(planned->begin.Value(), day.Value(), 0.5);
    EXPECT_NEAR(planned->end.Value(), day.Value(), 0.5);
    EXPECT_FALSE(Task(1)->begin.IsValid() && Task(1)->begin.Value() != 0.0);
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

// Counts the paints of a widget.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

// Scrolling the chart by days with Shift and the wheel or the arrows moves
// it by exactly the days asked, and the calendar header is painted again
// with the rows.
TEST_F(ListSeamsTest, CalendarHeaderFollowsTheChartScrolledByDays)
{
    Start(10);
    Click(Task(1));
    PaintCounter header;
    View()->Header()->viewport()->installEventFilter(&header);
    RunLoop(50);

    struct Step {
        const char* what;
        std::function<void()> act;
        double days;
    };
    const QPoint inRows = NamePoint(Task(2));
    const Step steps[] = {
        {"one notch of the wheel back with Shift",
         [&]() {
             QWheelEvent wheel(inRows, List()->viewport()->mapToGlobal(inRows), QPoint(), QPoint(0, -120),
                               Qt::NoButton, Qt::ShiftModifier, Qt::NoScrollPhase, false);
             QApplication::sendEvent(List()->viewport(), &wheel);
         },
         7.0},
        {"three presses of Shift+Right",
         [&]() {
             for (int i = 0; i < 3; ++i)
                 QTest::keyClick(List(), Qt::Key_Right, Qt::ShiftModifier);
         },
         3.0},
        {"two presses of Shift+Left",
         [&]() {
             for (int i = 0; i < 2; ++i)
                 QTest::keyClick(List(), Qt::Key_Left, Qt::ShiftModifier);
         },
         -2.0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const double before = View()->ChartDate().Value();
        header.paints = 0;
        step.act();
        // The idle pass applies what the keys asked for (at most every 33 ms).
        RunLoop(400);
        EXPECT_NEAR(View()->ChartDate().Value() - before, step.days, 0.01);
        EXPECT_GT(header.paints, 0) << "the header still shows the old dates";
    }
    View()->Header()->viewport()->removeEventFilter(&header);
}

// A chart that starts in the middle of a month names that month (and its
// year) at its left edge on every scale, as it names each month that starts
// in view.
TEST_F(ListSeamsTest, CalendarHeaderNamesThePartialFirstMonthOnEveryScale)
{
    Start(10);
    Click(Task(1));
    struct Case {
        const char* what;
        int command;
        std::vector<std::wstring> atLeft;
    };
    const Case cases[] = {
        {"短期", viewcmd::kScaleShort, {L"5月 (2024年)"}},
        {"中期", viewcmd::kScaleMedium, {L"5月 (2024年)"}},
        {"長期", viewcmd::kScaleLong, {L"2024年", L"5月"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Frame()->RefreshCommands();
        QAction* scale = Frame()->Action(c.command);
        ASSERT_NE(scale, nullptr);
        scale->trigger();
        RunLoop(30);
        // The chart starts on 20 May 2024 (a Monday).
        View()->SetChartDate(DateValue::FromDate(2024, 5, 20));
        RunLoop(30);
        View()->Header()->viewport()->repaint();
        std::vector<std::wstring> atLeft;
        const int chartLeft = View()->Header()->ChartLeft();
        for (const ScaleLabel& label : View()->Header()->LastLabels())
            if (!label.centred && label.x < chartLeft + List()->Owner().GetDayWidth())
                atLeft.push_back(label.text);
        EXPECT_EQ(atLeft, c.atLeft);
    }
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

// A click on a column caption sorts the rows; the selected task stays in
// view wherever the sort took it.
TEST_F(ListSeamsTest, CaptionClickSortsAndKeepsTheSelectedRowInView)
{
    // Task 1 alone has a plan.
    Start(300, 5);
    CTask* selected = Task(3);
    Click(selected);
    ASSERT_EQ(List()->TopIndex(), 0);
    const auto inView = [this](CTask* task) {
        const int item = List()->FindItem(task);
        return item >= List()->TopIndex() && item < List()->TopIndex() + List()->VisibleRowCount();
    };
    ASSERT_TRUE(inView(selected));
    // 名称 sorts by date: the planned task comes first; a second click
    // turns the order round, taking the selected task near the end.
    CVornHeaderCtrl* header = View()->Header();
    const QPoint caption(List()->ColumnWidth(0) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, caption);
    RunLoop(50);
    EXPECT_EQ(Task(3), selected);
    EXPECT_TRUE(inView(selected));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, caption);
    RunLoop(50);
    EXPECT_EQ(Task(296), selected) << "the rows were not sorted";
    EXPECT_EQ(Doc()->GetSelectedTask(), selected);
    EXPECT_TRUE(inView(selected)) << "top " << List()->TopIndex() << ", item " << List()->FindItem(selected);
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

// A task found far below the rows in view, and a file opened below them, are
// selected and scrolled into view.
TEST_F(ListSeamsTest, FoundTaskAndOpenedFileAreScrolledIntoView)
{
    Start(3000);
    Click(Task(0));
    ASSERT_EQ(List()->TopIndex(), 0);
    const auto inView = [this](CTask* task) {
        const int item = List()->FindItem(task);
        return item >= List()->TopIndex() && item < List()->TopIndex() + List()->VisibleRowCount();
    };

    QComboBox* find = Frame()->GetFindComboBox();
    ASSERT_NE(find, nullptr);
    find->setEditText(QString::fromStdWString(TaskName(2999)));
    Frame()->RefreshCommands();
    QAction* findAction = Frame()->Action(frame::kIdEditFind);
    ASSERT_NE(findAction, nullptr);
    findAction->trigger();
    RunLoop(50);
    CTask* found = Task(2999);
    ASSERT_EQ(Doc()->GetSelectedTask(), found);
    EXPECT_TRUE(inView(found)) << "top " << List()->TopIndex() << ", item " << List()->FindItem(found);
    EXPECT_EQ(PaneName(frame::FramePane::Property).toStdWString(), found->name);

    // Back at the top, a second file opens: its row comes after 3000 rows.
    Click(Task(0));
    List()->SetTopIndex(0);
    RunLoop(20);
    const std::string second = env_.tmp / "docs/second.xhc5";
    WritePlan(second, 5);
    ASSERT_TRUE(Frame()->OpenDocumentFile(shelltest::W(second)));
    RunLoop(50);
    CTask* opened = Doc()->GetSelectedTask();
    ASSERT_NE(opened, nullptr);
    ASSERT_NE(opened, File());
    EXPECT_TRUE(inView(opened)) << "top " << List()->TopIndex() << ", item " << List()->FindItem(opened);
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

} // namespace
