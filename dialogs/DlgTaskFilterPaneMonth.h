// The filter editor's pane for a month condition: the offset from this month and the length in months (DlgTaskFilterPaneSpan.h).
#pragma once

#include "dialogs/DlgTaskFilterPaneSpan.h"

class CDlgTaskFilterPaneMonth : public CDlgTaskFilterPaneSpan {
public:
    explicit CDlgTaskFilterPaneMonth(QWidget* parent = nullptr);
    void Load() override;

protected:
    void StoreControls() override;
};
