// CViewColumn: one column of a view's list (name, status, a user column or
// the chart). Each knows its settings key and caption and paints its cell of
// one row from the row's ChartRowParams; what the cells need of the view
// (renderer, document, fonts, rows, chart context) comes in a
// ColumnPaintContext, so columns paint without a window. UI thread only.
#pragma once

#include "view/ChartCellFlags.h"
#include "view/ViewColumnLayout.h"

#include <QColor>
#include <QFont>
#include <QRect>

#include <memory>
#include <string>
#include <vector>

class CChartCellRender;
class CChartContext;
class CProfile;
class CVornDoc;
class CTask;
struct TaskRow;

// What the view lends its columns while a row is painted.
struct ColumnPaintContext {
    CChartCellRender* renderer = nullptr; // the row's renderer (backgrounds, last background)
    CChartContext* chart = nullptr;       // the chart column's painter
    CVornDoc* doc = nullptr;              // may be null
    const std::vector<TaskRow>* rows = nullptr; // the rows in item order (last-child marks)
    QFont main_font;
    QFont medium_font;                    // computed user values on folders with "p"
    QColor tree_pens[2];                  // tree lines of even and odd rows
    QColor gray_text;                     // the recycle bin's names
    QColor window_text;                   // names of an unknown priority
    int row_height = 16;
    int text_layout = 0;                  // 0 centre, 1 left, 2 right
    bool editing_name = false;            // the row's name is being edited in place
};

class CViewColumn {
public:
    virtual ~CViewColumn() = default;
    virtual std::wstring GetKey() const = 0;
    virtual std::wstring GetCaption() const = 0;
    virtual void LoadSettings(const CProfile& store) { (void)store; }
    // Paints the column's part of one row into params.painter over `cell`;
    // true when painted (the base paints nothing and answers false).
    virtual bool DrawCell(const ChartRowParams& params, const QRect& cell, const ColumnPaintContext& context)
    {
        (void)params;
        (void)cell;
        (void)context;
        return false;
    }
    virtual ViewColumnKind Kind() const = 0;
    // The user column's number, 0 for the others.
    virtual int Number() const { return 0; }

    int width = kDefaultColumnWidth;

protected:
    // The background of a status or user cell: a bordered chart cell with
    // the row's odd, selected, frame and focus bits.
    static void DrawTextCellBackground(const ChartRowParams& params, const QRect& cell,
                                       const ColumnPaintContext& context);
    // The text rectangle and alignment of [Column] "Layout": centred, or
    // left or right with a 4-pixel margin.
    static QRect AlignedTextRect(const QRect& cell, int layout, int& alignment);
};

// The column object of a layout entry.
std::unique_ptr<CViewColumn> MakeViewColumn(const ViewColumnSpec& spec, const CProfile& store);
