// Who owns a temporary backup "<title>~xxxx.xhc5" of a task file, and the
// removal of the backups whose save is over.
//
// While a save runs, its backup has a side record beside it,
// ".<backup file name>.owner", naming the saving process (computer, boot,
// process id and start time). A save that ends removes its backup and the
// record; a save that is killed half-way leaves both. The next open or save
// of the file removes the backups whose owner is gone. A backup without a
// record (or from another computer, whose processes cannot be asked) goes
// only once it is a day old. Nothing is removed while the task file itself
// is incomplete: then a backup may be the only whole copy.
#pragma once

#include <functional>
#include <string>

enum class BackupOwnerState {
    Live,    // the saving process still runs
    Gone,    // the saving process has ended
    Unknown, // no record, an unreadable one, or another computer's
};

// The side record's path for a backup path.
std::wstring BackupOwnerRecordPath(const std::wstring& backupPath);
// Writes the record naming this process as the backup's owner.
bool WriteBackupOwner(const std::wstring& backupPath);
// Removes the record (nothing when there is none).
void RemoveBackupOwner(const std::wstring& backupPath);
BackupOwnerState GetBackupOwnerState(const std::wstring& backupPath);

// True when the file name (no folder) is a temporary backup name of the task
// file with this title: the title, "~", four lower-case hexadecimal digits
// and ".xhc5".
bool IsTemporaryBackupName(const std::wstring& title, const std::wstring& fileName);

// Removes the temporary backups of the task file at the path whose save is
// over (see above), with their records, when `fileComplete` (asked at most
// once, only when there is something to remove) answers true. Returns how
// many backups were removed.
int RemoveStaleBackups(const std::wstring& path, const std::function<bool()>& fileComplete);
