// A table of text rows drawn into a rectangle: rows stacked upwards from the
// bottom edge, columns laid out leftwards from the right edge, every cell
// right-aligned and vertically centred on one line, in white. A cell of
// single-byte text uses the narrow font ("Arial"), any other the wide one
// ("ＭＳ Ｐゴシック"). The About box shows its lines with it.
#pragma once

#include <QFont>
#include <QRect>

#include <string>
#include <vector>

class QPainter;

class CSimpleListView {
public:
    virtual ~CSimpleListView() = default;

    // Font sizes in tenths of a point. Sets the fields, makes both fonts,
    // sizes the column widths to the column count (1) and adds one empty
    // row.
    void Init(int rowHeight, int wideSize, int narrowSize, int left, int top, int right, int bottom);
    void Draw(QPainter& painter) const;

    // The cell rectangle of a row and a column (the geometry Draw uses).
    QRect CellRect(size_t row, size_t column) const;
    // Whether a cell is drawn with the narrow font: its code page 932 form
    // has as many characters as its UTF-16 form.
    static bool IsNarrowText(const std::wstring& cell);

    QFont wide_font;
    QFont narrow_font;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int row_height = 0;
    size_t column_count = 1;
    std::vector<int> column_widths;
    std::vector<std::vector<std::wstring>> rows;
};
