// The layers of a task file's server copy: each layer is a 24-byte header
// (the kind's 16-byte tag, the little-endian length and CRC of the wrapped
// data), the kind's payload and zero bytes up to a multiple of 16. Wrapping
// goes from the inside out (plain, compressed, RC5, Blowfish); each unwrap
// peels one layer of its kind after checking its sizes and its CRC.
//
// The unwrap routines read bytes from a server and trust none of them: sizes
// are checked in 64-bit arithmetic before anything is read, an enciphered
// length that is not a whole number of cipher blocks is refused, and the
// compressed layer inflates only to a bounded size. A layer that fails any
// check leaves the buffer exactly as it was.
#pragma once

#include "foundation/io/Buffer.h"

#include <cstdint>

inline constexpr uint32_t kSyncLayerHeaderSize = 24;
inline constexpr uint32_t kSyncLayerAlign = 16;
inline constexpr uint32_t kSyncLayerSaltSize = 16;
// The compressed layer never inflates to more than this many times its
// payload (deflate itself cannot pass about 1032) nor to more than
// kMaxSyncLayerInflatedBytes.
inline constexpr uint64_t kMaxSyncLayerInflateRatio = 1100;
// The largest task file the program reads (kMaxTaskFileBytes).
inline constexpr uint64_t kMaxSyncLayerInflatedBytes = 1ull << 30;

// The kinds' tags in their stored byte order.
extern const uint8_t kSyncLayerTagPlain[16];
extern const uint8_t kSyncLayerTagZlib[16];
extern const uint8_t kSyncLayerTagRc5[16];
extern const uint8_t kSyncLayerTagBlowfish[16];

// Each wrap replaces `data` by one layer around it and returns true. False,
// with `data` unchanged, when the layer would pass the buffer's 32-bit size,
// when compression fails, or (RC5: 16 bytes, Blowfish: 8 bytes) when the data
// is not a whole number of cipher blocks; the layers below an enciphered one
// are always padded to 16 bytes.
bool WrapLayerPlain(vt::buffer& data);
bool WrapLayerZlib(vt::buffer& data);
// The key's whole 8-byte words key RC5 (64-bit words, 16 rounds, chained).
bool WrapLayerRc5(const vt::buffer& key, vt::buffer& data);
// A fresh random salt; the data is enciphered with Blowfish under salt + key,
// then under each whole 32-byte slice of the key in turn.
bool WrapLayerBlowfish(const vt::buffer& key, vt::buffer& data);
// The same with the given 16-byte salt (deterministic; for tests).
bool WrapLayerBlowfish(const vt::buffer& key, vt::buffer& data, const uint8_t (&salt)[kSyncLayerSaltSize]);

// Each unwrap: when the buffer's outermost layer is of the routine's kind,
// long enough, and the CRC of what it yields matches the header, the buffer
// becomes the inner data and the result is true; otherwise false and the
// buffer is unchanged. Intermediate deciphered bytes of a refused layer are
// wiped.
bool UnwrapLayerPlain(vt::buffer& data);
bool UnwrapLayerZlib(vt::buffer& data);
bool UnwrapLayerRc5(const vt::buffer& key, vt::buffer& data);
bool UnwrapLayerBlowfish(const vt::buffer& key, vt::buffer& data);
