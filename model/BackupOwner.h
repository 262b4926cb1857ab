// Who owns a temporary backup "<title>~xxxx.xhc5" of a task file, and the
// removal of the backups whose save is over.
//
// Before a save makes its backup it writes a side record beside it,
// ".<backup file name>.owner", naming the saving process (computer, boot,
// process id and start time), the task file and the backup by name, and what
// the backup will be on disk (device, inode, size, modification time: a
// second name of the task file is the task file as it is). Where the file
// system has no hard links the backup is a copy that keeps the task file's
// size and times; its record says so ("kind copy") and names those, and is
// written before the copy takes its name. The record is written whole or
// not at all (by rename), and only then is the backup made, so every backup
// a save makes has its record from its first moment.
// A save that ends removes its backup and the record; a save that is killed
// half-way leaves both (or only the record, killed before the backup); a
// save whose written file is not whole keeps both, the backup being the last
// whole copy.
//
// A file of a backup's name may as well be the user's own ("plan~0701.xhc5",
// a copy, a second name made with ln), so the next open or save of the task
// file removes only a backup whose record (of this computer, naming this
// backup of this task file, the backup still the file it was made as) names
// a process that is gone. Without such a record a file of a backup's name
// stays, whatever its age and content. Nothing is removed while the task
// file itself is incomplete: then a backup may be the only whole copy.
// Records whose backup is gone go too, when their name and content are
// provably this program's (or the file of a record's name is empty, a record
// that an earlier version was killed writing). Nothing is shown; every
// removal is a line in the trace log.
#pragma once

#include <functional>
#include <string>

#include <sys/stat.h>

enum class BackupOwnerState {
    Live,    // the saving process still runs
    Gone,    // the saving process has ended
    Unknown, // no record, an unreadable one, another computer's, or one that does not name this backup
};

// The side record's path for a backup path.
std::wstring BackupOwnerRecordPath(const std::wstring& backupPath);
// Writes the record naming this process as the owner of the backup at
// `backupPath` of the task file at `filePath`; `made` is the status of what
// the backup is on disk, or will be once made (the task file's own status
// for a second name of it, or for a copy that keeps its times: `copy`, and
// then only the size and the modification time prove the backup). The
// record's file is replaced whole (a temporary file renamed over it), never
// left partly written; with `replace` false an existing file of the record's
// name is never replaced (false, EEXIST).
bool WriteBackupOwner(const std::wstring& backupPath, const std::wstring& filePath, const struct stat& made,
                      bool replace, bool copy = false);
// Removes the record (nothing when there is none).
void RemoveBackupOwner(const std::wstring& backupPath);
// Live or Gone only for a record of this computer that names this backup of
// the task file at `filePath` and whose backup is still the file it was made
// as; Unknown otherwise.
BackupOwnerState GetBackupOwnerState(const std::wstring& backupPath, const std::wstring& filePath);

// True when the file name (no folder) is a temporary backup name of the task
// file with this title: the title, "~", four lower-case hexadecimal digits
// and ".xhc5".
bool IsTemporaryBackupName(const std::wstring& title, const std::wstring& fileName);

// What RemoveStaleBackups removed.
struct StaleBackupRemoval {
    int backups = 0;      // backups removed
    int second_names = 0; // of them, second names (hard links) of the task file
    int records = 0;      // side records removed (with their backups or alone)
};

// Removes the leftover temporary backups of the task file at the path (see
// above), with their records, when `fileComplete` (asked at most once, only
// when there is a backup to remove) answers true; and the records whose
// backup is gone, whatever it answers. Each file removed is a line in the
// trace log.
StaleBackupRemoval RemoveStaleBackups(const std::wstring& path, const std::function<bool()>& fileComplete);
