// Free operations on buffers: compression, CRC-32, whole-file load and save,
// wiping.
#include "foundation/io/Buffer.h"

#include "foundation/io/FileApi.h"
#include "foundation/text/Unicode.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <memory>

#include <cerrno>
#include <cstring>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uint32_t kDeflateChunk = 131072;
constexpr uint32_t kInflateChunk = 65536;
// The length prefix of a compressed image may come from a downloaded file:
// never reserve more than this up front (the buffer still grows as needed).
constexpr uint32_t kMaxInflateReservation = 64u * 1024 * 1024;

// The bytes go out lowest first whatever the byte order of the machine: 0x01020304 is written as
// 04 03 02 01, which DecompressBuffer puts together again.
void WriteLe32(vt::buffer& b, uint32_t v)
{
    uint8_t bytes[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                        static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
    b.write(bytes, 4);
}

} // namespace

bool CompressBuffer(vt::buffer& source, vt::buffer& destination)
{
    const uint32_t length = source.size();
    source.rewind();
    destination.clear();
    // The sum is formed only when it fits in 32 bits: for a length of UINT32_MAX - 3 it would wrap
    // to 0 and reserve nothing.
    destination.reserve(length > UINT32_MAX - 4 ? length : length + 4);
    WriteLe32(destination, length);

    z_stream zs{};
    if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;

    std::unique_ptr<uint8_t[]> in(new uint8_t[kDeflateChunk]);
    std::unique_ptr<uint8_t[]> out(new uint8_t[kDeflateChunk]);
    zs.next_out = out.get();
    zs.avail_out = kDeflateChunk;
    bool finishing = false;
    for (;;) {
        // More input is read once zlib has used up the last chunk, and a short read marks the end.
        // A source of exactly 131072 bytes fills the first read, so the second read, of 0 bytes,
        // is what switches to Z_FINISH.
        if (zs.avail_in == 0 && !finishing) {
            uint32_t got = source.read(in.get(), kDeflateChunk);
            zs.next_in = in.get();
            zs.avail_in = got;
            if (got < kDeflateChunk)
                finishing = true;
        }
        int rc = deflate(&zs, finishing ? Z_FINISH : Z_NO_FLUSH);
        if (rc == Z_STREAM_ERROR || (rc < 0 && rc != Z_BUF_ERROR)) {
            deflateEnd(&zs);
            return false;
        }
        // Emptying the output as soon as it is full gives the next deflate call room to work,
        // which is why Z_BUF_ERROR does not count as a failure above.
        if (zs.avail_out == 0) {
            destination.write(out.get(), kDeflateChunk);
            zs.next_out = out.get();
            zs.avail_out = kDeflateChunk;
        }
        if (rc == Z_STREAM_END) {
            destination.write(out.get(), kDeflateChunk - zs.avail_out);
            return deflateEnd(&zs) == Z_OK;
        }
    }
}

void DecompressBuffer(vt::buffer& source, vt::buffer& destination)
{
    source.rewind();
    destination.clear();
    uint8_t prefix[4];
    if (source.read(prefix, 4) < 4)
        return;
    uint32_t length = prefix[0] | (prefix[1] << 8) | (prefix[2] << 16) |
                      (static_cast<uint32_t>(prefix[3]) << 24);
    destination.reserve(std::min(length, kMaxInflateReservation));
    // A sound image inflates to exactly the stated length; a damaged or
    // hostile one is cut there rather than allowed to grow without bound.
    auto emit = [&](const uint8_t* bytes, uint32_t n) {
        // The destination grows only through emit and never passes the stated length, so this
        // subtraction cannot wrap. With length 10 and 8 bytes already there, a chunk of 5 writes 2
        // and returns false.
        uint32_t room = length - destination.size();
        destination.write(bytes, std::min(n, room));
        return n <= room;
    };

    z_stream zs{};
    if (inflateInit2(&zs, 15) != Z_OK)
        return;
    std::unique_ptr<uint8_t[]> in(new uint8_t[kInflateChunk]);
    std::unique_ptr<uint8_t[]> out(new uint8_t[kInflateChunk]);
    zs.next_out = out.get();
    zs.avail_out = kInflateChunk;
    for (;;) {
        if (zs.avail_in == 0) {
            uint32_t got = source.read(in.get(), kInflateChunk);
            if (got == 0) {
                // The source ended before the stream did.
                emit(out.get(), kInflateChunk - zs.avail_out);
                break;
            }
            zs.next_in = in.get();
            zs.avail_in = got;
        }
        int rc = inflate(&zs, Z_NO_FLUSH);
        // A full chunk is handed on before rc is looked at. When the stream ends exactly on the
        // chunk's edge, the reset counters make the final emit write 0 bytes, so nothing is
        // written twice.
        if (zs.avail_out == 0) {
            if (!emit(out.get(), kInflateChunk))
                break;
            zs.next_out = out.get();
            zs.avail_out = kInflateChunk;
        }
        if (rc == Z_STREAM_END || (rc != Z_OK && rc != Z_BUF_ERROR)) {
            emit(out.get(), kInflateChunk - zs.avail_out);
            break;
        }
        // Z_BUF_ERROR with no input left merely asks for more, and the next round reads it.
        if (rc == Z_BUF_ERROR && zs.avail_in != 0) {
            // No progress possible although input remains: damaged stream.
            emit(out.get(), kInflateChunk - zs.avail_out);
            break;
        }
    }
    inflateEnd(&zs);
}

uint32_t CalcCrc32(uint32_t count, const void* bytes)
{
    // Built once, on the first call. Entry i is the result of taking byte i through eight
    // single-bit steps, so the loop below needs one lookup per byte.
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t reg = 0xFFFFFFFFu;
    const auto* p = static_cast<const uint8_t*>(bytes);
    // Null gives the starting register, 0xFFFFFFFF, the same result as a count of 0.
    if (!p)
        return reg;
    for (uint32_t i = 0; i < count; ++i)
        reg = (reg >> 8) ^ table[(reg ^ p[i]) & 0xFF];
    return reg;
}

bool LoadFileToBuffer(const std::wstring& path, vt::buffer& buffer)
{
    if (path.empty())
        return false;
    // Positions are 32-bit: refuse what cannot be held.
    constexpr uint64_t kCap = UINT32_MAX - 64;
    const int fd = vt::OpenFileForReading(NativePath(path), kCap);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    // An empty file leaves the buffer as it was.
    if (ok && st.st_size > 0)
        ok = vt::ReadWholeDescriptor(fd, buffer, kCap);
    // Closing may overwrite errno, and the caller should see why the read failed.
    const int e = errno;
    ::close(fd);
    errno = e;
    return ok;
}

void WipeBuffer(vt::buffer& buffer)
{
    // explicit_bzero is kept by the compiler even when the memory is not read again, where a plain
    // memset could be dropped. Size and position stay as they are.
    if (buffer.size())
        explicit_bzero(buffer.data(), buffer.size());
}

namespace VornApp {

bool SaveBufferToFile(const std::wstring& path, const vt::buffer& buffer)
{
    return vt::WriteFileReplacing(NativePath(path),
                                  std::string_view(reinterpret_cast<const char*>(buffer.data()), buffer.size()));
}

} // namespace VornApp
