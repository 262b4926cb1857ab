/*
 * Selects tasks created or changed within a number of days, counted from the date of the
 * timestamp. which chooses between the two timestamps: zero reads ct, any other value mt.
 */
#include "model/TaskFilterConditionTimestamp.h"

#include "model/FilterDates.h"
#include "model/XmlDom.h"

TaskFilterConditionPtr CTaskFilterConditionTimestamp::Create()
{
    return std::make_shared<CTaskFilterConditionTimestamp>();
}

void CTaskFilterConditionTimestamp::CopySettings(const CTaskFilterCondition& other)
{
    if (const auto* o = SameClass<CTaskFilterConditionTimestamp>(other)) {
        which = o->which;
        days = o->days;
        negate = o->negate;
    }
}

bool CTaskFilterConditionTimestamp::WriteAttributes(pugi::xml_node element) const
{
    SetXmlAttr(element, "t", which != 0 ? L"M" : L"C");
    SetNumberAttr(element, "d", days);
    if (negate)
        SetNumberAttr(element, "n", 1);
    return true;
}

bool CTaskFilterConditionTimestamp::ReadAttributes(pugi::xml_node element)
{
    which = 0;
    days = 1;
    negate = false;
    if (HasXmlAttr(element, "t")) {
        std::wstring t = GetXmlAttr(element, "t");
        // Besides the "M" that WriteAttributes stores, a lower-case "m" and the first character of
        // the word Describe uses for the change date are accepted. Other text, or none, means the
        // creation date.
        which = (!t.empty() && (t[0] == L'M' || t[0] == L'm' || t[0] == L'更')) ? 1 : 0;
    }
    // If "d" does not convert, "n" is not read and negate stays false.
    return ReadXmlInt32(element, "d", days) && ReadFlagAttr(element, "n", negate);
}

bool CTaskFilterConditionTimestamp::MatchSelf(const TaskMatchContext& context) const
{
    if (!context.task || !context.calendar)
        return false;
    const DateValue& source = which != 0 ? context.task->mt : context.task->ct;
    bool result = false;
    if (source.IsValid()) {
        // Dropping the time of day makes whole calendar days count. A stamp of 10 May 15:00 with
        // days 1 gives the limit 11 May 00:00, so it passes on 10 May but no longer on 11 May.
        DateValue limit = source.DatePart() + static_cast<double>(days);
        result = context.calendar->GetToday() < limit;
    }
    // A task without a valid timestamp counts as no match, so it passes when negated.
    return negate ? !result : result;
}

void CTaskFilterConditionTimestamp::Describe(std::wstring& out) const
{
    out += L"タスク「";
    out += which != 0 ? L"更新日" : L"作成日";
    out += L"」が「";
    out += FormatWithinDays(days);
    out += L"」";
    AppendNegatedEnding(out, negate);
}
