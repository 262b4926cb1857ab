/*
 * Checks that a task file counts as whole by its tail alone, in UTF-16LE or narrow text. Each case
 * is written to the same temporary file and judged through its path; a missing file takes the
 * retry route, with the sleep replaced.
 */
#include "document/TaskFileComplete.h"

#include "foundation/io/FileApi.h"

#include "foundation/text/Unicode.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

std::string Utf16(const std::string& ascii, bool bom = true)
{
    std::string out = bom ? std::string("\xFF\xFE", 2) : std::string();
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

TEST(TaskFileComplete, EndOfTheFileDecides)
{
    const std::string body(40, 'x');
    // The tag is 12 characters, 24 bytes in UTF-16. With "abcd" behind it, it exactly fills the
    // last 32 bytes and is found; narrow, 12 + 5 = 17 bytes reach past the last 16.
    struct Case {
        const char* name;
        std::string bytes;
        bool complete;
    } cases[] = {
        {"utf-16 ending in the tag", Utf16(body + "</footprint>"), true},
        {"utf-16 with a line break after the tag", Utf16(body + "</footprint>\r\n"), true},
        {"utf-16 tag ending 8 bytes before the end", Utf16(body + "</footprint>abcd"), true},
        {"utf-16 tag beyond the last 32 bytes", Utf16(body + "</footprint>abcdefghij"), false},
        {"utf-16 cut inside the tag", Utf16(body + "</footpr"), false},
        {"utf-16 of 31 bytes", Utf16("</footprint>").substr(0, 26) + std::string(5, '\0'), false},
        {"narrow ending in the tag", body + "</footprint>", true},
        {"narrow with a line break", body + "</footprint>\r\n", true},
        {"narrow tag beyond the last 16 bytes", body + "</footprint>12345", false},
        {"narrow under 32 bytes", "<footprint></footprint>", false},
        {"empty", "", false},
    };
    testsupport::TempDir dir;
    for (const Case& c : cases) {
        testsupport::WriteFile(dir.file("f"), c.bytes);
        EXPECT_EQ(VornApp::IsTaskFileComplete(dir.wfile("f")), c.complete) << c.name;
    }
}

TEST(TaskFileComplete, MissingFileIsReadTenTimes)
{
    int waits = 0;
    VornApp::SetSleepForTests([&](uint32_t ms) {
        EXPECT_EQ(ms, 500u);
        ++waits;
    });
    testsupport::TempDir dir;
    EXPECT_FALSE(VornApp::IsTaskFileComplete(dir.wfile("missing")));
    // Ten reads have nine waits between them; none follows the last read.
    EXPECT_EQ(waits, 9);
    // The hook refers to the local counter, so it has to be taken out before the test returns.
    VornApp::SetSleepForTests(nullptr);
}

} // namespace
