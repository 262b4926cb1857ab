/*
 * Drives the update dialog through its two sources of state: a result set directly with SetMode,
 * and a check thread handed over with SetCheck, whose outcome the dialog takes up through Tick. A
 * recording handler catches the addresses the dialog opens, and a counter catches its requests to
 * exit, so no browser starts and the test program keeps running. The check used here fails by its
 * settings alone, which keeps the thread tests independent of a network.
 */
#include "dialogs/DlgUpdate.h"

#include "tests/support/TestSupport.h"
#include "tests/support/UrlHandlerSupport.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

using testsupport::RecordingUrlHandler;

namespace {

// A check that fails at once: its base address is no https address.
std::unique_ptr<CUpdateCheckThread> FailingCheck()
{
    UpdateCheckSettings settings;
    settings.base_url = L"http://127.0.0.1:9";
    return std::make_unique<CUpdateCheckThread>(settings);
}

} // namespace

TEST(DlgUpdate, NewerVersionOpensTheHttpsAddressAndAsksToExit)
{
    RecordingUrlHandler handler;
    testsupport::FakeUiServices ui;
    ScopedUiServices scopedUi(ui);
    int exits = 0;
    CDlgUpdate dialog;
    dialog.SetMode(UpdateCheckState::Newer, L"5.11.0.0", L"https://dl.example/vorn-5.11.deb");
    dialog.SetExitRequest([&exits]() { ++exits; });
    dialog.show();
    EXPECT_FALSE(dialog.Progress()->isVisible());
    EXPECT_EQ(ui.beeps, 1);
    EXPECT_TRUE(dialog.Button2()->isVisible());
    EXPECT_EQ(dialog.Button1()->text(), QStringLiteral("更新をダウンロードする"));
    EXPECT_EQ(dialog.Button2()->text(), QStringLiteral("後で確認する"));
    // The long label fits its button, which keeps its right edge.
    EXPECT_GE(dialog.Button1()->width(), dialog.Button1()->fontMetrics().horizontalAdvance(dialog.Button1()->text()));
    // QRect::right is left + width - 1, so a button that grows for its long label has to extend to
    // the left.
    EXPECT_EQ(dialog.Button1()->geometry().right(), 377);
    QTest::mouseClick(dialog.Button1(), Qt::LeftButton);
    // Pending events are worked off before the handler and the counter are read.
    QCoreApplication::processEvents();
    ASSERT_EQ(handler.opened.size(), 1);
    EXPECT_EQ(handler.opened[0], QUrl(QStringLiteral("https://dl.example/vorn-5.11.deb")));
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(DlgUpdate, OnlyHttpsAddressesAreOpened)
{
    RecordingUrlHandler handler;
    // The addresses fail in different ways: another scheme, no scheme, https without a host, and a
    // space in the path. One handler serves the whole loop, so a single check at the end covers
    // them all.
    for (const wchar_t* url : {L"http://dl.example/v.deb", L"file:///usr/bin/xterm", L"javascript:alert(1)",
                               L"https://", L"dl.example/v.deb", L"https://dl.example/a b"}) {
        int exits = 0;
        CDlgUpdate dialog;
        dialog.SetMode(UpdateCheckState::Newer, L"5.11", url);
        dialog.SetExitRequest([&exits]() { ++exits; });
        dialog.show();
        QTest::mouseClick(dialog.Button1(), Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_EQ(exits, 0) << QString::fromStdWString(url).toStdString();
        // A refused address still closes the dialog as accepted; only the opening and the exit
        // request are left out.
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_TRUE(handler.opened.isEmpty());
}

TEST(DlgUpdate, LaterButtonClosesWithoutOpening)
{
    RecordingUrlHandler handler;
    CDlgUpdate dialog;
    dialog.SetMode(UpdateCheckState::Newer, L"5.11", L"https://dl.example/v.deb");
    dialog.show();
    QTest::mouseClick(dialog.Button2(), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(handler.opened.isEmpty());
}

TEST(DlgUpdate, OwnCheckThatFailsShowsTheFailure)
{
    CDlgUpdate dialog;
    dialog.SetCheck(FailingCheck());
    dialog.show();
    // The thread may have failed already, but the dialog still reports Checking because no Tick
    // has taken up the result.
    EXPECT_EQ(dialog.State().Mode(), UpdateCheckState::Checking);
    EXPECT_TRUE(dialog.Progress()->isVisible());
    EXPECT_EQ(dialog.Button1()->text(), QStringLiteral("キャンセル"));
    ASSERT_NE(dialog.Check(), nullptr);
    // Waits for the thread's end for at most 1000 times 5 ms, about five seconds, so a thread that
    // hangs fails the test and does not block it.
    for (int i = 0; i < 1000 && dialog.Check()->IsAlive(); ++i)
        QThread::msleep(5);
    // The failure has to show within seven ticks of the thread's end.
    for (int i = 0; i < 7 && dialog.State().Mode() == UpdateCheckState::Checking; ++i)
        dialog.Tick();
    EXPECT_EQ(dialog.State().Mode(), UpdateCheckState::Failed);
    EXPECT_FALSE(dialog.Progress()->isVisible());
    EXPECT_EQ(dialog.Button1()->text(), QStringLiteral("OK"));
    EXPECT_FALSE(dialog.Button2()->isVisible());
    QTest::mouseClick(dialog.Button1(), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(DlgUpdate, CancelWhileCheckingEndsTheCheck)
{
    CDlgUpdate dialog;
    dialog.SetCheck(FailingCheck());
    dialog.show();
    QTest::mouseClick(dialog.Button1(), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // The dialog keeps the check object after closing. No wait stands between the click and these
    // lines, so the thread must have ended by the time the click returns.
    ASSERT_NE(dialog.Check(), nullptr);
    EXPECT_FALSE(dialog.Check()->IsAlive());
    EXPECT_FALSE(dialog.Check()->IsRunning());
}
