// Who owns a temporary backup "<title>~xxxx.xhc5" of a task file, and the
// removal of the backups whose save is over.
//
// While a save runs, its backup has a side record beside it,
// ".<backup file name>.owner", naming the saving process (computer, boot,
// process id and start time), the task file and the backup by name, and what
// the backup is on disk (device, inode, size, modification time). A save
// that ends removes its backup and the record; a save that is killed
// half-way leaves both.
//
// A file of a backup's name may as well be the user's own ("plan~2024.xhc5"),
// so the next open or save of the task file removes only what is provably a
// leftover of this program's saves of that very file, and leaves every other
// file alone:
// - a backup whose record (of this computer, naming this backup of this task
//   file, the backup still the file it was made as) names a process that is
//   gone;
// - without such a record (none, an earlier form, another computer's), a
//   backup more than a day old that holds this task file's content - the
//   same file id as the task file - and is not newer than the task file.
// Nothing is removed while the task file itself is incomplete: then a backup
// may be the only whole copy. Records whose backup is gone go too, when their
// name and content are provably this program's. Nothing is shown.
#pragma once

#include <functional>
#include <string>

enum class BackupOwnerState {
    Live,    // the saving process still runs
    Gone,    // the saving process has ended
    Unknown, // no record, an unreadable one, another computer's, or one that does not name this backup
};

// The side record's path for a backup path.
std::wstring BackupOwnerRecordPath(const std::wstring& backupPath);
// Writes the record naming this process as the owner of the backup (which
// must exist) of the task file at `filePath`.
bool WriteBackupOwner(const std::wstring& backupPath, const std::wstring& filePath);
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
// backup is gone, whatever it answers.
StaleBackupRemoval RemoveStaleBackups(const std::wstring& path, const std::function<bool()>& fileComplete);
