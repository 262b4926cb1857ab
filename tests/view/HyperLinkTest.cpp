/*
 * Checks a link object that turns a plain label into a clickable link: which targets it opens, how
 * it reacts to mouse and keys, and which colour it shows. The link is attached to a label, handles
 * the label's events and changes its palette, font and cursor. A recording handler takes the URLs
 * that would go to the desktop, so it has to exist before a test clicks or opens anything. The
 * colours are static and shared by all links.
 */
#include "view/HyperLink.h"

#include "tests/support/TestSupport.h"
#include "tests/support/UrlHandlerSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using testsupport::RecordingUrlHandler;

namespace {

// A label with a link, shown offscreen.
struct LinkFixture {
    // Declared before the link, so that the link is destroyed first, while its label still exists.
    QLabel label{QStringLiteral("リンク")};
    CHyperLink link;
    LinkFixture(const std::wstring& target)
    {
        link.Attach(&label);
        link.SetTarget(target);
        label.resize(120, 20);
        label.show();
    }
    // Sends the event directly, so hovering does not depend on where the real mouse pointer is.
    void Enter()
    {
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(&label, &enter);
    }
    void Leave()
    {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&label, &leave);
    }
};

} // namespace

TEST(HyperLink, OpensOnlyWebMailAndLocalTargets)
{
    testsupport::TempDir dir;
    testsupport::WriteFile(dir.file("notes.txt"), "x");
    const std::wstring file = dir.Wide() + L"notes.txt";
    struct Case {
        std::wstring target;
        bool opened;
        QString url; // what reaches the desktop's opener (a local file: its path)
    };
    // Web and mail addresses need something behind the scheme, and local targets must exist and be
    // given as full paths. A command line with arguments is no existing file, so it is refused as
    // well.
    const Case cases[] = {
        {L"https://www.example.com/a?b=1", true, QStringLiteral("https://www.example.com/a?b=1")},
        {L"HTTP://www.example.com/", true, QStringLiteral("http://www.example.com/")},
        {L"mailto:someone@example.com", true, QStringLiteral("mailto:someone@example.com")},
        {file, true, QString::fromStdWString(file)},
        {L"file://" + file, true, QString::fromStdWString(file)},
        {dir.Wide(), true, QString::fromStdString(dir.path())},
        {L"javascript:alert(1)", false, {}},
        {L"ftp://ftp.example.com/file", false, {}},
        {L"smb://server/share", false, {}},
        {L"https://", false, {}},
        {L"mailto:", false, {}},
        {L"notes.txt", false, {}},
        {dir.Wide() + L"missing.txt", false, {}},
        {L"file:///no/such/file", false, {}},
        {L"/usr/bin/env rm -rf", false, {}},
        {L"", false, {}},
    };
    for (const Case& c : cases) {
        RecordingUrlHandler handler;
        LinkFixture f(c.target);
        QTest::mouseClick(&f.label, Qt::LeftButton);
        const std::string name = QString::fromStdWString(c.target).toStdString();
        // The free function has to give the same answer as the click.
        EXPECT_EQ(IsOpenableLinkTarget(c.target), c.opened) << name;
        ASSERT_EQ(handler.opened.size(), c.opened ? 1 : 0) << name;
        if (c.opened && handler.opened[0].isLocalFile()) {
            // Paths are cleaned on both sides, since a directory may come with or without its
            // final slash.
            EXPECT_EQ(QDir::cleanPath(handler.opened[0].toLocalFile()), QDir::cleanPath(c.url)) << name;
        } else if (c.opened) {
            EXPECT_EQ(handler.opened[0].toString(), c.url) << name;
        }
        // A click marks the link as visited even when its target was refused.
        EXPECT_TRUE(f.link.IsVisited()) << name;
    }
}

TEST(HyperLink, SpaceOpensAndTheCommandFollows)
{
    RecordingUrlHandler handler;
    LinkFixture f(L"https://www.example.com/");
    std::vector<int> commands;
    f.link.SetCommand(4711, [&commands](int id) { commands.push_back(id); });
    // Space is the key that activates the link; a letter passes without effect.
    QTest::keyClick(&f.label, Qt::Key_A);
    EXPECT_TRUE(handler.opened.isEmpty());
    QTest::keyClick(&f.label, Qt::Key_Space);
    EXPECT_EQ(handler.opened.size(), 1);
    // The callback receives the id given to SetCommand, once for the one activation.
    EXPECT_EQ(commands, std::vector<int>{4711});
}

TEST(HyperLink, HoverColourWinsUntilTheMouseLeaves)
{
    RecordingUrlHandler handler;
    LinkFixture f(L"https://www.example.com/");
    EXPECT_EQ(f.label.palette().color(QPalette::WindowText), CHyperLink::NormalColour());
    f.Enter();
    EXPECT_TRUE(f.link.IsHovering());
    EXPECT_TRUE(f.label.font().underline());
    EXPECT_EQ(f.label.cursor().shape(), Qt::PointingHandCursor);
    // Opening marks the link as visited while the mouse is still over it. The hover colour stays
    // in front, and the visited one appears only after Leave.
    f.link.Open();
    EXPECT_EQ(f.label.palette().color(QPalette::WindowText), CHyperLink::HoverColour());
    f.Leave();
    EXPECT_FALSE(f.link.IsHovering());
    EXPECT_FALSE(f.label.font().underline());
    EXPECT_EQ(f.label.palette().color(QPalette::WindowText), CHyperLink::VisitedColour());
}

TEST(HyperLink, LinkWithoutTargetNeverHovers)
{
    LinkFixture f(L"");
    f.Enter();
    EXPECT_FALSE(f.link.IsHovering());
    EXPECT_NE(f.label.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_FALSE(f.link.Open());
}

TEST(HyperLink, ColoursComeFromColourReferences)
{
    // The values have red in the lowest byte and the top byte is ignored: 0xFF665544 is red 0x44,
    // green 0x55, blue 0x66.
    CHyperLink::SetColours(0x00332211, 0xFF665544, 0x00998877);
    EXPECT_EQ(CHyperLink::NormalColour(), QColor(0x11, 0x22, 0x33));
    EXPECT_EQ(CHyperLink::HoverColour(), QColor(0x44, 0x55, 0x66));
    EXPECT_EQ(CHyperLink::VisitedColour(), QColor(0x77, 0x88, 0x99));
    // The colours outlive this test, so these last values are what links in later tests of the
    // same run will use.
    CHyperLink::SetColours(0x00FF0000, 0x000000FF, 0x00800080);
    EXPECT_EQ(CHyperLink::NormalColour(), QColor(0, 0, 255));
}

TEST(HyperLink, LabelFindsItsLinkUntilTheLinkGoes)
{
    // The label outlives the link here, so a lookup after the inner block would find a dangling
    // pointer if the link did not deregister itself.
    QLabel label;
    {
        CHyperLink link;
        EXPECT_TRUE(link.Attach(&label));
        EXPECT_EQ(CHyperLink::FromLabel(&label), &link);
        EXPECT_FALSE(link.Attach(nullptr));
    }
    EXPECT_EQ(CHyperLink::FromLabel(&label), nullptr);
}
