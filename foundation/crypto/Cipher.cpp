/*
 * Builds buffer ciphers out of Blowfish, AES and SHA-1. The Blowfish pair gets its key schedule
 * from DerivedState, which XORs the key's own digest into its front bytes first. EncryptBufferAes
 * joins four random bytes and the key, runs the padded data through XorSha1Keystream and then
 * Aes256MultiKeyPass under that joined key, and puts a header with the random bytes and the masked
 * length in front. EncryptTextAes wraps this for text. The two fixed tables, computed at compile
 * time, feed the length mask and the keystream seeds.
 */
#include "foundation/text/Base64.h"
#include "foundation/crypto/Cipher.h"

#include "foundation/crypto/Aes.h"
#include "foundation/crypto/Blowfish.h"
#include "foundation/crypto/Random.h"
#include "foundation/crypto/Sha1.h"

#include <array>
#include <cstring>
#include <memory>
#include <string.h>
#include <vector>

namespace {

// Fixed byte tables drawn from a 64-bit mixing function with constant seeds,
// so that every build has the same values.
template <size_t N>
constexpr std::array<uint8_t, N> MakeTable(uint64_t seed)
{
    std::array<uint8_t, N> table{};
    uint64_t x = seed;
    for (size_t i = 0; i < N; ++i) {
        // x advances by a fixed step and z is a scrambled copy, so entry i depends only on the
        // seed and i. Changing a constant changes the tables and with them the output of the
        // envelope.
        x += 0x9E3779B97F4A7C15ull;
        uint64_t z = x;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        table[i] = static_cast<uint8_t>(z >> 56);
    }
    return table;
}

constexpr auto kMaskValues = MakeTable<256>(0x566F726E4D61736Bull);
constexpr auto kStreamValues = MakeTable<260>(0x566F726E53747265ull);

// Wipes a byte vector's whole allocation.
void Wipe(std::vector<uint8_t>& v)
{
    if (v.capacity())
        explicit_bzero(v.data(), v.capacity());
}

} // namespace

// A built-in array cannot be initialised from a std::array, so the macros spell out each element.
const uint8_t kLengthMask[256] = {
#define VORN_AT(i) kMaskValues[i]
#define VORN_8(i) VORN_AT(i), VORN_AT(i + 1), VORN_AT(i + 2), VORN_AT(i + 3), VORN_AT(i + 4), VORN_AT(i + 5), VORN_AT(i + 6), VORN_AT(i + 7)
#define VORN_64(i) VORN_8(i), VORN_8(i + 8), VORN_8(i + 16), VORN_8(i + 24), VORN_8(i + 32), VORN_8(i + 40), VORN_8(i + 48), VORN_8(i + 56)
    VORN_64(0), VORN_64(64), VORN_64(128), VORN_64(192),
#undef VORN_AT
};

// Four entries are read from a byte-valued index, so the highest one reached is 255 + 3 = 258.
const uint8_t kKeystreamTable[260] = {
#define VORN_AT(i) kStreamValues[i]
    VORN_64(0), VORN_64(64), VORN_64(128), VORN_64(192), VORN_AT(256), VORN_AT(257), VORN_AT(258), VORN_AT(259),
#undef VORN_AT
#undef VORN_8
#undef VORN_64
};

// The key must not lie inside the buffer, which is wiped before the key bytes are copied in.
void DeriveCipherKey(const uint8_t* key, uint32_t length, vt::buffer& buffer)
{
    WipeBuffer(buffer);
    buffer.clear();
    buffer.reserve(length);
    if (length)
        buffer.write(key, length);
    MaskKeyBuffer(buffer);
}

void MaskKeyBuffer(vt::buffer& buffer)
{
    const uint32_t length = buffer.size();
    uint8_t digest[20];
    // The digest covers the whole unmasked key, so it must be complete before the first byte
    // changes. A 32-byte key keeps bytes 20 to 31 as they are; a 5-byte key uses five digest
    // bytes.
    Sha1OfKey(buffer.data(), length, digest);
    uint8_t* bytes = buffer.data();
    for (uint32_t i = 0; i < length && i < 20; ++i)
        bytes[i] ^= digest[i];
    explicit_bzero(digest, sizeof digest);
}

namespace {

std::unique_ptr<Blowfish::State> DerivedState(const uint8_t* key, uint32_t keyLength)
{
    vt::buffer derived;
    DeriveCipherKey(key, keyLength, derived);
    auto state = Blowfish::Init(derived.data(), derived.size());
    WipeBuffer(derived);
    return state;
}

} // namespace

bool EncryptBuffer(uint8_t* data, uint32_t length, const uint8_t* key, uint32_t keyLength)
{
    if (length % 8 != 0)
        return false;
    if (length == 0)
        return true;
    auto state = DerivedState(key, keyLength);
    // The length is a multiple of 8 here, so Encode's rounded length equals it and fits the
    // capacity.
    return Blowfish::Encode(data, data, *state, length, length) == length;
}

// Of 13 bytes the first 8 are decrypted and the last 5 stay as they are. Below 8 bytes there is no
// block, so no key is derived.
bool DecryptBuffer(uint8_t* data, uint32_t length, const uint8_t* key, uint32_t keyLength)
{
    if (length < 8)
        return true;
    auto state = DerivedState(key, keyLength);
    Blowfish::Decode(length, data, data, *state);
    return true;
}

void XorSha1Keystream(vt::buffer& data, const vt::buffer& key)
{
    const uint32_t size = data.size();
    const uint32_t keyLength = key.size();
    if (size < 8 || keyLength < 4) {
        WipeBuffer(data);
        return;
    }
    const uint8_t* k = key.data();
    std::vector<uint8_t> seed;
    // The largest seed is a 20-byte digest, 4 table bytes and the key. Reserving that now means
    // the vector never reallocates, so the final Wipe reaches the only copy.
    seed.reserve(24 + keyLength);
    seed.assign(k, k + keyLength);
    seed.insert(seed.end(), kKeystreamTable + k[0], kKeystreamTable + k[0] + 4);
    uint8_t digest[20];
    uint8_t* bytes = data.data();
    for (uint32_t i = 0; i < size; ++i) {
        // A new digest is made at bytes 0, 20, 40 and so on. The first hashes the key plus four
        // table bytes chosen by k[0]; each later one hashes the previous digest, four table bytes
        // chosen by its first byte, and the key.
        if (i % 20 == 0) {
            Sha1OfKey(seed.data(), seed.size(), digest);
            seed.assign(digest, digest + 20);
            seed.insert(seed.end(), kKeystreamTable + digest[0], kKeystreamTable + digest[0] + 4);
            seed.insert(seed.end(), k, k + keyLength);
        }
        bytes[i] ^= digest[i % 20];
    }
    explicit_bzero(digest, sizeof digest);
    Wipe(seed);
}

bool EncryptBufferAes(vt::buffer& data, const vt::buffer& key)
{
    const uint32_t length = data.size();
    uint8_t header[8];
    FillRandomBytes(header, 4);
    header[4] = static_cast<uint8_t>(length >> 24);
    header[5] = static_cast<uint8_t>(length >> 16);
    header[6] = static_cast<uint8_t>(length >> 8);
    header[7] = static_cast<uint8_t>(length);
    // Each length byte is masked by the table entry that its random byte selects. A length of 300
    // is 00 00 01 2C, so header[6] becomes 01 XOR kLengthMask[header[2]]. The same lookup removes
    // the mask.
    for (int k = 0; k < 4; ++k)
        header[4 + k] ^= kLengthMask[header[k]];

    vt::buffer working;
    // Reserving for both parts keeps the second write from reallocating, which would free a block
    // still holding the random bytes.
    working.reserve(4 + key.size());
    working.write(header, 4);
    if (key.size())
        working.write(key.data(), key.size());

    vt::buffer body;
    const uint32_t rounded = (length + 15) / 16 * 16;
    body.reserve(rounded);
    if (length)
        body.write(data.data(), length);
    // The resize adds zeros: 300 bytes become 304, while the header still records 300.
    body.resize(rounded);

    // The joined key has at least the 4 bytes the keystream needs, and a body that is not empty
    // has at least 16. Empty data ends up as the header alone.
    XorSha1Keystream(body, working);
    Aes256MultiKeyPass(working, body);

    // Wiped before the reserve, which may free the old block without clearing it.
    WipeBuffer(data);
    data.clear();
    data.reserve(8 + rounded);
    data.write(header, 8);
    if (rounded)
        data.write(body.data(), rounded);
    explicit_bzero(header, sizeof header);
    WipeBuffer(working);
    WipeBuffer(body);
    return true;
}

std::string EncryptTextAes(std::string_view text, std::string_view key)
{
    vt::buffer data;
    data.write(text.data(), static_cast<uint32_t>(text.size()));
    vt::buffer keyBytes;
    keyBytes.write(key.data(), static_cast<uint32_t>(key.size()));
    EncryptBufferAes(data, keyBytes);
    WipeBuffer(keyBytes);
    std::unique_ptr<char[]> encoded(Base64UrlEncode(data.data(), data.size()));
    return encoded ? std::string(encoded.get()) : std::string();
}
