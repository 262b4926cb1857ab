/*
 * Drives a real CRichEditCtrl2 through keys, mouse clicks, context menus and direct RunCommand
 * calls, then reads back its text, formats, link ranges and the clipboard. The constructor
 * argument decides whether formatting is offered: with true the control takes bold, colours and
 * indents, with false it edits plain text. Links appear only after MarkLinks has run over the
 * text, so the tests call it again after each edit they want reflected. The clipboard is shared by
 * the whole application and is therefore reset before each test.
 */
#include "panes/RichEditCtrl2.h"

#include "tests/support/TestSupport.h"
#include "foundation/base/Clock.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

namespace {

// SetUp puts a known text on the clipboard, so a test can tell a control that copied nothing from
// one that did. The helpers are static and take the control as an argument, because the tests
// differ in how they construct it and some use two.
class RichEditCtrl2Test : public ::testing::Test {
protected:
    void SetUp() override { QGuiApplication::clipboard()->setText(QStringLiteral("clip")); }

    // A shown control with the keyboard focus.
    static void Show(CRichEditCtrl2& edit)
    {
        edit.resize(420, 200);
        edit.show();
        QApplication::setActiveWindow(&edit);
        edit.setFocus();
    }

    // Moves the anchor to start and the caret to end. textCursor() returns a copy, so the
    // selection takes effect only when it is set back on the control. Equal values just place the
    // caret.
    static void Select(CRichEditCtrl2& edit, int start, int end)
    {
        QTextCursor cursor = edit.textCursor();
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        edit.setTextCursor(cursor);
    }

    // QTextCursor::charFormat answers for the character before the cursor, hence the step of one:
    // for the character at 0 the cursor stands at 1.
    static QTextCharFormat FormatAt(CRichEditCtrl2& edit, int position)
    {
        QTextCursor cursor(edit.document());
        cursor.setPosition(position + 1);
        return cursor.charFormat();
    }

    static QString Clipboard() { return QGuiApplication::clipboard()->text(); }

    // The point in the viewport over the character at `position`.
    static QPoint PointOf(CRichEditCtrl2& edit, int position)
    {
        QTextCursor cursor(edit.document());
        cursor.setPosition(position);
        // cursorRect is a narrow strip at the left edge of the character, so a few pixels to the
        // right lands on the character itself and not on its border with the one before.
        const QRect rect = edit.cursorRect(cursor);
        return QPoint(rect.left() + 3, rect.center().y());
    }

    // Opens the context menu and triggers the item whose command is `id`
    // (0: none); answers the menu's items as "id:enabled[:checked]" texts.
    static std::vector<QString> RunMenu(CRichEditCtrl2& edit, int id)
    {
        std::vector<QString> items;
        // Takes the place of showing the menu, which would otherwise wait for a user. The command
        // id of an item is read from its action's data.
        edit.run_menu = [&](QMenu& menu, const QPoint&) {
            for (QAction* action : menu.actions()) {
                if (action->isSeparator()) {
                    items.push_back(QStringLiteral("-"));
                    continue;
                }
                QString item = action->text() + QLatin1Char(':') + (action->isEnabled() ? u'1' : u'0');
                if (action->isCheckable())
                    item += QLatin1Char(':') + QString(action->isChecked() ? u'1' : u'0');
                items.push_back(item);
                // The item's text is recorded before the command runs, so the returned list shows
                // the states the menu opened with, even when the command changes them.
                if (id != 0 && action->data().toInt() == id)
                    action->trigger();
            }
        };
        // sendEvent delivers the event before it returns, so the items are complete when they are
        // handed back.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), edit.viewport()->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(edit.viewport(), &event);
        return items;
    }
};

} // namespace

// Each CR LF becomes one paragraph break in the document, so the address starts at 6 (one letter,
// one break, four characters of "see ") and ends at 24, before the blank. Copying has to turn the
// breaks into CR LF again for the clipboard to match the original text.
TEST_F(RichEditCtrl2Test, MarksAddressesUpToTheirEndAndCopiesWithCrLf)
{
    CRichEditCtrl2 edit;
    edit.setPlainText(QStringLiteral("a\r\nsee http://x.example/p two words\r\nnext"));
    edit.MarkLinks(-1);
    const std::vector<std::pair<int, int>> links = edit.GetLinkRanges();
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(edit.GetTextRange(links[0].first, links[0].second), QStringLiteral("http://x.example/p"));

    edit.selectAll();
    edit.RunCommand(ID_REDIT_COPY);
    EXPECT_EQ(Clipboard(), QStringLiteral("a\r\nsee http://x.example/p two words\r\nnext"));
}

// Each line takes nine characters, eight of address and the line break. The limit of 64 is counted
// for each kind apart: the 65th address, at 576, is passed over, yet the task link at 585 is still
// marked. That gives 64 + 1 = 65 ranges.
TEST_F(RichEditCtrl2Test, MarkingAddsUpToSixtyFourLinksPerKindAndNeverRemoves)
{
    CRichEditCtrl2 edit;
    edit.link_kinds.enabled[kLinkKindTask] = true;
    edit.link_kinds.prefix[kLinkKindTask] = L"#";
    QString text;
    for (int i = 0; i < 65; ++i)
        text += QStringLiteral("http://x\n");
    text += QStringLiteral("#task");
    edit.setPlainText(text);
    edit.MarkLinks(-1);
    // A second run over an unchanged text finds the same 64 addresses and must not go on to the
    // 65th.
    edit.MarkLinks(-1);
    EXPECT_EQ(edit.GetLinkRanges().size(), 65u);
    EXPECT_EQ(edit.GetLinkRanges()[63].first, 63 * 9);
    EXPECT_EQ(edit.GetLinkRanges()[64].first, 65 * 9);

    // Breaking a link's prefix leaves its mark, and the 65th line now gets
    // one; with marking off nothing new is marked.
    QTextCursor cursor(edit.document());
    cursor.setPosition(1);
    cursor.insertText(QStringLiteral("X"));
    // With the first line broken, 64 intact addresses remain, so the limit now reaches as far as
    // the last of them. The old mark stays and has grown over the inserted letter, from 8 to 9
    // characters, which makes 65 + 1 = 66 ranges.
    edit.MarkLinks(-1);
    EXPECT_EQ(edit.GetLinkRanges().size(), 66u);
    EXPECT_EQ(edit.GetLinkRanges().front(), std::make_pair(0, 9));
    edit.link_marking = false;
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral("\nhttps://new"));
    edit.MarkLinks(-1);
    EXPECT_EQ(edit.GetLinkRanges().size(), 66u);
}

// The first line and its break take positions 0 to 10, so the links are 11 to 19 and 20 to 29. Of
// the five clicks, 22 and 13 are left clicks on a link and are reported in that order. The clicks
// at 2 and 32 hit plain text, and the one at 12 uses the right button.
TEST_F(RichEditCtrl2Test, ALeftClickOnALinkReportsTheWholeRange)
{
    CRichEditCtrl2 edit;
    Show(edit);
    edit.setPlainText(QStringLiteral("plain line\nhttp://a https://b\nafter"));
    edit.MarkLinks(-1);
    std::vector<std::pair<int, int>> clicks;
    edit.on_link_click = [&](int start, int end) { clicks.emplace_back(start, end); };

    QTest::mouseClick(edit.viewport(), Qt::LeftButton, {}, PointOf(edit, 22));
    QTest::mouseClick(edit.viewport(), Qt::LeftButton, {}, PointOf(edit, 2));
    QTest::mouseClick(edit.viewport(), Qt::LeftButton, {}, PointOf(edit, 32));
    QTest::mouseClick(edit.viewport(), Qt::RightButton, {}, PointOf(edit, 12));
    QTest::mouseClick(edit.viewport(), Qt::LeftButton, {}, PointOf(edit, 13));
    // The two addresses of the line, apart at the blank, are two links.
    const std::vector<std::pair<int, int>> expected = {{20, 29}, {11, 19}};
    EXPECT_EQ(clicks, expected);
}

// The address is 18 characters long, and its range must stay 0 to 18 although text is added
// directly behind it and the marking runs again. Position 14 lies between "holiday" and ".htm", so
// the five characters inserted there move the end to 23.
TEST_F(RichEditCtrl2Test, TextTypedAfterAnAddressIsNoPartOfItsLink)
{
    CRichEditCtrl2 edit;
    Show(edit);
    edit.setPlainText(QStringLiteral("help://holiday.htm"));
    edit.MarkLinks(-1);
    edit.moveCursor(QTextCursor::End);
    // A blank from the keyboard, the words as the input method commits them.
    QTest::keyClick(&edit, Qt::Key_Space);
    edit.insertPlainText(QString::fromUtf16(u"をご覧ください"));
    edit.MarkLinks(-1);
    const std::vector<std::pair<int, int>> expected = {{0, 18}};
    EXPECT_EQ(edit.GetLinkRanges(), expected);
    // Text typed into the address itself stays part of it.
    QTextCursor inside(edit.document());
    inside.setPosition(14);
    inside.insertText(QStringLiteral("-2024"));
    edit.MarkLinks(-1);
    ASSERT_FALSE(edit.GetLinkRanges().empty());
    EXPECT_EQ(edit.GetLinkRanges().front(), std::make_pair(0, 23));
}

// The whole text is selected first, so that a paste or cut that got through would show. The
// clipboard still holding "clip" proves that the refused cut did not copy either. Only Ctrl+C
// changes it.
TEST_F(RichEditCtrl2Test, AReadOnlyControlOnlyCopies)
{
    CRichEditCtrl2 edit(true);
    Show(edit);
    edit.setPlainText(QStringLiteral("keep"));
    edit.setReadOnly(true);
    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(&edit, Qt::Key_Insert, Qt::ShiftModifier);
    QTest::keyClick(&edit, Qt::Key_X, Qt::ControlModifier);
    edit.RunCommand(ID_REDIT_TIMESTAMP);
    edit.RunCommand(ID_REDIT_BOLD);
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("keep"));
    EXPECT_EQ(Clipboard(), QStringLiteral("clip"));
    EXPECT_FALSE(edit.IsFormatted());
    QTest::keyClick(&edit, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Clipboard(), QStringLiteral("keep"));
}

// The clipboard offers the same word as HTML and as text, and only the text may arrive: the paste
// replaces "b" and leaves the new letters with normal weight and no colour. In the other
// direction, red text that is cut must reach the clipboard without an HTML form.
TEST_F(RichEditCtrl2Test, CutCopyAndPasteMoveOnlyPlainText)
{
    CRichEditCtrl2 edit(true);
    Show(edit);
    edit.setPlainText(QStringLiteral("abc"));
    auto* data = new QMimeData;
    data->setHtml(QStringLiteral("<b style=\"color:red\">bold</b>"));
    data->setText(QStringLiteral("bold"));
    // The clipboard takes ownership of the data, so the test does not delete it.
    QGuiApplication::clipboard()->setMimeData(data);
    Select(edit, 1, 2);
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("aboldc"));
    EXPECT_EQ(FormatAt(edit, 2).fontWeight(), QFont::Normal);
    EXPECT_FALSE(FormatAt(edit, 2).hasProperty(QTextFormat::ForegroundBrush));

    edit.selectAll();
    edit.RunCommand(ID_REDIT_RED);
    Select(edit, 0, 3);
    QTest::keyClick(&edit, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("ldc"));
    EXPECT_EQ(Clipboard(), QStringLiteral("abo"));
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasHtml());
}

// Zone and clock are both pinned because the stamp is written to the minute. The selected "X"
// gives way to it, and the full stop behind stays.
TEST_F(RichEditCtrl2Test, TheTimestampReplacesTheSelection)
{
    testsupport::ScopedTimeZone zone("UTC");
    ManualClock clock(1718269500000); // 2024-06-13 09:05 UTC
    ScopedClock scoped(clock);
    CRichEditCtrl2 edit;
    edit.setPlainText(QStringLiteral("at X."));
    Select(edit, 3, 4);
    edit.RunCommand(ID_REDIT_TIMESTAMP);
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("at 2024/06/13 09:05."));
}

// The stray colour and strikeout are merged in through a cursor of the test's own, past the
// commands, so IsFormatted stays false and clearing does nothing. Bold on "def" is the first real
// formatting: it strips the strays from "abc", outside the selection, before the control counts as
// formatted.
TEST_F(RichEditCtrl2Test, TheFirstFormattingResetsStrayFormatsOfTheWholeText)
{
    CRichEditCtrl2 edit(true);
    edit.setPlainText(QStringLiteral("abc def"));
    QTextCharFormat stray;
    stray.setForeground(QColor(255, 0, 0));
    stray.setFontStrikeOut(true);
    QTextCursor cursor(edit.document());
    cursor.setPosition(0);
    cursor.setPosition(3, QTextCursor::KeepAnchor);
    cursor.mergeCharFormat(stray);

    // Clearing a text that was never formatted leaves it alone.
    edit.selectAll();
    edit.RunCommand(ID_REDIT_CLEAR);
    EXPECT_EQ(FormatAt(edit, 0).foreground().color(), QColor(255, 0, 0));
    EXPECT_FALSE(edit.IsFormatted());

    Select(edit, 4, 7);
    edit.RunCommand(ID_REDIT_BOLD);
    EXPECT_TRUE(edit.IsFormatted());
    EXPECT_FALSE(FormatAt(edit, 0).hasProperty(QTextFormat::ForegroundBrush));
    EXPECT_FALSE(FormatAt(edit, 0).fontStrikeOut());
    EXPECT_EQ(FormatAt(edit, 0).fontWeight(), QFont::Normal);
    EXPECT_EQ(FormatAt(edit, 5).fontWeight(), QFont::Bold);
    EXPECT_EQ(edit.textCursor().selectionStart(), 4);

    // The reset belongs to the first formatting only. Later commands add to what is there, so the
    // yellow marker survives the green text colour until the clear command removes both marker and
    // bold.
    edit.RunCommand(ID_REDIT_MARKER_YELLOW);
    edit.RunCommand(ID_REDIT_GREEN);
    EXPECT_EQ(FormatAt(edit, 5).background().color(), QColor(255, 255, 0));
    EXPECT_EQ(FormatAt(edit, 5).foreground().color(), QColor(0, 176, 0));
    edit.RunCommand(ID_REDIT_CLEAR);
    EXPECT_FALSE(FormatAt(edit, 5).hasProperty(QTextFormat::BackgroundBrush));
    EXPECT_EQ(FormatAt(edit, 5).fontWeight(), QFont::Normal);
}

// A plain control must swallow Ctrl+Left and Ctrl+Right, which in a QTextEdit would move the caret
// by a word: it stays at 4 and no margin appears. In a formatted control the same keys indent by
// 360 twips a press, so two presses write \li720.
TEST_F(RichEditCtrl2Test, IndentKeysMoveTheParagraphOnlyWhereFormattingIsAllowed)
{
    CRichEditCtrl2 name(false);
    Show(name);
    name.setPlainText(QStringLiteral("task name"));
    Select(name, 4, 4);
    QTest::keyClick(&name, Qt::Key_Left, Qt::ControlModifier);
    QTest::keyClick(&name, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(name.textCursor().position(), 4);
    EXPECT_EQ(name.document()->firstBlock().blockFormat().leftMargin(), 0.0);
    EXPECT_FALSE(name.IsFormatted());

    CRichEditCtrl2 comment(true);
    Show(comment);
    comment.setPlainText(QStringLiteral("one\ntwo\nthree"));
    // The selection from 1 to 5 starts inside "one" and ends inside "two". Both paragraphs move as
    // a whole, and "three" is left out.
    Select(comment, 1, 5);
    QTest::keyClick(&comment, Qt::Key_Right, Qt::ControlModifier);
    QTest::keyClick(&comment, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_TRUE(comment.IsFormatted());
    const std::string rtf = comment.GetRtf();
    EXPECT_NE(rtf.find("\\pard\\li720 one\\par"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("\\pard\\li720 two\\par"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("\\pard three\\par"), std::string::npos) << rtf;
    // One press more than the indent has steps, so the margin has to stop at zero.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(&comment, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(comment.document()->firstBlock().blockFormat().leftMargin(), 0.0);
}

// The two escaped bytes form one Japanese character, so the loaded text has three characters and
// is selected from 0 to 3. The closing \par adds no empty paragraph. Writing uses the character's
// decimal code instead of bytes, 26085 for U+65E5, and what was written must load and save to the
// same string.
TEST_F(RichEditCtrl2Test, RtfLoadsSelectedAndWritesBack)
{
    CRichEditCtrl2 edit(true);
    const char* rtf = "{\\rtf1{\\colortbl ;\\red255\\green0\\blue0;}\\pard\\li360\\'93\\'fa\\b x\\cf1 y\\par}";
    ASSERT_TRUE(edit.SetRtf(rtf));
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("日xy"));
    EXPECT_EQ(edit.textCursor().selectionStart(), 0);
    EXPECT_EQ(edit.textCursor().selectionEnd(), 3);
    EXPECT_EQ(FormatAt(edit, 2).foreground().color(), QColor(255, 0, 0));

    CRichEditCtrl2 other(true);
    ASSERT_TRUE(other.SetRtf(edit.GetRtf()));
    EXPECT_EQ(other.GetRtf(), edit.GetRtf());
    EXPECT_NE(edit.GetRtf().find("\\li360 \\u26085?\\b x\\cf1 y"), std::string::npos) << edit.GetRtf();
}

// A read-only control still lists the formatting commands but disables them. Wrap and copy stay
// enabled, copy even without a selection. A control without formatting offers three items, and
// their texts carry no shortcut.
TEST_F(RichEditCtrl2Test, ContextMenusOfferTheirCommandsAndGreyWhatCannotRun)
{
    CRichEditCtrl2 comment(true);
    comment.setPlainText(QStringLiteral("text"));
    comment.setReadOnly(true);
    const std::vector<QString> full = RunMenu(comment, 0);
    const std::vector<QString> expected = {
        QStringLiteral("マーカー:0"),      QStringLiteral("太字:0"),
        QStringLiteral("文字色 赤:0"),     QStringLiteral("文字色 青:0"),
        QStringLiteral("文字色 緑:0"),     QStringLiteral("インデント\tCtrl+→:0"),
        QStringLiteral("アウトデント\tCtrl+←:0"), QStringLiteral("書式クリア:0"),
        QStringLiteral("日付を貼付:0"),    QStringLiteral("右端で折返し:1:1"),
        QStringLiteral("-"),               QStringLiteral("切り取り\tCtrl+X:0"),
        QStringLiteral("コピー\tCtrl+C:1"), QStringLiteral("貼り付け\tCtrl+V:0")};
    EXPECT_EQ(full, expected);

    // Triggering the checked wrap item switches wrapping off. The horizontal bar is then always
    // shown, and the item, tenth in the list, comes back unchecked.
    RunMenu(comment, ID_REDIT_TARGET_DEVICE);
    EXPECT_FALSE(comment.IsWordWrap());
    EXPECT_EQ(comment.lineWrapMode(), QTextEdit::NoWrap);
    EXPECT_EQ(comment.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(RunMenu(comment, 0)[9], QStringLiteral("右端で折返し:1:0"));

    CRichEditCtrl2 name(false);
    name.setPlainText(QStringLiteral("name"));
    name.selectAll();
    const std::vector<QString> plain = RunMenu(name, ID_REDIT_CUT);
    EXPECT_EQ(plain, (std::vector<QString>{QStringLiteral("切り取り:1"), QStringLiteral("コピー:1"),
                                           QStringLiteral("貼り付け:1")}));
    EXPECT_EQ(name.toPlainText(), QString());
    EXPECT_EQ(Clipboard(), QStringLiteral("name"));
}
