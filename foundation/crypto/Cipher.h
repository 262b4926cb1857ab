// The cipher wrappers over byte areas and vt::buffer contents: Blowfish with
// a SHA-1-whitened key, the SHA-1 keystream and the AES envelope of the mobile
// digest. Every wrapper wipes the key material it made before it returns.
#pragma once

#include "foundation/crypto/Sha1.h"
#include "foundation/io/Buffer.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// buffer := the key bytes, whose first min(length, 20) bytes are XORed with
// the SHA-1 digest of the key bytes.
void DeriveCipherKey(const uint8_t* key, uint32_t length, vt::buffer& buffer);
// The same in place on the buffer's bytes.
void MaskKeyBuffer(vt::buffer& buffer);

// Blowfish (see Blowfish.h) in place under DeriveCipherKey(key). Encryption
// needs a length that is a multiple of 8 (0 included): otherwise false and the
// data untouched. Decryption treats the whole 8-byte blocks inside the length
// and returns true.
bool EncryptBuffer(uint8_t* data, uint32_t length, const uint8_t* key, uint32_t keyLength);
bool DecryptBuffer(uint8_t* data, uint32_t length, const uint8_t* key, uint32_t keyLength);

// XORs the data with a keystream of chained SHA-1 digests of the key. Data of
// fewer than 8 bytes or a key of fewer than 4 bytes: the data is overwritten
// with zeros instead. Applying it twice with the same key restores the data.
void XorSha1Keystream(vt::buffer& data, const vt::buffer& key);

// Replaces the data by an 8-byte header (4 random bytes, then the masked
// big-endian length) followed by the data zero-filled to a multiple of 16
// bytes, run through the keystream and the AES passes. Always true. There is
// no decrypting counterpart.
bool EncryptBufferAes(vt::buffer& data, const vt::buffer& key);
// EncryptBufferAes of the text's bytes with the key's bytes, as Base64url.
std::string EncryptTextAes(std::string_view text, std::string_view key);

// The program's fixed tables: the length mask (256 bytes) and the keystream
// table (260 bytes; four bytes are taken from index b for a byte value b).
extern const uint8_t kLengthMask[256];
extern const uint8_t kKeystreamTable[260];
