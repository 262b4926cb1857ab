// What the To-Do and shortcut panes need of the main frame: its saved
// filters (the To-Do pane's filter tabs), the commands they give the main
// window, the state of the frame's commands in their menus, and running
// their context menus. The frame installs its
// implementation in each pane; tests give a recording fake. The base class
// answers as a pane without a frame does: no filters, commands that go
// nowhere, and a menu run modally by Qt. UI thread only.
#pragma once

#include <QPoint>

class CTaskFilterSet;
class QAction;
class QMenu;

class PaneHost {
public:
    virtual ~PaneHost() = default;

    // The frame's saved filters (null: none).
    virtual const CTaskFilterSet* GetFilterSet() { return nullptr; }
    // A command for the main window, run now or posted for later.
    virtual void SendCommand(int command) { (void)command; }
    virtual void PostCommand(int command) { (void)command; }
    // Runs the menu at the global point; the chosen action's command (its
    // data), 0 for none.
    virtual int RunMenu(QMenu& menu, const QPoint& global);
    // Gives a pane's menu item that carries one of the frame's commands (its
    // data) the state the frame's update handler gives that command: enabled
    // or not, and its text. The base leaves the item as it is.
    virtual void UpdateFrameCommand(QAction& item) { (void)item; }
};
