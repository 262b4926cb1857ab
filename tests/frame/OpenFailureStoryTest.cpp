// Files that do not open, told through the running program: a plan named on
// the command line, handed over by a second start or chosen from the recent
// files that is missing, a named pipe, a folder or no task file gives one
// box that names the file and the cause, and the window goes on at once (a
// pipe never holds it). Save As puts the new name on the recent-file list.
// After a start on a plan that opened more files behind it, the title, the
// selection and the panes name that plan; a file that does not open while
// nothing is selected leaves the title on the file it named. A path
// through a link and ".." opens the file it names.
#include "shell/RecentFileList.h"
#include "shell/SingleInstance.h"

#include "foundation/app/AppFolders.h"
#include "panes/Property.h"

#define VORN_INSTANCE_WORKER ""
#include "tests/frame/FrameTestSupport.h"
#include "tests/frame/PlanStorySupport.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace frametest;
using frame::FramePane;

namespace {

// While it lives, a named pipe that an open waits on is freed now and then
// (a writer and a reader come and go), so that a program that waits shows
// the failure of the story instead of hanging it. A writer that met a reader
// waiting is what shows the wait (Rescued), not the time the story took: a
// file that opens at once or fails at once holds nothing up.
class PipeRescuer {
public:
    explicit PipeRescuer(std::string path)
        : path_(std::move(path)), thread_([this]() {
              while (!done_) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(500));
                  // Only a pipe can hold an open up; another file opens at once.
                  struct stat st {};
                  if (::lstat(path_.c_str(), &st) != 0 || !S_ISFIFO(st.st_mode))
                      continue;
                  for (int mode : {O_WRONLY, O_RDONLY}) {
                      const int fd = ::open(path_.c_str(), mode | O_NONBLOCK);
                      if (fd >= 0) {
                          if (mode == O_WRONLY)
                              rescued_ = true;
                          ::close(fd);
                      }
                  }
              }
          })
    {
    }
    ~PipeRescuer()
    {
        done_ = true;
        thread_.join();
    }
    // Whether a writer met a reader waiting on the pipe.
    bool Rescued() const { return rescued_; }

private:
    std::string path_;
    std::atomic<bool> done_{false};
    std::atomic<bool> rescued_{false};
    std::thread thread_;
};

// A file that does not open as a task file, made under `folder`.
struct Unopenable {
    const char* what;
    const char* name;
    const char* cause; // a part of the box's cause line
};

const Unopenable kUnopenable[] = {
    {"missing", "docs/moved away.xhc5", "ファイルが見つかりません"},
    {"pipe", "docs/pipe.xhc5", "通常のファイルではありません"},
    {"folder", "docs/folder.xhc5", "フォルダはタスクファイルとして開けません"},
    {"text", "docs/notes.xhc5", "ファイル形式が異なるか破損している"},
    {"short", "docs/empty.xhc5", "ファイル形式が異なるか破損している"},
    {"extension", "docs/plan.txt", "タスクファイル (拡張子 .xhc5) ではありません"},
};

std::string Make(const testsupport::TempDir& tmp, const Unopenable& file)
{
    const std::string path = tmp / file.name;
    ::mkdir((tmp / "docs").c_str(), 0700);
    const std::string what = file.what;
    if (what == "pipe")
        EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
    else if (what == "folder")
        EXPECT_EQ(::mkdir(path.c_str(), 0700), 0);
    else if (what == "text")
        testsupport::WriteFile(path, "shopping list: milk, bread, eggs, butter, apples\n");
    else if (what == "short")
        testsupport::WriteFile(path, "");
    else if (what == "extension")
        testsupport::WriteFile(path, "a plan in a text file\n");
    return path;
}

// The one box the story expects: it names the file and the cause.
void ExpectOneBoxNaming(const std::vector<std::string>& boxes, const std::string& path, const Unopenable& file)
{
    ASSERT_EQ(boxes.size(), 1u) << file.what;
    EXPECT_NE(boxes[0].find("ファイルが開けません."), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find("(" + path + ")"), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find(file.cause), std::string::npos) << boxes[0];
}

std::vector<std::wstring> OpenPaths(CVornDoc* doc)
{
    std::vector<std::wstring> paths;
    for (const TaskPtr& child : doc->root->children)
        if (child->type != L"recycler")
            paths.push_back(doc->GetFileInfo(child.get()).path);
    return paths;
}

// ---- a start on a file that does not open --------------------------------------------

class StartOnUnopenableTest : public RunningProgramTest, public ::testing::WithParamInterface<Unopenable> {};

TEST_P(StartOnUnopenableTest, SaysWhichFileAndWhy)
{
    Install();
    const std::string path = Make(env_.tmp, GetParam());
    PipeRescuer rescuer(path);
    ASSERT_NO_FATAL_FAILURE(Launch(path));
    EXPECT_FALSE(rescuer.Rescued()) << "the start waited for a writer to the pipe";
    ExpectOneBoxNaming(boxes_, path, GetParam());
    EXPECT_TRUE(OpenPaths(Doc()).empty());
    EXPECT_TRUE(Frame()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Files, StartOnUnopenableTest, ::testing::ValuesIn(kUnopenable),
                         [](const auto& info) { return std::string(info.param.what); });

// ---- a path through a link and ".." ------------------------------------------------------------

// "A/lnk/../plan.xhc5", where A/lnk leads to B/sub, names B's plan: the start
// on it, and a second start handing it over while A's plan is open, open
// B's plan and no other.
class PathThroughLinkStoryTest : public PlanStoryTest {
protected:
    void MakeFolders()
    {
        Install();
        char real[PATH_MAX];
        ASSERT_NE(::realpath(env_.tmp.path().c_str(), real), nullptr);
        root_ = real;
        ASSERT_EQ(::mkdir((root_ + "/A").c_str(), 0700), 0);
        ASSERT_EQ(::mkdir((root_ + "/B").c_str(), 0700), 0);
        ASSERT_EQ(::mkdir((root_ + "/B/sub").c_str(), 0700), 0);
        ASSERT_EQ(::symlink((root_ + "/B/sub").c_str(), (root_ + "/A/lnk").c_str()), 0);
        for (const char* folder : {"A", "B"}) {
            TaskPtr plan = NewPlan();
            MakeTask(plan.get(), WidePath(std::string(folder) + "の見積書"));
            ASSERT_TRUE(WritePlan(root_ + "/" + folder + "/plan.xhc5", plan));
        }
    }
    std::string root_;
};

TEST_F(PathThroughLinkStoryTest, TheStartOpensThePlanThePathNames)
{
    ASSERT_NO_FATAL_FAILURE(MakeFolders());
    ASSERT_NO_FATAL_FAILURE(Launch(root_ + "/A/lnk/../plan.xhc5"));
    EXPECT_EQ(boxes_, std::vector<std::string>{});
    EXPECT_EQ(OpenPaths(Doc()), std::vector<std::wstring>{WidePath(root_ + "/B/plan.xhc5")});
    EXPECT_NE(Find(L"Bの見積書"), nullptr);
    EXPECT_EQ(Find(L"Aの見積書"), nullptr);
}

TEST_F(PathThroughLinkStoryTest, ASecondStartBesideAsPlanOpensThePlanThePathNames)
{
    ASSERT_NO_FATAL_FAILURE(MakeFolders());
    ASSERT_NO_FATAL_FAILURE(Launch(root_ + "/A/plan.xhc5"));
    SingleInstance second(folders::SettingsFolder(), nullptr);
    ASSERT_EQ(second.TakeLock(), SingleInstance::Claim::Second);
    std::atomic<bool> done{false};
    bool sent = false;
    std::thread start([&]() {
        sent = SendCommandLineToInstance(second, {L"vorn", WidePath(root_ + "/A/lnk/../plan.xhc5")});
        done = true;
    });
    while (!done)
        RunLoop(20);
    start.join();
    ASSERT_TRUE(sent);
    RunLoop(100);
    EXPECT_EQ(boxes_, std::vector<std::string>{});
    EXPECT_EQ(OpenPaths(Doc()),
              (std::vector<std::wstring>{WidePath(root_ + "/A/plan.xhc5"), WidePath(root_ + "/B/plan.xhc5")}));
}

// ---- files handed over by a second start, and the recent files -------------------------------

class OpenFailureStoryTest : public PlanStoryTest {
protected:
    void StartOnPlan()
    {
        TaskPtr file = NewPlan();
        MakeTask(file.get(), L"見積書");
        ASSERT_NO_FATAL_FAILURE(StartOn(file));
        ASSERT_EQ(boxes_, std::vector<std::string>{});
    }

    // A second start of the program on `path`: it hands the path over to
    // this running one, as a start from the desktop does, and ends.
    void HandOver(const std::string& path)
    {
        SingleInstance second(folders::SettingsFolder(), nullptr);
        ASSERT_EQ(second.SocketPath(), app_->GetSingleInstance()->SocketPath());
        ASSERT_EQ(second.TakeLock(), SingleInstance::Claim::Second);
        std::atomic<bool> done{false};
        bool sent = false;
        std::thread start([&]() {
            sent = second.SendArguments({shelltest::W(path)});
            done = true;
        });
        while (!done)
            RunLoop(20);
        start.join();
        ASSERT_TRUE(sent);
        RunLoop(100);
    }

    // Runs the frame's command with its file chooser answered with `path`;
    // the boxes shown meanwhile are noted in boxes_ and closed.
    void RunWithChooser(int id, const std::string& path)
    {
        watchdog_.stop();
        QPointer<QFileDialog> accepting;
        QTimer answers;
        answers.setInterval(20);
        QObject::connect(&answers, &QTimer::timeout, [&]() {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* chooser = qobject_cast<QFileDialog*>(modal)) {
                AnswerFileChooser(chooser, QString::fromStdString(path), accepting);
            } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                boxes_.push_back(box->text().toStdString());
                box->close();
            }
        });
        answers.start();
        EXPECT_TRUE(Trigger(id));
        RunLoop(300);
        answers.stop();
        watchdog_.start();
    }
};

TEST_F(OpenFailureStoryTest, AFileHandedOverThatDoesNotOpenIsNamedWithItsCause)
{
    ASSERT_NO_FATAL_FAILURE(StartOnPlan());
    for (const Unopenable& file : kUnopenable) {
        SCOPED_TRACE(file.what);
        const std::string path = Make(env_.tmp, file);
        PipeRescuer rescuer(path);
        boxes_.clear();
        ASSERT_NO_FATAL_FAILURE(HandOver(path));
        EXPECT_FALSE(rescuer.Rescued()) << "the window waited for a writer to the pipe";
        ExpectOneBoxNaming(boxes_, path, file);
        EXPECT_EQ(OpenPaths(Doc()), std::vector<std::wstring>{shelltest::W(plan_)});
    }
    // A plan handed over opens as before, and says nothing.
    boxes_.clear();
    TaskPtr other = NewPlan();
    MakeTask(other.get(), L"届いた");
    const std::string handed = env_.tmp / "docs/handed.xhc5";
    ASSERT_TRUE(WritePlan(handed, other));
    ASSERT_NO_FATAL_FAILURE(HandOver(handed));
    EXPECT_EQ(boxes_, std::vector<std::string>{});
    EXPECT_EQ(OpenPaths(Doc()), (std::vector<std::wstring>{shelltest::W(plan_), shelltest::W(handed)}));
}

TEST_F(OpenFailureStoryTest, ARecentFileThatIsGoneIsNamedAndLeavesTheList)
{
    ASSERT_NO_FATAL_FAILURE(StartOnPlan());
    // A plan opened once and moved away since.
    const std::string gone = env_.tmp / "docs/last year.xhc5";
    RecentFileList* recent = Frame()->RecentFiles();
    ASSERT_NE(recent, nullptr);
    Frame()->AddRecentFile(shelltest::W(gone));
    ASSERT_EQ(recent->Entries().front(), shelltest::W(gone));
    // File menu, first recent file.
    QAction* entry = Frame()->findChild<QAction*>(QStringLiteral("cmd%1").arg(RecentFileList::kFirstCommand));
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->text().contains(QStringLiteral("last year")));
    const QString titleBefore = Frame()->windowTitle();
    const std::vector<CTask*> selectedBefore = Doc()->selection;
    ASSERT_FALSE(selectedBefore.empty());
    entry->trigger();
    RunLoop(100);
    ExpectOneBoxNaming(boxes_, gone, kUnopenable[0]);
    EXPECT_EQ(std::count(recent->Entries().begin(), recent->Entries().end(), shelltest::W(gone)), 0);
    EXPECT_EQ(OpenPaths(Doc()), std::vector<std::wstring>{shelltest::W(plan_)});
    // The plan stays the current file: the title and the selection still
    // name it, as the panes do.
    EXPECT_EQ(Frame()->windowTitle(), titleBefore);
    EXPECT_EQ(Doc()->selection, selectedBefore);
}

// While nothing is selected (a click below the rows after a deletion was
// undone and redone) the title names the changed file that was current
// last, and Save saves it. A file that does not open then, handed
// over or chosen through File > 開く, leaves the title on that file with
// its mark ("Untitled" never shows), and Ctrl+S still saves the file the
// title names.
TEST_F(OpenFailureStoryTest, AFailedOpenWhileNothingIsSelectedLeavesTheTitleOnItsFile)
{
    TaskPtr file = NewPlan();
    MakeTask(file.get(), L"見積書");
    MakeTask(file.get(), L"請求書");
    ASSERT_NO_FATAL_FAILURE(StartOn(file));
    CTask* task = Find(L"見積書");
    ASSERT_NE(task, nullptr);
    ASSERT_NO_FATAL_FAILURE(DeleteUndoRedo(task));
    ASSERT_NO_FATAL_FAILURE(ClickBelowTheRows());
    const QString title = Frame()->windowTitle();
    ASSERT_TRUE(title.startsWith(QStringLiteral("plan.xhc5 * - "))) << title.toStdString();

    struct Case {
        const char* name;
        const Unopenable& file;
        bool chosen; // through File > 開く; else handed over by a second start
    } cases[] = {
        {"handed over", kUnopenable[0], false},
        {"chosen in File > 開く", kUnopenable[3], true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Make(env_.tmp, c.file);
        boxes_.clear();
        if (c.chosen) {
            // The chooser is answered with the file; the box is noted.
            RunWithChooser(frame::kIdFileOpen, path);
        } else {
            ASSERT_NO_FATAL_FAILURE(HandOver(path));
        }
        ExpectOneBoxNaming(boxes_, path, c.file);
        EXPECT_EQ(Frame()->windowTitle(), title);
        EXPECT_EQ(Doc()->GetTitle(), L"plan.xhc5");
        EXPECT_EQ(Doc()->GetPathName(), shelltest::W(plan_));
        EXPECT_EQ(Doc()->GetSelectedTask(), nullptr);
    }

    QTest::keyClick(List(), Qt::Key_S, Qt::ControlModifier);
    RunLoop(50);
    EXPECT_TRUE(Frame()->windowTitle().startsWith(QStringLiteral("plan.xhc5 - "))) << Frame()->windowTitle().toStdString();
    CTaskFile onDisk;
    ASSERT_TRUE(testsupport::ReadTaskFile(WidePath(plan_), onDisk));
    EXPECT_EQ(testsupport::TaskNames(onDisk.root.get()), std::vector<std::wstring>{L"請求書"});
}

// Two deletions, the second undone: Ctrl+Z would undo the first, Ctrl+Y
// redo the second. A file that does not open (handed over, or a damaged
// file chosen in File > 開く) leaves both histories as they were: Ctrl+Y
// redoes the second deletion, Ctrl+Z undoes it and then the first, and
// Ctrl+Y deletes the first again.
TEST_F(OpenFailureStoryTest, AFailedOpenKeepsTheUndoAndRedoHistory)
{
    TaskPtr file = NewPlan();
    MakeTask(file.get(), L"見積書");
    MakeTask(file.get(), L"請求書");
    MakeTask(file.get(), L"納品書");
    ASSERT_NO_FATAL_FAILURE(StartOn(file));
    CTask* first = Find(L"見積書");
    CTask* second = Find(L"請求書");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const auto key = [this](Qt::Key k) {
        QTest::keyClick(List(), k, Qt::ControlModifier);
        RunLoop(50);
    };
    Click(first);
    QTest::keyClick(List(), Qt::Key_Delete);
    RunLoop(50);
    Click(second);
    QTest::keyClick(List(), Qt::Key_Delete);
    RunLoop(50);
    key(Qt::Key_Z);
    ASSERT_TRUE(Doc()->IsInRecycler(first));
    ASSERT_FALSE(Doc()->IsInRecycler(second));

    struct Case {
        const char* name;
        const Unopenable& file;
        bool chosen; // through File > 開く; else handed over by a second start
    } cases[] = {
        {"handed over", kUnopenable[5], false},
        {"chosen in File > 開く", kUnopenable[3], true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Make(env_.tmp, c.file);
        boxes_.clear();
        if (c.chosen) {
            RunWithChooser(frame::kIdFileOpen, path);
        } else {
            ASSERT_NO_FATAL_FAILURE(HandOver(path));
        }
        ExpectOneBoxNaming(boxes_, path, c.file);
        List()->setFocus();
        key(Qt::Key_Y);
        EXPECT_TRUE(Doc()->IsInRecycler(second)) << "Ctrl+Y did not redo the second deletion";
        key(Qt::Key_Z);
        EXPECT_FALSE(Doc()->IsInRecycler(second)) << "Ctrl+Z did not undo the second deletion";
        key(Qt::Key_Z);
        EXPECT_FALSE(Doc()->IsInRecycler(first)) << "Ctrl+Z did not undo the first deletion";
        key(Qt::Key_Y);
        EXPECT_TRUE(Doc()->IsInRecycler(first)) << "Ctrl+Y did not redo the first deletion";
        EXPECT_EQ(OpenPaths(Doc()), std::vector<std::wstring>{shelltest::W(plan_)});
    }
}

TEST_F(OpenFailureStoryTest, SaveAsPutsTheNewNameOnTheRecentFiles)
{
    ASSERT_NO_FATAL_FAILURE(StartOnPlan());
    // The file chooser is answered with the new name; a box is noted.
    const std::string copy = env_.tmp / "docs/plan copy.xhc5";
    Click(PlanFile());
    RunWithChooser(frame::kIdFileSaveAs, copy);
    EXPECT_EQ(boxes_, std::vector<std::string>{});
    ASSERT_TRUE(testsupport::Exists(copy));
    RecentFileList* recent = Frame()->RecentFiles();
    ASSERT_NE(recent, nullptr);
    ASSERT_FALSE(recent->Entries().empty());
    EXPECT_EQ(recent->Entries().front(), shelltest::W(copy));
    QAction* entry = Frame()->findChild<QAction*>(QStringLiteral("cmd%1").arg(RecentFileList::kFirstCommand));
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->text().contains(QStringLiteral("plan copy"))) << entry->text().toStdString();
}

// ---- the current file after a start on a plan ---------------------------------------

class StartOnPlanWithMoreFilesTest : public PlanStoryTest {};

TEST_F(StartOnPlanWithMoreFilesTest, TheTitleTheSelectionAndThePanesNameThePlan)
{
    // The last session left another plan open; it opens behind the one named
    // on the command line.
    Install();
    TaskPtr other = NewPlan();
    MakeTask(other.get(), L"前回の作業");
    const std::string earlier = env_.tmp / "docs/earlier.xhc5";
    ASSERT_TRUE(WritePlan(earlier, other));
    env_.WriteCurrentSettings({{L"Restore", {L"Count", L"1"}}, {L"Restore", {L"00", shelltest::W(earlier)}}});
    TaskPtr file = NewPlan();
    MakeTask(file.get(), L"見積書");
    plan_ = env_.tmp / "docs/plan.xhc5";
    ASSERT_TRUE(WritePlan(plan_, file));
    ASSERT_NO_FATAL_FAILURE(Launch(plan_));
    ASSERT_EQ(OpenPaths(Doc()), (std::vector<std::wstring>{shelltest::W(plan_), shelltest::W(earlier)}));

    CTask* plan = Doc()->FindFileByPath(shelltest::W(plan_));
    ASSERT_NE(plan, nullptr);
    EXPECT_TRUE(Frame()->windowTitle().startsWith(QStringLiteral("plan.xhc5"))) << Frame()->windowTitle().toStdString();
    EXPECT_EQ(Doc()->current_file, plan);
    EXPECT_EQ(Doc()->selection, std::vector<CTask*>{plan});
    EXPECT_EQ(List()->SelectedItems(), std::vector<int>{List()->FindItem(plan)});
    // The property pane's file page names the plan.
    QDockWidget* pane = Frame()->Pane(FramePane::Property);
    ASSERT_NE(pane, nullptr);
    QStringList names;
    for (auto* name : pane->findChildren<QLineEdit*>(QStringLiteral("edit1196")))
        if (name->isVisibleTo(pane))
            names << name->text();
    EXPECT_EQ(names, QStringList{QStringLiteral("plan.xhc5")});
    // Save acts on the file the title names.
    EXPECT_EQ(Doc()->GetPathName(), shelltest::W(plan_));
    EXPECT_EQ(boxes_, std::vector<std::string>{});
}

} // namespace
