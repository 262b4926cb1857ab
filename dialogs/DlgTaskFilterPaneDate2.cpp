/*
 * Edits a condition on a range of days: the constructor hands a fresh condition and the day lists
 * to the span base, then Load and StoreControls carry offset and length between the two.
 */
#include "dialogs/DlgTaskFilterPaneDate2.h"

#include "model/TaskFilterConditionDate2.h"

namespace {

// Starts as today alone: offset 0, length 1.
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
    : CDlgTaskFilterPaneSpan(parent, NewCondition(), QStringLiteral("日範囲"), filterpane::DayOffsetItems(),
                             filterpane::DayLengthItems())
{
    setObjectName(QStringLiteral("DlgTaskFilterPaneDate2"));
    Load();
}

void CDlgTaskFilterPaneDate2::Load()
{
    // The cast is unchecked, so Condition() must hold the type NewCondition creates.
    const auto& c = static_cast<const CTaskFilterConditionDate2&>(*Condition());
    LoadSpan(c.offset, c.length);
}

void CDlgTaskFilterPaneDate2::StoreControls()
{
    auto& c = static_cast<CTaskFilterConditionDate2&>(*Condition());
    StoreSpan(c.offset, c.length);
}
