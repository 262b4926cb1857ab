/*
 * Tests the first and last unit of a task's span against a window that moves with today. The
 * derived classes decide through UnitIndex what a unit is and through MaxLength how long the
 * window may be; the arithmetic, storage and sentence frame are shared here.
 */
#include "model/TaskFilterConditionRelativeRange.h"

#include "model/XmlDom.h"

#include <algorithm>
#include <typeinfo>

void CTaskFilterConditionRelativeRange::CopySettings(const CTaskFilterCondition& other)
{
    // Day and month conditions share this base, so a cast to it would accept either; comparing the
    // exact types keeps an offset in months from being copied as days.
    if (typeid(other) != typeid(*this))
        return;
    const auto& o = static_cast<const CTaskFilterConditionRelativeRange&>(other);
    offset = o.offset;
    length = o.length;
}

bool CTaskFilterConditionRelativeRange::WriteAttributes(pugi::xml_node element) const
{
    SetNumberAttr(element, "b", offset);
    SetNumberAttr(element, "l", length);
    return true;
}

bool CTaskFilterConditionRelativeRange::ReadAttributes(pugi::xml_node element)
{
    offset = 0;
    length = 1;
    bool ok = ReadXmlInt32(element, "b", offset) && ReadXmlInt32(element, "l", length);
    // The clamp runs even when reading failed, so length stays between 1 and MaxLength. For
    // months, a stored 20 becomes 12 and 0 becomes 1.
    length = std::clamp(length, 1, MaxLength());
    return ok;
}

bool CTaskFilterConditionRelativeRange::MatchSelf(const TaskMatchContext& context) const
{
    if (!context.task || !context.calendar)
        return false;
    DateValue first, last;
    if (!context.calendar->GetTaskSpan(context.task, first, last))
        return false;
    const int64_t start = UnitIndex(context.calendar->GetToday()) + offset;
    // stop is excluded. If today's index is 100, offset -2 and length 3 give start 98 and stop
    // 101, so units 98, 99 and 100 count.
    const int64_t stop = start + length;
    const int64_t a = UnitIndex(first);
    const int64_t b = UnitIndex(last);
    return (a >= start && a < stop) || (b >= start && b < stop);
}

void CTaskFilterConditionRelativeRange::Describe(std::wstring& out) const
{
    out += L"期間が「";
    out += FormatOffset(offset);
    out += L"」からの「";
    out += FormatCount(length);
    out += L"」に含まれる場合";
}
