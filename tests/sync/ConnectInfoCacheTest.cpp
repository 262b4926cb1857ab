/*
 * Checks that the cache gives back, under an exact id, the last answer stored together with its
 * result code, failures included, and that several threads may use it at once. Both tests store
 * what one helper builds, a mix of number, flag and text, and read it back through Load.
 */
#include "sync/ConnectInfoCache.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

ConnectInfo Answer(const std::wstring& host)
{
    ConnectInfo info;
    info.SetInt(L"", L"port", 990);
    info.SetBool(L"", L"pasv", 1);
    info.Set(L"", L"host", host);
    // Equals sign, semicolon and backslash have a meaning in ini-style text, so this password
    // shows whether values come back unchanged.
    info.Set(L"", L"pw", L"p=w;\\x");
    return info;
}

TEST(ConnectInfoCache, KeepsEachAnswerWithItsResult)
{
    ConnectInfoCache cache;
    ConnectInfo info = Answer(L"left over");
    ConnectInfoResult result = 5;
    // A miss empties the store it is given but leaves the result alone, hence the odd 5 set
    // beforehand.
    EXPECT_FALSE(cache.Load(L"id", info, result));
    EXPECT_TRUE(info.Empty());
    EXPECT_EQ(result, 5);

    cache.Store(L"id", Answer(L"h1"), kConnectInfoOk);
    ASSERT_TRUE(cache.Load(L"id", info, result));
    EXPECT_EQ(result, kConnectInfoOk);
    EXPECT_EQ(info.GetString(L"", L"host"), L"h1");
    EXPECT_EQ(info.GetString(L"", L"pw"), L"p=w;\\x");
    EXPECT_EQ(info.GetInt(L"", L"port"), 990);
    EXPECT_TRUE(info.GetBool(L"", L"pasv"));

    // A failure replaces the entry and stays a failure.
    cache.Store(L"id", ConnectInfo(), kConnectInfoPaused);
    ASSERT_TRUE(cache.Load(L"id", info, result));
    EXPECT_EQ(result, kConnectInfoPaused);
    EXPECT_TRUE(info.Empty());
    EXPECT_EQ(cache.Size(), 1u);

    // Ids are exact.
    EXPECT_FALSE(cache.Load(L"ID", info, result));
    EXPECT_FALSE(cache.Load(L"#id", info, result));
    cache.Clear();
    EXPECT_EQ(cache.Size(), 0u);
}

TEST(ConnectInfoCache, ThreadsStoreAndLoadAtOnce)
{
    ConnectInfoCache cache;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&cache, t] {
            for (int i = 0; i < 500; ++i) {
                const std::wstring id = std::to_wstring(t) + L"-" + std::to_wstring(i % 20);
                cache.Store(id, Answer(id), kConnectInfoOk);
                ConnectInfo info;
                ConnectInfoResult result = -1;
                ASSERT_TRUE(cache.Load(id, info, result));
                // Another thread may not have touched this thread's ids.
                ASSERT_EQ(info.GetString(L"", L"host"), id);
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    // Each of the 4 threads uses 20 ids, such as "2-0" to "2-19", and stores each one 25 times;
    // repeats replace entries, so 4 * 20 = 80 remain.
    EXPECT_EQ(cache.Size(), 80u);
}

} // namespace
