/*
 * Pins the helpers of the spreadsheet export one by one: XML escaping, sheet names, state and
 * priority words, month lengths and the workbook head that an export starts from. They are called
 * directly, without a document or a host. EscapeXmlText and MakeSheetName rewrite the string they
 * are given, so the table loops work on a copy of each input. LoadExcelTemplate appends to a
 * buffer and reports success by its return value.
 */
#include "document/ExcelExport.h"

#include "foundation/io/Buffer.h"
#include "foundation/text/Unicode.h"

#include <gtest/gtest.h>

#include <string>

// The ampersand has to be replaced before the other characters; otherwise the one in a fresh
// "&lt;" would be escaped again. Only a CR directly before an LF belongs to the line break: in
// "a\r\r\nb" the second CR goes with the LF into "&#10;" and the first stays. In the control
// character case the literals are split because b, c and d are hex digits and would be read as
// part of the \x escape before them.
TEST(ExcelExport, EscapeXmlTextReplacesInOrderAndDropsWhatXmlForbids)
{
    struct Case {
        const wchar_t* name;
        // A std::wstring and not a pointer, because the NUL case needs its explicit length of 3 to
        // carry the zero in the middle.
        std::wstring in;
        std::wstring out;
    } cases[] = {
        {L"ampersand first", L"a&b", L"a&amp;b"},
        {L"an escape already there is escaped again", L"&lt;", L"&amp;lt;"},
        {L"CR LF and LF become one line feed each", L"a\r\nb\nc", L"a&#10;b&#10;c"},
        {L"a lone CR stays", L"a\rb", L"a\rb"},
        {L"CR CR LF keeps the first CR", L"a\r\r\nb", L"a\r&#10;b"},
        {L"angle brackets and quotes", L"<\"x\">", L"&lt;&quot;x&quot;&gt;"},
        {L"apostrophe and tab stay", L"it's\tok", L"it's\tok"},
        {L"control characters dropped", std::wstring(L"a\x01" L"b\x1F" L"c\x7F" L"d"), L"ab" L"c\x7F" L"d"},
        {L"NUL dropped", std::wstring(L"a\0b", 3), L"ab"},
        {L"lone surrogates dropped", std::wstring(L"x") + wchar_t(0xD800) + L"y" + wchar_t(0xDFFF), L"xy"},
        {L"non-characters U+FFFE and U+FFFF dropped", std::wstring(L"x") + wchar_t(0xFFFE) + wchar_t(0xFFFF), L"x"},
        {L"characters beyond the basic plane stay", L"\U0001F600", L"\U0001F600"},
        {L"Japanese stays", L"設計＆試験", L"設計＆試験"},
        {L"empty", L"", L""},
    };
    for (const Case& c : cases) {
        std::wstring text = c.in;
        EscapeXmlText(text);
        EXPECT_EQ(text, c.out) << c.name;
    }
}

// The limit is 31 UTF-16 units. In pairAtCut the last character takes units 31 and 32, so it is
// dropped whole and 30 letters remain. Where wchar_t has 32 bits that string is only 31 elements
// long, so counting elements would wrongly keep it.
TEST(ExcelExport, MakeSheetNameReplacesCutsAndEscapes)
{
    const std::wstring forty(40, L'x');
    // 30 letters and a character outside the basic plane: 32 UTF-16 units.
    const std::wstring pairAtCut = std::wstring(30, L'y') + L"\U0001F600";
    struct Case {
        const wchar_t* name;
        std::wstring in;
        std::wstring out;
    } cases[] = {
        {L"brackets and slash", L"[a]/b", L"_a__b"},
        {L"every half-width character", L"/:\\?*[]", L"_______"},
        {L"every full-width character", L"／：￥？＊［］", L"_______"},
        {L"40 characters cut to 31", forty, forty.substr(0, 31)},
        {L"a pair is not split at the cut", pairAtCut, std::wstring(30, L'y')},
        {L"empty becomes noname", L"", L"noname"},
        {L"escaped after the cut", std::wstring(31, L'&'), [] {
             // 31 ampersands just fit the limit and then grow to 31 * 5 = 155 characters. Cutting
             // after the escaping would leave six whole "&amp;" and a stray "&", which is not
             // valid XML.
             std::wstring s;
             for (int i = 0; i < 31; ++i)
                 s += L"&amp;";
             return s;
         }()},
        {L"plain name unchanged", L"計画", L"計画"},
    };
    for (const Case& c : cases) {
        std::wstring text = c.in;
        MakeSheetName(text);
        EXPECT_EQ(text, c.out) << c.name;
    }
}

TEST(ExcelExport, StateWordsLeaveWaitingAndUnplannedEmpty)
{
    // Indexed by the state number: 1, 2 and 4 share one word, while 0, 6, 7 and 8 have none.
    const std::wstring expected[] = {L"", L"遅延", L"遅延", L"進行", L"遅延", L"予定",
                                     L"", L"", L"", L"中止", L"完了"};
    for (int state = 0; state <= 10; ++state)
        EXPECT_EQ(GetExportStateWord(state), expected[state]) << state;
    // Numbers on either side of the table give an empty text. Wrapping the result in std::wstring
    // makes sure that texts are compared, not addresses.
    EXPECT_EQ(std::wstring(GetExportStateWord(11)), L"");
    EXPECT_EQ(std::wstring(GetExportStateWord(-1)), L"");
}

TEST(ExcelExport, PriorityTexts)
{
    // Priorities run from -2 to 2; a value outside, such as 3 or -3, gets the same text as 0.
    struct Case {
        TaskPriority priority;
        const wchar_t* text;
    } cases[] = {{2, L"緊急"}, {1, L"A"}, {0, L"B"}, {-1, L"C"}, {-2, L"D"}, {3, L"B"}, {-3, L"B"}};
    for (const Case& c : cases)
        EXPECT_EQ(FormatExportPriority(c.priority), c.text) << c.priority;
}

TEST(ExcelExport, DaysInMonthOfTheFirstDay)
{
    // The February rows cover the century rule: 1900 is divisible by 100 but not by 400 and has 28
    // days, 2000 has 29. The December rows need a month whose successor lies in the next year.
    struct Case {
        int year, month, days;
    } cases[] = {{2024, 1, 31}, {2024, 2, 29}, {2023, 2, 28}, {1900, 2, 28}, {2000, 2, 29},
                 {2024, 4, 30}, {2024, 12, 31}, {1899, 12, 31}};
    for (const Case& c : cases)
        EXPECT_EQ(DaysInMonth(DateValue::FromDate(c.year, c.month, 1)), c.days) << c.year << "-" << c.month;
    EXPECT_EQ(DaysInMonth(DateValue::Null()), 0);
}

TEST(ExcelExport, TemplateIsTheWorkbookHeadWithItsStyles)
{
    vt::buffer out;
    ASSERT_TRUE(LoadExcelTemplate(out));
    // Guards the two byte reads below. FF FE is the byte order mark of little-endian UTF-16, and
    // it is skipped before the rest is decoded.
    ASSERT_GE(out.size(), 2u);
    EXPECT_EQ(out.data()[0], 0xFF);
    EXPECT_EQ(out.data()[1], 0xFE);
    const std::wstring text = WideFromUtf16LE(out.data() + 2, out.size() - 2);
    EXPECT_EQ(text.rfind(L"<?xml version=\"1.0\" encoding=\"utf-16\"?>\r\n", 0), 0u);
    EXPECT_NE(text.find(L"<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\""), std::wstring::npos);
    EXPECT_NE(text.find(L"xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\""), std::wstring::npos);
    EXPECT_NE(text.find(L"xmlns:x=\"urn:schemas-microsoft-com:office:excel\""), std::wstring::npos);
    EXPECT_NE(text.find(L"xmlns:html=\"http://www.w3.org/TR/REC-html40\""), std::wstring::npos);
    EXPECT_EQ(text.find(L"</Workbook>"), std::wstring::npos) << "the workbook stays open";
    EXPECT_TRUE(text.ends_with(L" </Styles>\r\n\r\n"));
    size_t styles = 0;
    // The space after "<Style" keeps the enclosing "<Styles>" element out of the count.
    for (size_t at = text.find(L"<Style "); at != std::wstring::npos; at = text.find(L"<Style ", at + 1))
        ++styles;
    EXPECT_EQ(styles, 46u);
    // Every style a day cell can name: three colour families, seven bit sets.
    for (const wchar_t* family : {L"00", L"01", L"10"})
        for (int bits = 1; bits < 8; ++bits) {
            // The id is the family followed by the three bits, highest first: family 01 with bits
            // 5 gives "s01101". Bits 0 is left out of the check. These 21 ids and the 7 below are
            // looked up by name; the other styles are held by the count alone.
            const std::wstring id = std::wstring(L"ss:ID=\"s") + family + std::to_wstring(bits >> 2) +
                                    std::to_wstring((bits >> 1) & 1) + std::to_wstring(bits & 1) + L"\"";
            EXPECT_NE(text.find(id), std::wstring::npos) << std::string(id.begin(), id.end());
        }
    for (const wchar_t* id : {L"Default", L"sDay0", L"sDay1", L"sWeek0", L"sWeek1", L"sShortDate", L"sPercent"})
        EXPECT_NE(text.find(std::wstring(L"ss:ID=\"") + id + L"\""), std::wstring::npos);
}

TEST(ExcelExport, TemplateIsAppendedAfterWhatTheBufferHolds)
{
    // Two bytes are already there, so the byte order mark lands at index 2. A caller that wants a
    // readable workbook must therefore pass an empty buffer.
    vt::buffer out;
    out.write("ab", 2);
    ASSERT_TRUE(LoadExcelTemplate(out));
    EXPECT_EQ(out.data()[0], 'a');
    EXPECT_EQ(out.data()[2], 0xFF);
}
