/*
 * Checks that holding the mouse for a window stops the automatic save's timer and that letting go
 * starts it again.
 */
#include "view/MouseCapture.h"

#include "tests/document/DocumentTestSupport.h"

#include <QWidget>

#include <gtest/gtest.h>

TEST(MouseCapture, TheAutomaticSaveWaitsWhileTheWindowHoldsTheMouse)
{
    FakeDocumentHost host;
    ScopedDocumentHost scoped(host);
    QWidget window;
    window.show();

    VornApp::BeginMouseCapture(nullptr);
    EXPECT_TRUE(host.timer_resets.empty()) << "without a window nothing happens";

    VornApp::BeginMouseCapture(&window);
    EXPECT_EQ(QWidget::mouseGrabber(), &window);
    EXPECT_EQ(host.timer_resets, std::vector<bool>{false});

    VornApp::EndMouseCapture();
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    // The record grows by one entry for each change: false at the start of the capture, true at
    // its end.
    EXPECT_EQ(host.timer_resets, (std::vector<bool>{false, true}));
}
