/*
 * Checks the trace log by writing lines and comparing the resulting files byte for byte. The
 * fixture fixes the time zone and the clock, so each line starts with a known stamp of 15 bytes
 * and file sizes can be worked out exactly. That matters for the rotation tests, where lines fill
 * files of at most 16384 bytes in a ring of three, and an index file tells the next run where to
 * go on. The remaining tests cover the text made from window messages and the process-wide log
 * pointer.
 */
#include "foundation/base/Clock.h"
#include "foundation/base/LogFile.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <thread>

#include <sys/stat.h>

using testsupport::Exists;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// 2024-01-02 03:04:05 UTC.
constexpr int64_t kMoment = 1704164645000;

// Gives each test an empty folder, a clock that moves only when told to, and UTC as the time zone.
// The log folder itself is not created here; the log makes it when it writes.
class LogFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The text is copied into a string, because the pointer from getenv may no longer be valid
        // after setenv.
        const char* tz = ::getenv("TZ");
        if (tz)
            oldTz_ = tz;
        // Keeps an unset variable apart from an empty one, so that TearDown can restore either.
        hadTz_ = tz != nullptr;
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
    void TearDown() override
    {
        if (hadTz_)
            ::setenv("TZ", oldTz_.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

    // The log takes the folder with its trailing slash and puts the file name directly behind it.
    std::string Folder() const { return dir.path() + "/log/"; }
    std::string File(int n) const { return Folder() + "app_" + std::to_string(n) + ".log"; }

    TempDir dir;
    ManualClock clock{kMoment};
    // Declared after the clock it refers to, so it is destroyed first and never outlives it.
    ScopedClock installed{clock};

private:
    std::string oldTz_;
    bool hadTz_ = false;
};

// A line of exactly `bytes` bytes including its time stamp and LF.
std::string Filler(size_t bytes, char c)
{
    const size_t stamp = 15; // "01/02 03:04:05\t"
    // The stamp and the LF take 16 bytes, so 1024 gives a message of 1008 characters. A size under
    // 16 would wrap around, as size_t has no negative values.
    return std::string(bytes - stamp - 1, c);
}

} // namespace

TEST_F(LogFileTest, LineLayout)
{
    app::logfile log;
    log.open_narrow(Folder(), "app");
    log.write("hello %d %s", 7, "world");
    // The source name is reduced to its title: folder and extension go, and capitals become small,
    // so "MainFrm.cpp" gives "mainfrm".
    log.write_at("/src/view/MainFrm.cpp", 2117, "saved");
    // Raised 25 times, yet the line gets only 19 tabs: the indentation is capped.
    for (int i = 0; i < 25; ++i)
        log.raise_depth();
    log.write("deep");
    // Lowered more often than raised; the next line must simply have no indentation.
    for (int i = 0; i < 30; ++i)
        log.lower_depth();
    log.write("negative");
    std::string expected = "01/02 03:04:05\thello 7 world\n"
                           "01/02 03:04:05\tmainfrm(2117) saved\n"
                           "01/02 03:04:05\t" + std::string(19, '\t') + "deep\n"
                           "01/02 03:04:05\tnegative\n";
    EXPECT_EQ(ReadFile(File(0)), expected);
    EXPECT_FALSE(Exists(Folder() + "app.ini")); // written only on rotation
}

TEST_F(LogFileTest, OpenTakesWideNames)
{
    app::logfile log;
    // Widening byte by byte is enough for a path of plain ASCII.
    log.open(std::wstring(dir.path().begin(), dir.path().end()) + L"/wide/", L"msg");
    log.write("x");
    EXPECT_EQ(ReadFile(dir.path() + "/wide/msg_0.log"), "01/02 03:04:05\tx\n");
}

TEST_F(LogFileTest, ScopeTraceWritesEntryInnerAndExitLines)
{
    app::logfile log;
    log.open_narrow(Folder(), "app");
    log.raise_depth();
    {
        // The constructor writes the opening line at the current depth and raises the depth; the
        // destructor lowers it again and writes the elapsed time. The 42 ms come from the manual
        // clock, so the text is exact. With one level raised before, the inner line has two tabs
        // after the stamp's own.
        ScopeTrace trace(&log, "CVornDoc::Save");
        clock.Advance(42);
        log.write("inner");
    }
    log.write("after");
    EXPECT_EQ(ReadFile(File(0)), "01/02 03:04:05\t\tCVornDoc::Save {\n"
                                 "01/02 03:04:05\t\t\tinner\n"
                                 "01/02 03:04:05\t\t} 42ms\n"
                                 "01/02 03:04:05\t\tafter\n");
    ScopeTrace nothing(nullptr, "x"); // no log: nothing happens
}

TEST_F(LogFileTest, DisabledLogWritesNothing)
{
    // Never opened, so every way of writing has to return without even creating the folder.
    app::logfile log;
    log.write("never");
    { ScopeTrace trace(&log, "f"); }
    log.write_message(0x0111, 1, 2);
    EXPECT_FALSE(log.enabled());
    EXPECT_FALSE(Exists(Folder()));
}

TEST_F(LogFileTest, MessageIsCutWithoutSplittingADoubleByteCharacter)
{
    app::logfile log;
    log.open_narrow(Folder(), "app");
    // A message is cut at 1023 bytes. After 1022 letters the lead byte 82 would be the last to
    // fit, without its second byte, so the whole character is dropped. The plain 'b' message keeps
    // all 1023.
    std::string message(1022, 'a');
    message += "\x82\xa0"; // one double-byte character across the limit
    message += "tail";
    log.write("%s", message.c_str());
    log.write("%s", std::string(2000, 'b').c_str());
    std::string content = ReadFile(File(0));
    std::string stamp = "01/02 03:04:05\t";
    EXPECT_EQ(content, stamp + std::string(1022, 'a') + "\n" + stamp + std::string(1023, 'b') + "\n");
}

// Lowering byte by byte would turn the second byte 41 into 61 and so make a different character.
// The V and X around it are real capitals and do change.
TEST_F(LogFileTest, SourceTitleLowersAsciiOnly)
{
    app::logfile log;
    log.open_narrow(Folder(), "app");
    // "\x83\x41" is a double-byte character whose second byte is "A".
    log.write_at("/src/View\x83\x41X.cpp", 5, "m");
    EXPECT_EQ(ReadFile(File(0)), "01/02 03:04:05\tview\x83\x41x(5) m\n");
}

TEST_F(LogFileTest, RotatesOverThreeFilesAndKeepsTheIndex)
{
    WriteFile(Folder().substr(0, Folder().size() - 1) + ".keep", ""); // unrelated file next to the folder
    ::mkdir(Folder().c_str(), 0700);
    // Left over from an earlier run; rotation must empty this file before writing, or the old line
    // would stand ahead of the new ones.
    WriteFile(File(1), "stale content of an old run\n");
    app::logfile log;
    log.open_narrow(Folder(), "app");
    EXPECT_EQ(log.index(), 0u);
    std::string line = Filler(1024, 'a'); // a message well below the 1023-byte cut
    auto writeKb = [&](int kilobytes) {
        for (int i = 0; i < kilobytes; ++i)
            log.write("%s", line.c_str());
    };
    writeKb(16); // exactly 16384 bytes: still file 0
    EXPECT_EQ(log.index(), 0u);
    EXPECT_EQ(ReadFile(File(0)).size(), 16384u);
    // File 0 is exactly full, so even this short line no longer fits and goes to file 1.
    log.write("%s", Filler(100, 'b').c_str());
    EXPECT_EQ(log.index(), 1u);
    EXPECT_EQ(ReadFile(File(1)), "01/02 03:04:05\t" + Filler(100, 'b') + "\n"); // emptied first
    EXPECT_EQ(ReadFile(Folder() + "app.ini"), "[]\nindex=1\n");
    // File 1 already holds 100 bytes. Fifteen lines bring it to 15460, and the sixteenth would
    // make 16484, over the limit, so it opens file 2.
    writeKb(16);
    EXPECT_EQ(log.index(), 2u);
    // File 2 starts with that 1024-byte line, so fifteen more fill it exactly and the last one
    // goes to file 0, which then holds just 1024 bytes.
    writeKb(16);
    EXPECT_EQ(log.index(), 0u); // wrapped
    EXPECT_EQ(ReadFile(Folder() + "app.ini"), "[]\nindex=0\n");
    EXPECT_EQ(ReadFile(File(0)).size(), 1024u); // emptied when the log came back to it
    for (int n = 0; n < 3; ++n)
        EXPECT_LE(ReadFile(File(n)).size(), 16384u);
}

// The lines may quote the user's tasks: every file of the rotation, the one
// appended to and those emptied and written anew, is its owner's alone,
// also when an older run left it open to others.
TEST_F(LogFileTest, EveryFileOfTheRotationIsTheOwnersAlone)
{
    ::mkdir(Folder().c_str(), 0755);
    // These 19 bytes stay in file 0, which then has room for 15 lines only. File 1 takes 16, and
    // the last 9 of the 40 go to file 2.
    WriteFile(File(0), "line of an old run\n");
    WriteFile(File(1), "line of an old run\n");
    // Set by chmod, so that the starting mode does not depend on the umask.
    for (int n : {0, 1})
        ASSERT_EQ(::chmod(File(n).c_str(), 0644), 0);
    app::logfile log;
    log.open_narrow(Folder(), "app");
    const std::string line = Filler(1024, 'a');
    for (int i = 0; i < 40; ++i) // 0: appended, 1 and 2: emptied or made
        log.write("%s", line.c_str());
    ASSERT_EQ(log.index(), 2u);
    for (const std::string& path : {File(0), File(1), File(2), Folder() + "app.ini"}) {
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0) << path;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << path;
    }
}

TEST_F(LogFileTest, RestartAppendsToTheFileTheIndexNames)
{
    {
        app::logfile log;
        log.open_narrow(Folder(), "app");
        std::string line = Filler(1024, 'a');
        for (int i = 0; i < 40; ++i) // 0: 16 lines, 1: 16 lines, 2: 8 lines
            log.write("%s", line.c_str());
        EXPECT_EQ(log.index(), 2u);
    }
    {
        // A new log takes index 2 from the index file and appends there, because only rotation
        // empties a file. The added line is 15 + 13 + 1 = 29 bytes.
        app::logfile log;
        log.open_narrow(Folder(), "app");
        EXPECT_EQ(log.index(), 2u);
        log.write("after restart");
    }
    std::string two = ReadFile(File(2));
    EXPECT_EQ(two.size(), 8192u + 29u);
    EXPECT_EQ(ReadFile(File(0)).size(), 16384u);
    EXPECT_EQ(two.substr(8192), "01/02 03:04:05\tafter restart\n");
}

// The index is read from the section with the empty name, which also holds keys that stand before
// any section line. A number past the last file wraps over the three files, so 7 gives 1. Text
// that is no number, or an index under another section, gives 0.
TEST_F(LogFileTest, IndexFileValuesTable)
{
    struct Case {
        const char* content;
        uint32_t index;
    } cases[] = {
        {"[]\nindex=2\n", 2}, {"[]\nindex=7\n", 1},  {"[]\nindex=x\n", 0}, {"", 0},
        {"index=1\n", 1},     {"  [other]\nindex=2\n", 0}, {"[]\r\n; note\r\nindex=1;c\r\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        TempDir d;
        WriteFile(d / "app.ini", c.content);
        app::logfile log;
        log.open_narrow(d.path() + "/", "app");
        EXPECT_EQ(log.index(), c.index);
    }
}

TEST_F(LogFileTest, IndexFileKeepsOtherKeysWhenRewritten)
{
    ::mkdir(Folder().c_str(), 0700);
    // Only the index may change on rotation. The other entries are written back in sorted order,
    // the empty section first, and the escape in "a\eb" has to survive the round trip.
    WriteFile(Folder() + "app.ini", "[x]\nk=a\\eb\n[]\nindex=0\nother=1\n");
    app::logfile log;
    log.open_narrow(Folder(), "app");
    for (int i = 0; i < 16; ++i)
        log.write("%s", Filler(1024, 'a').c_str());
    // A filler of 16 bytes has an empty message; the stamp and LF alone are enough to force the
    // rotation.
    log.write("%s", Filler(16, 'b').c_str());
    EXPECT_EQ(ReadFile(Folder() + "app.ini"), "[]\nindex=1\nother=1\n[x]\nk=a\\eb\n");
}

TEST_F(LogFileTest, UnwritableFolderDisablesTheLog)
{
    WriteFile(dir / "file", "");
    app::logfile log;
    log.open_narrow(dir / "file/", "app"); // the folder is a file
    // Opening does not report the unusable folder. The first write finds out and switches the log
    // off.
    EXPECT_TRUE(log.enabled());
    log.write("x");
    EXPECT_FALSE(log.enabled());
}

TEST_F(LogFileTest, LinesOfManyThreadsNeverMix)
{
    app::logfile log;
    log.open_narrow(Folder(), "app");
    // The lines come to 30800 bytes in all, less than the 49152 that three files hold, so rotation
    // never empties a file that already has lines of this test.
    const int threads = 8, lines = 100;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&log, t] {
            for (int i = 0; i < lines; ++i)
                log.write("thread %d line %03d %s", t, i, std::string(static_cast<size_t>(t + 1), 'x').c_str());
        });
    for (std::thread& w : workers)
        w.join();
    log.flush(); // a burst of lines waits in the buffer until then
    std::regex shape("01/02 03:04:05\tthread ([0-7]) line ([0-9]{3}) (x+)");
    // Holds each thread and line number once. Compared with the total at the end, it shows that no
    // line was lost and none was written twice.
    std::set<std::pair<int, int>> seen;
    size_t total = 0;
    for (int n = 0; n < 3; ++n) {
        std::string content = ReadFile(File(n));
        size_t start = 0;
        while (start < content.size()) {
            size_t end = content.find('\n', start);
            ASSERT_NE(end, std::string::npos);
            std::string line = content.substr(start, end - start);
            std::smatch m;
            ASSERT_TRUE(std::regex_match(line, m, shape)) << line;
            int t = std::stoi(m[1]);
            // The number of x's depends on the thread, so a line pieced together from two threads
            // would be noticed even if it matched the pattern.
            EXPECT_EQ(m[3].length(), t + 1);
            seen.insert({t, std::stoi(m[2])});
            ++total;
            start = end + 1;
        }
    }
    EXPECT_EQ(total, static_cast<size_t>(threads * lines));
    EXPECT_EQ(seen.size(), static_cast<size_t>(threads * lines));
}

TEST(WindowMessages, LineTextTable)
{
    // Numbers from 0x8000 to 0x8031 are shown as an offset from WM_APP in decimal, the parameters
    // in hex. 0x0373 lies 0x13 above 0x0360 and gives "WM_AFX+19". A parameter of -1 is shown as
    // 32 bits, ffffffff. An empty text stands for a message that is left out of the log.
    struct Case {
        uint32_t message;
        uintptr_t w;
        intptr_t l;
        const char* text;
    } cases[] = {
        {0x8002, 26, 4095, "WM_APP+2 1a fff"},
        {0x8000, 0, 0, "WM_APP+0 0 0"},
        {0x8031, 1, 2, "WM_APP+49 1 2"},
        {0x8032, 1, 2, "UNKNOWN(8032) 1 2"},
        {0x0200, 1, 2, ""},             // WM_MOUSEMOVE skipped
        {0x8006, 0, 0, ""},             // the 100 ms tick
        {0x8025, 0, 0, ""},             // the idle message
        {0x0373, 3, 4, "WM_AFX+19 3 4"},
        {0x0362, 0, 0, ""},             // WM_SETMESSAGESTRING skipped
        {0x0364, 0, 0, "WM_INITIALUPDATE 0 0"},
        {0x0400, 0, 0, "UNKNOWN(0400) 0 0"},
        {0x0111, 0xABCD, -1, "WM_COMMAND abcd ffffffff"},
        {0x0093, 0, 0, "WM_UAHINITMENU 0 0"},
        {0x0088, 0, 0, "UNKNOWN(0088) 0 0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(app::logfile::message_text(c.message, c.w, c.l), c.text) << std::hex << c.message;
}

TEST(WindowMessages, NameTableIsCompleteAndAscending)
{
    EXPECT_EQ(WindowMessageNameCount(), 241u);
    uint32_t previous = 0;
    int named = 0;
    // Asks for every 16-bit number, and the names found must be as many as WindowMessageNameCount
    // reports.
    for (uint32_t m = 0; m < 0x10000; ++m) {
        if (WindowMessageName(m)) {
            if (named) {
                EXPECT_GT(m, previous);
            }
            previous = m;
            ++named;
        }
    }
    EXPECT_EQ(named, 241);
    struct Spot {
        uint32_t message;
        const char* name;
    } spots[] = {
        {0x0000, "WM_NULL"},           {0x000F, "WM_PAINT"},         {0x004E, "WM_NOTIFY"},
        {0x0095, "WM_UAHNCPAINTMENUPOPUP"}, {0x00AD, "WM_NCXBUTTONDBLCLK"}, {0x0111, "WM_COMMAND"},
        {0x01E1, "MN_GETHMENU"},       {0x0233, "WM_DROPFILES"},     {0x02DF, "WM_TABLET_LAST"},
        {0x0326, "WM_DWMSENDICONICLIVEPREVIEWBITMAP"}, {0x0360, "WM_QUERYAFXWNDPROC"},
        {0x036A, "WM_KICKIDLE"},       {0x0372, "WM_RESERVED_0372"}, {0x038F, "WM_PENWINLAST"},
    };
    for (const Spot& s : spots)
        EXPECT_STREQ(WindowMessageName(s.message), s.name);
    // A number without a name gives null, and so does the WM_APP range, whose text message_text
    // builds from the offset.
    EXPECT_EQ(WindowMessageName(0x0004), nullptr);
    EXPECT_EQ(WindowMessageName(0x8000), nullptr);
}

TEST_F(LogFileTest, WriteMessageGoesThroughTheLog)
{
    app::logfile log;
    log.open_narrow(Folder(), "msg");
    // A message with an empty text must leave no line at all, not even a stamp, so the file holds
    // only the second one.
    log.write_message(0x0200, 0, 0);
    log.write_message(0x8002, 26, 4095);
    EXPECT_EQ(ReadFile(Folder() + "msg_0.log"), "01/02 03:04:05\tWM_APP+2 1a fff\n");
}

TEST(AppLog, ProcessWidePointer)
{
    EXPECT_EQ(app::GetAppLog(), nullptr);
    app::logfile log;
    app::SetAppLog(&log);
    EXPECT_EQ(app::GetAppLog(), &log);
    // The log is a local object and the pointer is process-wide: without this reset it would point
    // to a destroyed log once the test ends.
    app::SetAppLog(nullptr);
}
