/*
 * Turns key presses into task moves, chart scrolling, folder opening, cell editing and row
 * navigation. The modifiers are sorted out first: Ctrl without Shift goes to MoveByCtrlKey and
 * Shift alone to chart scrolling, and both branches end there. The remaining keys act on the
 * document's selected task, and what is left reaches DefaultKey, which starts from the focused row
 * instead. Moves and jumps to a parent change the document's selection first, then
 * SelectFromDocument brings the rows in step.
 */
#include "view/VornListCtrl.h"

#include "document/DocChange.h"
#include "document/RestrictedEdits.h"
#include "document/VornDoc.h"
#include "foundation/app/AppMessages.h"
#include "view/ViewCommands.h"

#include <QCursor>
#include <QKeyEvent>

#include <algorithm>

// ---- keys -----------------------------------------------------------------------------------

bool CVornListCtrl::MoveByCtrlKey(int key)
{
    // A move needs exactly one selected task; an empty or multiple selection is left alone.
    if (!doc_ || doc_->selection.size() != 1)
        return false;
    CTask* task = doc_->selection.front();
    const bool fileNode = doc_->IsFileNode(task);
    int command = 0;
    switch (key) {
    case Qt::Key_Left: command = viewcmd::kLevelUp; break;
    case Qt::Key_Up: command = viewcmd::kMoveUp; break;
    case Qt::Key_Right: command = viewcmd::kLevelDown; break;
    case Qt::Key_Down: command = viewcmd::kMoveDown; break;
    default: return false;
    }
    // The bin and what a file opened read-only holds stay where they are.
    if (viewcmd::KeptInPlace(*doc_, task))
        return true;
    int offset = 0;
    // The target and offset are worked out before the permission tests, since the restriction
    // check needs them. The same pair is later handed to MoveTask.
    CTask* target = viewcmd::MoveCommandTarget(command, task, offset);
    // A move an owner restriction refuses says why, whatever the tests
    // below would answer.
    if (!fileNode && target && TellIfRestricted(doc_->MoveRestriction(target, offset, task), RestrictedEdit::Move))
        return true;
    switch (command) {
    case viewcmd::kLevelUp:
        if (fileNode || !doc_->CanLevelUp())
            return false;
        break;
    case viewcmd::kMoveUp:
        if (!doc_->CanMoveUp())
            return false;
        break;
    case viewcmd::kLevelDown:
        if (fileNode || !doc_->CanLevelDown())
            return false;
        break;
    // This can only be kMoveDown, as the key switch above let just four commands through.
    default:
        if (!doc_->CanMoveDown())
            return false;
        break;
    }
    if (!target || (!fileNode && doc_->IsFileReadOnly(task)))
        return false;
    // Offset 0 uses the target itself as the new parent, so a closed one is opened or the moved
    // task would have no row to select.
    if (offset == 0 && !target->open)
        target->open = true;
    if (!doc_->MoveTask(target, offset, task)) {
        doc_->DiscardTaskChange();
        return false;
    }
    // Files are reordered without undo.
    if (fileNode)
        doc_->DiscardTaskChange();
    else
        doc_->CommitTaskChange();
    AnnounceTasksChanged();
    // The moved task is made the only selection again, then its row is focused and scrolled into
    // view.
    doc_->ClearSelection();
    doc_->SelectTask(task);
    SelectFromDocument(true);
    return true;
}

void CVornListCtrl::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool shift = mods.testFlag(Qt::ShiftModifier);
    const bool ctrl = mods.testFlag(Qt::ControlModifier);
    const bool alt = mods.testFlag(Qt::AltModifier);
    const int key = event->key();
    // Shift+F10 opens the selected row's menu, as the menu key does (the
    // desktop makes that key a keyboard's context menu request).
    if (key == Qt::Key_F10 && shift && !ctrl && !alt) {
        ShowListMenu(QPoint(), true);
        return;
    }
    // The flag keeps a held key from updating the cursor again. A key event carries no pointer
    // position, so it is taken from the screen and mapped to the viewport.
    if (key == Qt::Key_Space && !space_down_) {
        space_down_ = true;
        UpdatePenCursor(viewport()->mapFromGlobal(QCursor::pos()), mods);
    }

    // The result is ignored: a Ctrl key that moves nothing ends here too and does not reach
    // DefaultKey.
    if (ctrl && !shift) {
        MoveByCtrlKey(key);
        return;
    }
    // Days are only added up here; the idle pass does the scrolling. Other keys with Shift alone
    // stop here as well, so the shift tests further down see Shift only together with Ctrl or Alt.
    if (shift && !ctrl && !alt) {
        if (key == Qt::Key_Left)
            pending_scroll_.Add(-1);
        else if (key == Qt::Key_Right)
            pending_scroll_.Add(1);
        return;
    }
    CTask* task = doc_ ? doc_->GetSelectedTask() : nullptr;
    if (task) {
        // Left first closes an open folder, and pressed again goes to its parent. A file node
        // stops at closing, as nothing above it is to be selected.
        if (key == Qt::Key_Left) {
            if (task->folder && task->open) {
                if (shift)
                    CVornDoc::SetTreeOpen(task, false);
                else
                    task->open = false;
                doc_->ResetTaskCacheFor({task}, true, true);
                AnnounceOpenChange();
            } else if (!doc_->IsFileNode(task) && task->parent) {
                CTask* parent = task->parent;
                doc_->ClearSelection();
                doc_->SelectTask(parent);
                SelectFromDocument(true);
                VornApp::NotifySelectionChanged(nullptr);
            }
            return;
        }
        // Right opens a closed folder that has children. An open file node stays as it is without
        // Shift; other tasks, including empty or already open folders, get the name cell's editor.
        if (key == Qt::Key_Right) {
            if (task->folder && !task->open && !task->children.empty()) {
                if (shift)
                    CVornDoc::SetTreeOpen(task, true);
                else
                    task->open = true;
                doc_->ResetTaskCacheFor({task}, true, true);
                AnnounceOpenChange();
            } else if (doc_->IsFileNode(task) && task->open) {
                if (shift) {
                    CVornDoc::SetTreeOpen(task, true);
                    doc_->ResetTaskCacheFor({task}, true, true);
                    AnnounceOpenChange();
                }
            } else {
                BeginCellEdit(0);
            }
            return;
        }
        if (key == Qt::Key_Delete) {
            owner_.PostViewCommand(kCmdDeleteToRecycler);
            return;
        }
    } else if (key == Qt::Key_Left || key == Qt::Key_Right) {
        return;
    }
    DefaultKey(event);
}

void CVornListCtrl::DefaultKey(QKeyEvent* event)
{
    // Enter and F2 are handled before the test for an empty list, so they work without rows.
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        owner_.PostViewCommand(kCmdOpenTask);
        return;
    }
    if (key == Qt::Key_F2) {
        // The list never edits its own labels: renaming is the command's.
        owner_.SendMainCommand(kCmdRename);
        return;
    }
    if (ItemCount() == 0)
        return;
    const int rows = VisibleRowCount();
    const int from = focused_;
    int to = from;
    switch (key) {
    case Qt::Key_Up:
        to = from < 0 ? 0 : std::max(0, from - 1);
        break;
    case Qt::Key_Down:
        to = from < 0 ? 0 : std::min(ItemCount() - 1, from + 1);
        break;
    case Qt::Key_Home:
        to = 0;
        break;
    case Qt::Key_End:
        to = ItemCount() - 1;
        break;
    // Goes to the top row first, then a page further up. With 10 rows and top 20, row 25 goes to
    // 20, and 20 goes to 11, which keeps row 20 in sight.
    case Qt::Key_PageUp: {
        const int top = TopIndex();
        to = from > top ? top : std::max(0, top - rows + 1);
        if (from < 0)
            to = 0;
        break;
    }
    // The mirror of page up: with 10 rows and top 20, row 22 goes to 29, and 29 goes to 38,
    // limited to the last item.
    case Qt::Key_PageDown: {
        const int bottom = std::min(ItemCount() - 1, TopIndex() + rows - 1);
        to = from >= 0 && from < bottom ? bottom : std::min(ItemCount() - 1, std::max(from, 0) + rows - 1);
        break;
    }
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // At either end of the list nothing changes, unless the focused row is not selected yet: then
    // the key selects it.
    if (to == from && from >= 0 && IsItemSelected(from))
        return;
    // This branch leaves last_selected_ alone, so further Shift steps can grow or shrink the range
    // from the same anchor.
    if (event->modifiers().testFlag(Qt::ShiftModifier) && from >= 0) {
        // A range from the anchor, siblings of the newest item only.
        SelectRangeTo(to);
    } else {
        CTask* task = ItemTask(to);
        SelectItemByUser(to, false);
        // Selecting may have rebuilt the items (another file became current).
        to = FindItem(task);
        last_selected_ = to;
        if (to < 0)
            return;
    }
    EnsureVisible(to);
}

void CVornListCtrl::keyReleaseEvent(QKeyEvent* event)
{
    // A held key can send repeated releases; counting them would end the Space state while the key
    // is still down.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        space_down_ = false;
        UpdatePenCursor(viewport()->mapFromGlobal(QCursor::pos()), event->modifiers());
    }
    QAbstractScrollArea::keyReleaseEvent(event);
}
