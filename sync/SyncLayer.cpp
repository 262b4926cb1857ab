/*
 * Wraps a buffer in a layer and takes it off again, in four kinds: plain, zlib, RC5 and Blowfish.
 * A layer is a header with a 16-byte tag, a length and a CRC, then the payload and padding. The
 * CRC is that of the data before compression or encipherment, so unwrapping checks the finished
 * result. Each call replaces the buffer on success, so layers can be nested and must come off in
 * reverse order. An unwrap that is refused leaves the buffer as it was.
 */
#include "sync/SyncLayer.h"

#include "foundation/base/Guid.h"
#include "foundation/crypto/Cipher.h"
#include "foundation/crypto/Rc5.h"
#include "model/TaskFile.h"

#include <cstring>
#include <string.h>
#include <vector>

// {B85404A6-936F-4670-9136-7B32E73E5AA9}
const uint8_t kSyncLayerTagPlain[16] = {0xA6, 0x04, 0x54, 0xB8, 0x6F, 0x93, 0x70, 0x46,
                                        0x91, 0x36, 0x7B, 0x32, 0xE7, 0x3E, 0x5A, 0xA9};
// {841874AD-0C5E-472E-A39D-71912F510329}
const uint8_t kSyncLayerTagZlib[16] = {0xAD, 0x74, 0x18, 0x84, 0x5E, 0x0C, 0x2E, 0x47,
                                       0xA3, 0x9D, 0x71, 0x91, 0x2F, 0x51, 0x03, 0x29};
// {189C9956-55EF-4D47-B0E9-20A4D6D1610E}
const uint8_t kSyncLayerTagRc5[16] = {0x56, 0x99, 0x9C, 0x18, 0xEF, 0x55, 0x47, 0x4D,
                                      0xB0, 0xE9, 0x20, 0xA4, 0xD6, 0xD1, 0x61, 0x0E};
// {CE823986-FA2D-439A-97ED-420A894D6E28}
const uint8_t kSyncLayerTagBlowfish[16] = {0x86, 0x39, 0x82, 0xCE, 0x2D, 0xFA, 0x9A, 0x43,
                                           0x97, 0xED, 0x42, 0x0A, 0x89, 0x4D, 0x6E, 0x28};

static_assert(kMaxSyncLayerInflatedBytes == kMaxTaskFileBytes, "an unwrapped copy is bounded like a task file");

namespace {

constexpr uint32_t kRc5Block = 16;
constexpr uint32_t kBlowfishBlock = 8;
// The number of key bytes used by each further Blowfish pass.
constexpr uint32_t kBlowfishSlice = 32;

// The length counts the bytes of the original data: for zlib the size before compression, for
// Blowfish without the salt.
struct LayerHeader {
    uint32_t length = 0;
    uint32_t crc = 0;
};

uint32_t ReadLe32(const uint8_t* p)
{
    // The top byte is widened to unsigned first; shifted as an int, a value of 0x80 or more would
    // reach the sign bit.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void PutLe32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

// Rounds up to a multiple of the alignment; a size that is already a multiple stays as it is. The
// 64-bit type lets callers compare the result with the 32-bit limit before narrowing it.
uint64_t PaddedSize(uint64_t size)
{
    return (size + kSyncLayerAlign - 1) / kSyncLayerAlign * kSyncLayerAlign;
}

// The whole layer: header, the payload's parts, zero padding. False when it
// would not fit a buffer.
bool BuildLayer(const uint8_t (&tag)[16], uint32_t length, uint32_t crc, const uint8_t* head, uint32_t headSize,
                const uint8_t* body, uint32_t bodySize, vt::buffer& out)
{
    const uint64_t total = PaddedSize(uint64_t{kSyncLayerHeaderSize} + headSize + bodySize);
    if (total > UINT32_MAX)
        return false;
    out.clear();
    out.reserve(static_cast<uint32_t>(total));
    uint8_t header[kSyncLayerHeaderSize];
    std::memcpy(header, tag, 16);
    PutLe32(header + 16, length);
    PutLe32(header + 20, crc);
    out.write(header, kSyncLayerHeaderSize);
    out.write(head, headSize);
    out.write(body, bodySize);
    // Growing the buffer to the padded size adds the padding behind the payload.
    out.resize(static_cast<uint32_t>(total));
    out.seek_end();
    return true;
}

// The header of a layer of this kind; false for another kind or a buffer
// shorter than a header.
bool ReadHeader(const vt::buffer& data, const uint8_t (&tag)[16], LayerHeader& header)
{
    // The size is tested first, so neither the tag comparison nor the two reads below go past the
    // end.
    if (data.size() < kSyncLayerHeaderSize || std::memcmp(data.data(), tag, 16) != 0)
        return false;
    header.length = ReadLe32(data.data() + 16);
    header.crc = ReadLe32(data.data() + 20);
    return true;
}

// The result replaces the data when its CRC is the header's; a refused result
// is wiped.
bool Accept(vt::buffer& result, const LayerHeader& header, vt::buffer& data)
{
    // Deciphering reports no error of its own here, so a wrong key shows up only as a CRC
    // mismatch. The caller's data is untouched until the match.
    if (CalcCrc32(result.size(), result.data()) != header.crc) {
        WipeBuffer(result);
        return false;
    }
    data = std::move(result);
    data.rewind();
    return true;
}

// salt + key, wiped by its owner.
std::vector<uint8_t> SaltedKey(const uint8_t* salt, const vt::buffer& key)
{
    // Sized in full at once: a vector that grew would leave an unwiped copy of the key in the
    // memory it gave back.
    std::vector<uint8_t> salted(kSyncLayerSaltSize + key.size());
    std::memcpy(salted.data(), salt, kSyncLayerSaltSize);
    if (key.size())
        std::memcpy(salted.data() + kSyncLayerSaltSize, key.data(), key.size());
    return salted;
}

void Wipe(std::vector<uint8_t>& bytes)
{
    if (!bytes.empty())
        explicit_bzero(bytes.data(), bytes.size());
}

// Counts whole slices. A 70-byte key gives 2, and its last 6 bytes take part only in the salted
// pass.
uint32_t SliceCount(const vt::buffer& key)
{
    return key.size() / kBlowfishSlice;
}

} // namespace

bool WrapLayerPlain(vt::buffer& data)
{
    const uint32_t crc = CalcCrc32(data.size(), data.data());
    vt::buffer layer;
    if (!BuildLayer(kSyncLayerTagPlain, data.size(), crc, nullptr, 0, data.data(), data.size(), layer))
        return false;
    data = std::move(layer);
    return true;
}

bool WrapLayerZlib(vt::buffer& data)
{
    // Taken from the uncompressed data, because Accept compares it after inflating.
    const uint32_t crc = CalcCrc32(data.size(), data.data());
    vt::buffer compressed;
    if (!CompressBuffer(data, compressed))
        return false;
    vt::buffer layer;
    if (!BuildLayer(kSyncLayerTagZlib, data.size(), crc, nullptr, 0, compressed.data(), compressed.size(), layer))
        return false;
    data = std::move(layer);
    return true;
}

bool WrapLayerRc5(const vt::buffer& key, vt::buffer& data)
{
    // Data that does not fill whole blocks is refused, not padded: 40 bytes fail, 48 pass.
    if (data.size() % kRc5Block != 0)
        return false;
    const uint32_t crc = CalcCrc32(data.size(), data.data());
    vt::buffer layer;
    // Checked before the data is enciphered in place, so a refusal leaves it
    // as it was.
    if (PaddedSize(uint64_t{kSyncLayerHeaderSize} + data.size()) > UINT32_MAX)
        return false;
    Rc5Encrypt64(data.data(), data.size(), key.data(), key.size());
    // The result needs no test, since the same size was checked above.
    BuildLayer(kSyncLayerTagRc5, data.size(), crc, nullptr, 0, data.data(), data.size(), layer);
    data = std::move(layer);
    return true;
}

bool WrapLayerBlowfish(const vt::buffer& key, vt::buffer& data, const uint8_t (&salt)[kSyncLayerSaltSize])
{
    if (data.size() % kBlowfishBlock != 0)
        return false;
    if (PaddedSize(uint64_t{kSyncLayerHeaderSize} + kSyncLayerSaltSize + data.size()) > UINT32_MAX)
        return false;
    // Must come before the first pass, which overwrites the data in place.
    const uint32_t crc = CalcCrc32(data.size(), data.data());
    std::vector<uint8_t> salted = SaltedKey(salt, key);
    EncryptBuffer(data.data(), data.size(), salted.data(), static_cast<uint32_t>(salted.size()));
    Wipe(salted);
    // The passes run in a fixed order: first salt plus key, then each 32-byte slice from the
    // front. With a 64-byte key that is salted, slice 0, slice 1, and UnwrapLayerBlowfish undoes
    // them as slice 1, slice 0, salted.
    for (uint32_t i = 0; i < SliceCount(key); ++i)
        EncryptBuffer(data.data(), data.size(), key.data() + i * kBlowfishSlice, kBlowfishSlice);
    vt::buffer layer;
    // The salt goes in unenciphered ahead of the payload, as unwrapping needs it to rebuild the
    // salted key.
    BuildLayer(kSyncLayerTagBlowfish, data.size(), crc, salt, kSyncLayerSaltSize, data.data(), data.size(), layer);
    data = std::move(layer);
    return true;
}

bool WrapLayerBlowfish(const vt::buffer& key, vt::buffer& data)
{
    uint8_t salt[kSyncLayerSaltSize];
    // A new salt for each call makes the same data under the same key give a different layer each
    // time.
    const GUID fresh = NewRandomGuid();
    std::memcpy(salt, GuidBytes(fresh), kSyncLayerSaltSize);
    return WrapLayerBlowfish(key, data, salt);
}

bool UnwrapLayerPlain(vt::buffer& data)
{
    LayerHeader header;
    if (!ReadHeader(data, kSyncLayerTagPlain, header))
        return false;
    // Added in 64 bits: in 32 bits a length of 0xFFFFFFFF plus the header would wrap to a small
    // number and pass.
    if (uint64_t{header.length} + kSyncLayerHeaderSize > data.size())
        return false;
    vt::buffer result;
    // Copies exactly the stated length, which drops the padding.
    result.write(data.data() + kSyncLayerHeaderSize, header.length);
    return Accept(result, header, data);
}

bool UnwrapLayerZlib(vt::buffer& data)
{
    LayerHeader header;
    if (!ReadHeader(data, kSyncLayerTagZlib, header) || data.size() <= kSyncLayerHeaderSize)
        return false;
    // The header's length is the inflated size and does not tell where the compressed bytes end,
    // so the whole rest, padding included, goes to the inflater.
    const uint32_t payloadSize = data.size() - kSyncLayerHeaderSize;
    // The payload's own length prefix bounds what the inflater produces; a
    // prefix that no sound stream of this size can reach, or that passes the
    // absolute cap, refuses the layer before anything is inflated.
    if (payloadSize >= 4) {
        const uint64_t claimed = ReadLe32(data.data() + kSyncLayerHeaderSize);
        if (claimed > kMaxSyncLayerInflateRatio * payloadSize || claimed > kMaxSyncLayerInflatedBytes)
            return false;
    }
    vt::buffer payload;
    payload.write(data.data() + kSyncLayerHeaderSize, payloadSize);
    vt::buffer result;
    // No outcome is tested here; the CRC check in Accept decides.
    DecompressBuffer(payload, result);
    return Accept(result, header, data);
}

bool UnwrapLayerRc5(const vt::buffer& key, vt::buffer& data)
{
    LayerHeader header;
    if (!ReadHeader(data, kSyncLayerTagRc5, header))
        return false;
    if (uint64_t{header.length} + kSyncLayerHeaderSize >= data.size() || header.length % kRc5Block != 0)
        return false;
    // Works on a copy, so after a wrong key the enciphered data is still there for another
    // attempt.
    vt::buffer result;
    result.write(data.data() + kSyncLayerHeaderSize, header.length);
    Rc5Decrypt64(result.data(), result.size(), key.data(), key.size());
    return Accept(result, header, data);
}

bool UnwrapLayerBlowfish(const vt::buffer& key, vt::buffer& data)
{
    LayerHeader header;
    if (!ReadHeader(data, kSyncLayerTagBlowfish, header))
        return false;
    const uint64_t before = uint64_t{kSyncLayerHeaderSize} + kSyncLayerSaltSize;
    if (uint64_t{header.length} + before >= data.size() || header.length % kBlowfishBlock != 0)
        return false;
    // Points into the caller's data, which stays in place until Accept replaces it, after the
    // salt's last use.
    const uint8_t* salt = data.data() + kSyncLayerHeaderSize;
    vt::buffer result;
    result.write(data.data() + before, header.length);
    // Compares before decrementing, so the unsigned counter runs from the last slice to 0 (1, 0
    // for two slices) and the loop is skipped when there are none.
    for (uint32_t i = SliceCount(key); i-- > 0;)
        DecryptBuffer(result.data(), result.size(), key.data() + i * kBlowfishSlice, kBlowfishSlice);
    // The salted pass was applied first, so it is undone last.
    std::vector<uint8_t> salted = SaltedKey(salt, key);
    DecryptBuffer(result.data(), result.size(), salted.data(), static_cast<uint32_t>(salted.size()));
    Wipe(salted);
    return Accept(result, header, data);
}
