// Test helpers of the view's commands and pens: a view over a small document
// whose notices come back to it (the main window's message target), a host
// that records the frame commands and beeps, the views' actions bound to the
// view, and synthesised mouse input on the list's chart.
//
//   file (file node, "/tmp/view-commands.xhc5")
//     folder (open): a, b, c
//     d
//   ごみ箱 (the recycle bin)
#pragma once

#include "document/DocChange.h"
#include "document/VornDoc.h"
#include "foundation/app/AppMessages.h"
#include "foundation/settings/ConfigDefaults.h"
#include "tests/document/DocumentTestSupport.h"
#include "view/ChartMetrics.h"
#include "view/ViewCommandActions.h"
#include "view/ViewCommands.h"
#include "view/ViewHost.h"
#include "view/VornListCtrl.h"
#include "view/VornView.h"

#include <QAction>
#include <QApplication>
#include <QMouseEvent>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// The main window's target: the program's messages and the document's
// change notices reach the view, as the frame passes them on.
class ViewMessageTarget : public AppMessageTarget, public DocChangeListener {
public:
    ViewMessageTarget() { SubscribeDocChanges(this); }
    ~ViewMessageTarget() override { UnsubscribeDocChanges(this); }
    ViewMessageTarget(const ViewMessageTarget&) = delete;
    ViewMessageTarget& operator=(const ViewMessageTarget&) = delete;
    void OnDocChange(const DocChange& change) override
    {
        changes.push_back(change);
        if (view && change.kind == DocChangeKind::Settings)
            SendAppMessage(UM_SETTINGS_CHANGED, reinterpret_cast<uintptr_t>(change.sender), 0);
        if (view)
            view->OnDocChange(change);
    }

    intptr_t SendAppMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override
    {
        sent.push_back(message);
        if (view)
            view->OnAppMessage(message, wParam, lParam);
        return 0;
    }
    void PostAppMessage(uint32_t message, uintptr_t, intptr_t) override { posted.push_back(message); }
    int Count(uint32_t message) const
    {
        int n = 0;
        for (uint32_t m : sent)
            n += m == message;
        return n;
    }

    CVornView* view = nullptr;
    std::vector<uint32_t> sent;
    std::vector<uint32_t> posted;
    std::vector<DocChange> changes;
};

class RecordingViewHost : public ViewHost {
public:
    void SendCommand(int command) override { sent.push_back(command); }
    void PostCommand(int command) override { posted.push_back(command); }
    void Beep() override { ++beeps; }
    int RunChartMenu(const std::vector<ChartMenuItem>& items, const QPoint& global) override
    {
        (void)global;
        menus.push_back(items);
        return menu_answer;
    }
    void OpenOptions(int page) override { options_pages.push_back(page); }
    // The To-Do pane: records the calls; `todo_select` stands for the pane
    // selecting its own task (it then selects `todo_task`).
    void PrepareToDoForDeletion() override { calls.push_back("prepare"); }
    bool SelectToDoFocusedTask() override
    {
        calls.push_back("select");
        if (todo_task != nullptr && todo_doc != nullptr)
            todo_doc->SelectTask(todo_task);
        return todo_task != nullptr;
    }

    std::vector<std::string> calls;
    CVornDoc* todo_doc = nullptr;
    CTask* todo_task = nullptr;
    std::vector<std::vector<ChartMenuItem>> menus;
    int menu_answer = 0;
    std::vector<int> options_pages;
    std::vector<int> sent;
    std::vector<int> posted;
    int beeps = 0;
};

class ViewCommandTest : public VornDocTest {
protected:
    void SetUp() override
    {
        VornDocTest::SetUp();
        const char* source = std::getenv("VORN_TEST_SOURCE_DIR");
        ASSERT_NE(source, nullptr);
        LoadDefaultConfig(app_.GetProfile(), WidePath(std::string(source) + "/resources/distribution/"));
        GetChartMetrics().current_pen = kPenScroll;
        file_ = AddFile(L"file", L"/tmp/view-commands.xhc5");
        doc_->current_file = file_;
        folder_ = AddTask(file_, L"folder", true);
        a_ = AddTask(folder_, L"a");
        b_ = AddTask(folder_, L"b");
        c_ = AddTask(folder_, L"c");
        d_ = AddTask(file_, L"d");
        bin_ = AddRecycler();
        bin_->folder = true;
        doc_->ResetTaskCache();
        SetMainWindowTarget(&target_);
        view_ = std::make_unique<CVornView>(doc_.get(), &view_host_, 1);
        target_.view = view_.get();
        view_->resize(1000, 400);
        view_->show();
        QApplication::processEvents();
        view_->OnInitialUpdate();
        view_->UpdateList();
        actions_ = std::make_unique<ViewCommandActions>(view_.get(), [this]() { return view_.get(); });
    }
    void TearDown() override
    {
        GetChartMetrics().current_pen = kPenScroll;
        actions_.reset();
        target_.view = nullptr;
        view_.reset();
        SetMainWindowTarget(nullptr);
        VornDocTest::TearDown();
    }

    // The tasks become the document's selection, shown in the list.
    void Select(std::initializer_list<CTask*> tasks)
    {
        doc_->ClearSelection();
        for (CTask* task : tasks)
            doc_->SelectTask(task);
        view_->UpdateList();
        view_->List()->SelectFromDocument(false);
    }
    // Refreshes the actions' states and triggers the command's action;
    // false (nothing run) while it is disabled.
    bool Trigger(int id)
    {
        actions_->Refresh();
        QAction* action = actions_->Action(id);
        if (!action || !action->isEnabled())
            return false;
        action->trigger();
        return true;
    }
    bool IsEnabled(int id)
    {
        actions_->Refresh();
        return actions_->Action(id)->isEnabled();
    }
    bool IsChecked(int id)
    {
        actions_->Refresh();
        return actions_->Action(id)->isChecked();
    }
    std::vector<std::wstring> Names(const CTask* parent) const
    {
        std::vector<std::wstring> names;
        for (const TaskPtr& child : parent->children)
            names.push_back(child->name);
        return names;
    }

    // ---- the chart under the mouse --------------------------------------------------------
    // The point in the middle of the task's row on the day.
    QPoint DayPoint(const CTask* task, const DateValue& day) const
    {
        CVornListCtrl* list = view_->List();
        const ListGeometry geometry = list->Geometry();
        const int chartLeft = geometry.TotalWidth() - geometry.widths.back();
        const int width = view_->GetDayWidth();
        const int index = static_cast<int>(day.DatePart() - view_->ChartDate().DatePart() + 0.5);
        const QRect row = list->ItemRect(list->FindItem(task));
        return {chartLeft + index * width + width / 2, row.center().y()};
    }
    void Mouse(QEvent::Type type, const QPoint& point, Qt::KeyboardModifiers modifiers)
    {
        QWidget* viewport = view_->List()->viewport();
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, point, viewport->mapToGlobal(point), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          buttons, modifiers);
        QApplication::sendEvent(viewport, &event);
    }
    // A press on the first day, moves over the days between and a release on
    // the last one.
    void Drag(const CTask* pressed, const DateValue& from, const DateValue& to,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        Mouse(QEvent::MouseButtonPress, DayPoint(pressed, from), modifiers);
        const int step = to < from ? -1 : 1;
        for (DateValue day = from; !(day == to); day += step)
            Mouse(QEvent::MouseMove, DayPoint(pressed, day + step), modifiers);
        Mouse(QEvent::MouseButtonRelease, DayPoint(pressed, to), modifiers);
    }
    DateValue Today() const { return DateValue::FromDate(2024, 5, 10); }

    ViewMessageTarget target_;
    RecordingViewHost view_host_;
    std::unique_ptr<CVornView> view_;
    std::unique_ptr<ViewCommandActions> actions_;
    CTask* file_ = nullptr;
    CTask* folder_ = nullptr;
    CTask* a_ = nullptr;
    CTask* b_ = nullptr;
    CTask* c_ = nullptr;
    CTask* d_ = nullptr;
    CTask* bin_ = nullptr;
};
