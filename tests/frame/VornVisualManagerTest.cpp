/*
 * Checks how a dock pane's caption looks, first as computed values and then as drawn pixels.
 * PaneCaptionLook::For is called with hand-made palettes, so its colours can be compared without
 * any window. The second test installs the application style, gives one of two docks the keyboard
 * focus, and has the style draw both captions into images to show that focus decides which one is
 * filled.
 */
#include "shell/frame/VornVisualManager.h"

#include "shell/frame/VisualStyle.h"

#include <QApplication>
#include <QDockWidget>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QPainter>
#include <QStyleOptionDockWidget>
#include <QTest>

#include <gtest/gtest.h>

TEST(VornVisualManager, ActiveCaptionFilledInactiveOnlyLinedWithReadableLetters)
{
    QPalette palette(QColor(240, 240, 240));
    palette.setColor(QPalette::Highlight, QColor(49, 106, 197));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Mid, QColor(160, 160, 160));
    const PaneCaptionLook active = PaneCaptionLook::For(true, palette);
    EXPECT_TRUE(active.fill);
    EXPECT_EQ(active.color, QColor(49, 106, 197));
    EXPECT_EQ(active.text, QColor(Qt::white));

    struct Case {
        QColor dark, window, line, text;
    };
    // The line colour is window + 0.4 * (dark - window) for each part, rounded to nearest: 240 -
    // 32 = 208, and 83 - 25.2 = 57.8 gives 58. In the last case both colours are equal, so the mix
    // changes nothing.
    const Case cases[] = {
        // 40 % of the shadow (the palette's mid colour) over the background.
        {QColor(160, 160, 160), QColor(240, 240, 240), QColor(208, 208, 208), Qt::black},
        // A dark scheme: no part above 192 gives white letters.
        {QColor(20, 20, 20), QColor(83, 83, 83), QColor(58, 58, 58), Qt::white},
        // One part above 192 is enough for black.
        {QColor(0, 0, 250), QColor(0, 0, 250), QColor(0, 0, 250), Qt::black},
    };
    for (const Case& c : cases) {
        // This constructor derives the other roles from the one colour, so Mid has to be set
        // afterwards.
        QPalette p(c.window);
        p.setColor(QPalette::Mid, c.dark);
        const PaneCaptionLook look = PaneCaptionLook::For(false, p);
        EXPECT_FALSE(look.fill);
        EXPECT_EQ(look.color, c.line) << c.dark.name().toStdString();
        EXPECT_EQ(look.text, c.text) << c.dark.name().toStdString();
    }
}

TEST(VornVisualManager, TheFocusedPanesCaptionIsFilled)
{
    visual::ApplyAppLook(100);
    // The drawing below goes through QApplication::style(), so another style there would make the
    // pixel checks meaningless.
    ASSERT_NE(dynamic_cast<VornVisualManager*>(QApplication::style()), nullptr);
    QMainWindow window;
    auto* first = new QDockWidget(QStringLiteral("ToDo"), &window);
    auto* second = new QDockWidget(QStringLiteral("Property"), &window);
    auto* edit = new QLineEdit(first);
    first->setWidget(edit);
    second->setWidget(new QLineEdit(second));
    window.addDockWidget(Qt::LeftDockWidgetArea, first);
    window.addDockWidget(Qt::LeftDockWidgetArea, second);
    window.resize(400, 400);
    window.show();
    window.activateWindow();
    // Keyboard focus takes effect only in an active window, so setFocus has to come after this
    // wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
    EXPECT_TRUE(VornVisualManager::IsActivePane(first));
    EXPECT_FALSE(VornVisualManager::IsActivePane(second));

    auto captionPixel = [](QDockWidget* dock) {
        QImage image(dock->size(), QImage::Format_RGB32);
        // Magenta marks untouched pixels: one still magenta after drawing was not painted by the
        // style.
        image.fill(Qt::magenta);
        QPainter painter(&image);
        QStyleOptionDockWidget option;
        option.initFrom(dock);
        option.rect = QRect(0, 0, dock->width(), 20);
        option.title = dock->windowTitle();
        QApplication::style()->drawControl(QStyle::CE_DockWidgetTitle, &option, &painter, dock);
        painter.end();
        // Sampled near the right edge at half the caption's height of 20.
        return image.pixelColor(dock->width() - 3, 10);
    };
    EXPECT_EQ(captionPixel(first), QApplication::palette().color(QPalette::Active, QPalette::Highlight));
    EXPECT_EQ(captionPixel(second), QColor(Qt::magenta)) << "an inactive caption is not filled";
    // The program's own palette letters the inactive captions in black.
    EXPECT_EQ(PaneCaptionLook::For(false, visual::PaletteFor(100)).text, QColor(Qt::black));
    visual::ApplyAppLook(100);
}
