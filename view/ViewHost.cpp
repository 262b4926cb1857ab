/*
 * Gives the answers a view gets when no frame overrides them: fonts taken from the application and
 * two modal menus. Both menu calls block until the menu closes and hand back the chosen action's
 * data as the command or item id, 0 when nothing was chosen.
 */
#include "view/ViewHost.h"

#include "view/ListMenus.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMenu>

QFont ViewHost::MainFont() { return QApplication::font(); }

QFont ViewHost::MediumFont()
{
    QFont font = MainFont();
    font.setWeight(QFont::Medium);
    return font;
}

QFont ViewHost::LargeFont() { return MainFont(); }

int ViewHost::RunMenu(int menu, const QPoint& global)
{
    RefreshCommandStates();
    QMenu popup;
    popup.setObjectName(QStringLiteral("ListMenu%1").arg(menu));
    if (BuildListMenu(popup, static_cast<ListMenu>(menu), [this](int id) { return CommandAction(id); }) == 0)
        return 0;
    QAction* chosen = popup.exec(global);
    return chosen ? chosen->data().toInt() : 0;
}

int ViewHost::RunChartMenu(const std::vector<ChartMenuItem>& items, const QPoint& global)
{
    QMenu menu;
    menu.setObjectName(QStringLiteral("ChartMenu"));
    for (const ChartMenuItem& item : items) {
        if (item.id == 0) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(QString::fromStdWString(item.text));
        action->setData(item.id);
        action->setEnabled(item.enabled);
        // Checkable only while checked, so an unchecked item shows no empty check box.
        action->setCheckable(item.checked);
        action->setChecked(item.checked);
    }
    QAction* chosen = menu.exec(global);
    return chosen ? chosen->data().toInt() : 0;
}

ViewHost& DefaultViewHost()
{
    // One shared object, built on first use and alive until the program ends.
    static ViewHost host;
    return host;
}
