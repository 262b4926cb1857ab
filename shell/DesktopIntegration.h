// The program's place in the desktop, written by "/Install" and removed by
// "/Uninstall" (paths below $XDG_DATA_HOME, else ~/.local/share):
//   applications/vorn5.desktop                          the desktop entry
//   mime/packages/vorn5-taskfile.xml                    the ".xhc5" type
//   icons/hicolor/32x32/apps/vorn5.png                  the program's icon
//   icons/hicolor/32x32/mimetypes/application-x-vorn-taskfile.png
// and the start with the session: $XDG_CONFIG_HOME/autostart/vorn5.desktop
// (else ~/.config/autostart/).
#pragma once

#include <string>
#include <vector>

inline constexpr wchar_t kTaskFileMimeType[] = L"application/x-vorn-taskfile";

// The native paths of the files "/Install" writes, in the order above.
std::vector<std::string> DesktopIntegrationFiles();
std::string AutostartEntryPath();

// The Exec value of a desktop entry starting the program at `exePath` with
// the given field code ("%F" or empty): the path quoted and escaped as the
// desktop entry format demands.
std::string DesktopExecValue(const std::string& exePath, const std::string& fieldCode);
// The text of the desktop entry (with `autostart`, the session's entry that
// starts the program resident in the tray).
std::string DesktopEntryText(const std::string& exePath, bool autostart);
std::string TaskFileMimeText();

// Writes every file (each replaced atomically). False when one could not be
// written; those written stay.
bool InstallDesktopIntegration(const std::wstring& exePath);
// Removes every file "/Install" wrote and the autostart entry. False when one
// exists and cannot be removed.
bool UninstallDesktopIntegration();
// Writes or removes the autostart entry. False when that fails.
bool SetSessionAutostart(bool on, const std::wstring& exePath);
