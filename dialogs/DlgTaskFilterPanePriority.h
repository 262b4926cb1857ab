// The filter editor's pane for a priority condition: the priority and whether it is excluded (DlgTaskFilterPaneChoice.h).
#pragma once

#include "dialogs/DlgTaskFilterPaneChoice.h"

class CDlgTaskFilterPanePriority : public CDlgTaskFilterPaneChoice {
public:
    explicit CDlgTaskFilterPanePriority(QWidget* parent = nullptr);
    void Load() override;

protected:
    void StoreControls() override;
};
