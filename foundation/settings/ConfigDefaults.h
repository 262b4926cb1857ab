// The layers of "config.ini": the distribution defaults beside the program,
// the user's own file laid over them, and a fixed defaults pass applied last
// that writes every known key back in its normalised form and ends with the
// completeness marker [~terminator] "check" = "true".
#pragma once

#include <string>

class CProfile;

// Loads "config.ini" of the given program folder into the store (contents
// replaced). When the file cannot be read the store keeps its contents.
// Unless the store is bound to a file (CProfile::SetFileName), that path
// becomes its file name either way.
void LoadDefaultConfig(CProfile& store, const std::wstring& programFolder);
// The same with the folder set by SetProfileProgramFolder.
void LoadDefaultConfig(CProfile& store);

// The defaults pass: reads each key of the fixed table with its default and
// writes it back normalised; always leaves the store modified.
void ApplyConfigDefaults(CProfile& store);

// The section of the distribution defaults that holds the built-in keys and
// the sync service's configuration. It is read from the distribution file
// alone; the live store drops it when it loads, so that neither the user's
// file nor an import can stand in for it.
inline constexpr wchar_t kServiceSettingsSection[] = L"Service";
