// The filter editor's pane for a fixed date-range condition: two date
// pickers; storing an end before the begin stores the two swapped
// (DlgTaskFilterPane.h).
#pragma once

#include "dialogs/DlgTaskFilterPane.h"

class QDateEdit;

class CDlgTaskFilterPaneDate : public CDlgTaskFilterPane {
public:
    explicit CDlgTaskFilterPaneDate(QWidget* parent = nullptr);
    void Load() override;

    QDateEdit* BeginEdit() const { return begin_; }
    QDateEdit* EndEdit() const { return end_; }

protected:
    void StoreControls() override;

private:
    QDateEdit* begin_ = nullptr;
    QDateEdit* end_ = nullptr;
};
