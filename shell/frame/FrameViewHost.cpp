#include "shell/frame/FrameViewHost.h"

#include "shell/frame/AppIdle.h"
#include "shell/frame/MainFrame.h"

#include "foundation/app/AppMessages.h"
#include "foundation/app/UiServices.h"
#include "view/ChartMetrics.h"
#include "view/PopupHelp.h"
#include "view/SharedFonts.h"
#include "view/VornListCtrl.h"
#include "view/VornView.h"

#include <QApplication>
#include <QSplitter>

// Routes the broadcast to one view; the frame's ready notice runs the
// view's initial update first.
class FrameViewHost::Window : public frame::AppWindow {
public:
    explicit Window(CVornView* view) : view_(view) {}
    intptr_t OnAppMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override
    {
        if (message == UM_FRAME_READY)
            view_->OnInitialUpdate();
        return view_->OnAppMessage(message, wParam, lParam);
    }
    void OnDocChange(const DocChange& change) override { view_->OnDocChange(change); }

private:
    CVornView* view_;
};

// Takes the application's idle pass for one view (its list and header).
class FrameViewHost::IdleWindow : public frame::AppWindow {
public:
    explicit IdleWindow(CVornView* view) : view_(view) {}
    intptr_t OnAppMessage(uint32_t message, uintptr_t, intptr_t) override
    {
        if (message == UM_IDLE)
            view_->OnIdle();
        return 0;
    }

private:
    CVornView* view_;
};

// Takes the application's idle pass for the hover help of one view's list:
// the help watches the cursor on every pass.
class FrameViewHost::HelpIdleWindow : public frame::AppWindow {
public:
    explicit HelpIdleWindow(CPopupHelp* help) : help_(help) {}
    intptr_t OnAppMessage(uint32_t message, uintptr_t, intptr_t) override
    {
        if (message == UM_IDLE)
            help_->OnIdle();
        return 0;
    }

private:
    CPopupHelp* help_;
};

FrameViewHost::FrameViewHost(MainFrame& frame, CVornDoc* doc) : frame_(frame), doc_(doc) {}

FrameViewHost::~FrameViewHost()
{
    // The views go first: they save their settings and must not reach a
    // host that is gone.
    frame_.Router().SetViews({}, nullptr);
    active_ = nullptr;
    for (CVornView*& view : views_) {
        delete view;
        view = nullptr;
    }
}

void FrameViewHost::CreateViews(QSplitter* splitter)
{
    for (int i = 0; i < 2; ++i) {
        views_[static_cast<size_t>(i)] = new CVornView(doc_, this, i, splitter);
        windows_[static_cast<size_t>(i)] = std::make_unique<Window>(views_[static_cast<size_t>(i)]);
        splitter->addWidget(views_[static_cast<size_t>(i)]);
    }
    views_[0]->setMinimumHeight(0);
    active_ = views_[1];
    GetChartMetrics().active_view = 1;
    frame_.Router().SetViews({windows_[0].get(), windows_[1].get()}, windows_[1].get());
}

void FrameViewHost::RegisterIdle(AppIdle& idle)
{
    idle_ = &idle;
    for (size_t i = 0; i < views_.size(); ++i) {
        if (!views_[i])
            continue;
        idle_windows_[i] = std::make_unique<IdleWindow>(views_[i]);
        idle.AddIdleWindow(views_[i]->List(), idle_windows_[i].get());
        CPopupHelp* help = &views_[i]->List()->HoverHelp();
        help_windows_[i] = std::make_unique<HelpIdleWindow>(help);
        idle.AddIdleWindow(help, help_windows_[i].get());
    }
}

CVornView* FrameViewHost::View(int number) const
{
    return number == 0 || number == 1 ? views_[static_cast<size_t>(number)] : nullptr;
}

void FrameViewHost::SaveViewSettings()
{
    for (CVornView* view : views_)
        if (view)
            view->SaveViewSettings();
}

void FrameViewHost::ActivateView(CVornView* view)
{
    if (view == active_ || (view != views_[0] && view != views_[1]))
        return;
    CVornView* previous = active_;
    active_ = view;
    GetChartMetrics().active_view = view->Number();
    frame_.Router().SetViews({windows_[0].get(), windows_[1].get()}, windows_[static_cast<size_t>(view->Number())].get());
    // A view whose rows waited while it was folded away shows them now.
    if (view->HasStaleRows())
        view->UpdateList();
    // The view left behind shows its rows without the selection.
    if (previous)
        previous->Redraw();
}

CTask* FrameViewHost::FindNext(const FindRequest& request) { return active_ ? active_->FindNext(request) : nullptr; }

void FrameViewHost::CollectShownTasks(std::vector<CTask*>& out, int tab, CTask* parent)
{
    out.clear();
    if (active_)
        active_->CollectShownTasks(out, tab, parent);
}

bool FrameViewHost::IsFillHolidayOn() { return active_ ? active_->IsFillHoliday() : true; }

bool FrameViewHost::IsPrinting() { return GetChartMetrics().printing; }

bool FrameViewHost::HasFocus() { return active_ && active_->List() && active_->List()->hasFocus(); }

void FrameViewHost::RedrawList()
{
    if (active_)
        active_->Redraw();
}

bool FrameViewHost::IsMainWindowActive() { return frame_.isActiveWindow(); }

QFont FrameViewHost::MainFont() { return fonts::GetSharedFonts().main; }

QFont FrameViewHost::MediumFont() { return fonts::GetSharedFonts().main_medium; }

QFont FrameViewHost::LargeFont()
{
    const fonts::SharedFonts& shared = fonts::GetSharedFonts();
    return shared.large_main ? *shared.large_main : shared.main;
}

int FrameViewHost::RowHeight() { return fonts::GetSharedFonts().row_height; }

void FrameViewHost::SendCommand(int command) { frame_.Cmd(command); }

void FrameViewHost::PostCommand(int command) { frame_.QueueCommand(command); }

void FrameViewHost::Beep()
{
    if (UiServices* services = GetUiServices())
        services->Beep();
}

void FrameViewHost::OpenOptions(int page) { frame_.OpenOptions(page); }

void FrameViewHost::QueueSelectionNotice(const void* sender)
{
    // Never sent from inside the list's own selection step: the notice's
    // handlers may rebuild the rows that step is walking.
    if (idle_ != nullptr)
        idle_->QueueSelChangeNotice(reinterpret_cast<uintptr_t>(sender));
    else
        frame_.Router().PostAppMessage(UM_SELECTION_CHANGED, reinterpret_cast<uintptr_t>(sender), 0);
}

const QAction* FrameViewHost::CommandAction(int id) { return frame_.Action(id); }

void FrameViewHost::RefreshCommandStates() { frame_.RefreshCommands(); }
