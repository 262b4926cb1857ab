// Paths and folders: the program's own path, the special folders, splitting
// paths into their parts, paths relative to the program, folder creation and
// file listing. Separator "/"; folder texts end with "/".
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Shell folder ids the program asks for (values as the platform numbers them).
inline constexpr int kCsidlDesktop = 0x0000;
inline constexpr int kCsidlPersonal = 0x0005;         // documents
inline constexpr int kCsidlDesktopDirectory = 0x0010;
inline constexpr int kCsidlAppData = 0x001A;          // $XDG_CONFIG_HOME
inline constexpr int kCsidlLocalAppData = 0x001C;     // $XDG_DATA_HOME
inline constexpr int kCsidlProfile = 0x0028;          // $HOME

// The special folder followed by "/"; empty for an id not known here.
//   desktop, desktop directory  $XDG_DESKTOP_DIR, else ~/Desktop
//   personal (documents)        $XDG_DOCUMENTS_DIR, else ~/Documents
//   app data                    $XDG_CONFIG_HOME, else ~/.config
//   local app data              $XDG_DATA_HOME, else ~/.local/share
//   profile                     $HOME
// Environment values that are not absolute paths are ignored.
std::wstring GetSpecialFolderPath(int csidl);
// The user's folder for state that lasts across logouts and reboots but is
// no settings nor documents, followed by "/": $XDG_STATE_HOME, else
// ~/.local/state (no platform id names it); empty without a home.
std::wstring GetUserStateFolder();

// A path in the four parts of the C library's path splitter: drive (always
// empty here), folder up to and including the last "/", title (the name up to
// its last "."), extension (from the last "." of the name on). A name that
// starts with its only "." (".hidden") has an empty title.
struct PathParts {
    std::wstring drive;
    std::wstring folder;
    std::wstring title;
    std::wstring ext;
};
PathParts SplitPath(std::wstring_view path);

std::wstring GetPathFolder(std::wstring_view path);
std::wstring GetPathTitle(std::wstring_view path);
std::string GetPathTitleA(std::string_view path);
std::wstring GetPathFileName(std::wstring_view path);
std::wstring GetPathExt(std::wstring_view path);
// Folder and title of the path followed by the new extension ("." put in front
// when it lacks one; an empty extension gives none).
std::wstring ChangePathExt(std::wstring_view newExt, std::wstring_view path);

// Creates every missing folder of the path's folder part ("a/b/c.txt" creates
// "a/b/"; a path ending in "/" is all folder). True when the folder exists
// afterwards.
bool CreatePathFolderA(const std::string& path);
bool CreatePathFolder(const std::wstring& path);

// The folder followed by "*".
std::wstring MakeWildcardPath(const std::wstring& folder);

// Appends folder + name of every file matching the pattern path ("dir/*.xhc5";
// "*" and "?" as wildcards, letter case ignored for ASCII). Hidden entries
// (names starting with ".") and directories are skipped; entries of one folder
// come sorted by name. With `recursive` the subfolders (not hidden, not
// symlinks) follow, depth first, after the folder's own files. The current
// folder of the process is never changed.
void ListFiles(std::vector<std::wstring>& list, const std::wstring& pattern, bool recursive);

// Removes "." components and empty ones, resolves ".." against the preceding
// component (".." at the root stays at the root); keeps a trailing "/".
std::wstring NormalizePathLexically(std::wstring_view path);

// True when the name is one plain file name, safe to use as one component of
// a path: not empty, not "." or "..", and without "/", "\", NUL or control
// characters (U+0000-U+001F, U+007F-U+009F). Attachment names come from task
// files that other people write.
bool IsSafeAttachmentName(std::wstring_view name);

// True when the path lies strictly below the folder (both compared after
// lexical normalisation, component by component). The folder ends with "/".
bool IsPathInsideFolder(const std::wstring& path, const std::wstring& folder);

// The same against a given program path / folder.
std::wstring MakeRelativePathFrom(const std::wstring& exePath, const std::wstring& path);
std::wstring MakeAbsolutePathFrom(const std::wstring& exeFolder, const std::wstring& path);

// Whether the file or folder exists; false for null.
bool FileExists(const wchar_t* path);
inline bool FileExists(const std::wstring& path) { return FileExists(path.c_str()); }
