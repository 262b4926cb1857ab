/*
 * Edits a condition on a task's priority by passing its priority and negate fields to the choice
 * base, which is given the items and texts to show.
 */
#include "dialogs/DlgTaskFilterPanePriority.h"

#include "model/FilterNames.h"
#include "model/TaskFilterConditionPriority.h"

namespace {

// A new condition includes its priority rather than excluding it, as negate is false.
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
    : CDlgTaskFilterPaneChoice(parent, NewCondition(), QStringLiteral("タスク優先度"), QStringLiteral("タスクの優先度が"),
                               filterpane::PriorityItems(), "priority")
{
    setObjectName(QStringLiteral("DlgTaskFilterPanePriority"));
    Load();
}

void CDlgTaskFilterPanePriority::Load()
{
    const auto& c = static_cast<const CTaskFilterConditionPriority&>(*Condition());
    // Selection goes by the priority's name, not its number, so GetPriorityName has to correspond
    // to PriorityItems.
    LoadChoice(GetPriorityName(c.priority), c.negate);
}

void CDlgTaskFilterPanePriority::StoreControls()
{
    auto& c = static_cast<CTaskFilterConditionPriority&>(*Condition());
    StoreChoice(c.priority, c.negate);
}
