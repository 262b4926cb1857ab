// One current file in the running program: the title, the selection, the
// property pane and the file commands name the same file, and the title
// marks it "*" whenever it differs from its copy on disk. Told after a start
// without a file of its own (the files of the last session, a file the
// last session kept), after a new file is named in the list, after a start
// whose recurring tasks changed the file, after Delete, Undo and Redo took
// the selected task away, and while a save that asks for a name waits in
// its file chooser.
#define VORN_INSTANCE_WORKER ""
#include "tests/frame/FrameTestSupport.h"
#include "tests/frame/PlanStorySupport.h"

#include "document/VornDoc.h"
#include "foundation/base/DateValue.h"
#include "model/ReservationRule.h"
#include "shell/frame/FrameCommands.h"
#include "shell/frame/MainFrame.h"
#include "foundation/text/Cp932.h"
#include "model/TaskFile.h"
#include "tests/view/PrintTestSupport.h"
#include "view/DlgEditValuePopup.h"
#include "view/ViewCommands.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

using namespace frametest;
using frame::FramePane;

namespace {

class CurrentFileStoryTest : public PlanStoryTest {
protected:
    // The texts of the file page's name box as the property pane shows it
    // (none while the pane shows the task page).
    QStringList FilePageNames() const
    {
        QDockWidget* pane = Frame()->Pane(FramePane::Property);
        QStringList names;
        for (auto* name : pane->findChildren<QLineEdit*>(QStringLiteral("edit1196")))
            if (name->isVisibleTo(pane))
                names << name->text();
        return names;
    }
    // Whether the frame's command (or the active view's) is enabled now.
    bool Enabled(int id) const
    {
        Frame()->RefreshCommands();
        QAction* action = Frame()->Action(id);
        return action != nullptr && action->isEnabled();
    }
    // The open file whose node has that name; null when none.
    CTask* FileNamed(const std::wstring& name) const
    {
        for (const TaskPtr& child : Doc()->root->children)
            if (child->name == name)
                return child.get();
        return nullptr;
    }
    // Writes a plan named `name` under docs/ holding one task; its path.
    std::string WriteSmallPlan(const std::string& name, const std::wstring& task)
    {
        TaskPtr file = NewPlan();
        MakeTask(file.get(), task);
        const std::string path = env_.tmp / ("docs/" + name);
        EXPECT_TRUE(WritePlan(path, file));
        return path;
    }
    // A new task above the selected row, named in the list's editor.
    void TypeNewTask(const QString& name)
    {
        ASSERT_TRUE(Trigger(viewcmd::kNewTask));
        CDlgEditValuePopup& popup = List()->EditPopup();
        ASSERT_TRUE(popup.IsOpen());
        QLineEdit* editor = popup.TextEditor();
        editor->selectAll();
        editor->insert(name);
        QTest::keyClick(editor, Qt::Key_Return);
        RunLoop(50);
        ASSERT_FALSE(popup.IsOpen());
    }
    // `selected` alone is selected after a command took the selected task
    // away: its file is current and named by the title, with its "*" when
    // `changed`; the property pane shows its page and the file commands are
    // enabled.
    void ExpectSelectedInCurrentFile(CTask* selected, const QString& titleName, bool changed)
    {
        ASSERT_NE(selected, nullptr);
        EXPECT_EQ(Doc()->selection, std::vector<CTask*>{selected});
        EXPECT_EQ(Doc()->current_file, Doc()->GetFileNode(selected));
        EXPECT_EQ(List()->SelectedItems(), std::vector<int>{List()->FindItem(selected)});
        EXPECT_TRUE(Frame()->windowTitle().startsWith(titleName + (changed ? QStringLiteral(" * - ") : QStringLiteral(" - "))))
            << Frame()->windowTitle().toStdString();
        if (Doc()->IsFileNode(selected)) {
            EXPECT_EQ(PaneName(), QStringLiteral("<none>"));
            EXPECT_EQ(FilePageNames(), QStringList{titleName});
        } else {
            EXPECT_EQ(PaneName(), QString::fromStdWString(selected->name));
        }
        for (int id : {frame::kIdFileSave, frame::kIdFileSaveAs, 32889, 32985, viewcmd::kPrint})
            EXPECT_TRUE(Enabled(id)) << "command " << id << " is disabled";
    }
    // The title, the selection, the list, the property pane and the file
    // commands all name `file`, which is current.
    void ExpectOneCurrentFile(CTask* file, const QString& titleName, const QString& pageName)
    {
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(Doc()->current_file, file);
        EXPECT_EQ(Doc()->selection, std::vector<CTask*>{file});
        EXPECT_EQ(List()->SelectedItems(), std::vector<int>{List()->FindItem(file)});
        EXPECT_TRUE(Frame()->windowTitle().startsWith(titleName + QStringLiteral(" ")))
            << Frame()->windowTitle().toStdString();
        EXPECT_EQ(PaneName(), QStringLiteral("<none>")) << "the property pane shows the task page";
        EXPECT_EQ(FilePageNames(), QStringList{pageName});
        for (int id : {frame::kIdFileSave, frame::kIdFileSaveAs, 32889, 32985, viewcmd::kPrint})
            EXPECT_TRUE(Enabled(id)) << "command " << id << " is disabled";
    }
};

// ---- a start without a file of its own ---------------------------------------------

// The program started from the desktop's menu, without a file: the files
// of the last session open, and the first of them is the current file,
// named alike by the title, the selection, the file page and the file
// commands. So too when the last file of the list is gone (its failed open
// does not leave its own name in the title).
struct RestartCase {
    const char* name;
    bool second_exists;
};

const RestartCase kRestartCases[] = {
    {"both_files_open_again", true},
    {"the_last_file_is_gone", false},
};

class StartWithoutAFileStoryTest : public CurrentFileStoryTest, public ::testing::WithParamInterface<RestartCase> {};

TEST_P(StartWithoutAFileStoryTest, EndsOnTheFirstFileOfTheLastSession)
{
    const RestartCase& c = GetParam();
    Install();
    const std::string plan = WriteSmallPlan("plan.xhc5", L"見積書");
    const std::string notes = env_.tmp / "docs/notes.xhc5";
    if (c.second_exists)
        WriteSmallPlan("notes.xhc5", L"メモ");
    env_.WriteCurrentSettings({{L"Restore", {L"Count", L"2"}},
                               {L"Restore", {L"00", shelltest::W(plan)}},
                               {L"Restore", {L"01", shelltest::W(notes)}}});
    ASSERT_NO_FATAL_FAILURE(Launch(""));
    ASSERT_EQ(FileNamed(L"notes") != nullptr, c.second_exists);
    ExpectOneCurrentFile(FileNamed(L"plan"), QStringLiteral("plan.xhc5"), QStringLiteral("plan.xhc5"));
    EXPECT_FALSE(Frame()->windowTitle().contains(QStringLiteral(" *")));
    EXPECT_EQ(boxes_, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Sessions, StartWithoutAFileStoryTest, ::testing::ValuesIn(kRestartCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A file the end of the last session kept (a file never saved) opens as the
// only file: it is current and selected, and the property pane shows its
// file page (no task page whose name box would rename the file node behind
// the title's back).
TEST_F(CurrentFileStoryTest, AKeptFileReopenedAloneShowsItsFilePage)
{
    Install();
    const std::string folder = env_.Settings("unsaved");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    testsupport::WriteTaskFile(shelltest::W(folder + "/00 会議メモ.xhc5"), {L"議題"});
    ASSERT_NO_FATAL_FAILURE(Launch(""));
    CTask* kept = FileNamed(L"会議メモ");
    ASSERT_NE(kept, nullptr);
    // A file never saved has no file name to show on its page.
    ExpectOneCurrentFile(kept, QStringLiteral("会議メモ *"), QString());
    for (auto* name : Frame()->Pane(FramePane::Property)->findChildren<QLineEdit*>(QStringLiteral("edit1196")))
        EXPECT_TRUE(name->isReadOnly());
    // The start said which file it reopened.
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_NE(boxes_[0].find("会議メモ"), std::string::npos) << boxes_[0];
}

// A new file is named in the list's editor right after File > 新規作成; a
// file never saved is called by that name, so the title names it as the
// tree does, and its Save As offers that name.
TEST_F(CurrentFileStoryTest, ANewFileNamedInTheListIsNamedSoInTheTitle)
{
    TaskPtr plan = NewPlan();
    MakeTask(plan.get(), L"見積書");
    ASSERT_NO_FATAL_FAILURE(StartOn(plan));
    ASSERT_TRUE(Trigger(frame::kIdFileNew));
    CTask* fresh = Doc()->current_file;
    ASSERT_NE(fresh, nullptr);
    ASSERT_TRUE(Frame()->windowTitle().startsWith(QStringLiteral("無題ファイル * - ")))
        << Frame()->windowTitle().toStdString();
    CDlgEditValuePopup& popup = List()->EditPopup();
    ASSERT_TRUE(popup.IsOpen()) << "the new file's name is not being edited";
    QLineEdit* editor = popup.TextEditor();
    editor->selectAll();
    editor->insert(QStringLiteral("会議メモ"));
    QTest::keyClick(editor, Qt::Key_Return);
    RunLoop(50);
    ASSERT_EQ(fresh->name, L"会議メモ");
    ExpectOneCurrentFile(fresh, QStringLiteral("会議メモ *"), QString());
    EXPECT_EQ(boxes_, std::vector<std::string>{});
}

// A start whose recurring tasks were made in the file: the file differs
// from its copy on disk at once, and the title says so without a click,
// whether the file was named on the command line or came back from the
// last session.
struct RecurringCase {
    const char* name;
    bool named; // on the command line; else reopened from the last session
};

const RecurringCase kRecurringCases[] = {
    {"named_on_the_command_line", true},
    {"from_the_last_session", false},
};

class RecurringStartStoryTest : public CurrentFileStoryTest, public ::testing::WithParamInterface<RecurringCase> {};

TEST_P(RecurringStartStoryTest, TheTitleMarksTheChangedFile)
{
    const RecurringCase& c = GetParam();
    TaskPtr file = NewPlan();
    CTask* folder = MakeTask(file.get(), L"定例", true);
    MakeTask(folder, L"前回の会議");
    ReservationRule rule;
    rule.name = L"日次会議";
    rule.dm = 3; // every day from 1 January 2024
    rule.w = 20240101;
    rule.n = 1;
    rule.a = 0;
    DateValue yesterday = DateValue::Today();
    yesterday.SetValue(DateValue::FromLinear(DateValue::ToLinear(yesterday.Value()) - 1.0));
    rule.next = yesterday;
    folder->SetReservationRule(-1, rule);
    Install();
    plan_ = env_.tmp / "docs/plan.xhc5";
    ASSERT_TRUE(WritePlan(plan_, file));
    if (!c.named)
        env_.WriteCurrentSettings({{L"Restore", {L"Count", L"1"}}, {L"Restore", {L"00", shelltest::W(plan_)}}});
    ASSERT_NO_FATAL_FAILURE(Launch(c.named ? plan_ : std::string()));
    CTask* plan = FileNamed(L"plan");
    ASSERT_NE(plan, nullptr);
    ASSERT_NE(Find(L"日次会議"), nullptr) << "no recurring task was made";
    const OpenFileInfo& record = Doc()->GetFileInfo(plan);
    ASSERT_NE(record.changes, record.saved_changes) << "the story needs a file changed by the start";
    RunLoop(100);
    EXPECT_TRUE(Frame()->windowTitle().startsWith(QStringLiteral("plan.xhc5 * - ")))
        << Frame()->windowTitle().toStdString();
    EXPECT_EQ(Doc()->current_file, plan);
    EXPECT_TRUE(Enabled(frame::kIdFileSave));
}

INSTANTIATE_TEST_SUITE_P(Starts, RecurringStartStoryTest, ::testing::ValuesIn(kRecurringCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Delete, Undo and Redo take the selected task away ------------------------------

// A task of the folder "仕事" deleted, the deletion undone and redone, each
// with its keys. Delete selects the nearest following sibling that stays,
// else the nearest preceding one, else the folder; the Undo selects the
// task again; the Redo ends where Delete did, or keeps a task the user
// selected meanwhile. At each step the plan is current, marked changed
// while the deletion stands.
struct DeletionCase {
    const char* name;
    std::vector<std::wstring> tasks; // the folder's tasks, in order
    std::wstring deleted;
    std::wstring clicked_before_redo; // empty: none
    std::wstring after_delete;        // empty: the folder
    std::wstring after_redo;          // empty: the folder
};

const DeletionCase kDeletionCases[] = {
    {"the_following_sibling", {L"見積", L"請求", L"納品"}, L"請求", L"", L"納品", L"納品"},
    {"the_preceding_sibling_of_the_last", {L"見積", L"請求"}, L"請求", L"", L"見積", L"見積"},
    {"the_folder_of_its_only_task", {L"見積"}, L"見積", L"", L"", L""},
    {"a_task_clicked_before_the_redo", {L"見積", L"請求", L"納品"}, L"請求", L"見積", L"納品", L"見積"},
};

class DeletionStepsStoryTest : public CurrentFileStoryTest, public ::testing::WithParamInterface<DeletionCase> {};

TEST_P(DeletionStepsStoryTest, EachStepEndsOnATaskOfTheCurrentFile)
{
    const DeletionCase& c = GetParam();
    TaskPtr plan = NewPlan();
    CTask* work = MakeTask(plan.get(), L"仕事", true);
    for (const std::wstring& name : c.tasks)
        MakeTask(work, name);
    ASSERT_NO_FATAL_FAILURE(StartOn(plan));
    work = Find(L"仕事");
    CTask* deleted = Find(c.deleted);
    ASSERT_NE(deleted, nullptr);
    const auto named = [this, work](const std::wstring& name) { return name.empty() ? work : Find(name); };

    Click(deleted);
    QTest::keyClick(List(), Qt::Key_Delete);
    RunLoop(50);
    ASSERT_TRUE(Doc()->IsInRecycler(deleted));
    {
        SCOPED_TRACE("Delete");
        ExpectSelectedInCurrentFile(named(c.after_delete), QStringLiteral("plan.xhc5"), true);
    }

    QTest::keyClick(List(), Qt::Key_Z, Qt::ControlModifier);
    RunLoop(50);
    ASSERT_FALSE(Doc()->IsInRecycler(deleted));
    {
        SCOPED_TRACE("Ctrl+Z");
        ExpectSelectedInCurrentFile(deleted, QStringLiteral("plan.xhc5"), false);
    }

    if (!c.clicked_before_redo.empty())
        Click(Find(c.clicked_before_redo));
    QTest::keyClick(List(), Qt::Key_Y, Qt::ControlModifier);
    RunLoop(50);
    ASSERT_TRUE(Doc()->IsInRecycler(deleted));
    {
        SCOPED_TRACE("Ctrl+Y");
        ExpectSelectedInCurrentFile(named(c.after_redo), QStringLiteral("plan.xhc5"), true);
    }
    EXPECT_EQ(boxes_, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Deletions, DeletionStepsStoryTest, ::testing::ValuesIn(kDeletionCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- a save that asks for a name -------------------------------------------------------

// The file chooser of a save runs the window's events while it waits: the
// file it saves stays what it was meanwhile, not current when it was not.
// Ctrl+S of a new file the title names while nothing is selected (after a
// deletion redone, a click below the rows), and the close's question about a
// new file while the plan is current, each answered with a name.
struct ChooserCase {
    const char* name;
    bool by_close; // the window's close asks; else Ctrl+S with nothing selected
};

const ChooserCase kChooserCases[] = {
    {"ctrl_s_with_nothing_selected", false},
    {"the_closes_question", true},
};

class SaveChooserStoryTest : public CurrentFileStoryTest, public ::testing::WithParamInterface<ChooserCase> {};

TEST_P(SaveChooserStoryTest, MakesNoOtherFileCurrentWhileItWaits)
{
    const ChooserCase& c = GetParam();
    TaskPtr plan = NewPlan();
    MakeTask(plan.get(), L"見積書");
    ASSERT_NO_FATAL_FAILURE(StartOn(plan));
    ASSERT_TRUE(Trigger(frame::kIdFileNew));
    CTask* fresh = Doc()->current_file;
    ASSERT_NE(fresh, nullptr);
    ASSERT_NE(fresh, FileNamed(L"plan"));
    ASSERT_NO_FATAL_FAILURE(TypeNewTask(QStringLiteral("メモ")));
    CTask* memo = FindBelow(fresh, L"メモ");
    ASSERT_NE(memo, nullptr);
    CTask* expected = nullptr; // the current file while the chooser waits
    if (c.by_close) {
        expected = FileNamed(L"plan");
        Click(expected);
    } else {
        // A second task stays in the file once the first is deleted.
        ASSERT_NO_FATAL_FAILURE(TypeNewTask(QStringLiteral("メモ2")));
        ASSERT_NO_FATAL_FAILURE(DeleteUndoRedo(memo));
        ASSERT_NO_FATAL_FAILURE(ClickBelowTheRows());
        ASSERT_TRUE(Frame()->windowTitle().startsWith(QStringLiteral("無題ファイル *")))
            << Frame()->windowTitle().toStdString();
    }
    ASSERT_EQ(Doc()->current_file, expected);

    // The boxes are answered はい, the chooser with the new name; what is
    // current while the chooser waits is noted.
    watchdog_.stop();
    const std::string saved = env_.tmp / (std::string("docs/memo-") + (c.by_close ? "close" : "keys") + ".xhc5");
    QPointer<QFileDialog> accepting;
    int choosers = 0;
    std::vector<CTask*> currentInChooser;
    std::vector<size_t> selectedInChooser;
    QTimer answers;
    answers.setInterval(20);
    QObject::connect(&answers, &QTimer::timeout, [&]() {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* chooser = qobject_cast<QFileDialog*>(modal)) {
            if (chooser != accepting) {
                currentInChooser.push_back(Doc()->current_file);
                selectedInChooser.push_back(Doc()->selection.size());
            }
            if (AnswerFileChooser(chooser, QString::fromStdString(saved), accepting))
                ++choosers;
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            boxes_.push_back(box->text().toStdString());
            if (QAbstractButton* yes = box->button(QMessageBox::Yes))
                yes->click();
            else
                box->close();
        }
    });
    answers.start();
    if (c.by_close)
        EXPECT_TRUE(Frame()->close());
    else
        QTest::keyClick(List(), Qt::Key_S, Qt::ControlModifier);
    RunLoop(300);
    answers.stop();

    EXPECT_EQ(choosers, 1);
    ASSERT_FALSE(currentInChooser.empty()) << "no file chooser was seen";
    for (CTask* current : currentInChooser)
        EXPECT_EQ(current, expected) << "another file became current while the chooser waited";
    for (size_t selected : selectedInChooser)
        EXPECT_EQ(selected, expected != nullptr ? 1u : 0u);
    EXPECT_TRUE(testsupport::Exists(saved));
    if (!c.by_close) {
        // Saved under its name, the file is still the one the title names,
        // without its mark; nothing is selected still.
        EXPECT_TRUE(Frame()->windowTitle().startsWith(QStringLiteral("memo-keys.xhc5 - ")))
            << Frame()->windowTitle().toStdString();
        EXPECT_EQ(Doc()->current_file, nullptr);
        EXPECT_EQ(Doc()->GetSelectedTask(), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Saves, SaveChooserStoryTest, ::testing::ValuesIn(kChooserCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the file commands while nothing is selected -----------------------------------

// What a file command left: the boxes it showed, the title, the document,
// the print host's record, the plan's path and the chooser's answer.
struct TitleFileOutcome {
    std::vector<std::string> boxes;
    QString title;
    CVornDoc* doc = nullptr;
    const FakePrintHost* printed = nullptr;
    std::string plan;
    std::string chosen;
    // The plan's file node, null once it was closed.
    CTask* PlanNode() const { return doc->FindFileByPath(WidePath(plan)); }
};

// The tasks of the task file on disk, in tree order (none when it does not
// read).
std::vector<std::wstring> NamesOnDisk(const std::string& path)
{
    CTaskFile onDisk;
    if (!testsupport::ReadTaskFile(WidePath(path), onDisk))
        return {};
    return testsupport::TaskNames(onDisk.root.get());
}

// The text as UTF-16LE bytes, as the spreadsheet export writes it.
std::string Utf16Bytes(const std::wstring& text)
{
    std::string bytes;
    for (wchar_t c : text) {
        bytes += static_cast<char>(c & 0xff);
        bytes += static_cast<char>((c >> 8) & 0xff);
    }
    return bytes;
}

// A deletion undone and redone changed the plan, and a click below the last
// row selected nothing: the title still names the changed plan. Each file
// command then acts on that file as with its row selected: run through its
// menu action (or its keys), the file chooser answered with a path under
// docs/ and every box answered はい (else OK), it writes, closes or prints
// that file. It selects nothing on the way (a close selects the file that
// takes the closed one's place).
struct TitleFileCase {
    const char* name;
    int command;        // the action run; 0: the keys Ctrl+W
    const char* chosen; // the chooser's answer under docs/ (empty: no chooser)
    std::function<void(const TitleFileOutcome&)> check;
};

const TitleFileCase kTitleFileCases[] = {
    {"save_as", frame::kIdFileSaveAs, "copy.xhc5",
     [](const TitleFileOutcome& o) {
         // The copy holds the change; the plan on disk does not.
         EXPECT_EQ(NamesOnDisk(o.chosen), (std::vector<std::wstring>{L"仕事", L"請求"}));
         EXPECT_EQ(NamesOnDisk(o.plan), (std::vector<std::wstring>{L"仕事", L"見積", L"請求"}));
         EXPECT_TRUE(o.title.startsWith(QStringLiteral("copy.xhc5 - "))) << o.title.toStdString();
     }},
    {"close_keys", 0, "",
     [](const TitleFileOutcome& o) {
         // Asked about, saved and closed.
         ASSERT_EQ(o.boxes.size(), 1u);
         EXPECT_NE(o.boxes[0].find("plan"), std::string::npos) << o.boxes[0];
         EXPECT_EQ(o.PlanNode(), nullptr) << "the plan is still open";
         EXPECT_EQ(NamesOnDisk(o.plan), (std::vector<std::wstring>{L"仕事", L"請求"}));
     }},
    {"close_menu", frame::kIdFileClose, "",
     [](const TitleFileOutcome& o) {
         ASSERT_EQ(o.boxes.size(), 1u);
         EXPECT_EQ(o.PlanNode(), nullptr) << "the plan is still open";
     }},
    {"excel_export", 32889, "plan.xls",
     [](const TitleFileOutcome& o) {
         const std::string bytes = testsupport::ReadFile(o.chosen);
         EXPECT_NE(bytes.find(Utf16Bytes(L"請求")), std::string::npos) << "the export lacks the plan's task";
         EXPECT_EQ(bytes.find(Utf16Bytes(L"見積")), std::string::npos) << "the export holds the deleted task";
     }},
    {"csv_export", 32985, "plan.csv",
     [](const TitleFileOutcome& o) {
         const std::string bytes = testsupport::ReadFile(o.chosen);
         EXPECT_NE(bytes.find(Cp932FromWide(L"請求")), std::string::npos) << "the export lacks the plan's task";
         EXPECT_EQ(bytes.find(Cp932FromWide(L"見積")), std::string::npos) << "the export holds the deleted task";
     }},
    {"csv_import", frame::kIdCsvImport, "import.csv",
     [](const TitleFileOutcome& o) {
         // The row became a task at the plan's top level.
         ASSERT_NE(o.PlanNode(), nullptr);
         std::vector<std::wstring> names;
         for (const TaskPtr& child : o.PlanNode()->children)
             names.push_back(child->name);
         EXPECT_EQ(names, (std::vector<std::wstring>{L"取込", L"仕事", L"請求"}));
         EXPECT_EQ(o.boxes, std::vector<std::string>{});
     }},
    {"optimise", frame::kIdOptimize, "",
     [](const TitleFileOutcome& o) {
         ASSERT_EQ(o.boxes.size(), 2u);
         EXPECT_EQ(o.boxes[1], "最適化を完了しました。");
     }},
    {"print", viewcmd::kPrint, "",
     [](const TitleFileOutcome& o) {
         ASSERT_EQ(o.printed->dialog_ranges.size(), 1u);
         EXPECT_GE(o.printed->dialog_ranges[0].second, 1);
         EXPECT_TRUE(testsupport::Exists(o.printed->pdf_path)) << "nothing was printed";
         EXPECT_EQ(o.boxes, std::vector<std::string>{});
     }},
    {"print_preview", viewcmd::kPrintPreview, "",
     [](const TitleFileOutcome& o) {
         EXPECT_EQ(o.printed->previews, 1);
         EXPECT_GE(o.printed->preview_pages, 1);
         EXPECT_EQ(o.boxes, std::vector<std::string>{});
     }},
};

class TitleFileCommandStoryTest : public CurrentFileStoryTest, public ::testing::WithParamInterface<TitleFileCase> {};

TEST_P(TitleFileCommandStoryTest, ActsOnTheFileTheTitleNamesWhileNothingIsSelected)
{
    const TitleFileCase& c = GetParam();
    TaskPtr plan = NewPlan();
    MakeTask(plan.get(), L"仕事", true);
    MakeTask(plan.get(), L"見積");
    MakeTask(plan.get(), L"請求");
    ASSERT_NO_FATAL_FAILURE(StartOn(plan));
    ASSERT_NO_FATAL_FAILURE(DeleteUndoRedo(Find(L"見積")));
    ASSERT_NO_FATAL_FAILURE(ClickBelowTheRows());
    ASSERT_TRUE(Frame()->windowTitle().startsWith(QStringLiteral("plan.xhc5 * - ")))
        << Frame()->windowTitle().toStdString();
    ASSERT_EQ(Doc()->current_file, nullptr);
    boxes_.clear();

    TitleFileOutcome outcome;
    outcome.plan = plan_;
    outcome.chosen = *c.chosen != '\0' ? env_.tmp / (std::string("docs/") + c.chosen) : std::string();
    if (c.command == frame::kIdCsvImport)
        testsupport::WriteFile(outcome.chosen, Cp932FromWide(L"名称\n取込\n"));
    FakePrintHost printed;
    printed.pdf_path = env_.tmp / "printed.pdf";
    ScopedPrintHost printing(printed);

    // The boxes are answered はい (else OK), the chooser with the path.
    watchdog_.stop();
    QPointer<QFileDialog> accepting;
    QTimer answers;
    answers.setInterval(20);
    QObject::connect(&answers, &QTimer::timeout, [&]() {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* chooser = qobject_cast<QFileDialog*>(modal)) {
            AnswerFileChooser(chooser, QString::fromStdString(outcome.chosen), accepting);
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            boxes_.push_back(box->text().toStdString());
            if (QAbstractButton* yes = box->button(QMessageBox::Yes))
                yes->click();
            else if (QAbstractButton* ok = box->button(QMessageBox::Ok))
                ok->click();
            else
                box->close();
        }
    });
    answers.start();
    if (c.command == 0) {
        QTest::keyClick(List(), Qt::Key_W, Qt::ControlModifier);
    } else {
        EXPECT_TRUE(Trigger(c.command)) << "the command is disabled while the title names the plan";
    }
    RunLoop(300);
    answers.stop();
    watchdog_.start();

    outcome.boxes = boxes_;
    outcome.title = Frame()->windowTitle();
    outcome.doc = Doc();
    outcome.printed = &printed;
    c.check(outcome);
    if (c.command != frame::kIdFileClose && c.command != 0) {
        EXPECT_EQ(Doc()->GetSelectedTask(), nullptr) << "the command selected a task";
        EXPECT_EQ(Doc()->current_file, nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, TitleFileCommandStoryTest, ::testing::ValuesIn(kTitleFileCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
