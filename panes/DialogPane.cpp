/*
 * Docks one widget and relays messages and document changes to a separately held target, which
 * need not be that widget.
 */
#include "panes/DialogPane.h"

CDialogPane::CDialogPane(const QString& caption, QWidget* parent) : QDockWidget(caption, parent)
{
    setObjectName(caption);
}

void CDialogPane::SetDialog(QWidget* dialog, frame::AppWindow* target)
{
    if (dialog == nullptr)
        return;
    SetContent(dialog, target);
    shown_dialog_ = dialog;
    // Qt does not show a widget added to an already visible dock, so it is shown here.
    dialog->show();
}

void CDialogPane::SetContent(QWidget* content, frame::AppWindow* target)
{
    target_ = target;
    if (content == nullptr)
        return;
    // Read before docking, because the dock's layout may resize the content.
    const QSize size = content->size();
    setWidget(content);
    SetMinimumContentSize(size);
}

void CDialogPane::SetMinimumContentSize(QSize size)
{
    if (QWidget* content = widget())
        content->setMinimumSize(size);
}

intptr_t CDialogPane::OnAppMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    return target_ != nullptr ? target_->OnAppMessage(message, wParam, lParam) : 0;
}

void CDialogPane::OnDocChange(const DocChange& change)
{
    if (target_ != nullptr)
        target_->OnDocChange(change);
}
