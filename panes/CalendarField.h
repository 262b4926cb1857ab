// One date of the month-calendar date pages: the check box that switches the
// date on above the month calendar that shows it. A calendar whose check is
// off is disabled and drawn in the grey-text colour. A day is picked with the
// mouse, or with the arrow keys and Enter; digits typed into the calendar
// pick nothing.
#pragma once

#include "foundation/base/DateValue.h"

#include <QString>

#include <functional>

class CTask;
class QCalendarWidget;
class QCheckBox;
class QVBoxLayout;
class QWidget;

class CalendarField {
public:
    // Adds the check box (object name "check<checkId>") and the calendar
    // ("calendar<calendarId>") to the layout.
    CalendarField(QWidget* page, QVBoxLayout* layout, int checkId, int calendarId, const QString& text);

    QCheckBox* Check() const { return check_; }
    QCalendarWidget* Calendar() const { return calendar_; }

    // Called with the check's new state on a click.
    void OnToggled(std::function<void(bool)> handler);
    // Called with the date the user selected in the calendar.
    void OnSelected(std::function<void(const DateValue&)> handler);

    // Loads the check (without a click) and the enabling of the calendar.
    void SetOn(bool on);
    // Shows the date; a date that is not set keeps the one shown. The date of
    // the task shown before (`task`), unchanged since, leaves the day the user
    // moved to while the calendar has the focus, so that Enter still picks it
    // after a save's notice.
    void ShowDate(const DateValue& date, const CTask* task = nullptr);

private:
    // The user is in the calendar (its days or its date entry).
    bool HasFocus() const;

    QCheckBox* check_;
    QCalendarWidget* calendar_;
    int applied_ = -1;
    // The task and the date last shown.
    const CTask* shown_task_ = nullptr;
    DateValue shown_;
};
