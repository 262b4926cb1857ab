/*
 * Lays out and paints a small text table against the bottom right corner of its rectangle. Init
 * must come first, since it makes the fonts and the first row; the caller then fills the public
 * rows and widths, and Draw places each cell through CellRect.
 */
#include "shell/frame/SimpleListView.h"

#include "shell/frame/FontFitting.h"

#include "foundation/text/Cp932.h"
#include "foundation/text/Unicode.h"

#include <QPainter>

void CSimpleListView::Init(int rowHeight, int wideSize, int narrowSize, int l, int t, int r, int b)
{
    row_height = rowHeight;
    left = l;
    top = t;
    right = r;
    bottom = b;
    wide_font = MakePointFont(QStringLiteral("ＭＳ Ｐゴシック"), wideSize);
    narrow_font = MakePointFont(QStringLiteral("Arial"), narrowSize);
    column_widths.assign(column_count, 0);
    rows.clear();
    rows.emplace_back(column_count);
}

bool CSimpleListView::IsNarrowText(const std::wstring& cell)
{
    // A double-byte character takes two bytes for one UTF-16 unit, so a single one makes the sizes
    // differ; an empty cell counts as narrow.
    return Cp932FromWide(cell).size() == Utf16Length(cell);
}

QRect CSimpleListView::CellRect(size_t row, size_t column) const
{
    const int n = static_cast<int>(rows.size());
    const int k = static_cast<int>(row);
    // With bottom 100, height 10 and three rows, row 0 spans 70 to 79 and row 2 spans 90 to 99.
    const int cellBottom = bottom - row_height * (n - k - 1);
    int cellRight = right;
    for (size_t c = column_widths.size(); c-- > column + 1;)
        cellRight -= column_widths[c];
    const int width = column < column_widths.size() ? column_widths[column] : 0;
    return QRect(QPoint(cellRight - width, cellBottom - row_height), QPoint(cellRight - 1, cellBottom - 1));
}

void CSimpleListView::Draw(QPainter& painter) const
{
    if (rows.empty() || column_widths.empty())
        return;
    const QFont previous = painter.font();
    const QPen previousPen = painter.pen();
    painter.setPen(Qt::white);
    painter.setBackgroundMode(Qt::TransparentMode);
    for (size_t r = 0; r < rows.size(); ++r) {
        for (size_t c = 0; c < column_widths.size() && c < rows[r].size(); ++c) {
            const std::wstring& cell = rows[r][c];
            painter.setFont(IsNarrowText(cell) ? narrow_font : wide_font);
            // Init leaves the widths at 0, and without clipping such a cell still shows, running
            // leftwards from its right edge.
            painter.drawText(CellRect(r, c), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip,
                             QString::fromStdWString(cell));
        }
    }
    painter.setFont(previous);
    painter.setPen(previousPen);
}
