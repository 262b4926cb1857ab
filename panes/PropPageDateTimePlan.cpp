/*
 * Edits the reminder, planned begin, planned end and length of the edited task. Clicks on check
 * boxes and calendars write to the document at once, while typed text only raises flags and waits
 * for ApplyEdits, which runs on Enter or when a changed box loses the focus. Each write runs
 * between NoteTaskChange and FinishTaskEdit. UpdatePage carries values back from the task and may
 * leave typing alone; filling_ keeps focus changes during that refill from writing anything.
 */
#include "panes/PropPageDateTimePlan.h"

#include "panes/DatePageRules.h"
#include "view/SharedFonts.h"

#include "document/VornDoc.h"
#include "foundation/app/AppFormat.h"
#include "foundation/app/VornApp.h"
#include "foundation/settings/Profile.h"
#include "foundation/text/HalfWidth.h"
#include "foundation/text/Numbers.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <utility>

namespace {

// Setting a text moves the caret to the end and clears the box's undo history and modified mark,
// so an equal text is left untouched.
void SetText(QLineEdit* edit, const QString& text)
{
    if (edit->text() != text) {
        const QSignalBlocker block(edit);
        edit->setText(text);
    }
}

void SetChecked(QCheckBox* check, bool on)
{
    if (check->isChecked() != on) {
        const QSignalBlocker block(check);
        check->setChecked(on);
    }
}

const CProfile& Settings()
{
    static const CProfile empty;
    CVornApp* app = GetVornApp();
    return app != nullptr ? app->GetProfile() : empty;
}

} // namespace

CPropPageDateTimePlan::CPropPageDateTimePlan(CVornDoc* doc, QWidget* parent)
    : CPropPage(kDialogId, QSize(240, 480), doc, parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);

    auto* reminderRow = new QHBoxLayout();
    reminder_check_ = new QCheckBox(QStringLiteral("通知"), this);
    reminder_check_->setObjectName(QStringLiteral("check1008"));
    reminder_edit_ = new QLineEdit(this);
    reminder_edit_->setObjectName(QStringLiteral("edit1014"));
    reminderRow->addWidget(reminder_check_);
    reminderRow->addWidget(reminder_edit_, 1);
    layout->addLayout(reminderRow);

    begin_ = std::make_unique<CalendarField>(this, layout, 1038, 1040, QStringLiteral("予定開始日"));
    end_ = std::make_unique<CalendarField>(this, layout, 1039, 1041, QStringLiteral("予定終了日"));

    length_check_ = new QCheckBox(QStringLiteral("予定日数"), this);
    length_check_->setObjectName(QStringLiteral("check1007"));
    layout->addWidget(length_check_);
    auto* lengthRow = new QHBoxLayout();
    length_edit_ = new QLineEdit(this);
    length_edit_->setObjectName(QStringLiteral("edit1009"));
    length_edit_->setMaxLength(32);
    length_unit_ = new QLabel(QStringLiteral("日"), this);
    length_unit_->setObjectName(QStringLiteral("label1168"));
    lengthRow->addWidget(length_edit_, 1);
    lengthRow->addWidget(length_unit_);
    layout->addLayout(lengthRow);

    // The estimate group stays hidden; its fields still fill the length.
    for (int i = 0; i < 3; ++i) {
        estimate_[i] = new QLineEdit(this);
        estimate_[i]->setObjectName(QStringLiteral("edit%1").arg(1010 + i));
        estimate_[i]->hide();
        // textChanged also fires for text set by code, unlike the textEdited used below, so an
        // estimate counts however it got into the field.
        connect(estimate_[i], &QLineEdit::textChanged, this, [this]() { Estimate(); });
    }
    // For display only: Estimate has the same formula built in and does not read this text.
    formula_ = new QLineEdit(QStringLiteral("(a+4*m+b)/6"), this);
    formula_->setObjectName(QStringLiteral("edit1013"));
    formula_->setReadOnly(true);
    formula_->hide();
    layout->addStretch(1);

    begin_->OnToggled([this](bool on) { ToggleBegin(on, false); });
    end_->OnToggled([this](bool on) { ToggleBegin(on, true); });
    begin_->OnSelected([this](const DateValue& date) { SelectDate(date, false); });
    end_->OnSelected([this](const DateValue& date) { SelectDate(date, true); });
    // clicked is sent when the user clicks but not by setChecked, so a refill of the page cannot
    // write to the task.
    connect(length_check_, &QCheckBox::clicked, this, [this](bool on) { ToggleLength(on); });
    connect(reminder_check_, &QCheckBox::clicked, this, [this](bool on) { ToggleReminder(on); });
    // Enter reaches the page through the edit, which passes the key on.
    connect(length_edit_, &QLineEdit::textEdited, this, [this]() {
        // length_edited_ tells ApplyEdits which box to write, edits_dirty_ tells the focus watch
        // that there is something to apply. They are separate because the watch lowers its own
        // flag before it calls ApplyEdits.
        length_edited_ = true;
        edits_dirty_ = true;
    });
    connect(reminder_edit_, &QLineEdit::textEdited, this, [this]() {
        reminder_edited_ = true;
        edits_dirty_ = true;
    });
    // Leaving a changed field applies it.
    focus_watch_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget*) {
        // The signal covers the whole application, so only a line edit inside this page counts;
        // old is null when no widget had the focus before.
        if (edits_dirty_ && old != nullptr && isAncestorOf(old) && qobject_cast<QLineEdit*>(old) != nullptr) {
            edits_dirty_ = false;
            ApplyEdits();
        }
    });

    resize(width(), std::max(layout->sizeHint().height(), 200));
    UpdatePage();
    OnSettingsChanged();
}

// Left alone, Qt would drop the connection only in the QObject destructor, after this class's
// members are gone and the child widgets have been deleted.
CPropPageDateTimePlan::~CPropPageDateTimePlan()
{
    // The controls go with the page: their loss of focus applies nothing.
    disconnect(focus_watch_);
}

void CPropPageDateTimePlan::OnModifiedTask(const void* sender)
{
    (void)sender;
    RefreshOrMarkStale();
}

void CPropPageDateTimePlan::OnSelchangeTask(uintptr_t sender)
{
    (void)sender;
    RefreshOrMarkStale();
}

void CPropPageDateTimePlan::OnSettingsChanged()
{
    const QFont& font = fonts::GetSharedFonts().main;
    length_edit_->setFont(font);
    reminder_edit_->setFont(font);
}

// The writing methods fetch the task here anew instead of keeping a pointer from the last refill,
// so rights lost since then still count.
CTask* CPropPageDateTimePlan::EditableTask() const
{
    CTask* task = EditedTask();
    if (task == nullptr || Document()->IsTaskReadOnly(task) || task->folder)
        return nullptr;
    return task;
}

void CPropPageDateTimePlan::SetLengthOn(bool on)
{
    SetChecked(length_check_, on);
    length_edit_->setEnabled(on);
    length_unit_->setEnabled(on);
    for (QLineEdit* edit : estimate_)
        edit->setEnabled(on);
}

void CPropPageDateTimePlan::UpdatePage()
{
    const QScopedValueRollback<bool> filling(filling_, true);
    // Lowered before any control is disabled, because disabling the focused box moves the focus
    // and would otherwise start an apply in mid-refill.
    edits_dirty_ = false;
    CTask* task = EditableTask();
    const bool editable = task != nullptr;
    for (QCheckBox* check : {length_check_, begin_->Check(), end_->Check(), reminder_check_})
        check->setEnabled(editable);
    if (!editable) {
        begin_->SetOn(false);
        end_->SetOn(false);
        SetLengthOn(false);
        SetChecked(reminder_check_, false);
        SetText(reminder_edit_, QString());
        reminder_edit_->setEnabled(false);
        // The records of what was shown and the edit flags go too, so typing left over from before
        // is not applied to the next task.
        length_shown_ = {};
        reminder_shown_ = {};
        length_edited_ = false;
        reminder_edited_ = false;
        return;
    }
    // The same task shown again (a save's notice among the causes) leaves
    // each box and calendar whose value the task still holds as the user has
    // it: "1." typed before a save stays "1.", caret and all, so that the
    // next key makes "1.5"; a calendar keeps the day the user moved to. A
    // value changed since (by a merge, an undo, another pane) is shown anew.
    SetLengthOn(task->len.IsValid());
    const datepage::BoxRefill length = datepage::RefillLengthBox(
        length_edit_->text().toStdWString(), length_edit_->isModified(), *task, length_shown_);
    // length_edited_ falls only together with the text it belongs to: kept typing stays marked,
    // replaced typing is forgotten and not written to the task now shown.
    if (!length.keep) {
        SetText(length_edit_, QString::fromStdWString(datepage::LengthText(task->len)));
        length_edited_ = false;
    }
    begin_->SetOn(IsDateSet(task->begin));
    begin_->ShowDate(task->begin, task);
    end_->SetOn(IsDateSet(task->end));
    end_->ShowDate(task->end, task);
    SetChecked(reminder_check_, task->reminder.on);
    const datepage::BoxRefill reminder = datepage::RefillReminderBox(
        reminder_edit_->text().toStdWString(), reminder_edit_->isModified(), *task, reminder_shown_);
    if (!reminder.keep) {
        SetText(reminder_edit_, QString::fromStdWString(FormatReminderTime(task->reminder)));
        reminder_edited_ = false;
    }
    reminder_edit_->setEnabled(task->reminder.on);
    // Typing kept and not yet applied is applied as before, on leaving the
    // box or Enter.
    edits_dirty_ = length.pending || reminder.pending;
}

// Serves both planned dates; end tells which. The rights are checked again at the click, and when
// they are missing the refill takes back the tick the user has just made.
void CPropPageDateTimePlan::ToggleBegin(bool on, bool end)
{
    CTask* task = EditableTask();
    if (task == nullptr) {
        UpdatePage();
        return;
    }
    const DateValue date = datepage::PlanDateForCheck(*Document(), *task, on, end);
    Document()->NoteTaskChange(task);
    if (end)
        Document()->SetTaskEnd(date, task);
    else
        Document()->SetTaskBegin(date, task);
    FinishTaskEdit(task, -1);
}

void CPropPageDateTimePlan::ToggleLength(bool on)
{
    CTask* task = EditableTask();
    if (task == nullptr) {
        UpdatePage();
        return;
    }
    const DateSpan length = datepage::LengthForCheck(*Document(), *task, on);
    Document()->NoteTaskChange(task);
    Document()->SetTaskLen(length, task);
    FinishTaskEdit(task, -1);
}

// The new reminder is made from the settings and the tick alone; text standing in the box plays no
// part.
void CPropPageDateTimePlan::ToggleReminder(bool on)
{
    CTask* task = EditableTask();
    if (task == nullptr) {
        UpdatePage();
        return;
    }
    Document()->NoteTaskChange(task);
    Document()->SetTaskReminder(datepage::ReminderForCheck(Settings(), on), task);
    FinishTaskEdit(task, -1);
}

// An invalid date is refused here, so a calendar can move a planned date but not clear it;
// clearing goes through the check box and ToggleBegin.
void CPropPageDateTimePlan::SelectDate(const DateValue& date, bool end)
{
    CTask* task = EditableTask();
    if (task == nullptr || !date.IsValid()) {
        UpdatePage();
        return;
    }
    Document()->NoteTaskChange(task);
    if (end)
        Document()->SetTaskEnd(date, task);
    else
        Document()->SetTaskBegin(date, task);
    FinishTaskEdit(task, -1);
}

void CPropPageDateTimePlan::ApplyEdits()
{
    // The page following a change of the task (an undo, a merge, another
    // window's change) writes nothing back.
    if (filling_)
        return;
    edits_dirty_ = false;
    // Both flags are read and lowered at once, so a second call, such as leaving the box after
    // Enter, finds nothing to write. Typing is dropped this way too when no task is editable.
    const bool lengthEdited = std::exchange(length_edited_, false);
    const bool reminderEdited = std::exchange(reminder_edited_, false);
    CTask* task = EditableTask();
    if (task == nullptr)
        return;
    CVornDoc* doc = Document();
    bool noted = false;
    // Runs just before each setter, but only the first call reaches the document, so a length and
    // a reminder changed together share one step. noted then tells whether there is an edit to
    // finish.
    auto note = [&]() {
        if (!noted)
            doc->NoteTaskChange(task);
        noted = true;
    };
    if (lengthEdited && length_check_->isChecked()) {
        const std::optional<double> days = datepage::ParseLengthText(length_edit_->text().toStdWString());
        if (!days) {
            // A refused entry leaves the task as it is. SetText does not raise length_edited_, so
            // the 0 is not written when the box is left either.
            SetText(length_edit_, QStringLiteral("0"));
            datepage::Beep();
        } else if (!task->len.IsValid() || task->len.days != *days) {
            // Numbers are compared, not spellings: with 1.5 stored, an entry that reads as 1.5
            // gets no further than the test above.
            note();
            DateSpan length;
            length.days = *days;
            length.status = DateValue::valid;
            doc->SetTaskLen(length, task);
            // The applied length is shown again as written out.
            length_shown_ = {};
        }
    }
    if (reminderEdited && reminder_check_->isChecked()) {
        const ReminderTime reminder = datepage::ParseReminderText(reminder_edit_->text().toStdWString());
        if (!datepage::SameReminder(reminder, task->reminder)) {
            note();
            doc->SetTaskReminder(reminder, task);
            // The applied reminder is shown again as written out.
            reminder_shown_ = {};
        }
    }
    if (noted)
        FinishTaskEdit(task, -1);
}

// Computes a weighted mean in which the middle field counts four times: 2, 3 and 10 give (2 + 12 +
// 10) / 6 = 4.
void CPropPageDateTimePlan::Estimate()
{
    if (EditedTask() == nullptr)
        return;
    double values[3];
    for (int i = 0; i < 3; ++i)
        values[i] = ParseReal(ToHalfWidth(estimate_[i]->text().toStdWString()));
    const double expected = (values[0] + 4.0 * values[1] + values[2]) / 6.0;
    // setText does not send textEdited, so the flag has to be raised by hand. edits_dirty_ stays
    // as it was, so the estimate alone does not make leaving the box apply it.
    length_edit_->setText(QString::fromStdWString(VornApp::FormatDecimal(expected)));
    // The estimate is the user's length, which Enter applies.
    length_edited_ = true;
}

// Enter and Escape end here and are not handed to the base class; Escape writes nothing and leaves
// the typed text standing.
void CPropPageDateTimePlan::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: ApplyEdits(); return;
    case Qt::Key_Escape: return;
    default: CPropPage::keyPressEvent(event);
    }
}
