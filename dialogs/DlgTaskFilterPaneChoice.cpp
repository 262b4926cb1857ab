#include "dialogs/DlgTaskFilterPaneChoice.h"

#include <QComboBox>

CDlgTaskFilterPaneChoice::CDlgTaskFilterPaneChoice(QWidget* parent, TaskFilterConditionPtr condition,
                                                   const QString& caption, const QString& label,
                                                   const std::vector<filterpane::Item>& values, const char* listName)
    : CDlgTaskFilterPane(parent, std::move(condition), caption), values_(values)
{
    AddLabel(label);
    value_ = AddList(values_, listName);
    negate_ = AddList(filterpane::NegateItems(), "negate");
}

void CDlgTaskFilterPaneChoice::LoadChoice(const std::wstring& valueName, bool negate)
{
    // A value outside the list (or without a name) selects nothing.
    Select(value_, filterpane::IndexOfPrefix(values_, valueName));
    Select(negate_, negate ? 1 : 0);
}

void CDlgTaskFilterPaneChoice::StoreChoice(int32_t& value, bool& negate) const
{
    ReadData(value_, value);
    if (negate_->currentIndex() >= 0)
        negate = negate_->currentIndex() != 0;
}
