#include "foundation/io/PrivateFile.h"

#include "foundation/io/FileApi.h"

#include <cerrno>

#include <sys/stat.h>

namespace vt {

bool WritePrivateFileReplacing(const std::string& nativePath, std::string_view bytes)
{
    // The writer gives the replacement the old file's bits, or the new-file
    // mode less the umask when there is none.
    const std::string target = ResolveFinalTarget(nativePath);
    if (!target.empty()) {
        struct stat st {};
        if (::lstat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0177) != 0 &&
            ::chmod(target.c_str(), st.st_mode & 07600) != 0)
            return false;
    }
    AtomicFileWriter writer;
    return writer.Open(nativePath, 0600) && writer.Write(bytes) && writer.Commit();
}

} // namespace vt
