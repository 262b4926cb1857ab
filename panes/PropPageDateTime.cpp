#include "panes/PropPageDateTime.h"

#include "document/DocChange.h"
#include "panes/DatePageRules.h"

#include "document/VornDoc.h"
#include "foundation/app/AppMessages.h"
#include "foundation/app/VornApp.h"
#include "foundation/settings/Profile.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <iterator>
#include <utility>

namespace {

struct Row {
    int checkId;
    const char* text;
    int fieldId;
};
// In the order of the page's values: reminder, plan begin, plan end,
// length, actual begin, actual end, stop.
constexpr Row kRows[] = {{1008, "通知", 1364}, {1038, "開始", 1356}, {1039, "終了", 1357}, {1007, "日数", 1358},
                         {1040, "開始", 1361}, {1041, "終了", 1362}, {1043, "中止", 1363}};

const CProfile& Settings()
{
    static const CProfile empty;
    CVornApp* app = GetVornApp();
    return app != nullptr ? app->GetProfile() : empty;
}

void SetText(QLineEdit* edit, const QString& text)
{
    if (edit->text() != text) {
        const QSignalBlocker block(edit);
        edit->setText(text);
    }
}

// Makes a picker's calendar (its popup, with its icons) and wires it up only
// when the picker is first pressed or typed in, which is before the picker
// can open it; a page of pickers is made at start and often never used.
class CalendarOnFirstUse : public QObject {
public:
    CalendarOnFirstUse(QDateEdit* picker, std::function<void()> make) : QObject(picker), make_(std::move(make))
    {
        picker->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride: {
            watched->removeEventFilter(this);
            const std::function<void()> make = std::move(make_);
            deleteLater();
            make();
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    std::function<void()> make_;
};

} // namespace

CPropPageDateTime::CPropPageDateTime(CVornDoc* doc, QWidget* parent)
    : CPropPage(kDialogId, QSize(240, 300), doc, parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    auto* plan = new QGroupBox(QStringLiteral("予定"), this);
    plan->setObjectName(QStringLiteral("group1359"));
    auto* actual = new QGroupBox(QStringLiteral("実績"), this);
    actual->setObjectName(QStringLiteral("group1360"));
    auto* planGrid = new QGridLayout(plan);
    auto* actualGrid = new QGridLayout(actual);
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    // The Japanese long date, without the weekday name: a weekday section
    // makes a typed year or month fight the shown weekday (the edit moves
    // the date to match it, or refuses the digits), and it widens the
    // field past the page.
    const QString longFormat = QStringLiteral("yyyy年M月d日");

    for (int i = 0; i < kValueCount; ++i) {
        const auto value = static_cast<Value>(i);
        QGroupBox* group = i < ActualBegin ? plan : actual;
        QGridLayout* grid = i < ActualBegin ? planGrid : actualGrid;
        const int row = i < ActualBegin ? i : i - ActualBegin;
        checks_[i] = new QCheckBox(QString::fromUtf8(kRows[i].text), group);
        checks_[i]->setObjectName(QStringLiteral("check%1").arg(kRows[i].checkId));
        if (IsPicker(value)) {
            auto* picker = new QDateEdit(group);
            picker->setLocale(japanese);
            picker->setCalendarPopup(true);
            picker->setDisplayFormat(longFormat);
            picker->setDateRange(QDate(100, 1, 1), QDate(9999, 12, 31));
            // Until a task's date is shown (and for a task without one) the
            // field offers today, as a picker does, never a made-up date.
            picker->setDate(datepage::ToQDate(DateValue::Today()));
            picker->setMinimumWidth(picker->sizeHint().width());
            pickers_[i] = picker;
            fields_[i] = picker;
            connect(picker, &QDateEdit::dateChanged, this, [this, value]() { edited_[value] = true; });
            // Closing the calendar applies the date it picked. The calendar
            // is made when the picker is first used, not with the page.
            new CalendarOnFirstUse(picker, [this, picker]() {
                QCalendarWidget* calendar = picker->calendarWidget();
                // Digits typed into the calendar are no date: Qt's date
                // entry of the calendar misreads them (a year typed in the
                // Japanese order ends as 0100/01/01), and Enter would store
                // that. The date is typed into the picker itself.
                calendar->setDateEditEnabled(false);
                auto applyLater = [this]() {
                    QTimer::singleShot(0, this, [this]() {
                        if (IsChanged())
                            ApplyChanges();
                    });
                };
                connect(calendar, &QCalendarWidget::clicked, this, applyLater);
                connect(calendar, &QCalendarWidget::activated, this, applyLater);
            });
        } else {
            auto* edit = new QLineEdit(group);
            edit->setMaxLength(32);
            fields_[i] = edit;
            connect(edit, &QLineEdit::textEdited, this, [this, value]() { edited_[value] = true; });
            (value == Reminder ? reminder_edit_ : length_edit_) = edit;
        }
        fields_[i]->setObjectName(QStringLiteral("field%1").arg(kRows[i].fieldId));
        grid->addWidget(checks_[i], row, 0);
        grid->addWidget(fields_[i], row, 1);
        grid->setColumnStretch(1, 1);
        connect(checks_[i], &QCheckBox::clicked, this, [this, value](bool on) { Toggle(value, on); });
    }
    layout->addWidget(plan);
    layout->addWidget(actual);
    layout->addStretch(1);

    // Leaving a changed field applies it.
    focus_watch_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget*) {
        if (IsChanged() && old != nullptr && isAncestorOf(old) &&
            (qobject_cast<QLineEdit*>(old) != nullptr || qobject_cast<QAbstractSpinBox*>(old) != nullptr))
            ApplyChanges();
    });

    resize(width(), std::max(layout->sizeHint().height(), 200));
    UpdatePage();
}

CPropPageDateTime::~CPropPageDateTime()
{
    // The controls go with the page: their loss of focus applies nothing.
    disconnect(focus_watch_);
}

void CPropPageDateTime::OnModifiedTask(const void* sender)
{
    (void)sender;
    RefreshOrMarkStale();
}

void CPropPageDateTime::OnSelchangeTask(uintptr_t sender)
{
    (void)sender;
    RefreshOrMarkStale();
}

CTask* CPropPageDateTime::EditableTask() const
{
    CTask* task = EditedTask();
    if (task == nullptr || Document()->IsTaskReadOnly(task) || task->folder)
        return nullptr;
    return task;
}

void CPropPageDateTime::SetOn(Value value, bool on)
{
    if (checks_[value]->isChecked() != on) {
        const QSignalBlocker block(checks_[value]);
        checks_[value]->setChecked(on);
    }
    fields_[value]->setEnabled(on);
}

void CPropPageDateTime::LoadPicker(Value value, const DateValue& date)
{
    const QDate shown = datepage::ToQDate(date);
    // A date that is not set keeps what the picker showed.
    if (!shown.isValid())
        return;
    time_of_day_[value] = date - date.DatePart();
    const QSignalBlocker block(pickers_[value]);
    pickers_[value]->setDate(shown);
}

DateValue CPropPageDateTime::PickerDate(Value value) const
{
    DateValue date = datepage::FromQDate(pickers_[value]->date());
    if (date.IsValid())
        date += time_of_day_[value];
    return date;
}

bool CPropPageDateTime::IsChanged() const
{
    return std::find(std::begin(edited_), std::end(edited_), true) != std::end(edited_);
}

void CPropPageDateTime::UpdatePage()
{
    const QScopedValueRollback<bool> filling(filling_, true);
    CTask* task = EditableTask();
    // Another task's values are no change of this one's.
    if (task == nullptr || task != dates_task_)
        std::fill(std::begin(edited_), std::end(edited_), false);
    for (QCheckBox* check : checks_)
        check->setEnabled(task != nullptr);
    if (task == nullptr) {
        for (int i = 0; i < kValueCount; ++i)
            SetOn(static_cast<Value>(i), false);
        SetText(reminder_edit_, QString());
        SetText(length_edit_, QString());
        length_shown_ = {};
        reminder_shown_ = {};
        dates_task_ = nullptr;
        return;
    }
    // The same task shown again (a save's notice among the causes) leaves
    // each box and picker whose value the task still holds as the user has
    // it: "10:3" typed before a save stays "10:3", caret and all, so that the
    // next key makes "10:30"; a picker keeps a date typed but not yet applied
    // and the section being typed. A value changed since (by a merge, an
    // undo, another pane) is shown anew. A field kept keeps its mark of the
    // user's change, which leaving it or Enter applies as before.
    SetOn(Reminder, task->reminder.on);
    const datepage::BoxRefill reminder = datepage::RefillReminderBox(
        reminder_edit_->text().toStdWString(), reminder_edit_->isModified(), *task, reminder_shown_);
    if (!reminder.keep) {
        SetText(reminder_edit_, QString::fromStdWString(FormatReminderTime(task->reminder)));
        edited_[Reminder] = false;
    }
    const DateValue* dates[kValueCount] = {nullptr, &task->begin, &task->end, nullptr,
                                           &task->begin_act, &task->end_act, &task->stop};
    for (int i = 0; i < kValueCount; ++i) {
        if (dates[i] == nullptr)
            continue;
        const auto value = static_cast<Value>(i);
        SetOn(value, IsDateSet(*dates[i]));
        const bool keep = task == dates_task_ && IsDateSet(*dates[i]) && dates_shown_[i] == *dates[i];
        if (!keep) {
            LoadPicker(value, *dates[i]);
            edited_[i] = false;
        }
        dates_shown_[i] = *dates[i];
    }
    dates_task_ = task;
    SetOn(Length, task->len.IsValid());
    const datepage::BoxRefill length = datepage::RefillLengthBox(
        length_edit_->text().toStdWString(), length_edit_->isModified(), *task, length_shown_);
    if (!length.keep) {
        SetText(length_edit_, QString::fromStdWString(datepage::LengthText(task->len)));
        edited_[Length] = false;
    }
}

void CPropPageDateTime::Toggle(Value value, bool on)
{
    CTask* task = EditableTask();
    if (task == nullptr) {
        UpdatePage();
        return;
    }
    CVornDoc* doc = Document();
    switch (value) {
    case Reminder:
        doc->NoteTaskChange(task);
        doc->SetTaskReminder(datepage::ReminderForCheck(Settings(), on), task);
        break;
    case PlanBegin:
    case PlanEnd: {
        const DateValue date = datepage::PlanDateForCheck(*doc, *task, on, value == PlanEnd);
        doc->NoteTaskChange(task);
        if (value == PlanEnd)
            doc->SetTaskEnd(date, task);
        else
            doc->SetTaskBegin(date, task);
        break;
    }
    case Length: {
        const DateSpan length = datepage::LengthForCheck(*doc, *task, on);
        doc->NoteTaskChange(task);
        doc->SetTaskLen(length, task);
        break;
    }
    case ActualBegin:
        doc->NoteTaskChange(task);
        doc->SetTaskBeginAct(datepage::CheckedDate(task->begin_act, on), false, task);
        break;
    case ActualEnd:
        doc->NoteTaskChange(task);
        doc->SetTaskEndAct(datepage::CheckedDate(task->end_act, on), false, task);
        break;
    case Stop:
        doc->NoteTaskChange(task);
        doc->SetTaskStop(datepage::CheckedDate(task->stop, on), false, task);
        break;
    case kValueCount: return;
    }
    FinishTaskEdit(task, -1);
}

void CPropPageDateTime::ApplyChanges()
{
    // The page following a change of the task (an undo, a merge, another
    // window's change) writes nothing back.
    if (filling_)
        return;
    bool edited[kValueCount];
    std::copy(std::begin(edited_), std::end(edited_), std::begin(edited));
    std::fill(std::begin(edited_), std::end(edited_), false);
    CTask* task = EditableTask();
    if (task == nullptr)
        return;
    CVornDoc* doc = Document();
    // The setters note the task themselves from here; the commit ends it.
    doc->auto_note = true;
    // A value is written only when the user changed its field, so that a
    // field showing what the task held before (its plan end after the begin
    // moved it) never takes the task back there.
    auto takes = [this, &edited](Value value) { return edited[value] && checks_[value]->isChecked(); };
    auto differs = [](const DateValue& a, const DateValue& b) { return !(a == b); };
    if (takes(Reminder)) {
        const ReminderTime reminder = datepage::ParseReminderText(reminder_edit_->text().toStdWString());
        if (!datepage::SameReminder(reminder, task->reminder)) {
            doc->SetTaskReminder(reminder, task);
            // The applied reminder is shown again as written out.
            reminder_shown_ = {};
        }
    }
    if (takes(PlanBegin) && differs(PickerDate(PlanBegin), task->begin))
        doc->SetTaskBegin(PickerDate(PlanBegin), task);
    if (takes(PlanEnd) && differs(PickerDate(PlanEnd), task->end))
        doc->SetTaskEnd(PickerDate(PlanEnd), task);
    if (takes(Length)) {
        const std::optional<double> days = datepage::ParseLengthText(length_edit_->text().toStdWString());
        if (!days) {
            SetText(length_edit_, QStringLiteral("0"));
            datepage::Beep();
        } else if (!task->len.IsValid() || task->len.days != *days) {
            DateSpan length;
            length.days = *days;
            length.status = DateValue::valid;
            doc->SetTaskLen(length, task);
            // The applied length is shown again as written out.
            length_shown_ = {};
        }
    }
    if (takes(ActualBegin) && differs(PickerDate(ActualBegin), task->begin_act))
        doc->SetTaskBeginAct(PickerDate(ActualBegin), false, task);
    if (takes(ActualEnd) && differs(PickerDate(ActualEnd), task->end_act))
        doc->SetTaskEndAct(PickerDate(ActualEnd), false, task);
    if (takes(Stop) && differs(PickerDate(Stop), task->stop))
        doc->SetTaskStop(PickerDate(Stop), false, task);
    if (doc->CommitTaskChange()) {
        UpdatePage();
        doc->AddModifiedTask(task);
        AnnounceTasksChanged(static_cast<const CPropPage*>(this));
    }
}

void CPropPageDateTime::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: ApplyChanges(); return;
    case Qt::Key_Escape: return;
    default: CPropPage::keyPressEvent(event);
    }
}
