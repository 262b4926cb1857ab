#include "dialogs/DlgTaskFilterPaneDate.h"

#include "model/FilterDates.h"
#include "model/TaskFilterConditionDate.h"

#include <QDateEdit>
#include <QHBoxLayout>

namespace {

TaskFilterConditionPtr NewCondition()
{
    TaskFilterConditionPtr condition = CTaskFilterConditionDate::Create();
    auto* c = static_cast<CTaskFilterConditionDate*>(condition.get());
    SetRangeToCurrentYear(c->begin, c->end);
    return condition;
}

QDateEdit* NewPicker(QWidget* parent, const char* name)
{
    auto* picker = new QDateEdit(parent);
    picker->setObjectName(QString::fromLatin1(name));
    picker->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
    picker->setCalendarPopup(true);
    picker->setDateRange(QDate(1900, 1, 1), QDate(2100, 12, 31));
    return picker;
}

// A date that cannot be read shows today's.
QDate ToQDate(const DateValue& value)
{
    const DateValue shown = value.IsValid() ? value : DateValue::Today();
    return QDate(shown.GetYear(), shown.GetMonth(), shown.GetDay());
}

DateValue FromQDate(const QDate& date) { return DateValue::FromDate(date.year(), date.month(), date.day()); }

} // namespace

CDlgTaskFilterPaneDate::CDlgTaskFilterPaneDate(QWidget* parent)
    : CDlgTaskFilterPane(parent, NewCondition(), QStringLiteral("日付範囲"))
{
    setObjectName(QStringLiteral("DlgTaskFilterPaneDate"));
    begin_ = NewPicker(this, "begin");
    Row()->addWidget(begin_);
    AddLabel(QStringLiteral("から"));
    end_ = NewPicker(this, "end");
    Row()->addWidget(end_);
    Row()->addStretch(1);
    Load();
}

void CDlgTaskFilterPaneDate::Load()
{
    const auto& c = static_cast<const CTaskFilterConditionDate&>(*Condition());
    begin_->setDate(ToQDate(c.begin));
    end_->setDate(ToQDate(c.end));
}

void CDlgTaskFilterPaneDate::StoreControls()
{
    auto& c = static_cast<CTaskFilterConditionDate&>(*Condition());
    DateValue begin = FromQDate(begin_->date());
    DateValue end = FromQDate(end_->date());
    if (begin.IsValid() && end.IsValid() && end < begin)
        std::swap(begin, end);
    c.begin = begin;
    c.end = end;
}
