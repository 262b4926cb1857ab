// The names of an FTP server's listing of a folder (NLST, one name a line).
#pragma once

#include <string>
#include <vector>

// The names the listing's text holds, each once, in the order listed: lines
// end at "\n" (a "\r" before it is dropped); a line that names its entry
// with a folder ("dir/name") gives the part after its last "/"; empty names
// are left out. The names are the server's bytes, not converted.
std::vector<std::string> FtpListingNames(const std::string& text);
