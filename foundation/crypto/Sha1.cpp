/*
 * Computes SHA-1 over input that may arrive in pieces. SHA1Reset prepares a context, SHA1Input
 * collects bytes and runs ProcessMessageBlock whenever 64 are there, and SHA1Result pads the rest
 * and writes the digest. After a result the context takes no more data until it is reset. Sha1Hash
 * keeps a context and its last digest behind this sequence, while Sha1OfKey runs it in one go on a
 * stack context.
 */
#include "foundation/crypto/Sha1.h"

#include <algorithm>
#include <cstring>
#include <string.h>

namespace {

// bits must be 1 to 31, since a shift by 32 is undefined; the callers pass 1, 5 and 30.
inline uint32_t Rotl(uint32_t word, int bits)
{
    return (word << bits) | (word >> (32 - bits));
}

// Needs all 64 bytes of the block filled. It resets the index to 0, which SHA1Input and PadMessage
// rely on to start the next block.
void ProcessMessageBlock(SHA1Context* c)
{
    static const uint32_t K[4] = {0x5A827999, 0x6ED9EBA1, 0x8F1BBCDC, 0xCA62C1D6};
    uint32_t W[80];
    for (int t = 0; t < 16; ++t) {
        W[t] = static_cast<uint32_t>(c->Message_Block[t * 4]) << 24;
        W[t] |= static_cast<uint32_t>(c->Message_Block[t * 4 + 1]) << 16;
        W[t] |= static_cast<uint32_t>(c->Message_Block[t * 4 + 2]) << 8;
        W[t] |= static_cast<uint32_t>(c->Message_Block[t * 4 + 3]);
    }
    // Each further word mixes four earlier ones, so the schedule has to be built in ascending
    // order.
    for (int t = 16; t < 80; ++t)
        W[t] = Rotl(W[t - 3] ^ W[t - 8] ^ W[t - 14] ^ W[t - 16], 1);

    uint32_t A = c->Intermediate_Hash[0], B = c->Intermediate_Hash[1], C = c->Intermediate_Hash[2],
             D = c->Intermediate_Hash[3], E = c->Intermediate_Hash[4];
    for (int t = 0; t < 80; ++t) {
        uint32_t f;
        if (t < 20)
            f = (B & C) | ((~B) & D);
        else if (t < 40)
            f = B ^ C ^ D;
        else if (t < 60)
            f = (B & C) | (B & D) | (C & D);
        else
            f = B ^ C ^ D;
        uint32_t temp = Rotl(A, 5) + f + E + W[t] + K[t / 20];
        E = D;
        D = C;
        C = Rotl(B, 30);
        B = A;
        A = temp;
    }
    // The result is added to the previous state, not stored over it, which links this block to all
    // those before it.
    c->Intermediate_Hash[0] += A;
    c->Intermediate_Hash[1] += B;
    c->Intermediate_Hash[2] += C;
    c->Intermediate_Hash[3] += D;
    c->Intermediate_Hash[4] += E;
    c->Message_Block_Index = 0;
}

// Appends 0x80, then zeros up to byte 56, then the 8-byte bit count. The index is at most 63 on
// entry, because a full block is processed at once.
void PadMessage(SHA1Context* c)
{
    // With 55 bytes pending, the 0x80 lands at byte 55 and the count just fits. With 56 it does
    // not, so this block is finished with zeros and the count goes into a second one.
    if (c->Message_Block_Index > 55) {
        c->Message_Block[c->Message_Block_Index++] = 0x80;
        while (c->Message_Block_Index < 64)
            c->Message_Block[c->Message_Block_Index++] = 0;
        ProcessMessageBlock(c);
        while (c->Message_Block_Index < 56)
            c->Message_Block[c->Message_Block_Index++] = 0;
    } else {
        c->Message_Block[c->Message_Block_Index++] = 0x80;
        while (c->Message_Block_Index < 56)
            c->Message_Block[c->Message_Block_Index++] = 0;
    }
    // The count is in bits, high byte first: a 3-byte message puts 24 into byte 63.
    c->Message_Block[56] = static_cast<uint8_t>(c->Length_High >> 24);
    c->Message_Block[57] = static_cast<uint8_t>(c->Length_High >> 16);
    c->Message_Block[58] = static_cast<uint8_t>(c->Length_High >> 8);
    c->Message_Block[59] = static_cast<uint8_t>(c->Length_High);
    c->Message_Block[60] = static_cast<uint8_t>(c->Length_Low >> 24);
    c->Message_Block[61] = static_cast<uint8_t>(c->Length_Low >> 16);
    c->Message_Block[62] = static_cast<uint8_t>(c->Length_Low >> 8);
    c->Message_Block[63] = static_cast<uint8_t>(c->Length_Low);
    ProcessMessageBlock(c);
}


} // namespace

int SHA1Reset(SHA1Context* context)
{
    if (!context)
        return shaNull;
    std::memset(context, 0, sizeof *context);
    context->Intermediate_Hash[0] = 0x67452301;
    context->Intermediate_Hash[1] = 0xEFCDAB89;
    context->Intermediate_Hash[2] = 0x98BADCFE;
    context->Intermediate_Hash[3] = 0x10325476;
    context->Intermediate_Hash[4] = 0xC3D2E1F0;
    return shaSuccess;
}

int SHA1Input(SHA1Context* context, const uint8_t* bytes, unsigned length)
{
    // Tested before the pointers, so an empty input succeeds even with a null one.
    if (length == 0)
        return shaSuccess;
    if (!context || !bytes)
        return shaNull;
    // The error is stored as well as returned, so SHA1Result also fails from here on, until a
    // reset.
    if (context->Computed) {
        context->Corrupted = shaStateError;
        return shaStateError;
    }
    if (context->Corrupted)
        return context->Corrupted;
    while (length-- && !context->Corrupted) {
        context->Message_Block[context->Message_Block_Index++] = *bytes & 0xFF;
        // The bit count spans two 32-bit halves; the low one wraps to 0 after 2^29 bytes and
        // carries into the high one.
        context->Length_Low += 8;
        if (context->Length_Low == 0) {
            context->Length_High++;
            if (context->Length_High == 0)
                context->Corrupted = shaNull; // message too long
        }
        if (context->Message_Block_Index == 64)
            ProcessMessageBlock(context);
        ++bytes;
    }
    return context->Corrupted;
}

int SHA1Result(SHA1Context* context, uint8_t digest[20])
{
    if (!context || !digest)
        return shaNull;
    if (context->Corrupted)
        return context->Corrupted;
    // Padding must happen once only, since it changes the hash state. Later calls skip it and
    // write the same digest again.
    if (!context->Computed) {
        PadMessage(context);
        std::memset(context->Message_Block, 0, 64);
        context->Length_Low = 0;
        context->Length_High = 0;
        context->Computed = 1;
    }
    // Takes the state words high byte first: i = 5 is word 1 shifted right by 16.
    for (int i = 0; i < 20; ++i)
        digest[i] = static_cast<uint8_t>(context->Intermediate_Hash[i >> 2] >> (8 * (3 - (i & 3))));
    return shaSuccess;
}

Sha1Hash::Sha1Hash() : context_(new SHA1Context)
{
    SHA1Reset(context_);
    std::memset(digest_, 0, sizeof digest_);
}

Sha1Hash::Sha1Hash(const void* bytes, size_t length) : Sha1Hash()
{
    Update(bytes, length);
    Final();
}

Sha1Hash::~Sha1Hash()
{
    delete context_;
}

void Sha1Hash::Reset()
{
    std::memset(digest_, 0, sizeof digest_);
    SHA1Reset(context_);
}

bool Sha1Hash::Update(const void* bytes, size_t length)
{
    const auto* p = static_cast<const uint8_t*>(bytes);
    // SHA1Input takes an unsigned length, so larger input goes in chunks of at most 1 GiB:
    // 0x50000000 bytes go as 0x40000000 and 0x10000000. The body runs once even for length 0,
    // where a null pointer is accepted.
    do {
        unsigned chunk = length > 0x40000000u ? 0x40000000u : static_cast<unsigned>(length);
        if (SHA1Input(context_, p, chunk) != shaSuccess)
            return false;
        if (p)
            p += chunk;
        length -= chunk;
    } while (length);
    return true;
}

bool Sha1Hash::Final()
{
    SHA1Result(context_, digest_);
    return true;
}

int CompareSha1Digest(const uint8_t* a, const uint8_t* b)
{
    for (int i = 0; i < 20; ++i)
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    return 0;
}

// With length 0 the loop is skipped and bytes may be null; the result is the digest of the empty
// message.
void Sha1OfKey(const uint8_t* bytes, size_t length, uint8_t digest[20])
{
    SHA1Context context;
    SHA1Reset(&context);
    while (length) {
        unsigned chunk = length > 0x40000000u ? 0x40000000u : static_cast<unsigned>(length);
        SHA1Input(&context, bytes, chunk);
        bytes += chunk;
        length -= chunk;
    }
    SHA1Result(&context, digest);
    explicit_bzero(&context, sizeof context);
}
