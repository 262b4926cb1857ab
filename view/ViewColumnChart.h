// The chart column: the row's day cells, painted by the chart context.
#pragma once

#include "view/ViewColumn.h"

class CViewColumnChart : public CViewColumn {
public:
    std::wstring GetKey() const override { return L"Chart"; }
    std::wstring GetCaption() const override { return {}; }
    ViewColumnKind Kind() const override { return ViewColumnKind::Chart; }
    bool DrawCell(const ChartRowParams& params, const QRect& cell, const ColumnPaintContext& context) override;
};
