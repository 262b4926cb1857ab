// What the running program shows reads whole: a message box is wide enough
// for its caption (the window manager draws it beside the window's buttons),
// the file chooser's list of details shows each type whole and a folder's
// as "フォルダ", installed on a Japanese desktop a task file's type in
// Japanese and its size and date whole, and on the task page the radio button 緊急 keeps the
// layout's spacing from its label 優先度.
#define VORN_INSTANCE_WORKER ""
#include "tests/frame/PlanStorySupport.h"

#include "document/VornDoc.h"
#include "shell/DesktopIntegration.h"
#include "shell/QtTranslations.h"
#include "shell/frame/HelpCommands.h"
#include "shell/frame/MainFrame.h"
#include "shell/frame/QtHosts.h"
#include "view/ViewCommands.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLocale>
#include <QMimeDatabase>
#include <QMessageBox>
#include <QPointer>
#include <QRadioButton>
#include <QSettings>
#include <QStyle>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

class JapaneseLooksStoryTest : public frametest::DialogStoryTest {
protected:
    // The widget of that name the visible property pane shows.
    template <class Widget>
    Widget* PaneChild(const QString& name) const
    {
        for (Widget* widget : Frame()->findChildren<Widget*>(name))
            if (widget->isVisible())
                return widget;
        return nullptr;
    }
};

} // namespace

TEST_F(JapaneseLooksStoryTest, TheBoxAfterEmptyingTheBinIsWideEnoughForItsCaption)
{
    TaskPtr plan = NewPlan();
    MakeTask(plan.get(), L"捨てる");
    MakeTask(plan.get(), L"残す");
    StartOn(plan);
    Click(Find(L"捨てる"));
    QTest::keyClick(List(), Qt::Key_Delete);
    RunLoop(50);
    ASSERT_EQ(Doc()->GetRecycler()->children.size(), 1u);

    // Each box is measured as it shows, then answered: Y to the question,
    // Enter to the notice.
    struct Seen {
        QString text;
        QString caption;
        int width = 0;
    };
    std::vector<Seen> seen;
    QPointer<QMessageBox> answered;
    QTimer user;
    user.setInterval(15);
    QObject::connect(&user, &QTimer::timeout, [&]() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || box == answered.data() || !box->isVisible())
            return;
        answered = box;
        seen.push_back({box->text(), box->windowTitle(), box->width()});
        QTest::keyClick(box, seen.size() == 1 ? Qt::Key_Y : Qt::Key_Return);
    });
    watchdog_.stop();
    user.start();
    ASSERT_TRUE(Trigger(viewcmd::kEmptyRecycler));
    RunLoop(300);
    user.stop();
    watchdog_.start();
    ASSERT_EQ(seen.size(), 2u);
    // The notice (with its word on the Delete's undo step that went).
    EXPECT_TRUE(seen[1].text.startsWith(QStringLiteral("ごみ箱を空にしました。"))) << seen[1].text.toStdString();
    for (const Seen& box : seen) {
        SCOPED_TRACE(box.text.toStdString());
        EXPECT_EQ(box.caption, QStringLiteral("ごみ箱 - Vorn.5 Professional"));
        // The caption in the title bar's bold face, beside the window's
        // icon and its three buttons.
        QFont bold = QApplication::font();
        bold.setBold(true);
        const QFontMetrics metrics(bold);
        EXPECT_GE(box.width, metrics.horizontalAdvance(box.caption) + 4 * metrics.height());
        EXPECT_GE(box.width, CaptionWidth(box.caption));
    }
}

TEST_F(JapaneseLooksStoryTest, TheFileChooserShowsEachTypeWholeAndAFoldersInJapanese)
{
    ASSERT_TRUE(InstallQtTranslations()) << "Qt's Japanese catalogue is not installed in "
                                         << QtTranslationsFolder().toStdString();
    TaskPtr plan = NewPlan();
    MakeTask(plan.get(), L"見積書");
    StartOn(plan);
    // Beside the plan, a folder.
    const std::filesystem::path folder = std::filesystem::path(plan_).parent_path();
    std::filesystem::create_directories(folder / "資料");

    // Qt keeps the chooser's columns in its own settings file: the test's.
    const QString qtSettings = QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("x")).fileName();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(env_.tmp / "qt"));
    struct Row {
        QString name;
        QString type;
        int needed = 0;
    };
    std::vector<Row> rows;
    int typeWidth = 0;
    int columnsEnd = 0;
    int viewWidth = 0;
    bool shown = false;
    frame::SetDialogRunner([&](QDialog& dialog) {
        auto* chooser = qobject_cast<QFileDialog*>(&dialog);
        if (chooser == nullptr)
            return int(QDialog::Rejected);
        chooser->setOption(QFileDialog::DontUseNativeDialog);
        chooser->setViewMode(QFileDialog::Detail);
        chooser->show();
        shown = true;
        auto* tree = chooser->findChild<QTreeView*>(QStringLiteral("treeView"));
        auto* model = tree != nullptr ? qobject_cast<QFileSystemModel*>(tree->model()) : nullptr;
        if (model == nullptr)
            return int(QDialog::Rejected);
        // The folder's entries come in from Qt's reader thread.
        for (int i = 0; i < 250 && model->rowCount(tree->rootIndex()) < 2; ++i)
            RunLoop(20);
        RunLoop(100);
        const QStyle* style = tree->style();
        const int margins = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1);
        for (int row = 0; row < model->rowCount(tree->rootIndex()); ++row) {
            const QModelIndex name = model->index(row, 0, tree->rootIndex());
            const QString type = model->data(model->index(row, 2, tree->rootIndex())).toString();
            rows.push_back({name.data().toString(), type, tree->fontMetrics().horizontalAdvance(type) + margins});
        }
        typeWidth = tree->header()->sectionSize(2);
        const int last = tree->header()->count() - 1;
        columnsEnd = tree->header()->sectionPosition(last) + tree->header()->sectionSize(last);
        viewWidth = tree->viewport()->width();
        chooser->hide();
        return int(QDialog::Rejected);
    });
    const bool ran = Trigger(frame::kIdFileOpen);
    frame::SetDialogRunner(nullptr);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QFileInfo(qtSettings).absolutePath());
    ASSERT_TRUE(ran);
    ASSERT_TRUE(shown) << "no chooser opened";
    // The columns after the types (the dates) stay in view.
    EXPECT_LE(columnsEnd, viewWidth);
    ASSERT_GE(rows.size(), 2u);
    bool sawFolder = false;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name.toStdString() + ": " + row.type.toStdString());
        EXPECT_FALSE(row.type.isEmpty());
        EXPECT_LE(row.needed, typeWidth) << "the type column cuts the type";
        if (row.name == QStringLiteral("資料")) {
            sawFolder = true;
            EXPECT_EQ(row.type, QStringLiteral("フォルダ"));
        }
    }
    EXPECT_TRUE(sawFolder);
}

// Installed, on a Japanese desktop: the program's own type of the task file
// names it in Japanese, and the chooser shows its size and date whole.
TEST_F(JapaneseLooksStoryTest, TheInstalledChooserNamesTheTaskFileInJapaneseAndShowsItsSizeAndDateWhole)
{
    ASSERT_TRUE(InstallQtTranslations()) << "Qt's Japanese catalogue is not installed in "
                                         << QtTranslationsFolder().toStdString();
    TaskPtr plan = NewPlan();
    for (int i = 0; i < 60; ++i)
        MakeTask(plan.get(), L"見積書と請求書の確認 " + std::to_wstring(i));
    StartOn(plan);
    // The installation's desktop files, the task file's type among them.
    ASSERT_TRUE(InstallDesktopIntegration(WidePath(env_.ExePath())));
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    // Qt looks at the types' folders again a few seconds after it last read
    // them.
    const QString planName = QFileInfo(QString::fromStdString(plan_)).fileName();
    for (int i = 0; i < 100 && QMimeDatabase().mimeTypeForFile(planName, QMimeDatabase::MatchExtension).name() !=
                                   QStringLiteral("application/x-vorn-taskfile");
         ++i)
        RunLoop(100);
    ASSERT_EQ(QMimeDatabase().mimeTypeForFile(planName, QMimeDatabase::MatchExtension).name(),
              QStringLiteral("application/x-vorn-taskfile"));

    const QString qtSettings = QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("x")).fileName();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(env_.tmp / "qt"));
    QStringList texts;  // the plan's size, type and date as the list shows them
    QList<int> needed;  // their widths with the cell's margins
    QList<int> columns; // the widths of their columns
    int columnsEnd = 0;
    int viewWidth = 0;
    bool shown = false;
    frame::SetDialogRunner([&](QDialog& dialog) {
        auto* chooser = qobject_cast<QFileDialog*>(&dialog);
        if (chooser == nullptr)
            return int(QDialog::Rejected);
        chooser->setOption(QFileDialog::DontUseNativeDialog);
        chooser->setViewMode(QFileDialog::Detail);
        chooser->show();
        shown = true;
        auto* tree = chooser->findChild<QTreeView*>(QStringLiteral("treeView"));
        auto* model = tree != nullptr ? qobject_cast<QFileSystemModel*>(tree->model()) : nullptr;
        if (model == nullptr)
            return int(QDialog::Rejected);
        for (int i = 0; i < 250 && model->rowCount(tree->rootIndex()) < 1; ++i)
            RunLoop(20);
        RunLoop(100);
        const int margins = 2 * (tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1);
        for (int row = 0; row < model->rowCount(tree->rootIndex()); ++row) {
            if (model->index(row, 0, tree->rootIndex()).data().toString() != planName)
                continue;
            for (int column : {1, 2, 3}) {
                const QString text = model->index(row, column, tree->rootIndex()).data().toString();
                texts.push_back(text);
                needed.push_back(tree->fontMetrics().horizontalAdvance(text) + margins);
                columns.push_back(tree->header()->sectionSize(column));
            }
        }
        const int last = tree->header()->count() - 1;
        columnsEnd = tree->header()->sectionPosition(last) + tree->header()->sectionSize(last);
        viewWidth = tree->viewport()->width();
        chooser->hide();
        return int(QDialog::Rejected);
    });
    const bool ran = Trigger(frame::kIdFileOpen);
    frame::SetDialogRunner(nullptr);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QFileInfo(qtSettings).absolutePath());
    QLocale::setDefault(previous);
    ASSERT_TRUE(ran);
    ASSERT_TRUE(shown) << "no chooser opened";
    ASSERT_EQ(texts.size(), 3) << "the plan is not listed";
    EXPECT_TRUE(texts[1].contains(QStringLiteral("タスクファイル"))) << texts[1].toStdString();
    for (int i = 0; i < 3; ++i)
        EXPECT_LE(needed[i], columns[i]) << "the column cuts " << texts[i].toStdString();
    EXPECT_LE(columnsEnd, viewWidth);
}

TEST_F(JapaneseLooksStoryTest, TheUrgentRadioButtonKeepsItsDistanceFromThePriorityLabel)
{
    StartOnTaskRow(L"見積書");
    auto* label = PaneChild<QLabel>(QStringLiteral("label1019"));
    auto* urgent = PaneChild<QRadioButton>(QStringLiteral("radio1020"));
    ASSERT_NE(label, nullptr) << "no task page on show";
    ASSERT_NE(urgent, nullptr);
    ASSERT_EQ(urgent->text(), QStringLiteral("緊急"));
    ASSERT_EQ(label->parentWidget(), urgent->parentWidget());
    // From the end of the label's text to the radio button's circle: the
    // page layout's spacing at least.
    const int textEnd = label->geometry().left() + label->contentsMargins().left() +
                        label->fontMetrics().horizontalAdvance(label->text());
    const QLayout* page = label->parentWidget()->layout();
    ASSERT_NE(page, nullptr);
    EXPECT_GE(urgent->geometry().left() - textEnd, page->spacing());
}
