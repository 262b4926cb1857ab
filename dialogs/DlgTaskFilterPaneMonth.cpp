/*
 * Edits a condition on a range of months: the span base owns the lists and the value conversion,
 * while this class supplies the month items and the condition fields they fill.
 */
#include "dialogs/DlgTaskFilterPaneMonth.h"

#include "model/TaskFilterConditionMonth.h"

namespace {

// Starts as the current month alone: offset 0, length 1.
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
    : CDlgTaskFilterPaneSpan(parent, NewCondition(), QStringLiteral("月範囲"), filterpane::MonthOffsetItems(),
                             filterpane::MonthLengthItems())
{
    setObjectName(QStringLiteral("DlgTaskFilterPaneMonth"));
    // Load needs the lists, which the base constructor has built by now.
    Load();
}

void CDlgTaskFilterPaneMonth::Load()
{
    const auto& c = static_cast<const CTaskFilterConditionMonth&>(*Condition());
    LoadSpan(c.offset, c.length);
}

void CDlgTaskFilterPaneMonth::StoreControls()
{
    auto& c = static_cast<CTaskFilterConditionMonth&>(*Condition());
    StoreSpan(c.offset, c.length);
}
