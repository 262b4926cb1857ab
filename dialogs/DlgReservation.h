// The recurring-task rule dialog "定期タスク - 条件設定": one rule's name, the
// day it falls on (a date, a weekday, a day before the month's end or an
// interval from a start date), the planned day of the task it makes, the
// handling of holidays, the reminder time and the new task's name, priority
// and comment. The widgets only show the form (ReservationForm); OK stores
// it into the rule, Cancel leaves the rule as it was.
#pragma once

#include "dialogs/ReservationForm.h"
#include "model/ReservationRule.h"

#include <QDialog>

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

class CDlgReservation : public QDialog {
public:
    // The rule starts cleared with a fresh id.
    explicit CDlgReservation(QWidget* parent = nullptr);

    // The rule to edit (a copy of an existing one, or a new one with its
    // name preset); the controls show it at once.
    void SetRule(const ReservationRule& rule);
    // The rule: after OK the edited one.
    const ReservationRule& Rule() const { return rule_; }

    // The controls' values as they stand.
    ReservationForm ReadForm() const;
    void ShowForm(const ReservationForm& form);

    // The controls, for the tests and the screenshot.
    QLineEdit* NameEdit() const { return name_; }
    QRadioButton* KindButton(int kind) const { return kinds_[kind]; }
    QComboBox* MonthList() const { return month_; }
    QSpinBox* DayEdit() const { return day_; }
    // The note under the day, shown while the form names a day February
    // lacks in some or all years (ReservationDayNote).
    QLabel* DayNote() const { return day_note_; }
    QComboBox* WeekList() const { return week_; }
    QComboBox* WeekdayList() const { return weekday_; }
    QComboBox* MonthEndList() const { return month_end_; }
    QDateEdit* StartDate() const { return start_; }
    QSpinBox* IntervalEdit() const { return interval_; }
    QComboBox* UnitList() const { return unit_; }
    QComboBox* OffsetList() const { return offset_; }
    QComboBox* HolidayList() const { return holiday_; }
    QLineEdit* ReminderEdit() const { return reminder_; }
    QLineEdit* TaskNameEdit() const { return task_name_; }
    QComboBox* PriorityList() const { return priority_; }
    QPlainTextEdit* CommentEdit() const { return comment_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* HelpButton() const { return help_; }

    // OK: the form goes into the rule and the dialog ends with Accepted.
    void accept() override;

private:
    void UpdateEnabling();

    ReservationRule rule_;
    QLineEdit* name_;
    QRadioButton* kinds_[4];
    QButtonGroup* kind_group_;
    QComboBox* month_;
    QSpinBox* day_;
    QLabel* day_label_;
    QLabel* day_note_;
    QComboBox* week_;
    QComboBox* weekday_;
    QComboBox* month_end_;
    QDateEdit* start_;
    QLabel* start_label_;
    QSpinBox* interval_;
    QLabel* interval_label_;
    QComboBox* unit_;
    QComboBox* offset_;
    QComboBox* holiday_;
    QLineEdit* reminder_;
    QLineEdit* task_name_;
    QComboBox* priority_;
    QPlainTextEdit* comment_;
    QPushButton* ok_;
    QPushButton* help_;
};
