/*
 * Drives the options dialog, CVornOption, with a recording host in place of the running program.
 * The fixture fills the settings store host_.live, and Open builds a dialog and finishes its idle
 * work; a test then works the page controls, ends with accept or reject, and looks at the store,
 * the message boxes and the notices. Some edits and the import reach the live store before OK, so
 * Cancel has to restore it. A page is requested by its dialog id, but Page and SelectPage take an
 * index. The last tests hold the pages against the help texts.
 */
#include "dialogs/VornOption.h"

#include "dialogs/NumberSpinEdit.h"
#include "dialogs/OptionPageChart.h"
#include "dialogs/OptionPageFile.h"
#include "dialogs/OptionPagePrint.h"
#include "dialogs/OptionPageSystem.h"
#include "dialogs/OptionPageToDo.h"
#include "foundation/settings/ConfigDefaults.h"
#include "foundation/text/Unicode.h"
#include "panes/HelpTopics.h"
#include "tests/dialogs/HelpTestSupport.h"
#include "tests/dialogs/OptionsTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QRegularExpression>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <functional>
#include <map>

namespace {

using optionstest::MainWindowRecorder;
using optionstest::OptionPageTest;

// GoogleTest builds a new fixture for each test, so store and recorded boxes start afresh there. A
// loop inside one test shares them between its rounds and has to reset what the round before left.
class VornOptionTest : public OptionPageTest {
protected:
    VornOptionTest()
    {
        // The last page is static and outlives dialogs and fixtures. Without this reset a test
        // could open on the page an earlier test had chosen.
        CVornOption::SetLastOptionPage(0);
        host_.live.SetString(L"System", L"Users", L"山田");
        host_.live.SetString(L"Chart", L"Collapse", L"3");
        // The display settings as the defaults pass leaves them.
        host_.live.SetString(L"Ambient", L"Font", L"");
        host_.live.SetString(L"Ambient", L"FontSize", L"");
        host_.live.SetString(L"Ambient", L"HSize", L"0");
        host_.live.SetString(L"Ambient", L"LargeIcon", L"false");
        // Lowered after the last SetString, so that tests which look at IsModified do not see the
        // setup as a change.
        host_.live.SetModified(false);
    }
    std::unique_ptr<CVornOption> Open(int page = 0)
    {
        // The page has to be requested before Initialise, which decides what is shown; 0 requests
        // nothing and leaves the remembered page. The idle passes are run by hand until IdlePass
        // returns false, so a test gets a dialog without pending work and needs no event loop.
        auto dialog = std::make_unique<CVornOption>(host_);
        dialog->SetRequestedPage(page);
        dialog->Initialise();
        while (dialog->IdlePass()) {
        }
        return dialog;
    }
    static QTreeWidgetItem* ItemOf(CVornOption& dialog, const QString& label)
    {
        // Compares the whole label at any depth of the tree. An unknown label gives null, and of
        // several matches the first is taken.
        const auto found = dialog.Tree()->findItems(label, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.front();
    }

    testsupport::TempDir dir_;
};

TEST_F(VornOptionTest, FirstOpeningShowsTheSystemPage)
{
    auto dialog = Open();
    EXPECT_EQ(dialog->CurrentPageId(), COptionPageSystem::kDialogId);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("オプション - システム"));
    // The system page is the single root and the other pages hang below it, so it has to be
    // expanded for them to be seen.
    ASSERT_EQ(dialog->Tree()->topLevelItemCount(), 1);
    EXPECT_TRUE(dialog->Tree()->topLevelItem(0)->isExpanded());
    EXPECT_EQ(dialog->Tree()->currentItem(), dialog->Tree()->topLevelItem(0));
}

TEST_F(VornOptionTest, RequestedPageIsShownButNotRemembered)
{
    {
        // A request holds for this one opening: the chart page is shown, but LastOptionPage is
        // still 0 afterwards.
        auto dialog = Open(COptionPageChart::kDialogId);
        EXPECT_EQ(dialog->CurrentPageId(), COptionPageChart::kDialogId);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("オプション - チャート"));
        dialog->reject();
    }
    EXPECT_EQ(CVornOption::LastOptionPage(), 0);
    {
        // 4242 is the id of no page, so the dialog falls back to the system page.
        auto dialog = Open(4242);
        EXPECT_EQ(dialog->CurrentPageId(), COptionPageSystem::kDialogId);
        // A choice in the tree, unlike a request, is remembered, and the reject below does not
        // take it back.
        dialog->Tree()->setCurrentItem(ItemOf(*dialog, QStringLiteral("ＴｏＤｏ")));
        EXPECT_EQ(dialog->CurrentPageId(), COptionPageToDo::kDialogId);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("オプション - ＴｏＤｏ"));
        dialog->reject();
    }
    auto dialog = Open();
    EXPECT_EQ(dialog->CurrentPageId(), COptionPageToDo::kDialogId);
    // Given as an index, not as a dialog id. The call moves the selection in the tree along and is
    // remembered like a click there.
    dialog->SelectPage(6);
    EXPECT_EQ(dialog->Tree()->currentItem(), ItemOf(*dialog, QStringLiteral("チャート")));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("オプション - チャート"));
    EXPECT_EQ(CVornOption::LastOptionPage(), 6);
}

TEST_F(VornOptionTest, IdleWorkEndsAndTheDialogIsEnabled)
{
    // Built without Open, which would run the idle passes itself; here the event loop has to do
    // that work. The dialog stays disabled until it is done.
    auto dialog = std::make_unique<CVornOption>(host_);
    dialog->Initialise();
    EXPECT_FALSE(dialog->isEnabled());
    EXPECT_FALSE(dialog->IsIdleDone());
    // Limited to 100 rounds, so that idle work without an end fails the test instead of hanging
    // it.
    for (int i = 0; i < 100 && !dialog->IsIdleDone(); ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(dialog->IsIdleDone());
    EXPECT_TRUE(dialog->isEnabled());
    EXPECT_FALSE(dialog->IdlePass());
}

TEST_F(VornOptionTest, OkSavesThePagesAndAnnouncesTheSettingsOnce)
{
    MainWindowRecorder main;
    auto dialog = Open(COptionPageChart::kDialogId);
    auto* chart = static_cast<COptionPageChart*>(dialog->Page(6));
    ASSERT_NE(chart, nullptr);
    chart->Depth()->setCurrentIndex(5);
    dialog->accept();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(Get(L"Chart", L"Collapse"), L"5");
    // The test never touches this key: OK also writes the colour scheme kept by the host into the
    // store.
    EXPECT_EQ(Get(L"ColorSet00", L"Bg"), L"255,255,255");
    EXPECT_TRUE(main.sent.empty()) << "no message beside the notice";
    // One notice covers the whole OK, however many pages were saved. Its sender is the address of
    // the dialog, which lets a receiver tell where the change came from.
    ASSERT_EQ(main.changes.size(), 1u);
    EXPECT_EQ(main.changes[0].kind, DocChangeKind::Settings);
    EXPECT_EQ(main.changes[0].sender, static_cast<const void*>(dialog.get()));
    EXPECT_TRUE(ui_.boxes.empty());
    EXPECT_EQ(host_.autostart, std::vector<bool>{false});
}

// A number typed on the print page that OK cannot take keeps the dialog
// open on it, with the range said once, and stores nothing in its place;
// Cancel then drops it without a word.
TEST_F(VornOptionTest, ABadNumberKeepsTheDialogOpenAndCancelDropsIt)
{
    constexpr int kPrintPage = 9;
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "then cancelled" : "then corrected");
        // The round with the correction comes first and leaves 400 in the store, so the value has
        // to go back to 62, and the boxes have to be cleared, before the cancelled round.
        host_.live.SetString(L"Print.Current", L"Column", L"62");
        ui_.boxes.clear();
        // Opened on the chart page, so that finding the print page shown later proves that OK
        // itself switched to it.
        auto dialog = Open(COptionPageChart::kDialogId);
        auto* print = dynamic_cast<COptionPagePrint*>(dialog->Page(kPrintPage));
        ASSERT_NE(print, nullptr);
        // 5 is below the lower limit of 7; the 400 typed later lies within 7 to 1068.
        print->Number(COptionPagePrint::kDays)->Edit()->setText(QStringLiteral("5"));
        dialog->accept();
        EXPECT_NE(dialog->result(), QDialog::Accepted);
        ASSERT_EQ(ui_.boxes.size(), 1u);
        EXPECT_EQ(ui_.boxes[0].text, L"7 から 1068 までの整数を入力してください。");
        EXPECT_EQ(dialog->CurrentPageId(), COptionPagePrint::kDialogId) << "the page with the field is shown";
        EXPECT_EQ(Get(L"Print.Current", L"Column"), L"62");
        if (cancel) {
            dialog->reject();
            EXPECT_EQ(dialog->result(), QDialog::Rejected);
            EXPECT_EQ(ui_.boxes.size(), 1u) << "Cancel checks nothing";
            EXPECT_EQ(Get(L"Print.Current", L"Column"), L"62");
        } else {
            print->Number(COptionPagePrint::kDays)->Edit()->setText(QStringLiteral("400"));
            dialog->accept();
            EXPECT_EQ(dialog->result(), QDialog::Accepted);
            // Still the box of the first OK; the corrected number adds none.
            EXPECT_EQ(ui_.boxes.size(), 1u);
            EXPECT_EQ(Get(L"Print.Current", L"Column"), L"400");
        }
    }
}

TEST_F(VornOptionTest, OkTellsOfTheRestartOnce)
{
    auto dialog = Open();
    auto* system = static_cast<COptionPageSystem*>(dialog->Page(0));
    // The fixture stored one user name, so the second line makes this the only setting that
    // differs, and the box gets the caption for user names.
    system->Users()->setPlainText(QStringLiteral("山田\n佐藤"));
    dialog->accept();
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_EQ(ui_.boxes[0].caption, L"グループ名またはユーザ名の変更");
    EXPECT_EQ(ui_.boxes[0].icon, MsgIcon::Information);

    // RestartNotice compares two stores, returns the text and fills the caption. Here both Users
    // and HSize differ, and one general text and caption cover them, so OK needs a single box.
    // Equal stores give an empty text, which means no box.
    CProfile before, after;
    before.SetString(L"System", L"Users", L"a");
    after.SetString(L"System", L"Users", L"b");
    after.SetString(L"Ambient", L"HSize", L"2");
    std::wstring caption;
    EXPECT_EQ(CVornOption::RestartNotice(before, after, caption), L"一部の設定は再起動後に有効となります。");
    EXPECT_EQ(caption, L"設定の変更");
    EXPECT_TRUE(CVornOption::RestartNotice(before, before, caption).empty());
}

TEST_F(VornOptionTest, CancelPutsTheStoreTheFlagAndTheColoursBack)
{
    MainWindowRecorder main;
    host_.live.SetString(L"Finder", L"00", L"検索");
    // Lowered again after the write above, so that Cancel has a false flag to bring back.
    host_.live.SetModified(false);
    CProfile before;
    // Copied before the dialog opens, so that the whole store can be compared at the end and not
    // just the keys touched here.
    host_.live.CopyTo(before);
    auto dialog = Open(COptionPageToDo::kDialogId);
    auto* todo = static_cast<COptionPageToDo*>(dialog->Page(5));
    todo->EnableCheck()->click(); // written at once
    EXPECT_EQ(Get(L"ToDo", L"EnableCheck"), L"true");
    host_.scheme_bg = L"1,2,3"; // a colour edited on the colour page
    // The opposite case to the added key: Cancel also has to bring back a section that was removed
    // meanwhile.
    host_.live.Delete(L"Finder");
    dialog->reject();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(host_.live.IsModified());
    EXPECT_EQ(host_.scheme_bg, L"255,255,255");
    EXPECT_EQ(Get(L"Finder", L"00"), L"検索");
    // The key was absent before, so it has to be absent again; a stored false would not do. The
    // compared text is what Get gives for a missing key.
    EXPECT_EQ(Get(L"ToDo", L"EnableCheck"), L"<none>");
    std::wstring a, b;
    // After Cancel the store holds this key with the restored colour, but the copy was taken
    // without it. It is added here so that the two serialized texts can be equal.
    before.SetString(L"ColorSet00", L"Bg", L"255,255,255");
    before.Serialize(a);
    host_.live.Serialize(b);
    EXPECT_EQ(a, b);
    EXPECT_TRUE(main.sent.empty());
    EXPECT_TRUE(main.changes.empty());
}

// OK is the default button: Enter in an edit of one line, a check box or
// the page tree presses it; an edit of several lines takes Enter as a new
// line, and a button with the keys takes it as its own press.
TEST_F(VornOptionTest, EnterPressesOkUnlessAnEditOfLinesOrAButtonTakesIt)
{
    struct Case {
        const char* what;
        int page;
        // A function and not a widget, because the widgets exist only once the dialog of that
        // round has been opened.
        std::function<QWidget*(CVornOption&)> focus;
        int result; // -1: still open
    };
    const Case cases[] = {
        {"a number's edit", COptionPageFile::kDialogId,
         [](CVornOption& d) {
             auto* file = static_cast<COptionPageFile*>(d.Page(3));
             file->SaveAfterChange()->click();
             return static_cast<QWidget*>(file->IdleSeconds()->lineEdit());
         },
         QDialog::Accepted},
        {"a check box", COptionPageFile::kDialogId,
         [](CVornOption& d) { return static_cast<COptionPageFile*>(d.Page(3))->AutoSync(); }, QDialog::Accepted},
        {"the page tree", COptionPageFile::kDialogId, [](CVornOption& d) { return d.Tree(); }, QDialog::Accepted},
        {"the user names", COptionPageSystem::kDialogId,
         [](CVornOption& d) { return static_cast<QWidget*>(static_cast<COptionPageSystem*>(d.Page(0))->Users()); },
         -1},
        {"キャンセル", COptionPageFile::kDialogId,
         [](CVornOption& d) {
             // The button is found by its caption. Both returns are cast to QWidget*, as a lambda
             // without a stated return type needs the same type in its returns. If no button
             // matches, the null is reported by ASSERT_NE below.
             for (QPushButton* button : d.findChildren<QPushButton*>())
                 if (button->text() == QStringLiteral("キャンセル"))
                     return static_cast<QWidget*>(button);
             return static_cast<QWidget*>(nullptr);
         },
         QDialog::Rejected},
    };
    for (const Case& c : cases) {
        auto dialog = Open(c.page);
        // Really shown, since the outcome is read from isVisible and the key is sent to a widget
        // that has the focus.
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get())) << c.what;
        for (int i = 0; i < 100 && !dialog->IsIdleDone(); ++i)
            QCoreApplication::processEvents();
        QWidget* target = c.focus(*dialog);
        ASSERT_NE(target, nullptr) << c.what;
        target->setFocus();
        // Created before the key is sent; a finished signal emitted during the key press would
        // otherwise go uncounted.
        QSignalSpy finished(dialog.get(), &QDialog::finished);
        QTest::keyClick(target, Qt::Key_Return);
        if (c.result < 0) {
            EXPECT_TRUE(dialog->isVisible()) << c.what;
            EXPECT_EQ(finished.count(), 0) << c.what;
            // These rows leave the dialog open, so it is closed here. QDialog uses 0 and 1 for
            // Rejected and Accepted, which keeps -1 free as the sign for still open.
            dialog->reject();
        } else {
            EXPECT_FALSE(dialog->isVisible()) << c.what;
            EXPECT_EQ(dialog->result(), c.result) << c.what;
        }
    }
}

TEST_F(VornOptionTest, ExportAllAndSelectedWriteTheirPagesKeys)
{
    // The host answers with this path where a user would pick a file, and it records the name it
    // was offered.
    host_.export_path = dir_.wfile("all.vcfg");
    auto dialog = Open(COptionPageChart::kDialogId);
    // Lowered after opening, so that the check after the export shows that writing a file does not
    // mark the store as changed.
    host_.live.SetModified(false);
    dialog->RunSettingsFileCommand(kIdExportAll);
    ASSERT_EQ(host_.offered_names.size(), 1u);
    // Only the start and the end of the name are compared; the part between the parentheses is
    // left open.
    EXPECT_EQ(host_.offered_names[0].rfind(L"Vorn設定(", 0), 0u);
    EXPECT_TRUE(host_.offered_names[0].ends_with(L").vcfg"));
    CProfile all;
    ASSERT_TRUE(all.Load(host_.export_path));
    EXPECT_EQ(all.GetString(L"Chart", L"Collapse", L""), L"3");
    EXPECT_EQ(all.GetString(L"System", L"Users", L""), L"山田");
    // These three keys are not set in the fixture's constructor and lie outside the shown chart
    // page, so a full export has to cover the other pages and write their values too.
    EXPECT_TRUE(Has(all, L"ToDo", L"Threshold"));
    EXPECT_TRUE(Has(all, L"File", L"Backup"));
    EXPECT_TRUE(Has(all, L"Property", L"Tab"));
    EXPECT_FALSE(host_.live.IsModified());

    host_.export_path = dir_.wfile("chart.vcfg");
    dialog->RunSettingsFileCommand(kIdExportSelected);
    EXPECT_EQ(host_.offered_names[1].rfind(L"Vornチャート設定(", 0), 0u);
    CProfile chart;
    ASSERT_TRUE(chart.Load(host_.export_path));
    std::vector<std::wstring> sections;
    chart.EnumSections(sections);
    // The export of the selected page holds that page's section and nothing else, although the
    // live store has more.
    EXPECT_EQ(sections, std::vector<std::wstring>{L"Chart"});
    EXPECT_EQ(chart.GetString(L"Chart", L"Collapse", L""), L"3");
}

TEST_F(VornOptionTest, SettingsButtonOffersTheShownPage)
{
    auto dialog = Open(COptionPageChart::kDialogId);
    // 0 plays a menu that is closed without a choice: no file name is offered, and the button does
    // not stay checked. The label still has to name the page that is shown.
    host_.menu_answer = 0;
    dialog->FileButton()->click();
    ASSERT_EQ(host_.menu_labels.size(), 1u);
    EXPECT_EQ(host_.menu_labels[0], L"チャートを書き出し");
    EXPECT_FALSE(dialog->FileButton()->isChecked());
    EXPECT_TRUE(host_.offered_names.empty());
    dialog->HelpButton()->click();
    EXPECT_EQ(host_.help, std::vector<uint32_t>{0x20000u + 5102u});
}

TEST_F(VornOptionTest, ImportRoundTripsExceptTheServiceSection)
{
    // Export everything, change the store, import the export back.
    host_.export_path = dir_.wfile("saved.vcfg");
    {
        auto dialog = Open();
        dialog->RunSettingsFileCommand(kIdExportAll);
        dialog->accept();
    }
    CProfile exported;
    ASSERT_TRUE(exported.Load(host_.export_path));
    // The saved file gets three things that the export did not give it: a key in the service
    // section, another background colour and a section the dialog has no page for.
    exported.SetString(kServiceSettingsSection, L"DescriptorKey", L"1,2,3,4,5,6,7,8");
    exported.SetString(L"ColorSet00", L"Bg", L"9,9,9");
    exported.SetString(L"Extra", L"Key", L"value");
    ASSERT_TRUE(exported.Save(dir_.wfile("edited.vcfg")));

    // Moves the live store away from the exported values, so that 3 and the first user name can
    // come back through the import alone.
    host_.live.SetString(L"Chart", L"Collapse", L"7");
    host_.live.SetString(L"System", L"Users", L"別人");
    host_.import_path = dir_.wfile("edited.vcfg");
    MainWindowRecorder main;
    auto dialog = Open(COptionPageChart::kDialogId);
    dialog->RunSettingsFileCommand(kIdImportSettings);
    EXPECT_EQ(dialog->CurrentPageId(), COptionPageChart::kDialogId);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("オプション - チャート"));
    // The import starts the idle work again while it keeps the shown page and title, so the dialog
    // is not finished at this point.
    EXPECT_FALSE(dialog->IsIdleDone());
    // Fetched after the import and before the idle work has run, so Page has to deliver a page
    // that already shows the imported 3 and not the 7 set above.
    auto* chart = static_cast<COptionPageChart*>(dialog->Page(6));
    EXPECT_EQ(chart->Depth()->currentIndex(), 3);
    EXPECT_EQ(host_.scheme_bg, L"9,9,9");
    dialog->accept();
    EXPECT_EQ(Get(L"Chart", L"Collapse"), L"3");
    EXPECT_EQ(Get(L"System", L"Users"), L"山田");
    EXPECT_EQ(Get(L"Extra", L"Key"), L"value");
    EXPECT_EQ(Get(L"ColorSet00", L"Bg"), L"9,9,9");
    // The service section of the file is skipped, whereas the unknown section and the colour do
    // arrive.
    EXPECT_EQ(Get(kServiceSettingsSection, L"DescriptorKey"), L"<none>");
}

TEST_F(VornOptionTest, CancelAfterImportRemovesWhatItBrought)
{
    CProfile file;
    file.SetString(L"Extra", L"Key", L"value");
    file.SetString(L"Chart", L"Collapse", L"9");
    ASSERT_TRUE(file.Save(dir_.wfile("in.vcfg")));
    host_.import_path = dir_.wfile("in.vcfg");
    auto dialog = Open();
    dialog->RunSettingsFileCommand(kIdImportSettings);
    // The import writes to the live store at once, without waiting for OK. Cancel therefore has to
    // remove the added key as well as put the changed one back.
    EXPECT_EQ(Get(L"Extra", L"Key"), L"value");
    dialog->reject();
    EXPECT_EQ(Get(L"Extra", L"Key"), L"<none>");
    EXPECT_EQ(Get(L"Chart", L"Collapse"), L"3");
    EXPECT_FALSE(host_.live.IsModified());
}

// A file that is not read, or that holds no settings (another kind of file,
// a damaged one), changes nothing and says why in one box that names it.
TEST_F(VornOptionTest, ImportOfAnUnreadableFileChangesNothing)
{
    // A missing file and a file of the wrong kind get different causes. The UTF-8 row looks like
    // proper settings with Collapse=7 but is refused as well, so Chart has to stay at 3.
    struct Case {
        const char* name;
        const char* file;
        const char* bytes; // null: no such file (or one made below)
        const wchar_t* cause;
    };
    const Case cases[] = {
        {"missing", "missing.vcfg", nullptr, L"ファイルを読み取れませんでした。"},
        {"a task file", "plan.xhc5", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<file name=\"plan\"/>\n",
         L"ファイル形式が異なるか破損している為、読込が行なえません。"},
        {"a text in UTF-8", "notes.vcfg", "[Chart]\nCollapse=7\n",
         L"ファイル形式が異なるか破損している為、読込が行なえません。"},
        {"a task file in UTF-16", "plan16.xhc5", nullptr, L"ファイル形式が異なるか破損している為、読込が行なえません。"},
        {"empty", "empty.vcfg", "", L"ファイル形式が異なるか破損している為、読込が行なえません。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host_.import_path = dir_.wfile(c.file);
        // A null makes no file here, while an empty string is not null and makes an empty one, so
        // the missing and the empty row stay apart.
        if (c.bytes)
            testsupport::WriteFile(dir_ / c.file, c.bytes);
        // Its lines with "=" read as keys under no section.
        if (std::string(c.file) == "plan16.xhc5")
            testsupport::WriteFile(dir_ / c.file,
                                   "\xFF\xFE" + Utf16LEFromWide(L"<?xml version=\"1.0\"?>\r\n<footprint generator=\"Vorn.5\" "
                                                                L"version=\"22.0\">\r\n\t<file name=\"plan16\"/>\r\n"
                                                                L"</footprint>\r\n"));
        auto dialog = Open(COptionPageChart::kDialogId);
        host_.live.SetModified(false);
        ui_.boxes.clear();
        // Kept to show that a failed import leaves the page object in place; a rebuilt page could
        // lose edits not yet saved.
        auto* before = dialog->Page(6);
        dialog->RunSettingsFileCommand(kIdImportSettings);
        EXPECT_EQ(dialog->Page(6), before);
        EXPECT_FALSE(host_.live.IsModified());
        EXPECT_EQ(Get(L"Chart", L"Collapse"), L"3");
        ASSERT_EQ(ui_.boxes.size(), 1u);
        EXPECT_EQ(ui_.boxes[0].text, L"設定ファイルを読み込めません。\n(" + host_.import_path + L")\n\n" + c.cause);
        EXPECT_EQ(ui_.boxes[0].icon, MsgIcon::Error);
        dialog->reject();
    }
}

} // namespace

// The settings as a first start leaves them (the defaults pass writes flags
// as "0", some keys are missing): confirming the options announces no
// restart and leaves reopening the files at start on.
TEST_F(VornOptionTest, FirstOkOnFreshSettingsKeepsThemAndAsksNoRestart)
{
    struct Case {
        const char* story;
        std::vector<std::pair<const wchar_t*, const wchar_t*>> ambient; // present keys
    };
    const Case cases[] = {
        {"keys missing", {}},
        {"flags written as numbers", {{L"LargeIcon", L"0"}, {L"FontSize", L"11"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.story);
        ui_.boxes.clear();
        // Drops what the fixture has set. Just the user name is put back, so the display keys
        // exist only where a row lists them.
        host_.live.Clear();
        host_.live.SetString(L"System", L"Users", L"山田");
        for (const auto& [key, value] : c.ambient)
            host_.live.SetString(L"Ambient", key, value);
        auto dialog = Open();
        dialog->accept();
        EXPECT_TRUE(ui_.boxes.empty()) << (ui_.boxes.empty() ? "" : Utf8FromWide(ui_.boxes[0].text));
        // No row sets this key, so the value comes from OK, which has to write true for a setting
        // that was missing.
        EXPECT_EQ(Get(L"Restore", L"Enable"), L"true");
    }
    // Compared by meaning: only a real change asks for the restart.
    CProfile before, same, changed;
    // 0 and false mean the same, and a missing HSize equals 0, so the first pair needs no restart
    // although the stored texts differ. Going from 0 to true does need one.
    before.SetString(L"Ambient", L"LargeIcon", L"0");
    same.SetString(L"Ambient", L"LargeIcon", L"false");
    same.SetString(L"Ambient", L"HSize", L"0");
    changed.SetString(L"Ambient", L"LargeIcon", L"true");
    std::wstring caption;
    EXPECT_TRUE(CVornOption::RestartNotice(before, same, caption).empty());
    EXPECT_EQ(CVornOption::RestartNotice(before, changed, caption), L"一部の設定は再起動後に有効となります。");
}

// ---- the help pages against the pages ------------------------------------------------------

// The help section each page opens (its help context) describes that page
// by the names of its own controls: it quotes some, and every one it quotes
// is on the page (or on the other page of the same help context).
TEST_F(VornOptionTest, EachPagesHelpSectionQuotesItsOwnControls)
{
    auto dialog = Open();
    // Keyed by topic, so the texts of pages that share a help context add up in one list.
    std::map<QString, QStringList> byTopic;
    for (int i = 0; i < CVornOption::kPageCount; ++i) {
        COptionPage* page = dialog->Page(i);
        ASSERT_NE(page, nullptr) << i;
        const QString topic =
            QString::fromStdWString(HelpTopicForContext(kHelpContextBase + static_cast<uint32_t>(page->DialogId())));
        byTopic[topic] << testsupport::ShownTexts(page);
    }
    for (const auto& [topic, texts] : byTopic) {
        SCOPED_TRACE(topic.toStdString());
        // A topic has the form page#anchor. Without a # the anchor is empty, and the assertion
        // below ends the test.
        const QString page = topic.section(QLatin1Char('#'), 0, 0);
        const QString anchor = topic.section(QLatin1Char('#'), 1);
        ASSERT_FALSE(anchor.isEmpty()) << "the page has no section of its own";
        const QStringList quoted = testsupport::HelpQuotations(testsupport::SourceHelpSection(page, anchor));
        // Without this check a section that quotes nothing would pass, as the loop below would
        // have nothing to test.
        EXPECT_FALSE(quoted.isEmpty()) << "the section names none of the page's controls";
        for (const QString& q : quoted)
            EXPECT_TRUE(testsupport::ShowsQuoted(texts, q)) << "not on the page: " << q.toStdString();
    }
}

// Where a help page sends the user to a page of the options (オプションの
// 「P」ページ), it names the control it means (の「C」), and that control is
// on the page of that name.
TEST_F(VornOptionTest, TheHelpPagesFindEachOptionWhereTheySayItIs)
{
    auto dialog = Open();
    std::map<QString, QStringList> byLabel;
    // Visits nested items too. An item keeps its page's index under Qt::UserRole, the same index
    // that Page takes.
    for (QTreeWidgetItemIterator it(dialog->Tree()); *it; ++it) {
        COptionPage* page = dialog->Page((*it)->data(0, Qt::UserRole).toInt());
        ASSERT_NE(page, nullptr);
        byLabel[(*it)->text(0)] = testsupport::ShownTexts(page);
    }
    // Group 1 is the page name and group 3 the control. The second part is optional so that a
    // mention without a control still matches and is reported, where a stricter pattern would pass
    // over it.
    const QRegularExpression mention(QStringLiteral("オプションの「([^」]+)」ページ(の「([^」]+)」)?"));
    int mentions = 0;
    for (const QString& name : QDir(testsupport::SourceHelpFolder()).entryList({QStringLiteral("*.htm")})) {
        for (const QRegularExpressionMatch& m : mention.globalMatch(testsupport::SourceHelpPage(name))) {
            SCOPED_TRACE(name.toStdString() + ": " + m.captured(0).toStdString());
            ++mentions;
            const auto page = byLabel.find(m.captured(1));
            // ASSERT leaves the test at once, so page->second below is never read through the end
            // iterator.
            ASSERT_NE(page, byLabel.end()) << "no page of that name";
            ASSERT_FALSE(m.captured(3).isEmpty()) << "the control is not named";
            EXPECT_TRUE(testsupport::ShowsQuoted(page->second, m.captured(3))) << "the control is not on that page";
        }
    }
    // Keeps the test from passing on nothing, as when the help folder yields no files or the
    // wording no longer fits the pattern.
    EXPECT_GT(mentions, 0);
}

