/*
 * Edits a condition on a task's created or updated date through three lists, which Load sets from
 * the condition and StoreControls reads back.
 */
#include "dialogs/DlgTaskFilterPaneTimestamp.h"

#include "model/TaskFilterConditionTimestamp.h"

#include <QComboBox>

namespace {

TaskFilterConditionPtr NewCondition()
{
    TaskFilterConditionPtr condition = CTaskFilterConditionTimestamp::Create();
    auto* c = static_cast<CTaskFilterConditionTimestamp*>(condition.get());
    c->which = 0;
    c->days = 1;
    c->negate = false;
    return condition;
}

} // namespace

CDlgTaskFilterPaneTimestamp::CDlgTaskFilterPaneTimestamp(QWidget* parent)
    : CDlgTaskFilterPane(parent, NewCondition(), QStringLiteral("タスク作成日・更新日"))
{
    setObjectName(QStringLiteral("DlgTaskFilterPaneTimestamp"));
    AddLabel(QStringLiteral("タスクの"));
    which_ = AddList(filterpane::TimestampItems(), "which");
    AddLabel(QStringLiteral("が"));
    period_ = AddList(filterpane::WithinDaysItems(), "period");
    negate_ = AddList(filterpane::NegateItems(), "negate");
    Load();
}

void CDlgTaskFilterPaneTimestamp::Load()
{
    const auto& c = static_cast<const CTaskFilterConditionTimestamp&>(*Condition());
    // Any non-zero value selects the second entry and is stored back as 1, so a which of 5 becomes
    // 1.
    Select(which_, c.which != 0 ? 1 : 0);
    // The 0 goes with StoreControls, which takes the period's item data as days directly, without
    // subtracting a bias as the span pane does.
    SelectComboByValue(period_, c.days, 0);
    Select(negate_, c.negate ? 1 : 0);
}

void CDlgTaskFilterPaneTimestamp::StoreControls()
{
    auto& c = static_cast<CTaskFilterConditionTimestamp&>(*Condition());
    // An index of -1 means no selection; the test keeps it from being stored as 1.
    if (which_->currentIndex() >= 0)
        c.which = which_->currentIndex() != 0 ? 1 : 0;
    ReadData(period_, c.days);
    if (negate_->currentIndex() >= 0)
        c.negate = negate_->currentIndex() != 0;
}
