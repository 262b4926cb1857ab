/*
 * Hands the row to the chart context with the column's edges filled in.
 */
#include "view/ViewColumnChart.h"

#include "view/ChartContext.h"

bool CViewColumnChart::DrawCell(const ChartRowParams& params, const QRect& cell, const ColumnPaintContext& context)
{
    if (!context.chart)
        return true;
    if (params.repaint_all)
        context.chart->ResetRow(params.row_slot);
    ChartRowParams copy = params;
    copy.left = cell.left();
    // Exclusive right edge; QRect::right() would be one pixel less.
    copy.right = cell.left() + cell.width();
    copy.repaint_all = true;
    context.chart->DrawRow(copy);
    return true;
}
