#include "panes/LinkMarking.h"

#include <gtest/gtest.h>

namespace {

QString Lines(const QString& line, int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += line + QLatin1Char('\n');
    return text;
}

} // namespace

TEST(LinkMarking, LinksRunFromTheirPrefixToTheLineEnd)
{
    struct Case {
        const char* name;
        QString text;
        std::vector<LinkRange> expected;
    };
    const LinkKinds kinds;
    const Case cases[] = {
        {"rest of the line with blanks", QStringLiteral("see http://a.example/x two words\nnext line"),
         {{4, 32, kLinkKindUrl}}},
        {"to the end of the text", QStringLiteral("http://x"), {{0, 8, kLinkKindUrl}}},
        {"a line break inside a paragraph ends it", QString::fromUtf16(u"http://x\u2028y"), {{0, 8, kLinkKindUrl}}},
        {"each kind in order", QStringLiteral("help://p\nhttps://s\nhttp://h"),
         {{19, 27, kLinkKindUrl}, {9, 18, kLinkKindHttps}, {0, 8, kLinkKindHelp}}},
        {"two prefixes on one line overlap", QStringLiteral("http://a https://b"),
         {{0, 18, kLinkKindUrl}, {9, 18, kLinkKindHttps}}},
        {"case counts", QStringLiteral("HTTP://x"), {}},
        {"nothing disabled or empty", QStringLiteral("file:x #t mailto:m"), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindLinkRanges(c.text, kinds), c.expected) << c.name;
}

TEST(LinkMarking, EachKindMarksAtMostSixtyFourLinks)
{
    LinkKinds kinds;
    kinds.enabled[kLinkKindTask] = true;
    kinds.prefix[kLinkKindTask] = L"#";
    const QString text = Lines(QStringLiteral("http://x"), 65) + Lines(QStringLiteral("#task"), 3);
    const std::vector<LinkRange> ranges = FindLinkRanges(text, kinds);
    ASSERT_EQ(ranges.size(), 67u);
    EXPECT_EQ(ranges[63].start, 63 * 9);
    EXPECT_EQ(ranges[64].kind, kLinkKindTask);
    EXPECT_EQ(ranges[64].start, 65 * 9);
}

TEST(LinkMarking, AnEnabledKindWithoutPrefixMarksNothing)
{
    LinkKinds kinds;
    kinds.enabled.fill(true);
    kinds.prefix = {L"", L"", L"", L"", L"", L""};
    EXPECT_TRUE(FindLinkRanges(QStringLiteral("any text\nat all"), kinds).empty());
    EXPECT_FALSE(kinds.IsActive(kLinkKindFile));
}
