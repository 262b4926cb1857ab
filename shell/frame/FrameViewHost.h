// The main frame's two task views: makes them in the splitter (view 0 above,
// view 1 below), routes the program's messages to them, answers what they
// ask of the frame (ViewHost: the saved filters, the active view, the
// foreground, the shared fonts, the commands) and what the frame asks of
// them (the active view's search, focus and redraw). UI thread only.
#pragma once

#include "shell/frame/FrameRouter.h"
#include "shell/frame/FrameViews.h"
#include "view/FindRequest.h"
#include "view/ViewHost.h"

#include <array>
#include <memory>
#include <vector>

class AppIdle;
class CTask;
class CTaskFilterSet;
class CVornDoc;
class CVornView;
class MainFrame;
class QSplitter;

class FrameViewHost : public ViewHost, public FrameViews {
public:
    FrameViewHost(MainFrame& frame, CVornDoc* doc);
    ~FrameViewHost() override;

    // Makes both views in the splitter and hands them to the router; view 1
    // is the active one.
    void CreateViews(QSplitter* splitter);
    CVornView* View(int number) const;
    // Both views' lists and headers take part in the application's idle pass.
    void RegisterIdle(AppIdle& idle);
    // What both views keep for the next start (CVornView::SaveViewSettings).
    void SaveViewSettings();
    CVornView* ActiveView() const { return active_; }
    // The saved filters of the tabs (null: none). Not owned.
    void SetFilterSet(const CTaskFilterSet* filters) { filters_ = filters; }

    // ---- what the frame asks ------------------------------------------------------------
    bool HasActiveView() override { return active_ != nullptr; }
    // The document host's questions: the tasks a tab of the active view
    // shows (empty without one) and its "FillHoliday" flag (on without one).
    void CollectShownTasks(std::vector<CTask*>& out, int tab, CTask* parent);
    bool IsFillHolidayOn();
    CTask* FindNext(const FindRequest& request) override;
    bool IsPrinting() override;
    bool HasFocus() override;
    void RedrawList() override;

    // ---- ViewHost -------------------------------------------------------------------------
    const CTaskFilterSet* GetFilterSet() override { return filters_; }
    bool IsActiveView(const CVornView* view) override { return view == active_; }
    void ActivateView(CVornView* view) override;
    bool IsMainWindowActive() override;
    QFont MainFont() override;
    QFont MediumFont() override;
    QFont LargeFont() override;
    int RowHeight() override;
    void SendCommand(int command) override;
    void PostCommand(int command) override;
    void Beep() override;
    // ---- the To-Do pane around deletions (FrameViewHostToDo.cpp) -----------------------
    void PrepareToDoForDeletion() override;
    bool SelectToDoFocusedTask() override;
    void OpenOptions(int page) override;
    // The list's selection notice: queued for the application's idle pass
    // once RegisterIdle ran, else posted to the frame's windows.
    void QueueSelectionNotice(const void* sender) override;
    // ---- the list's context menus: the frame's shared actions, refreshed ----------------
    const QAction* CommandAction(int id) override;
    void RefreshCommandStates() override;
    // ---- the shortcut pane: tasks dropped on its list (FrameViewHostShortcut.cpp) ------
    bool IsOverShortcutPane(const QPoint& global) override;
    // Shows the pane's bookmark tab.
    void RefreshShortcutPane() override;

private:
    class Window;
    class IdleWindow;
    class HelpIdleWindow;

    MainFrame& frame_;
    CVornDoc* doc_;
    const CTaskFilterSet* filters_ = nullptr;
    std::array<CVornView*, 2> views_{};
    std::array<std::unique_ptr<Window>, 2> windows_;
    std::array<std::unique_ptr<IdleWindow>, 2> idle_windows_;
    std::array<std::unique_ptr<HelpIdleWindow>, 2> help_windows_;
    CVornView* active_ = nullptr;
    AppIdle* idle_ = nullptr;
};
