/*
 * Keeps the program's folders and flags in one mutex-guarded record and computes a default for a
 * folder that was never set. Getters with a computed default release the lock before working it
 * out, so file-system work does not block other threads. Defaults are not stored, so each call
 * computes them again. Both a chosen temporary folder and the default ones must pass
 * EnsurePrivateFolder. The functions after the namespace build program-relative paths on
 * folders::ExePath.
 */
#include "foundation/app/AppFolders.h"

#include "foundation/io/FileApi.h"
#include "foundation/io/Paths.h"
#include "foundation/text/Unicode.h"

#include <cerrno>
#include <mutex>
#include <optional>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The optionals tell "never set" from "set to an empty text": an empty value that was set is
// returned as it is and the default is not used.
struct Record {
    std::optional<std::wstring> exePath;
    std::optional<std::wstring> settingsFolder;
    std::optional<std::wstring> dataFolder;
    std::optional<std::wstring> tempFolder;
    std::wstring oneTimeFolder;
    std::optional<std::wstring> workingCopyFolder;
    bool portable = false;
    bool debugMode = false;
};

std::mutex g_mutex;
Record g_record;

std::wstring WithSlash(std::wstring folder)
{
    // An empty folder stays empty; with a slash added it would name the root directory.
    if (!folder.empty() && folder.back() != L'/')
        folder += L'/';
    return folder;
}

} // namespace

namespace folders {

std::wstring ExePath()
{
    {
        std::lock_guard<std::mutex> guard(g_mutex);
        if (g_record.exePath)
            return *g_record.exePath;
    }
    char buffer[4096];
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    // readlink does not terminate the buffer, so the length is passed on with it.
    if (n <= 0)
        return std::wstring();
    return WidePath(std::string_view(buffer, static_cast<size_t>(n)));
}

void SetExePath(const std::wstring& path)
{
    std::lock_guard<std::mutex> guard(g_mutex);
    g_record.exePath = path;
}

std::wstring SettingsFolder()
{
    {
        std::lock_guard<std::mutex> guard(g_mutex);
        if (g_record.settingsFolder)
            return *g_record.settingsFolder;
    }
    return DefaultSettingsFolder();
}

void SetSettingsFolder(const std::wstring& folder)
{
    std::lock_guard<std::mutex> guard(g_mutex);
    g_record.settingsFolder = WithSlash(folder);
}

std::wstring DataFolder()
{
    {
        std::lock_guard<std::mutex> guard(g_mutex);
        if (g_record.dataFolder)
            return *g_record.dataFolder;
    }
    return DefaultDataFolder();
}

void SetDataFolder(const std::wstring& folder)
{
    std::lock_guard<std::mutex> guard(g_mutex);
    g_record.dataFolder = WithSlash(folder);
}

std::wstring TempFolder()
{
    {
        std::lock_guard<std::mutex> guard(g_mutex);
        if (g_record.tempFolder)
            return *g_record.tempFolder;
    }
    return DefaultTempFolder();
}

bool SetTempFolder(const std::wstring& folder)
{
    std::wstring f = WithSlash(folder);
    // Creation and checks run before the lock is taken, so readers are not held up by them and a
    // failure leaves the record untouched.
    if (f.empty() || !EnsurePrivateFolder(f))
        return false;
    std::lock_guard<std::mutex> guard(g_mutex);
    g_record.tempFolder = f;
    return true;
}

std::wstring OneTimeFolder()
{
    std::lock_guard<std::mutex> guard(g_mutex);
    return g_record.oneTimeFolder;
}

void SetOneTimeFolder(const std::wstring& folder)
{
    std::lock_guard<std::mutex> guard(g_mutex);
    g_record.oneTimeFolder = WithSlash(folder);
}

std::wstring WorkingCopyFolder()
{
    std::lock_guard<std::mutex> guard(g_mutex);
    // Both values are read under one lock, so the fallback cannot mix with a concurrent change.
    return g_record.workingCopyFolder ? *g_record.workingCopyFolder : g_record.oneTimeFolder;
}

void SetWorkingCopyFolder(const std::wstring& folder)
{
    std::lock_guard<std::mutex> guard(g_mutex);
    g_record.workingCopyFolder = WithSlash(folder);
}

bool Portable()
{
    std::lock_guard<std::mutex> guard(g_mutex);
    return g_record.portable;
}

void SetPortable(bool portable)
{
    std::lock_guard<std::mutex> guard(g_mutex);
    g_record.portable = portable;
}

bool DebugMode()
{
    std::lock_guard<std::mutex> guard(g_mutex);
    return g_record.debugMode;
}

void SetDebugMode(bool debugMode)
{
    std::lock_guard<std::mutex> guard(g_mutex);
    g_record.debugMode = debugMode;
}

void Reset()
{
    std::lock_guard<std::mutex> guard(g_mutex);
    g_record = Record();
}

std::wstring DefaultSettingsFolder()
{
    std::wstring base = GetSpecialFolderPath(kCsidlAppData);
    // An empty base is passed on, since appending to it would give the relative path "Vorn5/". The
    // other defaults built on a base folder do the same.
    return base.empty() ? base : base + L"Vorn5/";
}

std::wstring DefaultDataFolder()
{
    std::wstring base = GetSpecialFolderPath(kCsidlLocalAppData);
    return base.empty() ? base : base + L"Vorn5/documents/";
}

std::wstring DefaultTempFolder()
{
    const char* runtime = ::getenv("XDG_RUNTIME_DIR");
    // A relative value is ignored, and a folder that fails the privacy check falls through to the
    // one under /tmp.
    if (runtime && runtime[0] == '/') {
        std::wstring f = WithSlash(WidePath(runtime)) + L"Vorn5Temp/";
        if (EnsurePrivateFolder(f))
            return f;
    }
    // The effective user id keeps users apart in the shared /tmp: id 1000 gives
    // "/tmp/Vorn5Temp-1000/". Another user could create that name first, so the ownership check
    // still decides.
    std::wstring f = WidePath("/tmp/Vorn5Temp-" + std::to_string(::geteuid()) + "/");
    if (EnsurePrivateFolder(f))
        return f;
    return std::wstring();
}

std::wstring DefaultWorkingCopyFolder()
{
    const std::wstring state = GetUserStateFolder();
    return state.empty() ? state : state + L"Vorn5/WorkingCopies/";
}

} // namespace folders

bool EnsurePrivateFolder(const std::wstring& folder)
{
    if (folder.empty())
        return false;
    std::string path = NativePath(folder);
    // Trailing slashes must go: with one, the open below would follow a symlink despite
    // O_NOFOLLOW, and the split into parent and name would come out wrong.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    // Parents with the usual mode; the folder itself private.
    std::string::size_type slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0)
        CreatePathFolderA(path.substr(0, slash + 1));
    // An existing entry is no failure yet; the checks below decide whether it is acceptable.
    if (!vt::MakeFolder(path, 0700) && errno != EEXIST)
        return false;
    // Type, owner and mode are checked and changed through one descriptor, so they concern the
    // same directory even if the path is replaced meanwhile.
    int fd = vt::OpenFile(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = vt::FileStatus(fd, st) && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
    // The mask covers the group and other bits: 0755 & 077 is 055, so the mode becomes 0700.
    if (ok && (st.st_mode & 077) != 0)
        ok = vt::SetFileMode(fd, 0700);
    vt::CloseFile(fd);
    return ok;
}

std::wstring GetExePath()
{
    return folders::ExePath();
}

std::wstring GetExeFolder()
{
    return GetPathFolder(GetExePath());
}

std::wstring MakeExeRelativePath(const std::wstring& path)
{
    // The base here is the program's full path, while MakeExeAbsolutePath passes its folder.
    return MakeRelativePathFrom(GetExePath(), path);
}

std::wstring MakeExeAbsolutePath(const std::wstring& path)
{
    return MakeAbsolutePathFrom(GetExeFolder(), path);
}

namespace VornApp {

std::wstring GetUserSettingFolder()
{
    return folders::SettingsFolder();
}

} // namespace VornApp
