/*
 * Moves one registry scope between its file and a hive in memory. Loading parses the file's text,
 * and saving first makes the folders, then writes the serialized hive.
 */
#include "foundation/settings/RegistryScope.h"

#include "foundation/io/FileApi.h"
#include "foundation/io/PrivateFile.h"

#include <cerrno>
#include <string>

#include <sys/stat.h>

namespace {

bool MakeFolders(const std::string& folder)
{
    if (folder.empty())
        return false;
    std::string partial;
    size_t pos = 0;
    // For "/a/b" the rounds give "" (skipped), "/a" and "/a/b", so parents are made first.
    while (pos <= folder.size()) {
        size_t slash = folder.find('/', pos);
        if (slash == std::string::npos)
            slash = folder.size();
        partial = folder.substr(0, slash);
        if (!partial.empty() && !vt::MakeFolder(partial, 0700) && errno != EEXIST)
            return false;
        pos = slash + 1;
    }
    // EEXIST is also reported for a plain file, so the final path must prove to be a folder.
    struct stat st {};
    return vt::PathStatus(folder, st) && S_ISDIR(st.st_mode);
}

} // namespace

bool LoadRegistryScope(platform::RegistryRoot root, platform::RegistryHive& hive)
{
    std::string bytes;
    if (!vt::ReadWholeFile(platform::RegistryScopeFile(root), bytes)) {
        // Only a missing file counts as an empty scope; another error must not pass for one, or a
        // later save would overwrite existing settings.
        if (errno != ENOENT)
            return false;
        bytes.clear();
    }
    hive.ParseText(bytes);
    return true;
}

bool SaveRegistryScope(platform::RegistryRoot root, const platform::RegistryHive& hive)
{
    const std::string file = platform::RegistryScopeFile(root);
    if (file.empty())
        return false;
    const size_t slash = file.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !MakeFolders(file.substr(0, slash)))
        return false;
    return vt::WritePrivateFileReplacing(file, hive.SerializeText());
}
