// The status column: the word of the task's state ("進行", "予定", "待機",
// "中止", "完了", "遅延") over a chart-coloured cell.
#pragma once

#include "view/ViewColumn.h"

class CViewColumnStatus : public CViewColumn {
public:
    std::wstring GetKey() const override { return L"Status"; }
    std::wstring GetCaption() const override { return L"状態"; }
    ViewColumnKind Kind() const override { return ViewColumnKind::Status; }
    bool DrawCell(const ChartRowParams& params, const QRect& cell, const ColumnPaintContext& context) override;

    // The state the cell shows: the calendar's state, with 4 becoming 7 and
    // 0 and 5 becoming 8 while the task waits (wait state 2).
    static int ShownState(int state, int waitState);
    // The word of a shown state; empty for 0, 6 and unknown codes.
    static std::wstring StateText(int state);
};
