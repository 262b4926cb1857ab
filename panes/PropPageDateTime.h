// The task page "予定" with date pickers: the reminder, the plan (begin,
// end, length in days) and the actual dates (begin, end, stop) of the one
// selected task. A check box switches each value on or off at once; a
// switched-on value is edited in its picker or field and applied when the
// field is left, when a picker's calendar is clicked, or on Enter. The
// document's setters keep the dates consistent; a picker keeps the time of
// day of the date it shows. A length outside 0 to 3650 days is refused with
// the warning beep and the text "0".
#pragma once

#include "panes/DatePageRules.h"
#include "panes/PropPage.h"

#include "foundation/base/DateValue.h"
#include "model/Task.h"

#include <QMetaObject>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;

class CPropPageDateTime : public CPropPage {
public:
    static constexpr int kDialogId = 142;

    explicit CPropPageDateTime(CVornDoc* doc, QWidget* parent = nullptr);
    ~CPropPageDateTime() override;

    // Applies the fields the user changed since the page was filled to the
    // task (what leaving a changed field and Enter do), all in one undo step
    // when they changed the task; a field the user did not change is never
    // written. Nothing while the page is being filled.
    void ApplyChanges();
    bool IsChanged() const;

protected:
    void OnModifiedTask(const void* sender) override;
    void OnSelchangeTask(uintptr_t sender) override;
    void UpdatePage() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The seven values in the order of their check boxes.
    enum Value { Reminder, PlanBegin, PlanEnd, Length, ActualBegin, ActualEnd, Stop, kValueCount };
    void Toggle(Value value, bool on);
    void SetOn(Value value, bool on);
    // The picker's date with the time of day of the date it was loaded with.
    DateValue PickerDate(Value value) const;
    void LoadPicker(Value value, const DateValue& date);
    // The task the page may change now, else null.
    CTask* EditableTask() const;
    static bool IsPicker(Value value) { return value != Reminder && value != Length; }

    QCheckBox* checks_[kValueCount];
    QWidget* fields_[kValueCount];
    QDateEdit* pickers_[kValueCount] = {};
    // The time of day (in days) of the date each picker was loaded with.
    double time_of_day_[kValueCount] = {};
    QLineEdit* reminder_edit_;
    QLineEdit* length_edit_;
    // Per value: the user changed its field since it was filled from the
    // task. A refill that shows the task's value anew clears it.
    bool edited_[kValueCount] = {};
    // Set while UpdatePage fills the fields: a field that loses the focus
    // meanwhile (disabled by the refill) applies nothing.
    bool filling_ = false;
    // The task and the values the typed boxes and the pickers were last
    // filled with.
    datepage::BoxShown<DateSpan> length_shown_;
    datepage::BoxShown<ReminderTime> reminder_shown_;
    const CTask* dates_task_ = nullptr;
    DateValue dates_shown_[kValueCount];
    QMetaObject::Connection focus_watch_;
};
