/*
 * Checks that the list's menus are filled with copies of shared actions found by id, and what a
 * host does when it has no actions to offer. The action table owns the shared actions and hands
 * out a lookup; BuildListMenu fills a menu through it, and two helpers read the menu back as ids
 * and items. The table must outlive the lookup it gave out.
 */
#include "view/ListMenus.h"

#include "view/ViewCommands.h"
#include "view/ViewHost.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace viewcmd;

namespace {

// Shared actions by id, as the frame keeps them.
class ActionTable {
public:
    // The id is kept in the action's data. The table owns the action: the returned pointer is good
    // until the same id is added again or the table goes.
    QAction* Add(int id, const QString& text, bool enabled = true)
    {
        auto action = std::make_unique<QAction>(text);
        action->setData(id);
        action->setEnabled(enabled);
        QAction* raw = action.get();
        actions_[id] = std::move(action);
        return raw;
    }
    // The function holds a pointer to this table, not a copy of it. An id that was not added gives
    // null, which is how a test makes a command missing.
    std::function<const QAction*(int)> Lookup() const
    {
        return [this](int id) -> const QAction* {
            const auto it = actions_.find(id);
            return it == actions_.end() ? nullptr : it->second.get();
        };
    }

private:
    std::map<int, std::unique_ptr<QAction>> actions_;
};

// Flattens the top level to numbers: 0 for a separator, -1 for a submenu, otherwise the command's
// id. What a submenu holds is not listed; Item looks inside.
std::vector<int> Ids(const QMenu& menu)
{
    std::vector<int> ids;
    for (QAction* a : menu.actions())
        ids.push_back(a->isSeparator() ? 0 : a->menu() ? -1 : a->data().toInt());
    return ids;
}

// Searches depth first, so an item in a submenu is found too. Separators and submenu titles never
// match; null means that no item carries the id.
QAction* Item(const QMenu& menu, int id)
{
    for (QAction* a : menu.actions()) {
        if (a->menu())
            if (QAction* inner = Item(*a->menu(), id))
                return inner;
        if (!a->isSeparator() && !a->menu() && a->data().toInt() == id)
            return a;
    }
    return nullptr;
}

// Has no actions to offer: the ids asked for are kept in order and answered with null, and the
// refreshes are counted.
class RecordingHost : public ViewHost {
public:
    const QAction* CommandAction(int id) override
    {
        asked.push_back(id);
        return nullptr;
    }
    void RefreshCommandStates() override { ++refreshes; }
    std::vector<int> asked;
    int refreshes = 0;
};

} // namespace

TEST(ListMenus, ItemsCopyTheStatesOfTheSharedActionsAndLeaveMissingOnesOut)
{
    ActionTable table;
    table.Add(kNewTask, QStringLiteral("新規タスク(&N)"));
    table.Add(kRename, QStringLiteral("名前の変更(&R)"), false);
    QAction* close = table.Add(kCloseTree, QStringLiteral("フォルダをすべて閉じる(&S)"));
    close->setCheckable(true);
    close->setChecked(true);
    close->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+Left")));
    table.Add(32889, QStringLiteral("エクセル形式 書き出し(&E)..."));
    table.Add(kSortName, QStringLiteral("名前順に並べ替え(&M)"));

    QMenu menu;
    // The count takes in the sort item inside the submenu, but neither the separators nor the
    // submenu itself: four commands at the top level and one below.
    EXPECT_EQ(BuildListMenu(menu, ListMenu::Task, table.Lookup()), 5);
    // No leading, trailing or doubled separators; the sort submenu holds
    // the one sort present.
    EXPECT_EQ(Ids(menu), (std::vector<int>{kNewTask, 0, kRename, 0, -1, kCloseTree, 0, 32889}));
    ASSERT_NE(Item(menu, kRename), nullptr);
    EXPECT_FALSE(Item(menu, kRename)->isEnabled());
    EXPECT_TRUE(Item(menu, kNewTask)->isEnabled());
    EXPECT_TRUE(Item(menu, kCloseTree)->isChecked());
    // Qt shows the text after a tab in the menu's shortcut column, so the keys can be seen without
    // the copy owning them. Two active actions with the same keys would make the shortcut
    // ambiguous.
    EXPECT_TRUE(Item(menu, kCloseTree)->text().contains(QLatin1Char('\t'))) << "the accelerator is shown";
    EXPECT_TRUE(Item(menu, kCloseTree)->shortcut().isEmpty()) << "but not bound twice";
    // The list menu names the export as its own.
    EXPECT_EQ(Item(menu, 32889)->text(), QStringLiteral("エクセル形式で保存(&E)..."));
    ASSERT_NE(Item(menu, kSortName), nullptr);
}

TEST(ListMenus, ChoosingAnItemRunsNothingByItself)
{
    ActionTable table;
    QAction* shared = table.Add(kNewTask, QStringLiteral("新規タスク(&N)"));
    QSignalSpy spy(shared, &QAction::triggered);
    QMenu menu;
    BuildListMenu(menu, ListMenu::Task, table.Lookup());
    // Triggers the menu's copy; a copy wired to the shared action would show up in the spy.
    Item(menu, kNewTask)->trigger();
    EXPECT_EQ(spy.count(), 0) << "the list routes the chosen id, once";
}

TEST(ListMenus, EachKindShowsItsCommands)
{
    ActionTable table;
    // With the whole command table present, an item that does not appear was left out because of
    // the menu's kind and not for want of an action.
    for (const ViewCommandInfo& c : ViewCommands())
        table.Add(c.id, QString::fromWCharArray(c.text));
    table.Add(32809, QStringLiteral("閉じる(&C)"));
    struct Case {
        ListMenu menu;
        std::vector<int> shown;
        std::vector<int> absent;
    };
    const Case cases[] = {
        {ListMenu::Task, {kNewTask, kNewFolder, kRename, kCut, kCopy, kPaste, kDeleteMenu, kMoveUp, kLevelDown},
         {kEmptyRecycler, 32809}},
        {ListMenu::File, {kNewTask, kNewFolder, kRename, kPaste, kMoveUp, kMoveDown, 32809}, {kDeleteMenu, kLevelUp}},
        {ListMenu::Recycler, {kEmptyRecycler}, {kNewTask, kDeleteMenu}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.menu));
        QMenu menu;
        BuildListMenu(menu, c.menu, table.Lookup());
        for (int id : c.shown)
            EXPECT_NE(Item(menu, id), nullptr) << id;
        for (int id : c.absent)
            EXPECT_EQ(Item(menu, id), nullptr) << id;
    }
}

TEST(ListMenus, AHostWithoutActionsRefreshesAndShowsNothing)
{
    RecordingHost host;
    // With no action found there is nothing to choose, so the answer is 0. The states are still
    // refreshed once, and the recycler's menu looks up its single command.
    EXPECT_EQ(host.RunMenu(static_cast<int>(ListMenu::Recycler), QPoint(10, 10)), 0);
    EXPECT_EQ(host.refreshes, 1);
    EXPECT_EQ(host.asked, std::vector<int>{kEmptyRecycler});
}
