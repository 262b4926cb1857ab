// The program's main window: the menu bar, the tool bar with the find box,
// the status bar, the five dockable panes around the two task views, the
// 100 ms tick and the routing of the program's messages. Every command is
// one QAction whose state comes from FrameCommandState, refreshed at idle.
// Each pane is a CDialogPane; the property panes hold a property selector,
// the other panes' and the views' contents are placeholders that receive
// the routed messages until the real ones are installed.
#pragma once

#include "shell/frame/FindRequest.h"
#include "shell/frame/FrameCommands.h"
#include "shell/frame/FrameRouter.h"

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>

class CVornDoc;
class FrameViewHost;
class QAction;
class QComboBox;
class QDockWidget;
class QSplitter;
class QTimer;
class QToolBar;
class VornStatusBar;

namespace frame {

// A placeholder content that takes routed messages and does nothing.
class PlaceholderWindow : public QWidget, public AppWindow {
public:
    explicit PlaceholderWindow(const QString& name, QWidget* parent = nullptr);
    intptr_t OnAppMessage(uint32_t, uintptr_t, intptr_t) override { return 0; }
};

} // namespace frame

class MainFrame : public QMainWindow, public frame::FrameSteps, public frame::AppWindow {
public:
    // `doc` may be null (no document yet); it must outlive the frame.
    explicit MainFrame(CVornDoc* doc, QWidget* parent = nullptr);
    ~MainFrame() override;

    // The creation steps: fonts, style, bars, panes, views, the tick; sets
    // ready and sends UM_FRAME_READY. Installs the frame as the program's
    // main window target.
    void Create();
    bool IsReady() const { return ready_; }

    frame::FrameRouter& Router() { return router_; }
    QAction* Action(int id) const;
    QDockWidget* Pane(frame::FramePane pane) const { return panes_[static_cast<size_t>(pane)]; }
    QSplitter* Splitter() const { return splitter_; }
    QToolBar* ToolBar() const { return tool_bar_; }
    QComboBox* FindBox() const { return find_box_; }
    VornStatusBar* StatusBar() const { return status_bar_; }
    CVornDoc* Document() const { return doc_; }
    // The two task views (null before Create).
    FrameViewHost* Views() const { return view_host_.get(); }
    int CurrentLayout() const { return layout_; }

    // Enabled and checked state of every action from the update handler.
    void RefreshCommands();
    // Runs a command of the frame (the actions' handler).
    void Cmd(int id);

    // The workspace state of the frame (bars and panes) kept in the user
    // scope of the settings registry, below the program's layout key.
    bool SaveLayoutState();
    bool RestoreLayoutState();
    // Switches to layout 0 to 2, or -1 for the default layout.
    void Layout(int n);

    // Called when a close is asked: false cancels it.
    using CloseQuestion = std::function<bool()>;

    // ---- FrameSteps -----------------------------------------------------------
    void OnChangeProfile() override;
    void OnFind(uintptr_t request) override;
    void OnIdleTasks() override;
    void UpdateStatusText() override;
    void OnInplaceEdit(bool ended) override;
    void EmptyChangedTasks() override;
    // ---- AppWindow: UM_IDLE from the application's idle pass ------------------
    intptr_t OnAppMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;

    // The tick counter of UM_TIMER_TICK.
    uint32_t TickCount() const { return tick_counter_; }
    // The exit command was given (a close then really closes).
    bool IsExitRequested() const { return exit_requested_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void CreatePanes();
    void CreateViews();
    void LoadProfile();
    void SaveProfile();
    frame::FrameUpdateContext UpdateContext() const;

    CVornDoc* doc_;
    frame::FrameRouter router_;
    std::map<int, QAction*> actions_;
    std::array<QDockWidget*, frame::kPaneCount> panes_{};
    std::unique_ptr<FrameViewHost> view_host_;
    QSplitter* splitter_ = nullptr;
    QToolBar* tool_bar_ = nullptr;
    QComboBox* find_box_ = nullptr;
    VornStatusBar* status_bar_ = nullptr;
    QTimer* timer_ = nullptr;
    uint32_t tick_counter_ = 0;
    int layout_ = 0;
    bool ready_ = false;
    bool menu_bar_ = true;
    bool exit_requested_ = false;
    bool closing_ = false;
    bool resident_in_tray_ = false;
    FindRequest last_find_;
};
