/*
 * Cuts a listing's text into lines, reduces each to a bare entry name and keeps the first
 * occurrence of each name.
 */
#include "sync/FtpListing.h"

#include <set>

std::vector<std::string> FtpListingNames(const std::string& text)
{
    std::vector<std::string> names;
    std::set<std::string> seen;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        // A last line without "\n" has its end at text.size(), so start passes the size and the
        // loop stops.
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Some servers name each entry with its folder.
        const size_t slash = line.rfind('/');
        if (slash != std::string::npos)
            line.erase(0, slash + 1);
        if (!line.empty() && seen.insert(line).second)
            names.push_back(std::move(line));
    }
    return names;
}
