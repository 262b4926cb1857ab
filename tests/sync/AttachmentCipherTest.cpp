// The enciphered attachment file: its layout, the key, the round trip and
// the checks that refuse damaged or foreign files.
#include "sync/AttachmentCipher.h"

#include "foundation/crypto/Blowfish.h"
#include "foundation/crypto/Sha1.h"
#include "foundation/text/Unicode.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include <fcntl.h>
#include <unistd.h>

namespace {

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

// Enciphers byte strings into files in a temporary folder, deciphers them again, and checks the
// result codes, the header fields and the bytes against values worked out here. The fixture's keys
// drive both directions, and the digest among them must be that of the plain bytes before either
// direction can report Good. Tests therefore set the digest first, encipher, then read, damage or
// replace the enciphered file before deciphering it. Content comes from a generator with a fixed
// seed, so a failing case repeats with the same plain bytes.
std::string RandomBytes(size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(gen());
    return s;
}

// Reads eight bytes as a little-endian number, starting from the highest: bytes 01 02 followed by
// six zeros give 2, then 2 * 256 + 1 = 513. The cast to uint8_t keeps a byte of 0x80 or more from
// being sign-extended over the upper bits. The caller makes sure that at + 8 bytes exist.
uint64_t Le64(const std::string& bytes, size_t at)
{
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | static_cast<uint8_t>(bytes[at + i]);
    return v;
}

// GoogleTest builds a new fixture for each test, so a test may change the keys or overwrite files
// without putting them back.
class AttachmentCipherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // 36 characters, which become 72 bytes of key material as UTF-16LE.
        keys_.key_text = L"0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0";
        for (int i = 0; i < 64; ++i) {
            // The two keys get different patterns, so swapping them would change the key material.
            // key0 runs 1, 8, 15 and wraps past 255; key1 runs down from 255 to 66.
            keys_.key0.bytes[i] = static_cast<uint8_t>(i * 7 + 1);
            keys_.key1.bytes[i] = static_cast<uint8_t>(255 - i * 3);
        }
    }
    // Call this before Encipher: SetUp leaves the digest alone, and content that does not match it
    // is refused as Broken.
    void SetDigestOf(const std::string& plain)
    {
        Sha1Hash sha(plain.data(), plain.size());
        std::memcpy(keys_.digest, sha.Digest(), 20);
    }
    // Enciphers the plain bytes into the file "enc"; returns the result.
    AttachmentCipherResult Encipher(const std::string& plain, const AttachmentProgress& progress = nullptr)
    {
        WriteFile(dir_.file("plain"), plain);
        const int in = ::open(dir_.file("plain").c_str(), O_RDONLY);
        const int out = ::open(dir_.file("enc").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
        // The keys are used as they stand at the moment of the call, which lets a test change them
        // between enciphering and deciphering.
        const AttachmentCipherResult r = EncipherAttachment(in, out, keys_, progress);
        ::close(in);
        ::close(out);
        return r;
    }
    // Deciphers the file "enc" into "dec".
    AttachmentCipherResult Decipher(const AttachmentProgress& progress = nullptr)
    {
        const int in = ::open(dir_.file("enc").c_str(), O_RDONLY);
        const int out = ::open(dir_.file("dec").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
        const AttachmentCipherResult r = DecipherAttachment(in, out, keys_, progress);
        ::close(in);
        ::close(out);
        return r;
    }

    TempDir dir_;
    AttachmentKeys keys_;
};

TEST_F(AttachmentCipherTest, SizesHeaderAndRoundTrip)
{
    struct Case {
        size_t size;
        uint64_t fileSize;
    };
    // The expected size is a 48 byte header plus the content rounded up to whole 8 byte blocks: 9
    // bytes take 16, so 64 in all, and empty content takes no block. The sizes around 65536 cover
    // content that ends just before, at and just after 64 KiB.
    const Case cases[] = {{0, 48}, {1, 56}, {8, 56}, {9, 64}, {65535, 48 + 65536}, {65536, 48 + 65536},
                          {65537, 48 + 65544}, {200000, 48 + 200000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const std::string plain = RandomBytes(c.size, static_cast<unsigned>(c.size));
        SetDigestOf(plain);
        uint64_t lastWritten = 0;
        ASSERT_EQ(Encipher(plain,
                           [&](uint64_t written, uint64_t total) {
                               // The total reported is that of the enciphered file, header and
                               // padding included, not the plain size.
                               EXPECT_EQ(total, c.fileSize);
                               lastWritten = written;
                               return true;
                           }),
                  AttachmentCipherResult::Good);
        const std::string enc = ReadFile(dir_.file("enc"));
        ASSERT_EQ(enc.size(), c.fileSize);
        // The header holds the plain size at offset 32 and the whole file size at 40. The plain
        // size is what tells content from padding: sizes 1 and 8 both give a file of 56 bytes.
        EXPECT_EQ(Le64(enc, 32), c.size);
        EXPECT_EQ(Le64(enc, 40), c.fileSize);
        // For empty content the test leaves open whether progress is reported at all.
        if (c.size > 0) {
            EXPECT_EQ(lastWritten, c.fileSize);
        }
        // A run of 16 plain bytes never shows in the enciphered file (a
        // shorter run may, by chance, among the random salt and cipher text).
        if (c.size >= 16) {
            EXPECT_EQ(enc.find(plain.substr(0, 16)), std::string::npos) << "the content is enciphered";
        }
        ASSERT_EQ(Decipher(), AttachmentCipherResult::Good);
        EXPECT_EQ(ReadFile(dir_.file("dec")), plain);
    }
}

// Checks the format without DecipherAttachment, since a mistake made alike in both directions
// would still pass a round trip.
TEST_F(AttachmentCipherTest, TheFileIsBlowfishUnderTheDocumentedKey)
{
    // Nine bytes: one whole block and one padded with seven zero bytes.
    const std::string plain = "attached!";
    SetDigestOf(plain);
    ASSERT_EQ(Encipher(plain), AttachmentCipherResult::Good);
    const std::string enc = ReadFile(dir_.file("enc"));
    ASSERT_EQ(enc.size(), 64u);

    // The key made here by hand: key text as UTF-16LE, salt, key0, key1,
    // the first 20 bytes XORed with the SHA-1 of the whole.
    std::string material = Utf16LEFromWide(keys_.key_text);
    ASSERT_EQ(material.size(), 72u);
    // The salt is taken from the file itself, bytes 16 to 31 of the header. The material ends up
    // 72 + 16 + 64 + 64 = 216 bytes long, and the order of the parts matters.
    material += enc.substr(16, 16);
    material.append(reinterpret_cast<const char*>(keys_.key0.bytes), 64);
    material.append(reinterpret_cast<const char*>(keys_.key1.bytes), 64);
    // The hash covers the material before the XOR below changes its first 20 bytes.
    Sha1Hash sha(material.data(), material.size());
    for (int i = 0; i < 20; ++i)
        material[i] = static_cast<char>(material[i] ^ sha.Digest()[i]);
    const std::vector<uint8_t> key = BuildAttachmentKey(keys_, reinterpret_cast<const uint8_t*>(enc.data() + 16));
    EXPECT_EQ(std::string(key.begin(), key.end()), material);

    auto state = Blowfish::Init(reinterpret_cast<const uint8_t*>(material.data()), material.size());
    std::string body = enc.substr(48);
    // Deciphers in place; 16 is the length in bytes, the two blocks after the header.
    Blowfish::Decode(16, reinterpret_cast<uint8_t*>(body.data()), reinterpret_cast<const uint8_t*>(body.data()),
                     *state);
    EXPECT_EQ(body, plain + std::string(7, '\0'));
}

// The keys stay the same throughout, so the differences come from the salt, which is part of the
// key and travels in the file.
TEST_F(AttachmentCipherTest, TwoEncipheringsDifferAndBothRead)
{
    const std::string plain = RandomBytes(1000, 5);
    SetDigestOf(plain);
    ASSERT_EQ(Encipher(plain), AttachmentCipherResult::Good);
    const std::string first = ReadFile(dir_.file("enc"));
    ASSERT_EQ(Encipher(plain), AttachmentCipherResult::Good);
    const std::string second = ReadFile(dir_.file("enc"));
    EXPECT_NE(first.substr(16, 16), second.substr(16, 16)) << "a new salt";
    EXPECT_NE(first.substr(48), second.substr(48));
    ASSERT_EQ(Decipher(), AttachmentCipherResult::Good);
    // Puts the first file back, so that the last comparison is of content deciphered from it and
    // not from the second.
    WriteFile(dir_.file("enc"), first);
    ASSERT_EQ(Decipher(), AttachmentCipherResult::Good);
    EXPECT_EQ(ReadFile(dir_.file("dec")), plain);
}

// Enciphering checks the content too: a file edited after its digest was taken must not be passed
// on under the old digest.
TEST_F(AttachmentCipherTest, ContentThatNoLongerMatchesItsDigestIsNotEnciphered)
{
    SetDigestOf("the content when it was attached");
    EXPECT_EQ(Encipher("the content changed since then"), AttachmentCipherResult::Broken);
}

TEST_F(AttachmentCipherTest, DamagedOrForeignFilesAreBroken)
{
    const std::string plain = RandomBytes(70000, 9);
    SetDigestOf(plain);
    ASSERT_EQ(Encipher(plain), AttachmentCipherResult::Good);
    const std::string good = ReadFile(dir_.file("enc"));

    // Each damage function takes its string by value, so every case starts from the same good
    // file.
    struct Case {
        const char* what;
        std::function<std::string(std::string)> damage;
    };
    // 70000 is a multiple of 8, so the file is 70048 bytes and its last block is all content. The
    // truncated case still ends on a block boundary and contradicts the size in the header.
    // Setting byte 3 of the plain size adds 16777216 to it; setting byte 4 of the file size adds 2
    // to the power 32, which a reader looking at the low 32 bits alone would miss.
    const Case cases[] = {
        {"empty", [](std::string) { return std::string(); }},
        {"shorter than the header", [](std::string s) { return s.substr(0, 47); }},
        {"truncated by a failed transfer", [](std::string s) { return s.substr(0, s.size() - 8); }},
        {"a byte of the content changed", [](std::string s) { s[1000] ^= 1; return s; }},
        {"the last block changed", [](std::string s) { s[s.size() - 1] ^= 0x80; return s; }},
        {"another salt", [](std::string s) { s[20] ^= 1; return s; }},
        {"a plain size that the file cannot hold",
         [](std::string s) { s[32 + 3] = 1; return s; }},
        {"a file size with a high half", [](std::string s) { s[40 + 4] = 1; return s; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(dir_.file("enc"), c.damage(good));
        EXPECT_EQ(Decipher(), AttachmentCipherResult::Broken);
    }

    SCOPED_TRACE("another file key");
    WriteFile(dir_.file("enc"), good);
    // One bit in the last byte of key1 is enough, so the whole of that key has to count.
    keys_.key1.bytes[63] ^= 1;
    EXPECT_EQ(Decipher(), AttachmentCipherResult::Broken);
}

TEST_F(AttachmentCipherTest, AnEmptyAttachmentReadsBackAgainstTheDigestOfNothing)
{
    SetDigestOf("");
    ASSERT_EQ(Encipher(""), AttachmentCipherResult::Good);
    ASSERT_EQ(Decipher(), AttachmentCipherResult::Good);
    EXPECT_EQ(ReadFile(dir_.file("dec")), "");
    // The file is still the good one; only the expected digest differs. The digest must be checked
    // even when there is no content to decipher.
    SetDigestOf("something");
    EXPECT_EQ(Decipher(), AttachmentCipherResult::Broken);
}

TEST_F(AttachmentCipherTest, AStoppedLoopNeverCountsAsGood)
{
    const std::string plain = RandomBytes(300000, 3);
    SetDigestOf(plain);
    // The callback returns false to stop the work. The tests ask only that the result is not Good,
    // without fixing which other result it is.
    EXPECT_NE(Encipher(plain, [](uint64_t, uint64_t) { return false; }), AttachmentCipherResult::Good);
    ASSERT_EQ(Encipher(plain), AttachmentCipherResult::Good);
    // Goes on while nothing is written and stops at the first report of progress, so this stop
    // comes after the work has begun.
    EXPECT_NE(Decipher([](uint64_t written, uint64_t) { return written == 0; }), AttachmentCipherResult::Good);
}

} // namespace
