// The save dialog of the spreadsheet export: a file chooser ("xls" or "xml")
// with the date range of the exported chart below the file list, either
// worked out from the selection ("自動設定") or set with two date pickers.
// The range reaches the export through the settings (ExcelRange). The file
// chooser asks before it overwrites a file.
#pragma once

#include "foundation/base/DateValue.h"

#include <QFileDialog>

#include <string>

class CVornDoc;
class QCheckBox;
class QDateEdit;
class QLabel;

class CDlgExcelFile : public QFileDialog {
public:
    // `doc` (may be null: the range is today) gives the selection's range;
    // `name` is the file name offered.
    CDlgExcelFile(CVornDoc* doc, const std::wstring& name, QWidget* parent = nullptr);
    ~CDlgExcelFile() override;

    // The chosen path after OK.
    std::wstring Path() const;

    QCheckBox* AutoRange() const { return auto_; }
    QDateEdit* Begin() const { return begin_; }
    QDateEdit* End() const { return end_; }
    const DateValue& ComputedBegin() const { return computed_begin_; }
    const DateValue& ComputedEnd() const { return computed_end_; }

    // Stores the range, then lets the file chooser accept the name.
    void accept() override;

private:
    void ApplyMode();

    QCheckBox* auto_ = nullptr;
    QDateEdit* begin_ = nullptr;
    QDateEdit* end_ = nullptr;
    QLabel* tilde_ = nullptr;
    DateValue computed_begin_;
    DateValue computed_end_;
};
