/*
 * Selects tasks whose span overlaps a fixed range of dates. The calendar supplies the first and
 * last date of the task, and both ends of the range count as inside.
 */
#include "model/TaskFilterConditionDate.h"

#include "model/FilterDates.h"
#include "model/XmlDom.h"

namespace {

// a <= b: both valid and a earlier or within half a second, or both null.
bool SpanLessEqual(const DateValue& a, const DateValue& b)
{
    if (a.IsValid() && b.IsValid())
        return a < b || a == b;
    return a.IsNull() && b.IsNull();
}

} // namespace

CTaskFilterConditionDate::CTaskFilterConditionDate() { SetRangeToCurrentYear(begin, end); }

TaskFilterConditionPtr CTaskFilterConditionDate::Create() { return std::make_shared<CTaskFilterConditionDate>(); }

void CTaskFilterConditionDate::CopySettings(const CTaskFilterCondition& other)
{
    if (const auto* o = SameClass<CTaskFilterConditionDate>(other)) {
        begin = o->begin;
        end = o->end;
    }
}

bool CTaskFilterConditionDate::WriteAttributes(pugi::xml_node element) const
{
    SetXmlAttr(element, "b", FormatDateText(begin));
    SetXmlAttr(element, "e", FormatDateText(end));
    return true;
}

bool CTaskFilterConditionDate::ReadAttributes(pugi::xml_node element)
{
    // A missing attribute gives a null bound and replaces the range set by the constructor.
    begin = HasXmlAttr(element, "b") ? ParseDateText(GetXmlAttr(element, "b")) : DateValue::Null();
    end = HasXmlAttr(element, "e") ? ParseDateText(GetXmlAttr(element, "e")) : DateValue::Null();
    return true;
}

bool CTaskFilterConditionDate::MatchSelf(const TaskMatchContext& context) const
{
    if (!context.task || !context.calendar)
        return false;
    DateValue first, last;
    if (!context.calendar->GetTaskSpan(context.task, first, last))
        return false;
    // Two spans overlap when each begins no later than the other ends. For a range of 1 to 30
    // April, a task from 28 March to 2 April passes: 1 April <= 2 April and 28 March <= 30 April.
    // A null bound is not open-ended; it is met only by a null date.
    return SpanLessEqual(begin, last) && SpanLessEqual(first, end);
}

void CTaskFilterConditionDate::Describe(std::wstring& out) const
{
    out += L"期間が「";
    out += FormatFilterDate(begin);
    out += L"」から「";
    out += FormatFilterDate(end);
    out += L"」に含まれる場合";
}
