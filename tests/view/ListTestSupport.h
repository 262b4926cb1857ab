// Test helpers of the task list tests: an owner that stands in for the view
// (rows from the document, a plain row painter, recorded commands and
// scripted menu answers), is the main window's message target and hears the
// document's change notices, and a fixture with a small document shown in a
// list.
#pragma once

#include "document/DocChange.h"
#include "document/VornDoc.h"
#include "foundation/app/AppMessages.h"
#include "tests/document/DocumentTestSupport.h"
#include "view/DlgEditValuePopup.h"
#include "view/VornListCtrl.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QTest>

#include <memory>
#include <vector>

class TestListOwner : public ListCtrlOwner, public AppMessageTarget, public DocChangeListener {
public:
    struct Message {
        uint32_t message;
        uintptr_t wParam;
        intptr_t lParam;
    };

    // Subscribed for its whole life. Copying is deleted because a copy would never have subscribed
    // itself, yet would unsubscribe when destroyed.
    TestListOwner() { SubscribeDocChanges(this); }
    ~TestListOwner() override { UnsubscribeDocChanges(this); }
    TestListOwner(const TestListOwner&) = delete;
    TestListOwner& operator=(const TestListOwner&) = delete;

    // As the view does: the rows anew, the list's editor closed.
    void OnDocChange(const DocChange& change) override
    {
        // The rows are rebuilt before the list is told, so that OnTasksModified already finds the
        // items that match the changed document.
        changes.push_back(change);
        Rebuild();
        if (list)
            list->OnTasksModified();
    }

    // The list's items from the document's rows (closed folders collapsed),
    // the document's selection shown again, the top row kept.
    void Rebuild()
    {
        // A notice that comes before the fixture has set both pointers is recorded but rebuilds
        // nothing.
        if (!list || !doc)
            return;
        // Read before the items are replaced and put back afterwards. The selection is taken from
        // the document last, when the new items are there to be selected.
        const int top = list->TopIndex();
        rows.Reset();
        // Keeps the tasks inside closed folders out of the rows, so the fixture's D gets no item
        // while its folder is closed.
        rows.collapse_closed = true;
        doc->GetViewRows(rows);
        std::vector<CTask*> tasks;
        tasks.reserve(rows.rows.size());
        for (const TaskRow& row : rows.rows)
            tasks.push_back(row.task);
        list->SetItems(std::move(tasks));
        list->SetTopIndex(top);
        list->SelectFromDocument(false);
        ++rebuilds;
    }

    // Plain fills instead of text: one pixel of the row tells whether it was painted as selected,
    // and painted_rows counts the calls.
    void PaintListRow(const ListRowPaint& row) override
    {
        ++painted_rows;
        if (row.selected)
            row.painter->fillRect(row.rect, Qt::blue);
        else
            row.painter->fillRect(row.rect, Qt::white);
    }
    int GetRowHeight() const override { return row_height; }
    int GetDayWidth() const override { return day_width; }
    DateValue GetChartDate() const override { return chart_date; }
    void SetChartDate(const DateValue& date) override { chart_date = date; }
    void ResetChartCache() override { ++cache_resets; }
    QString GetHoverText() const override { return hover_text; }
    // Commands are recorded and not run. Each route has its own list, so a test can tell a posted
    // command from a sent one.
    void PostViewCommand(int command) override { view_commands.push_back(command); }
    void SendMainCommand(int command) override { sent_commands.push_back(command); }
    void PostMainCommand(int command) override { posted_commands.push_back(command); }
    // Opens no menu and returns at once, so a test must set menu_answer before it triggers the
    // menu.
    int RunListMenu(ListMenu menu, const QPoint& global) override
    {
        (void)global;
        menus.push_back(menu);
        return menu_answer;
    }
    void OnListMenuDone() override { ++menu_done; }
    void QueueSelectionNotice() override { ++selection_notices; }
    bool IsOverShortcutPane(const QPoint& global) const override
    {
        // The pane is given in global coordinates. A default QRect is not valid, so no point is
        // over the pane until a test sets one.
        return shortcut_pane.isValid() && shortcut_pane.contains(global);
    }
    void RefreshShortcutPane() override { ++shortcut_refreshes; }

    intptr_t SendAppMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override
    {
        // Recorded before it is passed on, so messages the list sends while handling it come later
        // in the record. Only a selection change is handed to the list, within the send itself.
        messages.push_back({message, wParam, lParam});
        if (list && message == UM_SELECTION_CHANGED)
            list->OnAppMessage(message, wParam, lParam);
        return 0;
    }
    void PostAppMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override
    {
        // Kept apart from the sent messages and not delivered; CountMessages does not see these.
        posted.push_back({message, wParam, lParam});
    }
    int CountMessages(uint32_t message) const
    {
        int n = 0;
        for (const Message& m : messages)
            n += m.message == message;
        return n;
    }

    // Neither is owned. They are set after construction because the list's own constructor already
    // needs the owner.
    CVornDoc* doc = nullptr;
    CVornListCtrl* list = nullptr;
    TaskRowList rows;
    int row_height = 20;
    int day_width = 10;
    DateValue chart_date{45000.0};
    QString hover_text;
    int painted_rows = 0;
    int cache_resets = 0;
    int rebuilds = 0;
    std::vector<int> view_commands;
    std::vector<int> sent_commands;
    std::vector<int> posted_commands;
    std::vector<ListMenu> menus;
    int menu_answer = 0;
    int menu_done = 0;
    int selection_notices = 0;
    QRect shortcut_pane;
    int shortcut_refreshes = 0;
    std::vector<Message> messages;
    std::vector<Message> posted;
    std::vector<DocChange> changes;
};

// A document of one file shown in a list:
//   File (file node)
//     Folder (open): A, B
//     C
//     Closed (closed folder): D
//     E
// Columns: the name (120), user column 1 (80) and the chart.
class ListCtrlTest : public VornDocTest {
protected:
    void SetUp() override
    {
        VornDocTest::SetUp();
        // Set before the document is filled, so messages to the main window are recorded by the
        // owner from here on.
        SetMainWindowTarget(&owner_);
        file_ = AddFile(L"File", L"/tmp/list-test.xhc5");
        folder_ = AddTask(file_, L"Folder", true);
        a_ = AddTask(folder_, L"A");
        b_ = AddTask(folder_, L"B");
        c_ = AddTask(file_, L"C");
        closed_ = AddTask(file_, L"Closed", true);
        // Closed before the first Rebuild, so D has no row when a test starts.
        closed_->open = false;
        d_ = AddTask(closed_, L"D");
        e_ = AddTask(file_, L"E");
        // Two columns are switched on here; the chart makes the third of the three set on the list
        // below.
        doc_->visible_columns.reset();
        doc_->visible_columns.set(0);
        doc_->visible_columns.set(2);

        list_ = std::make_unique<CVornListCtrl>(owner_, doc_.get());
        owner_.doc = doc_.get();
        owner_.list = list_.get();
        list_->SetColumnCount(3);
        list_->SetColumnWidth(0, 120);
        list_->SetColumnWidth(1, 80);
        list_->SetHeaderHeight(24);
        list_->resize(600, 300);
        // The two task columns take 120 + 80 = 200 of the 600 pixels, which leaves the chart at
        // most 400 pixels, or 40 days of 10.
        list_->FitChartColumn();
        owner_.Rebuild();
        list_->show();
        list_->activateWindow();
        QApplication::setActiveWindow(list_.get());
        // A fatal failure in SetUp keeps the test body from running, so no test sends keys to a
        // window that never became active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(list_.get()));
        list_->setFocus();
        // Fitted once more because showing the window can lay out the viewport anew and change the
        // width left for the chart.
        list_->FitChartColumn();
    }
    void TearDown() override
    {
        list_.reset();
        SetMainWindowTarget(nullptr);
        VornDocTest::TearDown();
    }

    QWidget* Viewport() const { return list_->viewport(); }
    // The centre of the item's cell in the column.
    QPoint CellPoint(int item, int column) const
    {
        const QRect row = list_->ItemRect(item);
        // Sums the widths of the columns before this one: column 1 has its centre at 120 + 80 / 2
        // = 160.
        int left = 0;
        for (int i = 0; i < column; ++i)
            left += list_->ColumnWidth(i);
        return QPoint(left + list_->ColumnWidth(column) / 2, row.center().y());
    }
    // Lies 30 pixels right of the cell's centre, at 60 + 30 = 90, to hit the name's text and not
    // the expander or icon: a name two levels down starts at 72. The task must have a row, so D
    // can be used only once its folder is open.
    QPoint NamePoint(const CTask* task) const { return CellPoint(list_->FindItem(task), 0) + QPoint(30, 0); }
    void Click(const CTask* task, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mouseClick(Viewport(), Qt::LeftButton, mods, NamePoint(task));
    }
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // Keys go to the list, which holds the focus, while clicks go to the viewport, where a
        // scroll area receives its mouse events.
        QTest::keyClick(list_.get(), static_cast<Qt::Key>(key), mods);
    }
    // Reads the document's selection, while ListSelectedNames reads the rows selected in the list;
    // comparing the two shows whether they are in step.
    std::vector<std::wstring> SelectedNames() const
    {
        std::vector<std::wstring> names;
        for (CTask* task : doc_->selection)
            names.push_back(task->name);
        return names;
    }
    std::vector<std::wstring> ListSelectedNames() const
    {
        std::vector<std::wstring> names;
        for (int item : list_->SelectedItems())
            names.push_back(list_->ItemTask(item)->name);
        return names;
    }
    std::vector<std::wstring> ItemNames() const
    {
        std::vector<std::wstring> names;
        for (int i = 0; i < list_->ItemCount(); ++i)
            names.push_back(list_->ItemTask(i)->name);
        return names;
    }

    // Declared before the list, which refers to it: members are destroyed in reverse order, so the
    // list goes first.
    TestListOwner owner_;
    std::unique_ptr<CVornListCtrl> list_;
    CTask* file_ = nullptr;
    CTask* folder_ = nullptr;
    CTask* a_ = nullptr;
    CTask* b_ = nullptr;
    CTask* c_ = nullptr;
    CTask* closed_ = nullptr;
    CTask* d_ = nullptr;
    CTask* e_ = nullptr;
};
