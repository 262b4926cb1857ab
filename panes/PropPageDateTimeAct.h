// The task page "実績" with month calendars: the actual begin, the actual
// end and the stop date of the one selected task, each switched on by its
// check box and picked in its calendar. Every change goes through the
// document's setters, which keep the three dates consistent; a task that
// may not take actual dates (waiting on a predecessor) keeps only the stop
// date editable.
#pragma once

#include "panes/CalendarField.h"
#include "panes/PropPage.h"

#include <memory>

class CPropPageDateTimeAct : public CPropPage {
public:
    static constexpr int kDialogId = 152;

    explicit CPropPageDateTimeAct(CVornDoc* doc, QWidget* parent = nullptr);
    ~CPropPageDateTimeAct() override;

protected:
    void OnModifiedTask(const void* sender) override;
    void OnSelchangeTask(uintptr_t sender) override;
    void UpdatePage() override;

private:
    enum Field { Begin, End, Stop };
    // One action: the date goes to the field's setter as one undo step.
    void Apply(Field field, const DateValue& date);
    // The check box of the field was clicked.
    void Toggle(Field field, bool on);

    std::unique_ptr<CalendarField> fields_[3];
};
