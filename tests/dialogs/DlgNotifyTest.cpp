// The notice window: its body from rich or plain text with links, the links
// it follows (parsed web addresses and pages inside the help folder only),
// and the first three seconds in which nothing closes it.
#include "dialogs/DlgNotify.h"

#include "foundation/base/Clock.h"
#include "panes/CommentLinks.h"
#include "panes/RichEditCtrl2.h"
#include "tests/support/TestSupport.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Records what the window asks to open.
class RecordingLinks : public CommentLinkHost {
public:
    // Returns true as if the address had been opened, so the tests see the request without
    // starting a browser.
    bool OpenUrl(const QUrl& url) override
    {
        urls.push_back(url.toString());
        return true;
    }
    bool OpenHelpPage(const QUrl& page) override
    {
        pages.push_back(page);
        return true;
    }
    QStringList urls;
    QList<QUrl> pages;
};

class DlgNotifyTest : public ::testing::Test {
protected:
    DlgNotifyTest() : clock_(0), scoped_(clock_)
    {
        clock_.SetTick(0xFFFFF000u); // the window opens just before the tick wraps
        // The page must exist in the help folder so that a help link has a valid target there.
        testsupport::WriteFile(help_.file("howto_netsync.htm"), "<html></html>");
        dialog_.SetHelpFolder(help_.Wide());
        dialog_.SetLinkHost(&links_);
    }
    // Events are processed after show() so that the window has settled before a test clicks it or
    // reads its body. The closing test also calls this to bring a closed window back.
    void Open()
    {
        dialog_.show();
        QCoreApplication::processEvents();
    }
    // The link that starts with `prefix` (or, when `whole`, is exactly it),
    // followed as a click would.
    void Click(const QString& prefix, bool whole = false)
    {
        const QString text = dialog_.Body()->toPlainText();
        // Each range gives a start and an exclusive end in the body's plain text, so end - start
        // is the link's length. The first link that matches is followed and the search ends there.
        for (const auto& [start, end] : dialog_.Body()->GetLinkRanges())
            if (whole ? text.mid(start, end - start) == prefix : text.mid(start, end - start).startsWith(prefix)) {
                dialog_.FollowLink(start, end);
                return;
            }
        // Records a failure without stopping the test, so a missing link is reported and the later
        // checks still run.
        ADD_FAILURE() << "no link starts with " << prefix.toStdString();
    }

    // The order of these members matters: the clock exists before the scope that installs it, and
    // the dialog, declared last, is destroyed first, while its link host, clock and help folder
    // are still alive.
    testsupport::TempDir help_;
    ManualClock clock_;
    ScopedClock scoped_;
    RecordingLinks links_;
    CDlgNotify dialog_;
};

} // namespace

TEST_F(DlgNotifyTest, NothingClosesTheWindowInItsFirstThreeSeconds)
{
    dialog_.title = L"バージョンアップのお知らせ";
    Open();
    struct Case {
        const char* name;
        // Stored as functions so that the same four ways of closing can be tried in each of the
        // three time spans.
        std::function<void()> press;
    } cases[] = {
        {"閉じる", [this] { QTest::mouseClick(dialog_.CloseButton(), Qt::LeftButton); }},
        {"Escape", [this] { QTest::keyClick(&dialog_, Qt::Key_Escape); }},
        {"Enter", [this] { QTest::keyClick(&dialog_, Qt::Key_Return); }},
        {"the close box", [this] { dialog_.close(); }},
    };
    for (const Case& c : cases) {
        c.press();
        EXPECT_TRUE(dialog_.isVisible()) << c.name << " at once";
    }
    // The limit itself still belongs to the guard: after exactly kGuardMs the window stays open,
    // and one millisecond more lets it close.
    clock_.Advance(CDlgNotify::kGuardMs);
    for (const Case& c : cases) {
        c.press();
        EXPECT_TRUE(dialog_.isVisible()) << c.name << " after exactly three seconds";
    }
    clock_.Advance(1);
    for (const Case& c : cases) {
        c.press();
        EXPECT_FALSE(dialog_.isVisible()) << c.name << " across the tick's wrap-around";
        // The next way of closing needs an open window again. The clock stands still in this loop,
        // so the test also expects that showing the window again does not start a new three-second
        // guard.
        Open();
    }
}

TEST_F(DlgNotifyTest, RichTextWinsOverThePlainText)
{
    dialog_.plain_text = L"plain words";
    dialog_.rich_text = "{\\rtf1\\ansi {\\b bold} news\\par see https://vorn.example/news\\par}";
    Open();
    const QString text = dialog_.Body()->toPlainText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("bold news"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("plain words")));
    EXPECT_EQ(dialog_.Body()->textCursor().position(), 0) << "the caret at the start";
    QTextCursor bold(dialog_.Body()->document());
    // A cursor reports the format of the character before it, so position 1 reads the "b" of
    // "bold".
    bold.setPosition(1);
    EXPECT_EQ(bold.charFormat().fontWeight(), QFont::Bold);
    Click(QStringLiteral("https://"));
    EXPECT_EQ(links_.urls, QStringList{QStringLiteral("https://vorn.example/news")});
}

TEST_F(DlgNotifyTest, PlainTextLinksOpenOnlyWebAddressesAndHelpPages)
{
    dialog_.plain_text = L"Web: http://vorn.example/a b\n"
                         L"Help: help://howto_netsync.htm\n"
                         L"Escape: help://../secret.htm\n"
                         L"Bad: http://\n"
                         L"Script: https:// javascript:alert(1)\n"
                         L"Mail: mailto:me@example.com\n";
    Open();
    EXPECT_EQ(dialog_.Body()->font().pointSize(), 10);
    Click(QStringLiteral("http://vorn"));
    Click(QStringLiteral("help://howto"));
    Click(QStringLiteral("help://.."));
    Click(QStringLiteral("http://"), true);
    Click(QStringLiteral("https://"), true);
    // Five links were followed, but just one address and one page may arrive. The path that climbs
    // out of the help folder and the two bare schemes must be dropped without a request.
    EXPECT_EQ(links_.urls, QStringList{QStringLiteral("http://vorn.example/a")});
    ASSERT_EQ(links_.pages.size(), 1);
    EXPECT_TRUE(links_.pages[0].isLocalFile());
    EXPECT_TRUE(links_.pages[0].toLocalFile().endsWith(QStringLiteral("/howto_netsync.htm")));
    for (const auto& [start, end] : dialog_.Body()->GetLinkRanges())
        EXPECT_FALSE(dialog_.Body()->toPlainText().mid(start, end - start).startsWith(QStringLiteral("mailto:")))
            << "mail addresses are no links in a notice";
}

TEST_F(DlgNotifyTest, TheHeaderBandCarriesTheTitle)
{
    dialog_.title = L"お知らせ";
    dialog_.plain_text = L"text";
    Open();
    const QImage image = dialog_.grab().toImage();
    EXPECT_EQ(image.pixelColor(2, 2), QColor(222, 230, 255));
    EXPECT_EQ(image.pixelColor(2, image.height() - 3), QColor(240, 240, 240));
    const int bodyTop = dialog_.Body()->geometry().top();
    // Looks for one dark pixel in a strip 60 pixels wide above the body. This proves that text was
    // painted without depending on the exact shapes of a font.
    bool dark = false;
    for (int x = dialog_.Body()->geometry().left(); x < dialog_.Body()->geometry().left() + 60 && !dark; ++x)
        for (int y = 2; y < bodyTop - 9 && !dark; ++y)
            dark = image.pixelColor(x, y).lightness() < 100;
    EXPECT_TRUE(dark) << "the title is drawn in the band";
}
