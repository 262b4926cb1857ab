// The filter editor's pane for a relative-day condition: the offset from today and the length in days (DlgTaskFilterPaneSpan.h).
#pragma once

#include "dialogs/DlgTaskFilterPaneSpan.h"

class CDlgTaskFilterPaneDate2 : public CDlgTaskFilterPaneSpan {
public:
    explicit CDlgTaskFilterPaneDate2(QWidget* parent = nullptr);
    void Load() override;

protected:
    void StoreControls() override;
};
