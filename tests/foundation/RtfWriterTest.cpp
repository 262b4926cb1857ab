/*
 * Checks WriteRtf in two ways: once against the exact bytes for a small document, and otherwise by
 * reading its output back with ReadRtf and comparing the documents. The exact test pins down the
 * header, colour table and escapes; the round trips leave the spelling free but demand that no
 * text, format or indent gets lost. A change to the output's layout therefore breaks the first
 * test, while the others fail only if reader and writer disagree.
 */
#include "foundation/text/RtfWriter.h"

#include "tests/foundation/RtfTestSupport.h"
#include "foundation/text/RtfReader.h"

#include <gtest/gtest.h>

using testsupport::DescribeRtf;

namespace {

RtfRun TextRun(std::wstring text, RtfCharFormat format = {}) { return RtfRun{std::move(text), format}; }

RtfCharFormat Bold()
{
    RtfCharFormat format;
    format.bold = true;
    return format;
}

// Leaving out back keeps the background automatic, which is different from setting it to a colour
// such as white.
RtfCharFormat Colored(RtfColor text, std::optional<RtfColor> back = std::nullopt)
{
    RtfCharFormat format;
    format.text_color = text;
    format.back_color = back;
    return format;
}

} // namespace

TEST(RtfWriter, WritesTheSubsetInAsciiWithUnicodeEscapes)
{
    RtfDocument document;
    RtfParagraph first;
    first.runs = {TextRun(L"a\u3042"), TextRun(L"b", Bold()), TextRun(L"{\\}\t\u2028")};
    RtfParagraph second;
    second.left_indent = 360;
    second.first_indent = -180;
    second.runs = {TextRun(L"x", Colored({255, 0, 0}, RtfColor{255, 255, 0})), TextRun(L"\U0001F600")};
    document.paragraphs = {first, second};
    EXPECT_EQ(WriteRtf(document),
              "{\\rtf1\\ansi\\ansicpg932\\deff0\\uc1{\\fonttbl{\\f0\\fnil\\fcharset128 MS UI Gothic;}}"
              "{\\colortbl ;\\red255\\green0\\blue0;\\red255\\green255\\blue0;}\r\n"
              "\\viewkind4\\pard a\\u12354?\\b b\\b0 \\{\\\\\\}\\tab \\line \\par\r\n"
              "\\pard\\li360\\fi-180\\cf1\\highlight2 x\\cf0\\highlight0 \\u-10179?\\u-8704?\\par\r\n"
              "}");
}

TEST(RtfWriter, WrittenDocumentsReadBackEqual)
{
    struct Case {
        const char* name;
        RtfDocument document;
    };
    RtfCharFormat all;
    all.bold = all.italic = all.underline = all.strike = true;
    all.text_color = RtfColor{0, 176, 0};
    all.back_color = RtfColor{0, 0, 255};
    RtfCharFormat sameColours = Colored({1, 2, 3}, RtfColor{1, 2, 3});
    const Case cases[] = {
        {"one empty paragraph", RtfDocument{{RtfParagraph{}}}},
        {"empty paragraphs around text",
         RtfDocument{{RtfParagraph{}, RtfParagraph{0, 0, 0, {TextRun(L"a")}}, RtfParagraph{}, RtfParagraph{}}}},
        {"japanese text", RtfDocument{{RtfParagraph{0, 0, 0, {TextRun(L"\u65e5\u672c\u8a9e\u306e\u30b3\u30e1\u30f3\u30c8 \uff5e\u2212")}}}}},
        {"every format and back", RtfDocument{{RtfParagraph{0, 0, 0, {TextRun(L"x", all), TextRun(L"y"), TextRun(L"z", all)}}}}},
        {"formats carry over paragraphs", RtfDocument{{RtfParagraph{0, 0, 0, {TextRun(L"a", Bold())}},
                                                      RtfParagraph{0, 0, 0, {TextRun(L"b", Bold()), TextRun(L"c")}}}}},
        {"one colour for text and background", RtfDocument{{RtfParagraph{0, 0, 0, {TextRun(L"q", sameColours)}}}}},
        {"indents", RtfDocument{{RtfParagraph{720, 360, -360, {TextRun(L"i")}}, RtfParagraph{0, 0, 0, {TextRun(L"j")}}}}},
        {"digits and blanks after control words",
         RtfDocument{{RtfParagraph{360, 0, 0, {TextRun(L" 1", Bold()), TextRun(L"2 "), TextRun(L"\u30423?", Bold())}}}}},
        {"characters beyond the BMP and specials",
         RtfDocument{{RtfParagraph{0, 0, 0, {TextRun(L"\U00020B9F\U0001F600{}\\\t\u2028\u00a0\u0001")}}}}},
    };
    for (const Case& c : cases) {
        const std::string written = WriteRtf(c.document);
        for (char ch : written)
            ASSERT_LT(static_cast<unsigned char>(ch), 0x80) << c.name;
        // Writing the same document twice must give identical bytes.
        EXPECT_EQ(WriteRtf(c.document), written) << c.name;
        RtfDocument read;
        ASSERT_TRUE(ReadRtf(written, read)) << c.name;
        EXPECT_EQ(DescribeRtf(read), DescribeRtf(c.document)) << c.name << "\n" << written;
    }
}

TEST(RtfWriter, SamplesReadWriteAndReadToTheSameDocument)
{
    for (const char* sample : {testsupport::kRtfRichEditSample, testsupport::kRtfFeatureSample}) {
        RtfDocument first;
        ASSERT_TRUE(ReadRtf(sample, first));
        RtfDocument second;
        ASSERT_TRUE(ReadRtf(WriteRtf(first), second));
        EXPECT_EQ(DescribeRtf(second), DescribeRtf(first)) << sample;
        // Compares the documents directly because the description doesn't escape run text: a plain
        // run "a[b]c" and a plain "a" followed by a bold "c" both print as "[]a[b]c". The
        // description above is there for a readable failure message.
        EXPECT_TRUE(second == first) << sample;
    }
}
