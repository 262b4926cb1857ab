// The date range of the spreadsheet export as its file dialog hands it to the
// export: the settings section [Export.Excel] with "AutoRange" ("true" or
// "false"), "Begin" and "End" ("%04d/%02d/%02d"). Widget-free.
#pragma once

#include "foundation/base/DateValue.h"

#include <string>

class CProfile;

namespace excelrange {

// "AutoRange" as "true" or "false" (the store becomes modified).
void WriteAutoRange(CProfile& profile, bool automatic);
// What the dialog stores on OK: the flag, then the two dates, swapped when
// both are valid and the begin lies after the end.
void WriteRange(CProfile& profile, bool automatic, DateValue begin, DateValue end);
// "%04d/%02d/%02d" of the date (-1 for each part of a date that is not
// valid).
std::wstring DateText(const DateValue& date);

} // namespace excelrange
