#include "dialogs/DlgTaskFilterPaneState.h"

#include "model/FilterNames.h"
#include "model/TaskFilterConditionState.h"

#include <QComboBox>

namespace {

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
    : CDlgTaskFilterPane(parent, NewCondition(), QStringLiteral("タスク状態"))
{
    setObjectName(QStringLiteral("DlgTaskFilterPaneState"));
    AddLabel(QStringLiteral("タスクの状態が"));
    value_ = AddList(filterpane::StateItems(), "state");
    negate_ = AddList(filterpane::NegateItems(), "negate");
    Load();
}

void CDlgTaskFilterPaneState::Load()
{
    const auto& c = static_cast<const CTaskFilterConditionState&>(*Condition());
    // A value outside the list (or without a name) selects nothing.
    Select(value_, filterpane::IndexOfPrefix(filterpane::StateItems(), GetStateName(c.state)));
    Select(negate_, c.negate ? 1 : 0);
}

void CDlgTaskFilterPaneState::StoreControls()
{
    auto& c = static_cast<CTaskFilterConditionState&>(*Condition());
    ReadData(value_, c.state);
    if (negate_->currentIndex() >= 0)
        c.negate = negate_->currentIndex() != 0;
}
