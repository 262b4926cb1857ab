// The main window as the program starts it (its own start-up, with the hosts
// it installs), offscreen: the frame's accelerators, the menu bar's menus and
// texts, the first layout of the views, the title and the hover help, each
// driven with keys and the mouse and read from what the window shows.
#include "shell/ShellApp.h"
#include "shell/frame/FrameShellHost.h"
#include "shell/frame/FrameViewHost.h"
#include "shell/frame/MainFrame.h"

#include "document/VornDoc.h"
#include "model/Task.h"
#include "view/ColorScheme.h"
#include "view/DlgEditValuePopup.h"
#include "view/PopupHelp.h"
#include "view/ViewCommands.h"
#include "view/VornHeaderCtrl.h"
#include "view/VornListCtrl.h"
#include "view/VornView.h"

// The instance worker is not needed here.
#define VORN_INSTANCE_WORKER ""
#include "tests/frame/FrameTestSupport.h"
#include "tests/shell/ShellTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDockWidget>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QPointer>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

using frame::FramePane;

namespace {

std::string SourceDir()
{
    const char* dir = std::getenv("VORN_TEST_SOURCE_DIR");
    return dir ? dir : ".";
}

// Answers the modal windows of the running program: a file chooser takes
// the path set here, a message box its default button.
class ModalAnswers {
public:
    ModalAnswers()
    {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this]() {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* chooser = qobject_cast<QFileDialog*>(modal)) {
                if (frametest::AnswerFileChooser(chooser, save_path, accepting_))
                    ++files;
            } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                texts.push_back(box->text());
                if (QAbstractButton* no = box->button(QMessageBox::No); no != nullptr && answer_no)
                    no->click();
                else if (QAbstractButton* button = box->defaultButton())
                    button->click();
                else
                    box->accept();
            }
        });
        timer_.start();
    }
    QString save_path;
    bool answer_no = false;
    int files = 0;
    QStringList texts;

private:
    QTimer timer_;
    QPointer<QFileDialog> accepting_;
};

class FrameMenusKeysTest : public ::testing::Test {
protected:
    // The program's start-up: installed (settings in the user's folder) or
    // portable (settings beside the program, terms of use accepted), with
    // the distribution's defaults beside the program.
    void Start(bool installed, std::vector<std::pair<std::wstring, std::pair<std::wstring, std::wstring>>> more = {})
    {
        std::filesystem::copy_file(SourceDir() + "/resources/distribution/config.ini", env.tmp / "prog/config.ini");
        if (installed) {
            env.Install();
            env.WriteCurrentSettings(more);
        } else {
            const std::string folder = env.tmp / "prog/UserSetting";
            std::filesystem::create_directories(folder);
            CProfile p;
            p.SetString(L"~terminator", L"check", L"true");
            p.SetString(L"System", L"BuildNumber", L"26836");
            p.SetString(L"System", L"Name", L"Vorn.5 Professional");
            p.SetString(L"System", L"EULA", L"Vorn.5 Professional 5.10.4.5");
            p.SetString(L"AutoUpdateCheck", L"Enable", L"false");
            for (const auto& [s, kv] : more)
                p.SetString(s, kv.first, kv.second);
            ASSERT_TRUE(p.Save(shelltest::W(folder + "/config.ini")));
        }
        app_ = std::make_unique<ShellApp>();
        host_ = std::make_unique<FrameShellHost>();
        SetShellHost(host_.get());
        ui_.emplace(host_->Ui());
        docHost_.emplace(host_->DocHost());
        ASSERT_TRUE(app_->InitInstance({shelltest::W(env.ExePath())}));
        ASSERT_NE(Frame(), nullptr);
        QApplication::setActiveWindow(Frame());
        Settle();
    }
    void TearDown() override
    {
        if (app_) {
            // A changed file is not saved at the close.
            ModalAnswers answers;
            answers.answer_no = true;
            if (Frame() != nullptr) {
                if (QWidget* popup = QApplication::activePopupWidget())
                    popup->close();
                Frame()->close();
            }
            app_->ExitInstance();
            host_->DestroyWindows();
        }
        docHost_.reset();
        ui_.reset();
        SetShellHost(nullptr);
        host_.reset();
        app_.reset();
    }

    MainFrame* Frame() const { return host_->Frame(); }
    CVornDoc* Doc() const { return host_->Document(); }
    CVornView* View() const { return Frame()->Views()->ActiveView(); }
    CVornListCtrl* List() const { return View()->List(); }

    // The posted messages delivered and one idle pass, as the event loop's
    // turn does.
    void Settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            Frame()->Router().DeliverPosted();
            host_->Idle().OnIdle();
        }
    }
    void Key(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(target, key, modifiers);
        Settle();
    }
    // The widget with the keyboard focus now.
    static QWidget* Focus() { return QApplication::focusWidget(); }
    bool FocusIn(QWidget* area) const
    {
        QWidget* focus = Focus();
        return focus != nullptr && area != nullptr && (focus == area || area->isAncestorOf(focus));
    }
    void FocusList()
    {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        QApplication::setActiveWindow(Frame());
        List()->setFocus(Qt::OtherFocusReason);
        Settle();
        ASSERT_TRUE(List()->hasFocus());
    }
    // A new file (its name closed for editing) with one task below it, the
    // task selected.
    CTask* NewFileWithTask()
    {
        Key(List(), Qt::Key_N, Qt::ControlModifier);
        if (List()->EditPopup().IsOpen())
            List()->EditPopup().CloseEdit();
        Settle();
        CTask* file = Doc()->current_file;
        if (file == nullptr)
            return nullptr;
        Doc()->ClearSelection();
        Doc()->SelectTask(file);
        Frame()->Router().SendAppMessage(UM_SELECTION_CHANGED, 0, 0);
        Settle();
        Frame()->Action(viewcmd::kNewTask)->trigger();
        Settle();
        if (List()->EditPopup().IsOpen())
            List()->EditPopup().CloseEdit();
        Settle();
        return Doc()->GetSelectedTask();
    }
    // The menu of the menu bar with that title.
    QMenu* MenuNamed(const QString& title) const
    {
        for (QAction* a : Frame()->menuBar()->actions())
            if (a->menu() != nullptr && a->text() == title)
                return a->menu();
        return nullptr;
    }
    // Every action the menu shows, its submenus' too.
    static void Walk(QMenu* menu, std::vector<QAction*>& out)
    {
        for (QAction* a : menu->actions()) {
            if (a->menu() != nullptr)
                Walk(a->menu(), out);
            else if (!a->isSeparator())
                out.push_back(a);
        }
    }
    std::vector<QAction*> MenuBarActions() const
    {
        std::vector<QAction*> all;
        for (QAction* a : Frame()->menuBar()->actions())
            if (a->menu() != nullptr)
                Walk(a->menu(), all);
        return all;
    }

    shelltest::ShellEnv env;
    std::unique_ptr<ShellApp> app_;
    std::unique_ptr<FrameShellHost> host_;
    std::optional<ScopedUiServices> ui_;
    std::optional<ScopedDocumentHost> docHost_;
};

// ---- the accelerator table ---------------------------------------------------------------

TEST_F(FrameMenusKeysTest, PaneAcceleratorsFromTheListGoWhereTheTableSaysEveryTime)
{
    Start(true);
    ASSERT_NE(NewFileWithTask(), nullptr);
    // Both property panes stand, so that the second one could steal the key.
    for (FramePane pane : {FramePane::Property, FramePane::Property2, FramePane::ToDo, FramePane::Network,
                           FramePane::Shortcut})
        Frame()->Pane(pane)->show();
    Settle();
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* name;
        std::function<QWidget*()> area;
    };
    const std::vector<Case> cases = {
        {Qt::Key_T, Qt::AltModifier, "Alt+T", [this]() { return Frame()->Pane(FramePane::ToDo)->widget(); }},
        {Qt::Key_P, Qt::AltModifier, "Alt+P", [this]() { return Frame()->Pane(FramePane::Property)->widget(); }},
        {Qt::Key_Backtab, Qt::ShiftModifier, "Shift+Tab",
         [this]() { return Frame()->Pane(FramePane::Property)->widget(); }},
        {Qt::Key_S, Qt::AltModifier, "Alt+S", [this]() { return Frame()->Pane(FramePane::Shortcut)->widget(); }},
        {Qt::Key_N, Qt::AltModifier, "Alt+N", [this]() { return Frame()->Pane(FramePane::Network)->widget(); }},
        {Qt::Key_F, Qt::AltModifier, "Alt+F", [this]() { return static_cast<QWidget*>(Frame()->GetFindComboBox()); }},
    };
    // Each key, three times over, from the list: the same place every time
    // and no menu of the menu bar opened instead.
    for (int round = 0; round < 3; ++round) {
        for (const Case& c : cases) {
            FocusList();
            Key(List(), c.key, c.modifiers);
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << c.name << " opened a menu, round " << round;
            EXPECT_TRUE(FocusIn(c.area())) << c.name << " round " << round << ": focus on "
                                           << (Focus() ? Focus()->objectName().toStdString() : "none");
            EXPECT_FALSE(List()->hasFocus()) << c.name;
        }
    }
    // Alt+V comes back to the list from a pane.
    Key(Focus(), Qt::Key_V, Qt::AltModifier);
    EXPECT_TRUE(List()->hasFocus());
}

TEST_F(FrameMenusKeysTest, AfterAltFTheTypedLettersGoIntoTheFindBoxNotToTheList)
{
    Start(true);
    CTask* task = NewFileWithTask();
    ASSERT_NE(task, nullptr);
    const bool stopBefore = IsDateSet(task->stop);
    for (int round = 0; round < 3; ++round) {
        FocusList();
        Key(List(), Qt::Key_F, Qt::AltModifier);
        QLineEdit* edit = Frame()->GetFindComboBox()->lineEdit();
        ASSERT_TRUE(edit->hasFocus()) << "round " << round;
        edit->clear();
        // "c" in the list would stop the task today.
        QTest::keyClicks(Focus(), QStringLiteral("cs"));
        Settle();
        EXPECT_EQ(edit->text(), QStringLiteral("cs")) << "round " << round;
        EXPECT_EQ(IsDateSet(task->stop), stopBefore) << "round " << round;
    }
}

// ---- the first layout of the views ---------------------------------------------------------

// Every menu of the menu bar opens from the keyboard. A title's underlined
// letter opens it with Alt, and no title underlines a letter whose Alt chord
// the frame's accelerators take; F10 opens the first menu and Right the
// next one; a lone Alt (pressed and let go) gives the menu bar the keyboard
// with the first menu marked, Right moves along it, Down opens the marked
// menu and Esc gives the keyboard back to the list.
TEST_F(FrameMenusKeysTest, EveryMenuOpensFromTheKeyboard)
{
    Start(true);
    QMenuBar* bar = Frame()->menuBar();
    std::vector<QAction*> menus;
    for (QAction* a : bar->actions())
        if (a->menu() != nullptr)
            menus.push_back(a);
    ASSERT_EQ(menus.size(), frame::MainMenu().size());
    // The open menu closed and the menu bar left, as Esc does.
    auto closeMenus = [this, bar]() {
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        Settle();
        for (int i = 0; i < 3 && bar->activeAction() != nullptr; ++i)
            Key(bar, Qt::Key_Escape);
    };

    // The underlined letters.
    for (QAction* menu : menus) {
        const QKeySequence letter = QKeySequence::mnemonic(menu->text());
        if (letter.isEmpty())
            continue;
        SCOPED_TRACE(menu->text().toStdString());
        FocusList();
        Key(List(), letter[0].key(), Qt::AltModifier);
        EXPECT_EQ(QApplication::activePopupWidget(), menu->menu()) << "its Alt chord does not open it";
        closeMenus();
    }

    // F10 opens the first menu; Right goes on to the next one.
    FocusList();
    Key(List(), Qt::Key_F10);
    ASSERT_EQ(QApplication::activePopupWidget(), menus.front()->menu()) << "F10 opened no menu";
    Key(QApplication::activePopupWidget(), Qt::Key_Right);
    EXPECT_EQ(QApplication::activePopupWidget(), menus[1]->menu());
    closeMenus();
    // A lone Alt gives the menu bar the keyboard with the first menu marked;
    // Right moves along it and Down opens the marked menu.
    for (size_t i = 0; i < menus.size(); ++i) {
        SCOPED_TRACE("a lone Alt, then Right " + std::to_string(i) + " times and Down");
        FocusList();
        Key(List(), Qt::Key_Alt, Qt::AltModifier);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a menu opened at once";
        ASSERT_EQ(bar->activeAction(), menus.front()) << "the menu bar did not take the keyboard";
        for (size_t step = 0; step < i; ++step)
            Key(bar, Qt::Key_Right);
        EXPECT_EQ(bar->activeAction(), menus[i]);
        Key(bar, Qt::Key_Down);
        EXPECT_EQ(QApplication::activePopupWidget(), menus[i]->menu());
        closeMenus();
    }
    // Esc leaves the menu bar; the keys go to the list again.
    FocusList();
    Key(List(), Qt::Key_Alt, Qt::AltModifier);
    ASSERT_EQ(bar->activeAction(), menus.front());
    Key(bar, Qt::Key_Escape);
    EXPECT_EQ(bar->activeAction(), nullptr);
    EXPECT_TRUE(List()->hasFocus());
    // Alt+F still goes to the find box, as the accelerator table says.
    FocusList();
    Key(List(), Qt::Key_F, Qt::AltModifier);
    EXPECT_TRUE(FocusIn(Frame()->GetFindComboBox()));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

// In every menu of the menu bar (and every submenu) each item has a letter
// of its own, so that the letter chooses it: no two items share one,
// whether they are enabled or not now. F10, then Right to 表示 and its
// letter M, switches the menu bar off.
TEST_F(FrameMenusKeysTest, EveryItemOfAMenuHasALetterOfItsOwn)
{
    Start(true);
    ASSERT_NE(NewFileWithTask(), nullptr);
    Frame()->RefreshCommands();
    std::vector<std::pair<QString, QMenu*>> menus;
    for (QAction* a : Frame()->menuBar()->actions())
        if (a->menu() != nullptr)
            menus.emplace_back(a->text(), a->menu());
    ASSERT_EQ(menus.size(), frame::MainMenu().size());
    for (size_t i = 0; i < menus.size(); ++i) {
        const auto [title, menu] = menus[i];
        // Each submenu is filled as it is shown, and checked in its turn.
        emit menu->aboutToShow();
        std::map<int, QString> letters;
        for (QAction* item : menu->actions()) {
            if (item->isSeparator() || !item->isVisible())
                continue;
            if (item->menu() != nullptr)
                menus.emplace_back(title + QStringLiteral(" › ") + item->text(), item->menu());
            const QKeySequence letter = QKeySequence::mnemonic(item->text());
            if (letter.isEmpty())
                continue;
            const auto [it, fresh] = letters.emplace(letter[0].key(), item->text());
            EXPECT_TRUE(fresh) << title.toStdString() << ": " << it->second.toStdString() << " and "
                               << item->text().toStdString() << " share "
                               << letter.toString().toStdString();
        }
    }

    // The menu bar's own switch from the keyboard.
    QMenuBar* bar = Frame()->menuBar();
    QMenu* view = MenuNamed(QStringLiteral("表示"));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(bar->isVisible());
    FocusList();
    Key(List(), Qt::Key_F10);
    for (int i = 0; i < 8 && QApplication::activePopupWidget() != view; ++i)
        Key(QApplication::activePopupWidget(), Qt::Key_Right);
    ASSERT_EQ(QApplication::activePopupWidget(), view);
    Key(view, Qt::Key_M);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "M left the menu open";
    EXPECT_FALSE(Frame()->Action(frame::kIdMenuBar)->isChecked()) << "M did not reach メニュー バー";
    EXPECT_FALSE(bar->isVisible());
}

// With 表示 › メニュー バー unchecked the menus still answer the keyboard:
// F10 and a lone Alt show the bar while it is in use (the keys never reach
// the list meanwhile), and it hides again once it gives the keyboard back.
// An Alt chord of the frame's accelerators shows nothing.
TEST_F(FrameMenusKeysTest, AHiddenMenuBarAnswersF10AndALoneAltWhileInUse)
{
    Start(true);
    NewFileWithTask();
    QMenuBar* bar = Frame()->menuBar();
    std::vector<QAction*> menus;
    for (QAction* a : bar->actions())
        if (a->menu() != nullptr)
            menus.push_back(a);
    ASSERT_GE(menus.size(), 3u);
    Frame()->Action(frame::kIdMenuBar)->trigger();
    Settle();
    ASSERT_FALSE(bar->isVisible());
    // Esc until the menus and the bar have given the keyboard back.
    auto escape = [this, bar]() {
        for (int i = 0; i < 3 && (QApplication::activePopupWidget() != nullptr || bar->activeAction() != nullptr); ++i)
            Key(QApplication::activePopupWidget() != nullptr ? QApplication::activePopupWidget() : Focus(),
                Qt::Key_Escape);
        Settle();
    };

    // F10: the bar shows with its first menu open; Right goes on.
    FocusList();
    Key(List(), Qt::Key_F10);
    EXPECT_TRUE(bar->isVisible()) << "F10 left the menu bar hidden";
    ASSERT_EQ(QApplication::activePopupWidget(), menus.front()->menu()) << "F10 opened no menu";
    Key(QApplication::activePopupWidget(), Qt::Key_Right);
    EXPECT_EQ(QApplication::activePopupWidget(), menus[1]->menu());
    escape();
    EXPECT_FALSE(bar->isVisible()) << "the bar stayed after the menus closed";
    EXPECT_TRUE(List()->hasFocus());

    // A lone Alt, typed on the window as the desktop delivers it (to the
    // window first, then to the widget with the focus): the bar shows with
    // its first title marked and takes the keys: Down opens the menu and
    // leaves the list's selection alone.
    FocusList();
    CTask* selected = Doc()->GetSelectedTask();
    QTest::keyClick(Frame()->windowHandle(), Qt::Key_Alt, Qt::AltModifier);
    Settle();
    EXPECT_TRUE(bar->isVisible()) << "a lone Alt left the menu bar hidden";
    ASSERT_EQ(bar->activeAction(), menus.front()) << "the menu bar did not take the keyboard";
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a menu opened at once";
    Key(Focus(), Qt::Key_Down);
    EXPECT_EQ(QApplication::activePopupWidget(), menus.front()->menu());
    EXPECT_EQ(Doc()->GetSelectedTask(), selected) << "Down reached the list";
    escape();
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(List()->hasFocus());

    // A lone Alt and Esc: shown, then gone again.
    Key(List(), Qt::Key_Alt, Qt::AltModifier);
    ASSERT_TRUE(bar->isVisible());
    Key(Focus(), Qt::Key_Escape);
    Settle();
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(List()->hasFocus());

    // An Alt chord is the frame's accelerator; the bar stays hidden.
    FocusList();
    Key(List(), Qt::Key_T, Qt::AltModifier);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(FocusIn(Frame()->Pane(FramePane::ToDo)->widget()));

    // Its own switch chosen from the bar shown for use: the bar stays.
    FocusList();
    Key(List(), Qt::Key_Alt, Qt::AltModifier);
    QAction* view = nullptr;
    for (QAction* a : menus)
        if (a->menu()->actions().contains(Frame()->Action(frame::kIdMenuBar)))
            view = a;
    ASSERT_NE(view, nullptr);
    for (size_t i = 0; i < menus.size() && bar->activeAction() != view; ++i)
        Key(Focus(), Qt::Key_Right);
    Key(Focus(), Qt::Key_Down);
    ASSERT_EQ(QApplication::activePopupWidget(), view->menu());
    ASSERT_EQ(view->menu()->activeAction(), Frame()->Action(frame::kIdMenuBar));
    Key(view->menu(), Qt::Key_Return);
    Settle();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(Frame()->Action(frame::kIdMenuBar)->isChecked());
}

// A right click on the tool bar offers the menu bar's switch first (the
// way back to a hidden menu bar by the mouse), then the bars and panes.
TEST_F(FrameMenusKeysTest, TheToolBarsContextMenuOffersTheMenuBarBack)
{
    Start(true);
    QMenuBar* bar = Frame()->menuBar();
    Frame()->Action(frame::kIdMenuBar)->trigger();
    Settle();
    ASSERT_FALSE(bar->isVisible());
    QToolBar* tools = Frame()->ToolBar();
    const QPoint at(tools->width() - 3, tools->height() / 2);
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, tools->mapToGlobal(at));
    QApplication::sendEvent(tools, &request);
    Settle();
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr) << "no context menu";
    ASSERT_FALSE(menu->actions().isEmpty());
    QAction* first = menu->actions().constFirst();
    EXPECT_EQ(first->text(), QStringLiteral("メニュー バー(&M)"));
    EXPECT_TRUE(first->isCheckable());
    EXPECT_FALSE(first->isChecked());
    bool toolBarToo = false;
    for (QAction* a : menu->actions())
        toolBarToo = toolBarToo || a->text() == QStringLiteral("ツール バー");
    EXPECT_TRUE(toolBarToo) << "the tool bar's own switch is gone";
    first->trigger();
    menu->close();
    Settle();
    EXPECT_TRUE(bar->isVisible());
}

// After a lone Alt the title the keys are on is drawn marked (in the
// highlight colour, as an open menu's title), and the mark moves with the
// arrows; without the keyboard no title is marked.
TEST_F(FrameMenusKeysTest, ALoneAltMarksTheTitleTheKeysAreOn)
{
    Start(true);
    QMenuBar* bar = Frame()->menuBar();
    std::vector<QAction*> menus;
    for (QAction* a : bar->actions())
        if (a->menu() != nullptr)
            menus.push_back(a);
    ASSERT_GE(menus.size(), 2u);
    // The share of the title's pixels in the highlight colour.
    auto marked = [bar](QAction* title) {
        const QImage shot = bar->grab().toImage();
        const QRect area = bar->actionGeometry(title) & shot.rect();
        const QColor mark = bar->palette().color(QPalette::Highlight);
        int hits = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                hits += shot.pixelColor(x, y) == mark;
        return area.isEmpty() ? 0.0 : static_cast<double>(hits) / (area.width() * area.height());
    };
    FocusList();
    EXPECT_LT(marked(menus[0]), 0.05) << "a title is marked before the keys reach the bar";
    Key(List(), Qt::Key_Alt, Qt::AltModifier);
    ASSERT_EQ(bar->activeAction(), menus[0]);
    EXPECT_GT(marked(menus[0]), 0.3) << "the title the keys are on is not marked";
    EXPECT_LT(marked(menus[1]), 0.05);
    Key(Focus(), Qt::Key_Right);
    ASSERT_EQ(bar->activeAction(), menus[1]);
    EXPECT_LT(marked(menus[0]), 0.05);
    EXPECT_GT(marked(menus[1]), 0.3);
    Key(Focus(), Qt::Key_Escape);
    EXPECT_LT(marked(menus[1]), 0.05) << "the mark stays after the keys left the bar";
}

// ---- the help pages and the README against the menus ------------------------------------

QString SourceText(const std::string& relative)
{
    QFile file(QString::fromStdString(SourceDir() + "/" + relative));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A menu text as the documentation names it: no mnemonic, no "...", no keys.
QString Plain(QString text)
{
    text = text.section(QLatin1Char('\t'), 0, 0);
    text.remove(QRegularExpression(QStringLiteral("\\(&.\\)")));
    text.remove(QLatin1Char('&'));
    text.remove(QStringLiteral("..."));
    return text.trimmed();
}

// Where the help pages send the user into a menu (「M」メニューの「I」) and
// where the README does (M › I), the menu bar has that menu and the menu
// has that item.
TEST_F(FrameMenusKeysTest, TheHelpAndTheReadmeFindEveryMenuItemWhereTheySayItIs)
{
    Start(true);
    std::map<QString, QStringList> items;
    for (QAction* title : Frame()->menuBar()->actions()) {
        if (title->menu() == nullptr)
            continue;
        std::vector<QAction*> all;
        Walk(title->menu(), all);
        for (QAction* item : all)
            items[Plain(title->text())] << Plain(item->text());
    }
    struct Place {
        std::string file;
        QString menu;
        QString item;
    };
    std::vector<Place> places;
    const QRegularExpression inHelp(QStringLiteral("「([^」]+)」メニューの「([^」]+)」"));
    for (const auto& entry : std::filesystem::directory_iterator(SourceDir() + "/resources/help")) {
        if (entry.path().extension() != ".htm")
            continue;
        const std::string name = "resources/help/" + entry.path().filename().string();
        for (const QRegularExpressionMatch& m : inHelp.globalMatch(SourceText(name)))
            places.push_back({name, m.captured(1), m.captured(2)});
    }
    const QRegularExpression inReadme(
        QStringLiteral("([^\\x{0}-\\x{7F}\\s]+) › ([^\\x{0}-\\x{7F}\\s]+(?: [^\\x{0}-\\x{7F}\\s]+)*)"));
    for (const QRegularExpressionMatch& m : inReadme.globalMatch(SourceText("README.md")))
        places.push_back({"README.md", m.captured(1), m.captured(2)});
    ASSERT_FALSE(places.empty());
    for (const Place& p : places) {
        SCOPED_TRACE(p.file + ": " + p.menu.toStdString() + " / " + p.item.toStdString());
        const auto menu = items.find(p.menu);
        ASSERT_NE(menu, items.end()) << "no such menu";
        bool found = false;
        for (const QString& item : menu->second)
            found = found || item.startsWith(p.item);
        EXPECT_TRUE(found) << "the menu has no such item";
    }
}

// Each row of the shortcut help with one key names what that key runs as
// the menus name the command (its description holds the command's text).
TEST_F(FrameMenusKeysTest, TheShortcutHelpNamesEachKeysCommandAsTheMenusDo)
{
    Start(true);
    std::map<int, int> commands; // the key combination (combined) and its command
    auto add = [&commands](const char* keys, int id) {
        for (const QString& one : QString::fromLatin1(keys).split(QStringLiteral("; "), Qt::SkipEmptyParts)) {
            const QKeySequence sequence(one, QKeySequence::PortableText);
            if (sequence.count() == 1)
                commands.emplace(sequence[0].toCombined(), id);
        }
    };
    for (const frame::AcceleratorInfo& a : frame::Accelerators())
        add(a.keys, a.command);
    for (const frame::CommandInfo& c : frame::Commands())
        add(c.shortcut, c.id);
    for (const viewcmd::ViewCommandInfo& c : viewcmd::ViewCommands())
        add(c.shortcut, c.id);

    const QRegularExpression row(QStringLiteral("<tr><td>([^<]+)</td><td>([^<]+)</td></tr>"));
    int checked = 0;
    for (const QRegularExpressionMatch& m : row.globalMatch(SourceText("resources/help/tips_shortcut.htm"))) {
        const QString keys = m.captured(1);
        // Rows of several keys ("Ctrl+Z / Ctrl+Y", "F5 ～ F9") and of keys
        // no command has (F10, a lone Alt) name no one command.
        const QKeySequence sequence(keys, QKeySequence::PortableText);
        if (sequence.count() != 1 || sequence.toString(QKeySequence::PortableText) != keys)
            continue;
        const auto command = commands.find(sequence[0].toCombined());
        if (command == commands.end())
            continue;
        QAction* action = Frame()->Action(command->second);
        ASSERT_NE(action, nullptr) << keys.toStdString();
        const QString text = Plain(action->text());
        EXPECT_TRUE(m.captured(2).contains(text))
            << keys.toStdString() << " runs \"" << text.toStdString() << "\", the help says \""
            << m.captured(2).toStdString() << "\"";
        ++checked;
    }
    EXPECT_GE(checked, 10) << "the rows were not read";
}

TEST_F(FrameMenusKeysTest, AStartWithoutFilesLaysOutTheChartAndItsCalendarHeader)
{
    Start(true);
    ASSERT_EQ(Doc()->current_file, nullptr);
    for (int number : {0, 1}) {
        CVornView* view = Frame()->Views()->View(number);
        ASSERT_NE(view, nullptr);
        CVornListCtrl* list = view->List();
        // Name, status and the chart, in this order.
        ASSERT_GE(list->ColumnCount(), 3) << "view " << number;
        ASSERT_GE(view->Columns().size(), 3u) << "view " << number;
        const int chart = list->ColumnCount() - 1;
        if (number == 1) {
            EXPECT_GT(list->ColumnWidth(chart), 100) << "the chart column is laid out";
            // The header paints its calendar over the chart column.
            CVornHeaderCtrl* header = view->Header();
            EXPECT_GT(header->ChartRight() - header->ChartLeft(), 100);
            Frame()->grab();
            EXPECT_FALSE(header->LastLabels().empty()) << "the calendar header shows its scale";
        }
    }
}

// ---- the title -----------------------------------------------------------------------------

TEST_F(FrameMenusKeysTest, APortableStartNamesItselfInTheTitle)
{
    Start(false);
    ASSERT_TRUE(app_->IsPortable());
    EXPECT_TRUE(Frame()->windowTitle().endsWith(QStringLiteral("Vorn.5 Professional (Portable)")))
        << Frame()->windowTitle().toStdString();
    FocusList();
    Key(List(), Qt::Key_N, Qt::ControlModifier);
    if (List()->EditPopup().IsOpen())
        List()->EditPopup().CloseEdit();
    Settle();
    ASSERT_NE(Doc()->current_file, nullptr);
    EXPECT_TRUE(Frame()->windowTitle().endsWith(QStringLiteral(" - Vorn.5 Professional (Portable)")))
        << Frame()->windowTitle().toStdString();
}

TEST_F(FrameMenusKeysTest, AnInstalledStartShowsTheProductNameAlone)
{
    Start(true);
    ASSERT_FALSE(app_->IsPortable());
    EXPECT_TRUE(Frame()->windowTitle().endsWith(QStringLiteral(" Vorn.5 Professional")))
        << Frame()->windowTitle().toStdString();
}

// Disabled: on a loaded machine the answering timer sometimes finds the save
// chooser not yet holding the path and the chooser stays open. Run it with
// --gtest_also_run_disabled_tests.
TEST_F(FrameMenusKeysTest, SaveAsOfAReadOnlyFileLeavesTheReadOnlyMarkBehind)
{
    Start(true);
    ModalAnswers answers;
    const std::string docs = env.tmp / "docs";
    std::filesystem::create_directories(docs);
    FocusList();
    Key(List(), Qt::Key_N, Qt::ControlModifier);
    if (List()->EditPopup().IsOpen())
        List()->EditPopup().CloseEdit();
    Settle();
    answers.save_path = QString::fromStdString(docs + "/plan.xhc5");
    Key(List(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(std::filesystem::exists(docs + "/plan.xhc5"));
    FocusList();
    Key(List(), Qt::Key_W, Qt::ControlModifier);
    ASSERT_EQ(Doc()->current_file, nullptr);
    // A copy under another name opens read-only (after a warning).
    std::filesystem::copy_file(docs + "/plan.xhc5", docs + "/copy.xhc5");
    ASSERT_TRUE(Frame()->OpenDocumentFile(shelltest::W(docs + "/copy.xhc5")));
    Settle();
    ASSERT_NE(Doc()->current_file, nullptr);
    EXPECT_EQ(Frame()->windowTitle(), QStringLiteral("copy.xhc5 [読み取り専用] - Vorn.5 Professional"));

    answers.save_path = QString::fromStdString(docs + "/renamed.xhc5");
    ASSERT_TRUE(Frame()->Action(frame::kIdFileSaveAs)->isEnabled());
    Frame()->Action(frame::kIdFileSaveAs)->trigger();
    Settle();
    ASSERT_TRUE(std::filesystem::exists(docs + "/renamed.xhc5"));
    EXPECT_EQ(Frame()->windowTitle(), QStringLiteral("renamed.xhc5 - Vorn.5 Professional"));
    // The file takes changes again.
    EXPECT_TRUE(Frame()->Action(frame::kIdFileSave)->isEnabled());
}

// ---- the hover help and the hovered column -----------------------------------------------

TEST_F(FrameMenusKeysTest, TheHoverHelpAppearsOverTheChartAfterARestAndGoesAtTheFirstMove)
{
    Start(true);
    CTask* task = NewFileWithTask();
    ASSERT_NE(task, nullptr);
    CVornListCtrl* list = List();
    const int item = list->FindItem(task);
    ASSERT_GE(item, 0);
    const int chart = list->ColumnCount() - 1;
    int left = 0;
    for (int c = 0; c < chart; ++c)
        left += list->ColumnWidth(c);
    const QPoint at(left + 40, list->ItemRect(item).center().y());
    QCursor::setPos(list->viewport()->mapToGlobal(at));
    QTest::mouseMove(list->viewport(), at);
    Settle();
    ASSERT_GE(View()->Header()->HoveredDay(), 0) << "active " << Frame()->isActiveWindow();
    CPopupHelp& help = list->HoverHelp();
    EXPECT_FALSE(help.isVisible());
    // The cursor rests: the idle passes show the help after 400 ms (the
    // wait ends sooner only on a machine too loaded to run them).
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(10000);
    while (!help.isVisible() && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        Settle();
    }
    EXPECT_TRUE(help.IsHelpShown());
    EXPECT_TRUE(help.isVisible());
    EXPECT_FALSE(help.HelpText().isEmpty());
    // Readable: the text in the list's font size (11 points by default).
    EXPECT_GE(help.height(), 14) << help.width() << "x" << help.height();
    // One pixel of movement hides it.
    QCursor::setPos(list->viewport()->mapToGlobal(at + QPoint(1, 0)));
    QTest::mouseMove(list->viewport(), at + QPoint(1, 0));
    Settle();
    EXPECT_FALSE(help.isVisible());
}

TEST_F(FrameMenusKeysTest, TheDistributionGivesTheHoveredColumnAVisibleTintAndEdges)
{
    Start(true);
    ColorScheme scheme;
    scheme.Load(app_->GetProfile());
    const uint32_t bg = scheme.GetColor(0, kColorBg);
    auto distance = [](uint32_t a, uint32_t b) {
        return std::max({std::abs(int(RgbRed(a)) - int(RgbRed(b))), std::abs(int(RgbGreen(a)) - int(RgbGreen(b))),
                         std::abs(int(RgbBlue(a)) - int(RgbBlue(b)))});
    };
    for (int slot : {kColorColSel, kColorColSelFocused}) {
        const uint32_t entry = scheme.GetEntry(slot);
        EXPECT_GT(entry >> 24, 8u) << "slot " << slot << " is translucent but seen";
        EXPECT_LT(entry >> 24, 255u) << "slot " << slot << " lets the cells show through";
        EXPECT_GE(distance(scheme.GetColor(0, slot), bg), 16) << "slot " << slot;
    }
    for (int slot : {kColorColSelEdge, kColorColSelEdgeFocused}) {
        EXPECT_EQ(scheme.GetEntry(slot) >> 24, 255u) << "slot " << slot;
        EXPECT_GE(distance(scheme.GetColor(0, slot), bg), 64) << "slot " << slot;
    }
}

// ---- the menu bar ---------------------------------------------------------------------------

// What a menu shows for an item: the text, and after a tab the keys (the
// text's own, else the bound shortcut in the desktop's form).
QString Shown(const QAction* action)
{
    QString text = action->text();
    if (!text.contains(QLatin1Char('\t')) && !action->shortcut().isEmpty())
        text += QLatin1Char('\t') + action->shortcut().toString(QKeySequence::NativeText);
    return text;
}

TEST_F(FrameMenusKeysTest, TheMenuBarHoldsTheViewsCommandsAsTheSameActions)
{
    Start(true);
    const std::vector<QAction*> shown = MenuBarActions();
    auto inMenus = [&shown](const QAction* action) {
        return std::find(shown.begin(), shown.end(), action) != shown.end();
    };
    using namespace viewcmd;
    // Editing, new tasks, moving, sorting, the scales, the pens and the
    // chart's period: each the very action the tool bar and the keys use.
    for (int id : {kCut, kCopy, kPaste, kDeleteMenu, kNewTask, kNewFolder, kRename, kMoveUp, kMoveDown, kLevelUp,
                   kLevelDown, kSortName, kSortDate, kSortPriority, kSortReverse, kSortColumnFirst, kReverse, kOpenTree,
                   kCloseTree, kScaleShort, kScaleMedium, kScaleLong, kScaleCycle, 32897, 32898, 32899, 32900, 32901,
                   kResetChartDate, kAutoSeek, kFillHoliday, kUndo, kRedo}) {
        QAction* action = Frame()->Action(id);
        ASSERT_NE(action, nullptr) << id;
        EXPECT_TRUE(inMenus(action)) << "not in the menu bar: " << id;
    }
    // The sort commands stand in the edit menu's own submenu.
    QMenu* edit = MenuNamed(QStringLiteral("編集(&E)"));
    ASSERT_NE(edit, nullptr);
    QMenu* sort = nullptr;
    for (QAction* a : edit->actions())
        if (a->menu() != nullptr && a->text() == QStringLiteral("並べ替え(&B)"))
            sort = a->menu();
    ASSERT_NE(sort, nullptr);
    EXPECT_TRUE(sort->actions().contains(Frame()->Action(kSortPriority)));
    // The tool bar's scale buttons are the menu's items.
    EXPECT_TRUE(Frame()->ToolBar()->actions().contains(Frame()->Action(kScaleShort)));
    // No command is made twice: every item of the menus has its id once.
    std::map<int, QAction*> byId;
    for (QAction* a : shown) {
        const int id = a->data().toInt();
        if (id == 0)
            continue;
        const auto [it, fresh] = byId.emplace(id, a);
        EXPECT_TRUE(fresh || it->second == a) << "two actions for " << id;
    }
}

TEST_F(FrameMenusKeysTest, MenuItemsReadAsTheProgramWritesThemWithTheirKeys)
{
    Start(true);
    using namespace viewcmd;
    struct Case {
        int id;
        QString shown;
    };
    const std::vector<Case> cases = {
        {kOpenTree, QStringLiteral("フォルダをすべて開く(&O)\tCtrl+Shift+→")},
        {kCloseTree, QStringLiteral("フォルダをすべて閉じる(&S)\tCtrl+Shift+←")},
        {kRename, QStringLiteral("名前の変更(&R)\tF2")},
        {kDeleteMenu, QStringLiteral("削除(&D)\tDelete")},
        {kSortName, QStringLiteral("名前順に並べ替え(&M)\tN")},
        {kSortDate, QStringLiteral("日付順に並べ替え(&G)\tD")},
        {kSortPriority, QStringLiteral("優先度")},
        {kSortReverse, QStringLiteral("逆順")},
        {kSortColumnFirst, QStringLiteral("状態")},
        {kCut, QStringLiteral("切り取り(&X)\tCtrl+X")},
        {kResetChartDate, QStringLiteral("表示期間リセット(&R)\tCtrl+H")},
        {kScaleCycle, QStringLiteral("モード切替(&C)\tF4")},
        {frame::kIdFindNext, QStringLiteral("次を検索(&I)\tF3")},
    };
    Frame()->RefreshCommands();
    for (const Case& c : cases) {
        const QAction* action = Frame()->Action(c.id);
        ASSERT_NE(action, nullptr) << c.id;
        EXPECT_EQ(Shown(action), c.shown) << c.id;
    }
    // The tool bar shows the texts without the keys.
    EXPECT_EQ(Frame()->Action(kResetChartDate)->toolTip(), QStringLiteral("表示期間リセット"));
}

TEST_F(FrameMenusKeysTest, TheListsMenuNamesTheSortsAsTheCommandsDo)
{
    // User columns 2 (named) and 5 (unnamed) are on, the others off.
    Start(true, {{L"Column02", {L"Enable", L"true"}},
                 {L"Column02", {L"Name", L"担当"}},
                 {L"Column05", {L"Enable", L"1"}}});
    CTask* task = NewFileWithTask();
    ASSERT_NE(task, nullptr);
    CVornListCtrl* list = List();
    const QRect row = list->ItemRect(list->FindItem(task));
    QStringList sorts;
    bool seen = false;
    // The menu opens modally; its sort submenu is read, then it closes.
    QTimer::singleShot(300, [&]() {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (popup == nullptr)
            return;
        seen = true;
        for (QAction* a : popup->actions())
            if (a->menu() != nullptr)
                for (QAction* item : a->menu()->actions())
                    if (!item->isSeparator())
                        sorts << item->text();
        popup->close();
    });
    const QPoint at(CVornListCtrl::LabelLeft(task) + 12, row.center().y());
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &event);
    Settle();
    ASSERT_TRUE(seen);
    EXPECT_TRUE(sorts.contains(QStringLiteral("優先度"))) << sorts.join(u',').toStdString();
    EXPECT_TRUE(sorts.contains(QStringLiteral("逆順"))) << sorts.join(u',').toStdString();
    EXPECT_TRUE(sorts.contains(QStringLiteral("状態"))) << sorts.join(u',').toStdString();
    EXPECT_TRUE(sorts.contains(QStringLiteral("名前順に並べ替え(&M)\tN"))) << sorts.join(u',').toStdString();
    // The switched-on user columns sort from the menu under their captions;
    // the others are not offered.
    EXPECT_TRUE(sorts.contains(QStringLiteral("2:担当"))) << sorts.join(u',').toStdString();
    EXPECT_TRUE(sorts.contains(QStringLiteral("5:ユーザ定義5"))) << sorts.join(u',').toStdString();
    EXPECT_FALSE(sorts.contains(QStringLiteral("1:ユーザ定義1"))) << sorts.join(u',').toStdString();
    EXPECT_FALSE(sorts.contains(QStringLiteral("(error)"))) << sorts.join(u',').toStdString();

    // The menu bar's sort menu offers the same.
    QMenu* sortMenu = nullptr;
    for (QAction* top : Frame()->menuBar()->actions())
        if (top->menu() != nullptr)
            for (QAction* item : top->menu()->actions())
                if (item->menu() != nullptr && item->text() == QStringLiteral("並べ替え(&B)"))
                    sortMenu = item->menu();
    ASSERT_NE(sortMenu, nullptr);
    emit sortMenu->aboutToShow();
    QStringList shown;
    for (QAction* item : sortMenu->actions())
        if (!item->isSeparator() && item->isVisible())
            shown << item->text();
    EXPECT_TRUE(shown.contains(QStringLiteral("2:担当"))) << shown.join(u',').toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("5:ユーザ定義5"))) << shown.join(u',').toStdString();
    EXPECT_EQ(shown.size(), 8) << shown.join(u',').toStdString();
}

} // namespace
