/*
 * Tests the CSV helpers: text goes through ParseCsvText into a CsvTable, whose columns are found
 * by heading with FindCsvColumn and whose fields are read with GetCsvField. Odd input still yields
 * a table, with flags for an open quote and for dropped fields or rows, while empty text fails.
 * The opposite direction, QuoteCsvField, is checked by parsing its result again. ParseCsvPriority
 * stands apart and maps a word to a number.
 */
#include "document/CsvFormat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::vector<std::wstring>>;

// For text that must parse. Success is expected even where a quote stays open or rows are dropped,
// so callers check those flags themselves.
CsvTable Parse(std::wstring_view text)
{
    CsvTable table;
    EXPECT_TRUE(ParseCsvText(table, text));
    return table;
}

} // namespace

TEST(CsvFormat, ParsesFieldsQuotesAndLineEnds)
{
    struct Case {
        const char* what;
        std::wstring text;
        Rows rows;
        bool openQuote;
    };
    // A quote switches the quoted state wherever it stands: in ab"c,d"e,f the first comma falls
    // between the two quotes and stays, giving abc,de and f. A comma before a line end opens one
    // more, empty field, but at the end of the text that empty field is dropped, so a last line of
    // c, gives just c.
    const Case cases[] = {
        {"export line with trailing commas", L"\"a\",\"b\",\n\"c\",\"d\",\n",
         {{L"a", L"b", L""}, {L"c", L"d", L""}}, false},
        {"CR LF line ends drop the CR", L"a,b\r\nc,d\r\n", {{L"a", L"b"}, {L"c", L"d"}}, false},
        {"doubled quote inside quotes is one quote", L"\"say \"\"hi\"\"\",x\n", {{L"say \"hi\"", L"x"}}, false},
        {"comma and line breaks inside quotes stay", L"\"a,b\r\nc\nd\",e\n", {{L"a,b\r\nc\nd", L"e"}}, false},
        {"two quotes outside quotes give an empty text", L"\"\",x\n", {{L"", L"x"}}, false},
        {"quote in the middle of a bare field toggles", L"ab\"c,d\"e,f\n", {{L"abc,de", L"f"}}, false},
        {"BOM skipped", L"\xFEFF名称,x\n", {{L"名称", L"x"}}, false},
        {"last line without LF keeps a non-empty last field", L"a,b\nc,d", {{L"a", L"b"}, {L"c", L"d"}}, false},
        {"last line without LF drops an empty last field", L"a,b\nc,", {{L"a", L"b"}, {L"c"}}, false},
        {"empty line is a row with one empty field", L"a\n\nb\n", {{L"a"}, {L""}, {L"b"}}, false},
        {"unbalanced quote swallows the rest and is reported", L"a,\"b\nc,d\n", {{L"a", L"b\nc,d\n"}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CsvTable table = Parse(c.text);
        EXPECT_EQ(table.rows, c.rows);
        EXPECT_EQ(table.open_quote, c.openQuote);
        EXPECT_FALSE(table.fields_dropped);
        EXPECT_FALSE(table.rows_dropped);
    }
}

TEST(CsvFormat, EmptyTextFails)
{
    CsvTable table;
    EXPECT_FALSE(ParseCsvText(table, L""));
    EXPECT_TRUE(table.rows.empty());
}

TEST(CsvFormat, RowTakesAtMost256Fields)
{
    std::wstring line;
    // Makes f0 to f299 and an empty field after the last comma. The first 256 are kept, and the
    // excess must not spill into the next row.
    for (int i = 0; i < 300; ++i)
        line += L"f" + std::to_wstring(i) + L",";
    line += L"\nnext\n";
    CsvTable table = Parse(line);
    ASSERT_EQ(table.rows.size(), 2u);
    ASSERT_EQ(table.rows[0].size(), CsvTable::kMaxFields);
    EXPECT_EQ(table.rows[0].back(), L"f255");
    EXPECT_EQ(table.rows[1], std::vector<std::wstring>{L"next"});
    EXPECT_TRUE(table.fields_dropped);
    EXPECT_FALSE(table.rows_dropped);
}

TEST(CsvFormat, TableTakesAtMost65536Rows)
{
    // Exactly the limit: every row complete, nothing dropped.
    std::wstring text;
    for (size_t i = 0; i < CsvTable::kMaxRows; ++i)
        text += L"r" + std::to_wstring(i) + L"\n";
    // The last line end finishes row 65,536 with no text after it, which must not count as a
    // dropped row.
    CsvTable full = Parse(text);
    ASSERT_EQ(full.rows.size(), CsvTable::kMaxRows);
    EXPECT_EQ(full.rows.back(), std::vector<std::wstring>{L"r65535"});
    EXPECT_FALSE(full.rows_dropped);

    // Two fields per row and one row more: the 65,536th row keeps only its
    // first field, the next row is gone, and the row index stayed.
    text.clear();
    for (size_t i = 0; i <= CsvTable::kMaxRows; ++i)
        text += L"r" + std::to_wstring(i) + L",x\n";
    CsvTable over = Parse(text);
    ASSERT_EQ(over.rows.size(), CsvTable::kMaxRows);
    EXPECT_EQ(over.rows[CsvTable::kMaxRows - 2], (std::vector<std::wstring>{L"r65534", L"x"}));
    EXPECT_EQ(over.rows.back(), std::vector<std::wstring>{L"r65535"});
    EXPECT_EQ(over.row, CsvTable::kMaxRows - 1);
    EXPECT_TRUE(over.rows_dropped);
}

TEST(CsvFormat, FindColumnTakesTheFirstEqualHeading)
{
    CsvTable table = Parse(L"名称,フォルダ,名称, 名称\nA,B,C,D\n");
    EXPECT_EQ(FindCsvColumn(table, L"名称"), 0);
    EXPECT_EQ(FindCsvColumn(table, L"フォルダ"), 1);
    EXPECT_EQ(FindCsvColumn(table, L"コメント"), -1);
    EXPECT_EQ(FindCsvColumn(table, L"A"), -1) << "only row 0 holds headings";
    // A table without rows has no headings to search and gives -1, like a missing heading.
    EXPECT_EQ(FindCsvColumn(CsvTable{}, L"名称"), -1);
}

TEST(CsvFormat, FieldOutsideTheTableIsEmpty)
{
    CsvTable table = Parse(L"a,b\nc\n");
    struct Case {
        int row;
        int column;
        const wchar_t* expected;
    };
    // Row 1 has one field although row 0 has two, so 1,1 lies past its end. Negative numbers are
    // accepted, so the -1 of FindCsvColumn can be passed on as a column and reads as empty.
    const Case cases[] = {{0, 1, L"b"}, {1, 0, L"c"}, {1, 1, L""}, {2, 0, L""}, {-1, 0, L""}, {0, -1, L""}};
    for (const Case& c : cases)
        EXPECT_EQ(GetCsvField(table, c.row, c.column), c.expected) << c.row << "," << c.column;
}

TEST(CsvFormat, QuoteDoublesQuotesAndEncloses)
{
    struct Case {
        std::wstring text;
        std::wstring quoted;
    };
    // In the third case three quotes become six and two enclosing ones are added, so 6 characters
    // grow to 11. Line breaks and commas stay as they are.
    const Case cases[] = {
        {L"", L"\"\""},
        {L"plain", L"\"plain\""},
        {L"a\"b\"\"c", L"\"a\"\"b\"\"\"\"c\""},
        {L"line1\nline2,x", L"\"line1\nline2,x\""},
    };
    for (const Case& c : cases) {
        // QuoteCsvField changes its argument in place, so a copy keeps the original for the
        // comparison.
        std::wstring text = c.text;
        QuoteCsvField(text);
        EXPECT_EQ(text, c.quoted);
        // The parser reads the quoted text back as the original.
        CsvTable table = Parse(text + L"\n");
        EXPECT_EQ(GetCsvField(table, 0, 0), c.text);
    }
}

TEST(CsvFormat, PriorityWords)
{
    struct Case {
        std::wstring text;
        TaskPriority priority;
    };
    // The match is exact: lower case, a full-width letter or a leading space is not recognised.
    // Unknown words give 0, the same value as B, so the result alone does not tell them apart.
    const Case cases[] = {{L"B", 0}, {L"A", 1}, {L"緊急", 2}, {L"C", -1}, {L"D", -2},
                          {L"a", 0}, {L"Ａ", 0}, {L" A", 0}, {L"", 0}, {L"S", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(ParseCsvPriority(c.text), c.priority) << c.text;
}
