// A property page whose controls come with its own class later: it holds the
// place of that page in its dialog (dialog id, caption, scroll host), shows
// the page's name and follows the base's rule for broadcasts (a hidden page
// only marks itself stale). It changes nothing.
#pragma once

#include "panes/PropPage.h"

class QLabel;

class CPropPagePending : public CPropPage {
public:
    CPropPagePending(int dialogId, const QString& name, QSize templateSize, CVornDoc* doc, QWidget* parent = nullptr);

protected:
    void OnModifiedTask(const void* sender) override;
    void OnSelchangeTask(uintptr_t sender) override;
    void UpdatePage() override;

private:
    QLabel* label_;
};
