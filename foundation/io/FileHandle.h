// Exclusive opening with retries, and chunked writing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>

namespace VornApp {

// Creation dispositions, access bits and flags with the platform's numbers.
inline constexpr uint32_t kCreateNew = 1;
inline constexpr uint32_t kCreateAlways = 2;
inline constexpr uint32_t kOpenExisting = 3;
inline constexpr uint32_t kOpenAlways = 4;
inline constexpr uint32_t kTruncateExisting = 5;
inline constexpr uint32_t kGenericRead = 0x80000000u;
inline constexpr uint32_t kGenericWrite = 0x40000000u;
inline constexpr uint32_t kFileAttributeNormal = 0x00000080u;
inline constexpr uint32_t kFileFlagDeleteOnClose = 0x04000000u;

// An open file of CreateFileRetry: the descriptor and the exclusive lock on
// it. Closing releases the lock; with the delete-on-close flag the file is
// removed first (while the lock is still held). The invalid handle has fd -1.
class FileHandle {
public:
    FileHandle() = default;
    FileHandle(int fd, std::string path, bool deleteOnClose);
    ~FileHandle();
    FileHandle(FileHandle&& other) noexcept;
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    bool IsValid() const { return fd_ >= 0; }
    explicit operator bool() const { return IsValid(); }
    int Fd() const { return fd_; }
    void Close();

private:
    int fd_ = -1;
    std::string path_;
    bool deleteOnClose_ = false;
};

// Opens or creates the file for this process alone: open, then an exclusive
// non-blocking lock on it (other instances of the program take the same lock),
// and only then, for "create always" and "truncate existing", the truncation.
// Up to 10 tries 500 ms apart when `retry` is set; one try otherwise. A missing
// file with "open existing" fails at once. A directory is never opened. On
// failure the invalid handle comes back and errno tells the last error.
FileHandle CreateFileRetry(uint32_t disposition, uint32_t flagsAndAttributes, const std::wstring& path,
                           uint32_t desiredAccess, bool retry);

// Replaces the wait between tries (null puts the real sleep back); tests.
void SetRetrySleepForTests(std::function<void(uint32_t ms)> sleeper);

// Writes the bytes in pieces of 65536 and then the remainder; each piece is
// written completely (partial writes are continued). `written` receives the
// bytes written in all. False as soon as a piece cannot be written completely;
// false for 0 bytes (nothing written).
bool WriteFileChunked(const void* bytes, uint32_t* written, int fd, uint32_t length);
// The same over a writer that behaves like write(2).
using WriteFunction = std::function<ssize_t(const void* bytes, size_t count)>;
bool WriteChunked(const void* bytes, uint32_t* written, const WriteFunction& writer, uint32_t length);

} // namespace VornApp
