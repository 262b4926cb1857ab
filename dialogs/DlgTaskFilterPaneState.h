// The filter editor's pane for a state condition: the state and whether it is excluded (DlgTaskFilterPaneChoice.h).
#pragma once

#include "dialogs/DlgTaskFilterPaneChoice.h"

class CDlgTaskFilterPaneState : public CDlgTaskFilterPaneChoice {
public:
    explicit CDlgTaskFilterPaneState(QWidget* parent = nullptr);
    void Load() override;

protected:
    void StoreControls() override;
};
