/*
 * Edits the holiday rules of a calendar through a form, a filtered list and a set of buttons.
 * Initialise, run by the first showEvent, copies the rules into work_; the handlers then change
 * work_ and call RefreshList, which rebuilds the list from the rows and their flags. The list
 * items lead back to rows by pointer, so a refresh has to follow an edit that removes rows. Edits
 * reach result_ only in OnSave, so cancelling leaves the loaded rules there.
 */
#include "dialogs/DlgDayValue.h"

#include "dialogs/DlgDayValueImport.h"
#include "dialogs/DlgDayValueList.h"
#include "document/VornDoc.h"
#include "foundation/text/Numbers.h"
#include "model/OpenFileInfo.h"
#include "panes/HelpTopics.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// A date without a civil form, such as a null one, becomes today, so the date fields get a usable
// value.
QDate ToQDate(const DateValue& date)
{
    CivilDateTime c;
    return date.GetCivil(c) ? QDate(c.year, c.month, c.day) : QDate::currentDate();
}

DateValue FromQDate(const QDate& date) { return DateValue::FromDate(date.year(), date.month(), date.day()); }

QString Q(const std::wstring& text) { return QString::fromStdWString(text); }

} // namespace

CDlgDayValue::CDlgDayValue(CVornDoc* doc, QWidget* parent) : QDialog(parent), doc_(doc)
{
    setObjectName(QStringLiteral("DlgDayValue"));
    setWindowTitle(QStringLiteral("休日設定"));
    // OnPresets opens the import dialog through this function and goes on only when it returns
    // true.
    import_runner_ = [](CDlgDayValueImport& dialog) { return dialog.exec() == QDialog::Accepted; };

    by_weekday_ = new QRadioButton(QStringLiteral("曜日で設定"), this);
    by_date_ = new QRadioButton(QStringLiteral("日付で設定"), this);
    auto* modes = new QButtonGroup(this);
    modes->addButton(by_weekday_, 0);
    modes->addButton(by_date_, 1);
    by_weekday_->setChecked(true);
    name_ = new QLineEdit(this);
    value_ = new QLineEdit(QStringLiteral("0.0"), this);
    weekday_ = new QComboBox(this);
    // Filled in week order, so the combo's index is the rule's week value, 0 to 6.
    for (int w = 0; w < 7; ++w)
        weekday_->addItem(Q(WeekdayRuleName(w)));
    weekday_label_ = new QLabel(QStringLiteral("曜日"), this);
    const QDate now = ToQDate(DateValue::Now());
    begin_ = new QDateEdit(now, this);
    begin_->setCalendarPopup(true);
    begin_->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    begin_label_ = new QLabel(QStringLiteral("開始"), this);
    end_ = new QDateEdit(now, this);
    end_->setCalendarPopup(true);
    end_->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    end_label_ = new QLabel(QStringLiteral("終了"), this);
    filter_ = new QComboBox(this);
    list_ = new CDlgDayValueList(this);
    QFont listFont(QStringLiteral("ＭＳ Ｐゴシック"));
    listFont.setPointSize(10);
    list_->setFont(listFont);
    use_system_ = new QCheckBox(QStringLiteral("システムの休日設定を併用"), this);

    // Button() finds the buttons by these ids, so they have to exist before the layout and the
    // connections below ask for them.
    const std::pair<int, const char*> buttonTexts[] = {
        {kAdd, "追加"},          {kDelete, "削除"},         {kMoveTop, "↑先頭に移動"},
        {kMoveUp, "↑上に移動"}, {kMoveDown, "↓下に移動"}, {kMoveBottom, "↓末尾に移動"},
        {kSortAll, "すべて整列"}, {kPresets, "プリセット読込..."}, {kSave, "保存"},
        {kCancel, "キャンセル"},  {kHelp, "ヘルプ"},
    };
    for (const auto& [id, text] : buttonTexts) {
        auto* button = new QPushButton(QString::fromUtf8(text), this);
        // No default button: Enter presses the button that has the focus,
        // and none elsewhere (keyPressEvent).
        button->setAutoDefault(false);
        button->setDefault(false);
        buttons_.emplace_back(id, button);
    }

    // Layout: the form and its buttons on top, the filter and the list, the
    // dialog's buttons at the bottom.
    auto* form = new QGridLayout;
    form->addWidget(by_weekday_, 0, 0);
    form->addWidget(by_date_, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("名前"), this), 1, 0);
    form->addWidget(name_, 1, 1, 1, 3);
    form->addWidget(new QLabel(QStringLiteral("値"), this), 2, 0);
    form->addWidget(value_, 2, 1);
    form->addWidget(weekday_label_, 3, 0);
    form->addWidget(weekday_, 3, 1);
    form->addWidget(begin_label_, 4, 0);
    form->addWidget(begin_, 4, 1);
    form->addWidget(end_label_, 4, 2);
    form->addWidget(end_, 4, 3);
    auto* edits = new QVBoxLayout;
    edits->addWidget(Button(kAdd));
    edits->addWidget(Button(kDelete));
    edits->addStretch();
    auto* top = new QHBoxLayout;
    top->addLayout(form, 1);
    top->addLayout(edits);

    auto* moves = new QVBoxLayout;
    for (int id : {kMoveTop, kMoveUp, kMoveDown, kMoveBottom, kSortAll})
        moves->addWidget(Button(id));
    moves->addStretch();
    auto* middle = new QHBoxLayout;
    middle->addWidget(list_, 1);
    middle->addLayout(moves);

    auto* filterRow = new QHBoxLayout;
    filterRow->addStretch();
    filterRow->addWidget(filter_);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Button(kPresets));
    bottom->addWidget(use_system_);
    bottom->addStretch();
    bottom->addWidget(Button(kSave));
    bottom->addWidget(Button(kCancel));
    bottom->addWidget(Button(kHelp));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(filterRow);
    layout->addLayout(middle, 1);
    layout->addLayout(bottom);
    resize(640, 520);

    // clicked does not fire on setChecked, so code that switches the mode itself has to call
    // OnMode, as Initialise does.
    connect(by_weekday_, &QRadioButton::clicked, this, [this] { OnMode(); });
    connect(by_date_, &QRadioButton::clicked, this, [this] { OnMode(); });
    connect(weekday_, &QComboBox::activated, this, [this](int) { OnWeekday(); });
    // Unlike the combo's activated, dateChanged also fires when code sets the date, which is why
    // both handlers check syncing_dates_.
    connect(begin_, &QDateEdit::dateChanged, this, [this](const QDate&) { OnBeginChanged(); });
    connect(end_, &QDateEdit::dateChanged, this, [this](const QDate&) { OnEndChanged(); });
    connect(filter_, &QComboBox::activated, this, [this](int index) { OnFilterChosen(index); });
    connect(Button(kAdd), &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(Button(kDelete), &QPushButton::clicked, this, [this] { OnDelete(); });
    for (int id : {kMoveTop, kMoveUp, kMoveDown, kMoveBottom})
        connect(Button(id), &QPushButton::clicked, this, [this, id] { OnMove(id); });
    connect(Button(kSortAll), &QPushButton::clicked, this, [this] { OnSortAll(); });
    connect(Button(kPresets), &QPushButton::clicked, this, [this] { OnPresets(); });
    connect(Button(kSave), &QPushButton::clicked, this, [this] { OnSave(); });
    connect(Button(kCancel), &QPushButton::clicked, this, &CDlgDayValue::reject);
    connect(Button(kHelp), &QPushButton::clicked, this, [] { ShowHelpContext(kHelpContext); });
    // Between refills, selecting an item only ever enables Delete.
    connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (!list_->selectedItems().isEmpty())
            Button(kDelete)->setEnabled(true);
    });
    // A drop in the list takes the same path as the move buttons: a visible index and the side of
    // that row.
    list_->SetMoveHandler([this](int target, bool after) { MoveSelectedRules(target, after); });
}

CDlgDayValue::~CDlgDayValue() = default;

QPushButton* CDlgDayValue::Button(int id) const
{
    for (const auto& [key, button] : buttons_)
        if (key == id)
            return button;
    return nullptr;
}

void CDlgDayValue::showEvent(QShowEvent* event)
{
    // Runs before the base class handles the event, so the dialog appears already filled. Setting
    // up here rather than in the constructor leaves the caller time to set the calendar and the
    // mode.
    Initialise();
    QDialog::showEvent(event);
}

void CDlgDayValue::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter on a button presses it; elsewhere it neither adds nor saves
        // nor closes.
        if (auto* button = qobject_cast<QPushButton*>(focusWidget()); button != nullptr && button->isEnabled())
            button->click();
        event->accept();
        return;
    case Qt::Key_Escape:
        Button(kCancel)->click();
        event->accept();
        return;
    default: QDialog::keyPressEvent(event);
    }
}

bool CDlgDayValue::IsDateMode() const { return by_date_->isChecked(); }

void CDlgDayValue::Initialise()
{
    // A dialog that is hidden and shown again gets another showEvent; loading twice would throw
    // away the edits.
    if (initialised_)
        return;
    initialised_ = true;
    use_system_->setVisible(task_mode_);
    // An explicitly given calendar comes first, then that of the document's current file; with
    // neither, the list starts empty.
    CCalendar* shown = calendar_;
    if (!shown && doc_)
        shown = doc_->GetFileInfo(doc_->current_file).calendar.get();
    const std::vector<DayValue> rules = shown ? shown->GetRules() : std::vector<DayValue>();
    // Gives result_ the unedited rules, which stay there unless OnSave replaces them.
    result_ = rules;
    // A task calendar without rules of its own starts with the system holidays ticked, as does one
    // that already inherits them.
    if (task_mode_ && calendar_ && (calendar_->GetInherit() == 1 || calendar_->GetRules().empty()))
        use_system_->setChecked(true);
    work_.Load(rules);
    work_.RebuildYearFilter();
    FillFilter();
    OnMode();
    RefreshList();
}

void CDlgDayValue::OnMode()
{
    const bool byDate = IsDateMode();
    // Either way a typed name is lost on a mode click: date mode starts with an empty name,
    // weekday mode with the name of the chosen day.
    if (byDate)
        name_->clear();
    else
        name_->setText(Q(WeekdayRuleName(weekday_->currentIndex())));
    begin_->setEnabled(byDate);
    begin_label_->setEnabled(byDate);
    end_->setEnabled(byDate);
    end_label_->setEnabled(byDate);
    weekday_->setEnabled(!byDate);
    weekday_label_->setEnabled(!byDate);
}

void CDlgDayValue::OnWeekday() { name_->setText(Q(WeekdayRuleName(weekday_->currentIndex()))); }

void CDlgDayValue::OnBeginChanged()
{
    if (syncing_dates_)
        return;
    syncing_dates_ = true;
    // The end follows the begin in both directions, so a range is entered begin first: choosing
    // 5/3 makes it 5/3 to 5/3, and the end is then moved to 5/5.
    end_->setDate(begin_->date());
    syncing_dates_ = false;
}

void CDlgDayValue::OnEndChanged()
{
    if (syncing_dates_)
        return;
    syncing_dates_ = true;
    // Keeps the range from running backwards: with 5/10 as the begin, choosing 5/3 as the end
    // moves the begin to 5/3 as well.
    if (end_->date() < begin_->date())
        begin_->setDate(end_->date());
    syncing_dates_ = false;
}

void CDlgDayValue::FillFilter()
{
    // Read before clear() empties the combo, so the choice can be restored among the new entries.
    std::wstring current = filter_->currentText().toStdWString();
    if (current.empty())
        current = kYearFilterAll;
    filter_->blockSignals(true);
    filter_->clear();
    for (const YearFilterEntry& entry : work_.FilterEntries())
        filter_->addItem(Q(entry.text));
    // findText answers -1 when the year is gone, which leaves the combo without a choice.
    filter_->setCurrentIndex(filter_->findText(Q(current)));
    filter_->blockSignals(false);
}

void CDlgDayValue::SelectFilterText(const std::wstring& text)
{
    // Changes the model and the combo together but, unlike ChooseFilter, keeps the flags, so rows
    // just added stay selected.
    work_.SetFilterText(text);
    filter_->blockSignals(true);
    filter_->setCurrentIndex(filter_->findText(Q(text)));
    filter_->blockSignals(false);
}

void CDlgDayValue::OnFilterChosen(int index)
{
    // Clears the flags too, so the refreshed list starts with nothing selected and Delete
    // disabled.
    work_.ChooseFilter(filter_->itemText(index).toStdWString());
    RefreshList();
}

void CDlgDayValue::RefreshList()
{
    list_->setUpdatesEnabled(false);
    // Selection and focus are restored from the flags in the rows, not from the old items, so an
    // edit must set the flags it wants to see before this runs.
    list_->clear();
    QTreeWidgetItem* focused = nullptr;
    bool flagged = false;
    for (const DayValueItem& shown : work_.VisibleItems()) {
        const DayValue& rule = shown.row->rule;
        QTreeWidgetItem* item = list_->AddRow(shown.row, {QString::number(shown.number), Q(rule.name),
                                                          Q(DayValueValueText(rule.value)),
                                                          Q(DayValueConditionText(rule))});
        if (shown.row->selected) {
            item->setSelected(true);
            list_->scrollToItem(item);
            flagged = true;
        }
        if (shown.row->focused) {
            focused = item;
            flagged = true;
        }
    }
    if (focused) {
        // NoUpdate moves the current item without touching the selection restored above.
        list_->selectionModel()->setCurrentIndex(list_->indexFromItem(focused), QItemSelectionModel::NoUpdate);
        list_->scrollToItem(focused);
    }
    list_->setUpdatesEnabled(true);
    // Set last, because selecting items during the refill can enable the button through
    // itemSelectionChanged.
    Button(kDelete)->setEnabled(flagged);
}

void CDlgDayValue::OnAdd()
{
    DayValue rule;
    rule.name = name_->text().toStdWString();
    rule.value = ParseReal(value_->text().toStdWString());
    if (IsDateMode()) {
        // The year filter and its entries test for exactly -1 to recognise a date rule.
        rule.week = -1;
        rule.begin = FromQDate(begin_->date());
        rule.end = FromQDate(end_->date());
    } else {
        rule.week = weekday_->currentIndex();
        rule.begin = DateValue::Null();
        rule.end = DateValue::Null();
    }
    const std::wstring before = work_.FilterText();
    work_.AddRule(rule);
    // Brings back the text the combo had. If AddRule fell back to すべて because 2024年 would hide a
    // new rule for 2025, the combo has to be moved there separately.
    FillFilter();
    if (work_.FilterText() != before)
        SelectFilterText(work_.FilterText());
    RefreshList();
}

void CDlgDayValue::OnDelete()
{
    // Collected first, since the items are the only link from the selection to the rows.
    std::vector<DayValueRow*> rows;
    for (QTreeWidgetItem* item : list_->selectedItems())
        rows.push_back(CDlgDayValueList::RowOf(item));
    work_.DeleteRows(rows);
    // Until this runs, the items of the deleted rows still refer to destroyed objects.
    RefreshList();
}

void CDlgDayValue::MoveSelectedRules(int target, bool after)
{
    // The target counts visible rows only. An index outside the list gives a null item, which the
    // callers rely on at both ends.
    QTreeWidgetItem* item = list_->topLevelItem(target);
    if (target < 0 || !item || item->isSelected() || item == list_->currentItem())
        return;
    std::vector<DayValueRow*> selected;
    for (int i = 0; i < list_->topLevelItemCount(); ++i)
        if (list_->topLevelItem(i)->isSelected())
            selected.push_back(CDlgDayValueList::RowOf(list_->topLevelItem(i)));
    DayValueRow* focused = CDlgDayValueList::RowOf(list_->currentItem());
    // Passing rows instead of indexes lets the move work under a filter: the block lands next to
    // the visible target, whatever hidden rows lie around it.
    if (work_.MoveSelectedRules(CDlgDayValueList::RowOf(item), after, selected, focused))
        RefreshList();
}

void CDlgDayValue::OnMove(int button)
{
    int first = -1;
    int last = -1;
    const int count = list_->topLevelItemCount();
    // Finds the outer edges of the selection, which need not be contiguous.
    for (int i = 0; i < count; ++i) {
        if (list_->topLevelItem(i)->isSelected()) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    switch (button) {
    case kMoveTop: MoveSelectedRules(0, false); break;
    case kMoveUp:
        // With rows 1 and 3 of 0 to 4 selected, the target is row 0 and the two become rows 0 and
        // 1, joined into one block.
        if (first > 0)
            MoveSelectedRules(first - 1, false);
        break;
    case kMoveDown:
        // With the same selection the target is row 4 and the block goes behind it. When the last
        // row is selected, the target lies past the end and nothing moves.
        if (last >= 0)
            MoveSelectedRules(last + 1, true);
        break;
    // In an empty list the target is -1, which MoveSelectedRules refuses.
    case kMoveBottom: MoveSelectedRules(count - 1, true); break;
    default: break;
    }
}

void CDlgDayValue::OnSortAll()
{
    if (work_.Size() == 0)
        return;
    work_.SortAll();
    RefreshList();
}

void CDlgDayValue::OnPresets()
{
    CDlgDayValueImport dialog(this);
    if (!import_runner_ || !import_runner_(dialog))
        return;
    // The chosen presets are read while the import dialog still exists. The filter goes back to
    // すべて so that the added rows are visible whatever their year.
    work_.ApplyPresets(dialog.Chosen());
    FillFilter();
    SelectFilterText(kYearFilterAll);
    RefreshList();
}

void CDlgDayValue::OnSave()
{
    // Takes every row, including those the filter hides, in list order.
    result_ = work_.Rules();
    // The calendar receives only the inherit flag here; the edited rules are left in result_.
    if (calendar_)
        calendar_->SetInherit(use_system_->isChecked() ? 1 : 0);
    accept();
}
