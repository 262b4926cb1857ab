/*
 * Finds the user's standard folders, splits and rewrites path strings, and creates or lists
 * folders. Paths are mostly handled as wide strings and turned into native bytes for system calls.
 * The splitting functions share SplitParts, whose folder, title and extension joined together give
 * the input back. NormalizePathLexically underlies the containment test and the conversions
 * between relative and absolute paths; it works on text alone, so symlinks are not resolved. Where
 * no home folder can be found, the folder lookups that need one return an empty string.
 */
#include "foundation/io/Paths.h"

#include "foundation/io/FileApi.h"

#include "foundation/text/Unicode.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Empty stays empty; adding a slash would turn an unknown folder into the root.
std::wstring WithSlash(std::wstring folder)
{
    if (!folder.empty() && folder.back() != L'/')
        folder += L'/';
    return folder;
}

// An environment value that is an absolute path, else empty.
std::wstring AbsoluteEnv(const char* name)
{
    const char* value = ::getenv(name);
    if (!value || value[0] != '/')
        return std::wstring();
    return WidePath(value);
}

// Prefers HOME and falls back to the password entry of the effective user. A successful lookup can
// still leave result null when the user has no entry, hence the separate test.
std::wstring HomeFolder()
{
    std::wstring home = AbsoluteEnv("HOME");
    if (!home.empty())
        return home;
    struct passwd pw {};
    struct passwd* result = nullptr;
    char buffer[4096];
    if (::getpwuid_r(::geteuid(), &pw, buffer, sizeof buffer, &result) == 0 && result && result->pw_dir)
        return WidePath(result->pw_dir);
    return std::wstring();
}

// homeRelative must bring its own trailing slash, since only the other parts go through WithSlash.
// With HOME=/home/user and the variable unset or relative, L".config/" gives /home/user/.config/.
std::wstring XdgFolder(const char* variable, const wchar_t* homeRelative)
{
    std::wstring value = AbsoluteEnv(variable);
    if (!value.empty())
        return WithSlash(value);
    std::wstring home = HomeFolder();
    if (home.empty())
        return std::wstring();
    return WithSlash(home) + homeRelative;
}

template <class Char>
void SplitParts(std::basic_string_view<Char> path, std::basic_string<Char>& folder,
                std::basic_string<Char>& title, std::basic_string<Char>& ext)
{
    size_t slash = path.rfind(Char('/'));
    size_t nameStart = slash == std::basic_string_view<Char>::npos ? 0 : slash + 1;
    folder.assign(path.substr(0, nameStart));
    std::basic_string_view<Char> name = path.substr(nameStart);
    // Only the last dot of the name counts, and the extension keeps it: "/a/b.tar.gz" gives "/a/",
    // "b.tar" and ".gz". A name such as ".profile" has an empty title and is all extension. Dots
    // in the folder part are not seen.
    size_t dot = name.rfind(Char('.'));
    if (dot == std::basic_string_view<Char>::npos) {
        title.assign(name);
        ext.clear();
    } else {
        title.assign(name.substr(0, dot));
        ext.assign(name.substr(dot));
    }
}

// Empty parts are dropped, so "/a//b/" gives "a" and "b". Callers that care about a leading or
// trailing slash must look at the path themselves.
std::vector<std::wstring> Components(std::wstring_view path)
{
    std::vector<std::wstring> parts;
    size_t i = 0;
    while (i <= path.size()) {
        size_t j = path.find(L'/', i);
        if (j == std::wstring_view::npos)
            j = path.size();
        if (j > i)
            parts.emplace_back(path.substr(i, j - i));
        i = j + 1;
    }
    return parts;
}

struct DirCloser {
    void operator()(DIR* d) const { ::closedir(d); }
};

// Compares with ASCII letters folded to upper case, so "_" sorts after the letters. Names equal
// but for case fall back to byte order, which keeps the sorted order definite: "A.txt" comes
// before "a.txt".
bool AsciiLess(const std::string& a, const std::string& b)
{
    auto up = [](unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; };
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        int x = up(static_cast<unsigned char>(a[i]));
        int y = up(static_cast<unsigned char>(b[i]));
        if (x != y)
            return x < y;
    }
    if (a.size() != b.size())
        return a.size() < b.size();
    return a < b;
}

} // namespace

std::wstring GetSpecialFolderPath(int csidl)
{
    switch (csidl) {
    case kCsidlDesktop:
    case kCsidlDesktopDirectory:
        return XdgFolder("XDG_DESKTOP_DIR", L"Desktop/");
    case kCsidlPersonal:
        return XdgFolder("XDG_DOCUMENTS_DIR", L"Documents/");
    case kCsidlAppData:
        return XdgFolder("XDG_CONFIG_HOME", L".config/");
    case kCsidlLocalAppData:
        return XdgFolder("XDG_DATA_HOME", L".local/share/");
    case kCsidlProfile:
        return WithSlash(HomeFolder());
    default:
        return std::wstring();
    }
}

std::wstring GetUserStateFolder()
{
    return XdgFolder("XDG_STATE_HOME", L".local/state/");
}

PathParts SplitPath(std::wstring_view path)
{
    PathParts parts;
    SplitParts(path, parts.folder, parts.title, parts.ext);
    return parts;
}

std::wstring GetPathFolder(std::wstring_view path)
{
    return SplitPath(path).folder;
}

std::wstring GetPathTitle(std::wstring_view path)
{
    return SplitPath(path).title;
}

std::string GetPathTitleA(std::string_view path)
{
    std::string folder, title, ext;
    SplitParts(path, folder, title, ext);
    return title;
}

std::wstring GetPathFileName(std::wstring_view path)
{
    PathParts p = SplitPath(path);
    return p.title + p.ext;
}

std::wstring GetPathExt(std::wstring_view path)
{
    return SplitPath(path).ext;
}

// Takes the new extension with or without its dot: "bak" and ".bak" both turn "/a/b.txt" into
// "/a/b.bak". An empty one removes the extension.
std::wstring ChangePathExt(std::wstring_view newExt, std::wstring_view path)
{
    PathParts p = SplitPath(path);
    std::wstring out = p.drive + p.folder + p.title;
    if (!newExt.empty()) {
        if (newExt.front() != L'.')
            out += L'.';
        out += newExt;
    }
    return out;
}

// Creates what stands before the last slash, outermost level first; the name after it is not
// created. For "/a/b/c.txt" the parts tried are "/a", "/a/b" and "/a/b/". A folder meant as a
// whole therefore needs a trailing slash.
bool CreatePathFolderA(const std::string& path)
{
    std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos)
        return true; // no folder part: the current folder
    std::string folder = path.substr(0, slash + 1);
    for (size_t i = 1; i <= folder.size(); ++i) {
        if (i == folder.size() || folder[i] == '/') {
            std::string part = folder.substr(0, i);
            if (part.empty())
                continue;
            if (!vt::MakeFolder(part, 0777) && errno != EEXIST)
                return false;
        }
    }
    struct stat st {};
    // EEXIST is accepted above whatever kind of entry has the name, so the final check makes sure
    // that a directory is there.
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreatePathFolder(const std::wstring& path)
{
    return CreatePathFolderA(NativePath(path));
}

std::wstring MakeWildcardPath(const std::wstring& folder)
{
    return folder + L"*";
}

// Appends to the list without clearing it; a folder that cannot be opened adds nothing. The mask
// applies to file names, not to subfolders, and ignores case. Files of a folder come before those
// of its subfolders, each group sorted by AsciiLess.
void ListFiles(std::vector<std::wstring>& list, const std::wstring& pattern, bool recursive)
{
    PathParts parts = SplitPath(pattern);
    std::string folder = NativePath(parts.folder);
    std::string mask = NativePath(parts.title + parts.ext);
    std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.empty() ? "." : folder.c_str()));
    if (!dir)
        return;
    int dfd = ::dirfd(dir.get());
    std::vector<std::string> files;
    std::vector<std::string> folders;
    while (dirent* entry = ::readdir(dir.get())) {
        std::string name = entry->d_name;
        if (name.empty() || name[0] == '.')
            continue; // hidden, "." and ".."
        struct stat lst {};
        if (::fstatat(dfd, name.c_str(), &lst, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        // Tested on the entry itself, not on a link's target, so recursion never enters a
        // symlinked directory and cannot run in circles through one.
        if (S_ISDIR(lst.st_mode)) {
            folders.push_back(name);
            continue;
        }
        struct stat st = lst;
        // A link is judged by its target: one to a regular file is listed, a dangling one is
        // skipped.
        if (S_ISLNK(lst.st_mode) && ::fstatat(dfd, name.c_str(), &st, 0) != 0)
            continue;
        if (!S_ISREG(st.st_mode))
            continue; // directories behind symlinks, devices, sockets
        if (::fnmatch(mask.c_str(), name.c_str(), FNM_CASEFOLD) == 0)
            files.push_back(name);
    }
    // Closed before the recursion, so a deep tree does not hold one open descriptor per level.
    dir.reset();
    std::sort(files.begin(), files.end(), AsciiLess);
    for (const std::string& name : files)
        list.push_back(parts.folder + WidePath(name));
    if (!recursive)
        return;
    std::sort(folders.begin(), folders.end(), AsciiLess);
    for (const std::string& name : folders)
        ListFiles(list, parts.folder + WidePath(name) + L"/" + parts.title + parts.ext, true);
}

std::wstring NormalizePathLexically(std::wstring_view path)
{
    if (path.empty())
        return std::wstring();
    bool absolute = path.front() == L'/';
    bool trailing = path.back() == L'/';
    std::vector<std::wstring> out;
    for (std::wstring& part : Components(path)) {
        if (part == L".")
            continue;
        if (part == L"..") {
            // A ".." cancels the named part before it. With none left it is dropped at the root
            // but kept in a relative path: "/../a" gives "/a", "a/../../b" gives "../b".
            if (!out.empty() && out.back() != L"..")
                out.pop_back();
            else if (!absolute)
                out.push_back(part);
            continue;
        }
        out.push_back(std::move(part));
    }
    std::wstring result = absolute ? L"/" : L"";
    for (size_t i = 0; i < out.size(); ++i) {
        if (i)
            result += L'/';
        result += out[i];
    }
    if (trailing && !out.empty())
        result += L'/';
    // A relative path that cancels out, such as "a/..", becomes "." because an empty result is
    // kept for empty input.
    if (result.empty())
        result = L".";
    return result;
}

// Accepts a name that can serve as a single path component: both slash kinds, the two dot names
// and control characters are refused. Dots elsewhere are fine, as in "..txt".
bool IsSafeAttachmentName(std::wstring_view name)
{
    if (name.empty() || name == L"." || name == L"..")
        return false;
    for (wchar_t c : name) {
        if (c == L'/' || c == L'\\')
            return false;
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
            return false;
    }
    return true;
}

bool IsPathInsideFolder(const std::wstring& path, const std::wstring& folder)
{
    // An empty folder would otherwise become the base "/" and contain every absolute path.
    if (path.empty() || folder.empty())
        return false;
    std::wstring base = NormalizePathLexically(folder);
    if (base.empty() || base.back() != L'/')
        base += L'/';
    const std::wstring full = NormalizePathLexically(path);
    // The slash ending base keeps "/database" out of "/data". The size test excludes the folder
    // itself, so "/data/" is not inside "/data".
    return full.size() > base.size() && full.compare(0, base.size(), base) == 0;
}

// From /opt/app/bin/x to /opt/app/data/f.txt two parts are common; "bin" becomes ".." and the rest
// follows, giving "../data/f.txt". A target below the program's folder starts with "./". Unless
// both paths are absolute, the path comes back unchanged.
std::wstring MakeRelativePathFrom(const std::wstring& exePath, const std::wstring& path)
{
    if (path.empty() || path.front() != L'/' || exePath.empty() || exePath.front() != L'/')
        return path;
    std::vector<std::wstring> from = Components(NormalizePathLexically(GetPathFolder(exePath)));
    std::wstring normal = NormalizePathLexically(path);
    std::vector<std::wstring> to = Components(normal);
    size_t common = 0;
    while (common < from.size() && common < to.size() && from[common] == to[common])
        ++common;
    std::wstring result;
    if (common == from.size()) {
        result = L".";
    } else {
        for (size_t i = common; i < from.size(); ++i)
            result += i == common ? L".." : L"/..";
    }
    for (size_t i = common; i < to.size(); ++i)
        result += L"/" + to[i];
    if (normal.back() == L'/' && to.size() > common)
        result += L'/';
    return result;
}

// Undoes MakeRelativePathFrom, but takes the folder rather than the program's path: "/opt/app/bin"
// and "../data/f.txt" give "/opt/app/data/f.txt".
std::wstring MakeAbsolutePathFrom(const std::wstring& exeFolder, const std::wstring& path)
{
    if (path.empty())
        return path;
    if (path.front() == L'/')
        return NormalizePathLexically(path);
    if (exeFolder.empty())
        return path;
    return NormalizePathLexically(WithSlash(exeFolder) + path);
}

// True for directories too, as stat accepts any kind of entry. It follows links, so a dangling one
// counts as missing.
bool FileExists(const wchar_t* path)
{
    if (!path || !*path)
        return false;
    struct stat st {};
    return ::stat(NativePath(path).c_str(), &st) == 0;
}
