/*
 * Judges from a file's size and its first and last bytes whether it was written to its end. A
 * check installed for tests answers alone, before the path is touched. Otherwise the ends are
 * read, and only a failed read is tried again: a file that reads well but lacks its closing tag is
 * judged at once. The byte-order mark then picks the encoding in which the tag is sought.
 */
#include "document/TaskFileComplete.h"

#include "foundation/io/FileApi.h"
#include "foundation/text/Unicode.h"

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace VornApp {

namespace {

constexpr int kReadTries = 10;
constexpr uint32_t kReadWaitMs = 500;

std::function<bool(const std::wstring&)> g_check;

// The first two bytes, the last 32 bytes and the size of the file. Only these
// decide completeness, so a large file is not read whole.
struct FileEnds {
    uint8_t head[2] = {};
    uint8_t tail[32] = {};
    size_t tailSize = 0;
    uint64_t size = 0;
};

bool ReadEnds(const std::string& path, FileEnds& ends)
{
    const int fd = vt::OpenFile(path, O_RDONLY);
    if (fd < 0)
        return false;
    struct stat st {};
    // A directory or pipe counts as a failed read, so it is retried like a missing file.
    bool ok = vt::FileStatus(fd, st) && S_ISREG(st.st_mode);
    if (ok) {
        ends.size = static_cast<uint64_t>(st.st_size);
        // Keeps the tail's offset from going below zero: a file of 20 bytes gives a tail of 20 at
        // offset 0, one of 1000 bytes gives 32 at 968.
        ends.tailSize = ends.size < sizeof ends.tail ? static_cast<size_t>(ends.size) : sizeof ends.tail;
        const size_t headSize = ends.size < 2 ? static_cast<size_t>(ends.size) : 2;
        ok = vt::ReadFileAt(fd, ends.head, headSize, 0) &&
             vt::ReadFileAt(fd, ends.tail, ends.tailSize, ends.size - ends.tailSize);
    }
    vt::CloseFile(fd);
    return ok;
}

bool Contains(const uint8_t* bytes, size_t size, const void* pattern, size_t patternSize)
{
    if (patternSize > size)
        return false;
    for (size_t i = 0; i + patternSize <= size; ++i)
        if (std::memcmp(bytes + i, pattern, patternSize) == 0)
            return true;
    return false;
}

} // namespace

void SetCompleteCheckForTests(std::function<bool(const std::wstring& path)> check) { g_check = std::move(check); }

bool IsTaskFileComplete(const std::wstring& path)
{
    if (g_check)
        return g_check(path);
    const std::string native = NativePath(path);
    FileEnds ends;
    bool read = false;
    for (int i = 0; i < kReadTries && !read; ++i) {
        // Waits fall only between reads, so ten failures cost nine waits.
        if (i > 0)
            WaitBeforeRetry(kReadWaitMs);
        read = ReadEnds(native, ends);
    }
    if (!read || ends.size < 32)
        return false;
    static constexpr char kNarrow[] = "</footprint>";
    const size_t narrowSize = sizeof kNarrow - 1;
    if (ends.head[0] == 0xFF && ends.head[1] == 0xFE) {
        // The tag's 12 characters take 24 bytes here, so up to 8 bytes, such as a line end, may
        // follow it within the tail.
        uint8_t wide[narrowSize * 2];
        for (size_t i = 0; i < narrowSize; ++i) {
            wide[2 * i] = static_cast<uint8_t>(kNarrow[i]);
            wide[2 * i + 1] = 0;
        }
        return Contains(ends.tail, ends.tailSize, wide, sizeof wide);
    }
    // The 12-byte tag leaves room for 4 bytes after it.
    const size_t narrowTail = ends.tailSize < 16 ? ends.tailSize : 16;
    return Contains(ends.tail + ends.tailSize - narrowTail, narrowTail, kNarrow, narrowSize);
}

} // namespace VornApp
