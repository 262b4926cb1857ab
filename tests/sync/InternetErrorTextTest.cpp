/*
 * Checks the lookup from network error codes to display texts, first the table alone and then the
 * formatter, which also knows the system's error numbers.
 */
#include "sync/InternetErrorText.h"

#include <gtest/gtest.h>

namespace {

TEST(InternetErrorText, HoldsTheTextsOfEightyThreeCodes)
{
    int count = 0;
    // Counting every code from 11000 to 12999 that has a text reveals an entry added or lost
    // there, even one that none of the samples below names.
    for (uint32_t code = 11000; code < 13000; ++code)
        if (!InternetErrorText(code).empty())
            ++count;
    EXPECT_EQ(count, 83);
    EXPECT_EQ(InternetErrorText(12002), L"処理がタイムアウトになりました");
    EXPECT_EQ(InternetErrorText(12016), L"The requested operation is invalid.");
    EXPECT_EQ(InternetErrorText(12029), L"サーバーに接続できませんでした");
    EXPECT_EQ(InternetErrorText(12170), L"提供された証明書は無効にされています");
    EXPECT_EQ(InternetErrorText(12035), L"");
    EXPECT_EQ(InternetErrorText(0), L"");
}

TEST(InternetErrorText, FormatPrefersTheSystemsTextForItsOwnNumbers)
{
    struct Case {
        uint32_t code;
        const wchar_t* text;
    };
    const Case cases[] = {
        {12029, L"サーバーに接続できませんでした"}, // no system text for network causes
        {12045, L"この証明機関は、無効か正しくありません"},
        {12035, L""},                           // neither has one
        {0, L""},
        {2, L"No such file or directory"},      // a local file's error number
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatInternetErrorText(c.code), c.text) << c.code;
}

} // namespace
