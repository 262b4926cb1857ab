// The layout mirror: the framework's workspace state kept in the user scope
// of the registry stand-in (below "Software\Kestrovia\" + profile name)
// copied to a file and back. Without a name the file is the layout mirror of
// the settings folder (profile name + ".ini"); with a name it lies in the
// subfolder named after the profile ("layout.ini", "layout0.ini" ..).
#pragma once

#include "foundation/app/SystemInfo.h"

#include <string>

// The current layout identity written by the start-up into the state: the
// product and its version.
inline constexpr const wchar_t* kLayoutIdentity = kProductVersionText;

// The registry key of the framework's state (below the user scope).
std::wstring RegistryLayoutKey();
// The file of a dump; the mirror file for an empty name.
std::wstring RegistryLayoutPath(const std::wstring& name);

// Restores a dump into the user scope when it carries this version's
// identity; only sections at or below the program's own key are written.
// False when the file is missing or short, the identity differs or is
// missing, or the scope cannot be written.
bool LoadRegistryLayout(const std::wstring& name = std::wstring());
// Writes the state to a dump (creating its folder). False when it cannot be
// written.
bool SaveRegistryLayout(const std::wstring& name = std::wstring());
// Deletes the state.
void ResetRegistryLayout();
