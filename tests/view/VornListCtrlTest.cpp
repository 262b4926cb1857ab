/*
 * Sends Qt mouse, key, wheel and menu events to the list and compares the document's selection,
 * the list's own selection and the order of the tasks. The tree is File with the children Folder
 * (A, B), C, Closed (D) and E, where Closed starts out closed. owner_ stands in for the view
 * around the list: it records commands, menus and messages and holds the chart's date, and the
 * tests read these back. A test that changes the tree directly must call owner_.Rebuild() before
 * it looks for the new rows.
 */
#include "view/VornListCtrl.h"

#include "tests/view/ListTestSupport.h"
#include "view/PopupHelp.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QWheelEvent>

namespace {

using Names = std::vector<std::wstring>;

// Reads the order from the task tree and not from the rows, so children of closed folders are
// included.
Names ChildNames(const CTask* parent)
{
    Names names;
    for (const TaskPtr& child : parent->children)
        names.push_back(child->name);
    return names;
}

// Builds the event by hand with only a vertical angle delta, where 120 is one notch. sendEvent
// returns after the event is handled, so callers can check the result at once.
void SendWheel(QWidget* target, int delta, Qt::KeyboardModifiers mods)
{
    const QPointF pos(50, 30);
    QWheelEvent event(pos, target->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, mods,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

} // namespace

// ---- selection ------------------------------------------------------------------------------

TEST_F(ListCtrlTest, ItemsAreTheRowsWithClosedFoldersCollapsed)
{
    // D has no row while Closed is closed. The rows therefore run from File at 0 to E at 6, with A
    // at 2 and C at 4.
    EXPECT_EQ(ItemNames(), (Names{L"File", L"Folder", L"A", L"B", L"C", L"Closed", L"E"}));
    EXPECT_GT(owner_.painted_rows, 0) << "rows are painted through the owner";
}

TEST_F(ListCtrlTest, ClickSelectsOneTaskInTheListAndTheDocument)
{
    Click(c_);
    EXPECT_EQ(SelectedNames(), (Names{L"C"}));
    EXPECT_EQ(ListSelectedNames(), (Names{L"C"}));
    EXPECT_EQ(list_->FocusedItem(), list_->FindItem(c_));
    Click(e_);
    EXPECT_EQ(SelectedNames(), (Names{L"E"}));
    EXPECT_EQ(ListSelectedNames(), (Names{L"E"}));
    EXPECT_GT(owner_.selection_notices, 0);
}

TEST_F(ListCtrlTest, CtrlClickAddsSiblingsAndReplacesAcrossParents)
{
    Click(c_);
    Click(e_, Qt::ControlModifier);
    // C and E are both children of File, so Ctrl+click may join them although Closed lies between.
    EXPECT_EQ(SelectedNames(), (Names{L"C", L"E"}));
    EXPECT_EQ(ListSelectedNames(), (Names{L"C", L"E"}));
    // A lies in another folder: it replaces the selection.
    Click(a_, Qt::ControlModifier);
    EXPECT_EQ(SelectedNames(), (Names{L"A"}));
    EXPECT_EQ(ListSelectedNames(), (Names{L"A"}));
    Click(b_, Qt::ControlModifier);
    EXPECT_EQ(SelectedNames(), (Names{L"A", L"B"}));
    // A second Ctrl+click deselects.
    Click(a_, Qt::ControlModifier);
    EXPECT_EQ(SelectedNames(), (Names{L"B"}));
    EXPECT_EQ(ListSelectedNames(), (Names{L"B"}));
}

TEST_F(ListCtrlTest, ShiftClickSelectsTheSiblingsBetween)
{
    Click(c_);
    Click(e_, Qt::ShiftModifier);
    EXPECT_EQ(ListSelectedNames(), (Names{L"C", L"Closed", L"E"}));
    EXPECT_EQ(SelectedNames().size(), 3u);
    // From E up to A: only the siblings of A, the clicked one, stay.
    Click(b_, Qt::ShiftModifier);
    // The range runs between C, the last row clicked without Shift, and B. C belongs to File and B
    // to Folder, so only tasks with B's parent may remain.
    for (CTask* task : doc_->selection)
        EXPECT_EQ(task->parent, folder_) << std::string(QString::fromStdWString(task->name).toStdString());
}

TEST_F(ListCtrlTest, ShiftRangesStartAtTheLastItemSelectedWithoutShift)
{
    Click(c_);
    EXPECT_EQ(list_->LastSelectedItem(), list_->FindItem(c_));
    Click(e_, Qt::ShiftModifier);
    EXPECT_EQ(ListSelectedNames(), (Names{L"C", L"Closed", L"E"}));
    // Shift+click moves the focus but not the start of the range, so the two now differ. A range
    // begun at the focus would give Closed and E in the next step.
    EXPECT_EQ(list_->FocusedItem(), list_->FindItem(e_));
    // The range still starts at C, not at the focused E.
    Click(closed_, Qt::ShiftModifier);
    EXPECT_EQ(ListSelectedNames(), (Names{L"C", L"Closed"}));
    EXPECT_EQ(SelectedNames().size(), 2u);
    // A Ctrl+click moves the start too.
    Click(e_, Qt::ControlModifier);
    EXPECT_EQ(list_->LastSelectedItem(), list_->FindItem(e_));

    // Without a start the range begins at the focused item.
    Click(c_);
    Click(closed_, Qt::ShiftModifier);
    // The Shift+click before left the focus on Closed. With the start forgotten, the range to E
    // begins there and leaves C out.
    list_->ResetLastSelectedItem();
    Click(e_, Qt::ShiftModifier);
    EXPECT_EQ(ListSelectedNames(), (Names{L"Closed", L"E"}));
}

TEST_F(ListCtrlTest, ShiftClickWithoutAnyStartSelectsOnlyTheItem)
{
    list_->ResetLastSelectedItem();
    // The focused item is the fallback for a missing start, so the case holds only if there is
    // none either. The clicked item then becomes the start for later ranges.
    ASSERT_EQ(list_->FocusedItem(), -1);
    Click(closed_, Qt::ShiftModifier);
    EXPECT_EQ(ListSelectedNames(), (Names{L"Closed"}));
    EXPECT_EQ(list_->LastSelectedItem(), list_->FindItem(closed_));
}

TEST_F(ListCtrlTest, ClickBelowTheRowsClearsTheSelection)
{
    Click(c_);
    // The count is taken after the first click, which may send messages of its own; clearing the
    // selection must add exactly one.
    const int before = owner_.CountMessages(UM_SELECTION_CHANGED);
    QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 250));
    EXPECT_TRUE(doc_->selection.empty());
    EXPECT_TRUE(list_->SelectedItems().empty());
    EXPECT_EQ(owner_.CountMessages(UM_SELECTION_CHANGED), before + 1);
}

TEST_F(ListCtrlTest, SelectionFromOutsideIsShownOnlyInTheActiveView)
{
    // SelectTask changes the document without going through the list, which learns of it only by
    // the message below.
    doc_->SelectTask(d_);
    // Another window's notice: D's closed folder opens, D is selected.
    owner_.SendAppMessage(UM_SELECTION_CHANGED, 0, 1);
    EXPECT_TRUE(closed_->open);
    owner_.Rebuild();
    EXPECT_EQ(ListSelectedNames(), (Names{L"D"}));
}

TEST_F(ListCtrlTest, FoldersOpenedForASelectionFromOutsideShowTheirRowsAtOnce)
{
    doc_->SelectTask(d_);
    closed_->open = false; // closed again after the selection
    // The open flag was written directly, so the cached rows are dropped by hand before the
    // rebuild.
    doc_->ResetTaskCache();
    owner_.Rebuild();
    // D must have no row at this point. No Rebuild follows the message, so a selected D later
    // proves that the list had its rows built anew by itself.
    ASSERT_LT(list_->FindItem(d_), 0);
    owner_.SendAppMessage(UM_SELECTION_CHANGED, 0, 1);
    EXPECT_TRUE(closed_->open);
    EXPECT_EQ(ListSelectedNames(), (Names{L"D"})) << "the rows were built again before the selection";
}

// ---- keys ------------------------------------------------------------------------------------

TEST_F(ListCtrlTest, NavigationKeysMoveTheSelection)
{
    struct Case {
        int key;
        const wchar_t* to; // from C
    } cases[] = {
        {Qt::Key_Down, L"Closed"}, {Qt::Key_Up, L"B"},       {Qt::Key_Home, L"File"},
        {Qt::Key_End, L"E"},       {Qt::Key_PageDown, L"E"}, {Qt::Key_PageUp, L"File"},
    };
    for (const Case& c : cases) {
        // Each case starts from C again, so no case depends on where the one before ended.
        Click(c_);
        Key(c.key);
        EXPECT_EQ(SelectedNames(), (Names{c.to})) << c.key;
        EXPECT_EQ(ListSelectedNames(), (Names{c.to})) << c.key;
    }
}

TEST_F(ListCtrlTest, CommandKeysAreRouted)
{
    Click(c_);
    Key(Qt::Key_Return);
    Key(Qt::Key_Delete);
    Key(Qt::Key_F2);
    // Open and delete arrive as view commands, while rename is sent by the other route. Comparing
    // whole vectors also checks the order and that nothing else was issued.
    EXPECT_EQ(owner_.view_commands, (std::vector<int>{CVornListCtrl::kCmdOpenTask, CVornListCtrl::kCmdDeleteToRecycler}));
    EXPECT_EQ(owner_.sent_commands, (std::vector<int>{CVornListCtrl::kCmdRename}));
    // Without a selection Delete is the list's own key and no command.
    QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 250));
    Key(Qt::Key_Delete);
    // The count is still 2 from the keys pressed above, so this Delete added nothing.
    EXPECT_EQ(owner_.view_commands.size(), 2u);
}

TEST_F(ListCtrlTest, LeftAndRightCloseOpenFoldersAndClimb)
{
    Click(folder_);
    Key(Qt::Key_Left);
    EXPECT_FALSE(folder_->open);
    // The first Left closes the open folder and keeps it selected. On A, which has nothing to
    // close, Left selects the parent instead.
    EXPECT_EQ(ItemNames(), (Names{L"File", L"Folder", L"C", L"Closed", L"E"}));
    Key(Qt::Key_Right);
    EXPECT_TRUE(folder_->open);
    EXPECT_EQ(list_->FindItem(a_), 2);
    Click(a_);
    Key(Qt::Key_Left);
    EXPECT_EQ(SelectedNames(), (Names{L"Folder"}));
    EXPECT_EQ(ListSelectedNames(), (Names{L"Folder"}));
    // Shift+Left on the file node closes the whole tree below it.
    Click(file_);
    // Alt is held along with Shift in this press. Folder must close as well, not just the file
    // node on which the key was pressed.
    Key(Qt::Key_Left, Qt::ShiftModifier | Qt::AltModifier);
    EXPECT_FALSE(file_->open);
    EXPECT_FALSE(folder_->open);
}

TEST_F(ListCtrlTest, CtrlArrowsMoveTheTaskAndUndoPutsItBack)
{
    Click(c_);
    Key(Qt::Key_Down, Qt::ControlModifier);
    // Down swaps C with its next sibling, Closed. The selection must follow the task to its new
    // row.
    EXPECT_EQ(ChildNames(file_), (Names{L"Folder", L"Closed", L"C", L"E"}));
    EXPECT_EQ(ListSelectedNames(), (Names{L"C"}));
    Key(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(ChildNames(file_), (Names{L"Folder", L"C", L"Closed", L"E"}));
    // Into the first folder after it, which opens.
    Key(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(ChildNames(file_), (Names{L"Folder", L"Closed", L"E"}));
    // The task goes in as the first child, ahead of D.
    EXPECT_EQ(ChildNames(closed_), (Names{L"C", L"D"}));
    EXPECT_TRUE(closed_->open);
    EXPECT_EQ(ListSelectedNames(), (Names{L"C"}));
    // Out again, just before that folder.
    Key(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(ChildNames(file_), (Names{L"Folder", L"C", L"Closed", L"E"}));
    // Other keys with Ctrl do nothing.
    Key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_TRUE(owner_.view_commands.empty());
    doc_->Undo();
    // The four moves made four undo steps, and the first undo takes back only the last one, so C
    // is inside Closed again. The folder is looked up by id, so the check does not rely on undo
    // keeping the same task object.
    EXPECT_EQ(ChildNames(doc_->FindTaskByGuid(file_->id, closed_->id)).front(), L"C");
    doc_->Undo();
    doc_->Undo();
    doc_->Undo();
    EXPECT_EQ(ChildNames(file_), (Names{L"Folder", L"C", L"Closed", L"E"}));
}

TEST_F(ListCtrlTest, ShiftArrowsScrollTheChartThroughTheIdlePass)
{
    const DateValue start = owner_.chart_date;
    Key(Qt::Key_Right, Qt::ShiftModifier);
    Key(Qt::Key_Right, Qt::ShiftModifier);
    Key(Qt::Key_Right, Qt::ShiftModifier);
    Key(Qt::Key_Left, Qt::ShiftModifier);
    // Three days forward and one back leave 2 pending. The keys only add to this count; UM_IDLE
    // moves the chart once by the sum and sets the count back to 0.
    EXPECT_EQ(list_->PendingScrollDays(), 2);
    EXPECT_EQ(owner_.chart_date - start, 0.0) << "nothing moves before the idle pass";
    list_->OnAppMessage(UM_IDLE, 0, 0);
    EXPECT_EQ(owner_.chart_date - start, 2.0);
    EXPECT_EQ(list_->PendingScrollDays(), 0);
}

// ---- wheel ----------------------------------------------------------------------------------

TEST_F(ListCtrlTest, ShiftWheelMovesTheChartByAWeekPerNotch)
{
    const DateValue start = owner_.chart_date;
    SendWheel(Viewport(), 120, Qt::ShiftModifier);
    EXPECT_EQ(owner_.chart_date - start, -7.0) << "a forward turn shows earlier days";
    // Ten turns of -12 add up to one notch back. Each alone is worth 0.7 day, so the parts must be
    // carried over for the chart to land exactly on its start.
    for (int i = 0; i < 10; ++i)
        SendWheel(Viewport(), -12, Qt::ShiftModifier);
    EXPECT_EQ(owner_.chart_date - start, 0.0);
    // With Shift the wheel belongs to the chart, so the rows must not scroll as well.
    EXPECT_EQ(list_->TopIndex(), 0);
}

TEST_F(ListCtrlTest, WheelWithoutShiftScrollsTheRows)
{
    // The seven rows of the fixture are too few to scroll; 40 more make the list longer than its
    // viewport.
    for (int i = 0; i < 40; ++i)
        AddTask(file_, L"more");
    owner_.Rebuild();
    const DateValue start = owner_.chart_date;
    const int resets = owner_.cache_resets;
    SendWheel(Viewport(), -120, Qt::NoModifier);
    EXPECT_GT(list_->TopIndex(), 0);
    EXPECT_EQ(owner_.chart_date - start, 0.0);
    // Scrolling the rows must also make the owner drop its cache.
    EXPECT_GT(owner_.cache_resets, resets);
    SendWheel(Viewport(), 120, Qt::NoModifier);
    EXPECT_EQ(list_->TopIndex(), 0);
}

// ---- folders --------------------------------------------------------------------------------

TEST_F(ListCtrlTest, ClickOnAClosedFoldersNameOpensItOnce)
{
    const QPoint point = NamePoint(closed_);
    QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::NoModifier, point);
    EXPECT_TRUE(closed_->open);
    // The double click that follows at once does not close it again.
    QTest::mouseDClick(Viewport(), Qt::LeftButton, Qt::NoModifier, point);
    EXPECT_TRUE(closed_->open);
    EXPECT_NE(list_->FindItem(d_), -1);
}

TEST_F(ListCtrlTest, OneClickOpenOffNeedsTheToggleBox)
{
    app_.GetProfile().SetString(L"Chart", L"OneClickOpen", L"FALSE");
    // The profile entry takes effect only when the settings are loaded again.
    list_->LoadSettings();
    Click(closed_);
    EXPECT_FALSE(closed_->open);
    const QRect row = list_->ItemRect(list_->FindItem(closed_));
    // Closed lies one level below File, so its row is indented by 16; another 2 + 8 reach into the
    // toggle box, at x = 26.
    QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(16 + 2 + 8, row.center().y()));
    EXPECT_TRUE(closed_->open);
}

// ---- dragging rows --------------------------------------------------------------------------

TEST_F(ListCtrlTest, DraggingARowIntoAFolderMovesTheTaskAndUndoRestoresIt)
{
    const QPoint from = NamePoint(e_);
    const QRect target = list_->ItemRect(list_->FindItem(folder_));
    // The middle of a folder's row means into the folder, while its upper edge means before it.
    const QPoint to(60, target.center().y());
    QTest::mousePress(Viewport(), Qt::LeftButton, Qt::NoModifier, from);
    // The press alone already counts as dragging a row; the drag image appears only once the
    // pointer has moved far enough.
    EXPECT_TRUE(list_->IsRowDragging());
    QTest::mouseMove(Viewport(), QPoint(60, from.y() - 20));
    // ASSERT stops the test here because the next line uses the pointer.
    ASSERT_NE(list_->DragImage(), nullptr);
    EXPECT_TRUE(list_->DragImage()->isVisible());
    QTest::mouseMove(Viewport(), to);
    QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_FALSE(list_->IsRowDragging());
    EXPECT_FALSE(list_->DragImage()->isVisible());
    // A task dropped into a folder becomes its first child.
    EXPECT_EQ(ChildNames(folder_), (Names{L"E", L"A", L"B"}));
    EXPECT_EQ(SelectedNames(), (Names{L"E"}));
    EXPECT_EQ(ListSelectedNames(), (Names{L"E"}));
    EXPECT_EQ(ItemNames(), (Names{L"File", L"Folder", L"E", L"A", L"B", L"C", L"Closed"}));
    doc_->Undo();
    EXPECT_EQ(ChildNames(folder_), (Names{L"A", L"B"}));
    EXPECT_EQ(ChildNames(file_), (Names{L"Folder", L"C", L"Closed", L"E"}));
}

TEST_F(ListCtrlTest, ASmallMoveIsNoDrag)
{
    const QPoint from = NamePoint(e_);
    QTest::mousePress(Viewport(), Qt::LeftButton, Qt::NoModifier, from);
    // Seven pixels stay below the distance that starts a drag, so the release must not count as a
    // drop.
    QTest::mouseMove(Viewport(), from + QPoint(0, -7));
    QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, from + QPoint(0, -7));
    EXPECT_EQ(ChildNames(file_), (Names{L"Folder", L"C", L"Closed", L"E"}));
}

TEST_F(ListCtrlTest, AFileNodeDropsOnlyBeforeOrAfterAnotherFile)
{
    CTask* second = AddFile(L"Second", L"/tmp/list-second.xhc5");
    owner_.Rebuild();
    auto drag = [&](CTask* task, const QPoint& to) {
        const QPoint from = NamePoint(task);
        QTest::mousePress(Viewport(), Qt::LeftButton, Qt::NoModifier, from);
        // The first move stops 10 pixels short of the target, on the side the pointer comes from,
        // so that the drag is under way before the final move. From y = 100 to 40 it stops at 50.
        QTest::mouseMove(Viewport(), QPoint(from.x(), to.y() + (to.y() > from.y() ? -10 : 10)));
        QTest::mouseMove(Viewport(), to);
        QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, to);
    };
    // Refused drops leave the rows where they are, so this rectangle still fits for the last drag.
    const QRect fileRow = list_->ItemRect(list_->FindItem(file_));
    // Into the middle of the first file: refused.
    drag(second, QPoint(60, fileRow.center().y()));
    EXPECT_EQ(ChildNames(doc_->root.get()), (Names{L"File", L"Second"}));
    // A refused drop must not leave a half-made change waiting in the document.
    EXPECT_TRUE(doc_->pending_change.IsEmpty());
    // Into an ordinary folder: refused.
    drag(second, QPoint(60, list_->ItemRect(list_->FindItem(folder_)).center().y()));
    EXPECT_EQ(ChildNames(doc_->root.get()), (Names{L"File", L"Second"}));
    // Before it: moved, without an undo step.
    const size_t undo = doc_->undo_list.size();
    // One pixel below the top edge is the zone for dropping before the row.
    drag(second, QPoint(60, fileRow.top() + 1));
    EXPECT_EQ(ChildNames(doc_->root.get()), (Names{L"Second", L"File"}));
    EXPECT_EQ(doc_->undo_list.size(), undo);
}

TEST_F(ListCtrlTest, DroppingOnTheShortcutPaneBookmarksTheTask)
{
    // The pane is placed in screen coordinates, 1000 pixels to the right of the list's corner. The
    // events go straight to the viewport, so the target is mapped back and may lie outside it.
    owner_.shortcut_pane = QRect(list_->mapToGlobal(QPoint(0, 0)) + QPoint(1000, 0), QSize(100, 400));
    const QPoint from = NamePoint(c_);
    const QPoint to = Viewport()->mapFromGlobal(owner_.shortcut_pane.center());
    QTest::mousePress(Viewport(), Qt::LeftButton, Qt::NoModifier, from);
    // This move starts the drag before the pointer leaves the list.
    QTest::mouseMove(Viewport(), from + QPoint(0, 20));
    QTest::mouseMove(Viewport(), to);
    QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_TRUE(c_->bookmark);
    EXPECT_EQ(owner_.shortcut_refreshes, 1);
    doc_->Undo();
    EXPECT_FALSE(doc_->FindTaskByGuid(file_->id, c_->id)->bookmark);
}

// ---- menus ----------------------------------------------------------------------------------

TEST_F(ListCtrlTest, ContextMenuCommandsAreRoutedByKind)
{
    // answer is the command the menu returns, 0 for none. A new task is sent and a colour change
    // posted. A command from the file menu is sent and then reported once in menu_done and once as
    // a change; 0 does nothing.
    struct Case {
        CTask* task;
        int answer;
        ListMenu menu;
        std::vector<int> sent;
        std::vector<int> posted;
        int done;
    } cases[] = {
        {c_, CVornListCtrl::kCmdNewTask, ListMenu::Task, {CVornListCtrl::kCmdNewTask}, {}, 0},
        {c_, CVornListCtrl::kCmdChangeColor, ListMenu::Task, {}, {CVornListCtrl::kCmdChangeColor}, 0},
        {file_, 40000, ListMenu::File, {40000}, {}, 1},
        {file_, 0, ListMenu::File, {}, {}, 0},
    };
    for (const Case& c : cases) {
        // The records pile up over the cases, so they are emptied before each one.
        owner_.menus.clear();
        owner_.sent_commands.clear();
        owner_.posted_commands.clear();
        owner_.menu_done = 0;
        owner_.menu_answer = c.answer;
        Click(c.task);
        // Taken after the click, so that only changes caused by the menu are counted.
        const int modified = static_cast<int>(owner_.changes.size());
        const QPoint at = NamePoint(c.task);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, Viewport()->mapToGlobal(at));
        QApplication::sendEvent(Viewport(), &event);
        ASSERT_EQ(owner_.menus.size(), 1u) << c.answer;
        EXPECT_EQ(owner_.menus[0], c.menu) << c.answer;
        EXPECT_EQ(owner_.sent_commands, c.sent) << c.answer;
        EXPECT_EQ(owner_.posted_commands, c.posted) << c.answer;
        EXPECT_EQ(owner_.menu_done, c.done) << c.answer;
        EXPECT_EQ(static_cast<int>(owner_.changes.size()) - modified, c.done) << c.answer;
    }
}

TEST_F(ListCtrlTest, KeyboardMenuOpensAtTheSelectedRow)
{
    Click(c_);
    // The position (0, 0) is not on C's row. Getting the task menu shows that the selected row
    // decides, not the position in the event.
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(0, 0), list_->mapToGlobal(QPoint(0, 0)));
    QApplication::sendEvent(list_.get(), &event);
    ASSERT_EQ(owner_.menus.size(), 1u);
    EXPECT_EQ(owner_.menus[0], ListMenu::Task);
}

// ---- geometry and the rest --------------------------------------------------------------------

TEST_F(ListCtrlTest, ChartColumnHoldsWholeDaysAndNoHorizontalBar)
{
    // Column 0 alone is made wider than the space there is, yet the chart must keep at least one
    // day.
    list_->SetColumnWidth(0, 2000);
    list_->FitChartColumn();
    EXPECT_EQ(list_->ColumnWidth(2) % owner_.day_width, 0);
    EXPECT_GE(list_->ColumnWidth(2), owner_.day_width);
    EXPECT_EQ(list_->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(list_->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    list_->SetColumnWidth(0, 120);
    list_->FitChartColumn();
    const int chartWidth = list_->ColumnWidth(2);
    EXPECT_EQ(chartWidth % owner_.day_width, 0);
    // 200 is the width of the first two columns together. What is left beside the chart must be
    // less than a day: with days of 14 and 300 pixels free, the chart would take 294.
    EXPECT_LT(Viewport()->width() - 200 - chartWidth, owner_.day_width);
}

TEST_F(ListCtrlTest, InputMethodIsOffInTheListAndOnInTheEditor)
{
    EXPECT_FALSE(list_->testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_TRUE(list_->EditPopup().TextEditor()->testAttribute(Qt::WA_InputMethodEnabled));
}

TEST_F(ListCtrlTest, HoverHelpTextIsQuietWhileSpaceIsHeld)
{
    owner_.hover_text = QStringLiteral("2024/05/10");
    list_->OnAppMessage(UM_HOVER_HELP, 0, 0);
    EXPECT_EQ(list_->HoverHelp().HelpText(), QStringLiteral("2024/05/10"));
    QTest::keyPress(list_.get(), Qt::Key_Space);
    // The owner still offers the same hover text, so the empty help comes from the held key alone.
    list_->OnAppMessage(UM_HOVER_HELP, 0, 0);
    EXPECT_TRUE(list_->HoverHelp().HelpText().isEmpty());
    QTest::keyRelease(list_.get(), Qt::Key_Space);
}

TEST_F(ListCtrlTest, LabelsStartAfterTheLevelsIndent)
{
    EXPECT_EQ(CVornListCtrl::LabelLeft(nullptr), 40);
    EXPECT_EQ(CVornListCtrl::LabelLeft(file_), 40);
    // A is two levels below the file node: 2 * 16 + 40 = 72. The file node and a null task both
    // count as level 0.
    EXPECT_EQ(CVornListCtrl::LabelLeft(a_), 2 * 16 + 40);
}

TEST_F(ListCtrlTest, APlainClickLeavesNoOtherTaskSelected)
{
    // E is selected in the document but not (yet) shown so in the list.
    doc_->SelectTask(e_);
    Click(c_);
    // Deselecting only what the list shows as selected would leave E in the document's selection.
    EXPECT_EQ(SelectedNames(), (Names{L"C"}));
    EXPECT_EQ(ListSelectedNames(), (Names{L"C"}));
}

TEST_F(ListCtrlTest, TheRightButtonStopsARowDrag)
{
    const QPoint from = NamePoint(e_);
    const QPoint to(60, list_->ItemRect(list_->FindItem(folder_)).center().y());
    QTest::mousePress(Viewport(), Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(Viewport(), QPoint(60, from.y() - 20));
    QTest::mouseMove(Viewport(), to);
    QTest::mousePress(Viewport(), Qt::RightButton, Qt::NoModifier, to);
    // The right press ends the drag while the left button is still down. The left release that
    // follows, over Folder, must then drop nothing.
    EXPECT_FALSE(list_->IsRowDragging());
    EXPECT_FALSE(list_->DragImage()->isVisible());
    QTest::mouseRelease(Viewport(), Qt::RightButton, Qt::NoModifier, to);
    QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_EQ(ChildNames(file_), (Names{L"Folder", L"C", L"Closed", L"E"}));
    // A cancelled drag leaves no undo step.
    EXPECT_TRUE(doc_->undo_list.empty());
}

TEST_F(ListCtrlTest, TheHoveredDayFollowsThePointerOverTheChart)
{
    const QRect row = list_->ItemRect(list_->FindItem(c_));
    const int chartLeft = list_->ColumnWidth(0) + list_->ColumnWidth(1);
    // The chart begins after columns 0 and 1. Three day widths and 2 pixels further is just inside
    // the fourth day, which has index 3.
    QTest::mouseMove(Viewport(), QPoint(chartLeft + 3 * owner_.day_width + 2, row.center().y()));
    EXPECT_EQ(list_->HoveredDay(), 3);
    QTest::mouseMove(Viewport(), QPoint(20, row.center().y()));
    // Over the name column there is no day, and the earlier value must not linger.
    EXPECT_EQ(list_->HoveredDay(), -1);
}
