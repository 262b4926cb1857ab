// The program's folders and start-up flags: one process-wide record that the
// application object fills at start-up and every subsystem reads.
//
// Folder texts end with "/". A value that was never set falls back to its
// default, computed from the environment when it is asked for:
//   program path     /proc/self/exe
//   settings folder  $XDG_CONFIG_HOME/Vorn5/   (~/.config/Vorn5/)
//   data folder      $XDG_DATA_HOME/Vorn5/documents/   (~/.local/share/...)
//   temp folder      $XDG_RUNTIME_DIR/Vorn5Temp/, else /tmp/Vorn5Temp-<uid>/;
//                    created with mode 0700 and verified to be a directory
//                    of ours that is no symlink (empty when that fails)
//   one-time folder  empty until set
//   working copies   the one-time folder until set
//   portable, debug  false
#pragma once

#include <string>

namespace folders {

std::wstring ExePath();
void SetExePath(const std::wstring& path);

std::wstring SettingsFolder();
void SetSettingsFolder(const std::wstring& folder);

std::wstring DataFolder();
void SetDataFolder(const std::wstring& folder);

// The program's temporary folder. Setting it creates it (with its parents)
// and makes sure it is a private directory of this user (mode 0700, owned by
// us, no symlink); false, and nothing changed, when it cannot be.
std::wstring TempFolder();
bool SetTempFolder(const std::wstring& folder);

// The one-time subfolder of the temporary folder, deleted at exit.
std::wstring OneTimeFolder();
void SetOneTimeFolder(const std::wstring& folder);

// The folder of the working copies of attachments handed out for editing
// and of their index: a private folder that lasts across logouts and
// reboots, so that an edit kept for a later start is there then. Until it
// is set, the one-time folder.
std::wstring WorkingCopyFolder();
void SetWorkingCopyFolder(const std::wstring& folder);

bool Portable();
void SetPortable(bool portable);

// [System] "DebugMode" as read at start-up.
bool DebugMode();
void SetDebugMode(bool debugMode);

// Forgets every value set, so that the defaults apply again (tests).
void Reset();

// The defaults themselves.
std::wstring DefaultSettingsFolder();
std::wstring DefaultDataFolder();
std::wstring DefaultTempFolder();
// The working copies' folder of an installed program: "Vorn5/WorkingCopies/"
// in the user's state folder ($XDG_STATE_HOME, else ~/.local/state); empty
// without a home.
std::wstring DefaultWorkingCopyFolder();

} // namespace folders

// Creates the folder (and its parents) when missing and makes sure it is a
// directory owned by this user, not a symlink, with no access for others
// (mode 0700 is set when it had more). False when any of that fails.
bool EnsurePrivateFolder(const std::wstring& folder);

// The folder and the full path of the running program (folders::ExePath).
std::wstring GetExeFolder();
std::wstring GetExePath();

// The path relative to the program's folder ("./x", "../y/x"); unchanged when
// it is not absolute or empty.
std::wstring MakeExeRelativePath(const std::wstring& path);
// A path taken relative to the program's folder made absolute (an absolute
// path is only normalised); unchanged when empty.
std::wstring MakeExeAbsolutePath(const std::wstring& path);

namespace VornApp {
// The application's settings folder (folders::SettingsFolder).
std::wstring GetUserSettingFolder();
} // namespace VornApp
