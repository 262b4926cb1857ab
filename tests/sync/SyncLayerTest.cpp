/*
 * Pins down the byte format of the four layers around a server copy and how their unwraps treat
 * damaged input. A text is wrapped as plain, zlib, RC5 and Blowfish in that order, each layer
 * taking the whole previous one as its inner data, and is read back from the outside in. The
 * expected bytes are rebuilt here from a header, the ciphers and zlib, so wrap and unwrap cannot
 * agree on a shared mistake. The refusal tests also compare the buffer afterwards, because the
 * reading order tries unwraps that may not apply and depends on a refusal leaving the data as it
 * was.
 */
#include "sync/SyncLayer.h"

#include "foundation/crypto/Cipher.h"
#include "foundation/crypto/Rc5.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using testsupport::FromHex;
using Bytes = std::vector<uint8_t>;

Bytes ToBytes(const vt::buffer& b)
{
    return b.size() ? Bytes(b.data(), b.data() + b.size()) : Bytes();
}

// The buffer is rewound after the write, so that it is handed over at its start and not at the end
// of what was just written.
vt::buffer ToBuffer(const Bytes& b)
{
    vt::buffer out;
    if (!b.empty())
        out.write(b.data(), static_cast<uint32_t>(b.size()));
    out.rewind();
    return out;
}

vt::buffer ToBuffer(const std::string& s)
{
    return ToBuffer(Bytes(s.begin(), s.end()));
}

// Values wrap past 255, so Sequence(1000, 1) is valid and repeats after 256 bytes. Different
// starts give data or keys that differ at each position.
Bytes Sequence(size_t n, uint8_t start = 0)
{
    Bytes out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<uint8_t>(start + i);
    return out;
}

// Shifts fix the byte order as low byte first, whatever the machine's own order is.
Bytes Le32(uint32_t v)
{
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
}

// Builds the 24 bytes in front of a layer: the tag at 0, the length at 16 and the CRC at 20. Tests
// that damage a single field write to these offsets directly.
Bytes Header(const uint8_t (&tag)[16], uint32_t length, uint32_t crc)
{
    Bytes out(tag, tag + 16);
    for (uint8_t b : Le32(length))
        out.push_back(b);
    for (uint8_t b : Le32(crc))
        out.push_back(b);
    return out;
}

void Append(Bytes& to, const Bytes& more)
{
    to.insert(to.end(), more.begin(), more.end());
}

// Adds nothing when the size is already a multiple of 16, as with 24 + 8 bytes of a plain layer.
void PadTo16(Bytes& b)
{
    while (b.size() % 16)
        b.push_back(0);
}

// The check value is taken over the inner data before any compressing or enciphering, which is why
// an unwrap can test it only once it has its result.
uint32_t Crc(const Bytes& b)
{
    return CalcCrc32(static_cast<uint32_t>(b.size()), b.data());
}

// The keys of a server copy: key0 (64 bytes) for RC5, key0 + key1 (128) for
// Blowfish.
vt::buffer Key0()
{
    return ToBuffer(Sequence(64, 0x10));
}
// Both sequences start at 0x10, so the first 64 bytes here are the same as Key0.
vt::buffer Key01()
{
    return ToBuffer(Sequence(128, 0x10));
}

// With the salt passed in, a Blowfish layer comes out the same on each run and can be compared
// byte for byte.
constexpr uint8_t kSalt[16] = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7,
                               0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF};

// The whole server copy of a text, as the save wraps it.
vt::buffer ServerCopy(const std::string& xml)
{
    // The order is part of the format: ReadServerCopy undoes these steps from the last to the
    // first. EXPECT is used because ASSERT needs a function that returns void.
    vt::buffer data = ToBuffer(xml);
    EXPECT_TRUE(WrapLayerPlain(data));
    EXPECT_TRUE(WrapLayerZlib(data));
    EXPECT_TRUE(WrapLayerRc5(Key0(), data));
    EXPECT_TRUE(WrapLayerBlowfish(Key01(), data, kSalt));
    return data;
}

// The reading of a server copy: at most two passes of Blowfish, RC5,
// compressed, then plain, each step only while 24 bytes or more remain.
bool ReadServerCopy(vt::buffer& data)
{
    // The results of the first three unwraps are ignored on purpose. A step that meets another
    // kind refuses and leaves the data alone, so a copy that lacks the outer kinds falls through
    // to the plain step. Only the plain layer ends the reading with success.
    for (int pass = 0; pass < 2; ++pass) {
        if (data.size() >= kSyncLayerHeaderSize)
            UnwrapLayerBlowfish(Key01(), data);
        if (data.size() >= kSyncLayerHeaderSize)
            UnwrapLayerRc5(Key0(), data);
        if (data.size() >= kSyncLayerHeaderSize)
            UnwrapLayerZlib(data);
        if (data.size() >= kSyncLayerHeaderSize && UnwrapLayerPlain(data))
            return true;
    }
    return false;
}

const std::string kXml =
    "<?xml version=\"1.0\" encoding=\"UTF-16\"?><footprint><task name=\"a\"/><task name=\"b\"/></footprint>";

// ---- golden vectors ------------------------------------------------------

TEST(SyncLayer, PlainLayerOfAbcIsTheDocumentedBytes)
{
    vt::buffer data = ToBuffer(std::string("abc"));
    ASSERT_TRUE(WrapLayerPlain(data));
    // 24 header bytes and 3 bytes of text make 27, so five zero bytes fill the layer up to 32.
    const Bytes expected = FromHex("A60454B86F93704691367B32E73E5AA9"
                       "03000000"
                       "3DBEDBCA"
                       "616263"
                       "0000000000");
    EXPECT_EQ(ToBytes(data), expected);
    ASSERT_TRUE(UnwrapLayerPlain(data));
    EXPECT_EQ(data.to_string(), "abc");
}

TEST(SyncLayer, PlainLayerSizesAndEmptyData)
{
    struct Case {
        size_t size;
        // The whole layer is rounded up to 16, not the data alone: 8 bytes give exactly 32 and no
        // padding, 9 give 33 and so 48, and 1000 give exactly 1024.
        uint32_t layer;
    } cases[] = {{0, 32}, {7, 32}, {8, 32}, {9, 48}, {24, 48}, {25, 64}, {1000, 1024}};
    for (const Case& c : cases) {
        const Bytes inner = Sequence(c.size, 1);
        vt::buffer data = ToBuffer(inner);
        ASSERT_TRUE(WrapLayerPlain(data));
        Bytes expected = Header(kSyncLayerTagPlain, static_cast<uint32_t>(c.size), Crc(inner));
        Append(expected, inner);
        PadTo16(expected);
        EXPECT_EQ(data.size(), c.layer) << c.size;
        EXPECT_EQ(ToBytes(data), expected) << c.size;
        ASSERT_TRUE(UnwrapLayerPlain(data)) << c.size;
        EXPECT_EQ(ToBytes(data), inner) << c.size;
    }
}

TEST(SyncLayer, CompressedLayerHoldsTheLengthPrefixedZlibStream)
{
    // The repeated text gives zlib something to shorten.
    const Bytes inner(ToBytes(ToBuffer(kXml + kXml + kXml)));
    vt::buffer data = ToBuffer(inner);
    ASSERT_TRUE(WrapLayerZlib(data));
    const Bytes layer = ToBytes(data);
    ASSERT_EQ(layer.size() % 16, 0u);
    EXPECT_EQ(Bytes(layer.begin(), layer.begin() + 24),
              Header(kSyncLayerTagZlib, static_cast<uint32_t>(inner.size()), Crc(inner)));
    // The inner size stands twice: in the header at 16, and again at 24 as the prefix of the
    // stream, which itself starts at 28.
    EXPECT_EQ(Bytes(layer.begin() + 24, layer.begin() + 28), Le32(static_cast<uint32_t>(inner.size())));
    // Any zlib reader inflates the stream; the rest is zero padding.
    z_stream zs{};
    ASSERT_EQ(inflateInit(&zs), Z_OK);
    // The 16 spare bytes let a stream that is longer than the inner data show up in total_out
    // instead of stopping at the end of the output.
    Bytes plain(inner.size() + 16);
    zs.next_in = const_cast<Bytef*>(layer.data() + 28);
    zs.avail_in = static_cast<uInt>(layer.size() - 28);
    zs.next_out = plain.data();
    zs.avail_out = static_cast<uInt>(plain.size());
    ASSERT_EQ(inflate(&zs, Z_FINISH), Z_STREAM_END);
    plain.resize(zs.total_out);
    // total_in tells where the stream really ended, and everything from there on has to be padding
    // of less than one 16-byte step.
    const size_t streamEnd = 28 + zs.total_in;
    inflateEnd(&zs);
    EXPECT_EQ(plain, inner);
    EXPECT_LT(layer.size() - streamEnd, 16u);
    for (size_t i = streamEnd; i < layer.size(); ++i)
        EXPECT_EQ(layer[i], 0) << i;

    ASSERT_TRUE(UnwrapLayerZlib(data));
    EXPECT_EQ(ToBytes(data), inner);
}

// The header carries the CRC of the inner bytes, not of the enciphered ones. 24 + 48 makes 72,
// which is padded to 80.
TEST(SyncLayer, Rc5LayerIsTheChainedCipherOfTheInnerData)
{
    const Bytes inner = Sequence(48, 0x30);
    vt::buffer data = ToBuffer(inner);
    ASSERT_TRUE(WrapLayerRc5(Key0(), data));
    Bytes enciphered = inner;
    const vt::buffer key = Key0();
    Rc5Encrypt64(enciphered.data(), 48, key.data(), key.size());
    Bytes expected = Header(kSyncLayerTagRc5, 48, Crc(inner));
    Append(expected, enciphered);
    PadTo16(expected);
    ASSERT_EQ(expected.size(), 48u + 32u);
    EXPECT_EQ(ToBytes(data), expected);
    ASSERT_TRUE(UnwrapLayerRc5(Key0(), data));
    EXPECT_EQ(ToBytes(data), inner);
}

// The salt is stored in clear between header and payload. The payload is enciphered first with
// salt and key together (16 + 128 = 144 bytes), then once more with each of the four 32-byte
// slices of the key. The size is 24 + 16 + 32 = 72, padded to 80. The order of the passes matters,
// since an unwrap has to undo them backwards.
TEST(SyncLayer, BlowfishLayerIsSaltThenSaltedKeyThenEachSliceOfTheKey)
{
    const Bytes inner = Sequence(32, 0x50);
    vt::buffer data = ToBuffer(inner);
    ASSERT_TRUE(WrapLayerBlowfish(Key01(), data, kSalt));

    const Bytes key = Sequence(128, 0x10);
    Bytes salted(kSalt, kSalt + 16);
    Append(salted, key);
    Bytes enciphered = inner;
    ASSERT_TRUE(EncryptBuffer(enciphered.data(), 32, salted.data(), 144));
    for (uint32_t slice = 0; slice < 4; ++slice)
        ASSERT_TRUE(EncryptBuffer(enciphered.data(), 32, key.data() + 32 * slice, 32));
    Bytes expected = Header(kSyncLayerTagBlowfish, 32, Crc(inner));
    Append(expected, Bytes(kSalt, kSalt + 16));
    Append(expected, enciphered);
    PadTo16(expected);
    ASSERT_EQ(expected.size(), 32u + 48u);
    EXPECT_EQ(ToBytes(data), expected);
    ASSERT_TRUE(UnwrapLayerBlowfish(Key01(), data));
    EXPECT_EQ(ToBytes(data), inner);
}

// A key of 20 bytes does not fill one 32-byte slice, so the only pass is the one with salt and
// key, 16 + 20 = 36 bytes. The payload lies behind header and salt, from 40 to 56.
TEST(SyncLayer, ShortBlowfishKeyUsesOnlyTheSaltedKey)
{
    const Bytes inner = Sequence(16, 0x70);
    const Bytes key = Sequence(20, 0x01);
    vt::buffer data = ToBuffer(inner);
    ASSERT_TRUE(WrapLayerBlowfish(ToBuffer(key), data, kSalt));
    Bytes salted(kSalt, kSalt + 16);
    Append(salted, key);
    Bytes enciphered = inner;
    ASSERT_TRUE(EncryptBuffer(enciphered.data(), 16, salted.data(), 36));
    EXPECT_EQ(Bytes(data.data() + 40, data.data() + 56), enciphered);
    ASSERT_TRUE(UnwrapLayerBlowfish(ToBuffer(key), data));
    EXPECT_EQ(ToBytes(data), inner);
}

// The bytes of a whole server copy are fixed: copies already on servers must
// keep reading. (Salt fixed; zlib's default level.)
TEST(SyncLayer, ServerCopyOfAbcIsStable)
{
    vt::buffer data = ServerCopy("abc");
    const Bytes expected = FromHex(
        "863982CE2DFA9A4397ED420A894D6E2870000000C60EF703A0A1A2A3A4A5A6A7A8A9AAABACADAEAF3156AC21D03C522F"
        "3D122F66A95C0EA9B84C92A16F49931FBD20CD4698D13783703CE1CC84F0CFFEA230C2245082EEB664CFA63B8097766B"
        "55E88149668A294CEAE459AC6359E4D1BF276AC1D63FEE3A792CE3C6D4B374C32F946E4A5E9C4F506502CBCD6522F0B6"
        "7657DE6B4DBD90DB0000000000000000");
    EXPECT_EQ(ToBytes(data), expected);
    vt::buffer copy = data;
    ASSERT_TRUE(ReadServerCopy(copy));
    EXPECT_EQ(copy.to_string(), "abc");
}

// A compressed layer is a multiple of 16, so the 24 header bytes of RC5 leave a remainder of 8 and
// the layer grows by 32 in all. Blowfish adds 24 + 16 and 8 of padding, 48 more, which makes 80
// over the compressed size.
TEST(SyncLayer, LayerSizesFollowEachOther)
{
    for (size_t n : {0u, 1u, 100u, 4095u, 70000u}) {
        std::string xml(n, 'x');
        // Steps through the alphabet by 15 places (7919 % 26), giving a, p, e and so on, so the
        // text is not one repeated letter.
        for (size_t i = 0; i < n; ++i)
            xml[i] = static_cast<char>('a' + (i * 7919) % 26);
        vt::buffer data = ToBuffer(xml);
        ASSERT_TRUE(WrapLayerPlain(data));
        EXPECT_EQ(data.size(), (24 + n + 15) / 16 * 16) << n;
        ASSERT_TRUE(WrapLayerZlib(data));
        const uint32_t compressed = data.size();
        ASSERT_TRUE(WrapLayerRc5(Key0(), data));
        EXPECT_EQ(data.size(), compressed + 32) << n;
        // No salt is given here, so the bytes differ from run to run; the sizes and the text read
        // back do not depend on it.
        ASSERT_TRUE(WrapLayerBlowfish(Key01(), data));
        EXPECT_EQ(data.size(), compressed + 80) << n;
        ASSERT_TRUE(ReadServerCopy(data)) << n;
        EXPECT_EQ(data.to_string(), xml) << n;
    }
}

// Equal data under equal keys must still give different layers, because each wrap without a salt
// argument uses one of its own. The salt travels in the layer, so both can be read.
TEST(SyncLayer, TwoBlowfishWrapsDifferAndBothUnwrap)
{
    vt::buffer a = ToBuffer(Sequence(64));
    vt::buffer b = ToBuffer(Sequence(64));
    ASSERT_TRUE(WrapLayerBlowfish(Key01(), a));
    ASSERT_TRUE(WrapLayerBlowfish(Key01(), b));
    EXPECT_NE(ToBytes(a), ToBytes(b));
    ASSERT_TRUE(UnwrapLayerBlowfish(Key01(), a));
    ASSERT_TRUE(UnwrapLayerBlowfish(Key01(), b));
    EXPECT_EQ(ToBytes(a), Sequence(64));
    EXPECT_EQ(ToBytes(b), Sequence(64));
}

// Stands on the rule that a refused unwrap changes nothing: Blowfish and RC5 are tried on these
// copies first and must pass them on intact.
TEST(SyncLayer, PartialCopiesParseWhereStepsPassOver)
{
    vt::buffer plainOnly = ToBuffer(kXml);
    ASSERT_TRUE(WrapLayerPlain(plainOnly));
    ASSERT_TRUE(ReadServerCopy(plainOnly));
    EXPECT_EQ(plainOnly.to_string(), kXml);

    vt::buffer compressed = ToBuffer(kXml);
    ASSERT_TRUE(WrapLayerPlain(compressed));
    ASSERT_TRUE(WrapLayerZlib(compressed));
    ASSERT_TRUE(ReadServerCopy(compressed));
    EXPECT_EQ(compressed.to_string(), kXml);
}

// ---- refusals ------------------------------------------------------------

TEST(SyncLayer, EncipheredWrapsRefuseDataThatIsNotWholeBlocks)
{
    // 24 bytes are whole 8-byte blocks but not whole 16-byte ones, which is what RC5 asks for. The
    // 20 bytes below miss even the 8-byte step of Blowfish.
    vt::buffer rc5 = ToBuffer(Sequence(24));
    EXPECT_FALSE(WrapLayerRc5(Key0(), rc5));
    EXPECT_EQ(ToBytes(rc5), Sequence(24));
    vt::buffer blowfish = ToBuffer(Sequence(20));
    EXPECT_FALSE(WrapLayerBlowfish(Key01(), blowfish));
    EXPECT_EQ(ToBytes(blowfish), Sequence(20));
}

using Unwrap = bool (*)(vt::buffer&);
// These adapters bind the test keys, so that the four unwraps share one signature and can sit in a
// table.
bool UnwrapPlain(vt::buffer& b) { return UnwrapLayerPlain(b); }
bool UnwrapZlib(vt::buffer& b) { return UnwrapLayerZlib(b); }
bool UnwrapRc5(vt::buffer& b) { return UnwrapLayerRc5(Key0(), b); }
bool UnwrapBlowfish(vt::buffer& b) { return UnwrapLayerBlowfish(Key01(), b); }

// Pairs an unwrap with the name that Layer understands and that failure messages print.
struct Kind {
    const char* name;
    Unwrap unwrap;
};
// The order is relied on: tests pick 1 for zlib, 2 for rc5 and 3 for blowfish by index, and the
// random test keeps its tags in the same order.
const Kind kKinds[] = {{"plain", UnwrapPlain}, {"zlib", UnwrapZlib}, {"rc5", UnwrapRc5}, {"blowfish", UnwrapBlowfish}};

// One layer of each kind around 32 bytes.
vt::buffer Layer(const std::string& kind)
{
    // 32 bytes are whole blocks for both ciphers. The plain and RC5 layers come out at 24 + 32 + 8
    // = 64 bytes, the Blowfish layer at 80.
    vt::buffer data = ToBuffer(Sequence(32, 0x41));
    if (kind == "plain")
        WrapLayerPlain(data);
    else if (kind == "zlib")
        WrapLayerZlib(data);
    else if (kind == "rc5")
        WrapLayerRc5(Key0(), data);
    else
        WrapLayerBlowfish(Key01(), data, kSalt);
    return data;
}

// A refusal has two halves: the unwrap returns false, and the buffer still holds exactly the bytes
// it came with.
void ExpectRefused(const Kind& kind, const Bytes& bytes, const std::string& what)
{
    vt::buffer data = ToBuffer(bytes);
    EXPECT_FALSE(kind.unwrap(data)) << kind.name << ": " << what;
    EXPECT_EQ(ToBytes(data), bytes) << kind.name << ": " << what;
}

TEST(SyncLayer, EachUnwrapRefusesTheOtherKinds)
{
    for (const Kind& layer : kKinds) {
        const Bytes bytes = ToBytes(Layer(layer.name));
        for (const Kind& kind : kKinds) {
            if (std::string(kind.name) != layer.name)
                ExpectRefused(kind, bytes, std::string("layer of kind ") + layer.name);
        }
    }
}

TEST(SyncLayer, DamagedLayersAreRefusedAndLeftAsTheyWere)
{
    for (const Kind& kind : kKinds) {
        const Bytes good = ToBytes(Layer(kind.name));
        {
            // The undamaged layer has to unwrap first, or the refusals below would prove nothing
            // about the damage.
            vt::buffer check = ToBuffer(good);
            ASSERT_TRUE(kind.unwrap(check)) << kind.name;
        }
        // Truncations below the layer's needs (the compressed layer inflates
        // less than it states, so its CRC fails).
        // (A cut into the compressed layer's stream trailer may still
        // inflate the whole data, which its CRC then accepts.)
        const size_t deepCut = kind.unwrap == UnwrapZlib ? 30 : good.size() - 16;
        // Sizes 0, 1 and 23 are shorter than a header, and 24 is a header alone. For the other
        // kinds the deep cut of 16 bytes takes the 8 bytes of padding and 8 of payload; for zlib,
        // 30 leaves two bytes of the stream.
        for (size_t cut : {size_t{0}, size_t{1}, size_t{23}, size_t{24}, size_t{40}, deepCut}) {
            ExpectRefused(kind, Bytes(good.begin(), good.begin() + static_cast<long>(cut)),
                          "cut to " + std::to_string(cut));
        }
        // Wrong check value.
        Bytes badCrc = good;
        // Byte 20 is the lowest byte of the CRC field.
        badCrc[20] ^= 0x01;
        ExpectRefused(kind, badCrc, "wrong CRC");
        // Changed payload.
        Bytes badPayload = good;
        // Byte 30 is payload in three of the kinds, but in a Blowfish layer bytes 24 to 39 are the
        // salt, so 44 is used there.
        badPayload[kind.unwrap == UnwrapBlowfish ? 44 : 30] ^= 0x80;
        ExpectRefused(kind, badPayload, "changed payload");
        // Wrong tag.
        Bytes badTag = good;
        badTag[3] ^= 0x10;
        ExpectRefused(kind, badTag, "wrong tag");
    }
}

// Each case changes only the length field. Plain with 33 still fits (24 + 33 = 57 of 64), so the
// CRC has to refuse it. The values near 4 GiB are chosen against sums in 32 bits: 0xFFFFFFF0 + 24
// would wrap to 8 and look small.
TEST(SyncLayer, WrongLengthFieldsAreRefused)
{
    struct Case {
        const char* kind;
        uint32_t length;
        const char* what;
    } cases[] = {
        {"plain", 33, "one past the data"},
        {"plain", 0xFFFFFFF0u, "near 4 GiB"},
        {"plain", 16, "shorter, CRC of another range"},
        {"rc5", 48, "no padding left"},
        {"rc5", 24, "not whole 16-byte blocks"},
        {"rc5", 0xFFFFFFF0u, "near 4 GiB"},
        {"rc5", 16, "shorter, CRC of another range"},
        {"blowfish", 36, "not whole 8-byte blocks"},
        {"blowfish", 40, "no padding left"},
        {"blowfish", 0xFFFFFFF8u, "near 4 GiB"},
        {"blowfish", 24, "shorter, CRC of another range"},
    };
    for (const Case& c : cases) {
        Bytes bytes = ToBytes(Layer(c.kind));
        const Bytes length = Le32(c.length);
        std::copy(length.begin(), length.end(), bytes.begin() + 16);
        for (const Kind& kind : kKinds) {
            if (std::string(kind.name) == c.kind)
                ExpectRefused(kind, bytes, c.what);
        }
    }
}

TEST(SyncLayer, SizeBoundariesOfEachKind)
{
    // Plain: length + 24 equal to the size is enough.
    Bytes plain = Header(kSyncLayerTagPlain, 8, Crc(Sequence(8)));
    Append(plain, Sequence(8));
    // 24 + 8 is the full 32 bytes here: a plain layer may end right behind its data, unlike the
    // enciphered kinds below.
    vt::buffer data = ToBuffer(plain);
    EXPECT_TRUE(UnwrapLayerPlain(data));
    EXPECT_EQ(ToBytes(data), Sequence(8));

    // RC5 and Blowfish without the padding byte(s) behind the payload are
    // refused; with them they unwrap.
    const Bytes rc5 = ToBytes(Layer("rc5")); // 24 + 32 + 8
    // 56 is 24 + 32, the payload without a byte behind it. One byte more, 57, is already enough;
    // the full padding is not asked for.
    ExpectRefused(kKinds[2], Bytes(rc5.begin(), rc5.begin() + 56), "length + 24 equals the size");
    vt::buffer rc5Short = ToBuffer(Bytes(rc5.begin(), rc5.begin() + 57));
    EXPECT_TRUE(UnwrapLayerRc5(Key0(), rc5Short));
    const Bytes blowfish = ToBytes(Layer("blowfish")); // 24 + 16 + 32 + 8
    // With the salt the same edge lies at 24 + 16 + 32 = 72, and 73 bytes unwrap.
    ExpectRefused(kKinds[3], Bytes(blowfish.begin(), blowfish.begin() + 72), "length + 40 equals the size");
    vt::buffer blowfishShort = ToBuffer(Bytes(blowfish.begin(), blowfish.begin() + 73));
    EXPECT_TRUE(UnwrapLayerBlowfish(Key01(), blowfishShort));
}

// A wrong key still deciphers to some bytes; it is the CRC of the inner data that tells they are
// not the original. The refusal must then leave the enciphered bytes in the buffer, not the failed
// result.
TEST(SyncLayer, WrongKeyIsRefused)
{
    vt::buffer otherKey0 = ToBuffer(Sequence(64, 0x11));
    vt::buffer otherKey01 = ToBuffer(Sequence(128, 0x11));
    const Bytes rc5 = ToBytes(Layer("rc5"));
    vt::buffer data = ToBuffer(rc5);
    EXPECT_FALSE(UnwrapLayerRc5(otherKey0, data));
    EXPECT_EQ(ToBytes(data), rc5);
    const Bytes blowfish = ToBytes(Layer("blowfish"));
    data = ToBuffer(blowfish);
    EXPECT_FALSE(UnwrapLayerBlowfish(otherKey01, data));
    EXPECT_EQ(ToBytes(data), blowfish);
}

// The header says 999 while 32 bytes are inside. The result follows the stream and its own prefix
// at 24, and the CRC over what was inflated decides, so the header's length is not a reason to
// refuse this kind.
TEST(SyncLayer, CompressedLayerWithWrongLengthFieldUnwrapsByItsCrc)
{
    Bytes bytes = ToBytes(Layer("zlib"));
    const Bytes length = Le32(999);
    std::copy(length.begin(), length.end(), bytes.begin() + 16);
    vt::buffer data = ToBuffer(bytes);
    ASSERT_TRUE(UnwrapLayerZlib(data));
    EXPECT_EQ(ToBytes(data), Sequence(32, 0x41));
}

// A compressed layer whose stream states more than a sound stream of its
// size can hold, or more than the cap, is refused before inflating.
TEST(SyncLayer, CompressedLayerStatingHugeSizesIsRefused)
{
    // The second size is 1100 * 64 + 1 = 70401. The third comes with 2 MiB of payload, for which
    // 1100 per byte would allow over 2 GiB, so 1 GiB + 1 stays within the ratio and is aimed at
    // the cap alone.
    struct Case {
        uint32_t stated;
        size_t payload;
        const char* what;
    } cases[] = {
        {0xFFFFFFFFu, 64, "4 GiB from 64 bytes"},
        {1100 * 64 + 1, 64, "just past the ratio"},
        {(1u << 30) + 1, 2u << 20, "past the absolute cap"},
    };
    for (const Case& c : cases) {
        Bytes payload = Le32(c.stated);
        // A stream of zeros that inflates without end would be the bomb;
        // the refusal must come before it is read.
        payload.resize(c.payload, 0);
        Bytes bytes = Header(kSyncLayerTagZlib, c.stated, 0);
        Append(bytes, payload);
        PadTo16(bytes);
        ExpectRefused(kKinds[1], bytes, c.what);
    }
}

TEST(SyncLayer, CompressedStreamInflatingPastItsStatedSizeIsCutAndRefused)
{
    // A sound stream of 1 MiB of zeros whose prefix states 1000 bytes.
    Bytes zeros(1u << 20, 0);
    vt::buffer data = ToBuffer(zeros);
    ASSERT_TRUE(WrapLayerZlib(data));
    Bytes bytes = ToBytes(data);
    const Bytes stated = Le32(1000);
    // Only the prefix at 24 is changed; header length and CRC still describe the full 1 MiB. The
    // output is therefore bounded by the prefix, and the cut result cannot satisfy the check.
    std::copy(stated.begin(), stated.end(), bytes.begin() + 24);
    ExpectRefused(kKinds[1], bytes, "stream longer than stated");
}

// ---- mutated server copies -------------------------------------------------

TEST(SyncLayer, EveryTruncationOfAServerCopyFailsOrYieldsTheOriginal)
{
    const vt::buffer copy = ServerCopy(kXml);
    const Bytes bytes = ToBytes(copy);
    // Runs up to and including the full size. The outer layer ends in 8 bytes of padding of which
    // at least one must remain, so a successful reading needs more than size - 8 bytes.
    for (size_t n = 0; n <= bytes.size(); ++n) {
        vt::buffer data = ToBuffer(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(n)));
        if (ReadServerCopy(data)) {
            EXPECT_EQ(data.to_string(), kXml) << n;
            // Only the padding behind the outer payload may go.
            EXPECT_GT(n, bytes.size() - 8) << n;
        }
    }
}

TEST(SyncLayer, RandomlyDamagedServerCopiesFailOrYieldTheOriginal)
{
    const Bytes bytes = ToBytes(ServerCopy(kXml + kXml));
    // The fixed seed makes a failing round repeatable.
    std::mt19937 random(20261212);
    int accepted = 0;
    for (int round = 0; round < 3000; ++round) {
        Bytes mutated = bytes;
        const int flips = 1 + static_cast<int>(random() % 4);
        for (int f = 0; f < flips; ++f) {
            const size_t at = random() % mutated.size();
            // The value is 1 to 255 and never 0, so each single flip does change its byte.
            mutated[at] ^= static_cast<uint8_t>(1 + random() % 255);
        }
        // About a quarter of the rounds also cut the copy, to anything from 0 to one less than its
        // size.
        if (random() % 4 == 0)
            mutated.resize(random() % mutated.size());
        vt::buffer data = ToBuffer(mutated);
        if (ReadServerCopy(data)) {
            ++accepted;
            EXPECT_EQ(data.to_string(), kXml + kXml) << "round " << round;
        }
    }
    // Only flips in the padding pass.
    EXPECT_LT(accepted, 100);
}

// Random bytes behind each kind's tag, with lengths around the buffer's size.
TEST(SyncLayer, RandomLayersBehindValidTagsNeverUnwrap)
{
    std::mt19937 random(77);
    const uint8_t* tags[] = {kSyncLayerTagPlain, kSyncLayerTagZlib, kSyncLayerTagRc5, kSyncLayerTagBlowfish};
    for (int round = 0; round < 4000; ++round) {
        // The same index picks the tag and the unwrap, so both tables must list the kinds in one
        // order.
        const size_t kind = round % 4;
        Bytes bytes(24 + random() % 200);
        for (auto& b : bytes)
            b = static_cast<uint8_t>(random());
        std::memcpy(bytes.data(), tags[kind], 16);
        // A third of the lengths are taken from the full 32-bit range. The rest lie between 0 and
        // 7 past the buffer's size, where the comparisons with the size are decided.
        const uint32_t length = random() % 3 == 0 ? static_cast<uint32_t>(random())
                                                  : static_cast<uint32_t>(random() % (bytes.size() + 8));
        const Bytes le = Le32(length);
        std::copy(le.begin(), le.end(), bytes.begin() + 16);
        // Overwrites the stream's size prefix in about half of the compressed rounds; 28 bytes are
        // needed for the four bytes at 24 to fit.
        if (kind == 1 && bytes.size() >= 28 && random() % 2) {
            const Bytes stated = Le32(static_cast<uint32_t>(random()));
            std::copy(stated.begin(), stated.end(), bytes.begin() + 24);
        }
        vt::buffer data = ToBuffer(bytes);
        // A random CRC matches once in 2^32; the result is not asserted, only
        // that nothing breaks and a refusal leaves the bytes.
        if (!kKinds[kind].unwrap(data)) {
            EXPECT_EQ(ToBytes(data), bytes) << round;
        }
    }
}

} // namespace
