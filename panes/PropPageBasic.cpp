/*
 * Shows one task's state, priority, progress values, name and comment, and writes what the user
 * changes back into that task. UpdatePage carries data from the task to the controls, with
 * updating_ set so that the signals this raises store nothing. StoreToTask carries it back and
 * writes only when something differs. Typing is collected in deferred_ as one burst, while a click
 * is noted and committed on the spot; a pending burst is committed before a click's change. shown_
 * links both directions: a store is refused when it is no longer the edited task.
 */
#include "panes/PropPageBasic.h"

#include "document/DocChange.h"
#include "panes/PaneMessages.h"
#include "panes/RichEditCtrl2.h"
#include "view/SharedFonts.h"
#include "view/ThemedEditBorder.h"

#include "document/VornDoc.h"
#include "foundation/app/AppFormat.h"
#include "foundation/app/AppMessages.h"
#include "foundation/app/ErrorBox.h"
#include "foundation/app/VornApp.h"
#include "foundation/settings/Profile.h"
#include "model/TaskParameter.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Shown by StoreToTask when the controls were loaded from another task than the one now edited;
// nothing is written then.
const wchar_t* const kStoreRefused =
    L"内部処理にエラーを検出しました\nデータ保護のためタスクの更新をキャンセルします(277)";
constexpr int kSplitterHeight = 4;
// The name's text stands this far in from its box's frame (the margin a
// document has by default).
constexpr int kNamePadding = 4;

// Follows links through the desktop and posts task searches to the frame.
class FramedLinkHost : public CommentLinkHost {
public:
    // Only the address travels in the message, so the request must stay alive until the frame has
    // handled it. Without a main window nothing is posted.
    void PostFind(FindRequest* request) override
    {
        if (AppMessageTarget* main = GetMainWindowTarget())
            main->PostAppMessage(UM_FIND, reinterpret_cast<uintptr_t>(request), 0);
    }
};

CProfile* Settings()
{
    // Null when there is no application object, so each caller tests the result and otherwise
    // keeps its default or skips the save.
    CVornApp* app = GetVornApp();
    return app != nullptr ? &app->GetProfile() : nullptr;
}

bool IsTextField(const QWidget* widget)
{
    return qobject_cast<const QLineEdit*>(widget) != nullptr || qobject_cast<const QTextEdit*>(widget) != nullptr;
}

void SetChecked(QCheckBox* check, bool on)
{
    // The page reacts to clicked, which setChecked does not emit, so loading a box cannot toggle
    // the task. The blocker keeps the toggled signal quiet as well.
    if (check->isChecked() != on) {
        const QSignalBlocker block(check);
        check->setChecked(on);
    }
}

} // namespace

// The order matters: the controls must exist before SetNameHeight and OnSettingsChanged touch
// them, and UpdatePage comes last because it fills every one of them.
CPropPageBasic::CPropPageBasic(CVornDoc* doc, QWidget* parent)
    : CPropPage(kDialogId, QSize(240, 320), doc, parent),
      deferred_(doc, static_cast<const CPropPage*>(this), basicpage::DiffersFrom),
      link_host_(std::make_unique<FramedLinkHost>())
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);

    // The state check boxes, the priority and the progress flag.
    auto* states = new QHBoxLayout();
    const int stateIds[3] = {1016, 1017, 1018};
    const char* stateTexts[3] = {"開始", "終了", "中止"};
    for (int i = 0; i < 3; ++i) {
        state_checks_[i] = new QCheckBox(QString::fromUtf8(stateTexts[i]), this);
        state_checks_[i]->setObjectName(QStringLiteral("check%1").arg(stateIds[i]));
        states->addWidget(state_checks_[i]);
        // The position in state_checks_ is the StateCheck value, here and in UpdatePage, so the
        // captions above must keep the enumeration's order.
        const auto check = static_cast<basicpage::StateCheck>(i);
        connect(state_checks_[i], &QCheckBox::clicked, this, [this, check]() { ToggleState(check); });
    }
    states->addStretch(1);
    layout->addLayout(states);

    auto* priorityRow = new QHBoxLayout();
    priorityRow->setSpacing(2);
    priority_label_ = new QLabel(QStringLiteral("優先度"), this);
    priority_label_->setObjectName(QStringLiteral("label1019"));
    priority_label_->setMinimumWidth(priority_label_->sizeHint().width());
    priorityRow->addWidget(priority_label_);
    // The radio buttons stand close together; the label keeps the page's
    // spacing from the first of them.
    priorityRow->addSpacing(layout->spacing());
    priority_group_ = new QButtonGroup(this);
    const char* priorityTexts[5] = {"緊急", "&A", "&B", "&C", "&D"};
    for (int i = 0; i < 5; ++i) {
        priorities_[i] = new QRadioButton(QString::fromUtf8(priorityTexts[i]), this);
        priorities_[i]->setObjectName(QStringLiteral("radio%1").arg(1020 + i));
        // The button's id is its index from 0 to 4. StoreToTask reads it back with checkedId and
        // turns it into a priority with PriorityOfIndex.
        priority_group_->addButton(priorities_[i], i);
        priorityRow->addWidget(priorities_[i]);
    }
    priorityRow->addStretch(1);
    connect(priority_group_, &QButtonGroup::idClicked, this, [this]() {
        if (!updating_)
            StoreToTask(kStorePriority);
    });
    layout->addLayout(priorityRow);

    auto* progressRow = new QHBoxLayout();
    progress_check_ = new QCheckBox(QStringLiteral("進捗"), this);
    progress_check_->setObjectName(QStringLiteral("check1025"));
    connect(progress_check_, &QCheckBox::clicked, this, [this]() { ToggleProgress(); });
    progressRow->addWidget(progress_check_);
    value_area_ = new QWidget(this);
    value_area_->setObjectName(QStringLiteral("valueArea"));
    value_area_->installEventFilter(this);
    auto* values = new QHBoxLayout(value_area_);
    values->setContentsMargins(2, 2, 2, 2);
    // The ids follow the order on screen, which is current, start, end. UpdatePage, ShowValueArea
    // and StoreToTask use the same order for their indexes.
    const int valueIds[3] = {1037, 1039, 1038};
    for (int i = 0; i < 3; ++i) {
        value_edits_[i] = new QLineEdit(value_area_);
        value_edits_[i]->setObjectName(QStringLiteral("edit%1").arg(valueIds[i]));
        value_edits_[i]->setAlignment(Qt::AlignRight);
        // textEdited comes only from the user's editing, not from setText, so a value filled in by
        // UpdatePage is not stored back.
        connect(value_edits_[i], &QLineEdit::textEdited, this, [this]() { StoreToTask(kStoreValues); });
        value_labels_[i] = new QLabel(value_area_);
        value_labels_[i]->setObjectName(QStringLiteral("value%1").arg(valueIds[i]));
        value_labels_[i]->setAlignment(Qt::AlignCenter);
        // A press on a caption has to reach value_area_, where eventFilter decides whether the
        // click switches the progress on.
        value_labels_[i]->setAttribute(Qt::WA_TransparentForMouseEvents);
        values->addWidget(value_edits_[i], 1);
        values->addWidget(value_labels_[i], 1);
        if (i < 2) {
            auto* gap = new QLabel(i == 0 ? QStringLiteral("/") : QStringLiteral("～"), value_area_);
            gap->setAttribute(Qt::WA_TransparentForMouseEvents);
            values->addWidget(gap);
        }
    }
    progressRow->addWidget(value_area_, 1);
    layout->addLayout(progressRow);

    // The name, the splitter and the comment.
    name_ = new CRichEditCtrl2(false, this);
    name_->setObjectName(QStringLiteral("name1002"));
    name_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    name_->link_marking = false;
    connect(name_, &QTextEdit::textChanged, this, [this]() { NameChanged(); });
    layout->addWidget(name_);
    splitter_ = new QWidget(this);
    splitter_->setObjectName(QStringLiteral("splitter"));
    splitter_->setFixedHeight(kSplitterHeight);
    splitter_->setCursor(Qt::SplitVCursor);
    // Moves without the button reach it too: they tell a drag whose release
    // went elsewhere.
    splitter_->setMouseTracking(true);
    splitter_->installEventFilter(this);
    layout->addWidget(splitter_);
    comment_ = new CRichEditCtrl2(true, this);
    comment_->setObjectName(QStringLiteral("comment1015"));
    comment_->on_link_click = [this](int start, int end) { OnLinkClick(start, end); };
    connect(comment_, &QTextEdit::textChanged, this, [this]() { CommentChanged(); });
    layout->addWidget(comment_, 1);
    // Both edits draw the style's edit frame.
    ThemedEditBorder::Attach(name_);
    ThemedEditBorder::Attach(comment_);

    int height = 20;
    if (const CProfile* settings = Settings())
        height = settings->Get(keys::PropertyBasicNameCY);
    // OnSettingsChanged below clamps the height again after setting the shared font, because the
    // limits depend on the height of the name's text.
    SetNameHeight(height);
    deferred_.Attach(this);
    OnSettingsChanged();
    UpdatePage();
}

CPropPageBasic::~CPropPageBasic()
{
    // A burst still typed is committed while the page is whole.
    deferred_.Commit();
    // A page destroyed in the middle of a drag still gives the mouse back and saves the height
    // reached.
    EndSplitterDrag();
    if (CProfile* settings = Settings())
        StoreCommentWordWrap(*settings, comment_->IsWordWrap());
}

// ---- messages -------------------------------------------------------------------

intptr_t CPropPageBasic::OnAppMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    switch (message) {
    case UM_PAGE_FOCUS:
        if (IsPageVisible())
            comment_->setFocus(Qt::OtherFocusReason);
        return 0;
    case UM_PAGE_HAS_FOCUS: return QApplication::focusWidget() == comment_ ? 1 : 0;
    default: return CPropPage::OnAppMessage(message, wParam, lParam);
    }
}

void CPropPageBasic::OnModifiedTask(const void* sender)
{
    // A notice this page sent itself is skipped, so that a store does not lead back into a reload
    // of the box being typed in.
    if (sender == SenderAddress())
        return;
    // A burst still pending is committed before the page shows what another
    // window changed: nothing noted stays without its commit.
    deferred_.Commit();
    RefreshOrMarkStale();
}

void CPropPageBasic::OnSelchangeTask(uintptr_t sender)
{
    if (sender == SenderId())
        return;
    // The burst belongs to the task shown until now, so it is committed before the page loads
    // another one.
    deferred_.Commit();
    if (EditedTask() == shown_)
        return;
    RefreshOrMarkStale();
}

void CPropPageBasic::OnSettingsChanged()
{
    // Changing a font can make the edits report a text change. With this flag set, NameChanged and
    // CommentChanged return before they store anything.
    reloading_settings_ = true;
    const QFont& font = fonts::GetSharedFonts().main;
    name_->setFont(font);
    comment_->setFont(font);
    name_->document()->setDefaultFont(font);
    comment_->document()->setDefaultFont(font);
    LoadLinkSettings();
    // The height is the same, but the new font can change both its limits and the number of whole
    // lines that fit.
    SetNameHeight(name_height_);
    reloading_settings_ = false;
}

void CPropPageBasic::LoadLinkSettings()
{
    if (const CProfile* settings = Settings())
        ApplyCommentLinkSettings(*settings, *comment_);
}

void CPropPageBasic::keyPressEvent(QKeyEvent* event)
{
    // These keys arrive here when the focused control leaves them unhandled. Enter stores all the
    // fields, not just one; Escape is swallowed so that it goes no further up the parents.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: StoreToTask(); return;
    case Qt::Key_Escape: return;
    default: CPropPage::keyPressEvent(event);
    }
}

void CPropPageBasic::focusInEvent(QFocusEvent* event)
{
    CPropPage::focusInEvent(event);
    comment_->setFocus(Qt::OtherFocusReason);
}

// ---- load -----------------------------------------------------------------------

void CPropPageBasic::UpdatePage()
{
    // Marking stays off until the comment is loaded and its caret is set; it is switched on again
    // just before MarkLinks.
    comment_->link_marking = false;
    updating_ = true;
    CVornDoc* doc = Document();
    CTask* task = EditedTask();
    // The former task has to be read before shown_ is overwritten. Comparing it with the new one
    // decides below whether a box may keep its text and caret.
    const CTask* const before = shown_;
    shown_ = task;
    const basicpage::Mode mode = doc != nullptr ? basicpage::TaskMode(*doc, task) : basicpage::kNoTask;
    const basicpage::Enabling enabling = basicpage::EnablingFor(mode);

    for (int i = 0; i < 3; ++i) {
        SetChecked(state_checks_[i], task != nullptr && basicpage::IsStateSet(*task, static_cast<basicpage::StateCheck>(i)));
        state_checks_[i]->setEnabled(enabling.state_checks);
    }
    SetChecked(progress_check_, task != nullptr && task->p);
    progress_check_->setEnabled(enabling.progress_check);

    // Without a task the third button, B, is checked, though disabled if the mode says so; a
    // folder gives -1, which matches no button and leaves all five clear.
    const int index = task == nullptr ? 2 : task->folder ? -1 : basicpage::PriorityIndex(task->priority);
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // while the buttons are set. Otherwise the old choice would stay checked for a folder.
    priority_group_->setExclusive(false);
    for (int i = 0; i < 5; ++i)
        priorities_[i]->setChecked(i == index);
    priority_group_->setExclusive(true);
    priority_label_->setEnabled(enabling.priority);
    for (QRadioButton* radio : priorities_)
        radio->setEnabled(enabling.priority);

    const double values[3] = {task ? task->deg : 0.0, task ? task->deg_min : 0.0, task ? task->deg_max : 100.0};
    // The same task's value shown again leaves its box as the user has it
    // when the box's text stands for that value: "1." typed before a save
    // stays "1.", caret and all, so that the next key makes "1.5".
    for (int i = 0; i < 3; ++i) {
        if (task != before || basicpage::ParseValueText(value_edits_[i]->text().toStdWString()) != values[i])
            value_edits_[i]->setText(QString::fromStdWString(VornApp::FormatDecimal(values[i])));
    }
    ShowValueArea(task, mode);

    ShowTextReadOnly(name_, !enabling.text_editable);
    ShowTextReadOnly(comment_, !enabling.text_editable);
    // The same task's name shown again (a notice from elsewhere, a save in
    // the middle of typing) leaves the box as the user has it: its caret and
    // selection stay where the next key goes.
    const QString name = task ? QString::fromStdWString(task->name) : QString();
    if (task != before || name_->toPlainText() != name)
        name_->setPlainText(name);
    // The memo likewise: the caret moved without a change of the text is
    // the user's, not the one last stored with the task.
    const bool commentKept = task != nullptr && task == before && CommentShows(*task);
    if (!commentKept) {
        LoadComment(task);
        if (task != nullptr) {
            QTextCursor cursor = comment_->textCursor();
            // characterCount includes the closing paragraph mark, so the last valid position is
            // one less. For "abc" the count is 4, and a stored caret of 10 becomes 3; an empty
            // comment gives 0.
            cursor.setPosition(std::clamp(task->comment_caret, 0, comment_->document()->characterCount() - 1));
            comment_->setTextCursor(cursor);
        }
    }
    comment_->link_marking = true;
    if (task != nullptr && !commentKept)
        comment_->MarkLinks(task->comment_scroll);
    comment_->viewport()->update();
    if (!commentKept) {
        // The record is renewed only together with the box's content; a kept comment keeps its
        // record too. It stays empty for plain text, so StoreToTask finds no match there. The
        // box's own text and RTF are read after loading, since they are what a later store is
        // compared with.
        loaded_rtf_ = {};
        if (task != nullptr && comment_->IsFormatted())
            loaded_rtf_ = {task, task->comment, task->comment_rtf, comment_->toPlainText(), comment_->GetRtf()};
    }
    updating_ = false;
}

bool CPropPageBasic::CommentShows(const CTask& task) const
{
    // The cheap tests come first, and the RTF is produced only for a formatted comment whose text
    // agrees. If the box writes other bytes than the task holds for the same text, the answer is
    // false and UpdatePage loads the comment again.
    if (comment_->IsFormatted() != task.has_comment_rtf || comment_->toPlainText().toStdWString() != task.comment)
        return false;
    return !task.has_comment_rtf || comment_->GetRtf() == task.comment_rtf;
}

void CPropPageBasic::ShowTextReadOnly(CRichEditCtrl2* edit, bool readOnly)
{
    edit->setReadOnly(readOnly);
    // A box that takes no typing shows on the page's own background, as a
    // read-only box does, not on that of a box to type into.
    QPalette look = edit->palette();
    look.setColor(QPalette::Base, palette().color(readOnly ? QPalette::Window : QPalette::Base));
    edit->setPalette(look);
}

// Call this only with updating_ set: clearing and filling the box emits textChanged, and
// CommentChanged would otherwise store the half-loaded text into the task.
void CPropPageBasic::LoadComment(const CTask* task)
{
    const std::wstring comment = task ? task->comment : std::wstring();
    const bool hasRtf = task != nullptr && task->has_comment_rtf;
    comment_->setUpdatesEnabled(false);
    if (!hasRtf) {
        comment_->clear();
        comment_->SetFormatted(false);
        comment_->setPlainText(QString::fromStdWString(comment));
    } else if (!task->comment_rtf.empty() || comment.empty()) {
        comment_->clear();
        comment_->SetFormatted(true);
        comment_->SetRtf(task->comment_rtf);
    } else {
        // The task is marked as formatted and has text but no RTF bytes. The text is loaded as
        // plain and the box is switched to formatted afterwards, so the comment does not come up
        // empty.
        comment_->setPlainText(QString::fromStdWString(comment));
        comment_->SetFormatted(true);
    }
    comment_->setUpdatesEnabled(true);
}

void CPropPageBasic::ShowValueArea(const CTask* task, basicpage::Mode mode)
{
    // The edits appear only for a task with its progress on and fully editable. In all other cases
    // the labels take their place, with figures if there are any and captions if not.
    const bool editsShown = task != nullptr && task->p && mode == basicpage::kEditable;
    for (QLineEdit* edit : value_edits_)
        edit->setVisible(editsShown);
    for (QLabel* label : value_labels_)
        label->setVisible(!editsShown);
    if (editsShown)
        return;
    const char* captions[3] = {"現在", "開始", "終了"};
    // These figures come from the document's GetTaskParameter, not from the task's own deg fields
    // that the edits show. The const_cast is there because that call takes a non-const task.
    const CTaskParameter* figures =
        task != nullptr && task->p && Document() != nullptr ? Document()->GetTaskParameter(const_cast<CTask*>(task))
                                                            : nullptr;
    QPalette grey = value_labels_[0]->palette();
    // The labels stay enabled and only borrow the disabled text colour.
    grey.setColor(QPalette::WindowText, grey.color(QPalette::Disabled, QPalette::WindowText));
    for (int i = 0; i < 3; ++i) {
        value_labels_[i]->setPalette(grey);
        if (figures == nullptr) {
            value_labels_[i]->setText(QString::fromUtf8(captions[i]));
            continue;
        }
        const double shown[3] = {figures->deg, figures->deg_min, figures->deg_max};
        value_labels_[i]->setText(QString::fromStdWString(VornApp::FormatDecimal1(shown[i])));
    }
}

// ---- store ----------------------------------------------------------------------

void CPropPageBasic::StoreToTask(int fields)
{
    // Loading the controls raises the same signals as typing, and those must not write a
    // half-filled page into the task.
    if (updating_)
        return;
    CVornDoc* doc = Document();
    CTask* task = EditedTask();
    if (doc == nullptr || task == nullptr)
        return;
    // The controls hold the values of shown_. Writing them into a different task would overwrite
    // it with foreign data, so the update is cancelled with a message.
    if (task != shown_) {
        ShowErrorBox(0, kStoreRefused);
        return;
    }
    // The rights hold when the change is applied, not only in the controls.
    const basicpage::Mode mode = basicpage::TaskMode(*doc, task);
    const basicpage::Enabling enabling = basicpage::EnablingFor(mode);
    if (mode == basicpage::kNoTask || mode == basicpage::kReadOnly) {
        // The controls may already show the rejected input, so they are filled again from the
        // task.
        UpdatePage();
        return;
    }

    // Each field is taken only where the task's mode lets the user edit it.
    basicpage::PageValues page;
    page.name = enabling.text_editable && (fields & kStoreName) ? name_->toPlainText().toStdWString() : task->name;
    if (enabling.text_editable && (fields & kStoreComment)) {
        const QString text = comment_->toPlainText();
        page.comment = text.toStdWString();
        page.formatted = comment_->IsFormatted();
        if (page.formatted)
            page.rtf = comment_->GetRtf();
        // Typed back to what was loaded: the task keeps the bytes it was
        // read with, not the box's way of writing the same text.
        if (page.formatted && loaded_rtf_.task == task && text == loaded_rtf_.box_text &&
            page.rtf == loaded_rtf_.box_rtf) {
            page.comment = loaded_rtf_.comment;
            page.rtf = loaded_rtf_.rtf;
        }
    } else {
        page.comment = task->comment;
        page.formatted = task->has_comment_rtf;
        page.rtf = task->comment_rtf;
    }
    // -1 means that the priority stays as it is. checkedId also returns -1 when no button is
    // checked, as for a folder, so both cases end the same way below.
    page.priority_index = enabling.priority && (fields & kStorePriority) ? priority_group_->checkedId() : -1;
    // Values are taken only while their edits can be in use, which is the condition ShowValueArea
    // applies. Otherwise the hidden edits are ignored and the task's numbers are copied, so they
    // cannot count as a difference.
    const bool valuesEditable = mode == basicpage::kEditable && task->p && (fields & kStoreValues);
    page.current = valuesEditable ? basicpage::ParseValueText(value_edits_[0]->text().toStdWString()) : task->deg;
    page.start = valuesEditable ? basicpage::ParseValueText(value_edits_[1]->text().toStdWString()) : task->deg_min;
    page.end = valuesEditable ? basicpage::ParseValueText(value_edits_[2]->text().toStdWString()) : task->deg_max;
    const basicpage::Differences differences = basicpage::Compare(page, *task);
    // Leaving here keeps an unchanged page from noting a change, marking the task dirty or sending
    // a notice.
    if (!differences.Any())
        return;
    const intptr_t hint = differences.Hint();

    // With no focus widget the casts in IsTextField give null, so isAncestorOf is not reached. A
    // text field outside this page does not defer the store either.
    const bool deferred = IsTextField(QApplication::focusWidget()) && isAncestorOf(QApplication::focusWidget());
    // Either way the change is noted before the first field of the task is written. Moving a write
    // above this would put it outside the noted change.
    if (deferred) {
        deferred_.Note(task, hint);
    } else {
        // A click ends any burst before it makes its own step.
        deferred_.Commit();
        doc->NoteTaskChange(task);
    }
    // Caret and scroll position are taken with any store, even one of the name alone. UpdatePage
    // uses them when it loads the comment again.
    task->comment_caret = comment_->textCursor().selectionStart();
    task->comment_scroll = comment_->verticalScrollBar()->value();
    task->name = page.name;
    task->comment = page.comment;
    task->has_comment_rtf = page.formatted;
    // For a plain comment the old RTF bytes stay in the task, but has_comment_rtf is false then,
    // and LoadComment and CommentShows ignore them.
    if (page.formatted)
        task->comment_rtf = page.rtf;
    if (page.priority_index >= 0)
        task->priority = basicpage::PriorityOfIndex(page.priority_index);
    task->deg = page.current;
    task->deg_min = page.start;
    task->deg_max = page.end;
    task->SetDirty();
    // A deferred store leaves both the commit and the notice out here; the task itself already
    // holds the new values.
    if (!deferred)
        doc->CommitTaskChange();
    doc->AddModifiedTask(task);
    if (!deferred) {
        const DocChangeKind kind = hint == 1 ? DocChangeKind::Comment : DocChangeKind::Tasks;
        // Receivers compare the sender as a bare address. The cast to CPropPage gives the same
        // address that deferred_ received in the constructor, whereas a pointer to another base
        // could differ.
        AnnounceDocChange({kind, static_cast<const CPropPage*>(this), nullptr, task});
    }
}

void CPropPageBasic::ToggleState(basicpage::StateCheck check)
{
    CVornDoc* doc = Document();
    CTask* task = EditedTask();
    if (doc == nullptr || task == nullptr)
        return;
    // The click has already flipped the box, so when the mode forbids the change UpdatePage sets
    // it back to the task's state.
    if (!basicpage::EnablingFor(basicpage::TaskMode(*doc, task)).state_checks) {
        UpdatePage();
        return;
    }
    // The burst is closed before the click is noted, so typing and click do not merge into one
    // change.
    deferred_.Commit();
    doc->NoteTaskChange(task);
    basicpage::ToggleState(*doc, *task, check);
    FinishTaskEdit(task, -1);
}

void CPropPageBasic::ToggleProgress()
{
    CVornDoc* doc = Document();
    CTask* task = EditedTask();
    if (doc == nullptr || task == nullptr)
        return;
    if (!basicpage::EnablingFor(basicpage::TaskMode(*doc, task)).progress_check) {
        UpdatePage();
        return;
    }
    deferred_.Commit();
    doc->NoteTaskChange(task);
    // The flag is flipped in the task instead of being read from the box, because a click on the
    // value area also comes here and leaves the box untouched.
    task->p = !task->p;
    FinishTaskEdit(task, -1);
}

void CPropPageBasic::NameChanged()
{
    // The box keeps no undo history of its own. This stands before the guard so that loaded text
    // leaves none behind either.
    name_->document()->clearUndoRedoStacks();
    if (updating_ || reloading_settings_)
        return;
    const QString text = name_->toPlainText();
    const QString stripped = QString::fromStdWString(basicpage::StripName(text.toStdWString()));
    if (stripped != text) {
        // Line breaks and tabs never reach the name; the caret stays at the end.
        const QSignalBlocker block(name_);
        // With signals blocked, replacing the text does not call NameChanged again; the store
        // below then runs once, with the stripped name.
        name_->setPlainText(stripped);
        name_->moveCursor(QTextCursor::End);
    }
    // The store compares with the task itself, so typing back to the loaded
    // text is stored as well; a burst that ends there records no step.
    StoreToTask(kStoreName);
}

void CPropPageBasic::CommentChanged()
{
    comment_->document()->clearUndoRedoStacks();
    if (updating_ || reloading_settings_)
        return;
    // The store reads the box before the links are marked again, so it takes the text as the
    // user's edit left it.
    StoreToTask(kStoreComment);
    comment_->MarkLinks(-1);
}

void CPropPageBasic::OnLinkClick(int start, int end)
{
    CommentLinkContext context;
    context.task_file = CommentLinkTaskFile(Document());
    context.help_folder = DefaultHelpFolder();
    // The request is a member rather than a local because only its address is handed on and it may
    // be read after this method has returned.
    context.find_request = &find_request_;
    FollowCommentLink(comment_->GetTextRange(start, end).toStdWString(), comment_->link_kinds, context, *link_host_);
}

// ---- name height and splitter ---------------------------------------------------

int CPropPageBasic::NameTextHeight() const
{
    // The height of one full-width character in the name's font; SetNameHeight passes it to the
    // clamp as the measure for the limits.
    return QFontMetrics(name_->font()).boundingRect(QStringLiteral("あ")).height();
}

void CPropPageBasic::SetNameHeight(int height)
{
    // Settings, font changes and the drag all pass through here, so name_height_ holds a clamped
    // value from then on, and that is also what gets saved.
    name_height_ = basicpage::ClampNameHeight(height, NameTextHeight());
    name_->setFixedHeight(name_height_);
    ApplyNameLines();
}

int CPropPageBasic::NameLineHeight() const
{
    // A line as the box lays it out in the name's font, with Japanese and
    // Latin letters on it.
    QTextDocument probe;
    probe.setDefaultFont(name_->document()->defaultFont());
    // Without the margin the probe's height is that of the line alone. It is rounded up, so 19.2
    // counts as 20 and a line is not taken for shorter than it is.
    probe.setDocumentMargin(0);
    probe.setPlainText(QStringLiteral("あAg"));
    return static_cast<int>(std::ceil(probe.size().height()));
}

void CPropPageBasic::ApplyNameLines()
{
    // The frame takes its width at the top and at the bottom: a height of 40 with a frame of 2
    // leaves 36 for padding and lines.
    const int textArea = name_height_ - 2 * name_->frameWidth();
    const basicpage::NameLines lines = basicpage::NameLinesFor(textArea, kNamePadding, NameLineHeight());
    // One line stays one line (scrolling sideways); more wrap at the width.
    // The pixels under the last whole line show no part of the next one.
    name_->setLineWrapMode(lines.wrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    name_->SetLinePadding(kNamePadding, lines.spare);
    name_lines_ = lines;
}

void CPropPageBasic::EndSplitterDrag()
{
    // drag_hold_ doubles as the sign that a drag is running. Several events and the destructor
    // call this, and only the first call after a press does anything.
    if (!drag_hold_)
        return;
    // Cleared before the mouse is released: should an ungrab event come back through eventFilter
    // meanwhile, the nested call returns at once. The height is saved here once, not at every
    // move.
    drag_hold_.reset();
    splitter_->releaseMouse();
    if (CProfile* settings = Settings())
        settings->Set(keys::PropertyBasicNameCY, name_height_);
}

bool CPropPageBasic::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == splitter_) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton)
                break;
            // Global coordinates are needed because the splitter moves along with the height it
            // sets, which would shift its local ones under the pointer.
            drag_start_y_ = mouse->globalPosition().toPoint().y();
            drag_start_height_ = name_height_;
            // The automatic save waits until the drag ends, however it ends.
            drag_hold_.emplace();
            return true;
        }
        case QEvent::MouseMove: {
            if (!drag_hold_)
                break;
            auto* mouse = static_cast<QMouseEvent*>(event);
            if ((mouse->buttons() & Qt::LeftButton) == 0) {
                // The button came up where the splitter did not see it.
                EndSplitterDrag();
                return true;
            }
            // The height is worked out from the start of the drag, not from the last move, so
            // clamping adds up no error. Pressed at y 300 with height 40, a pointer at 325 asks
            // for 40 + 325 - 300 = 65.
            SetNameHeight(drag_start_height_ + mouse->globalPosition().toPoint().y() - drag_start_y_);
            return true;
        }
        case QEvent::MouseButtonRelease: EndSplitterDrag(); return true;
        case QEvent::Hide:
        case QEvent::UngrabMouse:
        // These end the drag but are not consumed, so the normal handling still sees them.
        case QEvent::FocusOut: EndSplitterDrag(); break;
        default: break;
        }
    } else if (watched == value_area_) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            value_pressed_ = mouse->button() == Qt::LeftButton;
            value_press_point_ = mouse->position().toPoint();
            break;
        case QEvent::MouseMove:
            // A press counts as a click only while the pointer stays on the very same point; a
            // move of one pixel cancels it.
            if (value_pressed_ && mouse->position().toPoint() != value_press_point_)
                value_pressed_ = false;
            break;
        case QEvent::MouseButtonRelease:
            // The area can only switch the progress on. Once the box is checked, a click here
            // changes nothing, and switching it off is left to the box itself.
            if (value_pressed_ && value_area_->rect().contains(mouse->position().toPoint()) &&
                progress_check_->isEnabled() && !progress_check_->isChecked())
                ToggleProgress();
            value_pressed_ = false;
            break;
        default: break;
        }
    }
    return CPropPage::eventFilter(watched, event);
}
