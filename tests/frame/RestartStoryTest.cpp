// The program started twice on one settings folder, with the real start-up,
// the main frame and the hosts the program installs: what the user set up in
// the first run (the panes, their places, the window, the open files, the
// views' column widths, split and scale) is there again in the second, after
// a normal close and after the end of the session (SIGTERM, as at logout),
// also when the first run was given its plan relative to its working folder.
#include "shell/RecentFileList.h"
#include "shell/ShellApp.h"
#include "shell/frame/FrameSessionEnd.h"
#include "shell/frame/FrameShellHost.h"
#include "shell/frame/FrameViewHost.h"
#include "shell/frame/MainFrame.h"
#include "shell/frame/FrameCommands.h"
#include "shell/frame/SplashWnd.h"

#include "document/VornDoc.h"
#include "foundation/io/FileApi.h"
#include "model/Task.h"
#include "model/TaskFilterSet.h"
#include "view/DlgEditValuePopup.h"
#include "view/ChartMetrics.h"
#include "view/ViewCommands.h"
#include "view/VornListCtrl.h"
#include "view/VornHeaderCtrl.h"
#include "view/VornView.h"

// The instance worker is not needed here.
#define VORN_INSTANCE_WORKER ""
#include "tests/document/TaskFileWriting.h"
#include "tests/frame/FrameTestSupport.h"
#include "tests/frame/ProgramRun.h"
#include "tests/shell/ShellTestSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QPointer>
#include <QDockWidget>
#include <QEventLoop>
#include <QLineEdit>
#include <QMessageBox>
#include <QSplitter>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <memory>

using frame::FramePane;

namespace {

// One run of the program: the application object, the frame's hosts and the
// start-up, as main() makes them.
class ProgramRun : public frametest::ProgramRun {
public:
    QDockWidget* Pane(FramePane pane) const { return host.Frame()->Pane(pane); }
    // The paths of the open files in their order.
    std::vector<std::wstring> OpenFiles() const
    {
        std::vector<std::wstring> paths;
        CVornDoc* doc = host.Document();
        for (const TaskPtr& child : doc->root->children)
            if (child->type != L"recycler")
                paths.push_back(doc->GetFileInfo(child.get()).path);
        return paths;
    }
    // The end of the start as main() lets it come: the events, then the
    // first idle pass, which hides the splash and says what the start has
    // to say.
    void SettleStart()
    {
        Settle();
        Frame().OnIdleTasks();
        Settle();
    }
    // The end of the session as main() wires it: SIGTERM (or SIGHUP, SIGINT)
    // reaches the end steps from the main loop, which quits once the window
    // has closed. No box may wait for an answer meanwhile: one that does is
    // noted in `boxes` and closed.
    void EndBySigterm() { EndBySignal(SIGTERM); }
    void EndBySignal(int signal)
    {
        FrameSessionEnd end(app, host);
        ASSERT_TRUE(end.IsSignalInstalled());
        end.EnterMainLoop();
        // The timers go with this step: a guard left waiting would end the
        // event loops (a dialog's too) of whatever test runs ten seconds on.
        QObject step;
        QTimer watchdog(&step);
        watchdog.setInterval(50);
        QObject::connect(&watchdog, &QTimer::timeout, [this]() {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                const auto* box = qobject_cast<QMessageBox*>(modal);
                boxes.push_back((box ? box->text() : modal->windowTitle()).toStdString());
                modal->close();
            }
        });
        watchdog.start();
        QTimer::singleShot(0, &step, [signal]() { ::raise(signal); });
        QTimer::singleShot(10000, &step, []() { QCoreApplication::exit(1); });
        EXPECT_EQ(QApplication::exec(), 0);
        EXPECT_TRUE(app.IsExitDone());
        EXPECT_TRUE(host.Frame()->IsClosed());
        EXPECT_EQ(boxes, std::vector<std::string>{}) << "a box waited for an answer at signal " << signal;
    }
    std::vector<std::string> boxes;

    // A command through its action, as the menu runs it.
    void Trigger(int id)
    {
        Frame().RefreshCommands();
        QAction* action = Frame().Action(id);
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(action->isEnabled()) << id;
        action->trigger();
        Settle();
    }
    // A new task above the selected row, named in the list's editor.
    void NewTask(const QString& name)
    {
        ASSERT_NO_FATAL_FAILURE(Trigger(viewcmd::kNewTask));
        CDlgEditValuePopup& popup = Frame().Views()->ActiveView()->List()->EditPopup();
        ASSERT_TRUE(popup.IsOpen());
        QLineEdit* editor = popup.TextEditor();
        editor->selectAll();
        editor->insert(name);
        QTest::keyClick(editor, Qt::Key_Return);
        Settle();
        ASSERT_FALSE(popup.IsOpen());
    }
    void Settle()
    {
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
            Frame().Router().DeliverPosted();
        }
    }
};

void Settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

CVornView* View(const ProgramRun& run, int number) { return run.Frame().Views()->View(number); }

// The user drags the right edge of a column's caption by dx pixels.
void DragColumnEdge(CVornView* view, int column, int dx)
{
    QHeaderView* header = view->Header();
    QWidget* port = header->viewport();
    const QPoint from(header->sectionViewportPosition(column) + header->sectionSize(column) - 1, port->height() / 2);
    QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(port, from + QPoint(dx / 2, 0));
    QTest::mouseMove(port, from + QPoint(dx, 0));
    QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, from + QPoint(dx, 0));
}

bool IsSplitOpen(const ProgramRun& run)
{
    const QList<int> sizes = run.Frame().Splitter()->sizes();
    return sizes.size() == 2 && sizes[0] > 0 && sizes[1] > 0;
}

class RestartStoryTest : public ::testing::Test {
protected:
    RestartStoryTest() { env.Install(); }
    shelltest::ShellEnv env;
};

} // namespace

// The panes floated, moved and hidden and the window's size come back after
// a normal close, also when the first run was the first after an update
// (which wrote the default layout file).
TEST_F(RestartStoryTest, PanesAndWindowComeBackAfterANormalClose)
{
    for (const bool firstAfterUpdate : {false, true}) {
        SCOPED_TRACE(firstAfterUpdate ? "first run after an update" : "ordinary run");
        if (firstAfterUpdate)
            env.WriteCurrentSettings({{L"System", {L"BuildNumber", L"26000"}}});
        else
            env.WriteCurrentSettings();
        QPoint todoAt, networkAt;
        {
            ProgramRun first;
            ASSERT_TRUE(first.Start(env.ExePath()));
            EXPECT_EQ(first.app.IsUpdated(), firstAfterUpdate);
            for (FramePane p : {FramePane::ToDo, FramePane::Property, FramePane::Network}) {
                first.Pane(p)->show();
                first.Pane(p)->setFloating(true);
            }
            // Places inside the screen (a restored window is kept on it).
            first.Pane(FramePane::ToDo)->setGeometry(140, 120, 240, 200);
            first.Pane(FramePane::Network)->setGeometry(420, 300, 200, 150);
            first.Pane(FramePane::Property2)->show();
            first.Pane(FramePane::Property2)->close();
            first.Frame().resize(1000, 700);
            Settle();
            todoAt = first.Pane(FramePane::ToDo)->pos();
            networkAt = first.Pane(FramePane::Network)->pos();
            ASSERT_TRUE(first.Frame().close());
        }
        ProgramRun second;
        ASSERT_TRUE(second.Start(env.ExePath()));
        Settle();
        EXPECT_FALSE(second.app.IsUpdated());
        for (FramePane p : {FramePane::ToDo, FramePane::Property, FramePane::Network})
            EXPECT_TRUE(second.Pane(p)->isFloating()) << static_cast<int>(p);
        EXPECT_EQ(second.Pane(FramePane::ToDo)->pos(), todoAt);
        EXPECT_EQ(second.Pane(FramePane::Network)->pos(), networkAt);
        EXPECT_FALSE(second.Pane(FramePane::Shortcut)->isFloating());
        EXPECT_TRUE(second.Pane(FramePane::Property2)->isHidden());
        EXPECT_FALSE(second.Pane(FramePane::Property)->isHidden());
        EXPECT_EQ(second.Frame().size(), QSize(1000, 700));
        ASSERT_TRUE(second.Frame().close());
    }
}

// SIGTERM with two files open: both reopen at the next start, in their
// order, and the layout of the ended run stays.
TEST_F(RestartStoryTest, OpenFilesAndPanesComeBackAfterSigterm)
{
    env.WriteCurrentSettings();
    const std::wstring a = env.tmp.Wide() + L"docs/計画A.xhc5";
    const std::wstring b = env.tmp.Wide() + L"docs/計画B.xhc5";
    testsupport::WriteTaskFile(a, {L"one"});
    testsupport::WriteTaskFile(b, {L"two"});
    {
        ProgramRun first;
        ASSERT_TRUE(first.Start(env.ExePath()));
        ASSERT_TRUE(first.host.Document()->OnOpenDocument(a));
        ASSERT_TRUE(first.host.Document()->OnOpenDocument(b));
        ASSERT_EQ(first.OpenFiles(), (std::vector<std::wstring>{a, b}));
        first.Pane(FramePane::Network)->close();
        first.Frame().resize(1100, 720);
        Settle();
        first.EndBySigterm();
    }
    EXPECT_FALSE(testsupport::Exists(env.Settings("instance.ini")));
    ProgramRun second;
    ASSERT_TRUE(second.Start(env.ExePath()));
    Settle();
    EXPECT_EQ(second.OpenFiles(), (std::vector<std::wstring>{a, b}));
    EXPECT_TRUE(second.Pane(FramePane::Network)->isHidden());
    EXPECT_FALSE(second.Pane(FramePane::ToDo)->isHidden());
    EXPECT_EQ(second.Frame().size(), QSize(1100, 720));
    ASSERT_TRUE(second.Frame().close());
}

namespace {

// Every file the program makes below `folder` fails as on a full disk.
class FullFolder : public vt::FileCalls {
public:
    explicit FullFolder(std::string folder) : folder_(std::move(folder)) {}
    int Open(const char* path, int flags, mode_t mode) override
    {
        if ((flags & O_CREAT) != 0 && std::strncmp(path, folder_.c_str(), folder_.size()) == 0) {
            errno = ENOSPC;
            return -1;
        }
        return vt::FileCalls::Open(path, flags, mode);
    }

private:
    std::string folder_;
};

// The open file of that name; null when there is none.
CTask* FileNamed(CVornDoc* doc, const std::wstring& name)
{
    for (const TaskPtr& child : doc->root->children)
        if (child->name == name)
            return child.get();
    return nullptr;
}

// The names in the folder of the kept files, sorted.
std::vector<std::string> KeptNames(const shelltest::ShellEnv& env)
{
    std::vector<std::string> names;
    vt::ListFolder(env.Settings("unsaved"), names);
    std::sort(names.begin(), names.end());
    return names;
}

// Answers the program's modal windows: a message box with `button`, noting
// its text and whether the splash stood over it; a file chooser with
// `save_path`.
class ModalAnswers {
public:
    explicit ModalAnswers(QMessageBox::StandardButton button) : button_(button)
    {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this]() {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* chooser = qobject_cast<QFileDialog*>(modal)) {
                if (frametest::AnswerFileChooser(chooser, QString::fromStdWString(save_path), accepting_))
                    ++choosers;
            } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                texts.push_back(box->text().toStdString());
                under_splash.push_back(CSplashWnd::Instance() != nullptr && CSplashWnd::Instance()->isVisible());
                if (QAbstractButton* answer = box->button(button_))
                    answer->click();
                else
                    box->close();
            }
        });
        timer_.start();
    }
    // No more answers: the boxes that follow are another's to answer.
    void Stop() { timer_.stop(); }
    std::wstring save_path;
    std::vector<std::string> texts;
    std::vector<bool> under_splash;
    int choosers = 0;

private:
    QMessageBox::StandardButton button_;
    QTimer timer_;
    QPointer<QFileDialog> accepting_;
};

std::string TraceLogs(const shelltest::ShellEnv& env)
{
    std::string text;
    for (const char* name : {"log/app_0.log", "log/app_1.log", "log/app_2.log"})
        if (testsupport::Exists(env.Settings(name)))
            text += testsupport::ReadFile(env.Settings(name));
    return text;
}

// A start as main() lets it come, through its first idle pass, each box it
// shows answered OK (their texts, and whether the splash stood over them,
// stay in `start`).
::testing::AssertionResult StartAnsweringOk(ProgramRun& run, const std::string& exe, ModalAnswers& start)
{
    if (!run.Start(exe))
        return ::testing::AssertionFailure() << "the program did not start";
    run.SettleStart();
    start.Stop();
    return ::testing::AssertionSuccess();
}

// A session that makes a new file holding `task` (with `plan` open beside
// it when one is named) and ends by SIGTERM, which keeps the new file.
void KeepANewFileAtSigterm(const std::string& exe, const QString& task, const std::wstring& plan = L"")
{
    ProgramRun first;
    ASSERT_TRUE(first.Start(exe));
    if (!plan.empty()) {
        ASSERT_TRUE(first.host.Document()->OnOpenDocument(plan));
    }
    first.Settle();
    ASSERT_NO_FATAL_FAILURE(first.Trigger(frame::kIdFileNew));
    ASSERT_NO_FATAL_FAILURE(first.NewTask(task));
    first.EndBySigterm();
}

} // namespace

// SIGTERM with a changed plan and a new file never saved (typed in the
// list, the title showing "*"): no question waits for an answer, the plan
// is saved as the answer はい would save it, and the new file's tasks come
// back at the next start as a file never saved, which asks for a name when
// it is saved. A plan whose save fails (a full disk) comes back the same
// way, and the trace log says so. Closing the terminal the program was
// started from (SIGHUP) and Ctrl+C there (SIGINT) end the session alike.
TEST_F(RestartStoryTest, ChangesAreSavedOrKeptAtSigtermWithoutAQuestion)
{
    struct Case {
        const char* name;
        bool full_disk;
        int signal;
    } cases[] = {
        {"the plan saves", false, SIGTERM},
        {"the plan's disk is full", true, SIGTERM},
        {"the terminal closes (SIGHUP)", false, SIGHUP},
        {"Ctrl+C in the terminal (SIGINT)", false, SIGINT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The signal starts at its default, whatever the test program was
        // started with (a background job of a shell ignores SIGINT).
        testsupport::ScopedSignalDefault signalAtDefault(c.signal);
        env.WriteCurrentSettings();
        const std::string folder =
            env.tmp / (std::string("docs/") + (c.full_disk ? "full" : "ok") + std::to_string(c.signal));
        ::mkdir(folder.c_str(), 0700);
        const std::wstring plan = WidePath(folder) + L"/計画.xhc5";
        testsupport::WriteTaskFile(plan, {L"一"});
        FullFolder full(folder + "/");
        {
            ProgramRun first;
            ASSERT_TRUE(first.Start(env.ExePath()));
            CVornDoc* doc = first.host.Document();
            ASSERT_TRUE(first.host.Document()->OnOpenDocument(plan));
            first.Settle();
            doc->ClearSelection();
            doc->SelectTask(doc->FindFileByPath(plan)->children.front().get());
            first.Settle();
            ASSERT_NO_FATAL_FAILURE(first.NewTask(QStringLiteral("二")));
            EXPECT_TRUE(first.Frame().windowTitle().contains(QStringLiteral("*")));
            ASSERT_NO_FATAL_FAILURE(first.Trigger(frame::kIdFileNew));
            ASSERT_NO_FATAL_FAILURE(first.NewTask(QStringLiteral("メモ")));
            EXPECT_TRUE(first.Frame().windowTitle().contains(QStringLiteral("*")));
            if (c.full_disk)
                vt::SetFileCallsForTests(&full);
            first.EndBySignal(c.signal);
            vt::SetFileCallsForTests(nullptr);
        }
        CTaskFile onDisk;
        ASSERT_TRUE(testsupport::ReadTaskFile(plan, onDisk));
        const std::vector<std::wstring> before{L"一"};
        const std::vector<std::wstring> after{L"二", L"一"};
        EXPECT_EQ(testsupport::TaskNames(onDisk.root.get()), c.full_disk ? before : after);
        const std::string logs = TraceLogs(env);
        if (c.full_disk) {
            EXPECT_NE(logs.find("unanswered box"), std::string::npos);
            EXPECT_NE(logs.find("kept in"), std::string::npos);
        }

        ProgramRun second;
        ModalAnswers start(QMessageBox::Ok);
        ASSERT_TRUE(StartAnsweringOk(second, env.ExePath(), start));
        // One box says what came back: each file, whose changes it holds and
        // where they are kept, with the splash out of its way.
        ASSERT_EQ(start.texts.size(), 1u);
        const std::string& said = start.texts.front();
        const std::string untitled = c.full_disk ? "01 無題ファイル.xhc5" : "00 無題ファイル.xhc5";
        EXPECT_NE(said.find("無題ファイル: 一度も保存されていないファイル"), std::string::npos) << said;
        EXPECT_NE(said.find(env.Settings("unsaved/" + untitled)), std::string::npos) << said;
        EXPECT_EQ(said.find("計画(1)") != std::string::npos, c.full_disk) << said;
        if (c.full_disk) {
            EXPECT_NE(said.find("計画(1): " + Utf8FromWide(plan) + " への変更"), std::string::npos) << said;
            EXPECT_NE(said.find(env.Settings("unsaved/00 計画.xhc5")), std::string::npos) << said;
        }
        EXPECT_EQ(start.under_splash, std::vector<bool>{false});
        CVornDoc* doc = second.host.Document();
        // The plan from its file, then the files never saved, in order.
        std::vector<std::wstring> names;
        std::vector<std::vector<std::wstring>> tasks;
        for (const TaskPtr& child : doc->root->children) {
            if (child->type == L"recycler")
                continue;
            names.push_back(child->name);
            tasks.push_back(testsupport::TaskNames(child.get()));
            const OpenFileInfo& record = doc->GetFileInfo(child.get());
            if (child->name != L"計画") {
                EXPECT_TRUE(record.path.empty()) << Utf8FromWide(child->name);
                EXPECT_NE(record.changes, record.saved_changes) << Utf8FromWide(child->name);
            }
        }
        if (c.full_disk) {
            EXPECT_EQ(names, (std::vector<std::wstring>{L"計画", L"計画(1)", L"無題ファイル"}));
            EXPECT_EQ(tasks, (std::vector<std::vector<std::wstring>>{{L"一"}, {L"二", L"一"}, {L"メモ"}}));
        } else {
            EXPECT_EQ(names, (std::vector<std::wstring>{L"計画", L"無題ファイル"}));
            EXPECT_EQ(tasks, (std::vector<std::vector<std::wstring>>{{L"二", L"一"}, {L"メモ"}}));
        }
        // The kept files stay on disk while their tasks are only in the
        // program; closed with いいえ to every question, the tasks are
        // declined and their kept files go.
        const std::vector<std::string> keptPlan{"00 計画.xhc5", "00 計画.xhc5.origin", "01 無題ファイル.xhc5"};
        const std::vector<std::string> keptNew{"00 無題ファイル.xhc5"};
        EXPECT_EQ(KeptNames(env), c.full_disk ? keptPlan : keptNew);
        ModalAnswers no(QMessageBox::No);
        ASSERT_TRUE(second.Frame().close());
        ASSERT_EQ(no.texts.size(), c.full_disk ? 2u : 1u);
        // Each question says that いいえ ends the kept changes; the copy of
        // the plan names the plan.
        for (const std::string& question : no.texts)
            EXPECT_NE(question.find("[いいえ]を選ぶと、前回の終了時に保管した変更"), std::string::npos) << question;
        if (c.full_disk) {
            EXPECT_NE(no.texts.front().find(Utf8FromWide(plan) + " への変更) は破棄されます"), std::string::npos)
                << no.texts.front();
        }
        EXPECT_EQ(KeptNames(env), std::vector<std::string>{});
    }
}

// A file never saved that came back after SIGTERM keeps its kept file
// while the program runs: SIGTERM again keeps it in the same file, with
// what was added; a crash after that (the program gone without any end)
// loses nothing, and the next start has the tasks again.
TEST_F(RestartStoryTest, AReopenedFileSurvivesSigtermAgainAndACrash)
{
    env.WriteCurrentSettings();
    const std::vector<std::string> kept{"00 無題ファイル.xhc5"};
    // The untitled file's tasks at a start, and the start's program.
    auto untitledTasks = [](ProgramRun& run) {
        CTask* file = FileNamed(run.host.Document(), L"無題ファイル");
        return file == nullptr ? std::vector<std::wstring>{} : testsupport::TaskNames(file);
    };
    ASSERT_NO_FATAL_FAILURE(KeepANewFileAtSigterm(env.ExePath(), QStringLiteral("メモ")));
    EXPECT_EQ(KeptNames(env), kept);
    {
        ProgramRun second;
        ModalAnswers start(QMessageBox::Ok);
        ASSERT_TRUE(StartAnsweringOk(second, env.ExePath(), start));
        EXPECT_EQ(start.texts.size(), 1u);
        EXPECT_EQ(untitledTasks(second), std::vector<std::wstring>{L"メモ"});
        EXPECT_EQ(KeptNames(env), kept) << "the tasks lived only in the program";
        CVornDoc* doc = second.host.Document();
        doc->ClearSelection();
        doc->SelectTask(FileNamed(doc, L"無題ファイル")->children.front().get());
        second.Settle();
        ASSERT_NO_FATAL_FAILURE(second.NewTask(QStringLiteral("追記")));
        second.EndBySigterm();
    }
    EXPECT_EQ(KeptNames(env), kept) << "kept again in its own file";
    {
        ProgramRun third;
        ModalAnswers start(QMessageBox::Ok);
        ASSERT_TRUE(StartAnsweringOk(third, env.ExePath(), start));
        EXPECT_EQ(start.texts.size(), 1u);
        EXPECT_EQ(untitledTasks(third), (std::vector<std::wstring>{L"追記", L"メモ"}));
        // The crash: the window and the document go without a close.
    }
    EXPECT_EQ(KeptNames(env), kept);
    ProgramRun fourth;
    ModalAnswers start(QMessageBox::Ok);
    ASSERT_TRUE(StartAnsweringOk(fourth, env.ExePath(), start));
    EXPECT_EQ(start.texts.size(), 1u);
    EXPECT_EQ(untitledTasks(fourth), (std::vector<std::wstring>{L"追記", L"メモ"}));
    ModalAnswers no(QMessageBox::No);
    ASSERT_TRUE(fourth.Frame().close());
    EXPECT_EQ(KeptNames(env), std::vector<std::string>{});
}

// A crash (the program gone without any end) after files were dropped on
// the window and one of them closed: the files to reopen and the recent
// files were written as they changed, so the settings folder as the crash
// leaves it names the open file, and the next start reopens it.
TEST_F(RestartStoryTest, OpenAndRecentFilesAreWrittenAsTheyChangeAndSurviveACrash)
{
    env.WriteCurrentSettings();
    const std::wstring a = env.tmp.Wide() + L"docs/計画A.xhc5";
    const std::wstring b = env.tmp.Wide() + L"docs/計画B.xhc5";
    testsupport::WriteTaskFile(a, {L"one"});
    testsupport::WriteTaskFile(b, {L"two"});
    const std::string mru = env.Settings("mru.ini");
    const std::string config = env.Settings("config.ini");
    std::vector<std::wstring> openAtCrash;
    std::string mruAtCrash, configAtCrash;
    {
        ProgramRun first;
        ASSERT_TRUE(first.Start(env.ExePath()));
        first.host.StartIdleDriver();
        for (const std::wstring& path : {a, b}) {
            frametest::DropFile(first.Frame(), path);
            first.Settle();
        }
        CVornDoc* doc = first.host.Document();
        ASSERT_NE(doc->FindFileByPath(a), nullptr);
        ASSERT_NE(doc->FindFileByPath(b), nullptr);
        doc->ClearSelection();
        doc->SelectTask(doc->FindFileByPath(a));
        first.Settle();
        ASSERT_NO_FATAL_FAILURE(first.Trigger(frame::kIdFileClose));
        ASSERT_EQ(doc->FindFileByPath(a), nullptr);
        // The idle pass that follows.
        QEventLoop idle;
        QTimer::singleShot(200, &idle, &QEventLoop::quit);
        idle.exec();
        openAtCrash = first.OpenFiles();
        ASSERT_NE(std::find(openAtCrash.begin(), openAtCrash.end(), b), openAtCrash.end());

        // The crash comes now: what the files hold then.
        RecentFileList stored;
        ASSERT_TRUE(stored.LoadFile(shelltest::W(mru)));
        const std::vector<std::wstring>& entries = stored.Entries();
        EXPECT_NE(std::find(entries.begin(), entries.end(), a), entries.end()) << "the closed file left the list";
        ASSERT_FALSE(entries.empty());
        EXPECT_EQ(entries.front(), b);
        CProfile settings;
        ASSERT_TRUE(settings.Load(shelltest::W(config)));
        std::vector<std::wstring> reopen;
        const int count = settings.GetInt(L"Restore", L"Count", 0);
        for (int i = 0; i < count; ++i) {
            wchar_t key[16];
            std::swprintf(key, 16, L"%02d", i);
            reopen.push_back(settings.GetString(L"Restore", key, L""));
        }
        EXPECT_EQ(reopen, openAtCrash);
        mruAtCrash = testsupport::ReadFile(mru);
        configAtCrash = testsupport::ReadFile(config);
    }
    // The run's exit steps did not run in the crash: the settings folder
    // is as the crash left it.
    testsupport::WriteFile(mru, mruAtCrash);
    testsupport::WriteFile(config, configAtCrash);
    ProgramRun second;
    ASSERT_TRUE(second.Start(env.ExePath()));
    Settle();
    EXPECT_EQ(second.OpenFiles(), openAtCrash);
    const std::vector<std::wstring>& recent = second.app.GetRecentFiles()->Entries();
    EXPECT_NE(std::find(recent.begin(), recent.end(), a), recent.end());
    ASSERT_TRUE(second.Frame().close());
}

// A file that came back after SIGTERM, closed through the window: いいえ
// discards its tasks and the kept file goes (closing the window or only the
// file); キャンセル keeps the window, the file and the kept file; はい asks
// for a name, saves there, and the kept file goes.
TEST_F(RestartStoryTest, TheCloseAnswerDecidesWhetherAReopenedFilesKeptCopyGoes)
{
    struct Case {
        const char* name;
        bool file_only; // 閉じる (the file) instead of the window's close
        QMessageBox::StandardButton answer;
        bool closes;
        bool kept_goes;
    } cases[] = {
        {"window, いいえ", false, QMessageBox::No, true, true},
        {"window, キャンセル", false, QMessageBox::Cancel, false, false},
        {"window, はい", false, QMessageBox::Yes, true, true},
        {"閉じる, いいえ", true, QMessageBox::No, true, true},
        {"閉じる, キャンセル", true, QMessageBox::Cancel, false, false},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        env.WriteCurrentSettings();
        ASSERT_EQ(KeptNames(env), std::vector<std::string>{});
        ASSERT_NO_FATAL_FAILURE(KeepANewFileAtSigterm(env.ExePath(), QStringLiteral("メモ")));
        ASSERT_EQ(KeptNames(env), std::vector<std::string>{"00 無題ファイル.xhc5"});

        ProgramRun second;
        ModalAnswers start(QMessageBox::Ok);
        ASSERT_TRUE(StartAnsweringOk(second, env.ExePath(), start));
        EXPECT_EQ(start.texts.size(), 1u);
        CVornDoc* doc = second.host.Document();
        CTask* file = FileNamed(doc, L"無題ファイル");
        ASSERT_NE(file, nullptr);
        const std::wstring saved = env.tmp.Wide() + L"docs/メモ" + std::to_wstring(++round) + L".xhc5";
        {
            ModalAnswers answers(c.answer);
            answers.save_path = saved;
            if (c.file_only) {
                doc->ClearSelection();
                doc->SelectTask(file);
                second.Settle();
                ASSERT_EQ(doc->current_file, file);
                ASSERT_NO_FATAL_FAILURE(second.Trigger(frame::kIdFileClose));
                EXPECT_EQ(FileNamed(doc, L"無題ファイル") == nullptr, c.closes);
                EXPECT_FALSE(second.Frame().IsClosed());
            } else {
                EXPECT_EQ(second.Frame().close(), c.closes);
            }
            ASSERT_EQ(answers.texts.size(), 1u);
            EXPECT_NE(answers.texts.front().find("無題ファイル への変更を保存しますか?\n\n[いいえ]を選ぶと、前回の終了時に保管した変更 (" +
                                                 env.Settings("unsaved/00 無題ファイル.xhc5") + ") は破棄されます。"),
                      std::string::npos)
                << answers.texts.front();
            EXPECT_EQ(answers.choosers, c.answer == QMessageBox::Yes ? 1 : 0);
        }
        EXPECT_EQ(KeptNames(env).empty(), c.kept_goes);
        if (c.answer == QMessageBox::Yes) {
            CTaskFile onDisk;
            ASSERT_TRUE(testsupport::ReadTaskFile(saved, onDisk));
            EXPECT_EQ(testsupport::TaskNames(onDisk.root.get()), std::vector<std::wstring>{L"メモ"});
        }
        // The next case starts with no kept file: what is left is declined.
        if (!second.Frame().IsClosed()) {
            ModalAnswers no(QMessageBox::No);
            ASSERT_TRUE(second.Frame().close());
        }
        EXPECT_EQ(KeptNames(env), std::vector<std::string>{});
    }
}

// A new file's tasks kept at SIGTERM are in the task tree as soon as the
// next start is over: when the kept file is the only file (the title then
// names it), beside a plan that reopens, and when the list of files to
// reopen was lost.
TEST_F(RestartStoryTest, AKeptFileShowsInTheTreeRightAfterTheRestart)
{
    struct Case {
        const char* name;
        bool plan;          // a plan is open beside the new file
        bool reopen_lost;   // the settings lost the files to reopen
    } cases[] = {
        {"the only file", false, false},
        {"beside a plan", true, false},
        {"the files to reopen lost", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        env.WriteCurrentSettings();
        const std::wstring plan = env.tmp.Wide() + L"docs/予定.xhc5";
        testsupport::WriteTaskFile(plan, {L"予定の仕事"});
        ASSERT_NO_FATAL_FAILURE(
            KeepANewFileAtSigterm(env.ExePath(), QStringLiteral("kept task one"), c.plan ? plan : L""));
        if (c.reopen_lost)
            env.WriteCurrentSettings();
        ASSERT_EQ(KeptNames(env), std::vector<std::string>{"00 無題ファイル.xhc5"});

        ProgramRun second;
        ModalAnswers start(QMessageBox::Ok);
        ASSERT_TRUE(StartAnsweringOk(second, env.ExePath(), start));
        EXPECT_EQ(start.texts.size(), 1u);
        CVornDoc* doc = second.host.Document();
        CTask* kept = FileNamed(doc, L"無題ファイル");
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(testsupport::TaskNames(kept), std::vector<std::wstring>{L"kept task one"});
        const bool alone = !c.plan || c.reopen_lost;
        // The rows of the tree as the view shows them, without a click.
        CVornListCtrl* list = second.Frame().Views()->ActiveView()->List();
        std::vector<std::wstring> rows;
        for (int i = 0; i < list->ItemCount(); ++i)
            rows.push_back(list->ItemTask(i)->name);
        EXPECT_NE(std::find(rows.begin(), rows.end(), L"無題ファイル"), rows.end());
        EXPECT_EQ(std::find(rows.begin(), rows.end(), L"予定") != rows.end(), !alone);
        if (alone) {
            EXPECT_EQ(doc->current_file, kept);
            EXPECT_TRUE(second.Frame().windowTitle().contains(QStringLiteral("無題ファイル")))
                << second.Frame().windowTitle().toStdString();
        }
        ModalAnswers no(QMessageBox::No);
        ASSERT_TRUE(second.Frame().close());
        EXPECT_EQ(KeptNames(env), std::vector<std::string>{});
    }
}

// Kept files that do not read as task files (damaged, cut short to
// nothing) are named once, with their paths and the file whose changes
// they held, in one box the splash does not cover; they move aside, whole,
// and the next start says nothing of them.
TEST_F(RestartStoryTest, ADamagedKeptFileIsNamedOnceAndMovedAside)
{
    env.WriteCurrentSettings();
    const std::string folder = env.Settings("unsaved");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string damaged = "<footprint><task name=\"半分";
    testsupport::WriteFile(folder + "/00 計画.xhc5", damaged);
    testsupport::WriteFile(folder + "/00 計画.xhc5.origin", "/home/user/計画.xhc5");
    testsupport::WriteFile(folder + "/01 無題ファイル.xhc5", "");
    {
        ProgramRun first;
        ModalAnswers start(QMessageBox::Ok);
        ASSERT_TRUE(StartAnsweringOk(first, env.ExePath(), start));
        ASSERT_EQ(start.texts.size(), 1u);
        const std::string& said = start.texts.front();
        for (const std::string& named : {folder + "/00 計画.xhc5", std::string("/home/user/計画.xhc5 への変更"),
                                         folder + "/00 計画.xhc5.damaged", folder + "/01 無題ファイル.xhc5.damaged"})
            EXPECT_NE(said.find(named), std::string::npos) << named << "\n" << said;
        EXPECT_EQ(start.under_splash, std::vector<bool>{false});
        EXPECT_EQ(FileNamed(first.host.Document(), L"計画"), nullptr);
        ASSERT_TRUE(first.Frame().close());
    }
    EXPECT_EQ(KeptNames(env),
              (std::vector<std::string>{"00 計画.xhc5.damaged", "00 計画.xhc5.origin", "01 無題ファイル.xhc5.damaged"}));
    EXPECT_EQ(testsupport::ReadFile(folder + "/00 計画.xhc5.damaged"), damaged);
    ProgramRun second;
    ModalAnswers start(QMessageBox::Ok);
    ASSERT_TRUE(StartAnsweringOk(second, env.ExePath(), start));
    EXPECT_EQ(start.texts, std::vector<std::string>{});
    ASSERT_TRUE(second.Frame().close());
}

// The files of the settings folder that hold the user's tasks or words are
// the user's alone, as config.ini is: the folder of the kept files, the
// kept file and the name of its origin, the recycle bin, the filters and
// the trace log, also when an older run left them open to others.
TEST_F(RestartStoryTest, TheSettingsFoldersPrivateFilesAreTheOwnersAlone)
{
    env.WriteCurrentSettings();
    const std::string plan = env.tmp / "docs/full/計画.xhc5";
    ASSERT_EQ(::mkdir((env.tmp / "docs/full").c_str(), 0700), 0);
    testsupport::WriteTaskFile(WidePath(plan), {L"一"});
    for (const bool olderRun : {false, true}) {
        SCOPED_TRACE(olderRun ? "left open to others by an older run" : "made new");
        if (olderRun) {
            ASSERT_EQ(::chmod(env.Settings("unsaved").c_str(), 0755), 0);
            std::vector<std::string> files{"recycler", "filter.xml", "log/app_0.log"};
            for (const std::string& name : KeptNames(env))
                files.push_back("unsaved/" + name);
            for (const std::string& name : files)
                ASSERT_EQ(::chmod(env.Settings(name).c_str(), 0644), 0) << name;
        }
        // The plan's save fails: its changes are kept.
        FullFolder full(env.tmp / "docs/full/");
        {
            ProgramRun first;
            ModalAnswers start(QMessageBox::Ok);
            ASSERT_TRUE(StartAnsweringOk(first, env.ExePath(), start));
            CVornDoc* doc = first.host.Document();
            ASSERT_TRUE(doc->OnOpenDocument(WidePath(plan)));
            first.Settle();
            doc->ClearSelection();
            doc->SelectTask(doc->FindFileByPath(WidePath(plan))->children.front().get());
            first.Settle();
            ASSERT_NO_FATAL_FAILURE(first.NewTask(QStringLiteral("消す")));
            ASSERT_NO_FATAL_FAILURE(first.Trigger(viewcmd::kDelete));
            ASSERT_NO_FATAL_FAILURE(first.NewTask(QStringLiteral("二")));
            ASSERT_TRUE(first.Frame().FilterSet().Save());
            vt::SetFileCallsForTests(&full);
            first.EndBySigterm();
            vt::SetFileCallsForTests(nullptr);
        }
        // The plan's kept file (with its origin); in the second round also
        // the first round's, kept again.
        const std::vector<std::string> kept = KeptNames(env);
        ASSERT_FALSE(kept.empty());
        std::vector<std::pair<std::string, mode_t>> expected{
            {"unsaved", 0700}, {"recycler", 0600}, {"filter.xml", 0600}, {"log/app_0.log", 0600}, {"config.ini", 0600}};
        for (const std::string& name : kept)
            expected.emplace_back("unsaved/" + name, 0600);
        for (const auto& [name, mode] : expected) {
            struct stat st {};
            ASSERT_EQ(::stat(env.Settings(name).c_str(), &st), 0) << name;
            EXPECT_EQ(st.st_mode & 0777, mode) << name;
        }
    }
}

namespace {

// The shows and the raises of the windows, in their order.
class StackingLog : public QObject {
public:
    StackingLog() { qApp->installEventFilter(this); }
    ~StackingLog() override { qApp->removeEventFilter(this); }
    std::vector<std::pair<const QObject*, QEvent::Type>> events;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show || event->type() == QEvent::ZOrderChange)
            events.emplace_back(watched, event->type());
        return false;
    }
};

} // namespace

// A floating To-Do pane comes back floating and shown after a normal exit
// and after SIGTERM, and it is brought above the main window once that has
// been shown (the workspace shows the pane first, and without a window
// manager it would stay behind the window).
TEST_F(RestartStoryTest, AFloatingPaneComesBackShownAboveTheWindow)
{
    for (const bool bySigterm : {false, true}) {
        SCOPED_TRACE(bySigterm ? "after SIGTERM" : "after a normal exit");
        env.WriteCurrentSettings();
        {
            ProgramRun first;
            ASSERT_TRUE(first.Start(env.ExePath()));
            QDockWidget* todo = first.Pane(FramePane::ToDo);
            todo->setFloating(true);
            todo->setGeometry(500, 300, 240, 200);
            todo->show();
            first.Settle();
            ASSERT_TRUE(todo->isVisible());
            if (bySigterm)
                first.EndBySigterm();
            else
                ASSERT_TRUE(first.Frame().close());
        }
        StackingLog log;
        ProgramRun second;
        ASSERT_TRUE(second.Start(env.ExePath()));
        second.Settle();
        QDockWidget* todo = second.Pane(FramePane::ToDo);
        EXPECT_TRUE(todo->isFloating());
        EXPECT_TRUE(todo->isVisible());
        const auto frameShown = std::find(log.events.begin(), log.events.end(),
                                          std::make_pair<const QObject*, QEvent::Type>(&second.Frame(), QEvent::Show));
        ASSERT_NE(frameShown, log.events.end());
        EXPECT_NE(std::find(frameShown, log.events.end(),
                            std::make_pair<const QObject*, QEvent::Type>(todo, QEvent::ZOrderChange)),
                  log.events.end())
            << "the pane was not raised after the window was shown";
        ASSERT_TRUE(second.Frame().close());
    }
}

// What the user arranged in the views comes back at the next start, after a
// normal close and after SIGTERM: the name column's width sized in the lower
// view or in the upper view of the split (both views show it again), the
// split itself and the chart's scale.
TEST(ViewArrangementRestart, ColumnWidthSplitAndScaleComeBack)
{
    struct Case {
        const char* name;
        int view;  // the view whose name column the user widens
        bool split; // the split is opened first
        bool sigterm;
    };
    const Case cases[] = {
        {"lower view, closed", 1, false, false},
        {"lower view, SIGTERM", 1, false, true},
        {"upper view of the split, closed", 0, true, false},
        {"upper view of the split, SIGTERM", 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shelltest::ShellEnv env;
        env.Install();
        env.WriteCurrentSettings();
        int widened = 0;
        int mediumDayWidth = 0;
        {
            ProgramRun first;
            ASSERT_TRUE(first.Start(env.ExePath()));
            Settle();
            ASSERT_FALSE(IsSplitOpen(first));
            if (c.split) {
                first.Frame().Action(frame::kIdSplitView)->trigger();
                Settle();
                ASSERT_TRUE(IsSplitOpen(first));
            }
            CVornView* view = View(first, c.view);
            const int before = view->List()->ColumnWidth(0);
            DragColumnEdge(view, 0, 90);
            Settle();
            widened = view->List()->ColumnWidth(0);
            ASSERT_EQ(widened, before + 90) << "the drag sized the name column";
            first.Frame().Action(viewcmd::kScaleMedium)->trigger();
            mediumDayWidth = GetChartMetrics().medium_day_width;
            ASSERT_EQ(GetChartMetrics().day_width, mediumDayWidth);
            if (c.sigterm)
                first.EndBySigterm();
            else
                ASSERT_TRUE(first.Frame().close());
        }
        CProfile written;
        ASSERT_TRUE(written.Load(shelltest::W(env.Settings("config.ini"))));
        EXPECT_EQ(written.GetInt(L"View", L"NodeCX", 0), widened);
        ProgramRun second;
        ASSERT_TRUE(second.Start(env.ExePath()));
        Settle();
        EXPECT_EQ(IsSplitOpen(second), c.split);
        EXPECT_EQ(View(second, 1)->List()->ColumnWidth(0), widened);
        EXPECT_EQ(View(second, 0)->List()->ColumnWidth(0), widened);
        EXPECT_EQ(GetChartMetrics().day_width, mediumDayWidth);
        if (c.split) {
            // Both views paint the chart of their first row alike: a view
            // laid out before the window showed draws its chart too.
            QImage shots[2];
            QRect chart;
            for (int v : {0, 1}) {
                CVornListCtrl* list = View(second, v)->List();
                ASSERT_GT(list->ItemCount(), 0);
                const QRect row = list->ItemRect(0);
                chart = QRect(View(second, v)->Header()->ChartLeft(), row.top(), 10 * GetChartMetrics().effective_day_width,
                              row.height());
                shots[v] = list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
            }
            EXPECT_EQ(shots[1].copy(chart), shots[0].copy(chart));
        }
        ASSERT_TRUE(second.Frame().close());
    }
}

// The first start of the program with a plan named relative to the working
// folder ("./plan.xhc5"): the program keeps the plan by its absolute path,
// in the recent files, on the file page and in the files to reopen, so that
// a start from another folder opens it again.
TEST_F(RestartStoryTest, ARelativePlanOfTheFirstStartReopensFromAnotherFolder)
{
    env.WriteCurrentSettings();
    const std::wstring plan = env.tmp.Wide() + L"docs/plan.xhc5";
    testsupport::WriteTaskFile(plan, {L"one"});
    char started[PATH_MAX];
    ASSERT_NE(::getcwd(started, sizeof started), nullptr);
    struct BackToTheStartFolder {
        const char* folder;
        ~BackToTheStartFolder() { EXPECT_EQ(::chdir(folder), 0); }
    } back{started};
    for (const char* argument : {"./plan.xhc5", "../docs/./plan.xhc5"}) {
        SCOPED_TRACE(argument);
        ASSERT_EQ(::chdir((env.tmp / "docs").c_str()), 0);
        {
            ProgramRun first;
            ASSERT_TRUE(first.app.InitInstance({shelltest::W(env.ExePath()), shelltest::W(argument)}));
            Settle();
            EXPECT_EQ(first.OpenFiles(), std::vector<std::wstring>{plan});
            CVornDoc* doc = first.host.Document();
            ASSERT_NE(doc->current_file, nullptr);
            EXPECT_EQ(doc->GetFileInfo(doc->current_file).path, plan);
            EXPECT_EQ(first.app.GetRecentFiles()->Entries().front(), plan);
            ASSERT_TRUE(first.Frame().close());
        }
        RecentFileList stored;
        ASSERT_TRUE(stored.LoadFile(shelltest::W(env.Settings("mru.ini"))));
        ASSERT_FALSE(stored.Entries().empty());
        EXPECT_EQ(stored.Entries().front(), plan);
        ASSERT_EQ(::chdir((env.tmp / "home").c_str()), 0);
        ProgramRun second;
        ASSERT_TRUE(second.Start(env.ExePath()));
        Settle();
        EXPECT_EQ(second.OpenFiles(), std::vector<std::wstring>{plan});
        ASSERT_TRUE(second.Frame().close());
    }
}
