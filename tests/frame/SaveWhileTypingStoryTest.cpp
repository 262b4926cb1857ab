// A save in the middle of typing in the property pane's name or memo box
// (or a progress value's box) of the running program: Ctrl+S pressed while
// a burst of keys is still under way (the focus stays in the box) saves
// what was typed so far, and the keys typed after it go where the caret
// was and are a change of their own: the title gets its "*" again and a
// second save writes them. Ctrl+Z after them takes them back (after their
// burst ended, them alone), the file reading as saved exactly when the task
// holds what the file holds. The date pages' boxes and date fields, which
// apply what was typed on Enter or on leaving them, keep it across the save
// likewise, unless the save brought another program's change of that value,
// which they then show.
#define VORN_INSTANCE_WORKER ""
#include "tests/frame/PlanStorySupport.h"

#include "document/VornDoc.h"
#include "foundation/app/VornApp.h"
#include "model/TaskFile.h"
#include "panes/DatePageRules.h"
#include "panes/DeferredTaskCommit.h"
#include "panes/PropPage.h"
#include "panes/Property.h"
#include "panes/PropertyTabs.h"
#include "shell/frame/MainFrame.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QLineEdit>

#include <functional>

namespace {

class SaveWhileTypingStoryTest : public frametest::PlanStoryTest {
protected:
    struct Field {
        const char* object_name;
        std::wstring CTask::*member;
    };
    static constexpr Field kName{"name1002", &CTask::name};
    static constexpr Field kMemo{"comment1015", &CTask::comment};

    // The plan with the task "Report" (memo "memo"), started and the task's
    // row clicked; the task.
    CTask* StartOnReport()
    {
        TaskPtr plan = NewPlan();
        MakeTask(plan.get(), L"Report")->comment = L"memo";
        StartOn(plan);
        CTask* task = Find(L"Report");
        EXPECT_NE(task, nullptr);
        if (task != nullptr)
            Click(task);
        return task;
    }

    // Into the box as the user goes there, the caret at the end.
    QTextEdit* EnterBox(const Field& field)
    {
        QTextEdit* box = PaneEdit(frame::FramePane::Property, field.object_name);
        EXPECT_NE(box, nullptr);
        if (box == nullptr)
            return nullptr;
        QTest::mouseClick(box->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(4, 6));
        RunLoop(20);
        EXPECT_TRUE(box->hasFocus());
        QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier);
        return box;
    }

    // The box's text of the plan's one task in the file on disk
    // ("<unread>" when the file does not read).
    std::wstring OnDisk(const Field& field)
    {
        CTaskFile file;
        if (!testsupport::ReadTaskFile(WidePath(plan_), file) || !file.root)
            return L"<unread>";
        return file.root->children.empty() ? L"<none>" : file.root->children.front().get()->*field.member;
    }

    bool Marked() const { return Frame()->windowTitle().contains(QStringLiteral(" *")); }
    bool Modified(const CTask* task) const
    {
        const OpenFileInfo& record = Doc()->GetFileInfo(task);
        return record.changes != record.saved_changes;
    }
    // The document and the title agree on whether the file is saved, and
    // it reads as saved exactly when the task holds what the file holds.
    void ExpectSavedStateMatchesDisk(const CTask* task, const Field& field)
    {
        const bool differs = task->*field.member != OnDisk(field);
        EXPECT_EQ(Modified(task), differs) << Utf8FromWide(task->*field.member) << " / " << Utf8FromWide(OnDisk(field));
        EXPECT_EQ(Doc()->IsModified(), differs);
        EXPECT_EQ(Marked(), differs) << Frame()->windowTitle().toStdString();
    }

    // The plan with the task "Report" as `make` leaves it, started with the
    // property pane's date pages among its tabs, the task's row clicked and
    // the page of `page_bit` shown; `field` is its control of that name, the
    // focus in it as the user goes there (a click; Tab into a calendar,
    // since a click on a day picks it).
    void OpenField(const std::function<void(CTask&)>& make, int page_bit, const char* object_name, CTask*& task,
                   QWidget*& field)
    {
        boxes_.clear();
        TaskPtr plan = NewPlan();
        make(*MakeTask(plan.get(), L"Report"));
        plan->EnsureIdentity(); // another program knows the task by its id
        ASSERT_NO_FATAL_FAILURE(StartOnWithDatePages(plan));
        task = Find(L"Report");
        ASSERT_NE(task, nullptr);
        Click(task);
        QWidget* page = ShowPropertyPage(page_bit);
        ASSERT_NE(page, nullptr);
        field = page->findChild<QWidget*>(QString::fromLatin1(object_name));
        ASSERT_NE(field, nullptr);
        ASSERT_TRUE(field->isVisible() && field->isEnabled());
        if (qobject_cast<QCalendarWidget*>(field) != nullptr)
            field->setFocus(Qt::TabFocusReason);
        else if (qobject_cast<QDateEdit*>(field) != nullptr)
            QTest::mouseClick(field->findChild<QLineEdit*>(), Qt::LeftButton); // its text, not its arrow
        else
            QTest::mouseClick(field, Qt::LeftButton);
        RunLoop(20);
        ASSERT_TRUE(field->hasFocus());
    }

    // The other program changes the plan's one task on disk and saves it,
    // its change a minute newer than anything of the window's.
    void ChangeOnDisk(const std::function<void(CTask&)>& change)
    {
        const std::wstring path = WidePath(plan_);
        VornApp::FileHandle handle = VornApp::CreateFileRetry(VornApp::kOpenExisting, VornApp::kFileAttributeNormal,
                                                              path, VornApp::kGenericRead | VornApp::kGenericWrite, false);
        ASSERT_TRUE(handle);
        CTaskFile theirs;
        ASSERT_TRUE(theirs.Load(path.c_str(), handle));
        ASSERT_TRUE(theirs.root && !theirs.root->children.empty());
        CTask& task = *theirs.root->children.front();
        change(task);
        task.Touch();
        task.mt = task.mt + 60 / 86400.0;
        ASSERT_TRUE(theirs.Save(handle, false, path.c_str()));
    }

    // The plan's one task as the file on disk holds it.
    void ReadDiskTask(CTaskFile& file, const CTask*& task)
    {
        ASSERT_TRUE(testsupport::ReadTaskFile(WidePath(plan_), file));
        ASSERT_TRUE(file.root && !file.root->children.empty());
        task = file.root->children.front().get();
    }

    // Ctrl+S in `keys` once the typing is applied: the task (`task` of the
    // list) is saved, nothing reads as changed, no box was shown, and `disk`
    // is the task as the file now holds it.
    void SaveAndReadBack(QWidget* keys, const CTask* task, CTaskFile& file, const CTask*& disk)
    {
        QTest::keyClick(keys, Qt::Key_S, Qt::ControlModifier);
        RunLoop(50);
        ASSERT_NO_FATAL_FAILURE(ReadDiskTask(file, disk));
        EXPECT_FALSE(Modified(task));
        EXPECT_FALSE(Marked()) << Frame()->windowTitle().toStdString();
        EXPECT_TRUE(boxes_.empty()) << boxes_.front();
    }

    void LateKeysStory(const Field& field);
    void UndoStory(const Field& field, bool pause);
    void ValueStory(const char* object_name, double CTask::*member);
    void MovedCaretStory(const Field& field);
    void LengthStory(int page_bit, const char* object_name);
    void ReminderStory(int page_bit, const char* object_name, bool merged);
    void DateStory(int page_bit, const char* object_name, DateValue CTask::*member, bool merged);
};

} // namespace

void SaveWhileTypingStoryTest::LateKeysStory(const Field& field)
{
    CTask* task = StartOnReport();
    ASSERT_NE(task, nullptr);
    const std::wstring start = task->*field.member;
    QTextEdit* box = EnterBox(field);
    ASSERT_NE(box, nullptr);

    // Ctrl+S in the middle of the burst: what was typed is saved.
    QTest::keyClicks(box, QStringLiteral("abc"));
    QTest::keyClick(box, Qt::Key_S, Qt::ControlModifier);
    RunLoop(50);
    EXPECT_EQ(OnDisk(field), start + L"abc");
    EXPECT_FALSE(Modified(task));
    EXPECT_FALSE(Marked()) << Frame()->windowTitle().toStdString();
    ASSERT_TRUE(box->hasFocus()) << "the focus stays in the box";

    // The keys after the save, where the caret was, then the pause that
    // ends their burst: a change the file does not hold yet.
    QTest::keyClicks(box, QStringLiteral("def"));
    RunLoop(DeferredTaskCommit::kQuietMs + 200);
    EXPECT_EQ(box->toPlainText().toStdWString(), start + L"abcdef");
    EXPECT_EQ(task->*field.member, start + L"abcdef");
    EXPECT_TRUE(Modified(task)) << "the late keys are counted";
    ExpectSavedStateMatchesDisk(task, field);

    // A second save writes them.
    QTest::keyClick(box, Qt::Key_S, Qt::ControlModifier);
    RunLoop(50);
    EXPECT_EQ(OnDisk(field), start + L"abcdef");
    ExpectSavedStateMatchesDisk(task, field);
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

void SaveWhileTypingStoryTest::UndoStory(const Field& field, bool pause)
{
    CTask* task = StartOnReport();
    ASSERT_NE(task, nullptr);
    const std::wstring start = task->*field.member;
    QTextEdit* box = EnterBox(field);
    ASSERT_NE(box, nullptr);
    QTest::keyClicks(box, QStringLiteral("abc"));
    QTest::keyClick(box, Qt::Key_S, Qt::ControlModifier);
    RunLoop(50);
    ASSERT_EQ(OnDisk(field), start + L"abc");
    QTest::keyClicks(box, QStringLiteral("def"));
    if (pause)
        RunLoop(DeferredTaskCommit::kQuietMs + 200);

    // Ctrl+Z: the late keys go, and the file reads as saved exactly when
    // the task holds what the file holds.
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    RunLoop(DeferredTaskCommit::kQuietMs + 200);
    EXPECT_EQ((task->*field.member).find(L"def"), std::wstring::npos) << Utf8FromWide(task->*field.member);
    EXPECT_EQ(box->toPlainText().toStdWString(), task->*field.member);
    ExpectSavedStateMatchesDisk(task, field);
    if (pause) {
        // The ended burst was a step of its own: the text the file holds
        // stays, and the file reads as saved.
        EXPECT_EQ(task->*field.member, start + L"abc");
        // Once more: the typing before the save goes too, and the file
        // reads as changed, since it holds that typing.
        QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
        RunLoop(50);
        EXPECT_EQ(task->*field.member, start);
        ExpectSavedStateMatchesDisk(task, field);
    }
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

// The caret moved back over what was typed, with no key that changes the
// text, then Ctrl+S: the keys after the save go where the caret stands.
void SaveWhileTypingStoryTest::MovedCaretStory(const Field& field)
{
    CTask* task = StartOnReport();
    ASSERT_NE(task, nullptr);
    const std::wstring start = task->*field.member;
    QTextEdit* box = EnterBox(field);
    ASSERT_NE(box, nullptr);
    QTest::keyClicks(box, QStringLiteral("abc"));
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(box, Qt::Key_Left);
    QTest::keyClick(box, Qt::Key_S, Qt::ControlModifier);
    RunLoop(50);
    EXPECT_EQ(OnDisk(field), start + L"abc");
    ASSERT_TRUE(box->hasFocus()) << "the focus stays in the box";
    EXPECT_EQ(box->textCursor().position(), static_cast<int>(start.size()));

    QTest::keyClicks(box, QStringLiteral("X"));
    RunLoop(DeferredTaskCommit::kQuietMs + 200);
    EXPECT_EQ(box->toPlainText().toStdWString(), start + L"Xabc");
    EXPECT_EQ(task->*field.member, start + L"Xabc");
    ExpectSavedStateMatchesDisk(task, field);
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

// A value of a task with progress values typed as "1.5", Ctrl+S pressed
// after "1.": the box keeps "1." (the value it stands for is the task's),
// so the "5" after the save makes 1.5, not 15.
void SaveWhileTypingStoryTest::ValueStory(const char* object_name, double CTask::*member)
{
    TaskPtr plan = NewPlan();
    MakeTask(plan.get(), L"Report")->p = true;
    StartOn(plan);
    CTask* task = Find(L"Report");
    ASSERT_NE(task, nullptr);
    Click(task);
    QWidget* pane = Frame()->Pane(frame::FramePane::Property);
    ASSERT_NE(pane, nullptr);
    auto* box = pane->findChild<QLineEdit*>(QString::fromLatin1(object_name));
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->isVisibleTo(pane));
    QTest::mouseClick(box, Qt::LeftButton);
    RunLoop(20);
    ASSERT_TRUE(box->hasFocus());
    box->selectAll();

    QTest::keyClicks(box, QStringLiteral("1."));
    QTest::keyClick(box, Qt::Key_S, Qt::ControlModifier);
    RunLoop(50);
    ASSERT_TRUE(box->hasFocus()) << "the focus stays in the box";
    EXPECT_EQ(box->text(), QStringLiteral("1."));
    EXPECT_EQ(box->cursorPosition(), 2);
    EXPECT_FALSE(Marked()) << Frame()->windowTitle().toStdString();

    QTest::keyClicks(box, QStringLiteral("5"));
    RunLoop(DeferredTaskCommit::kQuietMs + 200);
    EXPECT_EQ(box->text(), QStringLiteral("1.5"));
    EXPECT_EQ(task->*member, 1.5);
    EXPECT_TRUE(Modified(task)) << "the late key is counted";
    EXPECT_TRUE(Marked()) << Frame()->windowTitle().toStdString();

    QTest::keyClick(box, Qt::Key_S, Qt::ControlModifier);
    RunLoop(50);
    CTaskFile file;
    ASSERT_TRUE(testsupport::ReadTaskFile(WidePath(plan_), file));
    ASSERT_TRUE(file.root && !file.root->children.empty());
    EXPECT_EQ(file.root->children.front().get()->*member, 1.5);
    EXPECT_FALSE(Modified(task));
    EXPECT_FALSE(Marked()) << Frame()->windowTitle().toStdString();
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

// The length of a task typed as "1.5" on a date page, Ctrl+S pressed after
// "1.": the box keeps "1.", so the "5" after the save makes 1.5, not 15.
void SaveWhileTypingStoryTest::LengthStory(int page_bit, const char* object_name)
{
    CTask* task = nullptr;
    QWidget* field = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenField(
        [](CTask& made) {
            made.len.days = 3;
            made.len.status = DateValue::valid;
        },
        page_bit, object_name, task, field));
    auto* box = qobject_cast<QLineEdit*>(field);
    ASSERT_NE(box, nullptr);
    box->selectAll();

    QTest::keyClicks(box, QStringLiteral("1."));
    QTest::keyClick(box, Qt::Key_S, Qt::ControlModifier);
    RunLoop(50);
    ASSERT_TRUE(box->hasFocus()) << "the focus stays in the box";
    EXPECT_EQ(box->text(), QStringLiteral("1."));
    EXPECT_EQ(box->cursorPosition(), 2);
    EXPECT_FALSE(Marked()) << Frame()->windowTitle().toStdString();

    // The "5", then Enter, which applies the box.
    QTest::keyClicks(box, QStringLiteral("5"));
    QTest::keyClick(box, Qt::Key_Return);
    RunLoop(DeferredTaskCommit::kQuietMs + 200);
    EXPECT_EQ(box->text(), QStringLiteral("1.5"));
    EXPECT_TRUE(task->len.IsValid());
    EXPECT_EQ(task->len.days, 1.5);
    EXPECT_TRUE(Modified(task));
    EXPECT_TRUE(Marked()) << Frame()->windowTitle().toStdString();

    CTaskFile file;
    const CTask* disk = nullptr;
    ASSERT_NO_FATAL_FAILURE(SaveAndReadBack(box, task, file, disk));
    EXPECT_EQ(disk->len.days, 1.5);
}

// The reminder of a task at 9:00 typed over as "10:30" on a date page,
// Ctrl+S pressed after "10:3": the box keeps "10:3", caret and all, so the
// "0" after the save and Enter make 10:30. `merged`: the other program set
// the reminder to 15:00 meanwhile, and the save brings it: the box shows
// it in place of the typing.
void SaveWhileTypingStoryTest::ReminderStory(int page_bit, const char* object_name, bool merged)
{
    CTask* task = nullptr;
    QWidget* field = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenField([](CTask& made) { made.reminder = {true, 9, 0}; }, page_bit, object_name,
                                      task, field));
    auto* box = qobject_cast<QLineEdit*>(field);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("9:00"));
    box->selectAll();

    QTest::keyClicks(box, QStringLiteral("10:3"));
    if (merged) {
        ASSERT_NO_FATAL_FAILURE(ChangeOnDisk([](CTask& theirs) { theirs.reminder = {true, 15, 0}; }));
    }
    QTest::keyClick(box, Qt::Key_S, Qt::ControlModifier);
    RunLoop(50);
    ASSERT_TRUE(box->hasFocus()) << "the focus stays in the box";
    task = Find(L"Report");
    ASSERT_NE(task, nullptr);
    if (merged) {
        EXPECT_EQ(task->reminder.hour, 15);
        EXPECT_EQ(box->text(), QStringLiteral("15:00"));
        EXPECT_FALSE(Marked()) << Frame()->windowTitle().toStdString();
        EXPECT_TRUE(boxes_.empty()) << boxes_.front();
        return;
    }
    EXPECT_EQ(box->text(), QStringLiteral("10:3"));
    EXPECT_EQ(box->cursorPosition(), 4);
    EXPECT_FALSE(Marked()) << Frame()->windowTitle().toStdString();

    // The "0", then Enter, which applies the box.
    QTest::keyClicks(box, QStringLiteral("0"));
    QTest::keyClick(box, Qt::Key_Return);
    RunLoop(DeferredTaskCommit::kQuietMs + 200);
    EXPECT_EQ(box->text(), QStringLiteral("10:30"));
    EXPECT_TRUE(task->reminder.on);
    EXPECT_EQ(task->reminder.hour, 10);
    EXPECT_EQ(task->reminder.minute, 30);
    EXPECT_TRUE(Modified(task));
    EXPECT_TRUE(Marked()) << Frame()->windowTitle().toStdString();

    CTaskFile file;
    const CTask* disk = nullptr;
    ASSERT_NO_FATAL_FAILURE(SaveAndReadBack(box, task, file, disk));
    EXPECT_EQ(disk->reminder.hour, 10);
    EXPECT_EQ(disk->reminder.minute, 30);
}

// A date of 2026-12-16 changed on a date page with Ctrl+S pressed before it
// is applied: in a picker the year typed as "2027" with the save after
// "20", in a calendar the day moved two to the right with the arrow key
// (which picks nothing yet). The field keeps what the user has, so the
// keys after the save go on from there and Enter applies 2027-12-16 or
// 2026-12-18. `merged`: the other program set the date to 2027-01-05
// meanwhile, and the save brings it: the field shows it.
void SaveWhileTypingStoryTest::DateStory(int page_bit, const char* object_name, DateValue CTask::*member,
                                         bool merged)
{
    const DateValue start = DateValue::FromDate(2026, 12, 16);
    CTask* task = nullptr;
    QWidget* field = nullptr;
    ASSERT_NO_FATAL_FAILURE(
        OpenField([&](CTask& made) { made.*member = start; }, page_bit, object_name, task, field));
    auto* picker = qobject_cast<QDateEdit*>(field);
    auto* calendar = qobject_cast<QCalendarWidget*>(field);
    ASSERT_TRUE(picker != nullptr || calendar != nullptr);
    auto shown = [&]() { return picker != nullptr ? picker->date() : calendar->selectedDate(); };
    ASSERT_EQ(shown(), QDate(2026, 12, 16));
    QWidget* keys = QApplication::focusWidget();
    ASSERT_NE(keys, nullptr);

    if (picker != nullptr) {
        picker->setSelectedSection(QDateTimeEdit::YearSection);
        QTest::keyClicks(keys, QStringLiteral("20"));
    } else {
        QTest::keyClick(keys, Qt::Key_Right);
        QTest::keyClick(keys, Qt::Key_Right);
        ASSERT_EQ(calendar->selectedDate(), QDate(2026, 12, 18));
    }
    const QString typed = picker != nullptr ? picker->text() : QString();
    if (merged) {
        ASSERT_NO_FATAL_FAILURE(ChangeOnDisk([member](CTask& theirs) {
            theirs.*member = DateValue::FromDate(2027, 1, 5);
        }));
    }
    QTest::keyClick(keys, Qt::Key_S, Qt::ControlModifier);
    RunLoop(50);
    ASSERT_EQ(QApplication::focusWidget(), keys) << "the focus stays in the field";
    task = Find(L"Report");
    ASSERT_NE(task, nullptr);
    if (merged) {
        EXPECT_TRUE(task->*member == DateValue::FromDate(2027, 1, 5));
        EXPECT_EQ(shown(), QDate(2027, 1, 5));
        EXPECT_FALSE(Marked()) << Frame()->windowTitle().toStdString();
        EXPECT_TRUE(boxes_.empty()) << boxes_.front();
        return;
    }
    EXPECT_TRUE(task->*member == start);
    EXPECT_FALSE(Marked()) << Frame()->windowTitle().toStdString();
    if (picker != nullptr)
        EXPECT_EQ(picker->text(), typed);
    else
        EXPECT_EQ(calendar->selectedDate(), QDate(2026, 12, 18));

    // The rest, then Enter, which applies the field.
    if (picker != nullptr)
        QTest::keyClicks(keys, QStringLiteral("27"));
    QTest::keyClick(keys, Qt::Key_Return);
    RunLoop(DeferredTaskCommit::kQuietMs + 200);
    const DateValue expected =
        picker != nullptr ? DateValue::FromDate(2027, 12, 16) : DateValue::FromDate(2026, 12, 18);
    EXPECT_TRUE(task->*member == expected) << Utf8FromWide(FormatDateText(task->*member));
    EXPECT_EQ(shown(), datepage::ToQDate(expected));
    EXPECT_TRUE(Modified(task));
    EXPECT_TRUE(Marked()) << Frame()->windowTitle().toStdString();

    CTaskFile file;
    const CTask* disk = nullptr;
    ASSERT_NO_FATAL_FAILURE(SaveAndReadBack(keys, task, file, disk));
    EXPECT_TRUE(disk->*member == expected);
}

TEST_F(SaveWhileTypingStoryTest, KeysInTheNameAfterASaveInMidBurstAreAChangeOfTheirOwn) { LateKeysStory(kName); }
TEST_F(SaveWhileTypingStoryTest, KeysInTheMemoAfterASaveInMidBurstAreAChangeOfTheirOwn) { LateKeysStory(kMemo); }
TEST_F(SaveWhileTypingStoryTest, UndoAfterTheLateKeysInTheNameTakesBackThemAlone) { UndoStory(kName, true); }
TEST_F(SaveWhileTypingStoryTest, UndoAfterTheLateKeysInTheMemoTakesBackThemAlone) { UndoStory(kMemo, true); }
TEST_F(SaveWhileTypingStoryTest, UndoInTheLateBurstOfTheNameTakesBackItsKeys) { UndoStory(kName, false); }
TEST_F(SaveWhileTypingStoryTest, UndoInTheLateBurstOfTheMemoTakesBackItsKeys) { UndoStory(kMemo, false); }
TEST_F(SaveWhileTypingStoryTest, TheCurrentValueTypedAcrossASaveIsStoredAsTyped) { ValueStory("edit1037", &CTask::deg); }
TEST_F(SaveWhileTypingStoryTest, TheStartValueTypedAcrossASaveIsStoredAsTyped) { ValueStory("edit1039", &CTask::deg_min); }
TEST_F(SaveWhileTypingStoryTest, TheEndValueTypedAcrossASaveIsStoredAsTyped) { ValueStory("edit1038", &CTask::deg_max); }
TEST_F(SaveWhileTypingStoryTest, KeysInTheNameAfterASaveGoWhereTheCaretWasMoved) { MovedCaretStory(kName); }
TEST_F(SaveWhileTypingStoryTest, KeysInTheMemoAfterASaveGoWhereTheCaretWasMoved) { MovedCaretStory(kMemo); }
TEST_F(SaveWhileTypingStoryTest, TheLengthTypedAcrossASaveIsStoredAsTyped) { LengthStory(property::kPageDateTime, "field1358"); }
TEST_F(SaveWhileTypingStoryTest, ThePlanLengthTypedAcrossASaveIsStoredAsTyped) { LengthStory(property::kPagePlan, "edit1009"); }

TEST_F(SaveWhileTypingStoryTest, TheReminderTypedAcrossASaveIsStoredAsTyped)
{
    struct Case {
        const char* name;
        int page_bit;
        const char* object_name;
        bool merged;
    };
    const Case cases[] = {
        {"date page", property::kPageDateTime, "field1364", false},
        {"plan page", property::kPagePlan, "edit1014", false},
        {"date page, merged", property::kPageDateTime, "field1364", true},
        {"plan page, merged", property::kPagePlan, "edit1014", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReminderStory(c.page_bit, c.object_name, c.merged);
        Exit();
    }
}

TEST_F(SaveWhileTypingStoryTest, ADateChangedAcrossASaveIsStoredAsChanged)
{
    struct Case {
        const char* name;
        int page_bit;
        const char* object_name;
        DateValue CTask::*member;
        bool merged;
    };
    const Case cases[] = {
        {"date page's plan begin picker", property::kPageDateTime, "field1356", &CTask::begin, false},
        {"plan page's begin calendar", property::kPagePlan, "calendar1040", &CTask::begin, false},
        {"actual page's begin calendar", property::kPageActual, "calendar1040", &CTask::begin_act, false},
        {"date page's plan begin picker, merged", property::kPageDateTime, "field1356", &CTask::begin, true},
        {"plan page's begin calendar, merged", property::kPagePlan, "calendar1040", &CTask::begin, true},
        {"actual page's begin calendar, merged", property::kPageActual, "calendar1040", &CTask::begin_act, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DateStory(c.page_bit, c.object_name, c.member, c.merged);
        Exit();
    }
}
