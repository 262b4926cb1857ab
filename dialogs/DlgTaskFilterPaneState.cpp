/*
 * Edits a condition on a task's state by passing its state and negate fields to the choice base,
 * which is given the items and texts to show.
 */
#include "dialogs/DlgTaskFilterPaneState.h"

#include "model/FilterNames.h"
#include "model/TaskFilterConditionState.h"

namespace {

// Unlike the priority pane, this one starts negated: a new condition excludes state 0.
TaskFilterConditionPtr NewCondition()
{
    TaskFilterConditionPtr condition = CTaskFilterConditionState::Create();
    auto* c = static_cast<CTaskFilterConditionState*>(condition.get());
    c->state = 0;
    c->negate = true;
    return condition;
}

} // namespace

CDlgTaskFilterPaneState::CDlgTaskFilterPaneState(QWidget* parent)
    : CDlgTaskFilterPaneChoice(parent, NewCondition(), QStringLiteral("タスク状態"), QStringLiteral("タスクの状態が"),
                               filterpane::StateItems(), "state")
{
    setObjectName(QStringLiteral("DlgTaskFilterPaneState"));
    Load();
}

void CDlgTaskFilterPaneState::Load()
{
    const auto& c = static_cast<const CTaskFilterConditionState&>(*Condition());
    // Selection goes by the state's name, so GetStateName has to correspond to StateItems.
    LoadChoice(GetStateName(c.state), c.negate);
}

void CDlgTaskFilterPaneState::StoreControls()
{
    auto& c = static_cast<CTaskFilterConditionState&>(*Condition());
    StoreChoice(c.state, c.negate);
}
