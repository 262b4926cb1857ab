// Replacing a file so that a crash or a full disk never leaves it half
// written: the new contents go to a temporary file in the same folder, are
// flushed to the disk and then renamed over the old file.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Writes `bytes` as the whole new contents of the file at the native path.
// The file's folder must exist. An existing file keeps its permission bits;
// a new one gets the usual 0666 less the umask. False (the old file intact,
// no temporary file left behind) when any step fails; errno tells why.
bool WriteFileReplacing(const std::string& nativePath, std::string_view bytes);

} // namespace platform
