// The shortcut pane offscreen: the tab it starts on, clicks that select a
// task in the document and open its closed folder, Delete on the bookmark
// tab, the context menus of the file and bookmark tabs and none on the
// recent tab, and the tab the view asks for after a drop.
#include "panes/BarShortcut.h"

#include "panes/BarShortcutCtrl.h"
#include "panes/ShortcutEntries.h"

#include "tests/document/DocumentTestSupport.h"
#include "tests/panes/PanesTestSupport.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

using panestest::FakePaneHost;
using panestest::RoutingMainWindow;

namespace {

// The document holds one file with two bookmarked tasks, the closed folder first and a plain task
// second. The pane is not built here: each test calls Open() itself, after it has stored the
// profile values and added the further tasks the pane should start with.
class BarShortcutTest : public VornDocTest {
protected:
    void SetUp() override
    {
        VornDocTest::SetUp();
        file_ = AddFile(L"計画");
        folder_ = AddTask(file_, L"資料", true);
        folder_->open = false;
        folder_->bookmark = true;
        mark_ = AddTask(file_, L"印");
        mark_->bookmark = true;
    }
    void TearDown() override
    {
        // The pane was built on the raw document pointer, so it goes before the base fixture is
        // torn down.
        pane_.reset();
        VornDocTest::TearDown();
    }
    void Open()
    {
        doc_->ResetTaskCache();
        pane_ = std::make_unique<CBarShortcut>(doc_.get());
        auto host = std::make_unique<FakePaneHost>();
        // The next line moves the host into the pane, so this raw pointer is the tests' only way
        // to set its answers and read what it recorded. A second Open() replaces it.
        host_fake_ = host.get();
        pane_->SetHost(std::move(host));
        main_.SetPane(pane_.get());
        // The size is fixed because the helpers click at row rectangles and the paging test counts
        // the rows that fit.
        pane_->resize(260, 300);
        pane_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pane_.get()));
    }
    CBarShortcutCtrl* List() { return pane_->List(); }
    void Click(int row)
    {
        QTest::mouseClick(List()->viewport(), Qt::LeftButton, Qt::NoModifier, List()->GetItemRect(row).center());
    }
    void ContextMenu(int row)
    {
        const QPoint pos = List()->GetItemRect(row).center();
        // The event is built by hand and sent to the viewport, whose coordinates the row
        // rectangles use. sendEvent returns only after it was handled, so a test can check the
        // result on its next line.
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, List()->viewport()->mapToGlobal(pos));
        QApplication::sendEvent(List()->viewport(), &event);
    }

    CTask* file_ = nullptr;
    CTask* folder_ = nullptr;
    CTask* mark_ = nullptr;
    RoutingMainWindow main_;
    std::unique_ptr<CBarShortcut> pane_;
    FakePaneHost* host_fake_ = nullptr;
};

} // namespace

TEST_F(BarShortcutTest, StartsOnTheSavedTabOnlyWhenAsked)
{
    app_.GetProfile().SetInt(L"Shortcut", L"Tab", 2);
    app_.GetProfile().SetBool(L"Shortcut", L"SaveTab", false);
    Open();
    EXPECT_EQ(pane_->CurrentTab(), 0);
    EXPECT_EQ(List()->GetItemCount(), 1) << "the open file";
    // The first pane is destroyed and Tab stored again, so the second half does not depend on
    // anything the first pane wrote.
    pane_.reset();
    app_.GetProfile().SetInt(L"Shortcut", L"Tab", 2);
    app_.GetProfile().SetBool(L"Shortcut", L"SaveTab", true);
    Open();
    EXPECT_EQ(pane_->CurrentTab(), 2);
    // The pane's own index and the tab bar are checked separately, since one could move without
    // the other.
    EXPECT_EQ(pane_->Tabs()->currentIndex(), 2);
}

TEST_F(BarShortcutTest, SelectingABookmarkSelectsTheTaskAndOpensItsFolder)
{
    Open();
    pane_->SetTab(kShortcutBookmarks);
    // The switch is in the profile as soon as SetTab returns, not only when the pane closes.
    EXPECT_EQ(app_.GetProfile().GetInt(L"Shortcut", L"Tab", -1), 1);
    // Rows follow the order the tasks were added: the folder is row 0, the plain task row 1.
    ASSERT_EQ(List()->GetItemCount(), 2);
    Click(0);
    EXPECT_EQ(doc_->GetSelectedTask(), folder_);
    EXPECT_TRUE(folder_->open);
    // Only the last two messages matter, so they are counted from the back: the logged document
    // change comes first, then the selection notice.
    ASSERT_GE(main_.sent.size(), 2u);
    const auto& last = main_.sent.back();
    EXPECT_EQ(last.message, UM_SELECTION_CHANGED);
    EXPECT_EQ(last.lParam, 1);
    EXPECT_EQ(main_.sent[main_.sent.size() - 2].message, panestest::kDocChangeLogged);
    EXPECT_TRUE(List()->IsItemSelected(0)) << "the row follows the document's selection";

    // The document's selection elsewhere moves the row selection.
    doc_->ClearSelection();
    doc_->SelectTask(mark_);
    // The two calls above change only the document, so the test sends the broadcast that makes the
    // pane look again.
    VornApp::NotifySelectionChanged(nullptr);
    EXPECT_FALSE(List()->IsItemSelected(0));
    EXPECT_TRUE(List()->IsItemSelected(1));

    List()->setFocus();
    QTest::mouseDClick(List()->viewport(), Qt::LeftButton, Qt::NoModifier, List()->GetItemRect(1).center());
    // The whole list is compared, so this also shows that the single click on row 0 posted no
    // command.
    EXPECT_EQ(host_fake_->posted, (std::vector<int>{32968}));
}

TEST_F(BarShortcutTest, DeleteRemovesBookmarksOfEditableTasksOnTheBookmarkTabOnly)
{
    CTask* lockedFile = AddFile(L"読取専用");
    // The task of this file carries a bookmark like the others, but its file cannot be written, so
    // Delete has to leave it alone.
    Record(lockedFile).writable = false;
    CTask* locked = AddTask(lockedFile, L"固定");
    locked->bookmark = true;
    Open();
    QTest::keyClick(List(), Qt::Key_Delete);
    EXPECT_TRUE(mark_->bookmark) << "the file tab ignores Delete";

    pane_->SetTab(kShortcutBookmarks);
    ASSERT_EQ(List()->GetItemCount(), 3);
    // Row 2 is the locked task, added last; row 1 is the editable one.
    Click(2);
    QTest::keyClick(List(), Qt::Key_Delete);
    EXPECT_TRUE(locked->bookmark);
    Click(1);
    // Counted after the click, so that the one new entry belongs to the Delete alone and not to
    // anything selecting the row may have recorded.
    const size_t undo = doc_->undo_list.size();
    QTest::keyClick(List(), Qt::Key_Delete);
    EXPECT_FALSE(mark_->bookmark);
    EXPECT_EQ(doc_->undo_list.size(), undo + 1);
    EXPECT_EQ(List()->GetItemCount(), 2) << "the list was rebuilt";
}

TEST_F(BarShortcutTest, ContextMenusByTab)
{
    // A fresh modification time gives the recent tab a row to right-click at the end of the test.
    mark_->mt = DateValue::Now();
    Open();
    Click(0);
    // The answer has to be in place before the event is sent, because the menu is asked for and
    // answered while the event is handled.
    host_fake_->menu_answer = CBarShortcutCtrl::kCmdCloseFile;
    ContextMenu(0);
    EXPECT_EQ(host_fake_->menus, 1);
    EXPECT_EQ(host_fake_->texts.back(), QStringLiteral("ファイルを閉じる"));
    // Closing a file is handed on as a posted command, whereas removing a bookmark below has
    // already changed the task when the event returns.
    EXPECT_EQ(host_fake_->posted, (std::vector<int>{CBarShortcutCtrl::kCmdCloseFile}));

    pane_->SetTab(kShortcutBookmarks);
    Click(1);
    host_fake_->menu_answer = CBarShortcutCtrl::kCmdRemoveBookmark;
    ContextMenu(1);
    EXPECT_EQ(host_fake_->menus, 2);
    EXPECT_FALSE(mark_->bookmark);

    pane_->SetTab(kShortcutRecent);
    // Without a row, the unchanged menu count below would prove nothing.
    ASSERT_GE(List()->GetItemCount(), 1);
    ContextMenu(0);
    EXPECT_EQ(host_fake_->menus, 2) << "no menu on the recent tab";
}

TEST_F(BarShortcutTest, PageKeysMoveTheSelectionAPageAtATime)
{
    // Kept in row order, so that marks[n] is the task expected on row n: two from the fixture and
    // 40 more, rows 0 to 41.
    std::vector<CTask*> marks = {folder_, mark_};
    for (int i = 0; i < 40; ++i) {
        marks.push_back(AddTask(file_, L"印" + std::to_wstring(i)));
        marks.back()->bookmark = true;
    }
    Open();
    pane_->SetTab(kShortcutBookmarks);
    ASSERT_EQ(List()->GetItemCount(), 42);
    const int page = List()->viewport()->height() / List()->RowHeight();
    // The bounds make sure that a page is more than a single step and that the list has to scroll.
    ASSERT_GT(page, 2);
    ASSERT_LT(page, 40);
    Click(1);
    ASSERT_EQ(doc_->GetSelectedTask(), mark_);
    auto key = [this](Qt::Key k) {
        List()->setFocus();
        QTest::keyClick(List(), k);
    };

    key(Qt::Key_PageDown);
    EXPECT_EQ(List()->GetSelectedRow(), page - 1) << "to the last row in view";
    EXPECT_EQ(doc_->GetSelectedTask(), marks[static_cast<size_t>(page - 1)]);
    key(Qt::Key_PageDown);
    // A page step moves by page - 1 rows, so one row stays in common. With 10 rows in view, the
    // first press goes from row 1 to row 9 and the second to row 18.
    EXPECT_EQ(List()->GetSelectedRow(), 2 * page - 2) << "then a page further";
    EXPECT_TRUE(List()->viewport()->rect().contains(List()->GetItemRect(2 * page - 2))) << "scrolled into view";
    // More presses than needed: each moves at least two rows, so 40 would cover far more than the
    // 42 there are.
    for (int i = 0; i < 40; ++i)
        key(Qt::Key_PageDown);
    EXPECT_EQ(List()->GetSelectedRow(), 41) << "stops at the last row";
    EXPECT_EQ(doc_->GetSelectedTask(), marks.back());

    key(Qt::Key_PageUp);
    const int first = List()->GetSelectedRow();
    // At the end the last page fills the view: with 10 rows in view it shows rows 32 to 41, so the
    // selection goes to 32 and the next press to 23.
    EXPECT_EQ(first, 42 - page) << "to the first row in view";
    key(Qt::Key_PageUp);
    // From 22 rows a page upwards the difference would be negative, hence the floor at row 0.
    EXPECT_EQ(List()->GetSelectedRow(), std::max(0, first - (page - 1)));
    for (int i = 0; i < 40; ++i)
        key(Qt::Key_PageUp);
    EXPECT_EQ(List()->GetSelectedRow(), 0);
    EXPECT_EQ(doc_->GetSelectedTask(), folder_);
}

TEST_F(BarShortcutTest, SelectingARowFarDownKeepsTheListWhereItIs)
{
    for (int i = 0; i < 40; ++i) {
        CTask* task = AddTask(file_, L"印" + std::to_wstring(i));
        task->bookmark = true;
        // The time puts the tasks on the recent tab as well, which is visited at the end.
        task->mt = DateValue::Now();
    }
    Open();
    pane_->SetTab(kShortcutBookmarks);
    QScrollBar* bar = List()->verticalScrollBar();
    bar->setValue(bar->maximum());
    const int value = bar->value();
    // A list that did not scroll would pass the comparisons below without testing them.
    ASSERT_GT(value, 0);
    // The selection rebuilds the rows through the broadcast.
    Click(40);
    EXPECT_EQ(doc_->GetSelectedTask(), List()->GetItemTask(40));
    EXPECT_EQ(bar->value(), value);
    EXPECT_TRUE(List()->IsItemSelected(40));

    // Another tab starts at the top, and so does the way back.
    pane_->SetTab(kShortcutRecent);
    ASSERT_GT(List()->GetItemCount(), 0);
    EXPECT_EQ(bar->value(), 0);
    pane_->SetTab(kShortcutBookmarks);
    EXPECT_EQ(bar->value(), 0);
}
