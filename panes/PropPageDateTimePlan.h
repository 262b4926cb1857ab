// The task page "予定" with month calendars: the plan begin and end of the
// one selected task, each switched on by its check box and picked in its
// calendar, the plan length in days and the reminder. The check boxes and
// calendars change the task at once; the typed length and reminder time are
// applied when their field is left or on Enter. The document's setters keep
// begin, end and length consistent. A length outside 0 to 3650 days is
// refused with the warning beep and the text "0".
#pragma once

#include "panes/CalendarField.h"
#include "panes/DatePageRules.h"
#include "panes/PropPage.h"

#include "model/Task.h"

#include <QMetaObject>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;

class CPropPageDateTimePlan : public CPropPage {
public:
    static constexpr int kDialogId = 151;

    explicit CPropPageDateTimePlan(CVornDoc* doc, QWidget* parent = nullptr);
    ~CPropPageDateTimePlan() override;

    // Applies the typed length and reminder time the user changed since the
    // page was filled to the task (what Enter and leaving a changed field
    // do); one undo step when anything changed. A box the user did not
    // change is never written. Nothing while the page is being filled.
    void ApplyEdits();

protected:
    void OnModifiedTask(const void* sender) override;
    void OnSelchangeTask(uintptr_t sender) override;
    void OnSettingsChanged() override;
    void UpdatePage() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The check boxes: each is one undo step through the document's setter.
    void ToggleBegin(bool on, bool end);
    void ToggleLength(bool on);
    void ToggleReminder(bool on);
    void SelectDate(const DateValue& date, bool end);
    // The estimate's expected value into the length field.
    void Estimate();
    // The task the page may change now, else null (see the rights above).
    CTask* EditableTask() const;
    void SetLengthOn(bool on);

    std::unique_ptr<CalendarField> begin_;
    std::unique_ptr<CalendarField> end_;
    QCheckBox* reminder_check_;
    QLineEdit* reminder_edit_;
    QCheckBox* length_check_;
    QLineEdit* length_edit_;
    QLabel* length_unit_;
    QLineEdit* estimate_[3];
    QLineEdit* formula_;
    // The user changed the box since it was filled from the task (the
    // length also through the estimate); a refill that shows the task's
    // value anew clears it. Leaving a box applies what was typed into it.
    bool length_edited_ = false;
    bool reminder_edited_ = false;
    bool edits_dirty_ = false;
    // Set while UpdatePage fills the fields: a box that loses the focus
    // meanwhile (disabled by the refill) applies nothing.
    bool filling_ = false;
    // The task and the values the typed boxes were last filled with.
    datepage::BoxShown<DateSpan> length_shown_;
    datepage::BoxShown<ReminderTime> reminder_shown_;
    QMetaObject::Connection focus_watch_;
};
