// A new user's walk through the main frame, offscreen: each test is one story
// told through the program's own commands (the frame's actions, keys and
// clicks on the list), with the fake hosts answering the modal boxes and the
// file choosers.
#include "shell/frame/MainFrame.h"

#include "shell/frame/FrameDialogs.h"
#include "shell/frame/FrameViewHost.h"
#include "shell/frame/HelpCommands.h"
#include "shell/frame/InstalledDialogs.h"

#include "document/VornDoc.h"
#include "foundation/io/FileApi.h"
#include "foundation/text/Cp932.h"
#include "foundation/text/Unicode.h"
#include "model/Task.h"
#include "view/ViewCommands.h"
#include "view/VornListCtrl.h"
#include "view/VornView.h"
#include "view/DlgEditValuePopup.h"
#include "panes/FilePageHost.h"
#include "sync/JobQueue.h"
#include "document/ServerCopyTransfer.h"

#include "tests/frame/FrameTestSupport.h"
#include "tests/sync/ServerCopySupport.h"
#include "tests/view/PrintTestSupport.h"

#include <QAction>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

using namespace frame;

namespace {

constexpr int kIdExportExcel = 32889;
constexpr int kIdExportCsv = 32985;

// The file choosers answer with the paths the story sets.
class WalkDialogs : public FrameDialogs {
public:
    std::wstring ChooseTaskFileOpenPath() override { return open_path; }
    std::wstring ChooseExcelPath(const std::wstring& name) override
    {
        offered.push_back(name);
        return excel_path;
    }
    std::wstring ChooseCsvSavePath(const std::wstring& name) override
    {
        offered.push_back(name);
        return csv_path;
    }
    // The file page's sync settings: the file goes to `sync_descriptor`.
    bool EditSyncSettings(CTask* task, bool& changed, QWidget*) override
    {
        OpenFileInfo& record = doc->GetFileInfo(task);
        record.inet = true;
        record.server = sync_descriptor;
        changed = true;
        ++sync_edits;
        return true;
    }
    CVornDoc* doc = nullptr;
    std::wstring sync_descriptor;
    int sync_edits = 0;
    std::wstring open_path;
    std::wstring excel_path;
    std::wstring csv_path;
    std::vector<std::wstring> offered;
};

// The program's document host lists the tasks the views show (the exports
// and the print take them); the rest is the recording fake.
class WalkHost : public FakeDocumentHost {
public:
    void CollectShownTasks(std::vector<CTask*>& out, int tab, CTask* parent) override
    {
        out.clear();
        if (frame != nullptr && frame->Views() != nullptr)
            frame->Views()->CollectShownTasks(out, tab, parent);
    }
    MainFrame* frame = nullptr;
};

class WalkthroughTest : public VornDocTest {
protected:
    WalkthroughTest() : registry_("VORN_REGISTRY_DIR", registryDir_.path()), walkUi_(host_), walkDoc_(host_) {}

    void SetUp() override
    {
        VornDocTest::SetUp();
        app_.SetStartupComplete(true);
        SetFrameDialogs(&dialogs_);
        dialogs_.doc = doc_.get();
        frame_ = std::make_unique<MainFrame>(doc_.get());
        frame_->resize(1280, 800);
        frame_->Create();
        host_.frame = frame_.get();
        // The start-up's new-document step, as the shell host runs it when
        // no file is named on the command line.
        ASSERT_TRUE(doc_->OnNewDocument());
        frame_->show();
        host_.main_window = true;
        // The start-up files (none for this user) make the program ready.
        doc_->OpenStartup();
        host_.answer = MsgAnswer::Yes;
    }
    void TearDown() override
    {
        host_.frame = nullptr;
        frame_.reset();
        SetFrameDialogs(nullptr);
        VornDocTest::TearDown();
    }

    CVornView* View() const { return frame_->Views()->ActiveView(); }
    CVornListCtrl* List() const { return View()->List(); }

    // Runs a command through its action, as the menu or the tool bar does;
    // false when the action is disabled.
    bool Trigger(int id)
    {
        frame_->RefreshCommands();
        QAction* action = frame_->Action(id);
        if (action == nullptr || !action->isEnabled())
            return false;
        action->trigger();
        Settle();
        return true;
    }
    // The posted messages delivered and the lists rebuilt, as after the
    // event loop's turn.
    void Settle()
    {
        frame_->Router().DeliverPosted();
        QCoreApplication::processEvents();
        frame_->Router().DeliverPosted();
        frame_->RefreshCommands();
    }
    void Click(CTask* task)
    {
        const int item = List()->FindItem(task);
        ASSERT_GE(item, 0) << Utf8FromWide(task->name);
        const QRect row = List()->ItemRect(item);
        QTest::mouseClick(List()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(CVornListCtrl::LabelLeft(task) + 12, row.center().y()));
        Settle();
        ASSERT_EQ(doc_->GetSelectedTask(), task);
    }
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(List(), static_cast<Qt::Key>(key), modifiers);
        Settle();
    }
    // Types a name into the open in-place editor and ends it with Return.
    void TypeName(const QString& name)
    {
        CDlgEditValuePopup& popup = List()->EditPopup();
        ASSERT_TRUE(popup.IsOpen());
        QLineEdit* editor = popup.TextEditor();
        // Japanese text arrives committed from the input method.
        editor->selectAll();
        editor->insert(name);
        QTest::keyClick(editor, Qt::Key_Return);
        Settle();
        ASSERT_FALSE(popup.IsOpen());
    }
    // A new task or folder under the selection, named in the list.
    CTask* NewTask(int command, const QString& name)
    {
        if (!Trigger(command)) {
            ADD_FAILURE() << "command " << command << " disabled";
            return nullptr;
        }
        CTask* made = doc_->GetSelectedTask();
        TypeName(name);
        return made;
    }
    static std::vector<std::wstring> Names(const CTask* parent)
    {
        std::vector<std::wstring> names;
        for (const TaskPtr& child : parent->children)
            names.push_back(child->name);
        return names;
    }
    static CTask* Child(const CTask* parent, const std::wstring& name)
    {
        for (const TaskPtr& child : parent->children)
            if (child->name == name)
                return child.get();
        return nullptr;
    }

    // The plan every story starts from: a new file with the folder "案件"
    // holding "報告書" (planned and begun today, 40% done) and "見積".
    void MakePlan()
    {
        ASSERT_TRUE(Trigger(kIdFileNew));
        file_ = doc_->current_file;
        ASSERT_NE(file_, nullptr);
        EXPECT_EQ(file_->name, L"無題ファイル");
        // New opens the name of the new file for editing; the user keeps it.
        if (List()->EditPopup().IsOpen())
            List()->EditPopup().CloseEdit();
        Click(file_);
        folder_ = NewTask(viewcmd::kNewFolder, QStringLiteral("案件"));
        ASSERT_NE(folder_, nullptr);
        EXPECT_TRUE(folder_->folder);
        report_ = NewTask(viewcmd::kNewTask, QStringLiteral("報告書"));
        ASSERT_NE(report_, nullptr);
        estimate_ = NewTask(viewcmd::kNewTask, QStringLiteral("見積"));
        ASSERT_NE(estimate_, nullptr);
        // A new task goes in above the selected one.
        ASSERT_EQ(Names(folder_), (std::vector<std::wstring>{L"見積", L"報告書"}));

        Click(report_);
        ASSERT_TRUE(Trigger(viewcmd::kPlanToday));
        ASSERT_TRUE(Trigger(kIdBegin));
        // The progress, as the property page commits it.
        doc_->NoteTaskChange(report_);
        report_->p = true;
        report_->deg = 40.0;
        ASSERT_TRUE(doc_->CommitTaskChange());
        Settle();
    }

    // Saves the new file under `name` in the documents folder (the Save As
    // chooser answers); the path.
    std::wstring SaveAs(const std::string& name)
    {
        host_.chosen_path = docs_.wfile(name);
        EXPECT_TRUE(Trigger(kIdFileSave));
        return host_.chosen_path;
    }

    testsupport::TempDir registryDir_;
    testsupport::EnvOverride registry_;
    // Stands in for the base's host from construction on.
    WalkHost host_;
    ScopedUiServices walkUi_;
    ScopedDocumentHost walkDoc_;
    testsupport::TempDir docs_;
    WalkDialogs dialogs_;
    std::unique_ptr<MainFrame> frame_;
    CTask* file_ = nullptr;
    CTask* folder_ = nullptr;
    CTask* report_ = nullptr;
    CTask* estimate_ = nullptr;
};

// Files in a folder and its subfolders.
size_t FilesUnder(const std::string& folder)
{
    size_t count = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        count += entry.is_regular_file() ? 1 : 0;
    return count;
}

const DateValue kToday = DateValue::FromDate(2024, 5, 10);

TEST_F(WalkthroughTest, FileNewMakesAnUntitledFileEachTime)
{
    ASSERT_TRUE(Trigger(kIdFileNew));
    ASSERT_NE(doc_->current_file, nullptr);
    EXPECT_EQ(doc_->current_file->name, L"無題ファイル");
    EXPECT_TRUE(Modified(doc_->current_file)) << "a new file counts as modified";
    EXPECT_TRUE(List()->EditPopup().IsOpen()) << "its name opens for editing";
    TypeName(QStringLiteral("予定表"));
    EXPECT_EQ(doc_->current_file->name, L"予定表");
    ASSERT_TRUE(Trigger(kIdFileNew));
    List()->EditPopup().CloseEdit();
    EXPECT_EQ(doc_->current_file->name, L"無題ファイル");
    ASSERT_TRUE(Trigger(kIdFileNew));
    List()->EditPopup().CloseEdit();
    EXPECT_EQ(doc_->current_file->name, L"無題ファイル(1)");
    EXPECT_TRUE(host_.boxes.empty()) << "New asks nothing";
}

TEST_F(WalkthroughTest, EditMoveDeleteUndoRedoSaveCloseAndReopen)
{
    ASSERT_NO_FATAL_FAILURE(MakePlan());
    EXPECT_TRUE(report_->begin == kToday);
    EXPECT_TRUE(report_->begin_act == kToday);

    // Rename with F2 in the list.
    Click(estimate_);
    Key(Qt::Key_F2);
    TypeName(QStringLiteral("見積書"));
    EXPECT_EQ(estimate_->name, L"見積書");

    // Ctrl+Down moves it below the report.
    Key(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(Names(folder_), (std::vector<std::wstring>{L"報告書", L"見積書"}));

    // Delete sends it to the recycle bin; undo brings it back, redo again.
    Click(estimate_);
    Key(Qt::Key_Delete);
    EXPECT_EQ(Names(folder_), (std::vector<std::wstring>{L"報告書"}));
    EXPECT_TRUE(doc_->IsInRecycler(estimate_));
    ASSERT_TRUE(Trigger(kIdUndo));
    EXPECT_EQ(Names(folder_), (std::vector<std::wstring>{L"報告書", L"見積書"}));
    ASSERT_TRUE(Trigger(kIdRedo));
    EXPECT_EQ(Names(folder_), (std::vector<std::wstring>{L"報告書"}));
    ASSERT_TRUE(Trigger(kIdUndo));
    EXPECT_EQ(Names(folder_), (std::vector<std::wstring>{L"報告書", L"見積書"}));

    // Save: the untitled file goes through Save As.
    const std::wstring path = SaveAs("walk.xhc5");
    ASSERT_EQ(host_.suggested_paths.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(Utf8FromWide(path)));
    EXPECT_FALSE(Modified(doc_->current_file));
    EXPECT_EQ(doc_->current_file->name, L"walk");

    // Close and open it again.
    Click(doc_->current_file);
    ASSERT_TRUE(Trigger(kIdFileClose));
    EXPECT_EQ(doc_->FindFileByPath(path), nullptr);
    dialogs_.open_path = path;
    const size_t boxes = host_.boxes.size();
    ASSERT_TRUE(Trigger(kIdFileOpen));
    EXPECT_EQ(host_.boxes.size(), boxes) << "no message box on a plain open";
    CTask* file = doc_->FindFileByPath(path);
    ASSERT_NE(file, nullptr);
    CTask* folder = Child(file, L"案件");
    ASSERT_NE(folder, nullptr);
    EXPECT_TRUE(folder->folder);
    EXPECT_EQ(Names(folder), (std::vector<std::wstring>{L"報告書", L"見積書"}));
    CTask* report = Child(folder, L"報告書");
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(report->begin == kToday);
    EXPECT_TRUE(report->begin_act == kToday);
    EXPECT_TRUE(report->p);
    EXPECT_DOUBLE_EQ(report->deg, 40.0);
    EXPECT_FALSE(Modified(file));
    // The reopened file is in the list and editable.
    Settle();
    View()->UpdateList();
    Click(report);
    EXPECT_TRUE(Trigger(viewcmd::kRename));
    List()->EditPopup().CloseEdit();
}

TEST_F(WalkthroughTest, ExportsWriteTheTasksAsSpreadsheetAndCsv)
{
    ASSERT_NO_FATAL_FAILURE(MakePlan());
    const std::wstring path = SaveAs("export.xhc5");
    Click(report_);

    dialogs_.excel_path = docs_.wfile("export.xml");
    ASSERT_TRUE(Trigger(kIdExportExcel));
    dialogs_.csv_path = docs_.wfile("export.csv");
    ASSERT_TRUE(Trigger(kIdExportCsv));
    EXPECT_EQ(dialogs_.offered, (std::vector<std::wstring>{L"export", L"export"})) << "the file's title offered";
    EXPECT_TRUE(host_.boxes.empty()) << (host_.boxes.empty() ? "" : Utf8FromWide(host_.boxes[0].text));

    // The workbook is UTF-16 text.
    std::string bytes;
    ASSERT_TRUE(vt::ReadWholeFile(docs_.file("export.xml"), bytes, 1 << 24));
    ASSERT_EQ(bytes.size() % 2, 0u);
    const std::wstring xml =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.data()), qsizetype(bytes.size() / 2)).toStdWString();
    EXPECT_NE(xml.find(L"urn:schemas-microsoft-com:office:spreadsheet"), std::wstring::npos);
    for (const wchar_t* name : {L"案件", L"報告書", L"見積"})
        EXPECT_NE(xml.find(name), std::wstring::npos) << Utf8FromWide(name);

    std::string csv;
    ASSERT_TRUE(vt::ReadWholeFile(docs_.file("export.csv"), csv, 1 << 24));
    const std::wstring text = WideFromCp932Bytes(csv);
    for (const wchar_t* name : {L"案件", L"報告書", L"見積"})
        EXPECT_NE(text.find(name), std::wstring::npos) << Utf8FromWide(name);
    EXPECT_NE(text.find(L"2024/05/10"), std::wstring::npos) << "the report's dates";
    // The heading line and one line per task.
    EXPECT_EQ(std::count(text.begin(), text.end(), L'\n'), 3);
    (void)path;
}

TEST_F(WalkthroughTest, PrintWritesThePlanToAPdf)
{
    ASSERT_NO_FATAL_FAILURE(MakePlan());
    SaveAs("print.xhc5");
    FakePrintHost print;
    print.pdf_path = docs_.file("plan.pdf");
    ScopedPrintHost scoped(print);
    Click(doc_->current_file);
    ASSERT_TRUE(Trigger(kIdFilePrint));
    EXPECT_TRUE(host_.boxes.empty());
    ASSERT_EQ(print.dialog_ranges.size(), 1u);
    std::string pdf;
    ASSERT_TRUE(vt::ReadWholeFile(print.pdf_path, pdf, 1 << 26));
    EXPECT_EQ(pdf.rfind("%PDF", 0), 0u);
    const std::string info = RunForOutput("pdfinfo '" + print.pdf_path + "' 2>/dev/null");
    if (!info.empty()) {
        EXPECT_NE(info.find("Pages:"), std::string::npos);
    }
    EXPECT_EQ(info.find("Pages:          0"), std::string::npos);
}

// The program's own file choosers, answered through the dialog runner.
TEST_F(WalkthroughTest, TheInstalledChoosersExportAndOpenFiles)
{
    ASSERT_NO_FATAL_FAILURE(MakePlan());
    const std::wstring saved = SaveAs("chooser.xhc5");
    InstalledDialogs installed([this]() { return frame_.get(); });
    SetFrameDialogs(&installed);
    std::string answer;
    std::vector<QFileDialog::AcceptMode> modes;
    SetDialogRunner([&](QDialog& dialog) {
        auto* chooser = qobject_cast<QFileDialog*>(&dialog);
        if (chooser == nullptr)
            return int(QDialog::Rejected);
        modes.push_back(chooser->acceptMode());
        chooser->selectFile(QString::fromStdString(answer));
        return int(QDialog::Accepted);
    });
    answer = docs_.file("chooser.csv");
    Click(report_);
    EXPECT_TRUE(Trigger(kIdExportCsv));
    EXPECT_TRUE(std::filesystem::exists(answer)) << "the CSV export asks for its file";
    EXPECT_TRUE(host_.boxes.empty()) << (host_.boxes.empty() ? "" : Utf8FromWide(host_.boxes[0].text));

    Click(doc_->current_file);
    ASSERT_TRUE(Trigger(kIdFileClose));
    ASSERT_EQ(doc_->FindFileByPath(saved), nullptr);
    answer = Utf8FromWide(saved);
    EXPECT_TRUE(Trigger(kIdFileOpen));
    EXPECT_NE(doc_->FindFileByPath(saved), nullptr) << "the open command asks for its file";
    EXPECT_EQ(modes, (std::vector<QFileDialog::AcceptMode>{QFileDialog::AcceptSave, QFileDialog::AcceptOpen}));
    SetDialogRunner(nullptr);
    SetFrameDialogs(&dialogs_);
}

TEST_F(WalkthroughTest, SyncSendsTheFileUpAndASecondDocumentFetchesIt)
{
    testsupport::EnvOverride noProxy("ftp_proxy", std::nullopt), noAll("all_proxy", std::nullopt),
        noAllUpper("ALL_PROXY", std::nullopt);
    // The private temporary folder the server copies pass through.
    testsupport::TempDir temp;
    folders::SetOneTimeFolder(WidePath(temp.file("OneTime")) + L"/");
    testsupport::FtpTestServer ftp;
    ASSERT_TRUE(ftp.Start({})) << ftp.error();
    testsupport::ScopedServiceSettings service;
    testsupport::TestWorker worker;
    ASSERT_TRUE(worker.started());
    CJobQueue queue;
    doc_->job_queue = &queue;
    ServerCopyTransfer transfer(*doc_, &worker.get());
    doc_->save_transfer = &transfer;
    host_.connected = true;
    app_.GetProfile().SetString(L"System", L"InternetAccess", L"true");

    ASSERT_NO_FATAL_FAILURE(MakePlan());
    const std::wstring path = SaveAs("shared.xhc5");
    EXPECT_EQ(FilesUnder(ftp.root()), 0u);

    // The file page's sync button: the server is named and the file saved.
    dialogs_.sync_descriptor = service.Descriptor(testsupport::OwnServerFields(ftp));
    Click(doc_->current_file);
    // What the file page's settings button does: the server dialog (the
    // frame's dialogs answer it), then the file is saved.
    bool changed = false;
    ASSERT_TRUE(GetFilePageHost().EditSyncSettings(doc_->current_file, changed, nullptr));
    ASSERT_TRUE(changed);
    doc_->ClearUndo();
    doc_->CountFileChange(doc_->current_file);
    GetFilePageHost().SaveCurrentFile();
    // The save waits for the server with the window's events going on.
    ASSERT_TRUE(QTest::qWaitFor([&]() { return !doc_->IsSaveRunning(); }, 20000));
    Settle();
    ASSERT_EQ(dialogs_.sync_edits, 1);
    EXPECT_TRUE(doc_->GetFileInfo(doc_->current_file).inet);
    EXPECT_GT(FilesUnder(ftp.root()), 0u) << "the save sent the file up";
    EXPECT_TRUE(host_.boxes.empty()) << (host_.boxes.empty() ? "" : Utf8FromWide(host_.boxes[0].text));

    // A second computer's copy of the file, from before the next change.
    testsupport::TempDir other;
    const std::wstring copyPath = other.wfile("shared.xhc5");
    std::string bytes;
    ASSERT_TRUE(vt::ReadWholeFile(Utf8FromWide(path), bytes, 1 << 26));
    testsupport::WriteFile(Utf8FromWide(copyPath), bytes);

    // Here a task is added and saved: it goes up with the file.
    Click(folder_);
    ASSERT_NE(NewTask(viewcmd::kNewTask, QStringLiteral("追加")), nullptr);
    clock_.Advance(3000);
    ASSERT_TRUE(Trigger(kIdFileSave));
    ASSERT_TRUE(QTest::qWaitFor([&]() { return !doc_->IsSaveRunning(); }, 20000));
    EXPECT_FALSE(Modified(doc_->current_file));

    // The second document opens its copy; its save fetches the server copy.
    {
        CVornDoc second;
        second.job_queue = &queue;
        ServerCopyTransfer secondTransfer(second, &worker.get());
        second.save_transfer = &secondTransfer;
        ASSERT_TRUE(second.OnOpenDocument(copyPath));
        CTask* file = second.FindFileByPath(copyPath);
        ASSERT_NE(file, nullptr);
        CTask* folder = Child(file, L"案件");
        ASSERT_NE(folder, nullptr);
        EXPECT_EQ(Child(folder, L"追加"), nullptr);
        clock_.Advance(3000);
        EXPECT_TRUE(second.SaveDocument(file, L""));
        EXPECT_NE(Child(folder, L"追加"), nullptr) << "fetched from the server";
        second.save_transfer = nullptr;
        SetModelHost(doc_.get());
    }
    doc_->save_transfer = nullptr;
}

} // namespace
