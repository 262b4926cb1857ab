// Keys typed while a long command runs, told through the running program:
// two files are open, "メモ帳" above "予定表", and a row is selected (of
// 予定表, or メモ帳's own when the command closes it). The user starts a
// command and, without waiting for it, types Down, Down, Delete, Up, Up.
// The keys reach the program while the command runs (they are posted when
// the command announces its change, so Qt hands them out all at once after
// it, as it does with the keys a desktop queued meanwhile), or, typed right
// behind the answer to the command's box, come to the box that has just
// closed. Either way they act after the command, in the order typed, on
// the rows the list shows then: the task two rows below the selection goes
// to the bin, and nothing of メモ帳, nor a file's close, comes of them.
// Keys typed before a command that takes the selection away or replaces it
// (a file closed, one opened, one handed over by a second start), of a
// plan of 100,000 tasks too, were meant for rows that are gone or moved:
// they are dropped, and nothing goes to the bin.
#define VORN_INSTANCE_WORKER ""
#include "tests/frame/FrameTestSupport.h"
#include "tests/frame/PlanStorySupport.h"

#include "document/DocChange.h"
#include "document/VornDoc.h"
#include "foundation/text/Cp932.h"
#include "shell/frame/FrameCommands.h"
#include "view/ViewCommands.h"

#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The keys the user types: the task two rows down goes to the bin.
const Qt::Key kKeys[] = {Qt::Key_Down, Qt::Key_Down, Qt::Key_Delete, Qt::Key_Up, Qt::Key_Up};
constexpr size_t kKeyCount = sizeof kKeys / sizeof kKeys[0];

// The commands of the Edit menu that clear below the selected folder.
constexpr int kIdClearChecks = 32912;
constexpr int kIdClearActual = 33047;
constexpr int kIdClearStop = 33048;
constexpr int kIdMoveAll = 32910;

// What the task list made of the keys: the row two below the selection
// where the first Down came (the task the keys are meant for), and the
// selection when Delete came.
class KeysAtTheList : public QObject {
public:
    KeysAtTheList(CVornDoc& doc, CVornListCtrl& list) : doc_(doc), list_(list) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != &list_ || event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Down && key != Qt::Key_Up && key != Qt::Key_Delete)
            return false;
        ++seen;
        if (key == Qt::Key_Down && start == nullptr && list_.FocusedItem() >= 0) {
            start = list_.ItemTask(list_.FocusedItem());
            meant = list_.ItemTask(list_.FocusedItem() + 2);
            meant_file = meant != nullptr ? doc_.GetFileNode(meant) : nullptr;
        }
        if (key == Qt::Key_Delete)
            at_delete = doc_.GetSelectedTask();
        return false;
    }

    int seen = 0;
    CTask* start = nullptr;
    CTask* meant = nullptr;
    CTask* meant_file = nullptr;
    CTask* at_delete = nullptr;

private:
    CVornDoc& doc_;
    CVornListCtrl& list_;
};

// The widget that has the keyboard: the box or dialog shown, else the main
// window's focus.
QWidget* KeyboardWidget(MainFrame& frame)
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal->focusWidget() != nullptr ? modal->focusWidget() : modal;
    return frame.focusWidget() != nullptr ? frame.focusWidget() : &frame;
}

// The window system's clock in the tests: the one QTest stamps its clicks
// with, so that what the tests click comes after what the window system
// stamped before. Each look at it moves it on.
quint64 ServerTimeNow() { return static_cast<quint64>(++QTest::lastMouseTimestamp); }

// A key as the window system hands it out: pressed or released, stamped
// with the time it was typed.
QKeyEvent* StampedKey(QEvent::Type type, Qt::Key key, quint64 typed)
{
    auto* event = new QKeyEvent(type, key, Qt::NoModifier);
    event->setTimestamp(typed);
    return event;
}

// Types the keys from `from` on while the command runs: when it announces
// its change, each key is stamped with the window system's time and posted
// (pressed and released) to the widget that has the keyboard then; `late`
// milliseconds later when the window system is slow to hand them out.
class TypistDuringCommand : public DocChangeListener {
public:
    explicit TypistDuringCommand(MainFrame& frame) : frame_(frame) {}

    void OnDocChange(const DocChange&) override
    {
        if (!armed || typed)
            return;
        typed = true;
        std::vector<QKeyEvent*> events;
        for (size_t i = from; i < kKeyCount; ++i) {
            events.push_back(StampedKey(QEvent::KeyPress, kKeys[i], ServerTimeNow()));
            events.push_back(StampedKey(QEvent::KeyRelease, kKeys[i], ServerTimeNow()));
        }
        const QPointer<QWidget> target = KeyboardWidget(frame_);
        auto deliver = [target, events]() {
            for (QKeyEvent* event : events) {
                if (target.isNull())
                    delete event;
                else
                    QCoreApplication::postEvent(target, event);
            }
        };
        if (late > 0)
            QTimer::singleShot(late, &frame_, deliver);
        else
            deliver();
    }

    bool armed = false;
    bool typed = false;
    size_t from = 0;
    int late = 0;

private:
    MainFrame& frame_;
};

class MainFrameInputTest : public frametest::PlanStoryTest {
public:
    using PlanStoryTest::env_;
    using PlanStoryTest::NamePoint;
    using PlanStoryTest::RunLoop;
    using PlanStoryTest::Doc;
    using PlanStoryTest::Frame;
    using PlanStoryTest::List;
    using PlanStoryTest::Trigger;
    using PlanStoryTest::FileOf;
    using PlanStoryTest::host_;

    // How the command's box or dialog is answered; returns the widget the
    // answer went to, null when `modal` is not the one expected.
    using Answer = std::function<QWidget*(MainFrameInputTest&, QWidget* modal)>;

    // メモ帳 (the program's plan) and 予定表 opened after it, below it.
    void StartOnTwoFiles()
    {
        TaskPtr memo = NewPlan();
        CTask* notes = MakeTask(memo.get(), L"メモ", true);
        MakeTask(notes, L"メモ1");
        MakeTask(notes, L"メモ2");
        StartOn(memo);
        Frame()->SetInputClock(&ServerTimeNow);
        memo_node_ = Doc()->FindFileByPath(WidePath(plan_));
        ASSERT_NE(memo_node_, nullptr);

        TaskPtr plan = NewPlan();
        CTask* work = MakeTask(plan.get(), L"作業", true);
        // Not in the order of their names; all planned, the first two with
        // actual, stop and check dates, the other two not yet finished.
        for (const wchar_t* name : {L"c作業", L"a作業", L"b作業", L"d作業"}) {
            CTask* task = MakeTask(work, name);
            task->begin = DateValue::FromDate(2024, 5, 6);
            task->end = DateValue::FromDate(2024, 5, 10);
            if (work->children.size() > 2)
                continue;
            task->begin_act = DateValue::FromDate(2024, 5, 6);
            task->end_act = DateValue::FromDate(2024, 5, 9);
            task->stop = DateValue::FromDate(2024, 5, 8);
            task->check = DateValue::FromDate(2024, 5, 7);
        }
        const std::string path = env_.tmp / "docs/予定表.xhc5";
        ASSERT_TRUE(WritePlan(path, plan));
        ASSERT_TRUE(Frame()->OpenDocumentFile(WidePath(path)));
        RunLoop(50);
        plan_node_ = Doc()->FindFileByPath(WidePath(path));
        ASSERT_NE(plan_node_, nullptr);
        work_ = FindBelow(plan_node_, L"作業");
        ASSERT_NE(work_, nullptr);
        ASSERT_LT(List()->FindItem(memo_node_), List()->FindItem(plan_node_))
            << "メモ帳's rows stand above 予定表's";
        ASSERT_EQ(List()->FindItem(plan_node_) - 1, List()->FindItem(FindBelow(memo_node_, L"メモ2")))
            << "the row above 予定表's is a task of メモ帳";
        List()->setFocus();
    }

    // A plan of `folders` open folders of 1,000 tasks each; its path.
    std::string WriteBigFile(const std::string& name, int folders)
    {
        TaskPtr file = NewPlan();
        for (int f = 0; f < folders; ++f) {
            CTask* folder = MakeTask(file.get(), L"束" + std::to_wstring(f), true);
            for (int t = 0; t < 1000; ++t)
                MakeTask(folder, L"大" + std::to_wstring(f) + L"-" + std::to_wstring(t));
        }
        const std::string path = env_.tmp / ("docs/" + name);
        EXPECT_TRUE(WritePlan(path, file));
        return path;
    }
    // The file of 100,000 tasks opened below the other two, its row
    // selected.
    void OpenBigFile()
    {
        const std::string path = WriteBigFile("big.xhc5", 100);
        ASSERT_TRUE(Frame()->OpenDocumentFile(WidePath(path)));
        RunLoop(50);
        big_node_ = FileOf(path);
        ASSERT_NE(big_node_, nullptr);
        ASSERT_NO_FATAL_FAILURE(ClickRow(big_node_));
    }

    // A plan file of one open folder holding the tasks; its path.
    std::string WriteFile(const std::string& name, const std::wstring& folder, const std::vector<std::wstring>& tasks)
    {
        TaskPtr file = NewPlan();
        CTask* parent = MakeTask(file.get(), folder, true);
        for (const std::wstring& task : tasks)
            MakeTask(parent, task);
        const std::string path = env_.tmp / ("docs/" + name);
        EXPECT_TRUE(WritePlan(path, file));
        return path;
    }

    void ClickRow(CTask* task)
    {
        ASSERT_GE(List()->FindItem(task), 0) << Utf8FromWide(task->name);
        QTest::mouseClick(List()->viewport(), Qt::LeftButton, Qt::NoModifier, NamePoint(task));
        RunLoop(30);
        ASSERT_EQ(Doc()->GetSelectedTask(), task);
        List()->setFocus();
    }

    size_t FilesOpen() const
    {
        size_t files = 0;
        for (const TaskPtr& node : Doc()->root->children)
            if (node->type != L"recycler")
                ++files;
        return files;
    }
    size_t InTheBin() const
    {
        const CTask* bin = Doc()->GetRecycler();
        return bin != nullptr ? bin->children.size() : 0;
    }

    // Starts the command with `start`, answers its box or dialog with
    // `answer`, and types the keys: the first `behind` right behind the
    // answer, to the widget the answer went to, the others while the
    // command runs. Any other box or dialog is noted in unexpected_ and
    // closed (a file's close question so keeps the file open).
    // The keys come `late` milliseconds after they were typed.
    void TypeDuringCommand(const std::function<void()>& start, const Answer& answer, size_t behind,
                           KeysAtTheList& keys, int late = 0)
    {
        TypistDuringCommand typist(*Frame());
        typist.from = behind;
        typist.late = late;
        const ScopedDocChangeSubscription subscription(&typist);
        List()->installEventFilter(&keys);
        watchdog_.stop();
        bool answered = !answer;
        QTimer user;
        user.setInterval(15);
        QObject::connect(&user, &QTimer::timeout, [&]() {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr || modal == answered_)
                return;
            if (!answered) {
                if (QWidget* to = answer(*this, modal)) {
                    answered = true;
                    answered_ = modal;
                    for (size_t i = 0; i < behind; ++i)
                        QTest::keyClick(to, kKeys[i]);
                }
                return;
            }
            const auto* box = qobject_cast<QMessageBox*>(modal);
            unexpected_.push_back((box != nullptr ? box->text() : modal->windowTitle()).toStdString());
            modal->close();
        });
        user.start();
        typist.armed = true;
        start();
        RunLoop(300);
        user.stop();
        watchdog_.start();
        List()->removeEventFilter(&keys);
        EXPECT_TRUE(answered) << "the command's box or dialog never came";
        EXPECT_TRUE(typist.typed) << "the command announced no change";
    }

    static QWidget* AnswerYes(MainFrameInputTest&, QWidget* modal)
    {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (box == nullptr)
            return nullptr;
        QWidget* to = box->focusWidget() != nullptr ? box->focusWidget() : box;
        QTest::keyClick(to, Qt::Key_Y);
        return to;
    }
    // 一括移動: three days, then Enter (実行).
    static QWidget* AnswerMoveAll(MainFrameInputTest&, QWidget* modal)
    {
        auto* days = modal->findChild<QSpinBox*>();
        if (modal->objectName() != QStringLiteral("DlgMoveAll") || days == nullptr)
            return nullptr;
        days->setValue(3);
        days->setFocus();
        QTest::keyClick(days, Qt::Key_Return);
        return days;
    }

    CTask* work_ = nullptr;
    CTask* plan_node_ = nullptr;
    CTask* memo_node_ = nullptr;
    CTask* big_node_ = nullptr;
    // The path a file chooser is answered with.
    std::string chosen_;
    QPointer<QWidget> answered_;
    QPointer<QFileDialog> accepting_;
    std::vector<std::string> unexpected_;
};

struct Case {
    const char* id;
    const char* name;
    // Selects the rows before the command: the row to click (null: it
    // selected them itself).
    std::function<CTask*(MainFrameInputTest&)> selected;
    // What the story needs before the command (may be null).
    std::function<void(MainFrameInputTest&)> prepare;
    // Starts the command.
    std::function<void(MainFrameInputTest&)> start;
    MainFrameInputTest::Answer answer;
    // Keys typed right behind the answer (they come to the closed box).
    size_t behind;
    // Files open after the command, from the two before it.
    size_t files;
};

CTask* PlanRow(MainFrameInputTest& t) { return t.plan_node_; }
CTask* WorkFolder(MainFrameInputTest& t) { return t.work_; }
// The folder's tasks, c作業 clicked and d作業 Shift+clicked.
CTask* WorkTasks(MainFrameInputTest& t)
{
    const CTask* last = t.work_->children.back().get();
    QTest::mouseClick(t.List()->viewport(), Qt::LeftButton, Qt::ShiftModifier, t.NamePoint(last));
    t.RunLoop(30);
    return nullptr;
}

std::function<void(MainFrameInputTest&)> Command(int id)
{
    return [id](MainFrameInputTest& t) { EXPECT_TRUE(t.Trigger(id)) << "command " << id; };
}

// A file chooser answered with the path the story prepared.
QWidget* AnswerChooser(MainFrameInputTest& t, QWidget* modal)
{
    auto* chooser = qobject_cast<QFileDialog*>(modal);
    if (chooser == nullptr || !frametest::AnswerFileChooser(chooser, QString::fromStdString(t.chosen_), t.accepting_))
        return nullptr;
    return chooser;
}

const Case kCases[] = {
    {"ClearActual", "実績をクリア", PlanRow, nullptr, Command(kIdClearActual), &MainFrameInputTest::AnswerYes, 0, 2},
    {"ClearActualKeysBehindYes", "実績をクリア, keys right behind はい", PlanRow, nullptr, Command(kIdClearActual),
     &MainFrameInputTest::AnswerYes, 2, 2},
    {"ClearChecks", "確認マークをクリア", PlanRow, nullptr, Command(kIdClearChecks), &MainFrameInputTest::AnswerYes, 0,
     2},
    {"ClearStopKeyBehindYes", "中止日をクリア, a key right behind はい", PlanRow, nullptr, Command(kIdClearStop),
     &MainFrameInputTest::AnswerYes, 1, 2},
    {"SortByName", "並べ替え (N)", WorkFolder, nullptr,
     [](MainFrameInputTest& t) { QTest::keyClick(t.List(), Qt::Key_N); }, nullptr, 0, 2},
    {"Reverse", "逆順", WorkTasks, nullptr, Command(viewcmd::kReverse), nullptr, 0, 2},
    {"MoveAll", "一括移動", WorkFolder, nullptr, Command(kIdMoveAll), &MainFrameInputTest::AnswerMoveAll, 0, 2},
    {"CsvImport", "テキスト形式(CSV) 読み込み", WorkFolder,
     [](MainFrameInputTest& t) {
         t.chosen_ = t.env_.tmp / "docs/in.csv";
         testsupport::WriteFile(t.chosen_, Cp932FromWide(L"名称\n取込1\n取込2\n"));
     },
     Command(frame::kIdCsvImport), AnswerChooser, 0, 2},
    {"Save", "上書き保存", PlanRow,
     [](MainFrameInputTest& t) {
         // A change to save.
         CTask* task = t.work_->children.front().get();
         t.Doc()->NoteTaskChange(task);
         task->name += L"!";
         task->dirty = true;
         t.Doc()->CommitTaskChange();
         AnnounceTasksChanged();
     },
     Command(frame::kIdFileSave), nullptr, 0, 2},
};

class KeysDuringCommandTest : public MainFrameInputTest, public ::testing::WithParamInterface<Case> {};

} // namespace

TEST_P(KeysDuringCommandTest, TheyActAfterItInTheirOrderOnTheRowsShown)
{
    const Case& c = GetParam();
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(StartOnTwoFiles());
    // A case that selects more than one row clicks the first task first.
    ASSERT_NO_FATAL_FAILURE(ClickRow(work_->children.front().get()));
    if (CTask* row = c.selected(*this)) {
        ASSERT_NO_FATAL_FAILURE(ClickRow(row));
    }
    if (c.prepare)
        c.prepare(*this);
    const size_t binBefore = InTheBin();
    KeysAtTheList keys(*Doc(), *List());
    TypeDuringCommand([&]() { c.start(*this); }, c.answer, c.behind, keys);

    EXPECT_TRUE(unexpected_.empty()) << "shown: " << unexpected_.front();
    EXPECT_EQ(FilesOpen(), c.files) << "files open";
    EXPECT_EQ(keys.seen, static_cast<int>(kKeyCount)) << "keys were lost";
    ASSERT_NE(keys.meant, nullptr);
    EXPECT_EQ(keys.meant_file, Doc()->GetFileNode(keys.start)) << "the keys left the selected file";
    EXPECT_EQ(keys.at_delete, keys.meant) << "Delete came to another row than the two Downs lead to";
    EXPECT_TRUE(Doc()->IsInRecycler(keys.meant)) << Utf8FromWide(keys.meant->name) << " is not in the bin";
    EXPECT_EQ(InTheBin(), binBefore + 1) << "another task went to the bin as well";
}

INSTANTIATE_TEST_SUITE_P(Commands, KeysDuringCommandTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.id); });

namespace {

// A command that takes the selection away or replaces it.
struct DropCase {
    const char* id;
    const char* name;
    // Opens what the story needs and selects the row the command starts
    // from; returns the file the command leaves selected.
    std::function<CTask*(MainFrameInputTest&)> prepare;
    std::function<void(MainFrameInputTest&)> start;
    MainFrameInputTest::Answer answer;
    size_t behind;
    size_t files;
    // The keys reach the program this many milliseconds after they were
    // typed (a busy or distant X server); with a delay, keys typed after
    // the command's end act on the rows it chose.
    int late = 0;
};

// The big file's row selected; the close leaves the file after it selected.
CTask* BigFileRow(MainFrameInputTest& t)
{
    t.OpenBigFile();
    return t.Doc()->GetNextFile(t.big_node_);
}
// The same with a change of the big file, so that the close asks first.
CTask* ChangedBigFileRow(MainFrameInputTest& t)
{
    CTask* next = BigFileRow(t);
    CTask* task = t.big_node_->children.front()->children.front().get();
    t.Doc()->NoteTaskChange(task);
    task->name += L"!";
    task->dirty = true;
    t.Doc()->CommitTaskChange();
    AnnounceTasksChanged();
    t.RunLoop(30);
    return next;
}
// 予定表's row selected; the file the command brings in is selected then,
// found by the path the story chose.
CTask* ChosenFile(MainFrameInputTest& t) { return t.FileOf(t.chosen_); }

QWidget* AnswerNo(MainFrameInputTest&, QWidget* modal)
{
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (box == nullptr)
        return nullptr;
    QWidget* to = box->focusWidget() != nullptr ? box->focusWidget() : box;
    QTest::keyClick(to, Qt::Key_N);
    return to;
}

// A small file to open, 予定表's row selected.
CTask* SmallFileToOpen(MainFrameInputTest& t)
{
    t.chosen_ = t.WriteFile("third.xhc5", L"新規", {L"新規1", L"新規2"});
    t.ClickRow(t.plan_node_);
    return nullptr;
}

const DropCase kDropCases[] = {
    {"CloseBigFile", "Ctrl+W on a file of 100,000 tasks", BigFileRow,
     [](MainFrameInputTest& t) { QTest::keyClick(t.List(), Qt::Key_W, Qt::ControlModifier); }, nullptr, 0, 2},
    {"CloseChangedBigFileKeysBehindNo", "Ctrl+W on a changed file of 100,000 tasks, keys right behind いいえ",
     ChangedBigFileRow, [](MainFrameInputTest& t) { QTest::keyClick(t.List(), Qt::Key_W, Qt::ControlModifier); },
     AnswerNo, 2, 2},
    {"CloseOtherFile", "閉じる (メモ帳)",
     [](MainFrameInputTest& t) {
         t.ClickRow(t.memo_node_);
         return t.Doc()->GetNextFile(t.memo_node_);
     },
     Command(frame::kIdFileClose), nullptr, 0, 1},
    {"OpenBigFile", "開く, a file of 100,000 tasks",
     [](MainFrameInputTest& t) {
         t.chosen_ = t.WriteBigFile("big.xhc5", 100);
         t.ClickRow(t.plan_node_);
         return static_cast<CTask*>(nullptr);
     },
     Command(frame::kIdFileOpen), AnswerChooser, 0, 3},
    {"Open", "開く", SmallFileToOpen, Command(frame::kIdFileOpen), AnswerChooser, 0, 3},
    {"HandOffBigFile", "a second start hands over a file of 100,000 tasks",
     [](MainFrameInputTest& t) {
         t.chosen_ = t.WriteBigFile("big.xhc5", 100);
         t.ClickRow(t.plan_node_);
         return static_cast<CTask*>(nullptr);
     },
     [](MainFrameInputTest& t) { t.host_->OnWakeUp({WidePath(t.chosen_)}); }, nullptr, 0, 3},
    {"LateCloseOtherFile", "閉じる (メモ帳), keys handed out late",
     [](MainFrameInputTest& t) {
         t.ClickRow(t.memo_node_);
         return t.Doc()->GetNextFile(t.memo_node_);
     },
     Command(frame::kIdFileClose), nullptr, 0, 1, 250},
    {"LateOpen", "開く, keys handed out late", SmallFileToOpen, Command(frame::kIdFileOpen), AnswerChooser, 0, 3,
     250},
    {"LateHandOff", "a second start hands over a file, keys handed out late", SmallFileToOpen,
     [](MainFrameInputTest& t) { t.host_->OnWakeUp({WidePath(t.chosen_)}); }, nullptr, 0, 3, 250},
};

// A failure names the case.
void PrintTo(const DropCase& c, std::ostream* out) { *out << c.id; }

class KeysBeforeCloseOrOpenTest : public MainFrameInputTest, public ::testing::WithParamInterface<DropCase> {};

} // namespace

// Keys typed during the command are dropped by the time they were typed,
// also when the window system hands them out after the command has ended;
// the keys typed after the end act, on the rows the program chose.
TEST_P(KeysBeforeCloseOrOpenTest, AreDroppedAndTheRowsTheProgramChoseStay)
{
    const DropCase& c = GetParam();
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(StartOnTwoFiles());
    CTask* expected = c.prepare(*this);
    ASSERT_FALSE(HasFatalFailure());
    const size_t binBefore = InTheBin();
    KeysAtTheList keys(*Doc(), *List());
    TypeDuringCommand([&]() { c.start(*this); }, c.answer, c.behind, keys, c.late);

    EXPECT_TRUE(unexpected_.empty()) << "shown: " << unexpected_.front();
    EXPECT_EQ(FilesOpen(), c.files) << "files open";
    EXPECT_EQ(keys.seen, 0) << "keys typed before the end of the command reached the list";
    EXPECT_EQ(InTheBin(), binBefore) << "a task went to the bin";
    if (expected == nullptr)
        expected = ChosenFile(*this);
    ASSERT_NE(expected, nullptr);
    CTask* selected = Doc()->GetSelectedTask();
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(Doc()->GetFileNode(selected), expected) << "the selection left the file the command chose";
    if (c.late == 0)
        return;

    ASSERT_EQ(selected, expected) << "the command selected another row";
    // Down, Down, Delete typed now: the task two rows below the file's row
    // goes to the bin.
    const int row = List()->FindItem(expected);
    ASSERT_GE(row, 0);
    CTask* meant = List()->ItemTask(row + 2);
    ASSERT_NE(meant, nullptr);
    QWidget* target = KeyboardWidget(*Frame());
    ASSERT_EQ(target, List()) << "the list has not the keyboard";
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Delete}) {
        QCoreApplication::postEvent(target, StampedKey(QEvent::KeyPress, key, ServerTimeNow()));
        QCoreApplication::postEvent(target, StampedKey(QEvent::KeyRelease, key, ServerTimeNow()));
    }
    RunLoop(100);
    EXPECT_TRUE(Doc()->IsInRecycler(meant)) << Utf8FromWide(meant->name) << " is not in the bin";
    EXPECT_EQ(InTheBin(), binBefore + 1) << "another task went to the bin as well";
}

INSTANTIATE_TEST_SUITE_P(Commands, KeysBeforeCloseOrOpenTest, ::testing::ValuesIn(kDropCases),
                         [](const ::testing::TestParamInfo<DropCase>& info) { return std::string(info.param.id); });

// A file a second start hands over opens, and its end drops what was typed
// ahead without running the event loop: a timer due before the hand-off
// runs after it, in the event loop's turn.
TEST_F(MainFrameInputTest, DroppingTheKeysTypedAheadRunsNoEventLoop)
{
    ASSERT_NO_FATAL_FAILURE(StartOnTwoFiles());
    chosen_ = WriteFile("third.xhc5", L"新規", {L"新規1", L"新規2"});
    ASSERT_NO_FATAL_FAILURE(ClickRow(plan_node_));
    bool ran = false;
    QTimer::singleShot(0, Frame(), [&ran]() { ran = true; });
    host_->OnWakeUp({WidePath(chosen_)});
    EXPECT_FALSE(ran) << "the timer ran inside the hand-off";
    ASSERT_NE(ChosenFile(*this), nullptr);
    EXPECT_EQ(Doc()->GetSelectedTask(), ChosenFile(*this));
    RunLoop(30);
    EXPECT_TRUE(ran);
}

namespace {

// The names of the folder's tasks in their order.
std::string ChildNames(const CTask* folder)
{
    std::string names;
    for (const TaskPtr& child : folder->children)
        names += (names.empty() ? "" : " ") + Utf8FromWide(child->name);
    return names;
}

} // namespace

// Two commands the windows queued (a pane's, the list's) run in the order
// they were queued: the folder sorted by name and then by date ends in the
// order of the dates.
TEST_F(MainFrameInputTest, QueuedCommandsRunOldestFirst)
{
    ASSERT_NO_FATAL_FAILURE(StartOnTwoFiles());
    // The dates run against the names: d作業 first, a作業 last.
    int day = 1;
    for (const wchar_t* name : {L"d作業", L"c作業", L"b作業", L"a作業"}) {
        CTask* task = FindBelow(work_, name);
        ASSERT_NE(task, nullptr);
        task->begin = DateValue::FromDate(2024, 5, day);
        task->end = DateValue::FromDate(2024, 5, day + 1);
        ++day;
    }
    AnnounceTasksChanged();
    ASSERT_NO_FATAL_FAILURE(ClickRow(work_));
    ASSERT_EQ(ChildNames(work_), "c作業 a作業 b作業 d作業");

    Frame()->QueueCommand(viewcmd::kSortName);
    Frame()->QueueCommand(viewcmd::kSortDate);
    RunLoop(50);
    EXPECT_EQ(ChildNames(work_), "d作業 c作業 b作業 a作業") << "the sort by name ran last";
}

// A key typed right behind a box's answer, which reached the box that had
// closed, is held for the main window; a command a window queued before it
// runs first. The list's folder is sorted by name before the held Down
// moves the selection, so Down comes to a作業, the first task in the
// order of the names, and the next Down to b作業.
TEST_F(MainFrameInputTest, QueuedCommandsRunBeforeHeldKeys)
{
    ASSERT_NO_FATAL_FAILURE(StartOnTwoFiles());
    ASSERT_NO_FATAL_FAILURE(ClickRow(work_));
    ASSERT_EQ(ChildNames(work_), "c作業 a作業 b作業 d作業");
    // A box answered a moment ago: shown, then hidden again.
    auto* box = new QMessageBox(QMessageBox::Question, QStringLiteral("Vorn.5"), QStringLiteral("よろしいですか?"),
                                QMessageBox::Yes | QMessageBox::No, Frame());
    box->setAttribute(Qt::WA_DeleteOnClose, false);
    box->show();
    RunLoop(30);
    box->hide();
    List()->setFocus();
    RunLoop(30);
    ASSERT_EQ(KeyboardWidget(*Frame()), List());

    // The command queued, then, before the event loop turns, a key for the
    // closed box and one for the list.
    Frame()->QueueCommand(viewcmd::kSortName);
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(ChildNames(work_), "c作業 a作業 b作業 d作業") << "the queued command ran before its turn";
    EXPECT_EQ(Doc()->GetSelectedTask(), work_) << "the key for the closed box acted before its turn";
    QTest::keyClick(List(), Qt::Key_Down);
    RunLoop(30);
    EXPECT_EQ(ChildNames(work_), "a作業 b作業 c作業 d作業");
    ASSERT_NE(Doc()->GetSelectedTask(), nullptr);
    EXPECT_EQ(Utf8FromWide(Doc()->GetSelectedTask()->name), "b作業") << "the held key ran before the queued command";
    delete box;
}
