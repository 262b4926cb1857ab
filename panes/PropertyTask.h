// The task property: the pages of a task or folder. Before its pages hear
// of a task change or a new selection it brings the attachment tab's caption
// up to date with the first selected task's attachment count.
#pragma once

#include "panes/Property.h"

class CPropertyTask : public CProperty {
public:
    explicit CPropertyTask(CVornDoc* doc, QWidget* parent = nullptr);

    intptr_t OnAppMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;

    void OnDocChange(const DocChange& change) override;

protected:
    CPropPage* CreatePage(const property::PageSpec& spec) override;

private:
    void UpdateAttachmentCaption();
};
