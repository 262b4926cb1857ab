// When the trace log's lines reach the file: at once while lines are few, in
// the buffer during a burst, and on disk again at the next second, a flush,
// a change of file or the log's end.
#include "foundation/base/Clock.h"
#include "foundation/base/LogFile.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

using testsupport::ReadFile;
using testsupport::TempDir;

namespace {

size_t CountLines(const std::string& text)
{
    size_t lines = 0;
    for (char c : text)
        lines += c == '\n';
    return lines;
}

class LogFileFlushTest : public testing::Test {
protected:
    std::string Folder() const { return dir.path() + "/log/"; }
    std::string File(int n) const { return Folder() + "app_" + std::to_string(n) + ".log"; }
    size_t LinesOnDisk() const { return CountLines(ReadFile(File(0))); }
    void Write(app::logfile& log, int lines)
    {
        for (int i = 0; i < lines; ++i)
            log.write("line %d", i);
    }

    TempDir dir;
    ManualClock clock{1704164645000};
    ScopedClock installed{clock};
};

} // namespace

// Within one second the first lines reach the file one by one; the rest of a
// burst waits in the buffer (a few hundred short lines fit in it).
TEST_F(LogFileFlushTest, BurstBeyondTheBudgetStaysBufferedUntilFlush)
{
    app::logfile log;
    log.open_narrow(Folder(), "app");
    const int budget = static_cast<int>(app::logfile::kFlushBudget);
    Write(log, budget);
    EXPECT_EQ(LinesOnDisk(), static_cast<size_t>(budget));
    Write(log, 100);
    EXPECT_EQ(LinesOnDisk(), static_cast<size_t>(budget));
    log.flush();
    EXPECT_EQ(LinesOnDisk(), static_cast<size_t>(budget + 100));
    log.flush(); // nothing waits: no change
    EXPECT_EQ(LinesOnDisk(), static_cast<size_t>(budget + 100));
}

// The next second's first line takes the waiting lines with it, and the
// budget starts again.
TEST_F(LogFileFlushTest, NextSecondsFirstLineWritesTheWaitingLines)
{
    app::logfile log;
    log.open_narrow(Folder(), "app");
    const size_t budget = app::logfile::kFlushBudget;
    Write(log, static_cast<int>(budget) + 10);
    EXPECT_EQ(LinesOnDisk(), budget);
    clock.Advance(1000);
    log.write("a new second");
    EXPECT_EQ(LinesOnDisk(), budget + 11);
    Write(log, static_cast<int>(budget) - 1);
    EXPECT_EQ(LinesOnDisk(), 2 * budget + 10);
}

// The log's end writes what a burst left.
TEST_F(LogFileFlushTest, EndOfTheLogWritesTheWaitingLines)
{
    {
        app::logfile log;
        log.open_narrow(Folder(), "app");
        Write(log, static_cast<int>(app::logfile::kFlushBudget) + 50);
    }
    EXPECT_EQ(LinesOnDisk(), app::logfile::kFlushBudget + 50);
}
