// The names of a server's listing: lines of either ending, names with their
// folder, empty lines and names listed twice.
#include "sync/FtpListing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(FtpListing, NamesEachOnceInTheOrderListed)
{
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"nothing", "", {}},
        {"lines ending in LF", "a.dat\nb.bin\n", {"a.dat", "b.bin"}},
        {"lines ending in CRLF, the last without", "a.dat\r\nb.bin", {"a.dat", "b.bin"}},
        {"names with their folder", "/plans/a.dat\r\nplans/sub/b.bin\r\n", {"a.dat", "b.bin"}},
        {"empty lines and a folder alone", "\n\r\nplans/\na.dat\n", {"a.dat"}},
        {"a name listed twice", "a.dat\nplans/a.dat\nb.bin\na.dat\n", {"a.dat", "b.bin"}},
        {"names of other bytes as they are", "\x8c\x76\x89\xe6.dat\n", {"\x8c\x76\x89\xe6.dat"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FtpListingNames(c.text), c.names);
    }
}

} // namespace
