/*
 * Selects tasks of one priority, or all others when negated. The condition holds an index from 0
 * to 4, the file stores the priority's name, and the task carries a value from 2 down to -2, so
 * the index is converted before the comparison.
 */
#include "model/TaskFilterConditionPriority.h"

#include "model/FilterNames.h"
#include "model/XmlDom.h"

TaskFilterConditionPtr CTaskFilterConditionPriority::Create()
{
    return std::make_shared<CTaskFilterConditionPriority>();
}

void CTaskFilterConditionPriority::CopySettings(const CTaskFilterCondition& other)
{
    if (const auto* o = SameClass<CTaskFilterConditionPriority>(other)) {
        priority = o->priority;
        negate = o->negate;
    }
}

bool CTaskFilterConditionPriority::WriteAttributes(pugi::xml_node element) const
{
    SetXmlAttr(element, "p", GetPriorityName(priority));
    if (negate)
        SetNumberAttr(element, "n", 1);
    return true;
}

bool CTaskFilterConditionPriority::ReadAttributes(pugi::xml_node element)
{
    // These defaults stand for missing attributes; WriteAttributes leaves "n" out when negate is
    // off.
    priority = 2;
    negate = false;
    if (HasXmlAttr(element, "p"))
        priority = PriorityNameToIndex(GetXmlAttr(element, "p"));
    return ReadFlagAttr(element, "n", negate);
}

bool CTaskFilterConditionPriority::MatchSelf(const TaskMatchContext& context) const
{
    if (!context.task)
        return false;
    const TaskPriority p = context.task->priority;
    // The range checks come first, so only an index from 0 to 4 is converted; index 1, for
    // example, stands for value 1 and index 4 for -2. A value out of range counts as no match,
    // which passes when negated.
    bool result = p >= -2 && p <= 2 && priority >= 0 && priority <= 4 && p == PriorityFromIndex(priority);
    return negate ? !result : result;
}

void CTaskFilterConditionPriority::Describe(std::wstring& out) const
{
    out += L"タスク優先度が「";
    out += GetPriorityName(priority);
    out += L"」";
    AppendNegatedEnding(out, negate);
}
