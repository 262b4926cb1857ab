/*
 * Checks the functions that move whole buffers: the checksum, compression to and from a
 * length-prefixed zlib stream, loading and saving files, and wiping. Most tests fill a source
 * buffer, run one function and compare the bytes, the size and often the position. Destinations
 * often start with old contents, to show whether a call replaces or keeps them. Damaged input and
 * failing files are covered as well, since callers must be able to rely on the state left behind.
 */
#include "foundation/io/Buffer.h"
#include "foundation/text/Unicode.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using testsupport::TempDir;

// Writing moves the position, so the buffer returned stands at its end. Tests that need another
// position must seek first.
vt::buffer Make(const std::string& bytes)
{
    vt::buffer b;
    b.write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return b;
}

// Mixed content: compressible runs with random stretches between them, so the
// deflate output spans several output areas for the larger sizes.
std::string Sample(size_t size, unsigned seed)
{
    // A fixed seed gives the same bytes in each run, so a failing size can be repeated.
    std::mt19937 rng(seed);
    std::string s(size, '\0');
    // Stretches of 97 bytes take turns: one random, then two of the repeating letters "a" to "g".
    for (size_t i = 0; i < size; ++i)
        s[i] = (i / 97) % 3 == 0 ? static_cast<char>(rng()) : static_cast<char>('a' + (i % 7));
    return s;
}

} // namespace

// ---- CRC-32 -----------------------------------------------------------------------

TEST(Crc32, IsTheComplementOfTheStandardCrc)
{
    // The standard check value for this text is 0xCBF43926, and flipping all its bits gives
    // 0x340BC6D9.
    EXPECT_EQ(CalcCrc32(9, "123456789"), 0x340BC6D9u);
    EXPECT_EQ(CalcCrc32(0, "123456789"), 0xFFFFFFFFu);
    // With a length of zero the pointer is not followed, so null is allowed. The standard CRC of
    // no bytes is 0, hence all bits set here.
    EXPECT_EQ(CalcCrc32(0, nullptr), 0xFFFFFFFFu);
    const std::string data = Sample(100000, 7);
    const uint32_t standard =
        static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
    EXPECT_EQ(CalcCrc32(static_cast<uint32_t>(data.size()), data.data()), ~standard);
}

// ---- compression ------------------------------------------------------------------

TEST(Compress, EmptySourceGivesTheFixedImage)
{
    vt::buffer source;
    vt::buffer destination = Make("stale contents");
    ASSERT_TRUE(CompressBuffer(source, destination));
    // The explicit count of 12 is needed because the image holds zero bytes, which would otherwise
    // end the string at once.
    const std::string expected("\x00\x00\x00\x00\x78\x9C\x03\x00\x00\x00\x00\x01", 12);
    EXPECT_EQ(destination.to_string(), expected);
}

TEST(Compress, ImageIsLengthPrefixPlusZlibStream)
{
    const std::string data = Sample(70000, 3);
    vt::buffer source = Make(data);
    source.seek(10); // the whole source counts, whatever the position
    vt::buffer destination;
    ASSERT_TRUE(CompressBuffer(source, destination));
    const std::string image = destination.to_string();
    ASSERT_GT(image.size(), 6u);
    // The prefix is the source length with the lowest byte first: 70000 is 0x00011170, stored as
    // 70 11 01 00.
    EXPECT_EQ(static_cast<uint8_t>(image[0]), 70000 & 0xFF);
    EXPECT_EQ(static_cast<uint8_t>(image[1]), (70000 >> 8) & 0xFF);
    EXPECT_EQ(static_cast<uint8_t>(image[2]), (70000 >> 16) & 0xFF);
    EXPECT_EQ(static_cast<uint8_t>(image[3]), 0);
    EXPECT_EQ(static_cast<uint8_t>(image[4]), 0x78);
    EXPECT_EQ(static_cast<uint8_t>(image[5]), 0x9C);

    // Any zlib reader takes the stream.
    std::vector<uint8_t> plain(data.size());
    // Goes in as the room available and comes back as the number of bytes inflated.
    uLongf plainLen = static_cast<uLongf>(plain.size());
    ASSERT_EQ(uncompress(plain.data(), &plainLen, reinterpret_cast<const Bytef*>(image.data() + 4),
                         static_cast<uLong>(image.size() - 4)),
              Z_OK);
    ASSERT_EQ(plainLen, data.size());
    EXPECT_EQ(std::memcmp(plain.data(), data.data(), data.size()), 0);
}

TEST(Compress, RoundTripsAroundTheAreaSizes)
{
    // Sizes one below, at and one above 64 KiB and 128 KiB catch mistakes at the edge of a full
    // area. The larger ones need many rounds.
    const size_t sizes[] = {1,      100,        65535,      65536,          65537,
                            131071, 131072,     131073,     196608,         262144 + 5,
                            3u << 20, (5u << 20) + 17};
    for (size_t size : sizes) {
        const std::string data = Sample(size, static_cast<unsigned>(size));
        vt::buffer source = Make(data);
        vt::buffer packed;
        ASSERT_TRUE(CompressBuffer(source, packed)) << size;
        vt::buffer unpacked = Make("old");
        DecompressBuffer(packed, unpacked);
        ASSERT_EQ(unpacked.size(), data.size()) << size;
        EXPECT_TRUE(unpacked.to_string() == data) << size;
    }
}

TEST(Compress, IncompressibleDataRoundTrips)
{
    // Random bytes make deflate's output larger than its input: the output
    // area fills more often than the input area empties.
    std::mt19937 rng(11);
    std::string data(300000, '\0');
    for (char& c : data)
        c = static_cast<char>(rng());
    vt::buffer source = Make(data);
    vt::buffer packed;
    ASSERT_TRUE(CompressBuffer(source, packed));
    // Confirms that the sample really grew; with shrinking data the case described above would not
    // be reached.
    EXPECT_GT(packed.size(), data.size());
    vt::buffer unpacked;
    DecompressBuffer(packed, unpacked);
    EXPECT_TRUE(unpacked.to_string() == data);
}

TEST(Decompress, DamagedInputGivesShortOutputWithoutFailing)
{
    const std::string data = Sample(200000, 5);
    vt::buffer source = Make(data);
    vt::buffer packed;
    ASSERT_TRUE(CompressBuffer(source, packed));
    const std::string image = packed.to_string();

    // prefix: what comes out must be the start of the source (a damaged
    // stream may instead inflate to other bytes before zlib notices);
    // complete: all data may come out although the stream's check value is
    // missing.
    struct Case {
        const char* what;
        std::string input;
        bool prefix;
        bool complete;
    };
    std::string flipped = image;
    for (size_t i = image.size() / 2; i < image.size() / 2 + 64; ++i)
        flipped[i] = static_cast<char>(~flipped[i]);
    std::string badHeader = image;
    // Byte 4 is the first one of the zlib stream, right behind the length prefix, so inflating
    // cannot even begin.
    badHeader[4] = 0x00;
    const Case cases[] = {
        {"empty", std::string(), true, false},
        {"three bytes", image.substr(0, 3), true, false},
        {"prefix only", image.substr(0, 4), true, false},
        {"cut in half", image.substr(0, image.size() / 2), true, false},
        {"check value missing", image.substr(0, image.size() - 4), true, true},
        {"bytes flipped", flipped, false, false},
        {"bad stream header", badHeader, true, false},
        {"garbage", std::string(5000, '\x5A'), false, false},
    };
    // The checksum of the intact data stands for what a caller can compare with to notice damage.
    const uint32_t good = CalcCrc32(static_cast<uint32_t>(data.size()), data.data());
    for (const Case& c : cases) {
        vt::buffer in = Make(c.input);
        // Old contents that survived a failed call would show up in the comparison with the start
        // of the source.
        vt::buffer out = Make("previous");
        DecompressBuffer(in, out);
        if (c.prefix) {
            EXPECT_LE(out.size(), data.size()) << c.what;
            // An empty buffer gives a null data pointer, which must not be handed to memcmp.
            if (out.size()) {
                EXPECT_EQ(std::memcmp(out.data(), data.data(), out.size()), 0) << c.what;
            }
        }
        // Skipped where only the check value is missing: all data may have come out, and then the
        // checksums agree rightly.
        if (!c.complete) {
            EXPECT_NE(CalcCrc32(out.size(), out.data()), good) << c.what;
        }
    }
}

TEST(Decompress, TruncatedStreamKeepsWhatWasInflated)
{
    const std::string data = Sample(500000, 9);
    vt::buffer source = Make(data);
    vt::buffer packed;
    ASSERT_TRUE(CompressBuffer(source, packed));
    vt::buffer cut = Make(packed.to_string().substr(0, packed.size() * 3 / 4));
    vt::buffer out;
    DecompressBuffer(cut, out);
    ASSERT_GT(out.size(), 0u);
    // Less than the whole must come out, or the cut would not have reached the data and the test
    // would show nothing.
    ASSERT_LT(out.size(), data.size());
    EXPECT_EQ(std::memcmp(out.data(), data.data(), out.size()), 0);
}

TEST(Decompress, ShortSourceEmptiesTheDestination)
{
    // Two bytes are too few even for the four-byte length prefix.
    vt::buffer in = Make("\x01\x02");
    vt::buffer out = Make("previous");
    DecompressBuffer(in, out);
    EXPECT_EQ(out.size(), 0u);
    EXPECT_EQ(out.tell(), 0u);
}

TEST(Decompress, HugeLengthPrefixReservesNoHugeRoom)
{
    // A prefix that claims 4 GB in front of a tiny stream.
    vt::buffer source = Make("tiny");
    vt::buffer packed;
    ASSERT_TRUE(CompressBuffer(source, packed));
    // The prefix now states 4,294,967,295 bytes. The stream still ends after four, and its own end
    // decides the output size.
    packed.data()[0] = packed.data()[1] = packed.data()[2] = packed.data()[3] = 0xFF;
    vt::buffer out;
    DecompressBuffer(packed, out);
    EXPECT_EQ(out.to_string(), "tiny");
    // The stated length may not be trusted as a size to allocate; the limit here is 64 MiB.
    EXPECT_LE(out.capacity(), 64u * 1024 * 1024);
}

TEST(Decompress, OutputStopsAtTheStatedLength)
{
    // A damaged prefix that claims less than the stream holds: the output is
    // cut at the stated length instead of growing past it.
    const std::string data = Sample(300000, 3);
    vt::buffer source = Make(data);
    vt::buffer packed;
    ASSERT_TRUE(CompressBuffer(source, packed));
    const uint32_t stated = 70000;
    // Replaces the true length of 300000 by 70000, lowest byte first, and leaves the stream itself
    // whole.
    packed.data()[0] = stated & 0xFF;
    packed.data()[1] = (stated >> 8) & 0xFF;
    packed.data()[2] = (stated >> 16) & 0xFF;
    packed.data()[3] = 0;
    vt::buffer out;
    DecompressBuffer(packed, out);
    ASSERT_EQ(out.size(), stated);
    EXPECT_EQ(std::memcmp(out.data(), data.data(), stated), 0);
}

// ---- loading and saving files ---------------------------------------------------

TEST(LoadFile, EmptyPathOrMissingFileFails)
{
    TempDir dir;
    // Contents that must outlive all three failed loads, so a caller can keep working with the old
    // data.
    vt::buffer b = Make("keep");
    EXPECT_FALSE(LoadFileToBuffer(L"", b));
    EXPECT_FALSE(LoadFileToBuffer(dir.wfile("missing.bin"), b));
    // A folder is no file.
    EXPECT_FALSE(LoadFileToBuffer(WidePath(dir.path()), b));
    EXPECT_EQ(b.to_string(), "keep");
}

TEST(LoadFile, EmptyFileLeavesTheBufferUntouched)
{
    TempDir dir;
    testsupport::WriteFile(dir / "empty.bin", "");
    vt::buffer b = Make("keep");
    b.seek(1);
    // Loading an empty file reports success but keeps old contents and position, so a caller that
    // wants an empty buffer must clear it beforehand.
    EXPECT_TRUE(LoadFileToBuffer(dir.wfile("empty.bin"), b));
    EXPECT_EQ(b.to_string(), "keep");
    EXPECT_EQ(b.tell(), 1u);
}

TEST(LoadFile, SmallFileHasTwoZeroBytesPastTheData)
{
    TempDir dir;
    testsupport::WriteFile(dir / "three.bin", "abc");
    // The old text is longer than the file, so bytes 3 and 4 held other characters before and are
    // zero only if the load wrote them.
    vt::buffer b = Make("0123456789xyz");
    b.seek(2);
    ASSERT_TRUE(LoadFileToBuffer(dir.wfile("three.bin"), b));
    EXPECT_EQ(b.size(), 3u);
    EXPECT_EQ(b.to_string(), "abc");
    EXPECT_EQ(b.data()[3], 0);
    EXPECT_EQ(b.data()[4], 0);
    // The load keeps the position, so a caller that wants to read from the start must rewind.
    EXPECT_EQ(b.tell(), 2u);
    // At least 64 bytes of room remain behind the data, which also makes reading bytes 3 and 4
    // valid.
    EXPECT_GE(b.capacity(), 3u + 64u);
    EXPECT_STREQ(reinterpret_cast<const char*>(b.data()), "abc");
}

TEST(LoadFile, NonAsciiPathAndLargeFile)
{
    TempDir dir;
    const std::string data = Sample(1 << 20, 13);
    // The file is created under the UTF-8 form of the name and opened through the wide form, so
    // both must lead to the same file.
    const std::wstring name = L"\u4e88\u5b9a.bin";
    testsupport::WriteFile(dir / Utf8FromWide(name), data);
    vt::buffer b;
    ASSERT_TRUE(LoadFileToBuffer(WidePath(dir.path()) + L"/" + name, b));
    EXPECT_TRUE(b.to_string() == data);
}

TEST(LoadFile, RefusesFilesBeyondThirtyTwoBitPositions)
{
    TempDir dir;
    const auto path = dir / "huge.bin";
    testsupport::WriteFile(path, "");
    std::error_code ec;
    // A sparse file: no disk space is used.
    std::filesystem::resize_file(path, 4ull << 30, ec);
    if (ec)
        GTEST_SKIP() << "no sparse file here: " << ec.message();
    // The file is now 4 GiB long, one byte more than a 32-bit size can express; cut to 32 bits its
    // length would look like zero.
    vt::buffer b = Make("keep");
    EXPECT_FALSE(LoadFileToBuffer(dir.wfile("huge.bin"), b));
    EXPECT_EQ(b.to_string(), "keep");
    // The refusal must come before any room is reserved for the contents.
    EXPECT_LT(b.capacity(), 1024u);
}

TEST(SaveFile, WritesAllBytesWhateverThePosition)
{
    TempDir dir;
    // Longer than the new contents, so a save that did not cut the file would leave the old tail
    // behind.
    testsupport::WriteFile(dir / "out.bin", "an older and longer content");
    vt::buffer b = Make(std::string("x\0y", 3));
    b.seek(1);
    ASSERT_TRUE(VornApp::SaveBufferToFile(dir.wfile("out.bin"), b));
    EXPECT_EQ(testsupport::ReadFile(dir / "out.bin"), std::string("x\0y", 3));

    // A buffer without any memory must still create the file.
    vt::buffer empty;
    ASSERT_TRUE(VornApp::SaveBufferToFile(dir.wfile("empty.bin"), empty));
    EXPECT_TRUE(std::filesystem::exists(dir / "empty.bin"));
    EXPECT_EQ(std::filesystem::file_size(dir / "empty.bin"), 0u);

    vt::buffer back;
    ASSERT_TRUE(LoadFileToBuffer(dir.wfile("out.bin"), back));
    EXPECT_EQ(back.to_string(), std::string("x\0y", 3));
}

TEST(SaveFile, ReportsFailures)
{
    TempDir dir;
    vt::buffer b = Make(Sample(200000, 1));
    // A folder that does not exist.
    EXPECT_FALSE(VornApp::SaveBufferToFile(dir.wfile("no/such/folder/out.bin"), b));
    // A path that is a folder.
    EXPECT_FALSE(VornApp::SaveBufferToFile(WidePath(dir.path()), b));
    // A full device: the open succeeds, the writes do not.
    if (access("/dev/full", W_OK) == 0) {
        EXPECT_FALSE(VornApp::SaveBufferToFile(L"/dev/full", b));
        // A single byte can wait in a stream's own memory, so the error may appear only on
        // flushing or closing. Checking the write alone would miss it.
        vt::buffer small = Make("x");
        EXPECT_FALSE(VornApp::SaveBufferToFile(L"/dev/full", small));
    }
    // A read-only folder (root may write anyway).
    if (geteuid() != 0) {
        std::filesystem::create_directory(dir / "ro");
        // Without write permission on the folder no file can be created in it; the permission is
        // given back after the check.
        chmod((dir / "ro").c_str(), 0500);
        EXPECT_FALSE(VornApp::SaveBufferToFile(dir.wfile("ro/out.bin"), b));
        chmod((dir / "ro").c_str(), 0700);
    }
}

TEST(WipeBuffer, ZeroesCountedBytesOnly)
{
    vt::buffer b = Make("secretXY");
    // The last two letters stay in memory behind the size, where the wipe does not reach them.
    b.resize(6);
    b.seek(2);
    WipeBuffer(b);
    EXPECT_EQ(b.to_string(), std::string(6, '\0'));
    EXPECT_EQ(b.size(), 6u);
    EXPECT_EQ(b.tell(), 2u);
    EXPECT_EQ(b.data()[6], 'X');

    vt::buffer empty;
    WipeBuffer(empty);
    EXPECT_EQ(empty.size(), 0u);
}
