/*
 * Checks that a copied ConnectInfo has values of its own, untouched when the source is wiped, and
 * that wiping or assigning a new object leaves it empty.
 */
#include "sync/ConnectInfo.h"

#include <gtest/gtest.h>

namespace {

ConnectInfo Answer(const std::wstring& host)
{
    ConnectInfo info;
    info.Set(L"", L"host", host);
    info.Set(L"", L"pw", L"p=w;\\x");
    return info;
}

TEST(ConnectInfo, CopiesAreIndependentAndWipeEmpties)
{
    ConnectInfo a = Answer(L"a");
    ConnectInfo b = a;
    b.Set(L"", L"host", L"b");
    EXPECT_EQ(a.GetString(L"", L"host"), L"a");
    a.Wipe();
    EXPECT_TRUE(a.Empty());
    EXPECT_EQ(b.GetString(L"", L"pw"), L"p=w;\\x");
    b = ConnectInfo();
    EXPECT_TRUE(b.Empty());
}

} // namespace
