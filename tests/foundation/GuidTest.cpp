/*
 * Checks GUIDs and SHA-1 digests in memory and as text. A GUID has two text forms that order its
 * bytes differently: the dashed form prints the first three fields as numbers, while the
 * 22-character base64 form follows memory order. The dashed reader is strict and gives GUID_NULL
 * for anything else; the base64 reader skips characters outside its alphabet. Sample() and
 * Sequential() supply known values, and the last tests cover ordering, hashing and random GUIDs.
 */
#include "foundation/base/Guid.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <unordered_set>
#include <vector>

namespace {

// Memory order: the first three fields are stored low byte first, so 33 22 11 00 is Data1 =
// 0x00112233. The last eight bytes read the same in memory and in text.
const uint8_t kSampleBytes[16] = {0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66,
                                  0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};

GUID Sample()
{
    return GuidFromBytes(kSampleBytes);
}

GUID Sequential(uint8_t first)
{
    uint8_t bytes[16];
    for (int i = 0; i < 16; ++i)
        bytes[i] = static_cast<uint8_t>(first + i);
    return GuidFromBytes(bytes);
}

} // namespace

TEST(Guid, LayoutIsLittleEndianFieldsInMemory)
{
    GUID g = Sample();
    EXPECT_EQ(g.Data1, 0x00112233u);
    EXPECT_EQ(g.Data2, 0x4455u);
    EXPECT_EQ(g.Data3, 0x6677u);
    EXPECT_EQ(g.Data4[0], 0x88);
    EXPECT_EQ(g.Data4[7], 0xff);
}

TEST(Guid, DashedTextPrintsTheFieldsAsNumbers)
{
    EXPECT_EQ(GuidToWString(Sample()), L"00112233-4455-6677-8899-aabbccddeeff");
    EXPECT_EQ(GuidToNewWString(Sample()), L"00112233-4455-6677-8899-aabbccddeeff");
    EXPECT_EQ(GuidToWString(GUID_NULL), L"00000000-0000-0000-0000-000000000000");
}

TEST(Guid, DashedTextReadsBackAndRejectsOtherForms)
{
    EXPECT_EQ(GuidFromText(L"00112233-4455-6677-8899-aabbccddeeff"), Sample());
    EXPECT_EQ(GuidFromText(L"00112233-4455-6677-8899-AABBCCDDEEFF"), Sample());
    // Several of these have the right length of 36 and fail on content alone: a misplaced dash, a
    // letter g, a space, or a plus sign that a general number parser would accept. GUID_NULL is
    // the only sign of failure, so it looks the same as a valid text of all zeros.
    const wchar_t* rejected[] = {
        L"",
        L"{00112233-4455-6677-8899-aabbccddeeff}",
        L"00112233-4455-6677-8899-aabbccddeef",
        L"00112233-4455-6677-8899-aabbccddeeff0",
        L"00112233-4455-6677-8899aabbccddeeff-",
        L"0011223g-4455-6677-8899-aabbccddeeff",
        L"00112233-4455-6677-8899-aabbccddeef ",
        L" 0112233-4455-6677-8899-aabbccddeeff",
        L"00112233-4455-+677-8899-aabbccddeeff",
        L"00112233_4455_6677_8899_aabbccddeeff",
    };
    for (const wchar_t* text : rejected)
        EXPECT_EQ(GuidFromText(text), GUID_NULL) << "text: " << testing::PrintToString(std::wstring(text));
}

TEST(Guid, IdentifierTextIsBase64OfMemoryOrderWithoutFill)
{
    // 16 bytes are 128 bits, which take 22 characters of 6 bits; the usual "==" is left off. For
    // Sample() the first bytes 33 22 11 become "MyIR", where the dashed text starts with 00112233.
    struct Case {
        GUID guid;
        const wchar_t* text;
    } cases[] = {
        {GUID_NULL, L"AAAAAAAAAAAAAAAAAAAAAA"},
        {Sample(), L"MyIRAFVEd2aImaq7zN3u/w"},
        {Sequential(0), L"AAECAwQFBgcICQoLDA0ODw"},
    };
    for (const Case& c : cases) {
        std::wstring text = GuidToBase64(c.guid);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(text.size(), 22u);
        EXPECT_EQ(GuidFromBase64(text), c.guid);
    }
}

TEST(Guid, IdentifierReaderSkipsStrayCharactersAndFill)
{
    // Dash and dot are skipped like spaces and line breaks, not read as digits of another base64
    // alphabet, and a character beyond ASCII is skipped as well.
    struct Case {
        const wchar_t* text;
        GUID expected;
    } cases[] = {
        {L"", GUID_NULL},
        {L"AAAAAAAAAAAAAAAAAAAAAA", GUID_NULL},
        {L"MyIRAFVEd2aImaq7zN3u/w", Sample()},
        {L"MyIRAFVEd2aImaq7zN3u/w==", Sample()},
        {L"MyIR AFVE\r\nd2aI-maq7.zN3u/w", Sample()},
        {L"My\u3042IRAFVEd2aImaq7zN3u/w", Sample()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GuidFromBase64(c.text), c.expected) << testing::PrintToString(std::wstring(c.text));
}

TEST(Guid, ShortIdentifierLeavesTheRestZero)
{
    // Four characters give the first three bytes only.
    GUID g = GuidFromBase64(L"MyIR");
    // The 13 bytes not listed are zero, as the reader must leave them.
    uint8_t expected[16] = {0x33, 0x22, 0x11};
    EXPECT_EQ(g, GuidFromBytes(expected));
    // A group ending with a lone character gives no byte.
    EXPECT_EQ(GuidFromBase64(L"MyIRA"), GuidFromBytes(expected));
}

TEST(Guid, TwentyTwoCharactersLastGroupWouldOverflow)
{
    // 24 characters without fill would need 18 bytes: the sixth group (bytes
    // 15..17) is not stored at all, so byte 15 stays zero.
    GUID g = GuidFromBase64(L"MyIRAFVEd2aImaq7zN3u/wAA");
    uint8_t expected[16];
    std::memcpy(expected, kSampleBytes, 16);
    // The sixth group "/wAA" decodes to ff 00 00. It is dropped as a whole, so even the 0xff that
    // would still fit is not stored, whereas "/w" at the end of 22 characters does give byte 15.
    expected[15] = 0;
    EXPECT_EQ(g, GuidFromBytes(expected));
}

TEST(Guid, OrderIsByteWiseAndHashingSeparates)
{
    // Data1 0x00000001 (bytes 01 00 00 00) sorts after 0x00000100 (bytes 00 01 00 00).
    GUID a = GUID_NULL, b = GUID_NULL;
    a.Data1 = 1;
    b.Data1 = 0x100;
    EXPECT_TRUE(b < a);
    EXPECT_FALSE(a < b);
    EXPECT_GT(CompareGuid(a, b), 0);
    std::map<GUID, int> ordered{{a, 1}, {b, 2}, {GUID_NULL, 0}};
    std::vector<int> order;
    for (auto& [k, v] : ordered)
        order.push_back(v);
    // GUID_NULL comes first, then b (00 01 00 00), then a (01 00 00 00), the reverse of their
    // order as numbers.
    EXPECT_EQ(order, (std::vector<int>{0, 2, 1}));
    // The order agrees with a byte-wise compare everywhere, also when the
    // first difference lies in the second half.
    for (int i = 0; i < 2000; ++i) {
        GUID x = NewRandomGuid(), y = x;
        // Two random GUIDs nearly always differ in the first bytes, so odd rounds copy x and
        // change one byte in the second half. The XOR value runs from 1 to 255 and is never 0, so
        // y always differs from x.
        if (i % 2)
            reinterpret_cast<uint8_t*>(&y)[8 + i % 8] ^= static_cast<uint8_t>(1 + i % 255);
        else
            y = NewRandomGuid();
        EXPECT_EQ(x < y, std::memcmp(&x, &y, 16) < 0) << i;
        EXPECT_EQ(y < x, std::memcmp(&y, &x, 16) < 0) << i;
    }

    std::unordered_set<GUID> set{a, b, GUID_NULL, Sample()};
    EXPECT_EQ(set.size(), 4u);
    EXPECT_EQ(set.count(Sample()), 1u);
}

TEST(Guid, RandomGuidsDiffer)
{
    std::set<GUID> seen;
    for (int i = 0; i < 64; ++i) {
        GUID g = NewRandomGuid();
        EXPECT_FALSE(IsNullGuid(g));
        // insert() reports false in second when the GUID was already there.
        EXPECT_TRUE(seen.insert(g).second);
    }
}

TEST(Digest, TextIsTwentyEightCharacters)
{
    // SHA-1 of "abc".
    const uint8_t digest[20] = {0xa9, 0x99, 0x3e, 0x36, 0x47, 0x06, 0x81, 0x6a, 0xba, 0x3e,
                                0x25, 0x71, 0x78, 0x50, 0xc2, 0x6c, 0x9c, 0xd0, 0xd8, 0x9d};
    // 20 bytes are six groups of three and two bytes left over: 24 characters, then three more and
    // one "=". Digests keep this fill, unlike GUID texts.
    std::wstring text = DigestToBase64(digest);
    EXPECT_EQ(text, L"qZk+NkcGgWq6PiVxeFDCbJzQ2J0=");
    uint8_t back[20];
    // The 0x55 fill exposes bytes the reader does not write. The empty text below must therefore
    // set all 20 to zero and not leave the buffer as it was.
    std::memset(back, 0x55, sizeof back);
    DigestFromBase64(text, back);
    EXPECT_EQ(std::memcmp(back, digest, 20), 0);

    uint8_t zero[20] = {};
    EXPECT_EQ(DigestToBase64(zero), L"AAAAAAAAAAAAAAAAAAAAAAAAAAA=");
    std::memset(back, 0x55, sizeof back);
    DigestFromBase64(L"", back);
    EXPECT_EQ(std::memcmp(back, zero, 20), 0);
    // Without the fill the same bytes come back.
    std::memset(back, 0x55, sizeof back);
    DigestFromBase64(L"qZk+NkcGgWq6PiVxeFDCbJzQ2J0", back);
    EXPECT_EQ(std::memcmp(back, digest, 20), 0);
}
