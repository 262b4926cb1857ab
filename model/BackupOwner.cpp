#include "model/BackupOwner.h"

#include "foundation/base/Clock.h"
#include "foundation/base/Guid.h"
#include "foundation/io/FileApi.h"
#include "foundation/io/Paths.h"
#include "foundation/text/Unicode.h"
#include "model/TaskAttributeTexts.h"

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

// A backup without an owner that can be asked is left this long.
constexpr int64_t kUnknownOwnerAgeSeconds = 24 * 60 * 60;
// The first line of a record; records of the earlier form ("1") name
// neither the backup nor the task file and prove nothing about them.
constexpr const char* kRecordHeader = "vorn-backup-owner 2";
constexpr const char* kEarlierRecordHeader = "vorn-backup-owner 1";
// Records are a few hundred bytes.
constexpr uint64_t kRecordReadCap = 4096;
// How far into a file its file id is looked for: the record element follows
// the file node's own attachments, rules and calendar. A file whose id lies
// further in is not taken for a backup.
constexpr size_t kFileIdSearchBytes = size_t{4} << 20;
constexpr size_t kFileIdReadBlock = size_t{64} << 10;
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
           std::to_string(r.identity.size) + "\nmtime " + std::to_string(r.identity.mtime_ns) + "\n";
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

// ---- the file id at the start of a task file ----

// The text of a task file as far as it has been read, reduced to what the
// search needs: ASCII stays, every other character (or byte of one) becomes
// 0x80. In code page 932 no byte of a double-byte character is "<", ">", a
// quotation mark, "=" or a blank, so the markup found is real markup.
class TaskFileHead {
public:
    // Appends read bytes; `utf16` for a file that began with FF FE.
    void Append(const char* bytes, size_t size, bool utf16)
    {
        if (!utf16) {
            for (size_t i = 0; i < size; ++i) {
                const unsigned char c = static_cast<unsigned char>(bytes[i]);
                text_ += c < 0x80 ? static_cast<char>(c) : '\x80';
            }
            return;
        }
        pending_.append(bytes, size);
        size_t i = 0;
        for (; i + 1 < pending_.size(); i += 2) {
            const unsigned unit =
                static_cast<unsigned char>(pending_[i]) | (static_cast<unsigned char>(pending_[i + 1]) << 8);
            text_ += unit < 0x80 ? static_cast<char>(unit) : '\x80';
        }
        pending_.erase(0, i);
    }

    enum class Found { Id, NoId, ReadMore };

    // Looks for the "file" element after the root "footprint" and takes its
    // "id" attribute. Each call goes on from where the last one stopped.
    Found FindId(GUID& id)
    {
        if (root_ == std::string::npos) {
            root_ = FindTag("footprint", searched_);
            if (root_ == std::string::npos) {
                searched_ = SearchAgainFrom();
                return MoreOrNot();
            }
            searched_ = root_ + 1;
        }
        if (element_ == std::string::npos) {
            element_ = FindTag("file", searched_);
            if (element_ == std::string::npos) {
                searched_ = std::max(searched_, SearchAgainFrom());
                return MoreOrNot();
            }
        }
        size_t i = element_ + 5;
        while (true) {
            while (i < text_.size() && IsBlank(text_[i]))
                ++i;
            if (i >= text_.size())
                return MoreOrNot();
            if (text_[i] == '>' || text_[i] == '/')
                return Found::NoId;
            const size_t nameStart = i;
            while (i < text_.size() && !IsBlank(text_[i]) && text_[i] != '=' && text_[i] != '>' && text_[i] != '/')
                ++i;
            const std::string name = text_.substr(nameStart, i - nameStart);
            while (i < text_.size() && IsBlank(text_[i]))
                ++i;
            if (i >= text_.size())
                return MoreOrNot();
            if (text_[i] != '=')
                return Found::NoId;
            ++i;
            while (i < text_.size() && IsBlank(text_[i]))
                ++i;
            if (i >= text_.size())
                return MoreOrNot();
            const char quote = text_[i];
            if (quote != '"' && quote != '\'')
                return Found::NoId;
            const size_t end = text_.find(quote, i + 1);
            if (end == std::string::npos)
                return MoreOrNot();
            if (name == "id") {
                std::wstring value;
                for (size_t k = i + 1; k < end; ++k)
                    value += static_cast<wchar_t>(static_cast<unsigned char>(text_[k]));
                id = ParseGuidText(value);
                return IsNullGuid(id) ? Found::NoId : Found::Id;
            }
            i = end + 1;
        }
    }

    size_t Size() const { return text_.size(); }

private:
    static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    // The start of the first "<name" followed by a blank, "/" or ">" at or
    // after `from`.
    size_t FindTag(const std::string& name, size_t from) const
    {
        const std::string open = "<" + name;
        for (size_t at = text_.find(open, from); at != std::string::npos; at = text_.find(open, at + 1)) {
            const size_t next = at + open.size();
            if (next < text_.size() && (IsBlank(text_[next]) || text_[next] == '/' || text_[next] == '>'))
                return at;
        }
        return std::string::npos;
    }

    Found MoreOrNot() const { return text_.size() < kFileIdSearchBytes ? Found::ReadMore : Found::NoId; }
    // Where a search for a tag not found yet starts again once more text has
    // come: a tag may begin in the last characters read.
    size_t SearchAgainFrom() const { return text_.size() > kLongestTag ? text_.size() - kLongestTag : 0; }

    static constexpr size_t kLongestTag = 16;
    std::string text_;
    std::string pending_;
    size_t searched_ = 0;
    size_t root_ = std::string::npos;
    size_t element_ = std::string::npos;
};

// The file id of the task file at the native path, read from its start only
// (never the whole file), with the status of the file read. False when it is
// no regular file, cannot be read, or holds no file id near its start.
// `followLinks` false refuses a link.
bool ReadFileId(const std::string& nativePath, bool followLinks, GUID& id, struct stat& st)
{
    const int fd =
        vt::OpenFile(nativePath, O_RDONLY | O_NOCTTY | O_NONBLOCK | (followLinks ? 0 : O_NOFOLLOW));
    if (fd < 0)
        return false;
    bool found = false;
    if (vt::FileStatus(fd, st) && S_ISREG(st.st_mode)) {
        TaskFileHead head;
        std::vector<char> block(kFileIdReadBlock);
        bool first = true;
        bool utf16 = false;
        while (head.Size() < kFileIdSearchBytes) {
            ssize_t got = vt::ReadFromFile(fd, block.data(), block.size());
            if (got <= 0)
                break;
            size_t skip = 0;
            if (first) {
                first = false;
                utf16 = got >= 2 && static_cast<unsigned char>(block[0]) == 0xFF &&
                        static_cast<unsigned char>(block[1]) == 0xFE;
                skip = utf16 ? 2 : 0;
            }
            head.Append(block.data() + skip, static_cast<size_t>(got) - skip, utf16);
            const TaskFileHead::Found result = head.FindId(id);
            if (result != TaskFileHead::Found::ReadMore) {
                found = result == TaskFileHead::Found::Id;
                break;
            }
            if (static_cast<size_t>(got) < block.size())
                break;
        }
    }
    vt::CloseFile(fd);
    return found;
}

// ---- the task file and the names beside it ----

// The task file whose backups are looked at: its status and, read once when
// first asked, its file id.
class TaskFileFacts {
public:
    explicit TaskFileFacts(const std::wstring& path) : path_(path)
    {
        present_ = vt::PathStatus(NativePath(path), st_) && S_ISREG(st_.st_mode);
    }
    bool Present() const { return present_; }
    const struct stat& Status() const { return st_; }
    // The file id; null when it has none or cannot be read.
    const GUID& Id()
    {
        if (!idRead_) {
            idRead_ = true;
            struct stat st {};
            if (!present_ || !ReadFileId(NativePath(path_), true, id_, st) || st.st_dev != st_.st_dev ||
                st.st_ino != st_.st_ino)
                id_ = GUID_NULL;
        }
        return id_;
    }

private:
    std::wstring path_;
    struct stat st_ {};
    bool present_ = false;
    bool idRead_ = false;
    GUID id_ = GUID_NULL;
};

// Whether the backup holds this task file's content: the task file's own
// file id, and not newer than the task file.
bool HoldsTheFilesContent(const std::wstring& backup, const struct stat& backupStatus, TaskFileFacts& file)
{
    if (!file.Present())
        return false;
    if (Nanoseconds(backupStatus.st_mtim) > Nanoseconds(file.Status().st_mtim))
        return false;
    const GUID& fileId = file.Id();
    if (IsNullGuid(fileId))
        return false;
    GUID id = GUID_NULL;
    struct stat st {};
    return ReadFileId(NativePath(backup), false, id, st) && st.st_dev == backupStatus.st_dev &&
           st.st_ino == backupStatus.st_ino && id == fileId;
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

bool WriteBackupOwner(const std::wstring& backupPath, const std::wstring& filePath)
{
    struct stat st {};
    if (!vt::PathStatus(NativePath(backupPath), st, false))
        return false;
    OwnerRecord r;
    r.host = HostName();
    r.boot = BootId();
    r.pid = static_cast<long>(::getpid());
    r.start = ProcessStart(::getpid());
    r.file = NativePath(GetPathFileName(filePath));
    r.backup = NativePath(GetPathFileName(backupPath));
    r.identity = IdentityOf(st);
    // Not flushed: the record matters only while this process lives, and a
    // record cut short by a crash reads as no record (the backup is kept).
    const std::string text = FormatRecord(r);
    const int fd = vt::OpenFile(NativePath(BackupOwnerRecordPath(backupPath)), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW,
                                0600);
    if (fd < 0)
        return false;
    const bool written = vt::WriteToFile(fd, text.data(), text.size());
    vt::CloseFile(fd);
    return written;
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
        !vt::PathStatus(NativePath(backupPath), st, false) || !S_ISREG(st.st_mode) || IdentityOf(st) != r.identity)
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
    TaskFileFacts file(path);
    struct Stale {
        std::wstring backup;
        bool secondName;
    };
    std::vector<Stale> stale;
    const int64_t now = CurrentClock().NowUnixMs() / 1000;
    for (const std::string& nativeName : names) {
        const std::wstring name = WidePath(nativeName);
        std::wstring backupName;
        if (IsRecordName(title, name, backupName)) {
            // A record whose backup is gone: the save it served has ended.
            // Only a record of this program's form that names that backup
            // (or, of the earlier form, names none) goes.
            const std::wstring backup = folder + backupName;
            struct stat st {};
            OwnerRecord r;
            if (vt::PathStatus(NativePath(backup), st, false) || errno != ENOENT)
                continue;
            if (!ReadRecord(folder + name, r) || !NamesBackup(r, backupName))
                continue;
            if (r.host == HostName() && StateOfOwner(r) == BackupOwnerState::Live)
                continue; // its owner is removing it
            if (vt::RemoveFile(NativePath(folder + name)))
                ++removal.records;
            continue;
        }
        if (!IsTemporaryBackupName(title, name))
            continue;
        const std::wstring backup = folder + name;
        struct stat st {};
        if (!vt::PathStatus(NativePath(backup), st, false) || !S_ISREG(st.st_mode))
            continue;
        bool leftover = false;
        switch (GetBackupOwnerState(backup, path)) {
        case BackupOwnerState::Live:
            break;
        case BackupOwnerState::Gone:
            leftover = true;
            break;
        case BackupOwnerState::Unknown:
            // The change time: a backup that is a second name of the file
            // keeps the file's old modification time.
            leftover = now - static_cast<int64_t>(st.st_ctime) > kUnknownOwnerAgeSeconds && HoldsTheFilesContent(backup, st, file);
            break;
        }
        if (leftover)
            stale.push_back({backup, file.Present() && st.st_dev == file.Status().st_dev &&
                                         st.st_ino == file.Status().st_ino});
    }
    if (stale.empty() || !fileComplete || !fileComplete())
        return removal;
    for (const Stale& s : stale) {
        if (!vt::RemoveFile(NativePath(s.backup)))
            continue;
        ++removal.backups;
        if (s.secondName)
            ++removal.second_names;
        OwnerRecord r;
        const std::wstring record = BackupOwnerRecordPath(s.backup);
        if (ReadRecord(record, r) && NamesBackup(r, GetPathFileName(s.backup)) && vt::RemoveFile(NativePath(record)))
            ++removal.records;
    }
    return removal;
}
