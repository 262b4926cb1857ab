/*
 * Checks how the program's web addresses are read from the settings, with fixed addresses as
 * defaults, and how a form's address carries an information line as its encoded query value.
 */
#include "shell/frame/WebPages.h"

#include "foundation/settings/Profile.h"

#include <gtest/gtest.h>

using namespace frame;

TEST(WebPages, AddressesComeFromTheSettingsWithTheFixedPathsAsDefaults)
{
    CProfile profile;
    WebPages pages = ReadWebPages(profile);
    EXPECT_EQ(pages.home_page.substr(0, 8), L"https://");
    EXPECT_NE(pages.home_page.find(L"/vorn/v5/"), std::wstring::npos);
    EXPECT_NE(pages.contact_form.find(L"/vorn/mail/"), std::wstring::npos);
    EXPECT_NE(pages.crash_log_form.find(L"/vorn/crashlog/"), std::wstring::npos);
    profile.SetString(L"Web", L"HomePage", L"https://planner.test/vorn/v5/");
    EXPECT_EQ(ReadWebPages(profile).home_page, L"https://planner.test/vorn/v5/");
}

TEST(WebPages, TheFormsGetTheInformationLineEncodedInCodePage932)
{
    EXPECT_EQ(FormAddress(L"https://h/vorn/mail/", L"Vorn 5, Build 12"), L"https://h/vorn/mail/?vi=Vorn+5%2C+Build+12");
    // In code page 932 日本 is the four bytes 93 FA 96 7B, one %XX group each; UTF-8 would give six
    // groups.
    EXPECT_EQ(FormAddress(L"https://h/f/", L"日本"), L"https://h/f/?vi=%93%FA%96%7B");
    EXPECT_EQ(SystemInfoLine().find(L'\n'), std::wstring::npos);
    EXPECT_FALSE(SystemInfoLine().empty());
}
