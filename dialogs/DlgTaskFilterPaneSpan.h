// The shared part of the filter editor's relative-day and month panes: an
// offset list and a length list, both with their value plus 1000 as item
// data, with "から" between them (DlgTaskFilterPane.h).
#pragma once

#include "dialogs/DlgTaskFilterPane.h"

class QComboBox;

class CDlgTaskFilterPaneSpan : public CDlgTaskFilterPane {
public:
    QComboBox* OffsetList() const { return offset_; }
    QComboBox* LengthList() const { return length_; }

protected:
    CDlgTaskFilterPaneSpan(QWidget* parent, TaskFilterConditionPtr condition, const QString& caption,
                           const std::vector<filterpane::Item>& offsets, const std::vector<filterpane::Item>& lengths);

    // Selects the items of the offset and the length (SelectComboByValue).
    void LoadSpan(int32_t offset, int32_t length);
    // The selected offset and length; a list without a selection leaves its
    // value as it was.
    void StoreSpan(int32_t& offset, int32_t& length) const;

private:
    QComboBox* offset_ = nullptr;
    QComboBox* length_ = nullptr;
};
