/*
 * Checks the binary record that carries command-line arguments from one program instance to
 * another. A record is a slot count and a data size, each 32 bits, followed by fixed slots of 520
 * bytes with zero-terminated UTF-16LE text. Building leaves out what does not fit and reports it,
 * while parsing accepts a record whole or not at all. The expected size lets a reader tell from
 * the first eight bytes how much is still to come.
 */
#include "shell/HandOffRecord.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Lowest byte first: 520 is 0x208 and gives the bytes 08 02 00 00.
std::string Word32(uint32_t v)
{
    std::string s;
    for (int i = 0; i < 4; ++i)
        s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

// A slot of 260 units holding the ASCII text and a terminator.
std::string Slot(const std::string& text)
{
    // The zero fill supplies the high byte of each unit and the terminator, so the text must be
    // ASCII and shorter than 260 characters.
    std::string slot(kHandOffSlotBytes, '\0');
    for (size_t i = 0; i < text.size(); ++i)
        slot[2 * i] = text[i];
    return slot;
}

} // namespace

TEST(HandOffRecord, ArgumentsRoundTripInTheirSlots)
{
    // The cases include an empty argument, a character that needs two UTF-16 units, and 259 units,
    // the longest text that leaves room for the terminator.
    const std::vector<std::wstring> args{L"/home/u/予定.xhc5", L"#検索", L"", L"x\U0001F600y",
                                         std::wstring(259, L'a')};
    const std::string record = BuildHandOffRecord(args);
    ASSERT_EQ(record.size(), 8 + 5 * 520u);
    EXPECT_EQ(record.substr(0, 8), Word32(5) + Word32(5 * 520));
    // Slot 0 starts with "/" in UTF-16LE, slot 1 with "#".
    EXPECT_EQ(record.substr(8, 2), std::string("/\0", 2));
    EXPECT_EQ(record.substr(8 + 520, 2), std::string("#\0", 2));
    std::vector<std::wstring> back;
    ASSERT_TRUE(ParseHandOffRecord(record, back));
    EXPECT_EQ(back, args);
}

TEST(HandOffRecord, NoArgumentsGiveAnEmptyRecordThatStillCounts)
{
    const std::string record = BuildHandOffRecord({});
    EXPECT_EQ(record, Word32(0) + Word32(0));
    // The old content shows that parsing clears the vector even when there is nothing to put in.
    std::vector<std::wstring> back{L"stale"};
    EXPECT_TRUE(ParseHandOffRecord(record, back));
    EXPECT_TRUE(back.empty());
}

TEST(HandOffRecord, ArgumentsThatDoNotFitAreLeftOutNeverCut)
{
    // 260 units (no room for the terminator), and 130 non-BMP characters
    // that take two units each.
    const std::wstring tooLong(260, L'b');
    const std::wstring pairs(130, L'\U0001F600');
    HandOffOmissions omitted;
    const std::string record = BuildHandOffRecord({L"first", tooLong, pairs, L"last"}, &omitted);
    std::vector<std::wstring> back;
    ASSERT_TRUE(ParseHandOffRecord(record, back));
    EXPECT_EQ(back, (std::vector<std::wstring>{L"first", L"last"}));
    // An argument that is too long is returned to the caller in full, and those around it keep
    // their order.
    EXPECT_EQ(omitted.too_long, (std::vector<std::wstring>{tooLong, pairs}));

    std::vector<std::wstring> many;
    // Of the 70 arguments f0 to f69 the first 64 fit, so the last one kept is f63 and six are
    // counted as beyond the limit.
    for (int i = 0; i < 70; ++i)
        many.push_back(L"f" + std::to_wstring(i));
    HandOffOmissions beyond;
    ASSERT_TRUE(ParseHandOffRecord(BuildHandOffRecord(many, &beyond), back));
    EXPECT_EQ(back.size(), kHandOffMaxSlots);
    EXPECT_EQ(back.back(), L"f63");
    EXPECT_EQ(beyond.beyond_limit, 6u);
}

TEST(HandOffRecord, MalformedRecordsAreRefusedWhole)
{
    const std::string good = Word32(2) + Word32(1040) + Slot("a") + Slot("b");
    std::string unterminated = Word32(1) + Word32(520) + std::string(520, 'x');
    std::string secondUnterminated = Word32(2) + Word32(1040) + Slot("a") + std::string(520, 'y');
    struct Case {
        const char* name;
        std::string record;
    };
    // Most rows break one rule and keep the rest consistent. The 65 slots have matching size and
    // data, so the limit of 64 is what refuses them; the size of 1039 agrees with its data but is
    // not twice 520.
    const Case cases[] = {
        {"empty", ""},
        {"short header", good.substr(0, 7)},
        {"65 slots", Word32(65) + Word32(65 * 520) + std::string(65 * 520, '\0')},
        {"huge count", Word32(0xFFFFFFFF) + Word32(0)},
        {"size not n x 520", Word32(2) + Word32(1039) + good.substr(8, 1039)},
        {"size larger than n x 520", Word32(1) + Word32(1040) + Slot("a") + Slot("b")},
        {"data cut short", good.substr(0, good.size() - 1)},
        {"bytes after the data", good + "z"},
        {"slot without terminator", unterminated},
        {"second slot without terminator", secondUnterminated},
    };
    for (const Case& c : cases) {
        std::vector<std::wstring> back{L"stale"};
        EXPECT_FALSE(ParseHandOffRecord(c.record, back)) << c.name;
        // A refusal must also empty the output, so that a caller cannot go on with old or partly
        // read arguments.
        EXPECT_TRUE(back.empty()) << c.name;
    }
    // The unchanged record parses, so the variants cut from it fail because of the change and not
    // because of their base.
    std::vector<std::wstring> back;
    ASSERT_TRUE(ParseHandOffRecord(good, back));
    EXPECT_EQ(back, (std::vector<std::wstring>{L"a", L"b"}));
}

// The result -1 means that the eight header bytes are not all there yet, so reading goes on; -2
// means that the header can never become valid. One slot gives 8 + 520 = 528 bytes.
TEST(HandOffRecord, ExpectedSizeTellsAReaderWhenTheRecordIsComplete)
{
    EXPECT_EQ(HandOffExpectedSize(""), -1);
    EXPECT_EQ(HandOffExpectedSize(Word32(1)), -1);
    EXPECT_EQ(HandOffExpectedSize(Word32(1) + Word32(520)), 528);
    EXPECT_EQ(HandOffExpectedSize(Word32(65) + Word32(65 * 520)), -2);
    EXPECT_EQ(HandOffExpectedSize(Word32(1) + Word32(0)), -2);
}
