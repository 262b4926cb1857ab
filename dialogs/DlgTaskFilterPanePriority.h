// The filter editor's pane for a priority condition: the priority and whether it is excluded (DlgTaskFilterPane.h).
#pragma once

#include "dialogs/DlgTaskFilterPane.h"

class QComboBox;

class CDlgTaskFilterPanePriority : public CDlgTaskFilterPane {
public:
    explicit CDlgTaskFilterPanePriority(QWidget* parent = nullptr);
    void Load() override;

    QComboBox* ValueList() const { return value_; }
    QComboBox* NegateList() const { return negate_; }

protected:
    void StoreControls() override;

private:
    QComboBox* value_ = nullptr;
    QComboBox* negate_ = nullptr;
};
