/*
 * Checks how FindLinkRanges cuts links out of a text. It gets the text and a LinkKinds, which
 * holds an enabled flag and a prefix for each kind, and returns ranges made of a start, an end
 * just past the last character, and the kind. Ranges come grouped by kind and, within a kind, in
 * text order. Address kinds stop at characters that cannot belong to an address, while file and
 * task links take the rest of the line.
 */
#include "panes/LinkMarking.h"

#include <gtest/gtest.h>

namespace {

// Each copy takes the line's length plus one for the line break, which the offset sums below rely
// on.
QString Lines(const QString& line, int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += line + QLatin1Char('\n');
    return text;
}

} // namespace

TEST(LinkMarking, AddressesEndWhereAnAddressCannotGoOn)
{
    struct Case {
        const char* name;
        QString text;
        std::vector<LinkRange> expected;
    };
    // By default the http, https and help kinds are active. File, task and mail links are not, as
    // the last case shows.
    const LinkKinds kinds;
    // Offsets count UTF-16 units. In the notice's sentence four characters and a blank come first,
    // so the link starts at 5 and its 18 characters end at 23. Japanese letters end an address
    // straight after the page name but belong to it after # or ?, so the fragment case runs to 27:
    // 20 characters up to and including #, then 7 more. In the case with each kind, the http link
    // comes first although it stands last in the text.
    const Case cases[] = {
        {"a blank ends it", QStringLiteral("see http://a.example/x two words\nnext line"), {{4, 22, kLinkKindUrl}}},
        {"to the end of the text", QStringLiteral("http://x"), {{0, 8, kLinkKindUrl}}},
        {"a line break inside a paragraph ends it", QString::fromUtf16(u"http://x\u2028y"), {{0, 8, kLinkKindUrl}}},
        {"each kind in order", QStringLiteral("help://p\nhttps://s\nhttp://h"),
         {{19, 27, kLinkKindUrl}, {9, 18, kLinkKindHttps}, {0, 8, kLinkKindHelp}}},
        {"two addresses on one line stay apart", QStringLiteral("http://a https://b"),
         {{0, 8, kLinkKindUrl}, {9, 18, kLinkKindHttps}}},
        {"the shipped notice's sentence", QString::fromUtf16(u"使い方は help://holiday.htm をご覧ください。"),
         {{5, 23, kLinkKindHelp}}},
        {"Japanese text straight after the page", QString::fromUtf16(u"help://holiday.htmをご覧ください。"),
         {{0, 18, kLinkKindHelp}}},
        {"an ideographic space", QString::fromUtf16(u"http://a.example/p\u3000次"), {{0, 18, kLinkKindUrl}}},
        {"Japanese brackets", QString::fromUtf16(u"「https://a.example/」を参照"), {{1, 19, kLinkKindHttps}}},
        {"an ideographic comma and full stop", QString::fromUtf16(u"http://a.example、http://b.example。"),
         {{0, 16, kLinkKindUrl}, {17, 33, kLinkKindUrl}}},
        {"angle brackets and quotes", QStringLiteral("<http://a.example/x> \"http://b.example\""),
         {{1, 19, kLinkKindUrl}, {22, 38, kLinkKindUrl}}},
        {"a tab", QStringLiteral("http://a\tb"), {{0, 8, kLinkKindUrl}}},
        {"a Japanese fragment is part of the address", QString::fromUtf16(u"help://main_faq.htm#ファイルの場所\n"),
         {{0, 27, kLinkKindHelp}}},
        {"a Japanese query is part of it up to the full stop", QString::fromUtf16(u"https://s.example/?q=日本。"),
         {{0, 23, kLinkKindHttps}}},
        {"an address's own punctuation stays", QStringLiteral("https://a.example/p?x=1&y=%20#f-2~(3)!"),
         {{0, 38, kLinkKindHttps}}},
        {"case counts", QStringLiteral("HTTP://x"), {}},
        {"nothing disabled or empty", QStringLiteral("file:x #t mailto:m"), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindLinkRanges(c.text, kinds), c.expected) << c.name;
}

TEST(LinkMarking, FileAndTaskLinksRunToTheLineEnd)
{
    LinkKinds kinds;
    kinds.enabled = {true, true, true, true, true, true};
    // The position in both arrays is the kind's constant, so the flags and prefixes must keep the
    // same order.
    kinds.prefix = {L"http://", L"https://", L"help://", L"file:", L"mailto:", L"#"};
    // The file link keeps both blanks in its path and ends at 22, before the line break. The task
    // name likewise keeps its ideographic space, which would end an address.
    struct Case {
        const char* name;
        QString text;
        std::vector<LinkRange> expected;
    } cases[] = {
        {"a path with blanks", QString::fromUtf16(u"file:資料 2024/計画 表.xlsx\nnext"), {{0, 22, kLinkKindFile}}},
        {"a task name with an ideographic space", QString::fromUtf16(u"#定例\u3000会議\n"), {{0, 6, kLinkKindTask}}},
        {"a mail address ends at a blank", QStringLiteral("mailto:me@example.com thanks"),
         {{0, 21, kLinkKindMailto}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindLinkRanges(c.text, kinds), c.expected) << c.name;
    EXPECT_FALSE(IsAddressLinkKind(kLinkKindFile));
    EXPECT_FALSE(IsAddressLinkKind(kLinkKindTask));
    EXPECT_TRUE(IsAddressLinkKind(kLinkKindHelp));
}

TEST(LinkMarking, EachKindMarksAtMostSixtyFourLinks)
{
    LinkKinds kinds;
    kinds.enabled[kLinkKindTask] = true;
    kinds.prefix[kLinkKindTask] = L"#";
    // 65 links of one kind and 3 of another give 64 + 3 = 67 ranges: the limit counts for each
    // kind separately, so the task links are not cut.
    const QString text = Lines(QStringLiteral("http://x"), 65) + Lines(QStringLiteral("#task"), 3);
    const std::vector<LinkRange> ranges = FindLinkRanges(text, kinds);
    ASSERT_EQ(ranges.size(), 67u);
    // The 64th http link starts at 63 * 9 = 567. The 65th, at 576, is dropped, and the next range
    // is the first task link at 65 * 9 = 585.
    EXPECT_EQ(ranges[63].start, 63 * 9);
    EXPECT_EQ(ranges[64].kind, kLinkKindTask);
    EXPECT_EQ(ranges[64].start, 65 * 9);
}

TEST(LinkMarking, AnEnabledKindWithoutPrefixMarksNothing)
{
    LinkKinds kinds;
    kinds.enabled.fill(true);
    // An empty prefix would match at every position, so a kind without one has to count as
    // inactive even when it is enabled.
    kinds.prefix = {L"", L"", L"", L"", L"", L""};
    EXPECT_TRUE(FindLinkRanges(QStringLiteral("any text\nat all"), kinds).empty());
    EXPECT_FALSE(kinds.IsActive(kLinkKindFile));
}
