// The pane host: its content, the messages it passes on, and the main
// window's shortcuts and mnemonics while the focus is inside the pane.
#include "panes/DialogPane.h"

#include "panes/PaneMessages.h"
#include "tests/panes/PanesTestSupport.h"

#include <QAction>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

using panestest::Received;
using panestest::RecordingTarget;

namespace {

// A widget that is its own message target.
class Content : public QWidget, public RecordingTarget {
public:
    // The size is set here because SetDialog takes the widget's current size as its minimum; the
    // first test expects 210 by 90 back.
    Content(std::vector<Received>& log) : RecordingTarget("content", log) { resize(210, 90); }
};

} // namespace

TEST(DialogPane, DialogBecomesTheShownContentAndSetsTheMinimum)
{
    std::vector<Received> log;
    QMainWindow window;
    auto* pane = new CDialogPane(QStringLiteral("ToDo"), &window);
    window.addDockWidget(Qt::LeftDockWidgetArea, pane);
    // With no content there is nobody to pass the message to, so the answer is 0 and the log stays
    // empty.
    EXPECT_EQ(pane->OnAppMessage(UM_SELECTION_CHANGED, 1, 2), 0) << "nothing without content";
    pane->OnDocChange(DocChange{});
    EXPECT_TRUE(log.empty());
    auto* content = new Content(log);
    // The same object goes in twice, once as the widget to show and once as the target that
    // receives the messages.
    pane->SetDialog(content, content);
    EXPECT_EQ(pane->Content(), content);
    EXPECT_EQ(pane->ShownDialog(), content);
    EXPECT_EQ(content->minimumSize(), QSize(210, 90));
    EXPECT_EQ(pane->objectName(), QStringLiteral("ToDo"));
    window.resize(600, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(content->isVisible());
    EXPECT_GE(content->width(), 210);
    pane->OnAppMessage(UM_SELECTION_CHANGED, 1, 2);
    int sender = 0;
    // The address of a local int is enough for a sender, as the test only compares the recorded
    // change with this one.
    const DocChange change{DocChangeKind::Comment, &sender, nullptr, nullptr};
    pane->OnDocChange(change);
    // Exactly two entries are expected, in sending order. The message and the change sent before
    // SetDialog must not turn up late.
    EXPECT_EQ(log, (std::vector<Received>{{"content", UM_SELECTION_CHANGED, 1, 2},
                                          panestest::LoggedChange("content", change)}));
}

TEST(DialogPane, ContentIsOwnedByThePane)
{
    std::vector<Received> log;
    auto* pane = new CDialogPane(QStringLiteral("Property"));
    // QPointer turns null when the widget is destroyed, which lets the test ask about the content
    // after the pane is gone.
    QPointer<QWidget> content = new Content(log);
    // data() gives a plain QWidget pointer. The cast back to Content is needed to reach its second
    // base, the message target.
    pane->SetContent(content, static_cast<Content*>(content.data()));
    // Content set through SetContent is not reported as a dialog, unlike content set through
    // SetDialog.
    EXPECT_EQ(pane->ShownDialog(), nullptr);
    pane->SetMinimumContentSize(QSize(120, 60));
    EXPECT_EQ(content->minimumSize(), QSize(120, 60));
    delete pane;
    EXPECT_TRUE(content.isNull());
}

// One counter runs through three phases: docked brings it to 1, floating to 2 and docked again to
// 3. A shortcut that fired twice or not at all would shift the count.
TEST(DialogPane, MainWindowShortcutsAndMnemonicsWorkWithTheFocusInThePane)
{
    QMainWindow window;
    int triggered = 0;
    auto* action = new QAction(QStringLiteral("保存"), &window);
    action->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    action->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(action, &QAction::triggered, [&triggered]() { ++triggered; });
    window.addAction(action);
    // The ampersand makes F the menu's mnemonic, so Alt+F has to open it even while the edit has
    // the focus.
    QMenu* menu = window.menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
    menu->addAction(action);
    int menuShown = 0;
    QObject::connect(menu, &QMenu::aboutToShow, [&]() { ++menuShown; });
    window.setCentralWidget(new QWidget);

    auto* pane = new CDialogPane(QStringLiteral("Property"), &window);
    window.addDockWidget(Qt::RightDockWidgetArea, pane);
    auto* page = new panestest::RecordingPage;
    pane->SetDialog(page, page);
    window.resize(640, 480);
    window.show();
    window.activateWindow();
    // Focus and shortcuts depend on the active window, so each phase waits for activation before
    // it sends keys.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    page->edit->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), page->edit);
    QTest::keyClick(page->edit, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(triggered, 1) << "docked";
    QTest::keyClick(page->edit, Qt::Key_F, Qt::AltModifier);
    EXPECT_EQ(menuShown, 1) << "the menu bar's mnemonic";
    menu->close();
    // An open menu is a popup that takes keyboard input, so it has to be hidden before the
    // floating phase begins.
    ASSERT_TRUE(QTest::qWaitFor([menu]() { return !menu->isVisible(); }));

    pane->setFloating(true);
    pane->show();
    pane->activateWindow();
    // A floating pane is a window of its own, so here the pane is activated and awaited instead of
    // the main window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(pane));
    page->edit->setFocus();
    QTest::keyClick(page->edit, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(triggered, 2) << "floating";

    // Docked again: the main window's own shortcut, once.
    pane->setFloating(false);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    page->edit->setFocus();
    QTest::keyClick(page->edit, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(triggered, 3);
}
