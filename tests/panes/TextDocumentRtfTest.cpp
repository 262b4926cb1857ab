/*
 * Checks the way from RTF text to a QTextDocument and back. LoadRtfIntoDocument fills a document
 * whose blocks and character formats are then inspected, and SaveDocumentAsRtf writes one that is
 * loaded again and compared. One test reads a fixed sample, one makes a round trip with awkward
 * characters, and one feeds text that is not RTF.
 */
#include "panes/TextDocumentRtf.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

// A cursor reports the format of the character before it, so it is set one further. QTextCursor
// wants a non-const document, but nothing is changed through it.
QTextCharFormat FormatAt(const QTextDocument& document, int position)
{
    QTextCursor cursor(const_cast<QTextDocument*>(&document));
    cursor.setPosition(position + 1);
    return cursor.charFormat();
}

// A hex escape ends by itself, so the blank after it is text, while the first blank after a
// control word only ends that word. That is why two blanks follow \b0 and why "red" starts at
// position 8.
const char* kSample =
    "{\\rtf1\\ansi\\ansicpg932\\deff0{\\fonttbl{\\f0\\fnil\\fcharset128 \\'82\\'6c\\'82\\'72;}}"
    "{\\colortbl ;\\red255\\green0\\blue0;\\red255\\green255\\blue0;}"
    "\\viewkind4\\uc1\\pard\\f0\\fs18\\'93\\'fa\\'96\\'7b \\b bold\\b0  \\cf1 red\\cf0\\par\r\n"
    "\\li360\\fi-180\\highlight2 mark\\highlight0  \\i\\ul\\strike x\\u12354?\\line y\\par\r\n}";

} // namespace

TEST(TextDocumentRtf, ReadsTextFormatsAndIndentsIntoTheDocument)
{
    QTextDocument document;
    ASSERT_TRUE(LoadRtfIntoDocument(kSample, document));
    ASSERT_EQ(document.blockCount(), 2);
    EXPECT_EQ(document.firstBlock().text(), QStringLiteral("日本 bold red"));
    EXPECT_EQ(document.lastBlock().text(), QString::fromUtf16(u"mark x\u3042\u2028y"));

    EXPECT_EQ(FormatAt(document, 0).fontWeight(), QFont::Normal);
    EXPECT_EQ(FormatAt(document, 3).fontWeight(), QFont::Bold);
    EXPECT_FALSE(FormatAt(document, 0).hasProperty(QTextFormat::ForegroundBrush));
    EXPECT_EQ(FormatAt(document, 8).foreground().color(), QColor(255, 0, 0));

    const int second = document.lastBlock().position();
    EXPECT_EQ(FormatAt(document, second).background().color(), QColor(255, 255, 0));
    const QTextCharFormat last = FormatAt(document, second + 5);
    EXPECT_TRUE(last.fontItalic());
    EXPECT_TRUE(last.fontUnderline());
    EXPECT_TRUE(last.fontStrikeOut());
    EXPECT_FALSE(last.hasProperty(QTextFormat::BackgroundBrush));
    // Fifteen twips make one pixel: 360 gives 24 and -180 gives -12.
    EXPECT_DOUBLE_EQ(document.lastBlock().blockFormat().leftMargin(), 24.0);
    EXPECT_DOUBLE_EQ(document.lastBlock().blockFormat().textIndent(), -12.0);
    EXPECT_DOUBLE_EQ(document.firstBlock().blockFormat().leftMargin(), 0.0);
}

TEST(TextDocumentRtf, DocumentsWrittenAsRtfReadBackTheSame)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextCharFormat plain;
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat colored;
    colored.setForeground(QColor(0, 176, 0));
    colored.setBackground(QColor(255, 255, 0));
    colored.setFontUnderline(true);
    // Braces and the backslash are RTF syntax and must be escaped on writing. The emoji further
    // down lies outside the 16-bit range and takes two UTF-16 units.
    cursor.insertText(QStringLiteral("予定 {表} \\ "), plain);
    cursor.insertText(QStringLiteral("太字"), bold);
    cursor.insertText(QString::fromUtf16(u"\U0001F600\t"), colored);
    QTextBlockFormat indented;
    indented.setLeftMargin(48);
    cursor.insertBlock(indented);
    cursor.insertText(QStringLiteral("second"), plain);
    // The explicit empty format ends the indent, as a bare insertBlock() would carry it on. This
    // empty last block must survive too, hence three blocks after reading.
    cursor.insertBlock(QTextBlockFormat());

    const std::string rtf = SaveDocumentAsRtf(document);
    // Non-ASCII text has to be written as escapes, so the output holds 7-bit characters only.
    for (char c : rtf)
        ASSERT_LT(static_cast<unsigned char>(c), 0x80);
    EXPECT_NE(rtf.find("\\li720"), std::string::npos);

    QTextDocument read;
    ASSERT_TRUE(LoadRtfIntoDocument(rtf, read));
    EXPECT_EQ(read.toRawText(), document.toRawText());
    EXPECT_TRUE(RtfFromTextDocument(read) == RtfFromTextDocument(document));
    EXPECT_EQ(SaveDocumentAsRtf(read), rtf);
    EXPECT_EQ(read.blockCount(), 3);
}

// A failed load still discards the old content, so a caller cannot count on the previous text
// after a false result.
TEST(TextDocumentRtf, TextThatIsNotRtfLeavesTheDocumentEmpty)
{
    QTextDocument document;
    document.setPlainText(QStringLiteral("old"));
    EXPECT_FALSE(LoadRtfIntoDocument("plain words", document));
    EXPECT_TRUE(document.isEmpty());
}
