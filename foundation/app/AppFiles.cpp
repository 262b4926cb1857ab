/*
 * Deletes folder trees confined to a given root and adapts the recent-file list and names to
 * portable mode. DeleteTempFolder supplies the temporary folder as root to DeleteFolderInside,
 * which resolves both paths, checks containment, opens the target's parent and hands the last path
 * component to DeleteTreeAt. That function works through directory descriptors and uses the text
 * path only for its error box. The portable-mode functions change nothing unless
 * folders::Portable() is true.
 */
#include "foundation/app/AppFiles.h"

#include "foundation/io/FileApi.h"
#include "foundation/app/AppFolders.h"
#include "foundation/app/ErrorBox.h"
#include "foundation/io/Paths.h"
#include "foundation/text/Numbers.h"
#include "foundation/text/Unicode.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace VornApp {
// ---- DeleteTempFolder -----------------------------------------------------------------

namespace {

std::string RealPath(const std::string& path)
{
    // With a null buffer realpath allocates the result, which has to be freed here. An empty
    // return means failure, and the caller reads errno for the cause.
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved)
        return std::string();
    std::string out = resolved;
    std::free(resolved);
    return out;
}

// Whether `inner` names something strictly below `outer` (both canonical).
bool IsStrictlyInside(const std::string& inner, const std::string& outer)
{
    if (outer.empty() || inner.empty())
        return false;
    // The added slash keeps "/tmp/ab" from counting as inside "/tmp/a"; "/" already ends in one.
    std::string prefix = outer == "/" ? outer : outer + "/";
    return inner.size() > prefix.size() && inner.compare(0, prefix.size(), prefix) == 0;
}

bool DeleteTreeAt(int parentFd, const std::string& name, const std::string& path, bool resetReadOnly)
{
    // O_NOFOLLOW makes the open fail on a symlink, so a link put in place of a folder is not
    // walked.
    int fd = ::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == EACCES && resetReadOnly) {
        struct stat st {};
        if (::fstatat(parentFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode) &&
            ::fchmodat(parentFd, name.c_str(), st.st_mode | S_IRWXU, 0) == 0)
            fd = ::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    // An empty folder that cannot be opened may still be removable, since that takes rights on the
    // parent.
    if (fd < 0)
        return ::unlinkat(parentFd, name.c_str(), AT_REMOVEDIR) == 0;
    // On success the stream owns fd and closedir closes it, so fd stays usable for the calls below
    // until then. Only the failure path closes it by hand.
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        vt::CloseFile(fd);
        return false;
    }
    // All names are collected before anything is deleted, so that removals cannot disturb the
    // readdir walk.
    std::vector<std::string> names;
    while (dirent* entry = ::readdir(dir)) {
        std::string n = entry->d_name;
        if (n != "." && n != "..")
            names.push_back(n);
    }
    bool boxShown = false;
    for (const std::string& n : names) {
        std::string entryPath = path + "/" + n;
        struct stat st {};
        if (::fstatat(fd, n.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) {
            // The result can be ignored: a subfolder that survives makes the final removal of this
            // folder fail, and that is what the caller sees.
            DeleteTreeAt(fd, n, entryPath, resetReadOnly);
            continue;
        }
        if (::unlinkat(fd, n.c_str(), 0) == 0)
            continue;
        int error = errno;
        // Unlinking needs write permission on the containing folder, so the mode of fd is changed
        // and not that of the file.
        if (resetReadOnly && (error == EACCES || error == EPERM)) {
            struct stat self {};
            if (vt::FileStatus(fd, self) && ::fchmod(fd, self.st_mode | S_IRWXU) == 0 &&
                ::unlinkat(fd, n.c_str(), 0) == 0)
                continue;
            error = errno;
        }
        if (!boxShown) {
            boxShown = true;
            ShowErrorBox(static_cast<uint32_t>(error), L"一時ファイルのクリーンアップができません。\n{ErrorCode}\n\n%ls",
                         WidePath(entryPath).c_str());
        }
    }
    ::closedir(dir);
    return ::unlinkat(parentFd, name.c_str(), AT_REMOVEDIR) == 0;
}

} // namespace

bool DeleteTempFolder(const std::wstring& folder, bool resetReadOnly)
{
    return DeleteFolderInside(folder, folders::TempFolder(), resetReadOnly);
}

bool DeleteFolderInside(const std::wstring& folder, const std::wstring& within, bool resetReadOnly)
{
    if (Utf16Length(folder) <= 2)
        return false;
    std::string native = NativePath(folder);
    std::string target = RealPath(native);
    // Saved at once, because resolving the root may overwrite errno.
    int resolveError = errno;
    std::string root = RealPath(NativePath(within));
    if (target.empty() && resolveError == ENOENT)
        return false; // nothing there to delete
    // An unresolved path is empty and fails this test too, so a missing root also ends in the
    // error box.
    if (!IsStrictlyInside(target, root)) {
        ShowSystemMessageBox(L"ERROR", L"内部エラー(作業用パス異常)", MsgIcon::Error, MsgButtons::Ok);
        return false;
    }
    // The resolved path is absolute without a trailing slash: "/tmp/w/x" splits into "/tmp/w" and
    // "x".
    size_t slash = target.rfind('/');
    std::string parent = slash == 0 ? "/" : target.substr(0, slash);
    std::string name = target.substr(slash + 1);
    int parentFd = vt::OpenFile(parent, O_RDONLY | O_DIRECTORY);
    if (parentFd < 0)
        return false;
    bool ok = DeleteTreeAt(parentFd, name, target, resetReadOnly);
    vt::CloseFile(parentFd);
    return ok;
}

// ---- portable mode ---------------------------------------------------------------------

void ConvertMruPaths(ProfileAccess& profile, bool toRelative)
{
    if (!folders::Portable())
        return;
    const std::wstring section = L"Recent File List";
    for (int n = 1; n <= 8; ++n) {
        std::wstring key = WFormat(L"File%d", n);
        std::wstring value = profile.GetProfileString(section, key, L"");
        if (value.empty())
            break;
        profile.WriteProfileString(section, key, toRelative ? MakeExeRelativePath(value) : MakeExeAbsolutePath(value));
    }
}

std::wstring AddPortableSuffix(const std::wstring& name)
{
    if (!folders::Portable())
        return name;
    if (name.empty())
        return L"(Portable)";
    return name + L" (Portable)";
}

} // namespace VornApp
