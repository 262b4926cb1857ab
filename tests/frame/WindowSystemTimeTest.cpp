#include "shell/frame/WindowSystemTime.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cstdint>

namespace {

struct Case {
    const char* name;
    quint64 stamp;
    quint64 time;
    bool before;
};

constexpr quint64 kWrap = quint64{1} << 32;

const Case kCases[] = {
    {"earlier", 1000, 2000, true},
    {"the same time", 2000, 2000, true},
    {"later", 2001, 2000, false},
    {"just before the server's clock wraps, the time just after", kWrap - 5, 3, true},
    {"just after the wrap, the time just before", 3, kWrap - 5, false},
    {"no stamp", 0, 2000, false},
};

} // namespace

TEST(WindowSystemTime, StampsCompareInTheServersThirtyTwoBits)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(frame::StampedAtOrBefore(c.stamp, c.time), c.before);
    }
}

// The tests run on the offscreen platform, which has no clock to ask.
TEST(WindowSystemTime, IsNoneWithoutAnXServer)
{
    ASSERT_NE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    EXPECT_FALSE(frame::WindowSystemTimeNow().has_value());
}
