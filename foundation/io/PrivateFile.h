// Files that only their owner may read: the settings, which hold the
// enciphered server accounts.
#pragma once

#include <string>
#include <string_view>

namespace vt {

// Replaces the file at the native path with `bytes` as WriteFileReplacing
// does, but the new file is readable and writable by its owner alone (0600),
// whatever the old file allowed. The old file's bits are narrowed first, so
// the replacement never passes through a wider mode.
bool WritePrivateFileReplacing(const std::string& nativePath, std::string_view bytes);

} // namespace vt
