// The filter list dialog on a "filter.xml" of a temporary folder, with the
// editor and the file choosers answered by the test.
#include "dialogs/DlgTaskFilterSet.h"

#include "dialogs/DlgTaskFilter.h"
#include "dialogs/DlgTaskFilterPaneText.h"
#include "document/DocChange.h"
#include "foundation/app/AppMessages.h"
#include "foundation/text/Unicode.h"
#include "model/TaskFilterConditionText.h"
#include "tests/support/TestSupport.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace testsupport;

namespace {

// The main window's messages and the change notices (as their kinds, after
// kNotice), in order.
class MessageLog : public AppMessageTarget, public DocChangeListener {
public:
    // Change notices and window messages go into the same vector, so a notice is stored as this
    // base plus its kind. A test can then compare the full sequence of both with a single list.
    static constexpr uint32_t kNotice = 0xD0C;
    static constexpr uint32_t kSettingsNotice = kNotice + static_cast<uint32_t>(DocChangeKind::Settings);
    // The subscription is made with the raw object pointer, so the destructor has to take it back
    // before the log goes away.
    MessageLog() { SubscribeDocChanges(this); }
    ~MessageLog() override { UnsubscribeDocChanges(this); }
    void OnDocChange(const DocChange& change) override
    {
        sent.push_back(kNotice + static_cast<uint32_t>(change.kind));
    }
    intptr_t SendAppMessage(uint32_t message, uintptr_t, intptr_t) override
    {
        sent.push_back(message);
        return 0;
    }
    // Posted messages are dropped. `sent` therefore holds only directly sent messages and change
    // notices, and an empty `sent` says nothing about posts.
    void PostAppMessage(uint32_t, uintptr_t, intptr_t) override {}
    std::vector<uint32_t> sent;
};

// The order of the members matters: `scope_` takes `ui_`, and `path_` is built from `dir_`, so
// each must be declared after the one it needs. The main window target is set in the constructor's
// body and cleared in the destructor's body, when `main_` is fully alive, so no message can reach
// a log that is half built or gone.
class DlgTaskFilterSetTest : public ::testing::Test {
protected:
    DlgTaskFilterSetTest() : scope_(ui_), path_(WidePath(dir_.file("filter.xml"))) { SetMainWindowTarget(&main_); }
    ~DlgTaskFilterSetTest() override { SetMainWindowTarget(nullptr); }

    // A filter with a name and one text condition per text.
    static TaskFilterPtr Filter(const std::wstring& name, std::initializer_list<const wchar_t*> texts)
    {
        TaskFilterPtr filter = CTaskFilter::Create();
        filter->name = name;
        for (const wchar_t* text : texts) {
            auto c = std::make_shared<CTaskFilterConditionText>();
            c->target = kTextTargetName;
            c->text = text;
            // A null parent puts the condition directly under the root. Two texts give two root
            // children, and an empty list of texts gives a filter without conditions.
            filter->AddCondition(nullptr, c.get(), false);
        }
        return filter;
    }
    void WriteSet(std::initializer_list<TaskFilterPtr> filters)
    {
        // The file is made with the set's own Insert and Save, so it has the form that the dialog
        // loads. The index -1 appends, which keeps the order of the arguments in the file.
        CTaskFilterSet set;
        for (const TaskFilterPtr& f : filters)
            set.Insert(*f, -1);
        // A failed ASSERT leaves only this helper; the calling test is marked as failed but runs
        // on.
        ASSERT_TRUE(set.Save(path_));
    }
    std::vector<std::wstring> SavedNames(const std::wstring& path)
    {
        // The file is loaded into a set of its own, so the result shows what is on disk and not
        // what an open dialog holds. The outcome of Load is not looked at; a failure shows only
        // through the names that come back.
        CTaskFilterSet set;
        set.Load(path);
        std::vector<std::wstring> names;
        for (int i = 0; i < set.GetCount(); ++i)
            names.push_back(set.Get(i)->name);
        return names;
    }
    static std::vector<std::wstring> Names(const CDlgTaskFilterSet& dialog)
    {
        // The names are read from the first column of the tree widget and not from the dialog's
        // set, so a comparison also proves that the list was refreshed after a change.
        std::vector<std::wstring> names;
        for (int i = 0; i < dialog.List()->topLevelItemCount(); ++i)
            names.push_back(dialog.List()->topLevelItem(i)->text(0).toStdWString());
        return names;
    }
    // An editor answer: names the filter, adds one text condition, OK.
    static CDlgTaskFilterSet::EditorRunner Adds(const QString& name, const QString& text)
    {
        // Name and text are captured by value because the dialog keeps the runner and calls it
        // after this function has returned.
        return [name, text](CDlgTaskFilter& editor) {
            editor.show();
            editor.NameEdit()->setText(name);
            // The cast is unchecked and relies on pane 0 being the text pane.
            static_cast<CDlgTaskFilterPaneText&>(*editor.Pane(0)).TextEdit()->setText(text);
            QTest::mouseClick(editor.AddOrButton(), Qt::LeftButton);
            QTest::mouseClick(editor.OkButton(), Qt::LeftButton);
            // The runner's answer is what the editor's OK made of it: if the editor refuses to
            // close, the result is not Accepted and the dialog is told that nothing was confirmed.
            return editor.result() == QDialog::Accepted;
        };
    }
    static void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    FakeUiServices ui_;
    ScopedUiServices scope_;
    MessageLog main_;
    TempDir dir_;
    std::wstring path_;
};

} // namespace

// No WriteSet runs here, so the temporary folder has no filter file. That counts as an empty list
// and not as damage: no box appears. Add is the one button of the five that needs no selected row.
TEST_F(DlgTaskFilterSetTest, NoFileOpensEmptyWithOnlyAddEnabled)
{
    CDlgTaskFilterSet dialog(nullptr, path_);
    dialog.show();
    EXPECT_EQ(dialog.List()->topLevelItemCount(), 0);
    EXPECT_TRUE(dialog.AddButton()->isEnabled());
    for (QPushButton* b : {dialog.DeleteButton(), dialog.EditButton(), dialog.UpButton(), dialog.DownButton()})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(ui_.boxes.empty());
    EXPECT_FALSE(dialog.IsDamaged());
}

TEST_F(DlgTaskFilterSetTest, ListShowsNamesAndSummaries)
{
    // The three filters stand for the three forms of the summary column: several conditions,
    // exactly one, and none.
    WriteSet({Filter(L"three", {L"a", L"b", L"c"}), Filter(L"one", {L"x"}), Filter(L"none", {})});
    CDlgTaskFilterSet dialog(nullptr, path_);
    dialog.show();
    ASSERT_EQ(Names(dialog), (std::vector<std::wstring>{L"three", L"one", L"none"}));
    // The expected text comes from the condition's own description, so the test does not depend on
    // its wording. For several conditions the summary is the first description and a fixed suffix;
    // "b" and "c" do not appear in it.
    const std::wstring first = dialog.Set().Get(0)->GetRoot()->children[0]->GetDescription();
    EXPECT_EQ(dialog.List()->topLevelItem(0)->text(1).toStdWString(), first + L" 他");
    EXPECT_EQ(dialog.List()->topLevelItem(1)->text(1).toStdWString(),
              dialog.Set().Get(1)->GetRoot()->children[0]->GetDescription());
    EXPECT_TRUE(dialog.List()->topLevelItem(2)->text(1).isEmpty());
}

TEST_F(DlgTaskFilterSetTest, ReorderDeleteAndSaveOnOk)
{
    WriteSet({Filter(L"a", {L"1"}), Filter(L"b", {L"2"}), Filter(L"c", {L"3"})});
    CDlgTaskFilterSet dialog(nullptr, path_);
    dialog.show();
    // The first row cannot move up. Order and selection must both stay as they are.
    dialog.SelectRow(0);
    Click(dialog.UpButton());
    EXPECT_EQ(Names(dialog), (std::vector<std::wstring>{L"a", L"b", L"c"}));
    EXPECT_EQ(dialog.SelectedRow(), 0);
    // The selection follows the moved filter: "a" goes from row 0 to row 1 and stays selected, so
    // a further click would move the same filter again.
    Click(dialog.DownButton());
    EXPECT_EQ(Names(dialog), (std::vector<std::wstring>{L"b", L"a", L"c"}));
    EXPECT_EQ(dialog.SelectedRow(), 1);
    // Row 2 is "c", the last one, so Down changes nothing. Up then swaps it with "a", which turns
    // b, a, c into b, c, a with row 1 selected.
    dialog.SelectRow(2);
    Click(dialog.DownButton());
    EXPECT_EQ(Names(dialog), (std::vector<std::wstring>{L"b", L"a", L"c"}));
    Click(dialog.UpButton());
    EXPECT_EQ(Names(dialog), (std::vector<std::wstring>{L"b", L"c", L"a"}));
    EXPECT_EQ(dialog.SelectedRow(), 1);
    // Deleting the last row selects the new last row.
    dialog.SelectRow(2);
    Click(dialog.DeleteButton());
    EXPECT_EQ(Names(dialog), (std::vector<std::wstring>{L"b", L"c"}));
    EXPECT_EQ(dialog.SelectedRow(), 1);
    // The key acts on the row that the button's deletion left selected, row 1 with "c", so only
    // "b" remains.
    QTest::keyClick(dialog.List(), Qt::Key_Delete);
    EXPECT_EQ(Names(dialog), (std::vector<std::wstring>{L"b"}));
    // One filter: up and down stay disabled.
    dialog.SelectRow(0);
    EXPECT_FALSE(dialog.UpButton()->isEnabled());
    EXPECT_FALSE(dialog.DownButton()->isEnabled());
    // Nothing is written before OK.
    EXPECT_EQ(SavedNames(path_), (std::vector<std::wstring>{L"a", L"b", L"c"}));
    Click(dialog.OkButton());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(SavedNames(path_), (std::vector<std::wstring>{L"b"}));
    // The whole sequence is compared, so a second notice or an additional window message would
    // fail the test as well as a missing one.
    EXPECT_EQ(main_.sent, (std::vector<uint32_t>{MessageLog::kSettingsNotice}));
}

TEST_F(DlgTaskFilterSetTest, AddAndEditThroughTheEditorAndCancelWritesNothing)
{
    WriteSet({Filter(L"a", {L"1"})});
    CDlgTaskFilterSet dialog(nullptr, path_);
    // The runner has to be in place before the click on Add, which hands it the editor to answer.
    dialog.SetEditorRunner(Adds(QStringLiteral("added"), QStringLiteral("word")));
    dialog.show();
    Click(dialog.AddButton());
    ASSERT_EQ(Names(dialog), (std::vector<std::wstring>{L"a", L"added"}));
    // A new filter goes to the end of the list and becomes the selected row.
    EXPECT_EQ(dialog.SelectedRow(), 1);
    const auto& added = static_cast<const CTaskFilterConditionText&>(*dialog.Set().Get(1)->GetRoot()->children[0]);
    EXPECT_EQ(added.text, L"word");
    // Edit: the editor gets a copy; a cancelled edit changes nothing.
    dialog.SelectRow(0);
    dialog.SetEditorRunner([](CDlgTaskFilter& editor) {
        // The runner empties its filter and then answers false. The set must still hold the one
        // condition, which it would not if the editor worked on the set's own filter.
        editor.Filter()->GetRoot()->children.clear();
        return false;
    });
    Click(dialog.EditButton());
    EXPECT_EQ(dialog.Set().Get(0)->GetRoot()->children.size(), 1u);
    EXPECT_EQ(dialog.SelectedRow(), 0);
    dialog.SetEditorRunner(Adds(QStringLiteral("renamed"), QStringLiteral("more")));
    Click(dialog.EditButton());
    EXPECT_EQ(Names(dialog), (std::vector<std::wstring>{L"renamed", L"added"}));
    // The OR button adds to what the filter already has: the condition "1" from the file and the
    // new "more" make two.
    EXPECT_EQ(dialog.Set().Get(0)->GetRoot()->children.size(), 2u);
    Click(dialog.CancelButton());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // At this point the dialog's set holds "renamed" and "added", but the file still has the
    // single "a". Without a write there is no notice either.
    EXPECT_EQ(SavedNames(path_), (std::vector<std::wstring>{L"a"}));
    EXPECT_TRUE(main_.sent.empty());
}

TEST_F(DlgTaskFilterSetTest, FiftyFiltersDisableAdd)
{
    // There is no filter file, so the count starts at 0 and the fifty clicks reach the limit
    // exactly.
    CDlgTaskFilterSet dialog(nullptr, path_);
    int runs = 0;
    dialog.SetEditorRunner([&runs](CDlgTaskFilter& editor) {
        ++runs;
        // All fifty filters get the same name and no conditions. Adding through the editor does
        // not require unique names; only the count stops it.
        editor.Filter()->name = L"f";
        return true;
    });
    dialog.show();
    for (int i = 0; i < 50; ++i)
        Click(dialog.AddButton());
    EXPECT_EQ(dialog.Set().GetCount(), 50);
    EXPECT_FALSE(dialog.AddButton()->isEnabled());
    // The Insert key is a second way to add and must respect the same limit as the button. `runs`
    // staying at 50 shows that the editor is not even opened.
    QTest::keyClick(dialog.List(), Qt::Key_Insert);
    EXPECT_EQ(dialog.Set().GetCount(), 50);
    EXPECT_EQ(runs, 50);
}

// Reading back the list's own export adds nothing: each filter is held
// already under its name.
TEST_F(DlgTaskFilterSetTest, ExportThenImportKeepsOneFilterPerName)
{
    WriteSet({Filter(L"a", {L"1"}), Filter(L"b", {L"2", L"3"})});
    const std::wstring exported = WidePath(dir_.file("out.vflt"));
    CDlgTaskFilterSet dialog(nullptr, path_);
    std::wstring suggested;
    // The chooser receives the suggested file name and returns the path to write to. The test
    // records the first and answers with a path in its own folder.
    dialog.SetSaveChooser([&](const std::wstring& name) {
        suggested = name;
        return exported;
    });
    dialog.SetOpenChooser([&]() { return exported; });
    dialog.show();
    Click(dialog.ExportButton());
    EXPECT_NE(suggested.find(L"Vornフィルタ設定("), std::wstring::npos);
    // Only the start and the five characters of the extension are checked, because the part
    // between them depends on the current time.
    EXPECT_EQ(suggested.substr(suggested.size() - 5), L".vflt");
    EXPECT_EQ(SavedNames(exported), (std::vector<std::wstring>{L"a", L"b"}));
    Click(dialog.ImportButton());
    EXPECT_EQ(Names(dialog), (std::vector<std::wstring>{L"a", L"b"}));
    EXPECT_EQ(dialog.Set().Get(1)->GetRoot()->children.size(), 2u);
    // A different filter under a name the list holds comes in numbered.
    WriteSet({Filter(L"b", {L"4"})});
    // The dialog's own file now serves as the import source. Rewriting it does not disturb the
    // open dialog, which works on the list it has loaded. The "b" in the file has the condition
    // "4" and the one in the list has "2" and "3", so it counts as different and becomes "b (2)".
    dialog.SetOpenChooser([&]() { return path_; });
    Click(dialog.ImportButton());
    EXPECT_EQ(Names(dialog), (std::vector<std::wstring>{L"a", L"b", L"b (2)"}));
    // Cancelled choosers do nothing.
    dialog.SetSaveChooser([](const std::wstring&) { return std::wstring(); });
    dialog.SetOpenChooser([]() { return std::wstring(); });
    Click(dialog.ImportButton());
    EXPECT_EQ(dialog.Set().GetCount(), 3);
}

// 読み込み of a file that brings no filters in for a reason says it in one
// box that names the file: not read, no well-formed XML (a text, a damaged
// export), XML of another kind (a task file). The list stays as it was; a
// filter file whose filters are all held already says nothing.
TEST_F(DlgTaskFilterSetTest, ImportOfAFileOfAnotherKindSaysWhy)
{
    WriteSet({Filter(L"a", {L"1"})});
    struct Case {
        const char* name;
        const char* file;
        std::string bytes; // empty: the file is not made
        const wchar_t* cause; // null: no box
    };
    const Case cases[] = {
        {"missing", "missing.vflt", "", L"ファイルを読み取れませんでした。"},
        {"a text", "notes.vflt", "shopping list: milk, bread\n",
         L"ファイル形式が異なるか破損している為、読込が行なえません。"},
        {"a damaged export", "cut.vflt", "<?xml version=\"1.0\"?><filterset><filter name=\"b\"",
         L"ファイル形式が異なるか破損している為、読込が行なえません。"},
        {"a task file", "plan.xhc5", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<file name=\"plan\"/>\n",
         L"フィルタ設定ファイル (拡張子 .vflt) ではありません。"},
        {"its own filters", "filter.xml", "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring file = WidePath(dir_.file(c.file));
        // Two cases have no bytes: "missing" must stay absent, and "filter.xml" must keep the
        // content that WriteSet gave it, so that the dialog imports its own file.
        if (!c.bytes.empty())
            WriteFile(dir_.file(c.file), c.bytes);
        // Each case gets a new dialog, so an import that wrongly added something could not affect
        // the next case.
        CDlgTaskFilterSet dialog(nullptr, path_);
        dialog.SetOpenChooser([&]() { return file; });
        dialog.show();
        // `ui_` is shared by all cases. Clearing it after show and before the click leaves only
        // the boxes that the import raises.
        ui_.boxes.clear();
        Click(dialog.ImportButton());
        EXPECT_EQ(Names(dialog), std::vector<std::wstring>{L"a"});
        if (c.cause == nullptr) {
            EXPECT_TRUE(ui_.boxes.empty());
            continue;
        }
        // An ASSERT and not an EXPECT, because the lines below read element 0.
        ASSERT_EQ(ui_.boxes.size(), 1u);
        EXPECT_EQ(ui_.boxes[0].text, L"フィルタ設定を読み込めません。\n(" + file + L")\n\n" + c.cause);
        EXPECT_EQ(ui_.boxes[0].icon, MsgIcon::Error);
        EXPECT_TRUE(dialog.isVisible());
    }
}

TEST_F(DlgTaskFilterSetTest, ExportFileNameCarriesTheLocalTime)
{
    // The file name uses local time. With the zone fixed to UTC the clock's 09:30:15 appears as
    // 093015 on every machine; nine hours further east it would read 183015.
    ScopedTimeZone zone("UTC0");
    ManualClock clock(1714555815000); // 2024-05-01 09:30:15 UTC
    ScopedClock use(clock);
    EXPECT_EQ(CDlgTaskFilterSet::ExportFileName(L"/home/u/Desktop"),
              L"/home/u/Desktop/Vornフィルタ設定(2024-05-01 093015).vflt");
    // An empty folder gives the bare file name, without a leading slash.
    EXPECT_EQ(CDlgTaskFilterSet::ExportFileName(L""), L"Vornフィルタ設定(2024-05-01 093015).vflt");
}

TEST_F(DlgTaskFilterSetTest, DamagedFileIsReportedAndKeptBeforeTheSave)
{
    // The text breaks off inside a tag, so it is no well-formed XML and cannot be loaded.
    WriteFile(dir_.file("filter.xml"), "<filters><filter name=\"a\"><condition");
    CDlgTaskFilterSet dialog(nullptr, path_);
    dialog.show();
    EXPECT_TRUE(dialog.IsDamaged());
    // The box is there once the dialog is shown, before any button is used, and it names the
    // backup file.
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_NE(ui_.boxes[0].text.find(L"filter.xml.bak"), std::wstring::npos);
    dialog.SetEditorRunner(Adds(QStringLiteral("fresh"), QStringLiteral("x")));
    Click(dialog.AddButton());
    Click(dialog.OkButton());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // OK replaces the file at `path_`, so the damaged content has to be set aside first. The
    // backup must match it byte for byte.
    EXPECT_EQ(ReadFile(dir_.file("filter.xml.bak")), "<filters><filter name=\"a\"><condition");
    EXPECT_EQ(SavedNames(path_), (std::vector<std::wstring>{L"fresh"}));
}

TEST_F(DlgTaskFilterSetTest, FailedWriteIsReportedAndAnnouncesNothing)
{
    // Root is not bound by the permission bits, so the write would succeed and the test would
    // prove nothing.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    // Mode 0500 still lets the folder be read and entered, but no file can be created in it.
    ASSERT_EQ(::chmod(dir_.path().c_str(), 0500), 0);
    CDlgTaskFilterSet dialog(nullptr, path_);
    dialog.show();
    // OK writes even an empty, untouched list, which is what makes the failure happen here. The
    // permissions are put back right after the click and before the checks, so the folder is
    // writable again even if an ASSERT leaves the test early.
    Click(dialog.OkButton());
    ::chmod(dir_.path().c_str(), 0700);
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_EQ(ui_.boxes[0].icon, MsgIcon::Error);
    EXPECT_TRUE(main_.sent.empty());
}

TEST_F(DlgTaskFilterSetTest, WriteIntoAMissingFolderIsReportedAndAnnouncesNothing)
{
    // A missing parent folder makes the write fail for root too. Loading from there is no error,
    // so the single box counted below comes from OK.
    CDlgTaskFilterSet dialog(nullptr, WidePath(dir_.file("missing/filter.xml")));
    dialog.show();
    Click(dialog.OkButton());
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_EQ(ui_.boxes[0].icon, MsgIcon::Error);
    EXPECT_TRUE(main_.sent.empty());
}

TEST_F(DlgTaskFilterSetTest, PreselectedFilterIsEditedAndSavedWithoutTheList)
{
    WriteSet({Filter(L"a", {L"1"}), Filter(L"b", {L"2"})});
    CDlgTaskFilterSet dialog(nullptr, path_);
    // The index counts from 0, so 1 is "b"; the runner checks that it gets this filter.
    dialog.SetPreselected(1);
    int runs = 0;
    dialog.SetEditorRunner([&runs](CDlgTaskFilter& editor) {
        ++runs;
        EXPECT_EQ(editor.Filter()->name, L"b");
        return false;
    });
    // The result tells whether a preselection was handled, not whether the edit was confirmed: it
    // is true although the runner answers false.
    EXPECT_TRUE(dialog.RunPreselected());
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(SavedNames(path_), (std::vector<std::wstring>{L"a", L"b"}));
    // The notice comes even after a cancelled edit. For an existing filter the save does not
    // depend on the editor's answer, unlike the new filter in the next test.
    EXPECT_EQ(main_.sent, (std::vector<uint32_t>{MessageLog::kSettingsNotice}));
}

TEST_F(DlgTaskFilterSetTest, PlusTabAddsANewFilterAndSavesOnlyWhenOneWasAdded)
{
    WriteSet({Filter(L"a", {L"1"})});
    {
        CDlgTaskFilterSet dialog(nullptr, path_);
        dialog.SetPreselected(CDlgTaskFilterSet::kNewFilter);
        dialog.SetEditorRunner([](CDlgTaskFilter&) { return false; });
        EXPECT_TRUE(dialog.RunPreselected());
        // Nothing was added, so nothing is saved or announced. As the log is still empty here, the
        // one notice in the next block belongs to that block alone.
        EXPECT_TRUE(main_.sent.empty());
        EXPECT_EQ(SavedNames(path_), (std::vector<std::wstring>{L"a"}));
    }
    {
        CDlgTaskFilterSet dialog(nullptr, path_);
        dialog.SetPreselected(CDlgTaskFilterSet::kNewFilter);
        dialog.SetEditorRunner(Adds(QStringLiteral("plus"), QStringLiteral("p")));
        EXPECT_TRUE(dialog.RunPreselected());
        EXPECT_EQ(SavedNames(path_), (std::vector<std::wstring>{L"a", L"plus"}));
        EXPECT_EQ(main_.sent, (std::vector<uint32_t>{MessageLog::kSettingsNotice}));
    }
    // Without a preselection the list is shown.
    CDlgTaskFilterSet dialog(nullptr, path_);
    // False tells the caller that no editor was run and that the list has to be shown instead.
    EXPECT_FALSE(dialog.RunPreselected());
}
