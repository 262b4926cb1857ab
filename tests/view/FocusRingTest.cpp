/*
 * Follows one focus ring through its life on a text box: attached while another widget has the
 * focus, shown and painted once the box gains it, resized with the box and hidden again when the
 * focus leaves.
 */
#include "view/FocusRing.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

TEST(FocusRing, ShowsWhileTheBoxHasTheFocus)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* box = new QTextEdit;
    auto* other = new QLineEdit;
    layout->addWidget(box);
    layout->addWidget(other);
    window.resize(300, 200);
    window.show();
    window.activateWindow();
    // A widget gets the keyboard focus only in an active window, so the remaining checks make no
    // sense without this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    other->setFocus();

    FocusRing* ring = FocusRing::Attach(box);
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(FocusRing::Attach(box), ring) << "one ring a box";
    EXPECT_EQ(FocusRing::Of(box), ring);
    EXPECT_EQ(FocusRing::Of(other), nullptr);
    EXPECT_FALSE(ring->IsShown());

    box->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_TRUE(ring->IsShown());
    // Both are in the box's own coordinates, so the ring covers the whole widget, frame included.
    EXPECT_EQ(ring->geometry(), box->rect());
    // The ring lies on top of the box, and clicks have to pass through it to the text.
    EXPECT_TRUE(ring->testAttribute(Qt::WA_TransparentForMouseEvents));
    // Drawn over the box's edge in the highlight colour, the text area left
    // as it is.
    const QImage look = box->grab().toImage();
    const QColor highlight = box->palette().color(QPalette::Active, QPalette::Highlight);
    EXPECT_EQ(look.pixelColor(box->width() / 2, 0), highlight);
    EXPECT_EQ(look.pixelColor(0, box->height() / 2), highlight);
    EXPECT_NE(look.pixelColor(box->width() / 2, box->height() / 2), highlight);

    box->resize(box->width() + 20, box->height());
    QApplication::processEvents();
    EXPECT_EQ(ring->geometry(), box->rect()) << "the ring follows the box's size";

    other->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_FALSE(ring->IsShown());
}
