/*
 * Keeps the count on the attachment tab in step with the document and picks the page classes for
 * the task table. Both message overrides refresh the caption and then pass the call on to the base
 * class, which the pages depend on to hear of the change.
 */
#include "panes/PropertyTask.h"

#include "panes/PaneMessages.h"
#include "panes/PropPageAttachment.h"
#include "panes/PropPageBasic.h"
#include "panes/PropPageDateTime.h"
#include "panes/PropPageDateTimeAct.h"
#include "panes/PropPageDateTimePlan.h"
#include "panes/PropPageDetails.h"

#include <QTabBar>

CPropertyTask::CPropertyTask(CVornDoc* doc, QWidget* parent) : CProperty(property::Kind::Task, doc, parent)
{
    setObjectName(QStringLiteral("PropertyTask"));
}

intptr_t CPropertyTask::OnAppMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (message == UM_SELECTION_CHANGED)
        UpdateAttachmentCaption();
    return CProperty::OnAppMessage(message, wParam, lParam);
}

void CPropertyTask::OnDocChange(const DocChange& change)
{
    UpdateAttachmentCaption();
    CProperty::OnDocChange(change);
}

void CPropertyTask::UpdateAttachmentCaption()
{
    // A negative tab means the current mask leaves the attachment page out, so there is nothing to
    // rename.
    const int tab = TabOfBit(property::kPageAttachment);
    if (tab < 0)
        return;
    const QString caption = QString::fromStdWString(property::AttachmentTabCaption(Document()));
    // Written only when it changes: the tab bar is not redrawn for nothing.
    if (Tabs()->tabText(tab) != caption)
        Tabs()->setTabText(tab, caption);
}

CPropPage* CPropertyTask::CreatePage(const property::PageSpec& spec)
{
    // The misc bit 0x8 is the one bit of the task table without a case and goes to the base class.
    // kPageFile cannot get a case here, since it has the same value 0x1 as kPageBasic.
    switch (spec.bit) {
    case property::kPageBasic: return new CPropPageBasic(Document());
    case property::kPageDateTime: return new CPropPageDateTime(Document());
    case property::kPagePlan: return new CPropPageDateTimePlan(Document());
    case property::kPageActual: return new CPropPageDateTimeAct(Document());
    case property::kPageDetails: return new CPropPageDetails(Document());
    case property::kPageAttachment: return new CPropPageAttachment(Document());
    default: return CProperty::CreatePage(spec);
    }
}
