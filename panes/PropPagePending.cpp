/*
 * Shows one greyed caption at the top of the page and hands both broadcasts, whoever sent them, to
 * the base's RefreshOrMarkStale.
 */
#include "panes/PropPagePending.h"

#include <QLabel>
#include <QVBoxLayout>

CPropPagePending::CPropPagePending(int dialogId, const QString& name, QSize templateSize, CVornDoc* doc,
                                   QWidget* parent)
    : CPropPage(dialogId, templateSize, doc, parent), label_(new QLabel(name, this))
{
    auto* layout = new QVBoxLayout(this);
    label_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Greys the label alone: CProperty::ShowTab passes over a disabled window when it counts tabs.
    label_->setEnabled(false);
    layout->addWidget(label_);
    layout->addStretch(1);
}

void CPropPagePending::OnModifiedTask(const void* sender)
{
    (void)sender;
    RefreshOrMarkStale();
}

void CPropPagePending::OnSelchangeTask(uintptr_t sender)
{
    (void)sender;
    RefreshOrMarkStale();
}

// Nothing to reload, as the caption is set once in the constructor.
void CPropPagePending::UpdatePage() {}
