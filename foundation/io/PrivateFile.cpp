/*
 * Keeps files to their owner by narrowing permission bits, for a single file before it is written
 * and for a whole folder at once. The mask 0177 picks out what goes beyond 0600, while 07600 keeps
 * the owner's read and write along with the set-id and sticky bits. The functions for one file
 * resolve the final target first and work by name; the folder pass changes modes through an open
 * descriptor.
 */
#include "foundation/io/PrivateFile.h"

#include "foundation/io/FileApi.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>

namespace vt {

bool WritePrivateFileReplacing(const std::string& nativePath, std::string_view bytes)
{
    // The writer gives the replacement the old file's bits, or the new-file
    // mode less the umask when there is none.
    const std::string target = ResolveFinalTarget(nativePath);
    if (!target.empty()) {
        struct stat st {};
        // A file at 0644 shares 0044 with the mask and becomes 0600; one already at 0600 is not
        // touched. Failing to narrow ends the call before anything is written.
        if (::lstat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0177) != 0 &&
            ::chmod(target.c_str(), st.st_mode & 07600) != 0)
            return false;
    }
    AtomicFileWriter writer;
    return writer.Open(nativePath, 0600) && writer.Write(bytes) && writer.Commit();
}

bool PreparePrivateFile(const std::string& nativePath)
{
    const std::string target = ResolveFinalTarget(nativePath);
    if (target.empty())
        return false;
    struct stat st {};
    if (::lstat(target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            errno = EINVAL;
            return false;
        }
        return (st.st_mode & 0177) == 0 || ::chmod(target.c_str(), st.st_mode & 07600) == 0;
    }
    if (errno != ENOENT)
        return false;
    // With O_EXCL the creation fails with EEXIST when the file appeared after the lstat; the call
    // then starts over and narrows that file.
    const int fd = OpenFile(target, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    if (fd < 0)
        return errno == EEXIST && PreparePrivateFile(target);
    CloseFile(fd);
    return true;
}

std::vector<std::string> NarrowPrivateFilesIn(const std::string& nativeFolder)
{
    std::vector<std::string> narrowed;
    std::vector<std::string> names;
    if (!ListFolder(nativeFolder, names))
        return narrowed;
    const std::string folder = nativeFolder.empty() || nativeFolder.back() == '/' ? nativeFolder : nativeFolder + "/";
    for (const std::string& name : names) {
        const std::string path = folder + name;
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & 0177) == 0)
            continue;
        // Through the file itself: a name turned into a link meanwhile
        // leads nowhere, and a pipe never holds the open.
        const int fd = OpenFile(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
        if (fd < 0)
            continue;
        struct stat opened {};
        // Inode and device must match the earlier lstat, so another file put under this name in
        // between is skipped.
        if (FileStatus(fd, opened) && S_ISREG(opened.st_mode) && opened.st_ino == st.st_ino &&
            opened.st_dev == st.st_dev && SetFileMode(fd, opened.st_mode & 07600))
            narrowed.push_back(name);
        CloseFile(fd);
    }
    return narrowed;
}

} // namespace vt
