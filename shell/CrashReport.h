// Crash reports: after an abnormal end the settings (masked), the system
// description and the merged trace logs are packed into a ZIP archive in the
// crash folder, the rotating logs of the run that ended are merged for the
// next archive, and a one-line minimal report can be sent through the
// browser. Every function runs on the UI thread and works on the folders of
// the application object (GetVornApp()); without one they do nothing.
#pragma once

#include "foundation/base/DateValue.h"

#include <cstdint>
#include <string>
#include <vector>

class CProfile;

// The program's version as the minimal report sends it: the one number its
// parts make (kVersionNumber, foundation/app/SystemInfo.h).
int64_t ReportVersionNumber();

// The settings copy in the log folder.
inline constexpr wchar_t kRedactedSettingsName[] = L"config(redacted for privacy).txt";

// Merges the log folder's "<name>_*.log" files, oldest first, into
// "<name>.log" there (an empty file when there are none).
void MergeLogs(const std::wstring& name);

// Writes the masked settings copy and packs it with the merged logs into
// "<local time> Vorn<version>.zip" ("Vorn5.10.4.5.zip") in the crash folder. Returns the
// archive's path, empty when none was written.
std::wstring ArchiveCrashReport();

// Masks the values of the sections matching the pattern ("*" any run, "?"
// one unit; letter case counts) whose keys match the key pattern (null: all
// keys), with MaskText. Sets the store's modified flag when a value changed.
void RedactProfileValues(CProfile& store, const wchar_t* sectionPattern, const wchar_t* keyPattern);

// Replaces every value that may hold a credential or a server descriptor
// (keys or sections named for passwords, secrets, tokens, keys, accounts,
// servers, proxies and descriptors) by "********". Returns how many.
int RedactCredentialValues(CProfile& store);

// The whole masking of the settings copy: the fixed table, then the
// credentials.
void RedactSettingsCopy(CProfile& store);

// Writes the archive at the native path: one entry per readable file of the
// list (entry name: the file's name in code page 932; deflate level 9; the
// file's local modification time). The archive is made in memory and
// replaces the file at once through the file API. False, with no archive and
// no partial file left behind, when the archive cannot be written completely.
bool WriteZipArchive(const std::wstring& archivePath, const std::vector<std::wstring>& files);

// The archive's file name for a local time.
std::wstring CrashArchiveName(const LocalDateTime& when);

// The installed keyboard layouts: "<description>(<layout>)" per layout, from
// the text of /etc/default/keyboard (XKBLAYOUT and XKBVARIANT).
std::wstring KeyboardLayoutsTextFrom(const std::string& keyboardFile);
namespace VornApp {
std::wstring GetKeyboardLayoutsText();
}

// What the health check hands to the minimal report.
struct CrashFacts {
    int32_t id = 0;
    int32_t old_count = 0;
    int32_t old_error_count = 0;
    DateValue startup = DateValue::Null();
    DateValue last_alive = DateValue::Null();
    std::wstring last_status;
    int32_t uptime = 0;
};

// Minutes between the crashed run's start and its last sign of life; 0 when
// the start is unknown.
int32_t CrashRunMinutes(const CrashFacts& facts);
// The comma-separated report line.
std::wstring BuildMinimalReportLine(const CrashFacts& facts, const std::wstring& osText,
                                    int32_t currentUptime, const std::wstring& keyboardLayouts,
                                    const CProfile& settings);
// The report address: the https form address of the settings ([ErrorReport]
// "Address", else the built-in one) with every query value percent-encoded
// (UTF-8). Empty when the setting is no https address.
std::wstring BuildMinimalReportUrl(const CProfile& settings, int32_t id, const std::wstring& reportLine);
// Asks the user and, on Yes, opens the address through the shell host.
void OfferMinimalReport(const CrashFacts& facts);
