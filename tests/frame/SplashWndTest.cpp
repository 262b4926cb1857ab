/*
 * Drives the splash window through its static calls and checks when it appears, where it stands,
 * what ends it, which input its pump lets through and what each step draws. The tests share
 * program-wide state: the one splash instance, its run flag, the sync source, the title image and
 * the program's ready mark. The fixture therefore sets that state up before each test and clears
 * it afterwards. A splash needs its run flag set before it is shown, and queued input reaches it
 * through the pump, called directly or from a transfer's poll.
 */
#include "shell/frame/SplashWnd.h"

#include "shell/frame/QtHosts.h"
#include "shell/frame/TitleImage.h"

#include "document/DocumentHost.h"
#include "document/ProgramState.h"
#include "document/VornFileTransfer.h"
#include "foundation/app/VornApp.h"
#include "document/JobInfoEx.h"
#include "sync/TransferRequest.h"

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

class SplashWndTest : public ::testing::Test {
protected:
    SplashWndTest() : scoped_host_(host_) {}
    void SetUp() override
    {
        ResetProgramReadyForTests();
        LoadTitleImage();
        app_.SetSplashCancelled(false);
    }
    void TearDown() override
    {
        // The splash goes before the title image is freed, so no window is left standing over a
        // released picture.
        CSplashWnd::Hide();
        // A test may leave a source that refers to its own local variable, which is already gone
        // here.
        CSplashWnd::SetSyncSource(nullptr);
        FreeTitleImage();
        ResetProgramReadyForTests();
    }
    CSplashWnd* ShowSplash(QWidget* frame = nullptr)
    {
        // Hiding clears the flag, so it is set again for every showing; without it no instance is
        // made.
        CSplashWnd::SetRunFlag(true);
        CSplashWnd::Show(frame);
        return CSplashWnd::Instance();
    }
    // Queues a click on the splash, as the window system would deliver it.
    static void QueueClick(QWidget* target)
    {
        const QPointF at(100, 100);
        // The event queue takes ownership of the posted event, and nothing is delivered until
        // events are processed.
        QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonPress, at, target->mapToGlobal(at),
                                                             Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    }

    CVornApp app_;
    QtDocumentHost host_;
    // Declared after the host it refers to, so it is built later and destroyed first.
    ScopedDocumentHost scoped_host_;
};

} // namespace

TEST_F(SplashWndTest, ShowsOnlyWithTheRunFlagAndOnce)
{
    CSplashWnd::SetRunFlag(false);
    CSplashWnd::Show(nullptr);
    EXPECT_EQ(CSplashWnd::Instance(), nullptr);
    CSplashWnd* splash = ShowSplash();
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->isVisible());
    EXPECT_EQ(splash->size(), QSize(480, 200));
    CSplashWnd::Show(nullptr);
    EXPECT_EQ(CSplashWnd::Instance(), splash);
    CSplashWnd::Hide();
    EXPECT_EQ(CSplashWnd::Instance(), nullptr);
    EXPECT_FALSE(CSplashWnd::IsRunFlagSet());
}

TEST_F(SplashWndTest, CentredOverTheFrameOrTheScreen)
{
    QMainWindow frame;
    frame.setGeometry(100, 80, 1000, 700);
    frame.show();
    CSplashWnd* splash = ShowSplash(&frame);
    ASSERT_NE(splash, nullptr);
    // The expectation starts from the real outer frame, since window decorations can make it
    // differ from the geometry set above. Without decorations the splash would stand at 100 +
    // (1000 - 480) / 2 = 360 and 80 + (700 - 200) / 2 = 330.
    const QRect around = frame.frameGeometry();
    EXPECT_EQ(splash->pos(), QPoint(around.left() + (around.width() - 480) / 2, around.top() + (around.height() - 200) / 2));
    CSplashWnd::Hide();

    frame.showMinimized();
    splash = ShowSplash(&frame);
    ASSERT_NE(splash, nullptr);
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(work.contains(splash->frameGeometry().topLeft()));
}

TEST_F(SplashWndTest, ClickCancelsAndEndsTheSplashButMovingDoesNot)
{
    CSplashWnd* splash = ShowSplash();
    ASSERT_NE(splash, nullptr);
    QTest::mouseMove(splash, QPoint(50, 50));
    EXPECT_FALSE(app_.IsSplashCancelled());
    EXPECT_TRUE(CSplashWnd::IsRunFlagSet());
    QTest::mouseClick(splash, Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_TRUE(app_.IsSplashCancelled());
    EXPECT_FALSE(CSplashWnd::IsRunFlagSet());
    CSplashWnd::Pump();
    EXPECT_EQ(CSplashWnd::Instance(), nullptr);
}

TEST_F(SplashWndTest, KeyCancelsToo)
{
    CSplashWnd* splash = ShowSplash();
    ASSERT_NE(splash, nullptr);
    QTest::keyClick(splash, Qt::Key_Escape);
    EXPECT_TRUE(app_.IsSplashCancelled());
}

TEST_F(SplashWndTest, TransferWaitReadsTheClickAndCancelsTheStartUpSync)
{
    // The start-up sync waits for its download in the transfer worker's
    // poll; a click queued meanwhile reaches the splash through the pump and
    // cancels the sync's jobs.
    CSplashWnd* splash = ShowSplash();
    ASSERT_NE(splash, nullptr);
    CJobInfoEx job;
    EXPECT_FALSE(job.IsCanceled());
    QueueClick(splash);
    VornFileTransfer worker;
    TransferRequest request;
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // the pump runs at most once per 10 ms
    // The poll itself still returns true; the cancel shows in the job, which was made before the
    // click.
    EXPECT_TRUE(worker.OnPoll(request));
    EXPECT_TRUE(app_.IsSplashCancelled());
    EXPECT_TRUE(job.IsCanceled());
    // Once the start-up is done a cancel no longer counts.
    SetProgramReady();
    // The application's cancel mark has not been reset, so the ready mark alone changes the job's
    // answer.
    EXPECT_FALSE(job.IsCanceled());
}

TEST_F(SplashWndTest, PumpDropsInputForOtherWindows)
{
    QLineEdit edit;
    edit.show();
    ASSERT_NE(ShowSplash(), nullptr);
    // Lets the pump's 10 ms interval pass; a pump that skipped its turn would leave the field
    // empty and prove nothing.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    QCoreApplication::postEvent(&edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, QStringLiteral("b")));
    CSplashWnd::Pump();
    EXPECT_EQ(edit.text(), QString());
    // Outside the pump the same input arrives.
    QCoreApplication::postEvent(&edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, QStringLiteral("b")));
    QCoreApplication::processEvents();
    // A single letter shows that the first key press was dropped, not held back: a delayed one
    // would give "bb".
    EXPECT_EQ(edit.text(), QStringLiteral("b"));
    EXPECT_FALSE(app_.IsSplashCancelled());
}

TEST_F(SplashWndTest, SyncTextOnlyWhileTheSyncRunsAndOnce)
{
    bool syncing = false;
    // Captured by reference, so the later change of the flag is seen by the next step.
    CSplashWnd::SetSyncSource([&syncing]() { return syncing; });
    CSplashWnd* splash = ShowSplash();
    ASSERT_NE(splash, nullptr);
    const QImage before = splash->Picture().toImage();
    splash->Step();
    EXPECT_FALSE(splash->IsSyncTextDrawn());
    syncing = true;
    splash->Step();
    EXPECT_TRUE(splash->IsSyncTextDrawn());
    // The text stands above the bottom band, left, in its pale colour.
    const QImage after = splash->Picture().toImage();
    int changed = 0;
    // The strip compared is 62 rows by 292 columns, and each differing pixel adds one to the
    // count.
    for (int y = 100; y < 162; ++y)
        for (int x = 8; x < 300; ++x)
            changed += before.pixel(x, y) != after.pixel(x, y);
    EXPECT_GT(changed, 50);
}

TEST_F(SplashWndTest, AnimationTurnsFiveDegreesAStep)
{
    CSplashWnd* splash = ShowSplash();
    ASSERT_NE(splash, nullptr);
    const int start = splash->AnimationAngle();
    // 72 steps of 5 degrees make 360, one full turn. A step of 10 degrees would also end at the
    // start, so the single step below is needed to settle the size.
    for (int i = 0; i < 72; ++i)
        splash->Step();
    EXPECT_EQ(splash->AnimationAngle(), start);
    splash->Step();
    // The remainder keeps the angle below a full turn: from 355 the next step gives 0.
    EXPECT_EQ(splash->AnimationAngle(), (start + 5) % 360);
}

TEST(SplashWnd, LinesAndSpinCorners)
{
    const std::vector<std::wstring> lines = CSplashWnd::SplashLines(true);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], L"Vorn.5 Professional (Portable)");
    EXPECT_EQ(lines[1], L"Version: 5.10.4.5");
    EXPECT_EQ(lines[2], L"Buildnumber: 26836");
    EXPECT_EQ(lines[3], L"");
    EXPECT_EQ(CSplashWnd::SplashLines(false)[0], L"Vorn.5 Professional");

    // With y growing downwards, a quarter turn clockwise takes the offset (-16, -16) from the
    // centre to (16, -16), so the corner (0, 0) lands on (32, 0).
    struct Case {
        int angle;
        QPointF ul, ur, ll;
    };
    // Clockwise about (16, 16).
    const Case cases[] = {
        {0, {0, 0}, {32, 0}, {0, 32}},
        {90, {32, 0}, {32, 32}, {0, 0}},
        {180, {32, 32}, {0, 32}, {32, 0}},
    };
    for (const Case& c : cases) {
        const auto corners = CSplashWnd::SpinCorners(c.angle);
        const QPointF expected[3] = {c.ul, c.ur, c.ll};
        for (int i = 0; i < 3; ++i) {
            // The tolerance allows for rounding in the computed corners.
            EXPECT_NEAR(corners[i].x(), expected[i].x(), 0.1) << c.angle << " " << i;
            EXPECT_NEAR(corners[i].y(), expected[i].y(), 0.1) << c.angle << " " << i;
        }
    }
}
