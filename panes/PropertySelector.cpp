/*
 * Holds the property dialogs in one list and lets current_ decide which of them is on screen and
 * which one hears the messages. A selection broadcast runs through SelectForTask and
 * SelectProperty first, which may move current_, and is then handed to the dialog at the new
 * index. While no dialog has been added the index finds none, and messages are dropped.
 */
#include "panes/PropertySelector.h"

#include "panes/PaneMessages.h"
#include "panes/Property.h"
#include "panes/PropertyTabs.h"

#include <QResizeEvent>

CPropertySelector::CPropertySelector(CVornDoc* doc, int controlId, QWidget* parent)
    : QWidget(parent), doc_(doc), control_id_(controlId)
{
    setObjectName(QStringLiteral("Selector"));
    setGeometry(0, 0, 120, 120);
}

void CPropertySelector::AddProperty(CProperty* dialog)
{
    if (dialog == nullptr)
        return;
    dialog->setParent(this);
    dialog->Init();
    properties_.push_back(dialog);
    if (properties_.size() == 1) {
        // The list already holds the dialog here, so a resizeEvent caused by this call fits the
        // dialog as well.
        resize(dialog->size());
        dialog->move(0, 0);
        current_ = 0;
        dialog->show();
    } else {
        dialog->hide();
    }
}

CProperty* CPropertySelector::PropertyAt(int index) const
{
    return index >= 0 && index < PropertyCount() ? properties_[static_cast<size_t>(index)] : nullptr;
}

void CPropertySelector::SelectProperty(int index)
{
    if (index == current_)
        return;
    for (int i = 0; i < PropertyCount(); ++i) {
        CProperty* dialog = properties_[static_cast<size_t>(i)];
        if (i == index) {
            if (dialog->isEnabled())
                dialog->show();
        } else {
            dialog->hide();
        }
    }
    // An index outside the list hides every dialog, and PropertyAt then gives null for it.
    current_ = index;
}

void CPropertySelector::SelectForTask(uintptr_t sender)
{
    (void)sender;
    const int index = property::ChooseProperty(doc_);
    if (index >= 0)
        SelectProperty(index);
}

intptr_t CPropertySelector::OnAppMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (message < kFirstPaneBroadcast || message > kLastPaneBroadcast)
        return 0;
    // On a settings change the hidden dialogs are told too: the forwarding below reaches the
    // current one only, and the others would keep the tabs of the old mask.
    if (message == UM_SELECTION_CHANGED)
        SelectForTask(wParam);
    else if (message == UM_SETTINGS_CHANGED)
        for (CProperty* dialog : properties_)
            dialog->OnAppMessage(UM_PROPERTY_REBUILD, 0, 0);
    if (CProperty* current = PropertyAt(current_))
        current->OnAppMessage(message, wParam, lParam);
    return 0;
}

void CPropertySelector::OnDocChange(const DocChange& change)
{
    if (CProperty* current = PropertyAt(current_))
        current->OnDocChange(change);
}

void CPropertySelector::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    for (CProperty* dialog : properties_)
        dialog->setGeometry(0, 0, width(), height());
}
