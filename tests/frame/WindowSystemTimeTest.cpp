#include "shell/frame/WindowSystemTime.h"

#include <QGuiApplication>

// Xlib's headers after Qt's.
#include "tests/frame/WindowManagerSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>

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

// A program given its display with -display asks that display's server for
// the time (the keys typed ahead of a close are told by it), whatever
// $DISPLAY names. The test runs itself on an X server of its own, with
// $DISPLAY naming a display that is not there.
TEST(WindowSystemTime, IsAskedOfTheDisplayTheProgramWasGiven)
{
    if (std::getenv("VORN_TEST_GIVEN_DISPLAY") != nullptr) {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        EXPECT_TRUE(frame::WindowSystemTimeNow().has_value()) << "no time from the display given";
        return;
    }
    if (!wmtest::OnPath("Xvfb"))
        GTEST_SKIP() << "no Xvfb (scripts/deps installs the Debian package xvfb)";
    wmtest::Desktop desktop;
    ASSERT_TRUE(desktop.StartServer()) << desktop.Why();
    char self[PATH_MAX] = {};
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
    testsupport::TempDir tmp;
    const std::string log = tmp.file("run.log");
    const pid_t pid = wmtest::Spawn(self,
                                    {"--gtest_filter=WindowSystemTime.IsAskedOfTheDisplayTheProgramWasGiven",
                                     "-display", desktop.Name()},
                                    {{"DISPLAY", ":4242"}, {"QT_QPA_PLATFORM", "xcb"}, {"VORN_TEST_GIVEN_DISPLAY", "1"}},
                                    log);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(wmtest::EndProcess(pid, 0, 60000), 0) << testsupport::ReadFile(log);
}
