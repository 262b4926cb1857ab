#include "panes/CalendarField.h"

#include "panes/DatePageRules.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QPalette>
#include <QSignalBlocker>
#include <QTextCharFormat>
#include <QVBoxLayout>

CalendarField::CalendarField(QWidget* page, QVBoxLayout* layout, int checkId, int calendarId, const QString& text)
    : check_(new QCheckBox(text, page)), calendar_(new QCalendarWidget(page))
{
    check_->setObjectName(QStringLiteral("check%1").arg(checkId));
    calendar_->setObjectName(QStringLiteral("calendar%1").arg(calendarId));
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar_->setGridVisible(false);
    layout->addWidget(check_);
    layout->addWidget(calendar_);
}

void CalendarField::OnToggled(std::function<void(bool)> handler)
{
    QObject::connect(check_, &QCheckBox::clicked, check_, [handler](bool on) { handler(on); });
}

void CalendarField::OnSelected(std::function<void(const DateValue&)> handler)
{
    QObject::connect(calendar_, &QCalendarWidget::clicked, calendar_,
                     [handler](QDate date) { handler(datepage::FromQDate(date)); });
    QObject::connect(calendar_, &QCalendarWidget::activated, calendar_,
                     [handler](QDate date) { handler(datepage::FromQDate(date)); });
}

void CalendarField::SetOn(bool on)
{
    if (check_->isChecked() != on) {
        const QSignalBlocker block(check_);
        check_->setChecked(on);
    }
    if (applied_ == (on ? 1 : 0))
        return;
    applied_ = on ? 1 : 0;
    calendar_->setEnabled(on);
    // The days and the title turn grey while the date is off.
    QTextCharFormat days;
    if (!on)
        days.setForeground(calendar_->palette().color(QPalette::Disabled, QPalette::Text));
    for (int day = Qt::Monday; day <= Qt::Sunday; ++day)
        calendar_->setWeekdayTextFormat(static_cast<Qt::DayOfWeek>(day), days);
    calendar_->setHeaderTextFormat(days);
}

void CalendarField::ShowDate(const DateValue& date)
{
    const QDate shown = datepage::ToQDate(date);
    if (!shown.isValid())
        return;
    const QSignalBlocker block(calendar_);
    calendar_->setSelectedDate(shown);
}
