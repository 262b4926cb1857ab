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
    EXPECT_EQ(DateTimeDetailText(DateValue::FromDate(2024, 5, 10) + (0.5 + 5.0 / 1440 + 7.0 / 86400)),
              L"2024年5月10日、12:05:07");
    EXPECT_EQ(DateTimeDetailText(DateValue::Null()), L"-1年-1月-1日、-1:-1:-1");
}

} // namespace
