#include "model/BackupOwner.h"

#include "foundation/base/LogFile.h"
#include "foundation/io/FileApi.h"
#include "foundation/io/Paths.h"
#include "foundation/text/Cp932.h"
#include "foundation/text/Unicode.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The first line of a record; records of the earlier form ("1") name
// neither the backup nor the task file and prove nothing about them.
constexpr const char* kRecordHeader = "vorn-backup-owner 2";
constexpr const char* kEarlierRecordHeader = "vorn-backup-owner 1";
// Records are a few hundred bytes.
constexpr uint64_t kRecordReadCap = 4096;
constexpr const wchar_t* kRecordExtension = L".owner";

std::string HostName()
{
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    return name;
}

std::string BootId()
{
    std::string bytes;
    if (!vt::ReadWholeFile("/proc/sys/kernel/random/boot_id", bytes, 4096))
        return {};
    while (!bytes.empty() && (bytes.back() == '\n' || bytes.back() == ' '))
        bytes.pop_back();
    return bytes;
}

// The process's start time in clock ticks since boot (field 22 of
// /proc/<pid>/stat); empty when the process does not exist.
std::string ProcessStart(pid_t pid)
{
    std::string bytes;
    if (!vt::ReadWholeFile("/proc/" + std::to_string(pid) + "/stat", bytes, 65536))
        return {};
    // The command name in parentheses may hold blanks and parentheses.
    const size_t close = bytes.rfind(')');
    if (close == std::string::npos)
        return {};
    std::istringstream fields(bytes.substr(close + 1));
    std::string field;
    // Fields 3 to 22 follow the name; the start time is the 20th of them.
    for (int i = 3; i <= 22; ++i)
        if (!(fields >> field))
            return {};
    return field;
}

int64_t Nanoseconds(const struct timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec; }

// What a backup is on disk. Its content never changes after it is made (the
// save renames a new file over the task file, it never writes into the old
// one), so a file with these four values is that backup.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = -1;
    int64_t mtime_ns = 0;
    bool operator==(const FileIdentity&) const = default;
};

FileIdentity IdentityOf(const struct stat& st)
{
    return FileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
                        static_cast<int64_t>(st.st_size), Nanoseconds(st.st_mtim)};
}

struct OwnerRecord {
    int version = 0;
    // The backup is a copy of the task file (a file system without hard
    // links): the copy keeps the file's size and times, not its device and
    // inode.
    bool copy = false;
    std::string host;
    std::string boot;
    long pid = 0;
    std::string start;
    std::string file;   // the task file's name
    std::string backup; // the backup's name
    FileIdentity identity;
};

std::string FormatRecord(const OwnerRecord& r)
{
    return std::string(kRecordHeader) + "\nhost " + r.host + "\nboot " + r.boot + "\npid " + std::to_string(r.pid) +
           "\nstart " + r.start + "\nfile " + r.file + "\nbackup " + r.backup + "\ndevice " +
           std::to_string(r.identity.device) + "\ninode " + std::to_string(r.identity.inode) + "\nsize " +
           std::to_string(r.identity.size) + "\nmtime " + std::to_string(r.identity.mtime_ns) + "\n" +
           (r.copy ? "kind copy\n" : "");
}

// Whether the file on disk is the backup the record names: for a second name
// of the task file the very file (device, inode, size, time); for a copy,
// which no record can name by its inode before it exists, the size and the
// modification time the copy was given from the task file.
bool IsRecordedBackup(const OwnerRecord& r, const struct stat& st)
{
    const FileIdentity found = IdentityOf(st);
    if (r.copy)
        return found.size == r.identity.size && found.mtime_ns == r.identity.mtime_ns;
    return found == r.identity;
}

bool ParseNumber(const std::string& text, long long& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(text.c_str(), &end, 10);
    return errno == 0 && end && *end == '\0';
}

// A record of either form; false for any other text. A record of the
// current form must hold every field.
bool ParseRecord(const std::string& text, OwnerRecord& r)
{
    std::istringstream lines(text);
    std::string line;
    if (!std::getline(lines, line))
        return false;
    if (line == kRecordHeader)
        r.version = 2;
    else if (line == kEarlierRecordHeader)
        r.version = 1;
    else
        return false;
    bool pid = false;
    int identity = 0;
    bool file = false;
    bool backup = false;
    while (std::getline(lines, line)) {
        const size_t blank = line.find(' ');
        const std::string key = line.substr(0, blank);
        const std::string value = blank == std::string::npos ? std::string() : line.substr(blank + 1);
        long long number = 0;
        if (key == "host") {
            r.host = value;
        } else if (key == "boot") {
            r.boot = value;
        } else if (key == "start") {
            r.start = value;
        } else if (key == "pid") {
            pid = ParseNumber(value, number) && number > 0 && number <= INT32_MAX;
            r.pid = static_cast<long>(number);
        } else if (key == "file") {
            r.file = value;
            file = true;
        } else if (key == "backup") {
            r.backup = value;
            backup = true;
        } else if (key == "device" && ParseNumber(value, number)) {
            r.identity.device = static_cast<uint64_t>(number);
            ++identity;
        } else if (key == "inode" && ParseNumber(value, number)) {
            r.identity.inode = static_cast<uint64_t>(number);
            ++identity;
        } else if (key == "size" && ParseNumber(value, number)) {
            r.identity.size = number;
            ++identity;
        } else if (key == "mtime" && ParseNumber(value, number)) {
            r.identity.mtime_ns = number;
            ++identity;
        } else if (key == "kind") {
            r.copy = value == "copy";
        }
    }
    if (r.version == 1)
        return pid;
    return pid && file && backup && identity == 4;
}

bool ReadRecord(const std::wstring& recordPath, OwnerRecord& r)
{
    struct stat st {};
    if (!vt::PathStatus(NativePath(recordPath), st, false) || !S_ISREG(st.st_mode))
        return false;
    std::string text;
    return vt::ReadWholeFile(NativePath(recordPath), text, kRecordReadCap) && ParseRecord(text, r);
}

bool ProcessExists(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

// Whether the process a record of this computer names still runs.
BackupOwnerState StateOfOwner(const OwnerRecord& r)
{
    // Another boot of this computer: every process of that boot has ended.
    if (!r.boot.empty() && r.boot != BootId())
        return BackupOwnerState::Gone;
    const pid_t pid = static_cast<pid_t>(r.pid);
    if (!ProcessExists(pid))
        return BackupOwnerState::Gone;
    // The number may have been given to a later process.
    const std::string start = ProcessStart(pid);
    if (!r.start.empty() && !start.empty() && start != r.start)
        return BackupOwnerState::Gone;
    return BackupOwnerState::Live;
}

// ---- the names beside the task file ----

// One line of the trace log about a removal.
void LogRemoval(const char* what, const std::wstring& path, const char* why)
{
    if (app::logfile* log = app::GetAppLog())
        log->write("removed %s %s (%s)", what, Cp932FromWide(path).c_str(), why);
}

// True for an empty regular file (links not followed).
bool IsEmptyFile(const std::wstring& path)
{
    struct stat st {};
    return vt::PathStatus(NativePath(path), st, false) && S_ISREG(st.st_mode) && st.st_size == 0;
}

// Whether a record may be taken for the one of the backup of this name: a
// record of the current form names it; one of the earlier form names none.
bool NamesBackup(const OwnerRecord& r, const std::wstring& backupName)
{
    return r.version == 1 || r.backup == NativePath(backupName);
}

// True when the name (no folder) is ".<backup name>.owner" for a backup name
// of the title; `backupName` receives the backup's name.
bool IsRecordName(const std::wstring& title, const std::wstring& name, std::wstring& backupName)
{
    const std::wstring ext = kRecordExtension;
    if (name.size() < 1 + ext.size() || name[0] != L'.' ||
        name.compare(name.size() - ext.size(), ext.size(), ext) != 0)
        return false;
    backupName = name.substr(1, name.size() - 1 - ext.size());
    return IsTemporaryBackupName(title, backupName);
}

} // namespace

std::wstring BackupOwnerRecordPath(const std::wstring& backupPath)
{
    return GetPathFolder(backupPath) + L"." + GetPathFileName(backupPath) + kRecordExtension;
}

bool WriteBackupOwner(const std::wstring& backupPath, const std::wstring& filePath, const struct stat& made,
                      bool replace, bool copy)
{
    OwnerRecord r;
    r.copy = copy;
    r.host = HostName();
    r.boot = BootId();
    r.pid = static_cast<long>(::getpid());
    r.start = ProcessStart(::getpid());
    r.file = NativePath(GetPathFileName(filePath));
    r.backup = NativePath(GetPathFileName(backupPath));
    r.identity = IdentityOf(made);
    // Whole or not at all: a kill in the middle leaves no record (only the
    // writer's temporary file, which the next save's clean-up takes).
    // Flushed as every replaced file is; a record lost to a power cut leaves
    // a backup nobody claims, which stays.
    vt::AtomicFileWriter writer;
    if (!writer.Open(NativePath(BackupOwnerRecordPath(backupPath)), 0600) || !writer.Write(FormatRecord(r)))
        return false;
    return writer.Commit(!replace);
}

void RemoveBackupOwner(const std::wstring& backupPath)
{
    vt::RemoveFile(NativePath(BackupOwnerRecordPath(backupPath)));
}

BackupOwnerState GetBackupOwnerState(const std::wstring& backupPath, const std::wstring& filePath)
{
    OwnerRecord r;
    if (!ReadRecord(BackupOwnerRecordPath(backupPath), r) || r.version != 2 || r.host.empty() ||
        r.host != HostName())
        return BackupOwnerState::Unknown;
    // The record speaks of this backup of this task file only, and only
    // while the backup is the file it was made as.
    struct stat st {};
    if (r.backup != NativePath(GetPathFileName(backupPath)) || r.file != NativePath(GetPathFileName(filePath)) ||
        !vt::PathStatus(NativePath(backupPath), st, false) || !S_ISREG(st.st_mode) || !IsRecordedBackup(r, st))
        return BackupOwnerState::Unknown;
    return StateOfOwner(r);
}

bool IsTemporaryBackupName(const std::wstring& title, const std::wstring& fileName)
{
    const std::wstring ext = L".xhc5";
    if (fileName.size() != title.size() + 5 + ext.size())
        return false;
    if (fileName.compare(0, title.size(), title) != 0 || fileName[title.size()] != L'~')
        return false;
    for (size_t i = title.size() + 1; i < title.size() + 5; ++i) {
        const wchar_t c = fileName[i];
        if (!((c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f')))
            return false;
    }
    return fileName.compare(title.size() + 5, ext.size(), ext) == 0;
}

StaleBackupRemoval RemoveStaleBackups(const std::wstring& path, const std::function<bool()>& fileComplete)
{
    StaleBackupRemoval removal;
    if (path.empty())
        return removal;
    const std::wstring folder = GetPathFolder(path);
    const std::wstring title = GetPathTitle(path);
    const std::string nativeFolder = folder.empty() ? std::string(".") : NativePath(folder);
    std::vector<std::string> names;
    if (!vt::ListFolder(nativeFolder, names))
        return removal;
    struct stat fileStatus {};
    const bool filePresent = vt::PathStatus(NativePath(path), fileStatus) && S_ISREG(fileStatus.st_mode);
    struct Stale {
        std::wstring backup;
        bool secondName;
    };
    std::vector<Stale> stale;
    for (const std::string& nativeName : names) {
        const std::wstring name = WidePath(nativeName);
        std::wstring backupName;
        if (IsRecordName(title, name, backupName)) {
            // A record whose backup is gone: the save it served has ended,
            // or was killed before it made the backup. Only a record of this
            // program's form that names that backup (or, of the earlier form,
            // names none) goes, and an empty file of a record's name (a
            // record that an earlier version of the program was killed
            // writing).
            const std::wstring backup = folder + backupName;
            const std::wstring record = folder + name;
            struct stat st {};
            OwnerRecord r;
            if (vt::PathStatus(NativePath(backup), st, false) || errno != ENOENT)
                continue;
            const bool empty = IsEmptyFile(record);
            if (!empty && (!ReadRecord(record, r) || !NamesBackup(r, backupName)))
                continue;
            if (!empty && r.host == HostName() && StateOfOwner(r) == BackupOwnerState::Live)
                continue; // its owner is making or removing the backup
            if (vt::RemoveFile(NativePath(record))) {
                ++removal.records;
                LogRemoval("the backup record", record, empty ? "empty, no backup" : "no backup");
            }
            continue;
        }
        if (!IsTemporaryBackupName(title, name))
            continue;
        // A file of a backup's name is this program's leftover only when a
        // record of this program names it, as it was made, for this task
        // file, and the save that made it has ended. Any other file of such a
        // name may be the user's own ("plan~0701.xhc5", a copy made by hand,
        // a second name made with ln) and stays, whatever its age or content.
        const std::wstring backup = folder + name;
        struct stat st {};
        if (!vt::PathStatus(NativePath(backup), st, false) || !S_ISREG(st.st_mode))
            continue;
        if (GetBackupOwnerState(backup, path) == BackupOwnerState::Gone)
            stale.push_back({backup, filePresent && st.st_dev == fileStatus.st_dev && st.st_ino == fileStatus.st_ino});
    }
    if (stale.empty() || !fileComplete || !fileComplete())
        return removal;
    for (const Stale& s : stale) {
        if (!vt::RemoveFile(NativePath(s.backup)))
            continue;
        ++removal.backups;
        if (s.secondName)
            ++removal.second_names;
        LogRemoval("the backup", s.backup, "its save has ended");
        OwnerRecord r;
        const std::wstring record = BackupOwnerRecordPath(s.backup);
        if (ReadRecord(record, r) && NamesBackup(r, GetPathFileName(s.backup)) && vt::RemoveFile(NativePath(record))) {
            ++removal.records;
            LogRemoval("the backup record", record, "with its backup");
        }
    }
    return removal;
}
