/*
 * Checks the text helpers for an attachment's size, date and identity as plain functions, with no
 * page, document or window. The expected texts are compared whole, so separators, spaces and
 * full-width marks count too.
 */
#include "panes/PageTexts.h"

#include <gtest/gtest.h>

namespace {

TEST(PageTexts, SizesCountARemainderAsAWholeKilobyte)
{
    struct Case {
        uint64_t bytes;
        const wchar_t* column;
        const wchar_t* detail;
    };
    // Kilobytes round up: 1,536 bytes are 1.5 KB and show as 2, and 1,500,000 are about 1,464.8
    // and show as 1,465. The last row is the largest 32-bit value; adding 1,023 to it in 32 bits
    // before dividing would wrap and give 0 KB.
    const Case cases[] = {
        {0, L"0 KB", L"0 KB (0 バイト)"},
        {1, L"1 KB", L"1 KB (1 バイト)"},
        {1024, L"1 KB", L"1 KB (1,024 バイト)"},
        {1536, L"2 KB", L"2 KB (1,536 バイト)"},
        {1500000, L"1,465 KB", L"1,465 KB (1,500,000 バイト)"},
        {4294967295u, L"4,194,304 KB", L"4,194,304 KB (4,294,967,295 バイト)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SizeColumnText(c.bytes), c.column) << c.bytes;
        EXPECT_EQ(SizeDetailText(c.bytes), c.detail) << c.bytes;
    }
}

TEST(PageTexts, DateTimesShowEveryPartOrMinusOne)
{
    // The value counts in days: 0.5 is noon, 5.0 / 1440 five minutes and 7.0 / 86400 seven
    // seconds.
    EXPECT_EQ(DateTimeDetailText(DateValue::FromDate(2024, 5, 10) + (0.5 + 5.0 / 1440 + 7.0 / 86400)),
              L"2024年5月10日、12:05:07");
    EXPECT_EQ(DateTimeDetailText(DateValue::Null()), L"-1年-1月-1日、-1:-1:-1");
}

// The identity line names the attachment once; the origin follows only
// when it is another attachment's (one this attachment replaced).
TEST(PageTexts, IdentityNamesTheOriginOnlyWhenItIsAnother)
{
    const GUID id = GuidFromText(L"861ea120-b435-2d8d-8094-9f492537b1ce");
    const GUID other = GuidFromText(L"b1ec9a9d-509a-93ab-0f48-eba1340bffa2");
    struct Case {
        const char* what;
        GUID origin;
        const wchar_t* text;
    };
    const Case cases[] = {
        {"its own origin", id, L"861ea120-b435-2d8d-8094-9f492537b1ce"},
        {"no origin recorded", GUID_NULL, L"861ea120-b435-2d8d-8094-9f492537b1ce"},
        {"a replaced attachment's origin", other,
         L"861ea120-b435-2d8d-8094-9f492537b1ce (b1ec9a9d-509a-93ab-0f48-eba1340bffa2)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IdentityDetailText(id, c.origin), c.text) << c.what;
}

} // namespace
