// The filter editor's pane for a month condition: the offset from this month and the length in months (DlgTaskFilterPane.h).
#pragma once

#include "dialogs/DlgTaskFilterPane.h"

class QComboBox;

class CDlgTaskFilterPaneMonth : public CDlgTaskFilterPane {
public:
    explicit CDlgTaskFilterPaneMonth(QWidget* parent = nullptr);
    void Load() override;

    QComboBox* OffsetList() const { return offset_; }
    QComboBox* LengthList() const { return length_; }

protected:
    void StoreControls() override;

private:
    QComboBox* offset_ = nullptr;
    QComboBox* length_ = nullptr;
};
