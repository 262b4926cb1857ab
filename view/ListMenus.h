// The task list's context menus: the task menu (157), the file menu (192)
// and the recycle bin's menu (169). Each is a table of command ids, the
// program's shared commands; BuildListMenu fills a QMenu with one item per
// command whose action exists, carrying that action's text (or the menu's
// own), enabled and checked state as the update handlers set it, and the
// command id as its data. The items are copies, so choosing one runs
// nothing: the list routes the chosen id itself. UI thread only.
#pragma once

#include "view/ListCtrlOwner.h"

#include <functional>
#include <vector>

class QAction;
class QMenu;

struct ListMenuEntry {
    // A command id; kListMenuSeparator, kListMenuSubmenu (text: its title)
    // or kListMenuSubmenuEnd.
    int id = 0;
    // The item's text when it differs from the command's own, else null.
    const wchar_t* text = nullptr;
};

inline constexpr int kListMenuSeparator = 0;
inline constexpr int kListMenuSubmenu = -1;
inline constexpr int kListMenuSubmenuEnd = -2;

const std::vector<ListMenuEntry>& ListMenuEntries(ListMenu menu);

// Fills `menu` from the entries of `which`; `action` gives the shared action
// of a command id (null: the item is left out). Separators never lead,
// trail or double, and an empty submenu is left out. The number of command
// items added.
int BuildListMenu(QMenu& menu, ListMenu which, const std::function<const QAction*(int)>& action);
