#include "dialogs/DlgTaskFilterPanePriority.h"

#include "model/FilterNames.h"
#include "model/TaskFilterConditionPriority.h"

#include <QComboBox>

namespace {

TaskFilterConditionPtr NewCondition()
{
    TaskFilterConditionPtr condition = CTaskFilterConditionPriority::Create();
    auto* c = static_cast<CTaskFilterConditionPriority*>(condition.get());
    c->priority = 2;
    c->negate = false;
    return condition;
}

} // namespace

CDlgTaskFilterPanePriority::CDlgTaskFilterPanePriority(QWidget* parent)
    : CDlgTaskFilterPane(parent, NewCondition(), QStringLiteral("タスク優先度"))
{
    setObjectName(QStringLiteral("DlgTaskFilterPanePriority"));
    AddLabel(QStringLiteral("タスクの優先度が"));
    value_ = AddList(filterpane::PriorityItems(), "priority");
    negate_ = AddList(filterpane::NegateItems(), "negate");
    Load();
}

void CDlgTaskFilterPanePriority::Load()
{
    const auto& c = static_cast<const CTaskFilterConditionPriority&>(*Condition());
    // A value outside the list (or without a name) selects nothing.
    Select(value_, filterpane::IndexOfPrefix(filterpane::PriorityItems(), GetPriorityName(c.priority)));
    Select(negate_, c.negate ? 1 : 0);
}

void CDlgTaskFilterPanePriority::StoreControls()
{
    auto& c = static_cast<CTaskFilterConditionPriority&>(*Condition());
    ReadData(value_, c.priority);
    if (negate_->currentIndex() >= 0)
        c.negate = negate_->currentIndex() != 0;
}
