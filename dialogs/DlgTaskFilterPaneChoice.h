// The shared part of the filter editor's state and priority panes: a label,
// a list of named values (item data = the value) and the list "である場合",
// "である場合を除く" (DlgTaskFilterPane.h).
#pragma once

#include "dialogs/DlgTaskFilterPane.h"

#include <string>

class QComboBox;

class CDlgTaskFilterPaneChoice : public CDlgTaskFilterPane {
public:
    QComboBox* ValueList() const { return value_; }
    QComboBox* NegateList() const { return negate_; }

protected:
    CDlgTaskFilterPaneChoice(QWidget* parent, TaskFilterConditionPtr condition, const QString& caption,
                             const QString& label, const std::vector<filterpane::Item>& values, const char* listName);

    // Selects the first value whose text begins with `valueName` (none when
    // none does or the name is empty) and the negate item.
    void LoadChoice(const std::wstring& valueName, bool negate);
    // The selected value and negate flag; a list without a selection leaves
    // its field as it was.
    void StoreChoice(int32_t& value, bool& negate) const;

private:
    std::vector<filterpane::Item> values_;
    QComboBox* value_ = nullptr;
    QComboBox* negate_ = nullptr;
};
