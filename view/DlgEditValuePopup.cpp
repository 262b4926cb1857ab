/*
 * Runs one editing session at a time over a list cell. BeginEdit reads the column's settings,
 * remembers the task by reference, fills either the line edit or the combo box and takes the
 * focus. Keys and focus changes then reach eventFilter, which ends the session through Leave; that
 * calls CommitEdit, which writes the text back if it differs from the opening text. CloseEdit ends
 * the session without writing. open_ keeps a session from ending twice, pending_ says whether a
 * write-back is still due, and choices_ being empty or not decides which of the two editors
 * counts.
 */
#include "view/DlgEditValuePopup.h"

#include "document/DocChange.h"
#include "document/DocumentHost.h"
#include "document/VornDoc.h"
#include "foundation/app/AppMessages.h"
#include "foundation/app/VornApp.h"
#include "foundation/settings/Profile.h"
#include "view/CellEditValue.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

CDlgEditValuePopup::CDlgEditValuePopup(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("EditValuePopup"));
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("EditValueText"));
    edit_->setFrame(false);
    edit_->setAttribute(Qt::WA_InputMethodEnabled, true);
    edit_->installEventFilter(this);
    combo_ = new QComboBox(this);
    combo_->setObjectName(QStringLiteral("EditValueChoices"));
    combo_->setEditable(true);
    combo_->setInsertPolicy(QComboBox::NoInsert);
    combo_->setAttribute(Qt::WA_InputMethodEnabled, true);
    combo_->installEventFilter(this);
    // The line edit inside the combo box is an object of its own, so it needs the filter as well.
    if (combo_->lineEdit())
        combo_->lineEdit()->installEventFilter(this);
    combo_->hide();
    hide();
}

QWidget* CDlgEditValuePopup::ActiveEditor() const
{
    if (!choices_.empty())
        return combo_;
    return edit_;
}

bool CDlgEditValuePopup::GetColumnSetting(int dataColumn, std::wstring& defaultTemplate, std::wstring& list) const
{
    const CProfile* store = settings_;
    if (!store) {
        CVornApp* app = GetVornApp();
        if (!app) {
            defaultTemplate.clear();
            list.clear();
            return false;
        }
        store = &app->GetProfile();
    }
    return GetEditColumnSetting(*store, dataColumn, defaultTemplate, list);
}

void CDlgEditValuePopup::NotifyInplaceEdit(bool ended)
{
    if (AppMessageTarget* target = GetMainWindowTarget())
        target->SendAppMessage(UM_INPLACE_EDIT, ended ? 1 : 0, 0);
}

void CDlgEditValuePopup::BeginEdit(CTask* task, int displayColumn, int lastColumn, int dataColumn, const QRect& cell)
{
    // Each way out has to release the countdown again with true; CommitEdit and CloseEdit both do
    // so as their last step.
    GetDocumentHost()->ResetTimerForSave(false);

    std::wstring list;
    GetColumnSetting(dataColumn, default_template_, list);
    choices_ = GetEditChoices(list, default_template_);

    cell_rect_ = cell;
    drop_rect_ = cell;
    // bottom() is inclusive: a cell with top 40 and height 20 has bottom 59, so the drop area ends
    // at 259 and is 220 high.
    if (!choices_.empty())
        drop_rect_.setBottom(cell.bottom() + kDropHeight);
    // The task is kept as a reference, not as a pointer, because it may be gone by the time of the
    // write-back. Without a document or task the reference stays empty and CommitEdit writes
    // nothing.
    task_ref_ = doc_ && task ? doc_->GetTaskRef(task) : TaskRef{};
    display_column_ = displayColumn;
    last_column_ = lastColumn;
    data_column_ = dataColumn;
    open_ = true;
    pending_ = true;

    setFont(font_);
    edit_->setFont(font_);
    combo_->setFont(font_);

    NotifyInplaceEdit(false);

    // Kept for CommitEdit, which takes text equal to this as not edited.
    opening_text_ = doc_ ? GetEditOpeningText(*doc_, task, dataColumn, default_template_) : std::wstring();
    const QString opening = QString::fromStdWString(opening_text_);

    setGeometry(cell_rect_);
    if (!choices_.empty()) {
        combo_->clear();
        for (const std::wstring& choice : choices_)
            combo_->addItem(QString::fromStdWString(choice));
        // Set after the items are added, since the first item added to an empty combo box becomes
        // its current text.
        combo_->setEditText(opening);
        const int closedHeight = combo_->sizeHint().height();
        // The combo box keeps its natural height and is centred on the cell; the popup clips what
        // sticks out. With a cell 20 high and a combo box 24 high, y is (20 - 24) / 2 = -2.
        // Starting at -1 and being 2 wider pushes the left and right edges out of sight.
        combo_->setGeometry(-1, (cell_rect_.height() - closedHeight) / 2, cell_rect_.width() + 2, closedHeight);
        edit_->hide();
        combo_->show();
        show();
        raise();
        combo_->setFocus(Qt::OtherFocusReason);
    } else {
        edit_->setText(opening);
        if (!opening.isEmpty())
            edit_->selectAll();
        edit_->setGeometry(-1, 0, cell_rect_.width(), cell_rect_.height());
        combo_->hide();
        edit_->show();
        show();
        raise();
        edit_->setFocus(Qt::OtherFocusReason);
    }
}

std::wstring CDlgEditValuePopup::CurrentText() const
{
    if (!choices_.empty())
        return combo_->currentText().toStdWString();
    return edit_->text().toStdWString();
}

void CDlgEditValuePopup::CommitEdit()
{
    // Read before task_ref_ is cleared below; it also decides whether the focus goes back to the
    // list.
    const bool hadRef = !(task_ref_ == TaskRef{});
    if (pending_ && hadRef) {
        // Cleared before the document is touched, so a nested call cannot write the same text
        // twice.
        pending_ = false;
        const std::wstring text = CurrentText();
        if (text != opening_text_ && doc_) {
            CTask* task = doc_->FindTaskByGuid(task_ref_.file_id, task_ref_.task_id);
            // Rights are checked again here: the task or its file may have
            // become read-only while the editor was open.
            if (task && !doc_->IsColumnReadOnly(task, data_column_)) {
                // The change is noted before the task is altered, and each path below ends it with
                // either a discard or a commit.
                doc_->NoteTaskChange(task);
                // The template gets the text first. Only NotTaken passes it on to SetColumnText; a
                // result that is neither Taken nor NotTaken counts as no change.
                const TemplateResult result = ApplyEditTemplate(*task, default_template_, text);
                // The document takes no text the cell holds already (the task
                // may have changed since the editor opened): no step then.
                const bool changed =
                    result == TemplateResult::Taken ||
                    (result == TemplateResult::NotTaken && doc_->SetColumnText(data_column_, task, text));
                if (!changed) {
                    doc_->DiscardTaskChange();
                } else if (doc_->CommitTaskChange()) {
                    // After a successful commit the front undo entry names the tasks concerned, so
                    // the notice can carry them; otherwise a notice without tasks goes out.
                    AnnounceTasksChanged(nullptr, RecordedTasks(doc_->undo_list.front()));
                } else {
                    AnnounceTasksChanged();
                }
            }
        }
    }
    pending_ = false;
    if (hadRef) {
        task_ref_ = TaskRef{};
        if (QWidget* list = parentWidget())
            list->setFocus(Qt::OtherFocusReason);
    }
    GetDocumentHost()->ResetTimerForSave(true);
}

void CDlgEditValuePopup::Leave()
{
    if (!open_)
        return;
    // Closed before the write-back: writing back moves the focus and
    // broadcasts the change, and neither may close the editor a second time.
    open_ = false;
    CommitEdit();
    hide();
    NotifyInplaceEdit(true);
    if (QWidget* list = parentWidget())
        list->update();
}

void CDlgEditValuePopup::CloseEdit()
{
    if (open_) {
        open_ = false;
        // Nothing is written back: the task may have changed under the editor.
        pending_ = false;
        task_ref_ = TaskRef{};
        hide();
        NotifyInplaceEdit(true);
        if (QWidget* list = parentWidget()) {
            list->update();
            list->setFocus(Qt::OtherFocusReason);
        }
    }
    // Runs even when no editor was open, unlike Leave, which returns early then.
    GetDocumentHost()->ResetTimerForSave(true);
}

void CDlgEditValuePopup::SetEditFont(int tenthsOfPoint, const QString& face)
{
    QFont font(face);
    // 95 gives 9.5 points; zero or less leaves the font's default size.
    if (tenthsOfPoint > 0)
        font.setPointSizeF(tenthsOfPoint / 10.0);
    font_ = font;
    setFont(font_);
    edit_->setFont(font_);
    combo_->setFont(font_);
}

bool CDlgEditValuePopup::HandleEditKey(int key)
{
    switch (key) {
    case Qt::Key_Left:
        // Text that is selected, as it is right after opening on a filled cell, leaves the key to
        // the line edit. In column 0 the editor still closes, but no move is requested.
        if (edit_->cursorPosition() != 0 || edit_->hasSelectedText())
            return false;
        Leave();
        if (display_column_ != 0 && move_request_)
            move_request_(display_column_, false);
        return true;
    case Qt::Key_Right:
        // last_column_ is one past the final index: with 5, the editor in column 4 keeps the key
        // and stays open.
        if (edit_->cursorPosition() != edit_->text().size() || edit_->hasSelectedText()
            || display_column_ + 1 == last_column_)
            return false;
        Leave();
        if (move_request_)
            move_request_(display_column_, true);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        Leave();
        return true;
    default:
        return false;
    }
}

bool CDlgEditValuePopup::eventFilter(QObject* watched, QEvent* event)
{
    const bool inEditor = watched == edit_ || watched == combo_ || (combo_ && watched == combo_->lineEdit());
    if (!inEditor)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress && open_) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Only the plain text editor gives up its arrow keys; in the combo box they keep their
        // usual use.
        if (watched == edit_ && HandleEditKey(key->key()))
            return true;
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            Leave();
            return true;
        case Qt::Key_Escape:
            // With pending_ cleared, Leave skips the write but still returns the focus, hides the
            // editor and releases the countdown.
            pending_ = false;
            Leave();
            return true;
        default:
            break;
        }
    } else if (event->type() == QEvent::FocusOut && open_) {
        auto* focus = static_cast<QFocusEvent*>(event);
        // The drop-down's own list takes the focus while it is shown, and
        // the combo box hands it between itself and its line edit.
        if (focus->reason() == Qt::PopupFocusReason)
            return QWidget::eventFilter(watched, event);
        // This is already the widget receiving the focus. It is null when the focus leaves the
        // application, and that ends the session too.
        QWidget* now = QApplication::focusWidget();
        if (now && isAncestorOf(now))
            return QWidget::eventFilter(watched, event);
        Leave();
    }
    return QWidget::eventFilter(watched, event);
}
