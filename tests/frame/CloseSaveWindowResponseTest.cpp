// The save that the close of the window makes (the "save changes?" question
// answered Yes) waits for the server without holding the window still: with
// a server that stops sending the server copy, the close returns to the
// window's events at once, a timer of the UI thread keeps firing all through
// the save, the commands that would change the document wait, and the close
// goes on (with the next file's question) once the file is saved. A save
// that fails keeps the window open, as a refused question does, and gives
// the focus back to where the user had it, as the close of one file does
// once its save has ended. The session manager's request to save writes
// every file before its transfers.
#include "shell/frame/FrameShellHost.h"

#include "document/VornDoc.h"
#include "foundation/app/AppMessages.h"
#include "foundation/text/Unicode.h"
#include "shell/frame/FrameCommands.h"
#include "shell/frame/FrameViewHost.h"
#include "shell/frame/MainFrame.h"
#include "shell/frame/VornStatusBar.h"
#include "foundation/io/Buffer.h"
#include "sync/FileTransfer.h"
#include "sync/JobQueue.h"
#include "sync/TaskFtpFile.h"
#include "view/ViewCommands.h"
#include "view/VornListCtrl.h"
#include "view/VornView.h"

#include "tests/document/TaskFileWriting.h"
#include "tests/frame/FrameTestSupport.h"
#include "tests/frame/WindowResponseSupport.h"
#include "tests/sync/ServerCopySupport.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

using namespace frame;

namespace {

struct CloseCase {
    const char* name;
    bool remove_during; // the file goes away half-way: its save fails
    bool file_only;     // the File > Close command closes "plan" alone
};

// The two files of the stories, opened in the window's document.
struct StalledFiles {
    std::wstring plan_path;
    std::wstring notes_path;
    CTask* plan = nullptr;
    CTask* notes = nullptr;
    std::string remote_name; // the plan's copy on the server
};

class CloseSaveWindowResponseTest : public WindowResponseTest {
protected:
    // The worker would give a silent server up only after a minute.
    static void GiveUpStallsAfterAMinute(FrameShellHost& host)
    {
        TransferSettings settings = host.GetFileTransfer(0)->GetSettings();
        settings.stall_seconds = 60;
        host.GetFileTransfer(0)->SetSettings(settings);
    }
    // Opens "plan-<name>" (tasks a, b), kept on `ftp`, which sends 64 KiB of
    // its copy and then stops (with `stalled`; else the server holds no
    // copy yet and answers at once), and "notes-<name>" (task c), a plain
    // file.
    void OpenOnStalledServer(CVornDoc* doc, const std::string& name, testsupport::ScopedServiceSettings& service,
                             testsupport::FtpTestServer& ftp, StalledFiles& files, bool stalled = true)
    {
        files.plan_path = WidePath(docs_.file("plan-" + name + ".xhc5"));
        files.notes_path = WidePath(docs_.file("notes-" + name + ".xhc5"));
        testsupport::WriteTaskFile(files.plan_path, {L"a", L"b"});
        testsupport::WriteTaskFile(files.notes_path, {L"c"});
        ASSERT_TRUE(doc->OnOpenDocument(files.plan_path));
        ASSERT_TRUE(doc->OnOpenDocument(files.notes_path));
        files.plan = doc->FindFileByPath(files.plan_path);
        files.notes = doc->FindFileByPath(files.notes_path);
        ASSERT_NE(files.plan, nullptr);
        ASSERT_NE(files.notes, nullptr);
        OpenFileInfo& planRecord = doc->file_infos[files.plan];
        files.remote_name = Utf8FromWide(planRecord.GetAttachmentFolder()) + ".dat";
        if (stalled) {
            ASSERT_TRUE(StartStalledDownload(ftp, files.remote_name));
        } else {
            ASSERT_TRUE(ftp.Start({})) << ftp.error();
        }
        planRecord.inet = true;
        planRecord.server = service.Descriptor(testsupport::OwnServerFields(ftp));
    }
    // The names of the tasks the server copy of the file holds (none when
    // there is no copy or it does not read).
    static std::vector<std::wstring> NamesOnServer(const testsupport::FtpTestServer& ftp, const std::string& name,
                                                   const OpenFileInfo& record)
    {
        const std::string bytes = testsupport::ReadFile(ftp.file(name));
        if (bytes.empty())
            return {};
        vt::buffer copy;
        copy.write(bytes.data(), static_cast<uint32_t>(bytes.size()));
        CTaskFtpFile reader;
        reader.file_info = record;
        return reader.Parse(copy) ? testsupport::NamesBelow(reader.root.get()) : std::vector<std::wstring>{};
    }
    // The boxes other than the "save changes?" question.
    std::vector<std::wstring> OtherBoxes() const
    {
        std::vector<std::wstring> texts;
        for (const auto& box : host_.boxes)
            if (box.text.find(L"への変更を保存しますか") == std::wstring::npos)
                texts.push_back(box.caption + L": " + box.text);
        return texts;
    }
    void RunClose(const CloseCase& c);
    // How often the question "save changes?" was asked.
    int Questions() const
    {
        return static_cast<int>(std::count_if(host_.boxes.begin(), host_.boxes.end(), [](const auto& box) {
            return box.text.find(L"への変更を保存しますか") != std::wstring::npos;
        }));
    }
};

// The window with two changed files, "plan" kept on a server that sends 64
// KiB of its copy and then stops, "notes" a plain file, is closed (or
// "plan" alone) and the question answered Yes.
void CloseSaveWindowResponseTest::RunClose(const CloseCase& c)
{
    {
        GoOnline(std::string("OneTime-") + c.name);
        host_.boxes.clear();
        host_.answer = MsgAnswer::Yes;
        testsupport::ScopedServiceSettings service;

        doc_.reset(); // the host makes the one document
        FrameShellHost host;
        CJobQueue jobs;
        ASSERT_NO_FATAL_FAILURE(StartWindow(host, jobs));
        CVornDoc* doc = host.Document();
        MainFrame* frame = host.Frame();

        testsupport::FtpTestServer ftp;
        StalledFiles files;
        ASSERT_NO_FATAL_FAILURE(OpenOnStalledServer(doc, c.name, service, ftp, files));
        const std::wstring& planPath = files.plan_path;
        const std::wstring& notesPath = files.notes_path;
        CTask* plan = files.plan;
        CTask* notes = files.notes;
        const std::string& remoteName = files.remote_name;
        const int32_t planChanges = ++doc->file_infos[plan].changes;
        const int32_t notesChanges = ++doc->file_infos[notes].changes;

        frame->RefreshCommands();
        QAction* save = frame->Action(kIdFileSave);
        QAction* newTask = frame->Action(viewcmd::kNewTask);
        QAction* exitCommand = frame->Action(kIdAppExit);
        ASSERT_NE(save, nullptr);
        ASSERT_NE(newTask, nullptr);
        ASSERT_NE(exitCommand, nullptr);
        ASSERT_TRUE(save->isEnabled());
        QAction* closeFile = frame->Action(kIdFileClose);
        ASSERT_NE(closeFile, nullptr);
        if (c.file_only) {
            doc->current_file = plan;
            frame->RefreshCommands();
            ASSERT_TRUE(closeFile->isEnabled());
        }
        const bool newTaskBefore = newTask->isEnabled();

        // The window's timer while the save runs.
        TickWatch watch(
            1500, [&] { return doc->IsSaveRunning(); },
            [&] {
                return !save->isEnabled() && !newTask->isEnabled() && !closeFile->isEnabled() &&
                       exitCommand->isEnabled() && !frame->centralWidget()->isEnabled();
            });
        bool removed = false;
        bool progressShown = false;
        watch.onTick = [&](qint64 now) {
            if (c.remove_during && !removed && now > 500) {
                removed = true;
                std::filesystem::remove(NativePath(planPath));
            }
            if (frame->StatusBar()->PaneText().contains(QStringLiteral("受信中")))
                progressShown = true;
        };
        // The keyboard in the task list, as the user has it: the save's
        // lock disables it, and a close that does not go ahead, or that
        // closes one file, gives it the focus back.
        frame->show();
        frame->activateWindow();
        QWidget* list = frame->Views()->ActiveView()->List();
        list->setFocus(Qt::OtherFocusReason);
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), list);
        bool accepted = true; // what close() answered
        watch.Start();
        if (c.file_only)
            closeFile->trigger();
        else
            accepted = frame->close();
        const qint64 returned = watch.Returned(); // how long the close held its caller

        auto closed = [&]() { return GetMainWindowTarget() != &frame->Router(); };
        if (!c.remove_during && !c.file_only) {
            EXPECT_TRUE(QTest::qWaitFor(closed, 20000)) << "the window did not close once the file was saved";
        } else {
            EXPECT_TRUE(QTest::qWaitFor(
                [&]() { return !doc->IsSaveRunning() && frame->centralWidget()->isEnabled(); }, 20000));
            // Time for a close that would wrongly go on.
            QTest::qWait(300);
        }
        const qint64 took = watch.Elapsed();
        watch.Stop();

        if (!c.file_only) {
            EXPECT_FALSE(accepted) << "the close did not wait for the save";
        }
        // Held until the save ended, the close would return after the three
        // seconds of the stall at the earliest.
        EXPECT_LT(returned, 1500) << "the close held the window until the save ended";
        EXPECT_GE(took, 2000) << "the save waited for the stalled server";
        watch.ExpectKeptGoing("save");
        EXPECT_EQ(watch.unlockedTicks, 0);
        EXPECT_TRUE(progressShown) << "the status bar never showed the download";

        if (c.file_only) {
            // Only "plan" was asked about; it closes once saved, the
            // window and the other file stay.
            EXPECT_EQ(Questions(), 1);
            EXPECT_FALSE(closed());
            EXPECT_EQ(doc->FindFileByPath(planPath) == nullptr, !c.remove_during);
            EXPECT_EQ(doc->FindFileByPath(notesPath), notes);
            EXPECT_NE(doc->file_infos[notes].saved_changes, notesChanges);
            EXPECT_TRUE(frame->centralWidget()->isEnabled());
            EXPECT_TRUE(closeFile->isEnabled());
            EXPECT_EQ(QApplication::focusWidget(), list) << "the focus is back in the list";
            if (c.remove_during)
                EXPECT_NE(doc->file_infos[plan].saved_changes, planChanges);
            else
                EXPECT_NE(std::filesystem::file_size(ftp.file(remoteName)), kStalledCopySize) << "nothing was uploaded";
        } else if (!c.remove_during) {
            // Each file was asked about once, and both were saved; the
            // server copy is the new file.
            EXPECT_EQ(Questions(), 2);
            EXPECT_EQ(doc->file_infos[plan].saved_changes, planChanges);
            EXPECT_EQ(doc->file_infos[notes].saved_changes, notesChanges);
            EXPECT_NE(std::filesystem::file_size(ftp.file(remoteName)), kStalledCopySize) << "nothing was uploaded";
        } else {
            // The failed save keeps the window, as a refused question
            // does: the second file was not asked about, the commands are
            // back, and the next close asks again.
            EXPECT_FALSE(closed());
            EXPECT_EQ(Questions(), 1);
            EXPECT_NE(doc->file_infos[plan].saved_changes, planChanges);
            EXPECT_NE(doc->file_infos[notes].saved_changes, notesChanges);
            EXPECT_TRUE(frame->centralWidget()->isEnabled());
            EXPECT_EQ(QApplication::focusWidget(), list) << "the focus is back in the list";
            EXPECT_EQ(newTask->isEnabled(), newTaskBefore);
            host_.answer = MsgAnswer::No;
            EXPECT_TRUE(frame->close());
            EXPECT_EQ(Questions(), 3);
            EXPECT_TRUE(closed());
        }
        ftp.Stop();
        host.StopWorkers();
        host.DestroyWindows();
    }
}

TEST_F(CloseSaveWindowResponseTest, TheCloseWaitsForTheSaveOfASynchronisedFileAndThenCloses)
{
    RunClose({"saved", false, false});
}

TEST_F(CloseSaveWindowResponseTest, AFailedSaveMadeByTheCloseKeepsTheWindowOpen)
{
    RunClose({"failed", true, false});
}

// The File > Close command of a synchronised file with changes: the same
// wait, and the file closes once saved, or stays open when its save fails.
TEST_F(CloseSaveWindowResponseTest, TheCloseCommandOfOneFileWaitsForItsSave)
{
    RunClose({"file-saved", false, true});
    RunClose({"file-failed", true, true});
}

// The end of the session (SIGTERM) with the same two changed files: no
// question is asked, "plan" is saved through the stalled server in steps
// while the window goes on, "notes" plainly, and the window closes once
// both are saved; the end steps follow the close.
TEST_F(CloseSaveWindowResponseTest, TheEndOfTheSessionSavesASynchronisedFileWithoutAQuestion)
{
    GoOnline("OneTime-session");
    host_.boxes.clear();
    host_.answer = MsgAnswer::Cancel; // an answer given here would refuse
    testsupport::ScopedServiceSettings service;
    doc_.reset();
    FrameShellHost host;
    CJobQueue jobs;
    ASSERT_NO_FATAL_FAILURE(StartWindow(host, jobs));
    CVornDoc* doc = host.Document();
    MainFrame* frame = host.Frame();
    testsupport::FtpTestServer ftp;
    StalledFiles files;
    ASSERT_NO_FATAL_FAILURE(OpenOnStalledServer(doc, "session", service, ftp, files));
    CTask* plan = files.plan;
    CTask* notes = files.notes;
    const std::string& remoteName = files.remote_name;
    const int32_t planChanges = ++doc->file_infos[plan].changes;
    const int32_t notesChanges = ++doc->file_infos[notes].changes;

    TickWatch watch(
        1500, [&] { return doc->IsSaveRunning(); }, [&] { return !frame->centralWidget()->isEnabled(); });
    int ended = 0;
    watch.Start();
    host.EndSessionUnattended([&]() { ++ended; });
    const qint64 returned = watch.Returned();
    EXPECT_TRUE(QTest::qWaitFor([&]() { return ended > 0; }, 20000)) << "the window did not close";
    const qint64 took = watch.Elapsed();
    watch.Stop();

    EXPECT_LT(returned, 1000) << "the end held the window until the save ended";
    EXPECT_GE(took, 2000) << "the save waited for the stalled server";
    watch.ExpectKeptGoing("save");
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(frame->IsClosed());
    EXPECT_EQ(Questions(), 0);
    EXPECT_TRUE(host_.boxes.empty());
    EXPECT_EQ(doc->file_infos[plan].saved_changes, planChanges);
    EXPECT_EQ(doc->file_infos[notes].saved_changes, notesChanges);
    EXPECT_NE(std::filesystem::file_size(ftp.file(remoteName)), kStalledCopySize) << "nothing was uploaded";
    ftp.Stop();
    host.StopWorkers();
    host.DestroyWindows();
}

// The end of the session with a synchronised file whose server stops
// sending its copy, and a plain file after it: both files hold their
// changes as soon as the end has begun, while the download is still under
// way, so that a kill that follows the session manager's wait loses
// nothing; the transfers then get their few seconds and are given up, and
// the window closes long before the worker would notice the stall.
TEST_F(CloseSaveWindowResponseTest, TheEndOfTheSessionWritesEveryFileBeforeItsTransfers)
{
    GoOnline("OneTime-first");
    host_.boxes.clear();
    host_.answer = MsgAnswer::Cancel; // an answer given here would refuse
    testsupport::TempDir logs;
    app_.GetLog().open_narrow(logs.path() + "/", "app");
    testsupport::ScopedServiceSettings service;
    doc_.reset();
    FrameShellHost host;
    CJobQueue jobs;
    ASSERT_NO_FATAL_FAILURE(StartWindow(host, jobs));
    GiveUpStallsAfterAMinute(host);
    CVornDoc* doc = host.Document();
    MainFrame* frame = host.Frame();
    testsupport::FtpTestServer ftp;
    StalledFiles files;
    ASSERT_NO_FATAL_FAILURE(OpenOnStalledServer(doc, "first", service, ftp, files));
    const std::wstring& planPath = files.plan_path;
    const std::wstring& notesPath = files.notes_path;
    CTask* plan = files.plan;
    CTask* notes = files.notes;
    const std::string& remoteName = files.remote_name;
    for (CTask* file : {plan, notes}) {
        CTask* task = file->children.front().get();
        doc->NoteTaskChange(task);
        task->name += L"改";
        ASSERT_TRUE(doc->CommitTaskChange());
    }
    auto namesOnDisk = [](const std::wstring& path) {
        CTaskFile onDisk;
        EXPECT_TRUE(testsupport::ReadTaskFile(path, onDisk));
        return testsupport::TaskNames(onDisk.root.get());
    };

    QElapsedTimer clock;
    clock.start();
    int ended = 0;
    host.EndSessionUnattended([&]() { ++ended; });
    // The end has begun and the server copy is on its way: the files are
    // written already.
    EXPECT_TRUE(doc->IsSaveRunning()) << "the server copy is not on its way";
    EXPECT_EQ(namesOnDisk(planPath), (std::vector<std::wstring>{L"a改", L"b"}));
    EXPECT_EQ(namesOnDisk(notesPath), std::vector<std::wstring>{L"c改"});
    EXPECT_TRUE(QTest::qWaitFor([&]() { return ended > 0; }, 30000)) << "the window did not close";
    const qint64 took = clock.elapsed();

    // The transfers had their eight seconds, and the close did not wait
    // for the worker's minute (a loaded machine adds far less than the
    // margin here).
    EXPECT_GE(took, 7500) << "the transfers were not given their time";
    EXPECT_LT(took, 25000) << "the close waited for the stalled server";
    EXPECT_TRUE(frame->IsClosed());
    EXPECT_TRUE(host_.boxes.empty());
    EXPECT_EQ(doc->file_infos[plan].saved_changes, doc->file_infos[plan].changes);
    EXPECT_EQ(doc->file_infos[notes].saved_changes, doc->file_infos[notes].changes);
    EXPECT_EQ(namesOnDisk(planPath), (std::vector<std::wstring>{L"a改", L"b"}));
    // The copy on the server stays as it was; the next save takes the
    // changes up. Nobody was there to be told: the trace names the file.
    EXPECT_EQ(std::filesystem::file_size(ftp.file(remoteName)), kStalledCopySize);
    app_.GetLog().flush();
    std::string trace;
    for (const char* name : {"app_0.log", "app_1.log", "app_2.log"})
        trace += testsupport::ReadFile(logs.file(name));
    EXPECT_NE(trace.find("given up at the end of the session: " + NativePath(planPath)), std::string::npos);
    ftp.Stop();
    host.StopWorkers();
    host.DestroyWindows();
}

// The session manager asks the program to save before the session ends,
// the user there to answer: each changed file is asked about, and the
// answer はい writes it at once, before anything goes to the server, so
// that the window goes on and a kill after the manager's wait loses
// nothing. The synchronised file then takes its server copy in steps while
// the window goes on, and the transfers are given up after their eight
// seconds, long before the worker would notice the stall; the window
// stays, and its commands come back.
TEST_F(CloseSaveWindowResponseTest, TheSessionManagersSaveWritesEveryFileBeforeItsTransfers)
{
    GoOnline("OneTime-commit");
    host_.boxes.clear();
    host_.answer = MsgAnswer::Yes;
    testsupport::ScopedServiceSettings service;
    doc_.reset();
    FrameShellHost host;
    CJobQueue jobs;
    ASSERT_NO_FATAL_FAILURE(StartWindow(host, jobs));
    GiveUpStallsAfterAMinute(host);
    CVornDoc* doc = host.Document();
    MainFrame* frame = host.Frame();
    testsupport::FtpTestServer ftp;
    StalledFiles files;
    ASSERT_NO_FATAL_FAILURE(OpenOnStalledServer(doc, "commit", service, ftp, files));
    CTask* plan = files.plan;
    CTask* notes = files.notes;
    for (CTask* file : {plan, notes}) {
        CTask* task = file->children.front().get();
        doc->NoteTaskChange(task);
        task->name += L"改";
        ASSERT_TRUE(doc->CommitTaskChange());
    }
    auto namesOnDisk = [](const std::wstring& path) {
        CTaskFile onDisk;
        EXPECT_TRUE(testsupport::ReadTaskFile(path, onDisk));
        return testsupport::TaskNames(onDisk.root.get());
    };

    TickWatch watch(
        1500, [&] { return doc->IsSaveRunning(); }, [&] { return !frame->centralWidget()->isEnabled(); });
    watch.Start();
    const bool goOn = host.CommitSessionData([]() { return true; });
    const qint64 returned = watch.Returned();
    EXPECT_TRUE(goOn);
    // Both files were asked about and are written; the server copy is on
    // its way.
    EXPECT_EQ(Questions(), 2);
    EXPECT_LT(returned, 1500) << "the request held the window until the transfers ended";
    EXPECT_EQ(namesOnDisk(files.plan_path), (std::vector<std::wstring>{L"a改", L"b"}));
    EXPECT_EQ(namesOnDisk(files.notes_path), std::vector<std::wstring>{L"c改"});
    EXPECT_EQ(doc->file_infos[plan].saved_changes, doc->file_infos[plan].changes);
    EXPECT_EQ(doc->file_infos[notes].saved_changes, doc->file_infos[notes].changes);
    EXPECT_TRUE(doc->IsSaveRunning()) << "the server copy is not on its way";
    EXPECT_TRUE(QTest::qWaitFor([&]() { return !doc->IsSaveRunning(); }, 30000)) << "the transfers never ended";
    const qint64 took = watch.Elapsed();
    watch.Stop();

    // The transfers had their eight seconds, and did not wait for the
    // worker's minute (a loaded machine adds far less than the margin).
    EXPECT_GE(took, 7500) << "the transfers were not given their time";
    EXPECT_LT(took, 25000) << "the transfers waited for the stalled server";
    watch.ExpectKeptGoing("transfers");
    EXPECT_FALSE(frame->IsClosed());
    EXPECT_TRUE(frame->centralWidget()->isEnabled());
    EXPECT_EQ(Questions(), 2);
    // The copy on the server stays as it was; the next save takes the
    // changes up, and waits for the server as long as it needs again.
    EXPECT_EQ(std::filesystem::file_size(ftp.file(files.remote_name)), kStalledCopySize);
    EXPECT_FALSE(doc->IsSaveTransferTimeOver());
    // The session went on: one box says whose server copy was not brought
    // up to date (the plan's, not the plain file's), and how to mend it.
    QTest::qWait(50);
    const std::vector<std::wstring> told = OtherBoxes();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find(files.plan_path), std::wstring::npos) << Utf8FromWide(told[0]);
    EXPECT_EQ(told[0].find(files.notes_path), std::wstring::npos) << Utf8FromWide(told[0]);
    EXPECT_NE(told[0].find(L"サーバー上のファイルが更新されていません"), std::wstring::npos);
    EXPECT_NE(told[0].find(L"上書き保存"), std::wstring::npos);
    // The request may be a checkpoint, after which the session goes on: the
    // box names the save the desktop asked for, not a logout.
    EXPECT_NE(told[0].find(L"デスクトップから求められた保存"), std::wstring::npos) << Utf8FromWide(told[0]);
    EXPECT_EQ(told[0].find(L"ログアウト"), std::wstring::npos) << Utf8FromWide(told[0]);
    ftp.Stop();
    host.StopWorkers();
    host.DestroyWindows();
}

// The session manager asks the program to save, the user answers はい for
// the synchronised file and キャンセル for the plain file after it: the
// session goes on, and the first file, already written, takes its server
// copy up as after any save, without the session's bound; nothing else is
// said.
TEST_F(CloseSaveWindowResponseTest, ACancelledSessionEndUploadsTheFilesAnsweredYesBeforeIt)
{
    GoOnline("OneTime-cancel");
    host_.boxes.clear();
    host_.answers = {MsgAnswer::Yes, MsgAnswer::Cancel};
    host_.answer = MsgAnswer::Cancel;
    testsupport::ScopedServiceSettings service;
    doc_.reset();
    FrameShellHost host;
    CJobQueue jobs;
    ASSERT_NO_FATAL_FAILURE(StartWindow(host, jobs));
    CVornDoc* doc = host.Document();
    MainFrame* frame = host.Frame();
    testsupport::FtpTestServer ftp;
    StalledFiles files;
    ASSERT_NO_FATAL_FAILURE(OpenOnStalledServer(doc, "cancel", service, ftp, files, false));
    CTask* plan = files.plan;
    CTask* notes = files.notes;
    for (CTask* file : {plan, notes}) {
        CTask* task = file->children.front().get();
        doc->NoteTaskChange(task);
        task->name += L"改";
        ASSERT_TRUE(doc->CommitTaskChange());
    }

    EXPECT_FALSE(host.CommitSessionData([]() { return true; })) << "the cancel did not stop the end";
    EXPECT_EQ(Questions(), 2);
    EXPECT_EQ(doc->file_infos[plan].saved_changes, doc->file_infos[plan].changes);
    EXPECT_NE(doc->file_infos[notes].saved_changes, doc->file_infos[notes].changes);
    EXPECT_TRUE(QTest::qWaitFor([&]() { return !doc->IsSaveRunning(); }, 20000)) << "the upload never ended";
    QTest::qWait(50);

    EXPECT_EQ(NamesOnServer(ftp, files.remote_name, doc->file_infos[plan]),
              (std::vector<std::wstring>{L"a改", L"b"}))
        << "the server copy does not hold the change";
    EXPECT_FALSE(frame->IsClosed());
    EXPECT_TRUE(frame->centralWidget()->isEnabled());
    EXPECT_FALSE(doc->IsSaveTransferTimeOver());
    EXPECT_EQ(OtherBoxes(), std::vector<std::wstring>{});
    ftp.Stop();
    host.StopWorkers();
    host.DestroyWindows();
}

} // namespace
