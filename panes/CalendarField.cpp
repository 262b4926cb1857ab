#include "panes/CalendarField.h"

#include "panes/DatePageRules.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLocale>
#include <QPalette>
#include <QSignalBlocker>
#include <QStyle>
#include <QTableView>
#include <QTextCharFormat>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The narrowest a day column can be and still show a day number or a
// weekday letter whole, with the margins the calendar gives each cell.
int DayColumnWidth(const QCalendarWidget& calendar)
{
    const QFontMetrics metrics(calendar.font());
    int widest = metrics.horizontalAdvance(QStringLiteral("88"));
    for (int day = Qt::Monday; day <= Qt::Sunday; ++day) {
        const QString letter = calendar.locale().standaloneDayName(day, QLocale::NarrowFormat);
        widest = std::max(widest, metrics.horizontalAdvance(letter));
    }
    const int margin = 2 * (calendar.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &calendar) + 1);
    return widest + margin;
}

} // namespace

CalendarField::CalendarField(QWidget* page, QVBoxLayout* layout, int checkId, int calendarId, const QString& text)
    : check_(new QCheckBox(text, page)), calendar_(new QCalendarWidget(page))
{
    check_->setObjectName(QStringLiteral("check%1").arg(checkId));
    calendar_->setObjectName(QStringLiteral("calendar%1").arg(calendarId));
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // One letter a weekday, as a Japanese calendar heads its columns anyway.
    calendar_->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    // The seven columns are as wide as their texts need. The table's header
    // would otherwise take the font's widest glyph for its narrowest column,
    // which for a CJK font makes the month wider than the page, and its
    // last weekday runs under the scroll bar.
    if (auto* days = calendar_->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview")))
        days->horizontalHeader()->setMinimumSectionSize(DayColumnWidth(*calendar_));
    // Also drops the size the calendar measured before.
    calendar_->setGridVisible(false);
    // Digits typed into the calendar are no date: Qt's date entry of the
    // calendar misreads them (a year typed in the Japanese order ends as
    // 0100/01/01 or as no date at all), and Enter would pick that. A day is
    // picked with the mouse or the arrow keys and Enter.
    calendar_->setDateEditEnabled(false);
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

void CalendarField::ShowDate(const DateValue& date, const CTask* task)
{
    const bool again = task != nullptr && task == shown_task_ && date == shown_;
    shown_task_ = task;
    shown_ = date;
    if (again && HasFocus())
        return;
    const QDate shown = datepage::ToQDate(date);
    if (!shown.isValid())
        return;
    const QSignalBlocker block(calendar_);
    calendar_->setSelectedDate(shown);
}

bool CalendarField::HasFocus() const
{
    const QWidget* focus = QApplication::focusWidget();
    return focus != nullptr && (focus == calendar_ || calendar_->isAncestorOf(focus));
}
