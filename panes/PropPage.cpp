#include "panes/PropPage.h"

#include "document/DocChange.h"
#include "panes/PaneMessages.h"

#include "document/VornDoc.h"
#include "foundation/app/AppMessages.h"
#include "model/Task.h"

#include <QApplication>

CPropPage::CPropPage(int dialogId, QSize templateSize, CVornDoc* doc, QWidget* parent)
    : QWidget(parent), dialog_id_(dialogId), template_size_(templateSize), doc_(doc)
{
    setObjectName(QStringLiteral("page%1").arg(dialogId));
    // The page takes the focus itself when its dialog asks for it, or on a
    // click; Tab goes to its controls instead (the page shows no focus).
    setFocusPolicy(Qt::ClickFocus);
    resize(templateSize);
}

intptr_t CPropPage::OnAppMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    (void)lParam;
    switch (message) {
    case UM_SELECTION_CHANGED: OnSelchangeTask(wParam); return 0;
    case UM_CURSOR_MOVED: OnCursorMoved(wParam); return 0;
    case UM_SETTINGS_CHANGED: OnSettingsChanged(); return 0;
    case UM_DOCUMENT_SAVED: OnDocumentSaved(); return 0;
    case UM_PAGE_SHOWN:
        visible_ = wParam != 0;
        // A stale page reloads whether it is being shown or hidden.
        if (stale_) {
            UpdatePage();
            stale_ = false;
        }
        return 0;
    case UM_PAGE_FOCUS: TakeFocus(); return 0;
    case UM_PAGE_HAS_FOCUS: {
        const QWidget* focus = QApplication::focusWidget();
        return focus != nullptr && (focus == this || isAncestorOf(focus)) ? 1 : 0;
    }
    default: return 0;
    }
}

void CPropPage::RefreshOrMarkStale()
{
    if (visible_)
        UpdatePage();
    else
        stale_ = true;
}

void CPropPage::TakeFocus()
{
    // As a dialog does: the first control that takes the focus by tab, else
    // the page itself.
    for (QWidget* w = nextInFocusChain(); w != nullptr && w != this; w = w->nextInFocusChain()) {
        if (isAncestorOf(w) && w->isEnabled() && w->isVisibleTo(this) && (w->focusPolicy() & Qt::TabFocus) != 0) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    setFocus(Qt::OtherFocusReason);
}

CTask* CPropPage::SelectedTask() const { return doc_ != nullptr ? doc_->GetSelectedTask() : nullptr; }

CTask* CPropPage::EditedTask() const
{
    return doc_ != nullptr && doc_->selection.size() == 1 ? doc_->selection.front() : nullptr;
}

CTask* CPropPage::BeginTaskEdit()
{
    CTask* task = EditedTask();
    if (task != nullptr)
        doc_->NoteTaskChange(task);
    return task;
}

void CPropPage::OnDocChange(const DocChange& change) { OnModifiedTask(change.sender); }

void CPropPage::FinishTaskEdit(CTask* task, intptr_t hint)
{
    if (doc_ == nullptr || task == nullptr)
        return;
    task->SetDirty();
    doc_->CommitTaskChange();
    UpdatePage();
    doc_->AddModifiedTask(task);
    const DocChangeKind kind = hint == 1 ? DocChangeKind::Comment : DocChangeKind::Tasks;
    AnnounceDocChange({kind, static_cast<const CPropPage*>(this), nullptr, task});
}
