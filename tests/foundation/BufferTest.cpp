/*
 * Checks a growable byte buffer with one position shared by reading and writing. A write goes to
 * the position, ends the data there and moves on, so writing in the middle drops the tail.
 * Shrinking leaves both the position and the dropped bytes where they are, so many tests look at a
 * position beyond the size or at stale memory. The text functions put zero terminators behind the
 * data without counting them. Size, position and capacity are therefore checked separately
 * throughout.
 */
#include "foundation/io/Buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace {

std::string Bytes(const vt::buffer& b)
{
    return b.to_string();
}

vt::buffer Make(const std::string& bytes)
{
    vt::buffer b;
    b.write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return b;
}

} // namespace

static_assert(std::is_polymorphic_v<vt::buffer>, "the buffer has a virtual table");

TEST(Buffer, StartsEmpty)
{
    vt::buffer b;
    EXPECT_EQ(b.size(), 0u);
    EXPECT_EQ(b.tell(), 0u);
    EXPECT_TRUE(b.eof());
    EXPECT_EQ(b.data(), nullptr);
    // The constant form of data() is a separate overload and must agree with the other one.
    EXPECT_EQ(std::as_const(b).data(), nullptr);
    EXPECT_EQ(b.c_str(), nullptr);
    EXPECT_EQ(b.wc_str(), nullptr);
    EXPECT_EQ(b.to_string(), "");
}

TEST(Buffer, WriteAppendsAndAdvances)
{
    vt::buffer b;
    b.write("abc", 3);
    EXPECT_EQ(b.size(), 3u);
    EXPECT_EQ(b.tell(), 3u);
    b.write("de", 2);
    EXPECT_EQ(Bytes(b), "abcde");
    EXPECT_EQ(b.tell(), 5u);
    // A write of nothing changes nothing, even in the middle.
    b.seek(1);
    b.write("zz", 0);
    EXPECT_EQ(Bytes(b), "abcde");
    EXPECT_EQ(b.tell(), 1u);
}

TEST(Buffer, WriteInTheMiddleCutsTheTail)
{
    vt::buffer b = Make("0123456789");
    b.seek(2);
    b.write("abc", 3);
    // The data ends where the write ended, at 2 + 3 = 5, and the old bytes 5 to 9 are gone.
    EXPECT_EQ(b.size(), 5u);
    EXPECT_EQ(Bytes(b), "01abc");
    EXPECT_EQ(b.tell(), 5u);
}

TEST(Buffer, WriteBeyondTheEndZeroFillsTheGap)
{
    vt::buffer b = Make("abcdef");
    // Shrink below the position: the old bytes stay in memory but must not
    // reappear in the gap.
    b.resize(2);
    EXPECT_EQ(b.tell(), 6u);
    // The write lands at position 6 while the size is 2. Bytes 2 to 5 become zeros and the size
    // grows to 7.
    b.write("X", 1);
    EXPECT_EQ(b.size(), 7u);
    EXPECT_EQ(Bytes(b), std::string("ab\0\0\0\0X", 7));
}

TEST(Buffer, WriteFromItsOwnBytesSurvivesGrowth)
{
    vt::buffer b = Make("abcd");
    b.seek_end();
    // Each round doubles the buffer, 4 bytes becoming 16384. The source pointer leads into the
    // buffer's own memory, so when growing moves that memory, the bytes must still be copied from
    // a valid place.
    for (int i = 0; i < 12; ++i)
        b.write(b.data(), b.size());
    ASSERT_EQ(b.size(), 4u << 12);
    for (uint32_t i = 0; i < b.size(); i += 4)
        ASSERT_EQ(std::memcmp(b.data() + i, "abcd", 4), 0) << i;
}

TEST(Buffer, ReadCopiesWhatIsLeft)
{
    vt::buffer b = Make("0123456789");
    b.seek(3);
    char out[100] = {};
    EXPECT_EQ(b.read(out, 100), 7u);
    EXPECT_EQ(std::string(out, 7), "3456789");
    EXPECT_TRUE(b.eof());
    EXPECT_EQ(b.tell(), 10u);
    // At the end a read gives 0 and leaves the position alone, so reading in a loop comes to a
    // stop.
    EXPECT_EQ(b.read(out, 100), 0u);
    EXPECT_EQ(b.tell(), 10u);

    b.rewind();
    EXPECT_FALSE(b.eof());
    EXPECT_EQ(b.read(out, 4), 4u);
    EXPECT_EQ(std::string(out, 4), "0123");
    EXPECT_EQ(b.tell(), 4u);
    uint8_t one = 0;
    EXPECT_EQ(b.read_byte(&one), 1u);
    EXPECT_EQ(one, '4');
    b.seek(9);
    EXPECT_FALSE(b.eof()); // one byte left
    EXPECT_EQ(b.read_byte(&one), 1u);
    EXPECT_TRUE(b.eof());
    EXPECT_EQ(b.read_byte(&one), 0u);
}

TEST(Buffer, ReadWithThePositionBeyondTheEnd)
{
    vt::buffer b = Make("abcdef");
    b.resize(3); // position 6, size 3
    char out[4];
    EXPECT_TRUE(b.eof());
    // Three minus six would wrap to a huge unsigned count, so the position must be compared with
    // the size before subtracting.
    EXPECT_EQ(b.read(out, 4), 0u);
    EXPECT_EQ(b.tell(), 6u);
}

TEST(Buffer, SeekFamilyStaysInsideTheData)
{
    struct Case {
        const char* what;
        uint32_t start;
        void (*op)(vt::buffer&);
        uint32_t expected;
    };
    // The huge skip guards against overflow: 8 + 4294967295 wraps to 7 in 32 bits, which would
    // move backwards. In the same way, stepping back 10 from 4 must stop at 0 instead of wrapping.
    const Case cases[] = {
        {"seek past end", 0, [](vt::buffer& b) { b.seek(100); }, 10},
        {"seek inside", 0, [](vt::buffer& b) { b.seek(7); }, 7},
        {"rewind", 5, [](vt::buffer& b) { b.rewind(); }, 0},
        {"seek_end", 2, [](vt::buffer& b) { b.seek_end(); }, 10},
        {"skip inside", 2, [](vt::buffer& b) { b.skip(3); }, 5},
        {"skip past end", 8, [](vt::buffer& b) { b.skip(5); }, 10},
        {"skip huge", 8, [](vt::buffer& b) { b.skip(UINT32_MAX); }, 10},
        {"unskip inside", 7, [](vt::buffer& b) { b.unskip(3); }, 4},
        {"unskip more than position", 4, [](vt::buffer& b) { b.unskip(10); }, 0},
        {"unskip exactly", 4, [](vt::buffer& b) { b.unskip(4); }, 0},
    };
    for (const Case& c : cases) {
        vt::buffer b = Make("0123456789");
        b.seek(c.start);
        c.op(b);
        EXPECT_EQ(b.tell(), c.expected) << c.what;
        EXPECT_EQ(b.size(), 10u) << c.what;
    }
}

TEST(Buffer, SeekClampsAPositionLeftBeyondTheSize)
{
    vt::buffer b = Make("abcdef");
    b.resize(2);
    EXPECT_EQ(b.tell(), 6u);
    // Even a step of zero clamps: the position left at 6 by the shrink is pulled back to the size,
    // 2.
    b.skip(0);
    EXPECT_EQ(b.tell(), 2u);
}

TEST(Buffer, ReserveKeepsContentsSizeAndPosition)
{
    vt::buffer b = Make("abc");
    b.seek(1);
    b.reserve(5000);
    EXPECT_GE(b.capacity(), 5000u);
    EXPECT_EQ(Bytes(b), "abc");
    EXPECT_EQ(b.tell(), 1u);
    // A smaller reserve never shrinks.
    b.reserve(1);
    EXPECT_GE(b.capacity(), 5000u);
}

TEST(Buffer, DataOfAnEmptyBufferIsNullEvenWithRoom)
{
    vt::buffer b;
    // Room alone gives no pointer. Code that wants to fill the memory through data() has to resize
    // first.
    b.reserve(64);
    EXPECT_EQ(b.data(), nullptr);
    EXPECT_EQ(b.c_str(), nullptr);
    b.write("x", 1);
    b.clear();
    EXPECT_EQ(b.data(), nullptr);
}

TEST(Buffer, ResizeZeroFillsGrowthAndKeepsThePosition)
{
    vt::buffer b = Make("abcdef");
    b.seek(4);
    b.resize(3);
    EXPECT_EQ(Bytes(b), "abc");
    EXPECT_EQ(b.tell(), 4u);
    // The dropped bytes stay in memory past the size.
    EXPECT_EQ(b.data()[3], 'd');
    // Growing again gives zeros, not the old bytes.
    b.resize(6);
    // The old "d" in byte 3 was still readable above, so growth must clear memory it already owns
    // as well as new memory.
    EXPECT_EQ(Bytes(b), std::string("abc\0\0\0", 6));
    EXPECT_EQ(b.tell(), 4u);
    // Growth past the capacity.
    b.resize(100000);
    EXPECT_EQ(b.size(), 100000u);
    for (uint32_t i = 3; i < b.size(); ++i)
        ASSERT_EQ(b.data()[i], 0) << i;
}

TEST(Buffer, ClearKeepsTheCapacity)
{
    vt::buffer b = Make("abcdef");
    b.reserve(1000);
    const uint32_t cap = b.capacity();
    b.clear();
    EXPECT_EQ(b.size(), 0u);
    EXPECT_EQ(b.tell(), 0u);
    EXPECT_EQ(b.capacity(), cap);
}

TEST(Buffer, Pad)
{
    struct Case {
        uint32_t size;
        uint32_t n;
        bool result;
        uint32_t newSize;
    };
    // The size goes up to the next multiple of n: 33 becomes 48 for 16. An empty buffer already
    // counts as a multiple, and n = 0 must not lead to a division. The result tells whether bytes
    // were added.
    const Case cases[] = {
        {32, 16, false, 32}, {33, 16, true, 48}, {0, 16, false, 0}, {5, 0, false, 5},
        {1, 1, false, 1},    {7, 8, true, 8},    {9, 8, true, 16},
    };
    for (const Case& c : cases) {
        vt::buffer b;
        b.resize(c.size);
        for (uint32_t i = 0; i < c.size; ++i)
            b.data()[i] = 'a';
        // A position in the middle shows that padding neither writes there nor moves it, although
        // an ordinary write would do both.
        b.seek(c.size > 2 ? 2 : 0);
        const uint32_t pos = b.tell();
        EXPECT_EQ(b.pad(c.n, 0x20), c.result) << c.size << "/" << c.n;
        EXPECT_EQ(b.size(), c.newSize) << c.size << "/" << c.n;
        EXPECT_EQ(b.tell(), pos);
        for (uint32_t i = 0; i < b.size(); ++i)
            ASSERT_EQ(b.data()[i], i < c.size ? 'a' : 0x20) << c.size << "/" << c.n << " at " << i;
    }
}

TEST(Buffer, PadZeroUsesZeroBytes)
{
    vt::buffer b = Make("abcdefghi");
    b.resize(3);
    // The old bytes 3.. still lie in memory: padding must overwrite them.
    EXPECT_TRUE(b.pad_zero(8));
    EXPECT_EQ(Bytes(b), std::string("abc\0\0\0\0\0", 8));
    EXPECT_FALSE(b.pad_zero(8));
    EXPECT_FALSE(b.pad_zero(0));
}

TEST(Buffer, AssignCopies)
{
    vt::buffer source = Make("xyz");
    source.seek(1);

    vt::buffer longer = Make("0123456789");
    longer.seek(5);
    longer.assign(source);
    EXPECT_EQ(Bytes(longer), "xyz");
    // The position ends up behind the copied bytes, not at the source's position of 1.
    EXPECT_EQ(longer.tell(), 3u);
    EXPECT_EQ(source.tell(), 1u);

    vt::buffer empty;
    empty.assign(source);
    EXPECT_EQ(Bytes(empty), "xyz");
    EXPECT_EQ(empty.tell(), 3u);

    vt::buffer target = Make("abc");
    vt::buffer nothing;
    EXPECT_EQ(&target.assign(nothing), &target);
    EXPECT_EQ(target.size(), 0u);
    EXPECT_EQ(target.tell(), 0u);

    // Copy construction and copy assignment are full copies as well.
    vt::buffer copy(source);
    EXPECT_EQ(Bytes(copy), "xyz");
    // Changing one copy shows that the two buffers share no memory.
    copy.data()[0] = 'Q';
    EXPECT_EQ(Bytes(source), "xyz");
    vt::buffer assigned = Make("0123456");
    assigned = source;
    EXPECT_EQ(Bytes(assigned), "xyz");
    EXPECT_EQ(assigned.tell(), 3u);
}

TEST(Buffer, WriteByteAndWcharNul)
{
    vt::buffer b;
    b.write_byte('a');
    // Adds two counted zero bytes, unlike the terminators of the string functions, which stay
    // outside the size.
    b.write_wchar_nul();
    b.write_byte('b');
    EXPECT_EQ(Bytes(b), std::string("a\0\0b", 4));
    EXPECT_EQ(b.tell(), 4u);
}

TEST(Buffer, WriteStringLeavesAZeroBetweenPieces)
{
    vt::buffer b;
    b.write_string("ab");
    EXPECT_EQ(b.size(), 2u);
    // The terminator moves the position but not the size. The next piece therefore starts at 3,
    // and the zero in byte 2 becomes counted data between the two texts.
    EXPECT_EQ(b.tell(), 3u);
    EXPECT_EQ(b.data()[2], 0);
    b.write_string("cd");
    EXPECT_EQ(b.size(), 5u);
    EXPECT_EQ(Bytes(b), std::string("ab\0cd", 5));
    EXPECT_EQ(b.data()[5], 0);
    EXPECT_EQ(b.tell(), 6u);
    EXPECT_STREQ(b.c_str() + 3, "cd");

    // An empty text writes nothing.
    b.write_string("");
    EXPECT_EQ(b.size(), 5u);
    EXPECT_EQ(b.tell(), 6u);
}

TEST(Buffer, WriteStringOverStaleBytes)
{
    vt::buffer b = Make("0123456789");
    b.rewind();
    b.write_string("ab");
    EXPECT_EQ(Bytes(b), "ab");
    // The terminator replaced the old '2'.
    EXPECT_EQ(b.data()[2], 0);
    EXPECT_STREQ(b.c_str(), "ab");
}

TEST(Buffer, WriteWstringIsUtf16LittleEndianWithTwoZeroBytes)
{
    vt::buffer b;
    b.write_wstring(L"A\u3042\U0001F600");
    // The last character lies beyond 16 bits and takes two units, 0xD83D and 0xDE00, so three
    // characters fill 8 bytes.
    const std::string expected("A\0\x42\x30\x3D\xD8\x00\xDE", 8);
    EXPECT_EQ(Bytes(b), expected);
    EXPECT_EQ(b.tell(), 10u);
    EXPECT_EQ(b.data()[8], 0);
    EXPECT_EQ(b.data()[9], 0);
    b.write_wstring(L"b");
    EXPECT_EQ(Bytes(b), expected + std::string("\0\0b\0", 4));
    // The second text starts at 10, behind the terminator: its two bytes bring the size to 12 and
    // its own terminator the position to 14.
    EXPECT_EQ(b.tell(), 14u);

    const char16_t* w = b.wc_str();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(std::u16string(w), u"A\u3042\U0001F600");
    // Four units of text and one terminator come before the second text.
    EXPECT_EQ(std::u16string(w + 5), u"b");

    vt::buffer e;
    e.write_wstring(L"");
    EXPECT_EQ(e.size(), 0u);
    EXPECT_EQ(e.tell(), 0u);
}

TEST(Buffer, CStrAfterWritingPutsTheTerminatorPastTheData)
{
    vt::buffer b;
    b.reserve(3); // no room for the terminator
    b.write("abc", 3);
    const char* s = b.c_str();
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s, "abc");
    EXPECT_EQ(b.size(), 3u);
    // Standing at the end, the call writes the zero like a write and moves on by one, but does not
    // count it. The next write would start behind that zero.
    EXPECT_EQ(b.tell(), 4u);
    // A second call finds the zero already there and changes nothing.
    EXPECT_STREQ(b.c_str(), "abc");
    EXPECT_EQ(b.tell(), 4u);
}

TEST(Buffer, CStrOverwritesAStaleByteAfterAShrink)
{
    vt::buffer b = Make("abcdef");
    b.resize(3);
    // Needed because the shrink left the position at 6; from the end, the terminator lands on the
    // stale "d".
    b.seek_end();
    EXPECT_STREQ(b.c_str(), "abc");
    EXPECT_EQ(b.size(), 3u);
    EXPECT_EQ(b.tell(), 4u);
}

TEST(Buffer, WcStrAddsTwoZeroBytes)
{
    vt::buffer b;
    b.reserve(4);
    const char16_t text[] = u"hi";
    // Four bytes are the two letters alone; the literal's own terminator is left out.
    b.write(text, 4);
    const char16_t* w = b.wc_str();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(std::u16string(w), u"hi");
    EXPECT_EQ(b.size(), 4u);
    EXPECT_EQ(b.tell(), 6u);

    // One stale byte of the two past the data is not enough.
    vt::buffer c = Make(std::string("hi\0X", 4));
    c.resize(2);
    c.seek_end();
    // The unit at index 1 is made of bytes 2 and 3. Byte 2 is already zero but byte 3 still holds
    // the "X", so a check of the first byte alone would leave the text unterminated.
    EXPECT_EQ(c.wc_str()[1], 0);
    EXPECT_EQ(c.data()[2], 0);
    EXPECT_EQ(c.data()[3], 0);
    EXPECT_EQ(c.size(), 2u);
}

TEST(Buffer, CStrWhileReadingKeepsTheContents)
{
    // Reading from the start and then asking for the text must not cut the
    // unread bytes or move the read position.
    for (uint32_t extra : {0u, 1u, 64u}) {
        vt::buffer b;
        // The three rounds differ in what lies behind the data: no reserved room, a byte that is
        // not zero, or plenty of room.
        b.reserve(5 + extra);
        b.write("hello", 5);
        if (extra == 1) {
            // Make the byte past the data non-zero.
            b.write("!", 1);
            b.resize(5);
        }
        b.rewind();
        char first = 0;
        b.read(&first, 1);
        // The position is 1 here. A terminator written there would cut "ello", so it has to go
        // behind the data without the position moving.
        const char* s = b.c_str();
        ASSERT_NE(s, nullptr);
        EXPECT_STREQ(s, "hello") << extra;
        EXPECT_EQ(b.size(), 5u) << extra;
        EXPECT_EQ(b.tell(), 1u) << extra;
        const char16_t* w = b.wc_str();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(b.size(), 5u) << extra;
        EXPECT_EQ(b.data()[5], 0);
        EXPECT_EQ(b.data()[6], 0);
        EXPECT_EQ(b.tell(), 1u) << extra;
        // Starts zeroed, so the four bytes read end in a terminator.
        char rest[8] = {};
        EXPECT_EQ(b.read(rest, 8), 4u);
        EXPECT_EQ(std::string(rest), "ello");
    }
}

TEST(Buffer, ToStringIgnoresThePosition)
{
    vt::buffer b = Make(std::string("a\0b", 3));
    b.seek(2);
    EXPECT_EQ(b.to_string(), std::string("a\0b", 3));
}

TEST(Buffer, VirtualOperationsDispatch)
{
    // A class that wraps the buffer overrides the slots; callers that hold a
    // plain buffer reference reach the override.
    struct Counting : vt::buffer {
        int writes = 0;
        void write(const void* bytes, uint32_t n) override
        {
            ++writes;
            // The class name in front calls the base version directly; without it the override
            // would call itself endlessly.
            vt::buffer::write(bytes, n);
        }
    };
    Counting c;
    vt::buffer& b = c;
    b.write_byte('x');
    b.write_string("ab");
    // Only a lower bound, because a string may take more than one write for its text and
    // terminator.
    EXPECT_GE(c.writes, 2);
    EXPECT_EQ(c.to_string(), "xab");
}

TEST(Buffer, MoveLeavesTheSourceEmpty)
{
    vt::buffer a = Make("abc");
    vt::buffer b(std::move(a));
    EXPECT_EQ(Bytes(b), "abc");
    // The position travels along with the bytes.
    EXPECT_EQ(b.tell(), 3u);
    vt::buffer c;
    c = std::move(b);
    EXPECT_EQ(Bytes(c), "abc");
    // The moved-from buffers are usable again.
    b.write("z", 1);
    EXPECT_EQ(Bytes(b), "z");
}
