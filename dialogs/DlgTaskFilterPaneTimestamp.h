// The filter editor's pane for a created/updated-date condition: which
// timestamp, the period and whether it is excluded (DlgTaskFilterPane.h).
#pragma once

#include "dialogs/DlgTaskFilterPane.h"

class QComboBox;

class CDlgTaskFilterPaneTimestamp : public CDlgTaskFilterPane {
public:
    explicit CDlgTaskFilterPaneTimestamp(QWidget* parent = nullptr);
    void Load() override;

    QComboBox* WhichList() const { return which_; }
    QComboBox* PeriodList() const { return period_; }
    QComboBox* NegateList() const { return negate_; }

protected:
    void StoreControls() override;

private:
    QComboBox* which_ = nullptr;
    QComboBox* period_ = nullptr;
    QComboBox* negate_ = nullptr;
};
