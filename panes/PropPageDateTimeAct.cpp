/*
 * Shows the actual begin, actual end and stop dates of the edited task in three calendars and
 * writes the user's changes back through the document. A click on a check box passes through
 * Toggle, which works out the date to store, while a picked date arrives directly; both end in
 * Apply, the one place that writes. UpdatePage runs the other way and fills the controls from the
 * task.
 */
#include "panes/PropPageDateTimeAct.h"

#include "panes/DatePageRules.h"

#include "document/VornDoc.h"

#include <QCheckBox>
#include <QVBoxLayout>

CPropPageDateTimeAct::CPropPageDateTimeAct(CVornDoc* doc, QWidget* parent)
    : CPropPage(kDialogId, QSize(240, 560), doc, parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    fields_[Begin] = std::make_unique<CalendarField>(this, layout, 1038, 1040, QStringLiteral("開始日"));
    fields_[End] = std::make_unique<CalendarField>(this, layout, 1039, 1041, QStringLiteral("終了日"));
    fields_[Stop] = std::make_unique<CalendarField>(this, layout, 1043, 1042, QStringLiteral("中止日"));
    layout->addStretch(1);
    // The lambdas capture the field by value, since the loop variable is gone by the time a signal
    // arrives.
    for (Field field : {Begin, End, Stop}) {
        fields_[field]->OnToggled([this, field](bool on) { Toggle(field, on); });
        fields_[field]->OnSelected([this, field](const DateValue& date) { Apply(field, date); });
    }
    // The page is as tall as its three calendars need; a scroll host scrolls it.
    resize(width(), std::max(layout->sizeHint().height(), 200));
    UpdatePage();
}

CPropPageDateTimeAct::~CPropPageDateTimeAct() = default;

void CPropPageDateTimeAct::OnModifiedTask(const void* sender)
{
    (void)sender;
    RefreshOrMarkStale();
}

void CPropPageDateTimeAct::OnSelchangeTask(uintptr_t sender)
{
    (void)sender;
    RefreshOrMarkStale();
}

void CPropPageDateTimeAct::UpdatePage()
{
    CVornDoc* doc = Document();
    CTask* task = EditedTask();
    if (task == nullptr || doc->IsTaskReadOnly(task) || task->folder) {
        for (auto& field : fields_) {
            field->Check()->setEnabled(false);
            field->SetOn(false);
        }
        return;
    }
    // A task that may not take actual dates shows begin and end switched off even when it holds
    // such dates; the stop box stays usable.
    const bool allowed = doc->CanSetActualDates(task);
    fields_[Begin]->Check()->setEnabled(allowed);
    fields_[End]->Check()->setEnabled(allowed);
    fields_[Stop]->Check()->setEnabled(true);
    fields_[Begin]->SetOn(allowed && IsDateSet(task->begin_act));
    fields_[Begin]->ShowDate(task->begin_act, task);
    fields_[End]->SetOn(allowed && IsDateSet(task->end_act));
    fields_[End]->ShowDate(task->end_act, task);
    fields_[Stop]->SetOn(IsDateSet(task->stop));
    fields_[Stop]->ShowDate(task->stop, task);
}

// A ticked or cleared box becomes a date derived from the stored one, so switching off needs no
// separate path in Apply. The rights are left to Apply as well.
void CPropPageDateTimeAct::Toggle(Field field, bool on)
{
    CTask* task = EditedTask();
    if (task == nullptr)
        return;
    const DateValue& current = field == Begin ? task->begin_act : field == End ? task->end_act : task->stop;
    Apply(field, datepage::CheckedDate(current, on));
}

void CPropPageDateTimeAct::Apply(Field field, const DateValue& date)
{
    CVornDoc* doc = Document();
    CTask* task = EditedTask();
    // The rights hold here too, whatever left a control enabled: a read-only
    // task or a folder takes nothing, and only the stop date is open to a
    // task that may not take actual dates.
    if (task == nullptr || doc->IsTaskReadOnly(task) || task->folder ||
        (field != Stop && !doc->CanSetActualDates(task))) {
        // The click has already changed the control, so the refill puts it back to the state the
        // task allows.
        UpdatePage();
        return;
    }
    doc->NoteTaskChange(task);
    switch (field) {
    case Begin: doc->SetTaskBeginAct(date, false, task); break;
    case End: doc->SetTaskEndAct(date, false, task); break;
    case Stop: doc->SetTaskStop(date, false, task); break;
    }
    FinishTaskEdit(task, -1);
}
