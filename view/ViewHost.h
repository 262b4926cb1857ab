// What a view needs of the main frame that holds it: the saved filters for
// its tabs, whether it is the active view, whether the main window is in the
// foreground, the shared fonts and row height, and the commands it gives the
// main window. The frame installs its implementation in each view; tests
// give a recording fake. The base class answers as a lone view does: no
// filters, always active, in the foreground, the application's font, and
// commands that go nowhere. UI thread only.
#pragma once

#include "view/ChartMenu.h"

#include <QFont>
#include <QPoint>

#include <vector>

class CTaskFilterSet;
class QAction;
class CVornView;

class ViewHost {
public:
    virtual ~ViewHost() = default;

    // The frame's saved filters (null: none).
    virtual const CTaskFilterSet* GetFilterSet() { return nullptr; }
    // Whether the view is the frame's active view.
    virtual bool IsActiveView(const CVornView* view)
    {
        (void)view;
        return true;
    }
    // The view got the focus: it becomes the frame's active view.
    virtual void ActivateView(CVornView* view) { (void)view; }
    // The main window is the foreground window.
    virtual bool IsMainWindowActive() { return true; }

    // The shared fonts: the main font, its medium-weight form and the large
    // main font of the tab strip; the list's row height.
    virtual QFont MainFont();
    virtual QFont MediumFont();
    virtual QFont LargeFont();
    virtual int RowHeight() { return 16; }

    // A command for the main window, sent now or posted for later.
    virtual void SendCommand(int command) { (void)command; }
    virtual void PostCommand(int command) { (void)command; }
    // Runs a list context menu (its resource number: 157, 169, 192) modally
    // at the global point; the chosen command, 0 for none. The base class
    // refreshes the commands' states, builds the menu from the shared
    // actions (ListMenus) and shows it; with no action at all it shows
    // nothing.
    virtual int RunMenu(int menu, const QPoint& global);
    // The program's shared action of a command (null: none), and the
    // refresh of every action's state by its update handler.
    virtual const QAction* CommandAction(int id)
    {
        (void)id;
        return nullptr;
    }
    virtual void RefreshCommandStates() {}
    // The list dropped a row on the shortcut pane's list at the global point.
    virtual bool IsOverShortcutPane(const QPoint& global)
    {
        (void)global;
        return false;
    }
    virtual void RefreshShortcutPane() {}
    // The warning beep of a refused command (the frame sounds it through the
    // program's services).
    virtual void Beep() {}
    // The To-Do pane around a deletion: before it the pane's current item
    // moves to the item below; after it, while the pane holds the keyboard
    // focus, the pane's current item becomes the selection (true then).
    virtual void PrepareToDoForDeletion() {}
    virtual bool SelectToDoFocusedTask() { return false; }
    // Runs the chart's context menu modally at the global point: the chosen
    // item's id, 0 for none. The base class shows a menu of the items.
    virtual int RunChartMenu(const std::vector<ChartMenuItem>& items, const QPoint& global);
    // The options dialog at the page with that dialog id, modally.
    virtual void OpenOptions(int page) { (void)page; }
    // The user changed the selection in the view's list (`sender`): the
    // main window's windows hear UM_SELECTION_CHANGED from it once the
    // current input is handled (queued, one notice for a burst of changes).
    virtual void QueueSelectionNotice(const void* sender) { (void)sender; }
};

// A host that answers as the base class does (views made without a frame).
ViewHost& DefaultViewHost();
