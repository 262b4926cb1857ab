/*
 * Blocks in Qt's menu loop and reads the chosen action's data as an integer, so an action without
 * data also answers 0.
 */
#include "panes/PaneHost.h"

#include <QAction>
#include <QMenu>

int PaneHost::RunMenu(QMenu& menu, const QPoint& global)
{
    QAction* chosen = menu.exec(global);
    return chosen != nullptr ? chosen->data().toInt() : 0;
}
