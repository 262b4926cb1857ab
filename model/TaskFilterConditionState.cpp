/*
 * Selects tasks by a state index, mostly by comparing it with the state the calendar works out for
 * the task. Index 4 is the exception and looks at the task's own dates and length. The file stores
 * the state's name, not the index.
 */
#include "model/TaskFilterConditionState.h"

#include "model/FilterNames.h"
#include "model/XmlDom.h"

TaskFilterConditionPtr CTaskFilterConditionState::Create() { return std::make_shared<CTaskFilterConditionState>(); }

void CTaskFilterConditionState::CopySettings(const CTaskFilterCondition& other)
{
    if (const auto* o = SameClass<CTaskFilterConditionState>(other)) {
        state = o->state;
        negate = o->negate;
    }
}

bool CTaskFilterConditionState::WriteAttributes(pugi::xml_node element) const
{
    SetXmlAttr(element, "s", GetStateName(state));
    if (negate)
        SetNumberAttr(element, "n", 1);
    return true;
}

bool CTaskFilterConditionState::ReadAttributes(pugi::xml_node element)
{
    state = 0;
    // A new condition has negate set, but reading must start from false because WriteAttributes
    // leaves "n" out when negate is off.
    negate = false;
    if (HasXmlAttr(element, "s"))
        state = StateNameToIndex(GetXmlAttr(element, "s"));
    return ReadFlagAttr(element, "n", negate);
}

bool CTaskFilterConditionState::MatchSelf(const TaskMatchContext& context) const
{
    // Without a task or calendar the answer is false even when negate is set.
    if (!context.task || !context.calendar)
        return false;
    CTask* task = context.task;
    const TaskState code = context.calendar->GetTaskStateWithWait(task);
    bool result = false;
    switch (state) {
    case 0:
        result = code == kTaskStateDone;
        break;
    case 1:
        // Three calendar states count as late, including two for tasks already started.
        result = code == kTaskStateStartedLate || code == kTaskStateStartedBehind || code == kTaskStateLate;
        break;
    case 2:
        result = code == kTaskStateStarted;
        break;
    case 3:
        result = code == kTaskStateStopped;
        break;
    case 4:
        // Begin, end and length must all be unset; one of them is enough to fail this test.
        result = !IsDateSet(task->begin) && !IsDateSet(task->end) && !task->len.IsValid();
        break;
    default:
        // An unknown index counts as a failed test, so the answer equals negate.
        return negate;
    }
    return negate ? !result : result;
}

void CTaskFilterConditionState::Describe(std::wstring& out) const
{
    out += L"タスク状態が「";
    out += GetStateName(state);
    out += L"」";
    AppendNegatedEnding(out, negate);
}
