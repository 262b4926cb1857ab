/*
 * Extends Qt's own file chooser with a date range for the export. The constructor adds the range
 * row and works out the automatic range once; ApplyMode switches the pickers between that range
 * and free entry. On OK the range goes into the application's settings before the file name is
 * accepted, and the caller takes the name from Path.
 */
#include "dialogs/DlgExcelFile.h"

#include "dialogs/ExcelRange.h"
#include "document/VornDoc.h"
#include "foundation/app/VornApp.h"
#include "foundation/settings/Profile.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

namespace {

// Null when there is no application object; the range is then simply not stored.
CProfile* AppProfile()
{
    CVornApp* app = GetVornApp();
    return app != nullptr ? &app->GetProfile() : nullptr;
}

// Only year, month and day are carried over. An invalid date becomes an invalid QDate, which a
// date picker ignores, keeping the date it shows.
QDate ToQDate(const DateValue& date)
{
    return date.IsValid() ? QDate(date.GetYear(), date.GetMonth(), date.GetDay()) : QDate();
}

DateValue FromQDate(const QDate& date)
{
    return date.isValid() ? DateValue::FromDate(date.year(), date.month(), date.day()) : DateValue::Invalid();
}

QDateEdit* MakePicker(const QString& id, QWidget* parent)
{
    auto* picker = new QDateEdit(parent);
    picker->setObjectName(id);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    return picker;
}

} // namespace

CDlgExcelFile::CDlgExcelFile(CVornDoc* doc, const std::wstring& name, QWidget* parent) : QFileDialog(parent)
{
    setObjectName(QStringLiteral("194"));
    // The native dialog has no Qt layout to add the range row to, so this option is needed for the
    // code below.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setDefaultSuffix(QStringLiteral("xls"));
    setNameFilters({QStringLiteral("Excel2002 Worksheet Files (*.xls)"), QStringLiteral("Excel2002 XML Files (*.xml)")});
    selectFile(QString::fromStdWString(name));

    auto* range = new QWidget(this);
    auto* row = new QHBoxLayout(range);
    row->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(QStringLiteral("出力範囲:"), range);
    label->setObjectName(QStringLiteral("1336"));
    auto_ = new QCheckBox(QStringLiteral("自動設定"), range);
    auto_->setObjectName(QStringLiteral("1270"));
    begin_ = MakePicker(QStringLiteral("1271"), range);
    tilde_ = new QLabel(QStringLiteral("～"), range);
    tilde_->setObjectName(QStringLiteral("1273"));
    end_ = MakePicker(QStringLiteral("1272"), range);
    row->addWidget(label);
    row->addWidget(auto_);
    row->addWidget(begin_);
    row->addWidget(tilde_);
    row->addWidget(end_);
    row->addStretch(1);
    // One new row under the existing ones, across all columns: in a grid of 4 rows and 3 columns
    // it goes to row index 4 and spans 3.
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(range, grid->rowCount(), 0, 1, grid->columnCount());

    // Opening: the automatic range, whatever was stored before.
    if (CProfile* profile = AppProfile())
        excelrange::WriteAutoRange(*profile, true);
    // Today stands in for both ends when there is no document.
    computed_begin_ = DateValue::Now();
    computed_end_ = computed_begin_;
    if (doc != nullptr)
        doc->GetExportDateRange(computed_begin_, computed_end_);
    auto_->setChecked(true);
    // setChecked does not send clicked, so the first fill is done by hand.
    ApplyMode();
    connect(auto_, &QCheckBox::clicked, this, [this]() { ApplyMode(); });
}

CDlgExcelFile::~CDlgExcelFile() = default;

void CDlgExcelFile::ApplyMode()
{
    const bool automatic = auto_->isChecked();
    // Turning the automatic range off keeps its dates as the starting point for editing; turning
    // it on again discards what was entered.
    if (automatic) {
        begin_->setDate(ToQDate(computed_begin_));
        end_->setDate(ToQDate(computed_end_));
    }
    begin_->setEnabled(!automatic);
    end_->setEnabled(!automatic);
    tilde_->setEnabled(!automatic);
}

std::wstring CDlgExcelFile::Path() const
{
    const QStringList files = selectedFiles();
    return files.isEmpty() ? std::wstring() : files.front().toStdWString();
}

void CDlgExcelFile::accept()
{
    // The file chooser may stay open after this, for instance when overwriting is declined; the
    // next OK then stores the range again.
    if (CProfile* profile = AppProfile())
        excelrange::WriteRange(*profile, auto_->isChecked(), FromQDate(begin_->date()), FromQDate(end_->date()));
    QFileDialog::accept();
}
