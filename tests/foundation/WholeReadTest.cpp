// A whole file read into a buffer: the bytes, the zeros past them, a file
// that grows while it is read, and a failed read that leaves the buffer as
// it was.
#include "foundation/io/Buffer.h"
#include "foundation/io/FileApi.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <unistd.h>

using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// Reads that fail at the n-th call, or append to the file after the first.
class ReadCalls : public vt::FileCalls {
public:
    int failReadAt = 0;
    std::string appendPath;
    std::string appendBytes;
    int reads = 0;

    ssize_t Read(int fd, void* data, size_t size) override
    {
        if (++reads == failReadAt) {
            errno = EIO;
            return -1;
        }
        const ssize_t n = FileCalls::Read(fd, data, size);
        if (reads == 1 && !appendPath.empty()) {
            const int out = ::open(appendPath.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
            if (out >= 0) {
                EXPECT_EQ(::write(out, appendBytes.data(), appendBytes.size()),
                          static_cast<ssize_t>(appendBytes.size()));
                ::close(out);
            }
        }
        return n;
    }
};

class ScopedReadCalls {
public:
    explicit ScopedReadCalls(vt::FileCalls& calls) { vt::SetFileCallsForTests(&calls); }
    ~ScopedReadCalls() { vt::SetFileCallsForTests(nullptr); }
};

std::string Pattern(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>('a' + (i * 7 + i / 4096) % 26);
    return bytes;
}

TEST(WholeRead, SizesFromEmptyToLargeReadWholeWithZerosPastTheData)
{
    // Empty, tiny, one page, just past it, and large enough to be served
    // with large pages.
    for (const size_t size : {size_t{0}, size_t{1}, size_t{4096}, size_t{4097}, size_t{9u << 20}}) {
        SCOPED_TRACE(size);
        TempDir dir;
        const std::string content = Pattern(size);
        WriteFile(dir / "f", content);
        const int fd = ::open((dir / "f").c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        vt::buffer b;
        ASSERT_TRUE(vt::ReadWholeDescriptor(fd, b, 64u << 20));
        ::close(fd);
        ASSERT_EQ(b.size(), size);
        EXPECT_TRUE(b.to_string() == content);
        if (size == 0)
            continue;
        // The zeros lie past the data: the terminated forms need no new
        // room.
        const uint32_t capacity = b.capacity();
        ASSERT_GE(capacity, size + 2);
        EXPECT_EQ(b.data()[size], 0);
        EXPECT_EQ(b.data()[size + 1], 0);
        EXPECT_NE(b.wc_str(), nullptr);
        EXPECT_EQ(b.capacity(), capacity);
        EXPECT_EQ(b.size(), size);
    }
}

TEST(WholeRead, AFileThatGrowsWhileReadIsReadToItsNewEnd)
{
    TempDir dir;
    const std::string first = Pattern(10000);
    const std::string more = Pattern(300000);
    WriteFile(dir / "f", first);
    ReadCalls calls;
    calls.appendPath = dir / "f";
    calls.appendBytes = more;
    const int fd = ::open((dir / "f").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    vt::buffer b;
    {
        ScopedReadCalls scoped(calls);
        ASSERT_TRUE(vt::ReadWholeDescriptor(fd, b, 64u << 20));
    }
    ::close(fd);
    ASSERT_EQ(b.size(), first.size() + more.size());
    EXPECT_TRUE(b.to_string() == first + more);
    EXPECT_EQ(b.data()[b.size()], 0);
    EXPECT_EQ(b.data()[b.size() + 1], 0);
}

TEST(WholeRead, AFailedReadLeavesTheBufferAsItWas)
{
    TempDir dir;
    WriteFile(dir / "f", Pattern(5000));
    ReadCalls calls;
    // The first read takes the bytes, the one that should see the end fails.
    calls.failReadAt = 2;
    const int fd = ::open((dir / "f").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    vt::buffer b;
    b.write("before", 6);
    b.seek(2);
    {
        ScopedReadCalls scoped(calls);
        EXPECT_FALSE(vt::ReadWholeDescriptor(fd, b, 64u << 20));
    }
    EXPECT_EQ(errno, EIO);
    ::close(fd);
    EXPECT_EQ(b.to_string(), "before");
    EXPECT_EQ(b.tell(), 2u);
}

} // namespace
