// File operations of the application: deletion of temporary folders, the
// recent-file list in portable mode and the portable suffix.
#pragma once

#include <string>

namespace VornApp {

// Deletes the folder with everything in it, but only when it lies strictly
// inside the program's temporary folder (compared component by component after
// resolving both); otherwise shows the internal-error box and deletes nothing.
// Symlinks inside are removed, never followed. With `resetReadOnly` a file
// that cannot be removed gets write permission on its folder and one more try.
// The first file that cannot be deleted in a folder is reported with an error
// box. True when the folder itself was removed.
bool DeleteTempFolder(const std::wstring& folder, bool resetReadOnly);
// The same inside another folder of the program's own (`within`), such as the
// working copies' folder.
bool DeleteFolderInside(const std::wstring& folder, const std::wstring& within, bool resetReadOnly);

// Access to the application's profile values (the recent-file list).
class ProfileAccess {
public:
    virtual ~ProfileAccess() = default;
    virtual std::wstring GetProfileString(const std::wstring& section, const std::wstring& key,
                                          const std::wstring& defaultValue) = 0;
    virtual bool WriteProfileString(const std::wstring& section, const std::wstring& key,
                                    const std::wstring& value) = 0;
};

// Only in portable mode: "File1".."File8" of "Recent File List" up to the
// first empty one, made relative to the program (true) or absolute (false).
void ConvertMruPaths(ProfileAccess& profile, bool toRelative);

// In portable mode name + " (Portable)" ("(Portable)" for an empty name);
// otherwise the name unchanged.
std::wstring AddPortableSuffix(const std::wstring& name);

} // namespace VornApp
