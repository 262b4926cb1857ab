// Files that only their owner may read: the settings, which hold the
// enciphered server accounts, and the other files of the settings folder
// that hold the user's tasks or words (the recycle bin, the filters, the
// kept files, the logs, the crash archives).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vt {

// Replaces the file at the native path with `bytes` as WriteFileReplacing
// does, but the new file is readable and writable by its owner alone (0600),
// whatever the old file allowed. The old file's bits are narrowed first, so
// the replacement never passes through a wider mode.
bool WritePrivateFileReplacing(const std::string& nativePath, std::string_view bytes);

// Makes the file at the native path its owner's alone before it is written
// in place or replaced (the replacements of this API keep the bits of the
// file they replace): a regular file there is narrowed to 0600, a missing
// one is made empty with 0600. Links are followed as the writers follow
// them. False (errno set) when the path leads to something else or neither
// can be done.
bool PreparePrivateFile(const std::string& nativePath);

// Narrows each regular file directly in the folder that its group or others
// may use to its owner alone (as PreparePrivateFile narrows one), so that
// files an earlier version of the program left readable are private before
// they are next written. Links and other kinds of file are left alone. The
// names of the files narrowed come back; a missing folder gives none.
std::vector<std::string> NarrowPrivateFilesIn(const std::string& nativeFolder);

} // namespace vt
