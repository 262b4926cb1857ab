// The enciphered form of an attachment as it lies on a server: a 48-byte
// header (format tag, salt, plain size, file size; integers little-endian)
// followed by the content zero-filled to whole 8-byte blocks and enciphered
// with Blowfish in ECB mode. The key is made from the attachment's key text,
// the salt and the owning file's key0 and key1; the content is checked
// against the attachment's SHA-1 digest both ways.
//
// The functions work on open descriptors that the caller owns and closes;
// they read and write in blocks of 64 KiB through one buffer. Key material is
// wiped before they return.
#pragma once

#include "foundation/base/FileKey.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

inline constexpr uint32_t kAttachmentHeaderSize = 48;
inline constexpr uint32_t kAttachmentBlockSize = 65536;
// Plain sizes from here on are refused.
inline constexpr uint64_t kAttachmentSizeLimit = uint64_t{1} << 31;

enum class AttachmentCipherResult {
    Good,
    Broken, // the content or the header does not match
    Failed, // a file could not be read or written, a size is out of range, or the loop was stopped
};

// The key material of one attachment file.
struct AttachmentKeys {
    std::wstring key_text; // the attachment's key as dashed GUID text, taken as UTF-16LE
    FileKey key0;
    FileKey key1;
    uint8_t digest[20] = {}; // the recorded SHA-1 of the plain content
    ~AttachmentKeys();
};

// The Blowfish key for the salt: key text (UTF-16LE), salt, key0, key1, with
// its first 20 bytes XORed with the SHA-1 of the whole. The caller wipes it.
std::vector<uint8_t> BuildAttachmentKey(const AttachmentKeys& keys, const uint8_t salt[16]);

// Told the bytes written so far and the expected total after every block;
// false stops the loop (the result is then Failed, or Broken when the digest
// of what was read so far differs).
using AttachmentProgress = std::function<bool(uint64_t written, uint64_t total)>;

// Enciphers the plain file `in` into `out` (both positioned at their start)
// under a new random salt. An empty attachment gives the header alone and is
// not compared with the digest. Broken when the content's digest differs
// from keys.digest.
AttachmentCipherResult EncipherAttachment(int in, int out, const AttachmentKeys& keys,
                                          const AttachmentProgress& progress);

// Deciphers the enciphered file `in` into `out`. Broken when `in` is shorter
// than the header, its header's file size is not its size, or the content's
// digest differs from keys.digest. The progress total is the plain size.
AttachmentCipherResult DecipherAttachment(int in, int out, const AttachmentKeys& keys,
                                          const AttachmentProgress& progress);
