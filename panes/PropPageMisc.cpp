/*
 * Shows and changes a task's flags, colour, holidays, dependency, access rights and recurring
 * rules. UpdatePage loads the controls in four parts, of which UpdateGeneral comes first because
 * it sets the rights the others use. An action takes its task from EditableTask, calls
 * NoteTaskChange before the first write, changes the task, marks it dirty and ends in Finish,
 * which commits, announces and reloads. Actions that open a dialog work on a copy and go on only
 * if the same task is still editable afterwards. The shown_ members hold what the controls last
 * displayed, so unchanged ones are not written again.
 */
#include "panes/PropPageMisc.h"

#include "document/DocChange.h"
#include "panes/MiscPageRules.h"
#include "panes/PageDialogs.h"
#include "panes/PaneMessages.h"
#include "panes/PropPageMiscReserveCtrl.h"
#include "panes/TaskColorEdit.h"
#include "view/ThemedEditBorder.h"

#include "document/VornDoc.h"
#include "foundation/app/AppMessages.h"
#include "foundation/app/SystemInfo.h"
#include "foundation/app/UiServices.h"
#include "foundation/app/VornApp.h"
#include "foundation/settings/Profile.h"
#include "foundation/text/Numbers.h"
#include "model/Calendar.h"
#include "model/ReservationRule.h"
#include "model/Task.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

constexpr QSize kTemplateSize(240, 520);
constexpr int kMinConditionWidth = 60;

// A check box whose state only the program sets: a click runs the page's
// handler, which stores the change and reloads the box.
class ProgramCheckBox : public QCheckBox {
public:
    // The third state is needed to show the value that is neither on nor off.
    ProgramCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) { setTristate(true); }

protected:
    // Left empty so that a click does not step the state; clicked is still emitted and runs the
    // handler.
    void nextCheckState() override {}
};

// Values other than the two named ones give the partly checked box.
Qt::CheckState BoxState(int state)
{
    return state == miscpage::kChecked ? Qt::Checked : state == miscpage::kUnchecked ? Qt::Unchecked
                                                                                       : Qt::PartiallyChecked;
}

// Writes the box only when its state changes.
void ShowBox(QCheckBox* box, int& shown, int state)
{
    // Compared with the remembered state, not with the widget. A box must therefore be set through
    // here alone, or shown and the box drift apart.
    if (shown == state)
        return;
    shown = state;
    const QSignalBlocker block(box);
    box->setCheckState(BoxState(state));
}

void SetText(QLineEdit* edit, const std::wstring& text)
{
    const QString q = QString::fromStdWString(text);
    if (edit->text() != q) {
        edit->setText(q);
        // Read from the start when the field is narrower than the text.
        edit->setCursorPosition(0);
    }
}

int TodoOf(const CTask& task)
{
    // Asked first, because an indeterminate value counts as false in a condition and would come
    // out as 0.
    if (boost::logic::indeterminate(task.todo))
        return 2;
    return task.todo ? 1 : 0;
}

void SetTodo(CTask& task, int state)
{
    if (state == 0)
        task.todo = false;
    else if (state == 1)
        task.todo = true;
    else
        task.todo = boost::logic::indeterminate;
}

// Null without an application object, so callers need a default of their own.
CProfile* Settings()
{
    CVornApp* app = GetVornApp();
    return app != nullptr ? &app->GetProfile() : nullptr;
}

QComboBox* MakeList(std::initializer_list<const wchar_t*> items, QWidget* parent)
{
    auto* list = new QComboBox(parent);
    for (const wchar_t* item : items)
        list->addItem(QString::fromWCharArray(item));
    return list;
}

} // namespace

CPropPageMisc::CPropPageMisc(CVornDoc* doc, QWidget* parent) : CPropPage(kDialogId, kTemplateSize, doc, parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);

    auto* boxes = new QGridLayout;
    todo_ = new ProgramCheckBox(QStringLiteral("ToDoリストに表示"), this);
    todo_->setObjectName(QStringLiteral("check1291"));
    bookmark_ = new ProgramCheckBox(QStringLiteral("ブックマーク"), this);
    bookmark_->setObjectName(QStringLiteral("check1292"));
    color_ = new ProgramCheckBox(QStringLiteral("色の変更..."), this);
    color_->setObjectName(QStringLiteral("check1294"));
    holiday_ = new ProgramCheckBox(QStringLiteral("休日設定..."), this);
    holiday_->setObjectName(QStringLiteral("check1293"));
    // One box a row: the pane may be narrower than the texts side by side.
    boxes->addWidget(todo_, 0, 0);
    boxes->addWidget(bookmark_, 1, 0);
    boxes->addWidget(color_, 2, 0);
    boxes->addWidget(holiday_, 3, 0);
    boxes->setVerticalSpacing(2);
    layout->addLayout(boxes);
    connect(todo_, &QCheckBox::clicked, this, [this]() { ToggleTodo(); });
    connect(bookmark_, &QCheckBox::clicked, this, [this]() { ToggleBookmark(); });
    connect(color_, &QCheckBox::clicked, this, [this]() { EditColor(); });
    connect(holiday_, &QCheckBox::clicked, this, [this]() { EditHolidays(); });

    auto* dependencyBox = new QGroupBox(QStringLiteral("依存関係"), this);
    auto* dependencyLayout = new QVBoxLayout(dependencyBox);
    // The position in the list is the number stored in relationship, so the entries must keep
    // their order.
    dependency_ = MakeList({L"未設定", L"上のタスクに依存", L"下のタスクに依存"}, dependencyBox);
    dependency_->setObjectName(QStringLiteral("combo1353"));
    dependency_->setEnabled(false);
    dependencyLayout->addWidget(dependency_);
    layout->addWidget(dependencyBox);
    // activated comes from the user's choice and not from setCurrentIndex, so loading the page
    // does not store anything. The other two lists rely on this too.
    connect(dependency_, &QComboBox::activated, this, [this](int index) { SetDependency(index); });

    auto* accessBox = new QGroupBox(QStringLiteral("権限"), this);
    auto* accessLayout = new QGridLayout(accessBox);
    // The position is the owner mode, 0 to 3, as UpdateGeneral and SetAccessMode use it.
    access_ = MakeList({L"未設定 (親フォルダの設定を継承)", L"制限なし", L"定期タスクの自動生成を制限", L"編集を制限"},
                       accessBox);
    access_->setObjectName(QStringLiteral("combo1321"));
    accessLayout->addWidget(access_, 0, 0, 1, 2);
    accessLayout->addWidget(new QLabel(QStringLiteral("許可するグループ名またはユーザ名"), accessBox), 1, 0, 1, 2);
    owner_text_ = new QTextEdit(accessBox);
    owner_text_->setObjectName(QStringLiteral("edit1252"));
    owner_text_->setReadOnly(true);
    // The fixed height, the missing scroll bar and the lines without wrapping make the text edit
    // look like a field of one line.
    owner_text_->setFixedHeight(24);
    owner_text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    owner_text_->setLineWrapMode(QTextEdit::NoWrap);
    ThemedEditBorder::Attach(owner_text_);
    owner_button_ = new QPushButton(QStringLiteral("..."), accessBox);
    owner_button_->setObjectName(QStringLiteral("button1250"));
    owner_button_->setFixedWidth(28);
    accessLayout->addWidget(owner_text_, 2, 0);
    accessLayout->addWidget(owner_button_, 2, 1);
    layout->addWidget(accessBox);
    connect(access_, &QComboBox::activated, this, [this](int index) { SetAccessMode(index); });
    connect(owner_button_, &QPushButton::clicked, this, [this]() { EditOwners(); });

    auto* ruleBox = new QGroupBox(QStringLiteral("定期タスク"), this);
    auto* ruleLayout = new QVBoxLayout(ruleBox);
    rules_ = new CPropPageMiscReserveCtrl(ruleBox);
    rules_->setObjectName(QStringLiteral("list1046"));
    rules_->setHeaderLabels({QStringLiteral("予約名"), QStringLiteral("条件")});
    rules_->header()->setStretchLastSection(true);
    // The header and four rows stay in view however small the page gets.
    const int rowHeight = rules_->fontMetrics().height() + 6;
    // With a font height of 14 a row counts 20 pixels, so four rows take 80, plus the header, the
    // frame on both sides and 2 to spare.
    rules_->setMinimumHeight(rules_->header()->sizeHint().height() + 4 * rowHeight + 2 * rules_->frameWidth() + 2);
    const CProfile* settings = Settings();
    // The width the user last left, which the destructor stores; 80 without settings.
    rules_->setColumnWidth(0, settings != nullptr ? settings->Get(keys::PropertyReserveNameCX) : 80);
    ruleLayout->addWidget(rules_, 1);
    auto* ruleButtons = new QHBoxLayout;
    add_ = new QPushButton(QStringLiteral("追加"), ruleBox);
    add_->setObjectName(QStringLiteral("button1254"));
    edit_ = new QPushButton(QStringLiteral("編集"), ruleBox);
    edit_->setObjectName(QStringLiteral("button1253"));
    delete_ = new QPushButton(QStringLiteral("削除"), ruleBox);
    delete_->setObjectName(QStringLiteral("button1255"));
    ruleButtons->addWidget(add_);
    ruleButtons->addWidget(edit_);
    ruleButtons->addWidget(delete_);
    ruleButtons->addStretch(1);
    ruleLayout->addLayout(ruleButtons);
    auto* limitRow = new QHBoxLayout;
    limitRow->addWidget(new QLabel(QStringLiteral("古いタスクの自動削除"), ruleBox));
    auto_delete_ = new QComboBox(ruleBox);
    auto_delete_->setObjectName(QStringLiteral("combo1354"));
    // Entries follow the order of kAutoDeleteLimits, since a choice is turned back into its limit
    // by its index.
    for (int32_t limit : miscpage::kAutoDeleteLimits)
        auto_delete_->addItem(QString::fromStdWString(miscpage::AutoDeleteLimitText(limit)));
    auto_delete_->setCurrentIndex(0);
    limitRow->addWidget(auto_delete_);
    limitRow->addStretch(1);
    ruleLayout->addLayout(limitRow);
    layout->addWidget(ruleBox, 1);
    connect(add_, &QPushButton::clicked, this, [this]() { AddRule(); });
    connect(edit_, &QPushButton::clicked, this, [this]() { EditRule(); });
    connect(delete_, &QPushButton::clicked, this, [this]() { DeleteRule(); });
    // A double click also arrives while the edit button is disabled, which is why EditRule checks
    // the rights itself.
    connect(rules_, &QTreeWidget::itemDoubleClicked, this, [this]() { EditRule(); });
    connect(rules_, &QTreeWidget::itemSelectionChanged, this, [this]() { UpdateRuleButtons(); });
    connect(auto_delete_, &QComboBox::activated, this, [this](int index) { SetAutoDeleteLimit(index); });

    auto* infoBox = new QGroupBox(QStringLiteral("情報"), this);
    auto* infoLayout = new QGridLayout(infoBox);
    const char* infoLabels[3] = {"作成日時:", "更新日時:", "識別番号:"};
    // Pointers to the members let one loop create the three fields, with label, field and id
    // matched by index.
    QLineEdit** infoEdits[3] = {&created_, &modified_, &id_};
    const int infoIds[3] = {1199, 1200, 1212};
    for (int i = 0; i < 3; ++i) {
        infoLayout->addWidget(new QLabel(QString::fromUtf8(infoLabels[i]), infoBox), i, 0);
        *infoEdits[i] = new QLineEdit(infoBox);
        (*infoEdits[i])->setObjectName(QStringLiteral("edit%1").arg(infoIds[i]));
        (*infoEdits[i])->setReadOnly(true);
        (*infoEdits[i])->setFrame(false);
        infoLayout->addWidget(*infoEdits[i], i, 1);
    }
    infoLayout->setColumnStretch(1, 1);
    layout->addWidget(infoBox);

    // Runs after the controls are built, because a child created later would not have its wheel
    // events forwarded.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);

    // The page is at least as tall as its controls need: the scroll host
    // then scrolls it, rather than the rule list being squeezed under its
    // buttons.
    resize(width(), std::max(height(), layout->minimumSize().height()));

    initialised_ = true;
    OnSettingsChanged();
    UpdatePage();
}

intptr_t CPropPageMisc::OnAppMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    // The base class goes first, so that the check below sees where the focus ended up.
    const intptr_t result = CPropPage::OnAppMessage(message, wParam, lParam);
    if (message == UM_PAGE_FOCUS)
        MoveFocusFromOwnerText();
    return result;
}

void CPropPageMisc::MoveFocusFromOwnerText()
{
    const QWidget* focus = QApplication::focusWidget();
    // The focus may also sit on a child inside the text edit, hence the second test. Elsewhere it
    // is left alone.
    if (focus == nullptr || (focus != owner_text_ && !owner_text_->isAncestorOf(focus)))
        return;
    rules_->setFocus(Qt::OtherFocusReason);
    // Back to the start, so that the first names are in view.
    QTextCursor cursor = owner_text_->textCursor();
    cursor.movePosition(QTextCursor::Start);
    owner_text_->setTextCursor(cursor);
}

bool CPropPageMisc::eventFilter(QObject* watched, QEvent* event)
{
    // Without this a wheel turn over a combo box would change its value, and so the task, while
    // the user means to scroll the page. isAncestorOf holds only within one window, so an open
    // drop-down list is not affected.
    if (event->type() == QEvent::Wheel && watched->isWidgetType() && isAncestorOf(static_cast<QWidget*>(watched))) {
        ForwardWheel(*static_cast<QWheelEvent*>(event));
        return true;
    }
    return CPropPage::eventFilter(watched, event);
}

void CPropPageMisc::ForwardWheel(const QWheelEvent& event)
{
    // As the page's own wheel: up the parents until one takes it.
    for (QWidget* w = parentWidget(); w != nullptr; w = w->parentWidget()) {
        // The position has to be in the receiver's coordinates, so a new event is built for each
        // parent in turn. The walk ends at the first one that accepts it or at the window.
        QWheelEvent copy(w->mapFromGlobal(event.globalPosition()), event.globalPosition(), event.pixelDelta(),
                         event.angleDelta(), event.buttons(), event.modifiers(), event.phase(), event.inverted(),
                         event.source());
        QCoreApplication::sendEvent(w, &copy);
        if (copy.isAccepted() || w->isWindow())
            return;
    }
}

CPropPageMisc::~CPropPageMisc()
{
    if (!initialised_)
        return;
    if (CProfile* settings = Settings())
        settings->Set(keys::PropertyReserveNameCX, rules_->columnWidth(0));
}

void CPropPageMisc::OnModifiedTask(const void* sender)
{
    (void)sender;
    // The sender is not looked at, so a change announced by this page is treated like one from
    // elsewhere.
    RefreshOrMarkStale();
}

void CPropPageMisc::OnSelchangeTask(uintptr_t sender)
{
    (void)sender;
    RefreshOrMarkStale();
}

void CPropPageMisc::OnSettingsChanged()
{
    QFont font(QStringLiteral("ＭＳ ゴシック"));
    font.setPointSize(12);
    owner_text_->setFont(font);
}

// ---- loading -----------------------------------------------------------------------------------

void CPropPageMisc::UpdatePage()
{
    CTask* task = EditedTask();
    // Has to be first: UpdateRules sets the rule buttons from rules_editable_, which is worked out
    // here for the new task.
    UpdateGeneral(task);
    UpdateRules(task);
    UpdateChecks(task);
    UpdateInfo(task);
}

void CPropPageMisc::UpdateGeneral(CTask* task)
{
    CVornDoc* doc = Document();
    bool editable = false;
    bool fileNode = false;
    folder_ = false;
    if (task == nullptr || doc == nullptr) {
        const QSignalBlocker block(access_);
        // Index -1 shows no entry. The controls are disabled by the common part below, as editable
        // stayed false.
        access_->setCurrentIndex(-1);
        owner_text_->clear();
    } else {
        editable = !doc->IsTaskReadOnly(task);
        folder_ = task->folder;
        fileNode = editable && doc->IsFileNode(task);
        const UserNameList& owners = task->owners;
        // Clearing puts the cursor at the start, where setPlainText keeps the current character
        // format. So the colour is set between the two calls.
        owner_text_->clear();
        // Names of the task's own are shown in the normal text colour, those taken over from above
        // in the disabled one.
        if (owners.owner_mode != kOwnerInherit) {
            owner_text_->setTextColor(palette().color(QPalette::Text));
            owner_text_->setPlainText(QString::fromStdWString(FormatPrivilegeCsv(owners)));
        } else if (const UserNameList* inherited = doc->GetOwnerList(task)) {
            owner_text_->setTextColor(palette().color(QPalette::Disabled, QPalette::Text));
            owner_text_->setPlainText(QString::fromStdWString(FormatPrivilegeCsv(*inherited)));
        }
        owner_text_->moveCursor(QTextCursor::Start);
        const QSignalBlocker block(access_);
        // A mode outside 0 to 3 shows no entry rather than a wrong one; the dependency is handled
        // alike for 0 to 2.
        access_->setCurrentIndex(owners.owner_mode >= 0 && owners.owner_mode <= 3 ? owners.owner_mode : -1);
        const QSignalBlocker blockDependency(dependency_);
        dependency_->setCurrentIndex(task->relationship >= 0 && task->relationship <= 2 ? task->relationship : -1);
    }
    // A dependency can be set on a folder that is not a file node. doc is read safely here because
    // folder_ is true only when a document was found above.
    dependency_->setEnabled(task != nullptr && folder_ && editable && !doc->IsFileNode(task));

    if (editable != editable_)
        update();
    editable_ = editable;
    // Rules belong to folders, so an editable plain task still has its rule controls switched off,
    // except for the add button.
    rules_editable_ = editable && folder_;
    access_->setEnabled(editable);
    // For a task that may not be changed, what was filled in above is taken out again: neither the
    // mode nor the names are shown.
    if (!editable) {
        const QSignalBlocker block(access_);
        access_->setCurrentIndex(-1);
        owner_text_->clear();
    }
    todo_->setEnabled(editable);
    bookmark_->setEnabled(editable);
    holiday_->setEnabled(editable);
    owner_button_->setEnabled(editable);
    color_->setEnabled(editable && !fileNode);
    // Adding on a task explains that rules belong to folders.
    add_->setEnabled(editable);
    auto_delete_->setEnabled(rules_editable_);
    UpdateRuleButtons();
}

void CPropPageMisc::UpdateRules(CTask* task)
{
    const int count = task != nullptr ? static_cast<int>(task->rules.size()) : 0;
    // The list is left alone when it was empty and stays empty. Otherwise it is rebuilt even at an
    // equal count, as the rules themselves may have changed.
    if (count == 0 && shown_rule_count_ == 0)
        return;
    shown_rule_count_ = count;
    rules_->setUpdatesEnabled(false);
    rules_->clear();
    for (int i = 0; i < count; ++i) {
        ReservationRule rule;
        // A row is added whatever the call returns, so the row number stays the rule's index, on
        // which EditRule and DeleteRule depend.
        task->GetReservationRule(i, rule);
        auto* item = new QTreeWidgetItem(rules_);
        item->setText(0, QString::fromStdWString(rule.name));
        item->setText(1, QString::fromStdWString(rule.Describe()));
    }
    // A reload leaves no rule selected, so editing and deleting stay disabled until the user picks
    // a row.
    rules_->clearSelection();
    rules_->setUpdatesEnabled(true);
    UpdateRuleButtons();
}

void CPropPageMisc::UpdateRuleButtons()
{
    const bool selected = rules_editable_ && SelectedRule() >= 0;
    edit_->setEnabled(selected);
    delete_->setEnabled(selected);
}

void CPropPageMisc::UpdateChecks(CTask* task)
{
    CVornDoc* doc = Document();
    if (task == nullptr || doc == nullptr) {
        ShowBox(todo_, shown_todo_, miscpage::kUnchecked);
        ShowBox(bookmark_, shown_bookmark_, miscpage::kUnchecked);
        ShowBox(holiday_, shown_holiday_, miscpage::kUnchecked);
        ShowBox(color_, shown_color_, miscpage::kUnchecked);
        if (shown_limit_ != 0) {
            shown_limit_ = 0;
            auto_delete_->setCurrentIndex(0);
        }
        return;
    }
    ShowBox(todo_, shown_todo_, miscpage::TodoBoxState(TodoOf(*task)));
    ShowBox(bookmark_, shown_bookmark_, task->bookmark ? miscpage::kChecked : miscpage::kUnchecked);
    // A task without a calendar of its own shows the partly checked box; unchecked is kept for the
    // page without a task.
    ShowBox(holiday_, shown_holiday_, task->calendar ? miscpage::kChecked : miscpage::kIndeterminate);
    const bool colourable = !doc->IsFileNode(task) && !doc->IsTaskReadOnly(task);
    // A colour counts as set when it has a bit above the low 24: 0x01000000 does, 0x00FFFFFF does
    // not. The box stays unchecked for a file node or a read-only task even if a colour is stored.
    const bool coloured = task->color >= 0x1000000u || task->bgcolor >= 0x1000000u;
    ShowBox(color_, shown_color_, colourable && coloured ? miscpage::kChecked : miscpage::kUnchecked);
    // shown_limit_ holds the task's value and not the list index, which is looked up from it.
    if (task->res_del_over_limit != shown_limit_) {
        shown_limit_ = task->res_del_over_limit;
        auto_delete_->setCurrentIndex(miscpage::AutoDeleteLimitIndex(shown_limit_));
    }
}

void CPropPageMisc::UpdateInfo(CTask* task)
{
    SetText(created_, task != nullptr ? miscpage::FormatInfoTime(task->ct) : std::wstring());
    SetText(modified_, task != nullptr ? miscpage::FormatInfoTime(task->mt) : std::wstring());
    SetText(id_, task != nullptr ? miscpage::FormatInfoId(task->id) : std::wstring());
}

// ---- actions -----------------------------------------------------------------------------------

CTask* CPropPageMisc::EditableTask() const
{
    CVornDoc* doc = Document();
    CTask* task = EditedTask();
    // Checked anew at each action, since the rights or the selection may have changed after the
    // controls were enabled.
    if (doc == nullptr || task == nullptr || doc->IsTaskReadOnly(task))
        return nullptr;
    return task;
}

void CPropPageMisc::Finish(bool fromPage)
{
    Document()->CommitTaskChange();
    // With fromPage the page is named as the sender; otherwise the sender is null and the change
    // belongs to no page. The reload below takes place in both cases, so the page does not depend
    // on hearing its own announcement.
    AnnounceTasksChanged(fromPage ? static_cast<const CPropPage*>(this) : nullptr);
    RefreshOrMarkStale();
}

void CPropPageMisc::ToggleTodo()
{
    CTask* task = EditableTask();
    if (task == nullptr)
        return;
    Document()->NoteTaskChange(task);
    // The next state follows from what the box last showed, as the click itself did not move it.
    // Whether the task is a file node has a say in the order of states.
    SetTodo(*task, miscpage::NextTodoState(shown_todo_, Document()->IsFileNode(task)));
    task->SetDirty();
    Finish(true);
}

void CPropPageMisc::ToggleBookmark()
{
    CTask* task = EditableTask();
    if (task == nullptr)
        return;
    Document()->NoteTaskChange(task);
    task->bookmark = !task->bookmark;
    task->SetDirty();
    Finish(true);
}

void CPropPageMisc::EditHolidays()
{
    CTask* task = EditableTask();
    if (task == nullptr)
        return;
    const int previous = shown_holiday_;
    // The box shows checked while the dialog is open. The previous state is put back if nothing is
    // stored; otherwise the reload in Finish sets it.
    ShowBox(holiday_, shown_holiday_, miscpage::kChecked);
    CCalendar calendar;
    if (task->calendar)
        calendar = *task->calendar;
    // The dialog gets the calendar itself to change, so the flag is read beforehand. The rules are
    // edited in a separate list, and the calendar still holds the old ones for the comparison.
    const int32_t inherit = calendar.GetInherit();
    std::vector<DayValue> rules = calendar.GetRules();
    const bool ok = GetPageDialogs().EditTaskHolidays(calendar, rules);
    // The dialog ran a modal loop: the task must still be the one to edit.
    // A calendar without rules goes whatever its inherit flag says: only the
    // rules, or the flag of a calendar that stays, are a change.
    const bool changed = !calendar.HasSameRules(rules) || (!rules.empty() && calendar.GetInherit() != inherit);
    // If there were no rules before and there are none after, a flipped inherit flag alone stores
    // nothing and leaves no undo step.
    if (!ok || EditableTask() != task || !changed) {
        ShowBox(holiday_, shown_holiday_, previous);
        return;
    }
    // The edited rules go into the copy first, because SetCalendar below takes the calendar as a
    // whole.
    calendar.SetRules(&rules);
    Document()->ResetTaskCache();
    Document()->NoteTaskChange(task);
    task->SetCalendar(&calendar);
    task->SetDirty();
    Finish(true);
}

void CPropPageMisc::EditColor()
{
    // The box shows the task's state, not the click.
    if (CVornDoc* doc = Document())
        EditSelectedTaskColor(*doc);
    // Reloaded whether or not a colour was chosen.
    RefreshOrMarkStale();
}

void CPropPageMisc::SetAccessMode(int mode)
{
    CTask* task = EditableTask();
    if (task == nullptr || mode < 0 || mode > 3)
        return;
    const UserNameList* user = Document()->GetCurrentUserNames();
    // A mode is applied together with the current user's name. Without a name the choice is
    // refused, and the reload puts the list back to the stored mode.
    if (user == nullptr || user->names.empty() || user->names.front() == nullptr || *user->names.front() == L'\0') {
        RefreshOrMarkStale();
        return;
    }
    const UserNameList changed = miscpage::ApplyAccessMode(task->owners, mode, *user);
    // The result is compared before anything is noted, so a choice that changes nothing adds no
    // undo step.
    if (!miscpage::OwnersDiffer(changed, task->owners))
        return;
    Document()->NoteTaskChange(task);
    task->owners = changed;
    task->SetDirty();
    Finish(false);
}

void CPropPageMisc::EditOwners()
{
    CTask* task = EditableTask();
    if (task == nullptr)
        return;
    UserNameList edited = task->owners;
    if (!GetPageDialogs().EditPrivileges(edited) || EditableTask() != task)
        return;
    // The dialog decides about the names alone; the mode stays the one the task has.
    edited.owner_mode = task->owners.owner_mode;
    const UserNameList* user = Document()->GetCurrentUserNames();
    // Without a current user an empty list stands in, so the names can still be edited.
    const UserNameList changed = miscpage::AfterPrivilegeEdit(edited, user != nullptr ? *user : UserNameList());
    if (!miscpage::OwnersDiffer(changed, task->owners))
        return;
    Document()->NoteTaskChange(task);
    task->owners = changed;
    task->SetDirty();
    Finish(false);
}

void CPropPageMisc::SetDependency(int relationship)
{
    CTask* task = EditableTask();
    // Choosing the entry that is already stored ends here too, without an undo step.
    if (task == nullptr || !task->folder || Document()->IsFileNode(task) || relationship < 0 || relationship > 2 ||
        relationship == task->relationship)
        return;
    Document()->NoteTaskChange(task);
    task->relationship = relationship;
    task->SetDirty();
    Finish(false);
}

int CPropPageMisc::SelectedRule() const
{
    const QList<QTreeWidgetItem*> selected = rules_->selectedItems();
    // The row number is also the index into the task's rules; -1 means that nothing is selected.
    return selected.isEmpty() ? -1 : rules_->indexOfTopLevelItem(selected.front());
}

void CPropPageMisc::AddRule()
{
    // EditedTask and not EditableTask, so that the hint about folders comes before the check of
    // the rights, which follows below.
    CTask* task = EditedTask();
    if (task == nullptr)
        return;
    if (!task->folder) {
        ShowSystemMessageBox(kProductName,
                             L"定期タスクの設定はフォルダに対して行います。\nフォルダを選択し追加ボタンを押してください。",
                             MsgIcon::Information, MsgButtons::Ok);
        return;
    }
    // The limit is checked before the dialog, so the user does not fill in a rule that cannot be
    // added.
    if (EditableTask() != task || static_cast<int>(task->rules.size()) >= kRuleLimit)
        return;
    ReservationRule rule;
    rule.id = NewRandomGuid();
    rule.name = L"新しい定期タスク";
    // Besides a cancelled dialog, a selection or rights that changed while it was open drop the
    // new rule.
    if (!GetPageDialogs().EditReservationRule(rule) || EditableTask() != task)
        return;
    CVornDoc* doc = Document();
    doc->NoteTaskChange(task);
    task->SetReservationRule(-1, rule);
    task->SetDirty();
    // Runs with the new rule already in place and before Finish commits the change.
    doc->Reservation0(task, false);
    Finish(false);
}

void CPropPageMisc::EditRule()
{
    const int index = SelectedRule();
    CTask* task = EditableTask();
    if (index < 0 || task == nullptr || !task->folder)
        return;
    ReservationRule rule;
    // Filled with the stored rule, so the dialog starts from its present values; a failed read
    // opens no dialog.
    if (!task->GetReservationRule(index, rule))
        return;
    // The task can still be the same and yet have fewer rules after the dialog, so the index is
    // checked against the list again.
    if (!GetPageDialogs().EditReservationRule(rule) || EditableTask() != task ||
        index >= static_cast<int>(task->rules.size()))
        return;
    CVornDoc* doc = Document();
    doc->NoteTaskChange(task);
    // The stored next date is dropped with each accepted edit, since it was worked out for the
    // conditions before it.
    rule.next = DateValue::Null();
    task->SetReservationRule(index, rule);
    task->SetDirty();
    doc->Reservation0(task, false);
    Finish(false);
}

void CPropPageMisc::DeleteRule()
{
    const int index = SelectedRule();
    CTask* task = EditableTask();
    if (index < 0 || task == nullptr || !task->folder)
        return;
    CVornDoc* doc = Document();
    doc->NoteTaskChange(task);
    if (!task->RemoveReservationRule(index)) {
        // Nothing was removed, so the noted change is withdrawn instead of being committed as an
        // empty undo step.
        doc->DiscardTaskChange();
        return;
    }
    task->SetDirty();
    Finish(false);
}

void CPropPageMisc::SetAutoDeleteLimit(int index)
{
    const int32_t limit = miscpage::AutoDeleteLimitAt(index);
    CTask* task = EditableTask();
    if (task == nullptr || !task->folder)
        return;
    // The explanation appears for a chosen limit other than 0, even if it equals the stored one;
    // the comparison comes after it.
    if (limit != 0)
        ShowSystemMessageBox(L"自動削除 - Vorn.5 Professional", miscpage::AutoDeleteExplanation(limit),
                             MsgIcon::Information, MsgButtons::Ok);
    if (limit == task->res_del_over_limit)
        return;
    Document()->NoteTaskChange(task);
    // At most 2000 reaches the task: a limit of 5000 would be stored as 2000, one of 100 as it is.
    task->res_del_over_limit = std::min(limit, 2000);
    task->SetDirty();
    Finish(false);
}
