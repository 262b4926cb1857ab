// The export range as the settings keep it.
#include "dialogs/ExcelRange.h"

#include "foundation/settings/Profile.h"

#include <gtest/gtest.h>

// A reversed range is stored in order, so both valid cases give the same two strings. With one
// invalid end there is no order to compare, and each date stays on its side. The invalid one has
// -1 in each field, padded to four and two places: -001/-1/-1.
TEST(ExcelRange, DatesAreWrittenInTheExportsFormAndSwappedOnlyWhenBothAreValid)
{
    struct Case {
        const char* name;
        DateValue begin, end;
        const wchar_t* storedBegin;
        const wchar_t* storedEnd;
    } cases[] = {
        {"in order", DateValue::FromDate(2024, 1, 2), DateValue::FromDate(2024, 3, 4), L"2024/01/02", L"2024/03/04"},
        {"reversed", DateValue::FromDate(2024, 3, 4), DateValue::FromDate(2024, 1, 2), L"2024/01/02", L"2024/03/04"},
        {"one invalid", DateValue::FromDate(2024, 3, 4), DateValue::Invalid(), L"2024/03/04", L"-001/-1/-1"},
    };
    for (const Case& c : cases) {
        // A new profile for each case keeps values of the previous one from hiding a missing
        // write.
        CProfile profile;
        excelrange::WriteRange(profile, false, c.begin, c.end);
        EXPECT_EQ(profile.GetString(L"Export.Excel", L"AutoRange", L""), L"false") << c.name;
        EXPECT_EQ(profile.GetString(L"Export.Excel", L"Begin", L""), c.storedBegin) << c.name;
        EXPECT_EQ(profile.GetString(L"Export.Excel", L"End", L""), c.storedEnd) << c.name;
    }
}
