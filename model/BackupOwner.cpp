#include "model/BackupOwner.h"

#include "foundation/io/FileApi.h"
#include "foundation/io/Paths.h"
#include "foundation/text/Unicode.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <sstream>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A backup without an owner that can be asked is left this long.
constexpr time_t kUnknownOwnerAgeSeconds = 24 * 60 * 60;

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

struct OwnerRecord {
    std::string host;
    std::string boot;
    long pid = 0;
    std::string start;
};

std::string FormatRecord(const OwnerRecord& r)
{
    return "vorn-backup-owner 1\nhost " + r.host + "\nboot " + r.boot + "\npid " + std::to_string(r.pid) +
           "\nstart " + r.start + "\n";
}

bool ParseRecord(const std::string& text, OwnerRecord& r)
{
    std::istringstream lines(text);
    std::string line;
    if (!std::getline(lines, line) || line != "vorn-backup-owner 1")
        return false;
    bool pid = false;
    while (std::getline(lines, line)) {
        const size_t blank = line.find(' ');
        const std::string key = line.substr(0, blank);
        const std::string value = blank == std::string::npos ? std::string() : line.substr(blank + 1);
        if (key == "host") {
            r.host = value;
        } else if (key == "boot") {
            r.boot = value;
        } else if (key == "start") {
            r.start = value;
        } else if (key == "pid") {
            char* end = nullptr;
            r.pid = std::strtol(value.c_str(), &end, 10);
            pid = end && *end == '\0' && r.pid > 0;
        }
    }
    return pid;
}

bool ProcessExists(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

} // namespace

std::wstring BackupOwnerRecordPath(const std::wstring& backupPath)
{
    return GetPathFolder(backupPath) + L"." + GetPathFileName(backupPath) + L".owner";
}

bool WriteBackupOwner(const std::wstring& backupPath)
{
    OwnerRecord r;
    r.host = HostName();
    r.boot = BootId();
    r.pid = static_cast<long>(::getpid());
    r.start = ProcessStart(::getpid());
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

BackupOwnerState GetBackupOwnerState(const std::wstring& backupPath)
{
    std::string text;
    if (!vt::ReadWholeFile(NativePath(BackupOwnerRecordPath(backupPath)), text, 4096))
        return BackupOwnerState::Unknown;
    OwnerRecord r;
    if (!ParseRecord(text, r) || r.host.empty() || r.host != HostName())
        return BackupOwnerState::Unknown;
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

int RemoveStaleBackups(const std::wstring& path, const std::function<bool()>& fileComplete)
{
    if (path.empty())
        return 0;
    const std::wstring folder = GetPathFolder(path);
    const std::wstring title = GetPathTitle(path);
    const std::string nativeFolder = folder.empty() ? std::string(".") : NativePath(folder);
    std::vector<std::wstring> stale;
    std::vector<std::string> names;
    if (vt::ListFolder(nativeFolder, names)) {
        const time_t now = ::time(nullptr);
        for (const std::string& nativeName : names) {
            const std::wstring name = WidePath(nativeName);
            if (!IsTemporaryBackupName(title, name))
                continue;
            const std::wstring backup = folder + name;
            struct stat st {};
            if (!vt::PathStatus(NativePath(backup), st, false) || !S_ISREG(st.st_mode))
                continue;
            switch (GetBackupOwnerState(backup)) {
            case BackupOwnerState::Live:
                break;
            case BackupOwnerState::Gone:
                stale.push_back(backup);
                break;
            case BackupOwnerState::Unknown:
                // The change time: a backup that is a second name of the file
                // keeps the file's old modification time.
                if (now - st.st_ctime > kUnknownOwnerAgeSeconds)
                    stale.push_back(backup);
                break;
            }
        }
    }
    if (stale.empty() || !fileComplete || !fileComplete())
        return 0;
    int removed = 0;
    for (const std::wstring& backup : stale) {
        if (vt::RemoveFile(NativePath(backup)))
            ++removed;
        RemoveBackupOwner(backup);
    }
    return removed;
}
