/*
 * Paints the name cell of a row: background, tree lines, icon and the elided task name. DrawCell
 * works from back to front and asks ChooseIcon and NameText what to show. Indentation is 16 pixels
 * per tree level, and the background split, the lines and the icon all compute their positions
 * from it, so a change to one needs the others changed too.
 */
#include "view/ViewColumnNode.h"

#include "document/DocumentHost.h"
#include "document/VornDoc.h"
#include "foundation/settings/Profile.h"
#include "model/Calendar.h"
#include "model/Task.h"
#include "view/ChartCellRender.h"
#include "view/ChartIcons.h"
#include "view/ColorScheme.h"
#include "view/SharedChartObjects.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {

bool IsSynchronised(CVornDoc* doc, const CTask* node)
{
    if (!doc)
        return false;
    const auto it = doc->file_infos.find(node);
    return it != doc->file_infos.end() && it->second.inet;
}

// The row of a task searched backwards from the item; -1 when not found.
int RowOf(const std::vector<TaskRow>& rows, const CTask* task, int from)
{
    // The start is clamped to the last row, so an item beyond the end is no bad index; an empty
    // list or a negative item gives -1.
    for (int i = std::min(from, static_cast<int>(rows.size()) - 1); i >= 0; --i)
        if (rows[static_cast<size_t>(i)].task == task)
            return i;
    return -1;
}

} // namespace

void CViewColumnNode::LoadSettings(const CProfile& store)
{
    show_active_count_ = store.GetOr(keys::ChartShowActiveTaskCount, show_active_count_);
    // The connection is asked for only when internet access is enabled, and the answer is kept
    // until the settings are loaded again.
    online_ = store.Get(keys::SystemInternetAccess) && GetDocumentHost()->IsConnected();
}

// Walks all subfolders and counts tasks, not the folders themselves. A task counts while it has no
// stop date and lacks its actual begin or its actual end: one that has begun but not ended counts,
// one with both dates does not.
int CViewColumnNode::CountActiveTasks(const CTask* folder)
{
    int count = 0;
    if (!folder)
        return 0;
    for (const TaskPtr& child : folder->children) {
        if (child->folder) {
            count += CountActiveTasks(child.get());
            continue;
        }
        if (IsDateSet(child->stop))
            continue;
        if (!IsDateSet(child->begin_act) || !IsDateSet(child->end_act))
            ++count;
    }
    return count;
}

// Returns an icon number in steps, each working on the result of the one before: file node, the
// task's own icon, a default for -1, rules, then colour.
int CViewColumnNode::ChooseIcon(const CTask& task, bool fileNode, bool synchronised, bool online, int state)
{
    int icon = task.icon_index;
    // A file node ignores its own icon number unless that is 7.
    if (fileNode && icon != 7)
        icon = 4;
    if (icon == -1) {
        if (task.folder) {
            icon = 0;
        } else {
            switch (state) {
            case 0:
            case 5: icon = 10; break;
            case 1:
            case 2: icon = 12; break;
            case 3: icon = 11; break;
            case 4: icon = 13; break;
            case 9: icon = 9; break;
            default: icon = 8; break;
            }
        }
    }
    if (icon == 0) {
        if (fileNode && synchronised)
            icon = online ? 5 : 6;
        else if (!task.rules.empty())
            icon = 1;
    }
    // Comes last because the tests above compare plain icon numbers. Colour 2 with icon 11 gives
    // 211.
    if (task.icon_color > 0)
        icon = task.icon_color * 100 + icon;
    return icon;
}

// A closed folder "Plan" with three active tasks below it reads "Plan (3)"; a count of 0 adds
// nothing.
std::wstring CViewColumnNode::NameText(const CTask& task, bool inRecycler) const
{
    std::wstring text = task.name;
    if (task.folder && !task.open && show_active_count_ && !inRecycler) {
        const int count = CountActiveTasks(&task);
        if (count != 0)
            text += L" (" + std::to_wstring(count) + L")";
    }
    return text;
}

// Answers true even when there is no task or painter, or when the text is left out.
bool CViewColumnNode::DrawCell(const ChartRowParams& params, const QRect& cell, const ColumnPaintContext& context)
{
    CTask* task = params.task;
    if (!task || !params.painter)
        return true;
    QPainter& p = *params.painter;
    CVornDoc* doc = context.doc;
    // Clamped because a node's level can be negative; the chain of ancestors below stops at such
    // nodes.
    const int level = std::max(0, task->GetLevel());
    const int L = cell.left();
    const int R = cell.left() + cell.width();
    const int T = cell.top();
    const int H = context.row_height;
    const int mid = T + H / 2;
    // A drag image gets only icon and text, without background and tree lines.
    const bool firstOnly = params.drag_image;
    const bool odd = (params.item & 1) != 0;

    // 1. Background.
    if (!firstOnly && context.renderer) {
        if (params.selected) {
            // The selection starts just before the icon and leaves the tree lines on the normal
            // background. At level 2 it begins at L + 50 and the icon at L + 52; in a narrow
            // column the split stops at the cell's edge.
            const int b = std::min(R, L + 18 + 16 * level);
            context.renderer->DrawCellBackground(&p, odd ? CCF_ODD_ROW : 0, true, QRect(L, T, b - L, cell.height()));
            ChartCellFlags flags = CCF_SELECTED | CCF_FRAME_LEFT;
            if (params.focus_frame)
                flags |= CCF_FRAME;
            if (params.list_focused)
                flags |= CCF_FOCUSED;
            if (odd)
                flags |= CCF_ODD_ROW;
            context.renderer->DrawCellBackground(&p, flags, true, QRect(b, T, R - b, cell.height()));
        } else {
            context.renderer->DrawCellBackground(&p, odd ? CCF_ODD_ROW : 0, true, cell);
        }
    }

    // 2. Text colour.
    const bool inBin = doc && (doc->IsInRecycler(task) || task == doc->FindTaskByType(L"recycler"));
    // The bin's gray wins over the task's own colour, and that over the priority's colour.
    QColor textColor;
    if (inBin) {
        textColor = context.gray_text;
    } else if (task->color >= 0x1000000u && (!task->color_active || task->IsNotEnded())) {
        // A colour counts as set only with a bit above the lower 24: 0x10000FF paints 0x0000FF,
        // while plain 0x0000FF falls through to the priority. With `color_active` it holds only
        // while the task is not ended.
        textColor = ToQColor(task->color & 0xFFFFFF);
    } else {
        // Stays -1 for priorities outside -2 to 2, which then use the window's text colour.
        int slot = -1;
        switch (task->priority) {
        case 2: slot = kColorTaskNameS; break;
        case 1: slot = kColorTaskNameA; break;
        case 0: slot = kColorTaskNameB; break;
        case -1: slot = kColorTaskNameC; break;
        case -2: slot = kColorTaskNameD; break;
        default: break;
        }
        textColor = slot >= 0 ? ToQColor(GetColorScheme().GetRawColor(slot)) : context.window_text;
    }

    // 3. Tree lines.
    if (!firstOnly && context.rows && (level > 0 || !task->children.empty())) {
        const std::vector<TaskRow>& rows = *context.rows;
        std::vector<const CTask*> chain; // from the file node down to the task
        for (const CTask* node = task; node && node->GetLevel() >= 0; node = node->parent)
            chain.push_back(node);
        // Collected from the task upwards, then reversed so that index j is the indentation step
        // of each node.
        std::reverse(chain.begin(), chain.end());
        p.setPen(context.tree_pens[odd ? 1 : 0]);
        const int ownRow = params.item;
        for (int j = 0; j < static_cast<int>(chain.size()); ++j) {
            // For j = 1 the vertical line is at L + 27 and the branch ends at L + 35, one pixel
            // before the icon of a level 1 task.
            const int x = L + 2 + 16 * j + 9;
            const int right = L + 2 + 16 * j + 18;
            const CTask* node = chain[static_cast<size_t>(j)];
            if (node != task) {
                const int row = RowOf(rows, node, ownRow);
                const bool last = row >= 0 && rows[static_cast<size_t>(row)].flag;
                // An ancestor with later siblings needs its line carried through this row; below a
                // last child the column stays blank. An ancestor whose row is not found counts as
                // not last.
                if (j > 0 && !last)
                    p.drawLine(x, T, x, T + H - 1);
                continue;
            }
            const bool last = ownRow >= 0 && ownRow < static_cast<int>(rows.size()) &&
                              rows[static_cast<size_t>(ownRow)].flag;
            p.drawLine(x + 1, mid, right - 1, mid);
            // The line of a last child ends at the branch, the others run on to the next row. The
            // file node at j = 0 has no vertical line.
            if (j > 0)
                p.drawLine(x, T, x, last ? mid : T + H - 1);
            // Drawn after the lines, so the open or closed mark lies over the point where they
            // meet.
            if (task->folder)
                DrawChartIcon(task->open ? 22 : 21, p, 255, x - 6, mid - 8);
        }
    }

    // 4. Icon.
    const int x = L + 4 + 16 * (level + 1);
    const int y = T + H / 2 - 8;
    // Without a document the node's own kind decides.
    const bool fileNode = doc ? doc->IsFileNode(task) : task->GetNodeKind() == TaskNodeKind::File;
    const bool synchronised = fileNode && IsSynchronised(doc, task);
    int state = 0;
    // ChooseIcon uses the state only for tasks without an icon of their own, so the calendar is
    // not looked up for other rows.
    if (!task->folder && task->icon_index == -1) {
        CCalendar* calendar = doc ? doc->GetCalendar(task, false) : nullptr;
        state = (calendar ? *calendar : CCalendar::ForTask(*task)).GetTaskStateWithWait(task);
    }
    const int icon = ChooseIcon(*task, fileNode, synchronised, online_, state);
    // Drawn before the task's icon, which covers it where the two overlap.
    if (!task->attachments.empty())
        DrawChartIcon(23, p, 255, x + 3, T);
    DrawChartIcon(icon, p, 255, x, y);
    if (fileNode && icon == 4 && synchronised)
        DrawChartIcon(online_ ? 5 : 6, p, 255, x, y);

    // 5. Text.
    const int textLeft = x + 20;
    const int textRight = R - 4;
    // Text needs at least 5 pixels of width. A name being edited is left out so that it does not
    // show behind the editor.
    if (x + 24 >= textRight || (params.selected && context.editing_name))
        return true;
    const QRect textRect(textLeft, T, textRight - textLeft, H);
    p.setPen(textColor);
    p.setFont(context.main_font);
    const QString text = QString::fromStdWString(NameText(*task, inBin));
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               QFontMetrics(p.font()).elidedText(text, Qt::ElideRight, textRect.width()));
    return true;
}
