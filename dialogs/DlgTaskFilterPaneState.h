// The filter editor's pane for a state condition: the state and whether it is excluded (DlgTaskFilterPane.h).
#pragma once

#include "dialogs/DlgTaskFilterPane.h"

class QComboBox;

class CDlgTaskFilterPaneState : public CDlgTaskFilterPane {
public:
    explicit CDlgTaskFilterPaneState(QWidget* parent = nullptr);
    void Load() override;

    QComboBox* ValueList() const { return value_; }
    QComboBox* NegateList() const { return negate_; }

protected:
    void StoreControls() override;

private:
    QComboBox* value_ = nullptr;
    QComboBox* negate_ = nullptr;
};
