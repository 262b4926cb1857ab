/*
 * Checks the mapping from Qt's reachability to a connected flag for five values; even Unknown
 * counts as connected, so missing information never reads as offline.
 */
#include "shell/NetworkState.h"

#include <gtest/gtest.h>

TEST(NetworkState, OnlyAReportedDisconnectionCountsAsOffline)
{
    using R = QNetworkInformation::Reachability;
    const struct {
        R reachability;
        bool connected;
    } cases[] = {
        {R::Unknown, true}, {R::Disconnected, false}, {R::Local, true}, {R::Site, true}, {R::Online, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(netstate::IsConnected(c.reachability), c.connected) << static_cast<int>(c.reachability);
}
