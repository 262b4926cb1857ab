/*
 * Feeds RTF text to ReadRtf and compares the resulting document in the compact notation of
 * DescribeRtf, so that text, formats, indents and paragraph breaks are checked in one string.
 * Beyond the table of single features, the tests cover refused input, the limits on group depth
 * and text length, and randomly damaged samples. The damage test also needs WriteRtf, because what
 * was read from a broken text must survive being written and read again.
 */
#include "foundation/text/RtfReader.h"

#include "tests/foundation/RtfTestSupport.h"
#include "foundation/text/RtfWriter.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using testsupport::DescribeRtf;

namespace {

// Uses EXPECT_TRUE because the ASSERT macros return without a value and so can't be used in a
// function that returns a string. After a refused read the description is still returned and
// compared.
std::wstring Read(std::string_view rtf)
{
    RtfDocument document;
    EXPECT_TRUE(ReadRtf(rtf, document)) << rtf;
    return DescribeRtf(document);
}

} // namespace

TEST(RtfReader, ReadsTheSamplesWithTheirTextAndFormats)
{
    struct Case {
        const char* name;
        std::string rtf;
        std::wstring expected;
    };
    const Case cases[] = {
        {"rich edit sample", testsupport::kRtfRichEditSample,
         L"P:[]\u3042\u3044 [b]bold[] [c=ff0000]red / P(li=360):[h=ffff00]mark[] [i,u]it"},
        {"feature sample", testsupport::kRtfFeatureSample,
         L"P(li=720,ri=120,fi=-360):[]a[b]b[b,i]c[s]d[]\te\u2028f\u3042\U0001F600g"
         L" / P:[c=00b000,h=0000ff]{x}\\\u8868"},
        {"plain text in the outer group", "{\\rtf1 abc}", L"P:[]abc"},
        {"a closing paragraph mark adds no paragraph", "{\\rtf1 a\\par}", L"P:[]a"},
        {"empty paragraphs in between stay", "{\\rtf1 a\\par\\par b\\par}", L"P:[]a / P: / P:[]b"},
        {"an empty text is one empty paragraph", "{\\rtf1}", L"P:"},
        {"groups restore the format", "{\\rtf1 a{\\b\\i b}c}", L"P:[]a[b,i]b[]c"},
        {"plain and pard reset", "{\\rtf1\\li720\\b x\\par\\pard\\plain y}", L"P(li=720):[b]x / P:[]y"},
        {"indents belong to the paragraph when it ends", "{\\rtf1 x\\li360\\par y}", L"P(li=360):[]x / P(li=360):[]y"},
        {"zero parameters switch off", "{\\rtf1\\b1 a\\b0 b\\i c\\i0\\strike d\\strike0 e}",
         L"P:[b]a[]b[i]c[s]d[]e"},
        {"underline forms", "{\\rtf1\\uldb a\\ulnone b\\ulw c\\ul0 d}", L"P:[u]a[]b[u]c[]d"},
        {"colour index zero and past the table are automatic",
         "{\\rtf1{\\colortbl;\\red1\\green2\\blue3;}\\cf1 a\\cf0 b\\cf7 c\\highlight1 d\\highlight0 e\\cb1 f}",
         L"P:[c=010203]a[]bc[h=010203]d[]e[h=010203]f"},
        {"a colour table entry without values is automatic",
         "{\\rtf1{\\colortbl\\red9;;\\red255;}\\cf1 a\\cf2 b}", L"P:[]a[c=ff0000]b"},
        {"escaped braces and backslash", "{\\rtf1 \\{\\}\\\\}", L"P:[]{}\\"},
        {"two-byte characters over two escapes", "{\\rtf1 \\'82\\'a0\\'8a\\'bf}", L"P:[]\u3042\u6f22"},
        {"a trail byte written as an escaped backslash", "{\\rtf1 \\'95\\\\x}", L"P:[]\u8868x"},
        {"raw code page bytes", "{\\rtf1 \x82\xa0\x82\xa2}", L"P:[]\u3042\u3044"},
        {"a lead byte without its trail", "{\\rtf1 \\'82\\b x}", L"P:[]\uFFFD[b]x"},
        {"unicode with its fallback skipped", "{\\rtf1\\uc1\\u12354?x}", L"P:[]\u3042x"},
        {"negative unicode values", "{\\rtf1\\u-1?}", L"P:[]\uFFFF"},
        {"a two-byte fallback", "{\\rtf1\\uc2\\u12354\\'82\\'a0x}", L"P:[]\u3042x"},
        {"no fallback", "{\\rtf1\\uc0\\u12354 x}", L"P:[]\u3042x"},
        {"a group ends the fallback", "{\\rtf1\\uc3{\\u12354?}x}", L"P:[]\u3042x"},
        {"a surrogate pair", "{\\rtf1\\u-10179?\\u-8704?}", L"P:[]\U0001F600"},
        {"a lone high surrogate", "{\\rtf1\\u-10179?x}", L"P:[]\uFFFDx"},
        {"a lone low surrogate", "{\\rtf1\\u-8704?x}", L"P:[]\uFFFDx"},
        {"tabs, line breaks and symbols",
         "{\\rtf1 a\\tab b\\line c\\~d\\emdash\\bullet\\lquote\\rquote\\ldblquote\\rdblquote}",
         L"P:[]a\tb\u2028c\u00a0d\u2014\u2022\u2018\u2019\u201c\u201d"},
        {"line ends in the source are no text", "{\\rtf1 a\r\nb\\\r\nc}", L"P:[]ab / P:[]c"},
        {"skipped destinations",
         "{\\rtf1{\\fonttbl{\\f0 F;}}{\\stylesheet{s}}{\\info{\\author x}}{\\pict 00ff}a{\\*\\unknown b}"
         "{\\*\\fldinst HYPERLINK x}c{\\header h}}",
         L"P:[]ac"},
        {"binary data is skipped whole", "{\\rtf1{\\pict\\bin3 }{}x}y}", L"P:[]y"},
        {"unknown words and their parameters show nothing", "{\\rtf1\\foo12 a\\bar-3 b\\fs18 c}", L"P:[]abc"},
        {"text after the outer group is ignored", "{\\rtf1 a}b{c}", L"P:[]a"},
        {"truncated text is read as far as it goes", "{\\rtf1 abc\\b de", L"P:[]abc[b]de"},
        {"leading white space", " \r\n{\\rtf1 a}", L"P:[]a"},
    };
    // EXPECT_EQ lets the remaining rows run after a failure, and the row's name tells which one
    // failed.
    for (const Case& c : cases)
        EXPECT_EQ(Read(c.rtf), c.expected) << c.name;
}

TEST(RtfReader, RefusesTextThatIsNotRtf)
{
    // The last text shows that \rtf1 must follow the brace directly, although white space before
    // the brace is accepted.
    for (const char* text : {"", "plain", "{\\rtx1 a}", "\\rtf1 a", "{ \\rtf1 a}"}) {
        RtfDocument document;
        // Stale content makes the check below meaningful: a refused read has to replace the three
        // paragraphs with a single empty one, or the description would be "P: / P: / P:".
        document.paragraphs.resize(3);
        EXPECT_FALSE(ReadRtf(text, document)) << text;
        EXPECT_EQ(DescribeRtf(document), L"P:") << text;
    }
}

TEST(RtfReader, SkipsGroupsNestedBeyondTheDepthLimit)
{
    // Text at the deepest allowed level shows; one level deeper it does not;
    // the levels above are still read after the deep groups close.
    std::string rtf = "{\\rtf1 a";
    // Starts at 1 because the outer group is already open. After the loop exactly
    // kRtfMaxGroupDepth groups are open, so b sits on the last visible level, and c and d lie one
    // and two levels too deep.
    for (size_t depth = 1; depth < kRtfMaxGroupDepth; ++depth)
        rtf += "{";
    rtf += "b{c{d}}";
    for (size_t depth = 1; depth < kRtfMaxGroupDepth; ++depth)
        rtf += "}";
    rtf += "e}";
    // The e proves that braces inside skipped groups are still counted; otherwise the closing
    // braces would no longer match and e would be lost or land outside the outer group.
    EXPECT_EQ(Read(rtf), L"P:[]abe");

    // Far deeper nesting costs nothing but the scan.
    const std::string deep = "{\\rtf1 a" + std::string(1'000'000, '{') + "x" + std::string(1'000'000, '}') + "b}";
    // A reader that called itself once per open brace could exhaust the stack on this input.
    EXPECT_EQ(Read(deep), L"P:[]ab");
}

TEST(RtfReader, StopsAtTheTextLimit)
{
    std::string rtf = "{\\rtf1 ";
    // Leaves room for two more units: the paragraph break takes one and b the other, so cdef and
    // the later marks are cut off.
    rtf += std::string(kRtfMaxTextLength - 2, 'a');
    rtf += "\\par bcdef\\par\\par\\par}";
    RtfDocument document;
    ASSERT_TRUE(ReadRtf(rtf, document));
    size_t length = 0;
    for (const RtfParagraph& paragraph : document.paragraphs)
        for (const RtfRun& run : paragraph.runs)
            length += run.text.size();
    // Counts one unit for each break between paragraphs: (limit - 2) + 1 characters plus 1 break
    // is exactly the limit.
    EXPECT_EQ(length + document.paragraphs.size() - 1, kRtfMaxTextLength);
    ASSERT_EQ(document.paragraphs.size(), 2u);
    EXPECT_EQ(document.paragraphs[1].runs.at(0).text, L"b");

    // Paragraph marks count too, so that empty paragraphs cannot pile up.
    std::string marks = "{\\rtf1 ";
    for (size_t i = 0; i < kRtfMaxTextLength + 10; ++i)
        marks += "\\par";
    marks += "}";
    ASSERT_TRUE(ReadRtf(marks, document));
    // Without any text the whole limit can go to breaks, and n breaks separate n + 1 paragraphs.
    EXPECT_LE(document.paragraphs.size(), kRtfMaxTextLength + 1);
}

// Damaged comments from task files: every truncation and seeded byte flips of
// the samples read without fault, and whatever comes out writes and reads
// back to the same document.
TEST(RtfReader, DamagedTextReadsWithoutFaultAndRoundTrips)
{
    // The third sample packs in constructs that break easily when cut: a two-byte fallback, a
    // colour table after text, binary data, an incomplete hex escape and a high surrogate without
    // its partner.
    const std::string samples[] = {testsupport::kRtfRichEditSample, testsupport::kRtfFeatureSample,
                                   "{\\rtf1\\uc2\\u12354\\'82\\'a0{\\colortbl;\\red1;}\\cf1\\bin2 ab\\'8\\u-10179?}"};
    // The result of ReadRtf is ignored on purpose, since damaged text may be refused; even then
    // the document must hold a paragraph and be writable. A failing ASSERT leaves only this
    // lambda, so the callers' loops go on.
    auto check = [](const std::string& text, const char* what, size_t at) {
        RtfDocument document;
        ReadRtf(text, document);
        ASSERT_FALSE(document.paragraphs.empty()) << what << " " << at;
        const std::string written = WriteRtf(document);
        for (char c : written)
            ASSERT_TRUE(static_cast<unsigned char>(c) < 0x80) << what << " " << at;
        RtfDocument again;
        ASSERT_TRUE(ReadRtf(written, again)) << what << " " << at;
        ASSERT_EQ(DescribeRtf(again), DescribeRtf(document)) << what << " " << at << "\n" << text;
    };
    // The fixed seed repeats the same damage on every run, so a reported round can be reproduced.
    // Adding or reordering calls to random() changes all later rounds.
    std::mt19937 random(20240613);
    // Bytes with a role in RTF syntax, plus a lead and trail byte pair and NUL. As a
    // brace-initialized array it has no extra terminator, so sizeof gives exactly the number of
    // entries.
    const char interesting[] = {'{', '}', '\\', '\'', ';', ' ', '0', '9', '-', 'u', '\x82', '\xa0', '\0'};
    for (const std::string& sample : samples) {
        // The bound is inclusive, so both the empty text and the undamaged sample are checked.
        for (size_t length = 0; length <= sample.size(); ++length)
            check(sample.substr(0, length), "truncated", length);
        for (size_t round = 0; round < 3000; ++round) {
            std::string damaged = sample;
            const size_t flips = 1 + random() % 4;
            for (size_t f = 0; f < flips; ++f) {
                const size_t at = random() % damaged.size();
                damaged[at] = random() % 2 ? interesting[random() % sizeof interesting]
                                           : static_cast<char>(random() % 256);
            }
            check(damaged, "flipped", round);
            // The + 1 lets the cut keep the full length as well as nothing at all.
            check(damaged.substr(0, random() % (damaged.size() + 1)), "flipped and truncated", round);
        }
    }
}
