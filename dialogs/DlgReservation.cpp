/*
 * Builds the recurring-task rule dialog and carries its values between three places: the widgets,
 * a ReservationForm and the ReservationRule kept in the dialog. ShowForm fills the controls from a
 * form and ReadForm gathers them into a new one; enabling, the day note and the check at OK are
 * all decided from such a freshly read form, so no second copy of the input has to be kept in
 * step. A change of kind, month or day runs UpdateEnabling at once. The rule changes through
 * SetRule and through an OK that passes the day check, so a cancelled dialog leaves it as it was
 * set.
 */
#include "dialogs/DlgReservation.h"

#include "dialogs/DialogButtons.h"
#include "foundation/app/UiServices.h"
#include "foundation/base/Guid.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <initializer_list>

namespace {

// The day of the month: the arrows step within 1 to 31, while a typed number
// of up to three digits stays as typed, so that OK can tell the user the
// range instead of the field silently dropping a digit.
class DayField : public QSpinBox {
public:
    DayField()
    {
        // The range also limits setValue, so a form's day above 999 would show as 999.
        setRange(0, 999);
        setAlignment(Qt::AlignRight);
    }
    // The result of the step is clamped, not the starting value: one step down from a typed 250
    // gives 249 and lands on 31, and one step up from 0 gives 1.
    void stepBy(int steps) override { setValue(std::clamp(value() + steps, 1, kReservationDayMax)); }

protected:
    // Decides which arrows work from the current value, because the base class would go by the
    // wide range and offer steps up to 999. At 0 only up is offered, at 31 or a typed 250 only
    // down, in between both.
    StepEnabled stepEnabled() const override
    {
        StepEnabled enabled = StepNone;
        if (value() < kReservationDayMax)
            enabled |= StepUpEnabled;
        if (value() > 1)
            enabled |= StepDownEnabled;
        return enabled;
    }
};

// The item order is a contract: the form stores list positions, so moving or inserting an item
// changes the meaning of the indexes. The box is made without a parent and gets one from the
// layout it is added to.
QComboBox* MakeList(std::initializer_list<const wchar_t*> items)
{
    auto* list = new QComboBox;
    for (const wchar_t* item : items)
        list->addItem(QString::fromWCharArray(item));
    return list;
}

// A date edit cannot be empty, so an unset or unconvertible date becomes 1 January 1900, the
// lowest date the start field accepts. ReadForm then returns that date, not an unset one.
QDate ToQDate(const DateValue& date)
{
    CivilDateTime civil;
    if (!IsDateSet(date) || !date.GetCivil(civil))
        return QDate(1900, 1, 1);
    return QDate(civil.year, civil.month, civil.day);
}

DateValue FromQDate(const QDate& date)
{
    return date.isValid() ? DateValue::FromDate(date.year(), date.month(), date.day()) : DateValue::Null();
}

// -1 (no item) for an index outside the list, as a list without a selection.
void SelectIndex(QComboBox* list, int index) { list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1); }

} // namespace

CDlgReservation::CDlgReservation(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DlgReservation"));
    setWindowTitle(QStringLiteral("定期タスク - 条件設定"));
    auto* layout = new QVBoxLayout(this);

    auto* nameBox = new QGroupBox(QStringLiteral("(1)予約名称"));
    auto* nameLayout = new QHBoxLayout(nameBox);
    name_ = new QLineEdit;
    nameLayout->addWidget(name_);
    layout->addWidget(nameBox);

    auto* dayBox = new QGroupBox(QStringLiteral("(2)指定日"));
    auto* grid = new QGridLayout(dayBox);
    kind_group_ = new QButtonGroup(this);
    const wchar_t* kindTexts[] = {L"日付", L"曜日", L"月末", L"間隔"};
    for (int i = 0; i < 4; ++i) {
        kinds_[i] = new QRadioButton(QString::fromWCharArray(kindTexts[i]));
        // The button's id is its position, which is the number ReadForm stores as the form's kind.
        kind_group_->addButton(kinds_[i], i);
        // Kind 0 goes to row 0 and kinds 1 to 3 to rows 2 to 4. Row 1 stays free for the day note,
        // which belongs directly under the date row.
        grid->addWidget(kinds_[i], i == 0 ? 0 : i + 1, 0);
    }
    // Two entries precede the months, so month m sits at index m + 1: January at 2, December at
    // 13.
    month_ = MakeList({L"毎日", L"毎月", L"1月", L"2月", L"3月", L"4月", L"5月", L"6月", L"7月", L"8月", L"9月",
                       L"10月", L"11月", L"12月"});
    day_ = new DayField;
    day_label_ = new QLabel(QStringLiteral("日"));
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(month_);
    dateRow->addWidget(day_);
    dateRow->addWidget(day_label_);
    dateRow->addStretch();
    grid->addLayout(dateRow, 0, 1);
    // The note's lines are broken where the text says, not by the label: a
    // wrapped label asks the layout for its height only by width, which the
    // dialog's minimum size never takes in, and its lines were cut.
    day_note_ = new QLabel;
    day_note_->setObjectName(QStringLiteral("DayNote"));
    day_note_->setVisible(false);
    // Index 0 is every week; from 1 on the index is the number of the week in the month.
    week_ = MakeList({L"毎週", L"第1", L"第2", L"第3", L"第4", L"第5"});
    weekday_ = MakeList({L"日曜日", L"月曜日", L"火曜日", L"水曜日", L"木曜日", L"金曜日", L"土曜日"});
    auto* weekRow = new QHBoxLayout;
    weekRow->addWidget(week_);
    weekRow->addWidget(weekday_);
    weekRow->addStretch();
    grid->addLayout(weekRow, 2, 1);
    // The index equals the number of days before the month's end: 0 is the last day itself, 6 is
    // six days earlier.
    month_end_ = MakeList({L"月末当日", L"月末1日前", L"月末2日前", L"月末3日前", L"月末4日前", L"月末5日前",
                           L"月末6日前"});
    auto* endRow = new QHBoxLayout;
    endRow->addWidget(month_end_);
    endRow->addStretch();
    grid->addLayout(endRow, 3, 1);
    start_ = new QDateEdit;
    start_->setCalendarPopup(true);
    start_->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    // The lower bound matches the substitute date of ToQDate; with a later bound the edit would
    // move that date.
    start_->setDateRange(QDate(1900, 1, 1), QDate(9999, 12, 31));
    start_label_ = new QLabel(QStringLiteral("から"));
    interval_label_ = new QLabel(QStringLiteral("間隔"));
    interval_ = new QSpinBox;
    // The arrows step within 1..366; a typed count may be larger (days have
    // no upper bound, months and years are capped when stored).
    interval_->setRange(1, 99999);
    interval_->setAlignment(Qt::AlignRight);
    unit_ = MakeList({L"日", L"月", L"年"});
    auto* intervalRow = new QHBoxLayout;
    intervalRow->addWidget(start_);
    intervalRow->addWidget(start_label_);
    intervalRow->addWidget(interval_label_);
    intervalRow->addWidget(interval_);
    intervalRow->addWidget(unit_);
    intervalRow->addStretch();
    grid->addLayout(intervalRow, 4, 1);
    grid->addWidget(day_note_, 1, 1);
    grid->setColumnStretch(1, 1);
    layout->addWidget(dayBox);

    auto* offsetBox = new QGroupBox(QStringLiteral("(3)タスクの予定日"));
    auto* offsetLayout = new QHBoxLayout(offsetBox);
    offset_ = MakeList({L"前日をタスク予定日とする", L"指定日をタスク予定日とする(標準)", L"翌日をタスク予定日とする"});
    offsetLayout->addWidget(offset_);
    offsetLayout->addStretch();
    layout->addWidget(offsetBox);

    auto* holidayBox = new QGroupBox(QStringLiteral("(4)タスクの予定日が休日の場合"));
    auto* holidayLayout = new QHBoxLayout(holidayBox);
    holiday_ = MakeList({L"作成する", L"休日の場合は前の平日で作成", L"休日の場合は翌平日で作成", L"休日を除く"});
    holidayLayout->addWidget(holiday_);
    holidayLayout->addStretch();
    layout->addWidget(holidayBox);

    auto* reminderBox = new QGroupBox(QStringLiteral("(5)通知時刻 （オプション）"));
    auto* reminderLayout = new QHBoxLayout(reminderBox);
    reminder_ = new QLineEdit;
    reminder_->setMaximumWidth(100);
    reminderLayout->addWidget(reminder_);
    reminderLayout->addStretch();
    layout->addWidget(reminderBox);

    auto* taskBox = new QGroupBox(QStringLiteral("作成するタスクの情報"));
    auto* taskGrid = new QGridLayout(taskBox);
    task_name_ = new QLineEdit;
    priority_ = MakeList({L"優先度 緊急", L"優先度 A", L"優先度 B", L"優先度 C", L"優先度 D"});
    comment_ = new QPlainTextEdit;
    // Without this, Tab would insert a tab character and the keyboard could not leave the comment
    // with it.
    comment_->setTabChangesFocus(true);
    comment_->setMinimumHeight(60);
    taskGrid->addWidget(new QLabel(QStringLiteral("タスク名称 (省略可)")), 0, 0);
    taskGrid->addWidget(task_name_, 0, 1);
    taskGrid->addWidget(new QLabel(QStringLiteral("優先度")), 1, 0);
    taskGrid->addWidget(priority_, 1, 1, Qt::AlignLeft);
    taskGrid->addWidget(new QLabel(QStringLiteral("コメント")), 2, 0, Qt::AlignTop);
    taskGrid->addWidget(comment_, 2, 1);
    layout->addWidget(taskBox);

    const OkCancelHelp buttons = MakeOkCancelHelp(this, L"::/howto_reservation.htm");
    ok_ = buttons.ok;
    help_ = buttons.help;
    layout->addLayout(buttons.row);

    // idClicked reports only the user's clicks, while the month and day signals also fire when the
    // program changes the value. All of them are connected after the last control is made, since
    // UpdateEnabling reads the whole form.
    connect(kind_group_, &QButtonGroup::idClicked, this, [this](int) { UpdateEnabling(); });
    connect(month_, &QComboBox::currentIndexChanged, this, [this](int) { UpdateEnabling(); });
    connect(day_, &QSpinBox::valueChanged, this, [this](int) { UpdateEnabling(); });

    rule_.Clear();
    rule_.id = NewRandomGuid();
    ShowForm(ReservationFormFromRule(rule_, DateValue::Today()));
}

// The whole rule is copied, its id included. ReadForm sets no id, so the id reaches the result
// through rule_, onto which OK stores the form.
void CDlgReservation::SetRule(const ReservationRule& rule)
{
    rule_ = rule;
    ShowForm(ReservationFormFromRule(rule_, DateValue::Today()));
}

// Takes the controls as they are, without checking: a list with no selection gives -1 and the day
// may be out of range.
ReservationForm CDlgReservation::ReadForm() const
{
    ReservationForm form;
    form.name = name_->text().toStdWString();
    // checkedId is -1 while no button is checked; that counts as kind 0, the date.
    form.kind = std::max(0, kind_group_->checkedId());
    form.month_index = month_->currentIndex();
    form.day = day_->value();
    form.week_index = week_->currentIndex();
    form.weekday_index = weekday_->currentIndex();
    form.month_end_index = month_end_->currentIndex();
    form.start = FromQDate(start_->date());
    form.interval = interval_->value();
    form.unit_index = unit_->currentIndex();
    form.offset_index = offset_->currentIndex();
    form.holiday_index = holiday_->currentIndex();
    form.reminder = reminder_->text().toStdWString();
    form.task_name = task_name_->text().toStdWString();
    form.priority_index = priority_->currentIndex();
    form.comment = comment_->toPlainText().toStdWString();
    return form;
}

void CDlgReservation::ShowForm(const ReservationForm& form)
{
    name_->setText(QString::fromStdWString(form.name));
    // Clamping keeps the array access in bounds: a kind of 7 checks the last button, a negative
    // one the first.
    kinds_[std::clamp(form.kind, 0, 3)]->setChecked(true);
    SelectIndex(month_, form.month_index);
    // A changed day or month runs UpdateEnabling here already, while later controls still hold
    // their old values. The call at the end settles the state.
    day_->setValue(form.day);
    SelectIndex(week_, form.week_index);
    SelectIndex(weekday_, form.weekday_index);
    SelectIndex(month_end_, form.month_end_index);
    start_->setDate(ToQDate(form.start));
    interval_->setValue(form.interval);
    SelectIndex(unit_, form.unit_index);
    SelectIndex(offset_, form.offset_index);
    SelectIndex(holiday_, form.holiday_index);
    reminder_->setText(QString::fromStdWString(form.reminder));
    task_name_->setText(QString::fromStdWString(form.task_name));
    SelectIndex(priority_, form.priority_index);
    comment_->setPlainText(QString::fromStdWString(form.comment));
    // Needed even though signals are connected: checking a kind button from code sends no
    // idClicked, and a month or day that did not change sends nothing either.
    UpdateEnabling();
}

// Changes only enabling, visibility and the note, never a value the form reads, so it cannot set
// off the signals that call it.
void CDlgReservation::UpdateEnabling()
{
    const ReservationEnabling e = ReservationEnablingOf(ReadForm());
    month_->setEnabled(e.month);
    day_->setEnabled(e.day);
    day_label_->setEnabled(e.day);
    // Shown and enabled are separate answers, so a day can be visible but greyed.
    day_->setVisible(e.day_shown);
    day_label_->setVisible(e.day_shown);
    week_->setEnabled(e.weekday);
    weekday_->setEnabled(e.weekday);
    month_end_->setEnabled(e.month_end);
    // A day the month lacks in some or all years: said at once, so that
    // nobody expects a task in a common year, or on a day no month has.
    const std::wstring note = ReservationDayNote(ReadForm());
    day_note_->setText(QString::fromStdWString(note));
    day_note_->setVisible(!note.empty());
    // The casts give the braced list one element type; the differing widget pointers would not let
    // the loop deduce it.
    for (QWidget* w : {static_cast<QWidget*>(start_), static_cast<QWidget*>(start_label_),
                       static_cast<QWidget*>(interval_), static_cast<QWidget*>(interval_label_),
                       static_cast<QWidget*>(unit_)})
        w->setEnabled(e.interval);
}

void CDlgReservation::accept()
{
    // The day of a date rule is checked before anything is stored: out of
    // range, the user is told the range and the dialog stays open on the
    // field. The fields of the other kinds are not looked at.
    day_->interpretText();
    if (ReservationDayRefused(ReadForm())) {
        ShowSystemMessageBox(L"",
                             L"1 から " + std::to_wstring(kReservationDayCheckMax) + L" までの整数を入力してください。",
                             MsgIcon::Warning, MsgButtons::Ok);
        // The refused number is selected so that typing replaces it; a hidden or greyed field
        // could not take the focus.
        if (day_->isEnabled() && day_->isVisible()) {
            day_->setFocus(Qt::OtherFocusReason);
            day_->selectAll();
        }
        return;
    }
    // Stored before the dialog ends, so that the rule is complete when exec returns to the caller.
    StoreReservationForm(ReadForm(), rule_);
    QDialog::accept();
}
