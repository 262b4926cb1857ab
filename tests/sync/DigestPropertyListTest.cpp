/*
 * Checks the ordered key and value list that becomes one JSON object of quoted strings. Some tests
 * compare the exact text, others pass it through Python's JSON reader, so escaping is judged by an
 * independent parser.
 */
#include "sync/DigestPropertyList.h"

#include "tests/sync/DigestTestSupport.h"

#include <gtest/gtest.h>

namespace {

// The second "a" overwrites the value in its first position, giving a, b, c with "4" in front, not
// a fourth pair at the end.
TEST(DigestPropertyList, KeepsOrderAndReplacesInPlace)
{
    DigestPropertyList list;
    list.Put("a", L"1");
    list.PutText(L"b", L"2");
    list.Put("c", L"3");
    list.Put("a", L"4");
    EXPECT_EQ(list.ToJson(), L"{\"a\":\"4\",\"b\":\"2\",\"c\":\"3\"}");
}

TEST(DigestPropertyList, IntegersAreQuotedAndZeroIsEmpty)
{
    // Zero becomes an empty string, not "0"; both ends of the 32-bit range must keep all their
    // digits.
    struct Case {
        int32_t value;
        const wchar_t* text;
    } cases[] = {{0, L""}, {1, L"1"}, {-2, L"-2"}, {2147483647, L"2147483647"}, {INT32_MIN, L"-2147483648"}};
    for (const Case& c : cases) {
        DigestPropertyList list;
        list.PutInt(L"n", c.value);
        EXPECT_EQ(list.ToJson(), std::wstring(L"{\"n\":\"") + c.text + L"\"}") << c.value;
    }
}

TEST(DigestPropertyList, DropEmptyKeepsTheOthersInOrder)
{
    DigestPropertyList list;
    list.Put("a", L"");
    list.Put("b", L"x");
    list.Put("c", L"");
    list.Put("d", L"y");
    list.DropEmpty();
    EXPECT_EQ(list.ToJson(), L"{\"b\":\"x\",\"d\":\"y\"}");
    // A list that loses its only pair must still give a valid object.
    DigestPropertyList empty;
    empty.Put("a", L"");
    empty.DropEmpty();
    EXPECT_EQ(empty.ToJson(), L"{}");
}

TEST(DigestPropertyList, NarrowKeysAreCodePage932)
{
    // Six bytes, two for each of the three characters.
    DigestPropertyList list;
    list.Put("\x83\x5e\x83\x58\x83\x4e", L"v"); // "タスク"
    EXPECT_EQ(list.Pairs().at(0).first, L"タスク");
}

TEST(DigestPropertyList, HostileKeysAndValuesReadBackExactly)
{
    // The embedded zero needs the explicit length 6, or the string would end after "nul".
    const std::wstring hostile[] = {
        L"\"quoted\"", L"back\\slash", L"/slash/", L"line\nfeed\r\n", std::wstring(L"nul\0in", 6),
        L"\x01\x02\x1b[31m", L"絵文字\U0001F389", L"\"}{\"x\":\"",
    };
    DigestPropertyList list;
    // The index keeps the keys distinct, so no pair replaces another.
    for (size_t i = 0; i < std::size(hostile); ++i)
        list.PutText(L"k" + std::to_wstring(i) + hostile[i], hostile[i]);
    auto read = digesttest::ReadJsonLines(list.ToJson());
    ASSERT_TRUE(read.ok) << read.error;
    ASSERT_EQ(read.lines.size(), 1u);
    ASSERT_EQ(read.lines[0].size(), std::size(hostile));
    for (size_t i = 0; i < std::size(hostile); ++i) {
        EXPECT_EQ(read.lines[0][i].first, L"k" + std::to_wstring(i) + hostile[i]) << i;
        EXPECT_EQ(read.lines[0][i].second, hostile[i]) << i;
    }
}

} // namespace
