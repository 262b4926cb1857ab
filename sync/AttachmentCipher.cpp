/*
 * Enciphers and deciphers an attachment from one open file descriptor to another, block by block,
 * with Blowfish and a key built from the caller's keys and a salt stored in the file. The header
 * holds the tag at byte 0, the salt at 16, the plain size at 32 and the whole file's size at 40,
 * both little-endian. Both directions hash the plain bytes and compare the SHA-1 with keys.digest
 * after the loop, so output may already be written when Broken or Failed comes back. The built key
 * and the block buffer are wiped after use.
 */
#include "sync/AttachmentCipher.h"

#include "foundation/io/FileApi.h"
#include "foundation/base/Guid.h"
#include "foundation/crypto/Blowfish.h"
#include "foundation/crypto/Sha1.h"
#include "foundation/text/TextHelpers.h"
#include "foundation/text/Unicode.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The fixed tag at the start of every file; readers do not check it.
constexpr uint8_t kFormatTag[16] = {0x56, 0x35, 0x41, 0x54, 0x54, 0x41, 0x43, 0x48,
                                    0x9c, 0x2e, 0x41, 0x7d, 0x0b, 0x63, 0xe8, 0x15};

// explicit_bzero, since a compiler may drop a plain memset on memory that is not read again.
void Wipe(void* bytes, size_t size) { explicit_bzero(bytes, size); }

// The wipe comes before clear(), which sets the size to 0 and leaves the old bytes in memory.
void WipeVector(std::vector<uint8_t>& bytes)
{
    if (!bytes.empty())
        Wipe(bytes.data(), bytes.size());
    bytes.clear();
}

void PutLe64(uint8_t* p, uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint64_t GetLe64(const uint8_t* p)
{
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

// The size of the open file; false when it cannot be read or is out of range.
bool FileSize(int fd, uint64_t& size)
{
    struct stat st{};
    if (!vt::FileStatus(fd, st) || st.st_size < 0)
        return false;
    size = static_cast<uint64_t>(st.st_size);
    return size < kAttachmentSizeLimit;
}

// read(2) that continues after interruptions; -1 on failure.
ssize_t ReadSome(int fd, uint8_t* bytes, size_t count)
{
    for (;;) {
        const ssize_t n = vt::ReadFromFile(fd, bytes, count);
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

// Reads until the count is reached or the file ends; -1 on failure.
ssize_t ReadFull(int fd, uint8_t* bytes, size_t count)
{
    // A short read is not yet the end, so the loop reads on; a result below count therefore means
    // the file ended. The ciphering loops rely on this: no block but the last may be short.
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ReadSome(fd, bytes + done, count - done);
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

bool WriteAll(int fd, const uint8_t* bytes, size_t count)
{
    return vt::WriteToFile(fd, bytes, count);
}

// The key schedule for the salt; the derived key is wiped.
std::unique_ptr<Blowfish::State> MakeState(const AttachmentKeys& keys, const uint8_t salt[16])
{
    std::vector<uint8_t> key = BuildAttachmentKey(keys, salt);
    auto state = Blowfish::Init(key.data(), key.size());
    WipeVector(key);
    return state;
}

// One block buffer that is wiped when it goes.
struct BlockBuffer {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(kAttachmentBlockSize);
    ~BlockBuffer() { WipeVector(bytes); }
};

} // namespace

AttachmentKeys::~AttachmentKeys()
{
    WipeText(key_text);
    key0.Clear();
    key1.Clear();
    Wipe(digest, sizeof digest);
}

std::vector<uint8_t> BuildAttachmentKey(const AttachmentKeys& keys, const uint8_t salt[16])
{
    std::string text = Utf16LEFromWide(keys.key_text);
    std::vector<uint8_t> key;
    // Reserved for all parts at once (16 salt bytes, two keys of 64): a growing vector would move
    // the key and leave unwiped copies in freed memory.
    key.reserve(text.size() + 16 + 128);
    key.insert(key.end(), text.begin(), text.end());
    Wipe(text.data(), text.size());
    key.insert(key.end(), salt, salt + 16);
    key.insert(key.end(), keys.key0.bytes, keys.key0.bytes + 64);
    key.insert(key.end(), keys.key1.bytes, keys.key1.bytes + 64);
    uint8_t digest[20];
    // The digest is taken over the whole key before its first 20 bytes are changed. The salt and
    // the two keys alone make 144 bytes, so those 20 exist even with an empty key text.
    Sha1OfKey(key.data(), key.size(), digest);
    for (size_t i = 0; i < 20 && i < key.size(); ++i)
        key[i] ^= digest[i];
    Wipe(digest, sizeof digest);
    return key;
}

AttachmentCipherResult EncipherAttachment(int in, int out, const AttachmentKeys& keys,
                                          const AttachmentProgress& progress)
{
    // A new salt for each file gives each one its own key from the same AttachmentKeys.
    const GUID saltGuid = NewRandomGuid();
    uint8_t salt[16];
    std::memcpy(salt, GuidBytes(saltGuid), 16);
    auto state = MakeState(keys, salt);

    uint64_t plainSize = 0;
    if (!FileSize(in, plainSize))
        return AttachmentCipherResult::Failed;
    // Rounded up to Blowfish's 8-byte blocks: 13 plain bytes take 16, 16 stay 16 and 0 stays 0,
    // plus the header.
    const uint64_t fileSize = kAttachmentHeaderSize + ((plainSize + 7) & ~uint64_t{7});

    uint8_t header[kAttachmentHeaderSize];
    std::memcpy(header, kFormatTag, 16);
    std::memcpy(header + 16, salt, 16);
    PutLe64(header + 32, plainSize);
    PutLe64(header + 40, fileSize);
    // The header goes out first, with sizes taken before reading; the loop and the last check
    // compare the bytes written against them.
    if (!WriteAll(out, header, sizeof header))
        return AttachmentCipherResult::Failed;
    uint64_t written = kAttachmentHeaderSize;
    if (plainSize == 0)
        return AttachmentCipherResult::Good;

    BlockBuffer buffer;
    Sha1Hash sha;
    bool clean = false; // the last read ended the file
    bool stopped = false;
    while (!stopped) {
        const ssize_t n = ReadFull(in, buffer.bytes.data(), kAttachmentBlockSize);
        if (n < 0)
            break;
        if (n == 0) {
            clean = true;
            break;
        }
        // Hashed before Encode, which overwrites the same buffer.
        sha.Update(buffer.bytes.data(), static_cast<size_t>(n));
        const uint32_t rounded =
            Blowfish::Encode(buffer.bytes.data(), buffer.bytes.data(), *state, static_cast<uint32_t>(n),
                             kAttachmentBlockSize);
        if (rounded == 0 || !WriteAll(out, buffer.bytes.data(), rounded))
            break;
        written += rounded;
        if (written > fileSize) // the file grew while it was read
            break;
        if (progress && !progress(written, fileSize))
            stopped = true;
    }
    sha.Final();
    if (CompareSha1Digest(sha.Digest(), keys.digest) != 0)
        return AttachmentCipherResult::Broken;
    // Even with a matching digest the run fails if progress asked to stop, the end was not reached
    // or the length differs from the header's.
    if (stopped || !clean || written != fileSize)
        return AttachmentCipherResult::Failed;
    return AttachmentCipherResult::Good;
}

AttachmentCipherResult DecipherAttachment(int in, int out, const AttachmentKeys& keys,
                                          const AttachmentProgress& progress)
{
    uint64_t inSize = 0;
    if (!FileSize(in, inSize))
        return AttachmentCipherResult::Failed;
    uint8_t header[kAttachmentHeaderSize];
    const ssize_t got = ReadFull(in, header, sizeof header);
    if (got < 0)
        return AttachmentCipherResult::Failed;
    // A file too short for the header is damaged data (Broken); the read error above is Failed.
    if (got < static_cast<ssize_t>(sizeof header))
        return AttachmentCipherResult::Broken;
    const uint64_t plainSize = GetLe64(header + 32);
    const uint64_t fileSize = GetLe64(header + 40);
    // The sizes must agree with each other too, so that a damaged header
    // can never ask for more plain bytes than the file holds.
    if (fileSize != inSize || plainSize >= kAttachmentSizeLimit ||
        fileSize != kAttachmentHeaderSize + ((plainSize + 7) & ~uint64_t{7}))
        return AttachmentCipherResult::Broken;
    auto state = MakeState(keys, header + 16);

    BlockBuffer buffer;
    Sha1Hash sha;
    uint64_t produced = 0;
    uint64_t written = 0;
    bool clean = false;
    bool stopped = false;
    // Asked once before the first block, so a stop here leaves nothing written. The counts are
    // plain bytes, while EncipherAttachment reports file bytes with the header.
    if (progress && !progress(0, plainSize))
        stopped = true;
    while (!stopped) {
        const ssize_t n = ReadFull(in, buffer.bytes.data(), kAttachmentBlockSize);
        if (n < 0)
            break;
        if (n == 0) {
            clean = true;
            break;
        }
        uint32_t count = Blowfish::Decode(static_cast<uint32_t>(n), buffer.bytes.data(), buffer.bytes.data(),
                                          *state, static_cast<uint32_t>(n));
        // Cuts the padding off the last block: with a plain size of 13, Decode gives 16 and count
        // becomes 13. The hash comes after the cut, since the digest covers the plain bytes alone.
        if (produced + count > plainSize)
            count = static_cast<uint32_t>(plainSize - produced);
        sha.Update(buffer.bytes.data(), count);
        produced += count;
        if (count > 0) {
            if (!WriteAll(out, buffer.bytes.data(), count))
                break;
            written += count;
        }
        if (progress && !progress(written, plainSize))
            stopped = true;
    }
    sha.Final();
    if (CompareSha1Digest(sha.Digest(), keys.digest) != 0)
        return AttachmentCipherResult::Broken;
    // After a failed write, produced is ahead of written.
    if (stopped || !clean || produced != written || produced != plainSize)
        return AttachmentCipherResult::Failed;
    return AttachmentCipherResult::Good;
}
