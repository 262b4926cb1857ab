/*
 * Checks the pointer position learned from mouse events against the place each event names. Moves,
 * presses and releases on a window and its child set the position. Leaving the child keeps it,
 * leaving the window replaces it with a point off all windows, and entering the window brings it
 * back.
 */
#include "view/PointerPosition.h"

#include <QApplication>
#include <QEnterEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A window with a child in its middle; the pointer's position must be the
// one the window system would tell, as the mouse events gave it.
class PointerPositionTest : public ::testing::Test {
protected:
    PointerPositionTest()
    {
        // Called for its effect alone, before the first mouse event, since the position is learned
        // from events.
        pointer::GlobalPosition();
        window_.setGeometry(100, 80, 400, 300);
        child_ = new QWidget(&window_);
        child_->setGeometry(50, 60, 200, 100);
        window_.show();
        QApplication::processEvents();
    }

    QWidget window_;
    // Owned by the window through Qt's parent link, so it is not deleted here.
    QWidget* child_ = nullptr;
};

TEST_F(PointerPositionTest, FollowsTheMouseEventsOverEveryWidget)
{
    struct Case {
        const char* name;
        bool child;
        QPoint at;
    } cases[] = {
        {"over the window", false, QPoint(10, 10)},
        {"over the child", true, QPoint(5, 7)},
        {"the child's far corner", true, QPoint(199, 99)},
        {"back on the window", false, QPoint(390, 290)},
    };
    for (const Case& c : cases) {
        QWidget* target = c.child ? child_ : &window_;
        QTest::mouseMove(target, c.at);
        // The child's (5, 7) is (55, 67) in the window, so a position mapped through the wrong
        // widget would fail.
        EXPECT_EQ(pointer::GlobalPosition(), target->mapToGlobal(c.at)) << c.name;
    }
    QTest::mousePress(child_, Qt::LeftButton, Qt::NoModifier, QPoint(20, 30));
    EXPECT_EQ(pointer::GlobalPosition(), child_->mapToGlobal(QPoint(20, 30))) << "a press";
    QTest::mouseRelease(child_, Qt::LeftButton, Qt::NoModifier, QPoint(21, 30));
    EXPECT_EQ(pointer::GlobalPosition(), child_->mapToGlobal(QPoint(21, 30))) << "a release";
}

TEST_F(PointerPositionTest, LeavingTheWindowLeavesEveryWidgetAndEnteringComesBack)
{
    QTest::mouseMove(child_, QPoint(5, 5));
    // Leaving a widget inside the window leaves the pointer on the window.
    QEvent leaveChild(QEvent::Leave);
    QApplication::sendEvent(child_, &leaveChild);
    EXPECT_EQ(pointer::GlobalPosition(), child_->mapToGlobal(QPoint(5, 5)));
    QEvent leaveWindow(QEvent::Leave);
    QApplication::sendEvent(&window_, &leaveWindow);
    EXPECT_EQ(pointer::GlobalPosition(), pointer::OffWindows());
    // Code that tests a widget's rectangle against the position must find the pointer outside.
    EXPECT_FALSE(window_.rect().contains(window_.mapFromGlobal(pointer::GlobalPosition())));
    const QPoint at(30, 40);
    QEnterEvent enter(at, window_.mapTo(window_.window(), at), window_.mapToGlobal(at));
    QApplication::sendEvent(&window_, &enter);
    EXPECT_EQ(pointer::GlobalPosition(), window_.mapToGlobal(at));
}

} // namespace
