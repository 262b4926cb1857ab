#include "dialogs/DlgTaskFilterPaneDate2.h"

#include "model/TaskFilterConditionDate2.h"

#include <QComboBox>

namespace {

using filterpane::kValueBias;

TaskFilterConditionPtr NewCondition()
{
    TaskFilterConditionPtr condition = CTaskFilterConditionDate2::Create();
    auto* c = static_cast<CTaskFilterConditionDate2*>(condition.get());
    c->offset = 0;
    c->length = 1;
    return condition;
}

} // namespace

CDlgTaskFilterPaneDate2::CDlgTaskFilterPaneDate2(QWidget* parent)
    : CDlgTaskFilterPane(parent, NewCondition(), QStringLiteral("日範囲"))
{
    setObjectName(QStringLiteral("DlgTaskFilterPaneDate2"));
    offset_ = AddList(filterpane::DayOffsetItems(), "offset");
    AddLabel(QStringLiteral("から"));
    length_ = AddList(filterpane::DayLengthItems(), "length");
    Load();
}

void CDlgTaskFilterPaneDate2::Load()
{
    const auto& c = static_cast<const CTaskFilterConditionDate2&>(*Condition());
    Select(offset_, filterpane::IndexOfData(filterpane::DayOffsetItems(), c.offset + kValueBias, kValueBias));
    Select(length_, filterpane::IndexOfData(filterpane::DayLengthItems(), c.length + kValueBias, kValueBias));
}

void CDlgTaskFilterPaneDate2::StoreControls()
{
    auto& c = static_cast<CTaskFilterConditionDate2&>(*Condition());
    int32_t value = 0;
    if (ReadData(offset_, value))
        c.offset = value - kValueBias;
    if (ReadData(length_, value))
        c.length = value - kValueBias;
}
