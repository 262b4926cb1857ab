/*
 * Creates the column object for a layout entry and holds the painting helpers that the text
 * columns share. MakeViewColumn picks the class by kind, lets it read its settings and then sets
 * its width.
 */
#include "view/ViewColumn.h"

#include "view/ChartCellRender.h"
#include "view/ViewColumnChart.h"
#include "view/ViewColumnNode.h"
#include "view/ViewColumnStatus.h"
#include "view/ViewColumnUser.h"

void CViewColumn::DrawTextCellBackground(const ChartRowParams& params, const QRect& cell,
                                         const ColumnPaintContext& context)
{
    if (!context.renderer)
        return;
    // Items count from 0, so the second row is the first with the odd bit. Selection, frame and
    // focus are independent bits that can be combined.
    ChartCellFlags flags = CCF_BORDER;
    if (params.item & 1)
        flags |= CCF_ODD_ROW;
    if (params.selected)
        flags |= CCF_SELECTED;
    if (params.focus_frame)
        flags |= CCF_FRAME;
    if (params.list_focused)
        flags |= CCF_FOCUSED;
    context.renderer->DrawCellBackground(params.painter, flags, true, cell);
}

QRect CViewColumn::AlignedTextRect(const QRect& cell, int layout, int& alignment)
{
    switch (layout) {
    case 1: alignment = Qt::AlignLeft | Qt::AlignVCenter; return cell.adjusted(4, 0, 0, 0);
    case 2: alignment = Qt::AlignRight | Qt::AlignVCenter; return cell.adjusted(0, 0, -4, 0);
    // Any value other than 1 and 2 is centred and uses the full cell without a margin.
    default: alignment = Qt::AlignHCenter | Qt::AlignVCenter; return cell;
    }
}

std::unique_ptr<CViewColumn> MakeViewColumn(const ViewColumnSpec& spec, const CProfile& store)
{
    std::unique_ptr<CViewColumn> column;
    // There is no default case and the pointer is used right after the switch, so a new kind needs
    // its own case here.
    switch (spec.kind) {
    case ViewColumnKind::Node: column = std::make_unique<CViewColumnNode>(); break;
    case ViewColumnKind::Status: column = std::make_unique<CViewColumnStatus>(); break;
    case ViewColumnKind::User:
        column = std::make_unique<CViewColumnUser>(spec.number, spec.caption, spec.default_template, store);
        break;
    case ViewColumnKind::Chart: column = std::make_unique<CViewColumnChart>(); break;
    }
    column->LoadSettings(store);
    column->width = spec.width;
    return column;
}
