#include "dialogs/DlgTaskFilterPaneMonth.h"

#include "model/TaskFilterConditionMonth.h"

#include <QComboBox>

namespace {

using filterpane::kValueBias;

TaskFilterConditionPtr NewCondition()
{
    TaskFilterConditionPtr condition = CTaskFilterConditionMonth::Create();
    auto* c = static_cast<CTaskFilterConditionMonth*>(condition.get());
    c->offset = 0;
    c->length = 1;
    return condition;
}

} // namespace

CDlgTaskFilterPaneMonth::CDlgTaskFilterPaneMonth(QWidget* parent)
    : CDlgTaskFilterPane(parent, NewCondition(), QStringLiteral("月範囲"))
{
    setObjectName(QStringLiteral("DlgTaskFilterPaneMonth"));
    offset_ = AddList(filterpane::MonthOffsetItems(), "offset");
    AddLabel(QStringLiteral("から"));
    length_ = AddList(filterpane::MonthLengthItems(), "length");
    Load();
}

void CDlgTaskFilterPaneMonth::Load()
{
    const auto& c = static_cast<const CTaskFilterConditionMonth&>(*Condition());
    Select(offset_, filterpane::IndexOfData(filterpane::MonthOffsetItems(), c.offset + kValueBias, kValueBias));
    Select(length_, filterpane::IndexOfData(filterpane::MonthLengthItems(), c.length + kValueBias, kValueBias));
}

void CDlgTaskFilterPaneMonth::StoreControls()
{
    auto& c = static_cast<CTaskFilterConditionMonth&>(*Condition());
    int32_t value = 0;
    if (ReadData(offset_, value))
        c.offset = value - kValueBias;
    if (ReadData(length_, value))
        c.length = value - kValueBias;
}
