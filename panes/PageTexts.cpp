/*
 * Builds display strings from sizes, dates and ids; the size texts share one rounding and one
 * grouping step, so list and detail line agree.
 */
#include "panes/PageTexts.h"

#include "foundation/text/Numbers.h"

uint64_t RoundedUpKiB(uint64_t bytes)
{
    // Testing the remainder instead of adding 1023 first cannot overflow; 1024 bytes give 1, 1025
    // give 2, and 0 stays 0.
    return bytes / 1024 + (bytes % 1024 != 0 ? 1 : 0);
}

std::wstring GroupedNumber(uint64_t value)
{
    std::wstring text = std::to_wstring(value);
    InsertThousandsSeparators(text);
    return text;
}

std::wstring SizeColumnText(uint64_t bytes)
{
    return GroupedNumber(RoundedUpKiB(bytes)) + L" KB";
}

std::wstring SizeDetailText(uint64_t bytes)
{
    return GroupedNumber(RoundedUpKiB(bytes)) + L" KB (" + GroupedNumber(bytes) + L" バイト)";
}

std::wstring DateTimeDetailText(const DateValue& date)
{
    CivilDateTime c;
    // The conversion is tried only on a valid date, and its failure gives the same -1 text.
    if (!date.IsValid() || !date.GetCivil(c))
        return WFormat(L"%d年%d月%d日、%d:%02d:%02d", -1, -1, -1, -1, -1, -1);
    return WFormat(L"%d年%d月%d日、%d:%02d:%02d", c.year, c.month, c.day, c.hour, c.minute, c.second);
}

std::wstring IdentityDetailText(const GUID& id, const GUID& origin)
{
    if (origin == id || IsNullGuid(origin))
        return GuidToNewWString(id);
    return GuidToNewWString(id) + L" (" + GuidToNewWString(origin) + L")";
}
