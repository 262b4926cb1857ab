// What the file at a kept entry's path may be when the next program comes
// to it, and whether that disproves the entry: one table for the lists of
// the settings folder that keep entries by a task file's path (the held
// server copies and the pending uploads with their due listings), so that
// both judge a file alike.
#pragma once

namespace testsupport {

struct KeptFileCase {
    const char* name;
    bool otherId = false;  // the file at the path has another id
    double savedLater = 0; // days the file there was saved after the entry was kept
    bool inet = true;      // the file there is synchronised
    bool missing = false;  // no file at the path (a drive not mounted)
    // The held server copy goes: the file is not the one that kept it.
    bool heldStale = false;
    // The pending uploads and the due listing go: the file is not the one
    // they were made for, or no longer sends anything to a server (once
    // synchronised again, its attachments all go up and its next save lists
    // the server's folder). A backup put back is still the file, and its
    // server still lacks the uploads.
    bool pendingStale = false;
};

inline constexpr KeptFileCase kKeptFileCases[] = {
    {"another file's id at the path", true, 0, true, false, true, true},
    {"a backup from before put back", false, -1.0 / 24, true, false, true, false},
    {"another file's id, saved later", true, 1.0 / 24, true, false, true, true},
    {"the file, saved again since", false, 1.0 / 24, true, false, false, false},
    {"the file, no longer synchronised", false, 0, false, false, false, true},
    {"the file missing", false, 0, true, true, false, false},
};

} // namespace testsupport
