// The filter editor's pane for a relative-day condition: the offset from today and the length in days (DlgTaskFilterPane.h).
#pragma once

#include "dialogs/DlgTaskFilterPane.h"

class QComboBox;

class CDlgTaskFilterPaneDate2 : public CDlgTaskFilterPane {
public:
    explicit CDlgTaskFilterPaneDate2(QWidget* parent = nullptr);
    void Load() override;

    QComboBox* OffsetList() const { return offset_; }
    QComboBox* LengthList() const { return length_; }

protected:
    void StoreControls() override;

private:
    QComboBox* offset_ = nullptr;
    QComboBox* length_ = nullptr;
};
