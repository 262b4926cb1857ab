/*
 * Pins the texts that the number formatters give and the integers that the hex parser reads back.
 * Tables of values and expected texts drive the integer and decimal formatters. The order of calls
 * matters in one place, because the integer formatter keeps its last text between calls.
 */
#include "foundation/app/AppFormat.h"
#include "foundation/app/AppHelpers.h"
#include "foundation/base/Guid.h"
#include "foundation/text/Unicode.h"

#include <gtest/gtest.h>

#include <vector>

TEST(AppFormat, RoundedIntModes)
{
    struct Case {
        int mode;
        double value;
        const wchar_t* text;
    };
    // Mode 0 rounds halves upwards, so 2.5 gives 3 but -1.5 gives -1; mode 1 cuts towards zero;
    // mode 2 rounds up.
    const Case cases[] = {
        {0, 2.5, L"3"}, {1, 2.5, L"2"},  {2, 2.5, L"3"},   {2, 2.0, L"2"},   {2, -1.5, L"-1"},
        {0, -1.5, L"-1"}, {0, -1.7, L"-2"}, {0, -2.5, L"-2"}, {1, -2.7, L"-2"}, {0, 0.49, L"0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VornApp::FormatRoundedInt(c.mode, c.value), c.text) << c.mode << " " << c.value;
    // Leaves "42" as the last text for the unknown mode below; otherwise the last table row would
    // have left "0".
    VornApp::FormatRoundedInt(0, 41.6);
    EXPECT_EQ(VornApp::FormatRoundedInt(5, 1.0), L"42"); // unknown mode keeps the last text
}

TEST(AppFormat, DecimalTexts)
{
    struct Case {
        double value;
        const wchar_t* one;
        const wchar_t* keepOne;
        const wchar_t* plain;
    };
    const Case cases[] = {
        {0.000001, L"0", L"0.0", L"0"},
        {2.0, L"2", L"2.0", L"2"},
        {2.5, L"2.5", L"2.5", L"2.5"},
        {2.25, L"2.2", L"2.25", L"2.25"}, // "%0.1f" rounds 2.25 to even
        {2.26, L"2.3", L"2.26", L"2.26"},
        {-0.04, L"-0", L"-0.04", L"-0.04"},
        {0.5, L"0.5", L"0.5", L"0.5"},
        {0.0, L"0", L"0.0", L"0"},
        {100.0, L"100", L"100.0", L"100"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VornApp::FormatDecimal1(c.value), c.one) << c.value;
        EXPECT_EQ(VornApp::FormatDecimalKeepOne(c.value), c.keepOne) << c.value;
        EXPECT_EQ(VornApp::FormatDecimal(c.value), c.plain) << c.value;
    }
}

TEST(AppFormat, HexTexts)
{
    EXPECT_EQ(VornApp::ParseHex(L"FE"), 254);
    EXPECT_EQ(VornApp::ParseHex(L"100"), 256);
    // Only capital digits count: the small "a" ends the number after the 1.
    EXPECT_EQ(VornApp::ParseHex(L"1a"), 1);
    EXPECT_EQ(VornApp::ParseHex(L""), 0);
    // Reading stops after eight digits, so the 9 is dropped instead of shifting the value.
    EXPECT_EQ(VornApp::ParseHex(L"123456789"), 0x12345678);
    EXPECT_EQ(VornApp::ParseHex(L"FFFFFFFF"), -1);
    EXPECT_EQ(VornApp::FormatHex(254), L"FE");
    EXPECT_EQ(VornApp::FormatHex(0), L"0");
    EXPECT_EQ(VornApp::ParseHex(VornApp::FormatHex(0x7A)), 0x7A);
}

