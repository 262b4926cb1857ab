/*
 * Checks TransferRequest and the id counter beside it. Set stamps the start tick and resets the
 * fields it takes no argument for, IsTimedOut measures from that stamp, and StoreSizes writes
 * through the shared targets. The tests that depend on ticks install a ManualClock through
 * ScopedClock, so elapsed time is exact and nothing sleeps.
 */
#include "sync/TransferRequest.h"

#include "foundation/base/Clock.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(TransferRequest, SetResetsEverythingElseToTheDefaults)
{
    ManualClock clock(0);
    ScopedClock scoped(clock);
    clock.Advance(5000);
    TransferRequest r;
    // These fields start away from their defaults, so one that Set failed to reset would show up
    // below.
    r.request_id = 9;
    r.timeout = 100;
    r.ftps = 1;
    r.priority = 4;
    r.status = 1;
    r.system_error = 12;
    r.targets = std::make_shared<TransferTargets>();
    r.Set(L"label", kTransferKindUpload, L"/l", L"/r", L"host", 2121, false, L"u", L"p");
    EXPECT_EQ(r.request_id, 0);
    EXPECT_EQ(r.start_tick, 5000u);
    EXPECT_EQ(r.timeout, 0u);
    EXPECT_EQ(r.ftps, 0);
    EXPECT_EQ(r.priority, -1);
    EXPECT_EQ(r.status, kTransferFailed);
    EXPECT_EQ(r.system_error, 0u);
    EXPECT_EQ(r.targets, nullptr);
    EXPECT_EQ(r.kind, kTransferKindUpload);
    EXPECT_EQ(r.label, L"label");
    EXPECT_EQ(r.local_path, L"/l");
    EXPECT_EQ(r.remote_path, L"/r");
    EXPECT_EQ(r.host, L"host");
    EXPECT_EQ(r.port, 2121);
    EXPECT_FALSE(r.passive);
    EXPECT_EQ(r.user, L"u");
    EXPECT_EQ(r.password, L"p");

    TransferRequest fresh;
    EXPECT_EQ(fresh.port, 21);
    EXPECT_TRUE(fresh.passive);
    EXPECT_EQ(fresh.priority, -1);
}

TEST(TransferRequest, TimesOutOnlyAfterMoreThanItsTimeout)
{
    ManualClock clock(0);
    ScopedClock scoped(clock);
    TransferRequest r;
    r.Set(L"", kTransferKindDownload, L"", L"", L"", 21, true, L"", L"");
    // The timeout is still 0, which means no limit, however many ticks pass.
    clock.Advance(1000000);
    EXPECT_FALSE(r.IsTimedOut()) << "no time-out set";
    // Set moves the start tick to 1000000 and clears the timeout, so the timeout has to be
    // assigned afterwards. At 1000100 the elapsed 100 equals the limit and still passes; 101 does
    // not.
    r.Set(L"", kTransferKindDownload, L"", L"", L"", 21, true, L"", L"");
    r.timeout = 100;
    clock.Advance(100);
    EXPECT_FALSE(r.IsTimedOut());
    clock.Advance(1);
    EXPECT_TRUE(r.IsTimedOut());
}

TEST(TransferRequest, StoresSizesOnlyThroughTargets)
{
    TransferRequest r;
    r.StoreSizes(10, 5); // no targets: nothing happens
    r.targets = std::make_shared<TransferTargets>();
    // Copying the request copies the shared pointer, so sizes stored through the copy are visible
    // through the original.
    TransferRequest copy = r;
    copy.StoreSizes(10, 5);
    EXPECT_EQ(r.targets->total.load(), 10u);
    EXPECT_EQ(r.targets->done.load(), 5u);
}

TEST(TransferRequest, RequestIdsSkipZero)
{
    struct Case {
        int32_t id;
        int32_t next;
    };
    // Ids run through the negative range after INT32_MAX; -1 would step to 0 and goes on to 1
    // instead.
    const Case cases[] = {{1, 2}, {-1, 1}, {-2, -1}, {INT32_MAX, INT32_MIN}, {0, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(NextTransferRequestId(c.id), c.next) << c.id;
}

} // namespace
