/*
 * Opens and closes folders from a click, starts the in-place cell editor and reads the editor font
 * and the one-click option from the profile. HandleClick leads either to BeginCellEdit or to
 * ToggleFolder, and OnEditCommit calls BeginCellEdit again to carry the editor to a neighbouring
 * column. The editor works on the document's selected task, not on the clicked row, so the
 * selection must be in place before it is called.
 */
#include "view/VornListCtrl.h"

#include "document/VornDoc.h"
#include "foundation/app/AppMessages.h"
#include "foundation/text/TextHelpers.h"
#include "model/ModelHost.h"
#include "view/DlgEditValuePopup.h"
#include "view/PopupHelp.h"

#include <QString>

#include <algorithm>
#include <string>

namespace {

bool IsFalseText(const std::wstring& text) { return EqualsNoCaseAscii(text, L"false") || text == L"0"; }

// stoi ignores what follows the digits, so "12pt" gives 12; text without a leading number, or one
// too large for int, throws and gives def.
int LeadingInt(const std::wstring& text, int def)
{
    if (text.empty())
        return def;
    try {
        return std::stoi(text);
    } catch (...) {
        return def;
    }
}

} // namespace

// ---- folders and cells ----------------------------------------------------------------------

void CVornListCtrl::ToggleFolder(CTask* task, bool tree)
{
    if (!task || !doc_)
        return;
    if (tree)
        CVornDoc::SetTreeOpen(task, !task->open);
    else
        task->open = !task->open;
    doc_->ResetTaskCacheFor({task}, true, true);
    AnnounceOpenChange();
}

bool CVornListCtrl::HandleClick(const QPoint& point, Qt::KeyboardModifiers modifiers)
{
    const int item = ItemAt(point);
    CTask* task = ItemTask(item);
    if (!task)
        return false;
    const int column = ColumnAt(point);
    // With 5 columns these are 1 to 3. The answer is true even when BeginCellEdit opens nothing.
    if (column >= 1 && column + 1 < ColumnCount()) {
        BeginCellEdit(column);
        return true;
    }
    if (!task->folder || column != 0)
        return false;
    // A closed folder gets the wide box under one-click opening; an open one closes only through
    // the normal box.
    const bool wide = one_click_open_ && !task->open;
    const QRect box = Geometry().ToggleBox(item, task->GetLevel(), wide);
    if (!box.contains(point))
        return false;
    ToggleFolder(task, modifiers.testFlag(Qt::ShiftModifier));
    toggle_timer_.start();
    return true;
}

bool CVornListCtrl::BeginCellEdit(int column, int direction)
{
    if (!doc_)
        return false;
    CTask* task = doc_->GetSelectedTask();
    const int last = ColumnCount() - 1;
    if (!task || doc_->IsTaskReadOnly(task) || column < 0 || column >= last)
        return false;
    if (direction != 0) {
        // Any direction becomes a single step. With last = 5, starting at 2 and going right past a
        // read-only 3 opens 4; reaching 5 gives up.
        direction = direction > 0 ? 1 : -1;
        column += direction;
        while (column >= 0 && column < last && doc_->IsColumnReadOnly(task, doc_->GetVisibleColumn(column)))
            column += direction;
        if (column < 0 || column >= last)
            return false;
    } else if (doc_->IsColumnReadOnly(task, doc_->GetVisibleColumn(column))) {
        return false;
    }
    const int item = FindItem(task);
    if (item < 0)
        return false;
    // Scrolling comes first because it moves the row the cell rectangle is computed from.
    EnsureVisible(item);
    const QRect cell = Geometry().EditRect(item, column, task->GetLevel());
    if (cell.isEmpty())
        return false;
    editor_->BeginEdit(task, column, last, doc_->GetVisibleColumn(column), cell);
    return true;
}

void CVornListCtrl::OnEditCommit(int column, bool next) { BeginCellEdit(column, next ? 1 : -1); }

void CVornListCtrl::LoadEditorFont()
{
    const std::wstring face = ModelProfileString(keys::AmbientFont);
    // [Ambient] "FontSize" is in points; the fonts take tenths. Without a
    // usable size the editor takes 11 points and the help keeps its own.
    const int points = LeadingInt(ModelProfileString(keys::AmbientFontSize), 0);
    // 12 points give 120, 100 are capped to 720, and zero or less gives 0.
    const int size = points > 0 ? std::min(points, 72) * 10 : 0;
    editor_->SetEditFont(size > 0 ? size : 110, QString::fromStdWString(face));
    if (size > 0)
        hover_help_->SetHelpFont(size, QString::fromStdWString(face));
}

void CVornListCtrl::LoadSettings()
{
    one_click_open_ = !IsFalseText(ModelProfileString(keys::ChartOneClickOpen));
}
