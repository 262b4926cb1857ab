/*
 * Writes the export's range into the profile as text, the flag first and then both dates.
 */
#include "dialogs/ExcelRange.h"

#include "foundation/settings/Profile.h"
#include "foundation/text/Numbers.h"

#include <utility>

namespace excelrange {

void WriteAutoRange(CProfile& profile, bool automatic)
{
    profile.SetText(keys::ExportExcelAutoRange, automatic ? L"true" : L"false");
}

void WriteRange(CProfile& profile, bool automatic, DateValue begin, DateValue end)
{
    WriteAutoRange(profile, automatic);
    // Swaps the by-value copies, so the caller's dates stay untouched: 2024/05/10 to 2024/05/01 is
    // stored as 05/01 to 05/10.
    if (begin.IsValid() && end.IsValid() && begin > end)
        std::swap(begin, end);
    profile.Set(keys::ExportExcelBegin, DateText(begin));
    profile.Set(keys::ExportExcelEnd, DateText(end));
}

std::wstring DateText(const DateValue& date)
{
    return WFormat(L"%04d/%02d/%02d", date.GetYear(), date.GetMonth(), date.GetDay());
}

} // namespace excelrange
