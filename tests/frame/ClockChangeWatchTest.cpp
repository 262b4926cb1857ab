#include "shell/frame/ClockChangeWatch.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

// The watch is armed without touching the clock; a clock change itself is
// injected into the frame in MainFrameIdleTest (tests never set the clock).
TEST(ClockChangeWatch, IsArmedAndStaysQuietWhileTheClockIsNotSet)
{
    int changes = 0;
    ClockChangeWatch watch([&changes]() { ++changes; });
    EXPECT_TRUE(watch.IsActive());
    QCoreApplication::processEvents();
    EXPECT_EQ(changes, 0);
}
