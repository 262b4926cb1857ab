// The program looks and reads as a Japanese desktop program: disabled
// controls are drawn in the grey text colour under the program's own style,
// message boxes and Qt's own dialogs speak Japanese, file choosers open in
// the task file's folder, the help button shows a help picture, the splash
// spins its icon, and every copyright notice names the same years.
#include "shell/frame/MainFrame.h"

#include "shell/FileDialogFolder.h"
#include "shell/QtTranslations.h"
#include "shell/frame/Credits.h"
#include "shell/frame/HelpCommands.h"
#include "shell/frame/InstalledDialogs.h"
#include "shell/frame/QtHosts.h"
#include "shell/frame/SplashWnd.h"
#include "shell/frame/TitleImage.h"
#include "shell/frame/VisualStyle.h"

#include "dialogs/OptionPageSystem.h"
#include "document/DocumentHost.h"
#include "document/ProgramState.h"
#include "foundation/app/VornApp.h"
#include "panes/CalendarField.h"
#include "panes/ColorBtn.h"
#include "tests/frame/FrameTestSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStyleFactory>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

using namespace frame;

namespace {

// The darkest grey value (qGray) inside `area` of the image; 255 when empty.
int Darkest(const QImage& image, QRect area = QRect())
{
    // A null rect, the default argument, stands for the whole image. The intersection below then
    // cuts off whatever part of a given area lies outside, so that no pixel beyond the image is
    // read.
    if (area.isNull())
        area = image.rect();
    area &= image.rect();
    // 255 is the highest value qGray gives, so an area that misses the image runs neither loop and
    // yields 255. The callers' upper limits (60, 160, 170) then fail instead of passing on
    // nothing.
    int darkest = 255;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            darkest = std::min(darkest, qGray(image.pixel(x, y)));
    return darkest;
}

// Leaves the widget shown, so a second call after setEnabled pictures the same window in its new
// state. RGB32 drops the alpha channel, which lets callers compare pixels by colour alone.
QImage Picture(QWidget& widget)
{
    widget.show();
    // The pending show, layout and paint events run before the grab.
    QApplication::processEvents();
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// One character at U+3000 or above is enough; kana and kanji lie there and Latin letters do not.
// The test is coarse: a text that mixes Japanese with English passes too, so callers look for
// known English words separately.
bool HasJapanese(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x3000; });
}

// The program's own style over the whole application for one test; the
// tests' plain Fusion afterwards.
class OwnStyleTest : public ::testing::Test {
protected:
    void SetUp() override { visual::ApplyAppLook(100); }
    void TearDown() override
    {
        // QApplication takes ownership of the new style. The palette is read from the style just
        // set, so these two lines must stay in this order.
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(QApplication::style()->standardPalette());
    }
};

} // namespace

TEST(DisabledLook, EveryStyleKeepsGreyTextForDisabledControls)
{
    // The ten looks are examined through PaletteFor alone and never applied, so this test needs no
    // fixture to put the application's style back.
    for (int look = 100; look <= 109; ++look) {
        const QPalette palette = visual::PaletteFor(look);
        for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText}) {
            const QColor enabled = palette.color(QPalette::Active, role);
            const QColor disabled = palette.color(QPalette::Disabled, role);
            EXPECT_NE(disabled, enabled) << look << " role " << role;
            // A neutral grey, neither black nor white.
            EXPECT_EQ(disabled.red(), disabled.green()) << look;
            EXPECT_EQ(disabled.green(), disabled.blue()) << look;
            // With the three channels equal, red stands for the grey level: the 109 of look 100
            // lies well inside the range of 61 to 199.
            EXPECT_GT(disabled.red(), 60) << look;
            EXPECT_LT(disabled.red(), 200) << look;
        }
        // The enabled groups keep their readable text.
        EXPECT_EQ(palette.color(QPalette::Inactive, QPalette::Text), palette.color(QPalette::Active, QPalette::Text));
    }
    // The program's own look: the system's grey text.
    EXPECT_EQ(visual::PaletteFor(100).color(QPalette::Disabled, QPalette::WindowText), QColor(109, 109, 109));
    EXPECT_EQ(visual::PaletteFor(100).color(QPalette::Active, QPalette::WindowText), QColor(Qt::black));
}

// Each control is drawn enabled, then disabled, and judged by its darkest pixel alone. Black text
// gives a value near 0; the grey text colour 109, 109, 109 gives qGray 109, inside 85 to 160. A
// lower value means that something is still drawn dark, a higher one that no text can be seen.
TEST_F(OwnStyleTest, EveryKindOfControlDrawsItsDisabledStateInGrey)
{
    struct Kind {
        const char* name;
        // Returns a new widget without a parent; the loop below takes ownership of it.
        std::function<QWidget*()> make;
        // The part of the control whose text is checked (the whole when null).
        std::function<QWidget*(QWidget*)> part;
    };
    const Kind kinds[] = {
        {"check box", [] { return new QCheckBox(QStringLiteral("タスク完了後は既定色で表示")); }, nullptr},
        {"radio button", [] { return new QRadioButton(QStringLiteral("毎日")); }, nullptr},
        {"push button", [] { return new QPushButton(QStringLiteral("設定")); }, nullptr},
        {"line edit", [] { return new QLineEdit(QStringLiteral("設計書")); }, nullptr},
        {"label", [] { return new QLabel(QStringLiteral("現在")); }, nullptr},
        {"group box title",
         [] {
             auto* box = new QGroupBox(QStringLiteral("背景"));
             // Without a layout the box has no size hint, so the resize below asks for 160 by 30.
             // This minimum raises the height to 60 and leaves room for the title and the frame.
             box->setMinimumSize(120, 60);
             return box;
         },
         nullptr},
        {"combo box",
         [] {
             auto* combo = new QComboBox;
             combo->addItem(QStringLiteral("既定"));
             return combo;
         },
         nullptr},
        {"spin box",
         [] {
             auto* spin = new QSpinBox;
             // 18 lies within a spin box's default range of 0 to 99, so it is shown as given.
             spin->setValue(18);
             return spin;
         },
         nullptr},
        {"text field", [] { return new QPlainTextEdit(QStringLiteral("所有者")); }, nullptr},
        {"list rows",
         [] {
             auto* list = new QListWidget;
             list->addItems({QStringLiteral("設計"), QStringLiteral("実装")});
             return list;
         },
         nullptr},
        {"tree rows",
         [] {
             auto* tree = new QTreeWidget;
             tree->setHeaderHidden(true);
             // The tree owns this item and the item owns its child, so deleting the tree frees
             // both.
             auto* item = new QTreeWidgetItem(tree, {QStringLiteral("工程")});
             new QTreeWidgetItem(item, {QStringLiteral("試験")});
             // Comes after the child is added, so that the nested row is drawn and checked as
             // well.
             tree->expandAll();
             return tree;
         },
         nullptr},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        std::unique_ptr<QWidget> widget(kind.make());
        QFont font = widget->font();
        // Larger strokes contain pixels wholly in the text colour. Thin smoothed strokes blend
        // with the background, which would lift the darkest value and make even black text look
        // grey.
        font.setPixelSize(18);
        widget->setFont(font);
        // Sized after the font is set, because the size hint depends on it.
        widget->resize(std::max(widget->sizeHint().width(), 160), std::max(widget->sizeHint().height(), 30));
        // Enabled, the text is black: the check below sees the text.
        EXPECT_LT(Darkest(Picture(*widget)), 60);
        widget->setEnabled(false);
        const int darkest = Darkest(Picture(*widget));
        EXPECT_GE(darkest, 85) << "drawn as if enabled";
        EXPECT_LE(darkest, 160) << "no grey text drawn";
    }
}

TEST_F(OwnStyleTest, TheDateFieldsCalendarTurnsGreyWhenTheDateIsOff)
{
    QWidget page;
    // The page owns this layout, which is why it is never deleted here.
    auto* layout = new QVBoxLayout(&page);
    CalendarField field(&page, layout, 1, 2, QStringLiteral("開始"));
    field.ShowDate(DateValue::FromDate(2024, 5, 10));
    page.resize(320, 300);
    QCalendarWidget* calendar = page.findChild<QCalendarWidget*>();
    ASSERT_NE(calendar, nullptr);
    // Only the grid of days is pictured. Dark text elsewhere on the page would otherwise decide
    // the darkest value.
    QTableView* days = calendar->findChild<QTableView*>();
    ASSERT_NE(days, nullptr);
    field.SetOn(true);
    page.show();
    QApplication::processEvents();
    // Black text must be found first; only then does the grey after SetOn(false) come from the
    // switch and not from an empty grid.
    EXPECT_LT(Darkest(days->grab().toImage()), 60);
    field.SetOn(false);
    QApplication::processEvents();
    const int darkest = Darkest(days->grab().toImage());
    EXPECT_GE(darkest, 85);
    EXPECT_LE(darkest, 170);
}

TEST_F(OwnStyleTest, ADisabledMenuItemIsGrey)
{
    QMenu menu;
    QAction* on = menu.addAction(QStringLiteral("貼り付け(&P)"));
    QAction* off = menu.addAction(QStringLiteral("切り取り(&T)"));
    off->setEnabled(false);
    // popup returns at once, where exec would wait for the menu to close. The events run next, so
    // the menu is on screen before it is pictured.
    menu.popup(QPoint(10, 10));
    QApplication::processEvents();
    const QImage image = menu.grab().toImage();
    // Both items are in one picture, and each is judged inside its own rectangle. Over the whole
    // menu the black text of the enabled item would hide the grey of the other.
    EXPECT_LT(Darkest(image, menu.actionGeometry(on)), 60);
    const int darkest = Darkest(image, menu.actionGeometry(off));
    EXPECT_GE(darkest, 85);
    EXPECT_LE(darkest, 170);
    menu.close();
}

TEST_F(OwnStyleTest, ADisabledColourButtonShowsItsColourFadedNotABlankSwatch)
{
    CColorBtn button;
    button.resize(80, 24);
    // The lowest byte holds red: 0x0000FF is expected to appear as 255, 0, 0 below.
    button.SetColor(0x0000FF); // red
    const QPoint middle(80 / 2 - 5, 12);
    const QColor enabled = QColor(Picture(button).pixel(middle));
    EXPECT_EQ(enabled, QColor(255, 0, 0));
    button.setEnabled(false);
    const QImage image = Picture(button);
    const QColor face = button.palette().color(QPalette::Disabled, QPalette::Button);
    const QColor shown(image.pixel(middle));
    // The faded colour is the average of the swatch and the button's face, halved in whole numbers
    // for each channel. A face of 240, 240, 240 would give (255 + 240) / 2 = 247 for red and 120
    // for green and blue.
    EXPECT_EQ(shown, QColor((255 + face.red()) / 2, face.green() / 2, face.blue() / 2)) << shown.name().toStdString();
    EXPECT_NE(shown, QColor(Qt::white));
    // The outline is the grey text colour, never black.
    const QColor outline(image.pixel(9, 12));
    EXPECT_EQ(outline, button.palette().color(QPalette::Disabled, QPalette::ButtonText)) << outline.name().toStdString();
    EXPECT_GE(Darkest(image), 85);
}

namespace {

// The real main frame with the program's hosts and its own style.
class JapaneseFrameTest : public VornDocTest {
protected:
    // registryDir_ is declared before registry_ because members are built in that order and the
    // override needs the folder's path. Both are ready before SetUp creates the frame.
    JapaneseFrameTest() : registry_("VORN_REGISTRY_DIR", registryDir_.path()) {}

    void SetUp() override
    {
        VornDocTest::SetUp();
        app_.SetStartupComplete(true);
        frame_ = std::make_unique<MainFrame>(doc_.get());
        frame_->resize(1280, 800);
        frame_->Create();
        frame_->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The chooser test's runner captures that test's local variables by reference. They are
        // gone by now, so the runner is removed before anything is torn down.
        SetDialogRunner(nullptr);
        // The frame was given a plain pointer to the document, so it must go before the base
        // fixture's TearDown.
        frame_.reset();
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(QApplication::style()->standardPalette());
        VornDocTest::TearDown();
    }

    // Compares the whole title including its mnemonic, as in 編集(&E). Gives null when no title
    // matches, so callers check the result before use.
    QMenu* MenuNamed(const QString& title)
    {
        for (QAction* a : frame_->menuBar()->actions())
            if (a->text() == title)
                return a->menu();
        return nullptr;
    }

    testsupport::TempDir registryDir_;
    testsupport::EnvOverride registry_;
    std::unique_ptr<MainFrame> frame_;
};

} // namespace

TEST_F(JapaneseFrameTest, TheEditMenuWithNothingSelectedShowsItsCommandsGrey)
{
    doc_->selection.clear();
    // The selection was emptied directly in the document, so the commands are brought up to date
    // before the menu is opened and pictured.
    frame_->RefreshCommands();
    QMenu* edit = MenuNamed(QStringLiteral("編集(&E)"));
    ASSERT_NE(edit, nullptr);
    edit->popup(frame_->mapToGlobal(QPoint(40, 30)));
    QApplication::processEvents();
    const QImage image = edit->grab().toImage();
    int disabled = 0;
    for (QAction* a : edit->actions()) {
        // Separators and entries without text have nothing to judge, and enabled commands are
        // meant to be black.
        if (a->isSeparator() || a->isEnabled() || a->text().isEmpty())
            continue;
        ++disabled;
        const int darkest = Darkest(image, edit->actionGeometry(a));
        EXPECT_GE(darkest, 85) << a->text().toStdString() << " looks enabled";
        EXPECT_LE(darkest, 170) << a->text().toStdString();
    }
    // Without this check the test would pass when no command was disabled, as the loop would have
    // compared nothing.
    EXPECT_GT(disabled, 0);
    edit->close();
}

TEST_F(JapaneseFrameTest, MessageBoxButtonsReadJapanese)
{
    QtUiServices ui([this]() -> QWidget* { return frame_.get(); });
    struct Case {
        MsgButtons buttons;
        QStringList texts;
    };
    const Case cases[] = {
        {MsgButtons::Ok, {QStringLiteral("OK")}},
        {MsgButtons::OkCancel, {QStringLiteral("OK"), QStringLiteral("キャンセル")}},
        {MsgButtons::YesNo, {QStringLiteral("はい(&Y)"), QStringLiteral("いいえ(&N)")}},
        {MsgButtons::YesNoCancel,
         {QStringLiteral("はい(&Y)"), QStringLiteral("いいえ(&N)"), QStringLiteral("キャンセル")}},
        {MsgButtons::RetryCancel, {QStringLiteral("再試行(&R)"), QStringLiteral("キャンセル")}},
        {MsgButtons::AbortRetryIgnore,
         {QStringLiteral("中止(&A)"), QStringLiteral("再試行(&R)"), QStringLiteral("無視(&I)")}},
    };
    for (const Case& c : cases) {
        QStringList seen;
        // MessageBox blocks until it is answered. The timer is queued before the call and fires
        // inside the box's own event loop, where it reads the button texts and then clicks one so
        // that the call can return.
        QTimer::singleShot(0, [&seen]() {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr)
                return;
            for (QAbstractButton* b : box->buttons())
                seen << b->text();
            box->buttons().constFirst()->click();
        });
        ui.MessageBox(L"", L"ファイルを保存しますか？", MsgIcon::Question, c.buttons, MsgDefault::First);
        for (const QString& text : c.texts)
            EXPECT_TRUE(seen.contains(text)) << text.toStdString() << " missing from " << seen.join(',').toStdString();
        // The loop above accepts the buttons in whatever order the box arranges them; the equal
        // count rules out extra ones.
        EXPECT_EQ(seen.size(), c.texts.size());
    }
}

TEST_F(JapaneseFrameTest, EachAnswerOfABoxHasItsKey)
{
    QtUiServices ui([this]() -> QWidget* { return frame_.get(); });
    struct Case {
        const char* name;
        MsgButtons buttons;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        MsgAnswer answer;
    };
    // Letters answer with or without Alt. Esc gives Cancel where the box offers it, and No where
    // there is only Yes and No.
    const Case cases[] = {
        {"Y", MsgButtons::YesNoCancel, Qt::Key_Y, Qt::NoModifier, MsgAnswer::Yes},
        {"N", MsgButtons::YesNoCancel, Qt::Key_N, Qt::NoModifier, MsgAnswer::No},
        {"Esc", MsgButtons::YesNoCancel, Qt::Key_Escape, Qt::NoModifier, MsgAnswer::Cancel},
        {"Alt+N", MsgButtons::YesNoCancel, Qt::Key_N, Qt::AltModifier, MsgAnswer::No},
        {"Y of Yes and No", MsgButtons::YesNo, Qt::Key_Y, Qt::NoModifier, MsgAnswer::Yes},
        {"Esc of Yes and No", MsgButtons::YesNo, Qt::Key_Escape, Qt::NoModifier, MsgAnswer::No},
        {"R", MsgButtons::RetryCancel, Qt::Key_R, Qt::NoModifier, MsgAnswer::Retry},
        {"A", MsgButtons::AbortRetryIgnore, Qt::Key_A, Qt::NoModifier, MsgAnswer::Abort},
        {"I", MsgButtons::AbortRetryIgnore, Qt::Key_I, Qt::NoModifier, MsgAnswer::Ignore},
    };
    for (const Case& c : cases) {
        bool pressed = false;
        bool unanswered = false;
        bool shownAfterKey = false;
        // Becomes null when the box is destroyed, so neither the guard nor the check after the key
        // touches a deleted widget.
        QPointer<QWidget> box;
        // A key that answers nothing leaves the box open: the test ends it.
        QTimer guard;
        // Starts only once the key has been sent. If the box is still visible 1000 ms later it is
        // closed, so an unanswered key is reported as a failure instead of hanging the test. Being
        // local to the loop, the timer ends with each case.
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&]() {
            if (box != nullptr && box->isVisible()) {
                unanswered = true;
                box->close();
            }
        });
        QTimer::singleShot(0, [&]() {
            box = QApplication::activeModalWidget();
            if (box == nullptr)
                return;
            box->activateWindow();
            (void)QTest::qWaitForWindowActive(box);
            // The key goes to the widget with the focus, as a typed key would, or to the box when
            // nothing has it. keyClick delivers the event before it returns, so the next check
            // sees its immediate effect.
            QTest::keyClick(box->focusWidget() != nullptr ? box->focusWidget() : box.data(), c.key, c.modifiers);
            // The key answers at once: a key typed right behind it goes to
            // the window below, not to a box that is still closing.
            shownAfterKey = box != nullptr && box->isVisible();
            pressed = true;
            guard.start(1000);
        });
        const MsgAnswer answer =
            ui.MessageBox(L"", L"ファイルを保存しますか？", MsgIcon::Question, c.buttons, MsgDefault::First);
        EXPECT_TRUE(pressed) << c.name;
        EXPECT_FALSE(unanswered) << c.name << " answers nothing";
        EXPECT_FALSE(shownAfterKey) << c.name << " leaves the box on the screen after the answer";
        EXPECT_EQ(answer, c.answer) << c.name;
    }
}

TEST_F(JapaneseFrameTest, TheOpenChooserReadsJapaneseAndStartsInTheTaskFilesFolder)
{
    // Installed before the chooser is created, so that its labels are made with the catalogue in
    // place.
    ASSERT_TRUE(InstallQtTranslations()) << "Qt's Japanese catalogue is not installed in "
                                         << QtTranslationsFolder().toStdString();
    testsupport::TempDir files;
    const QString folder = QString::fromStdString(files.path());
    // The file itself is never created; the folder in its path is what the chooser must start in.
    doc_->SetPathName((folder + QStringLiteral("/plan.xhc5")).toStdWString());
    QString directory;
    QStringList labels;
    // Takes the place of running the dialog: it reads the chooser while it is briefly shown and
    // returns Rejected, so the call below yields an empty path.
    SetDialogRunner([&](QDialog& dialog) {
        if (auto* chooser = qobject_cast<QFileDialog*>(&dialog)) {
            // A native dialog has no Qt labels to find. The option has to be set before the dialog
            // is shown.
            chooser->setOption(QFileDialog::DontUseNativeDialog);
            directory = chooser->directory().absolutePath();
            chooser->show();
            QApplication::processEvents();
            for (QLabel* label : chooser->findChildren<QLabel*>())
                if (!label->text().isEmpty())
                    labels << label->text();
            chooser->hide();
        }
        return int(QDialog::Rejected);
    });
    InstalledDialogs dialogs([this]() { return frame_.get(); });
    EXPECT_EQ(dialogs.ChooseTaskFileOpenPath(), L"");
    // Canonical paths are compared because a temporary folder may be reached through a symbolic
    // link.
    EXPECT_EQ(QDir(directory).canonicalPath(), QDir(folder).canonicalPath());
    // An empty list would let the loop below pass without checking a single label.
    ASSERT_FALSE(labels.isEmpty());
    for (const QString& label : labels) {
        EXPECT_TRUE(HasJapanese(label)) << label.toStdString();
        EXPECT_FALSE(label.contains(QStringLiteral("Look in"))) << label.toStdString();
        EXPECT_FALSE(label.contains(QStringLiteral("File name"))) << label.toStdString();
    }
}

TEST(FileDialogFolder, TheTaskFilesFolderElseTheDocumentsNeverTheWorkingFolder)
{
    testsupport::TempDir work;
    testsupport::TempDir files;
    const QString previous = QDir::currentPath();
    // The working folder becomes a fresh folder distinct from the expected one, so falling back to
    // it would be noticed.
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(work.path())));
    const QString folder = QString::fromStdString(files.path());
    EXPECT_EQ(FileDialogFolder((folder + QStringLiteral("/plan.xhc5")).toStdWString()), folder);
    // Works out the expected fallback: the documents folder if it exists, otherwise the home
    // folder, as on a machine that has no documents folder.
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty() || !QDir(documents).exists())
        documents = QDir::homePath();
    // Three paths without a usable folder: an empty one, one whose folder does not exist, and a
    // bare file name, which would otherwise resolve against the working folder.
    for (const std::wstring& path : {std::wstring(), std::wstring(L"/no/such/folder/plan.xhc5"), std::wstring(L"plan.xhc5")}) {
        const QString chosen = FileDialogFolder(path);
        EXPECT_EQ(chosen, documents) << QString::fromStdWString(path).toStdString();
        EXPECT_NE(QDir(chosen).canonicalPath(), QDir(QString::fromStdString(work.path())).canonicalPath());
    }
    // The working folder belongs to the whole process, so it is restored for later tests. The
    // checks since the switch are EXPECTs, which do not return before this line.
    QDir::setCurrent(previous);
}

TEST_F(JapaneseFrameTest, TheHelpButtonShowsAHelpPictureNotARedCross)
{
    QToolBar* bar = frame_->ToolBar();
    ASSERT_NE(bar, nullptr);
    // The help button is expected at the end of the bar; a button added behind it makes the next
    // check fail.
    QAction* last = bar->actions().constLast();
    ASSERT_EQ(last, frame_->Action(kIdHelpIndex));
    const QImage icon = last->icon().pixmap(24, 24).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(icon.isNull());
    int blue = 0;
    int red = 0;
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x) {
            // ARGB32 keeps colours unmultiplied by alpha, so a half-transparent pixel still shows
            // its true colour. Those under half opacity are skipped next.
            const QColor c = QColor::fromRgba(icon.pixel(x, y));
            if (c.alpha() < 128)
                continue;
            // White has a high blue value too, but its red of 255 keeps it from counting as blue.
            blue += c.blue() > 150 && c.red() < 100 ? 1 : 0;
            red += c.red() > 150 && c.green() < 100 && c.blue() < 100 ? 1 : 0;
        }
    // Of the 576 pixels in a 24 by 24 picture more than 100 must be blue, while a single red one
    // is enough to fail.
    EXPECT_GT(blue, 100);
    EXPECT_EQ(red, 0);
    // Its own picture, not the style's.
    EXPECT_EQ(icon, QIcon(QStringLiteral(":/view/help.png")).pixmap(24, 24).toImage().convertToFormat(QImage::Format_ARGB32));
}

TEST(Credits, SplashAboutAndTheSystemPageNameTheSameYears)
{
    const QString notice = CopyrightNotice();
    // The years are written out here, so this text must change together with the notice.
    EXPECT_TRUE(notice.contains(QStringLiteral("2005-2025"))) << notice.toStdString();
    const std::wstring line = COptionPageSystem::VersionLine(false);
    // The whole notice must appear in the system page's line, so that page cannot show different
    // years.
    EXPECT_NE(line.find(notice.toStdWString()), std::wstring::npos);
}

namespace {

class SplashSpinnerTest : public ::testing::Test {
protected:
    // host_ is declared before scoped_host_, so it exists when the scope is opened and outlives
    // it.
    SplashSpinnerTest() : scoped_host_(host_) {}
    void SetUp() override
    {
        ResetProgramReadyForTests();
        LoadTitleImage();
    }
    void TearDown() override
    {
        // Taken down in the reverse order of setting up: the splash goes before the title image is
        // freed.
        CSplashWnd::Hide();
        FreeTitleImage();
        ResetProgramReadyForTests();
    }
    CVornApp app_;
    QtDocumentHost host_;
    ScopedDocumentHost scoped_host_;
};

} // namespace

TEST_F(SplashSpinnerTest, TheIconSpinsWithoutAnIconFileBesideTheProgram)
{
    CSplashWnd::SetRunFlag(true);
    CSplashWnd::Show(nullptr);
    CSplashWnd* splash = CSplashWnd::Instance();
    ASSERT_NE(splash, nullptr);
    // The place of the icon on the splash. If the icon is drawn elsewhere, this square must
    // follow, or the comparisons look at the wrong pixels.
    const QRect square(4, 164, 32, 32);
    const QImage title = GetTitleImage().copy(square).convertToFormat(QImage::Format_RGB32);
    splash->Step();
    const QImage first = splash->Picture().toImage().copy(square).convertToFormat(QImage::Format_RGB32);
    // Steps are made by hand, without waiting for a timer, so the pictures compared are those
    // after steps 1 and 5. They differ only as long as four steps are not a full turn.
    for (int i = 0; i < 4; ++i)
        splash->Step();
    const QImage later = splash->Picture().toImage().copy(square).convertToFormat(QImage::Format_RGB32);
    // Something is drawn over the background, and it turns.
    EXPECT_NE(first, title);
    EXPECT_NE(first, later);
}
