/*
 * Builds the list's context menus in two stages: ListMenuEntries returns a fixed table of ids and
 * markers, and BuildListMenu walks it, asking the caller for the shared action behind each id and
 * adding a copy of it to the menu. Entries whose action is null or hidden drop out, so
 * TrimSeparators tidies the separators around them afterwards. The markers share the id field with
 * the commands, which means a command id must not be 0, -1 or -2.
 */
#include "view/ListMenus.h"

#include "view/ViewCommands.h"

#include <QAction>
#include <QMenu>

using namespace viewcmd;

namespace {

// Commands of the main frame that the menus show beside the views' own.
constexpr int kFrameFileClose = 32809;
constexpr int kFrameExcelExport = 32889;
constexpr int kFrameMoveAll = 32910;
constexpr int kFrameBegin = 33094;
constexpr int kFrameEnd = 33095;
constexpr int kFrameStop = 33096;
constexpr int kFrameComplete = 33097;
constexpr int kFrameTaskColor = 33098;

// The sort submenu, shared by the task and file tables. It carries its own opening and closing
// markers, so it can be spliced in whole. BuildListMenu handles one level of submenu, since the
// closing marker returns to the top menu.
const std::vector<ListMenuEntry>& SortEntries()
{
    static const std::vector<ListMenuEntry> entries = {
        {kListMenuSubmenu, L"並べ替え(&B)"},
        {kSortName},
        {kSortDate},
        {kSortPriority},
        {kSortReverse},
        {kSortColumnFirst},
        {kSortColumnFirst + 1}, {kSortColumnFirst + 2}, {kSortColumnFirst + 3}, {kSortColumnFirst + 4},
        {kSortColumnFirst + 5}, {kSortColumnFirst + 6}, {kSortColumnFirst + 7}, {kSortColumnFirst + 8},
        {kSortColumnFirst + 9}, {kSortColumnFirst + 10}, {kSortColumnFirst + 11}, {kSortColumnFirst + 12},
        {kSortColumnFirst + 13}, {kSortColumnFirst + 14}, {kSortColumnFirst + 15}, {kSortColumnFirst + 16},
        {kSortColumnFirst + 17}, {kSortColumnFirst + 18}, {kSortColumnFirst + 19}, {kSortColumnFirst + 20},
        {kListMenuSeparator},
        {kReverse, L"順序反転(&I)"},
        {kListMenuSubmenuEnd},
    };
    return entries;
}

std::vector<ListMenuEntry> Join(std::initializer_list<std::vector<ListMenuEntry>> parts)
{
    std::vector<ListMenuEntry> all;
    for (const std::vector<ListMenuEntry>& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

} // namespace

// The tables are built on first use and live until the program ends, so the returned reference
// stays valid after the call.
const std::vector<ListMenuEntry>& ListMenuEntries(ListMenu menu)
{
    // Each letter stands once in a menu, so that it chooses its item. The
    // items of the main menus keep their letters, except where two would
    // meet here: 貼り付け keeps V and 印刷プレビュー takes I; 印刷 keeps P
    // and エクセル形式で保存 E, the level moves take H (higher) and L
    // (lower); on a file's row 閉じる keeps C and コピー (never possible
    // there) takes Y.
    static const std::vector<ListMenuEntry> task = Join({
        {{kNewTask}, {kNewFolder}, {kListMenuSeparator}, {kRename}, {kListMenuSeparator}, {kFrameBegin},
         {kFrameEnd}, {kFrameComplete}, {kFrameStop}, {kListMenuSeparator}, {kCut}, {kCopy}, {kPaste},
         {kDeleteMenu}, {kListMenuSeparator}, {kMoveUp}, {kMoveDown}, {kLevelUp, L"上位階層に移動(&H)"},
         {kLevelDown, L"下位階層に移動(&L)"}, {kListMenuSeparator}},
        SortEntries(),
        {{kOpenTree}, {kCloseTree}, {kListMenuSeparator}, {kFrameTaskColor}, {kFrameMoveAll},
         {kListMenuSeparator}, {kFrameExcelExport, L"エクセル形式で保存(&E)..."}, {kPrint},
         {kPrintPreview, L"印刷プレビュー(&I)"}},
    });
    static const std::vector<ListMenuEntry> file = Join({
        {{kNewTask}, {kNewFolder}, {kListMenuSeparator}, {kRename}, {kListMenuSeparator}, {kCopy, L"コピー(&Y)"},
         {kPaste}, {kListMenuSeparator}, {kMoveUp}, {kMoveDown}, {kListMenuSeparator}},
        SortEntries(),
        {{kOpenTree}, {kCloseTree}, {kListMenuSeparator}, {kFrameTaskColor}, {kFrameMoveAll},
         {kListMenuSeparator}, {kFrameExcelExport, L"エクセル形式で保存(&E)..."}, {kPrint},
         {kPrintPreview, L"印刷プレビュー(&I)"}, {kListMenuSeparator}, {kFrameFileClose}},
    });
    static const std::vector<ListMenuEntry> recycler = {{kEmptyRecycler}};
    // A value outside the enum's three names also ends up with the task table.
    switch (menu) {
    case ListMenu::File: return file;
    case ListMenu::Recycler: return recycler;
    case ListMenu::Task: break;
    }
    return task;
}

namespace {

// Removes leading, trailing and doubled separators. The loop runs over a copy of the action list,
// so removing from the menu doesn't disturb it.
void TrimSeparators(QMenu& menu)
{
    QList<QAction*> actions = menu.actions();
    bool lastWasSeparator = true; // none may lead
    for (QAction* a : actions) {
        if (a->isSeparator()) {
            if (lastWasSeparator)
                menu.removeAction(a);
            lastWasSeparator = true;
        } else {
            lastWasSeparator = false;
        }
    }
    // Read again, as the first pass may have removed some actions.
    actions = menu.actions();
    while (!actions.isEmpty() && actions.back()->isSeparator()) {
        menu.removeAction(actions.back());
        actions.pop_back();
    }
}

} // namespace

int BuildListMenu(QMenu& menu, ListMenu which, const std::function<const QAction*(int)>& action)
{
    // Counts the command items of the whole menu; inSubmenu counts those of the submenu being
    // filled and decides whether it is kept.
    int added = 0;
    QMenu* current = &menu;
    int inSubmenu = 0;
    for (const ListMenuEntry& entry : ListMenuEntries(which)) {
        if (entry.id == kListMenuSeparator) {
            current->addSeparator();
        } else if (entry.id == kListMenuSubmenu) {
            // addMenu takes no ownership, so the parent given here is what deletes the submenu
            // with the menu. It is attached at the end marker, once it is known to hold a command.
            current = new QMenu(QString::fromWCharArray(entry.text), &menu);
            inSubmenu = 0;
        } else if (entry.id == kListMenuSubmenuEnd) {
            TrimSeparators(*current);
            if (inSubmenu > 0)
                menu.addMenu(current);
            else
                delete current;
            current = &menu;
        } else if (const QAction* source = action ? action(entry.id) : nullptr; source && source->isVisible()) {
            // The accelerator is shown, not bound: the shared action keeps it.
            // A shared text carries its keys after a tab already.
            const QString sourceText = source->text();
            // A shared text of Copy, a tab and Ctrl+C splits at index 4 into label and keys.
            // Without a tab the index is -1, and left(-1) returns the whole text.
            const int tab = sourceText.indexOf(QLatin1Char('\t'));
            QString text = entry.text ? QString::fromWCharArray(entry.text) : sourceText.left(tab);
            QString keys = tab >= 0 ? sourceText.mid(tab + 1) : QString();
            if (keys.isEmpty() && !source->shortcut().isEmpty())
                keys = source->shortcut().toString(QKeySequence::NativeText);
            if (!keys.isEmpty())
                text += QLatin1Char('\t') + keys;
            QAction* item = current->addAction(text);
            // The chosen command is read from this id, since the copy isn't connected to the
            // shared action.
            item->setData(entry.id);
            item->setIcon(source->icon());
            item->setIconVisibleInMenu(!source->icon().isNull());
            item->setCheckable(source->isCheckable());
            item->setChecked(source->isChecked());
            item->setEnabled(source->isEnabled());
            ++added;
            ++inSubmenu;
        }
    }
    // If the rename command is hidden, for example, the two separators around it meet and one
    // goes.
    TrimSeparators(menu);
    return added;
}
