// A user column: the task's user value of the column's number, or the
// column's default template expanded for the task when it has none.
#pragma once

#include "view/ViewColumn.h"

class CViewColumnUser : public CViewColumn {
public:
    // Reads [Column] "DateFmt" (the first date template when absent).
    CViewColumnUser(int number, std::wstring name, std::wstring defaultTemplate, const CProfile& store);

    std::wstring GetKey() const override { return key_; }
    std::wstring GetCaption() const override { return name_; }
    ViewColumnKind Kind() const override { return ViewColumnKind::User; }
    int Number() const override { return number_; }
    bool DrawCell(const ChartRowParams& params, const QRect& cell, const ColumnPaintContext& context) override;

    // The text of the cell and whether it was computed from the template.
    std::wstring CellText(CTask* task, bool isFileNode, bool& computed) const;
    const std::wstring& DateFormat() const { return date_format_; }

private:
    int number_;
    std::wstring key_;
    std::wstring name_;
    std::wstring default_template_;
    std::wstring date_format_;
};
