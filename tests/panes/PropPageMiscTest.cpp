// The misc page: each box and list as one undo step, the owner rules with
// the user's names, the holiday and colour dialogs, the recurring-task
// rules with their generation and the auto-delete limit, and the refusals
// on read-only tasks.
#include "panes/PropPageMisc.h"

#include "panes/PageDialogs.h"
#include "panes/PaneMessages.h"
#include "panes/ScrollWnd.h"
#include "tests/panes/PageTestSupport.h"

#include "foundation/settings/Profile.h"
#include "model/Calendar.h"
#include "model/ReservationRule.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTreeWidget>
#include <QWheelEvent>

#include <QApplication>

#include <functional>

#include <gtest/gtest.h>

using panestest::Day;
using panestest::TaskPageTest;

namespace {

// Answers the page's dialogs with scripted edits; an empty edit is Cancel.
class ScriptedPageDialogs : public PageDialogs {
public:
    // Registers itself for the whole program and unregisters on destruction, so one instance at a
    // time can answer the dialogs.
    ScriptedPageDialogs() { SetPageDialogs(this); }
    ~ScriptedPageDialogs() override { SetPageDialogs(nullptr); }
    bool EditTaskColor(TaskColorValues& values) override
    {
        // The name is logged before the script runs, so a test can tell a cancelled dialog from
        // one that was never opened.
        calls.push_back("color");
        return Run(color, values);
    }
    bool EditPrivileges(UserNameList& list) override
    {
        calls.push_back("privileges");
        return Run(privileges, list);
    }
    bool EditReservationRule(ReservationRule& rule) override
    {
        calls.push_back("rule");
        // Copies the rule as the page handed it over, before the script edits it; this is how
        // tests see the defaults of a new rule.
        given_rules.push_back(rule);
        return Run(rule_edit, rule);
    }
    // The calendar is ignored: scripts work on the list of rules alone, and the page has to store
    // the result.
    bool EditTaskHolidays(CCalendar&, std::vector<DayValue>& rules) override
    {
        calls.push_back("holidays");
        return Run(holidays, rules);
    }
    // An unset function is Cancel: the value stays untouched and the result is false. A function
    // with an empty body is OK without a change, which the page must treat differently.
    template <class T>
    static bool Run(const std::function<void(T&)>& edit, T& value)
    {
        if (!edit)
            return false;
        edit(value);
        return true;
    }

    std::vector<std::string> calls;
    std::vector<ReservationRule> given_rules;
    std::function<void(TaskColorValues&)> color;
    std::function<void(UserNameList&)> privileges;
    std::function<void(ReservationRule&)> rule_edit;
    std::function<void(std::vector<DayValue>&)> holidays;
};

class PropPageMiscTest : public TaskPageTest {
protected:
    void SetUp() override
    {
        TaskPageTest::SetUp();
        users_ = MakeUsers({L"me", L"team"});
        // The host gets a pointer to the fixture's list, so a test can set it to null to take the
        // user's names away.
        host_.users = &users_;
        doc_->reservation_enabled = true;
    }
    void Open(CTask* task)
    {
        Select(task);
        // The new page is built before the assignment destroys the old one. A test that needs the
        // old page's closing work done first must reset page_ itself.
        page_ = std::make_unique<CPropPageMisc>(doc_.get());
        page_->OnAppMessage(UM_PAGE_SHOWN, 1, 0);
        ShowPage(*page_);
    }
    // What the broadcast after a change does.
    void Broadcast() { page_->OnDocChange(DocChange{}); }
    // Copies the names into plain strings in their stored order, so a comparison also checks who
    // comes first.
    static std::vector<std::wstring> Names(const CTask* task)
    {
        return std::vector<std::wstring>(task->owners.names.begin(), task->owners.names.end());
    }
    void SelectRow(int row) { page_->RuleList()->topLevelItem(row)->setSelected(true); }
    // A rule that falls due daily; the rule list shows these values as 毎日. Its next date is left
    // as constructed.
    static ReservationRule EveryDay(const wchar_t* name)
    {
        ReservationRule rule;
        rule.name = name;
        rule.dm = 0;
        rule.w = -1;
        rule.n = 1;
        return rule;
    }

    UserNameList users_;
    ScriptedPageDialogs dialogs_;
    // Declared after dialogs_, so it is destroyed first and the scripted dialogs outlive the page.
    std::unique_ptr<CPropPageMisc> page_;
};

} // namespace

TEST_F(PropPageMiscTest, LoadsTheBoxesListsAndInformation)
{
    task_->todo = true;
    task_->bookmark = true;
    task_->ct = DateValue::FromDateTime(2024, 5, 1, 8, 30, 0);
    task_->mt = DateValue::FromDateTime(2024, 5, 9, 17, 2, 5);
    folder_->owners = MakeUsers({L"営業部"}, kOwnerRestrictEdit);
    // The user's own name is on the restricted list, so the folder stays editable for this test.
    folder_->owners.names.push_back(InternString(L"me"));
    CTask* inner = AddTask(folder_, L"中");
    Open(task_);
    EXPECT_EQ(page_->TodoCheck()->checkState(), Qt::Checked);
    EXPECT_EQ(page_->BookmarkCheck()->checkState(), Qt::Checked);
    EXPECT_EQ(page_->HolidayCheck()->checkState(), Qt::PartiallyChecked) << "the calendar is inherited";
    EXPECT_EQ(page_->ColorCheck()->checkState(), Qt::Unchecked);
    EXPECT_EQ(page_->CreatedEdit()->text(), QStringLiteral("2024年5月1日、8:30:00"));
    EXPECT_EQ(page_->ModifiedEdit()->text(), QStringLiteral("2024年5月9日、17:02:05"));
    // 36 characters fit a GUID written as 32 hex digits and 4 hyphens, without braces.
    EXPECT_EQ(page_->IdEdit()->text().size(), 36);
    EXPECT_EQ(page_->AccessList()->currentIndex(), 0);
    EXPECT_FALSE(page_->DependencyList()->isEnabled()) << "a task has no dependency";
    EXPECT_TRUE(page_->AddButton()->isEnabled()) << "it explains that rules belong to folders";

    // A task without its own list shows the inherited names in grey.
    Select(inner);
    // The broadcast makes the page read the selection again, so it now shows the inner task.
    Broadcast();
    EXPECT_EQ(page_->OwnerText()->toPlainText(), QStringLiteral("営業部,me"));
    EXPECT_EQ(page_->OwnerText()->textColor(), page_->palette().color(QPalette::Disabled, QPalette::Text));
    Select(folder_);
    Broadcast();
    // Entry 3 corresponds to kOwnerRestrictEdit, the mode given to the folder above.
    EXPECT_EQ(page_->AccessList()->currentIndex(), 3);
    EXPECT_TRUE(page_->DependencyList()->isEnabled());
    EXPECT_TRUE(page_->AddButton()->isEnabled());
    EXPECT_FALSE(page_->EditButton()->isEnabled()) << "until a row is selected";

    // With no task selected the page empties its fields and disables the access list instead of
    // keeping the last task's values.
    Select(nullptr);
    Broadcast();
    EXPECT_EQ(page_->TodoCheck()->checkState(), Qt::Unchecked);
    EXPECT_EQ(page_->CreatedEdit()->text(), QString());
    EXPECT_FALSE(page_->AccessList()->isEnabled());
}

TEST_F(PropPageMiscTest, TodoCyclesAndBookmarkTogglesOneStepEach)
{
    Open(task_);
    const int expected[] = {1, 0, 2, 1}; // default -> shown -> hidden -> default -> shown
    for (size_t i = 0; i < 4; ++i) {
        Click(page_->TodoCheck());
        // Maps the three states to 2 for default, 1 for shown and 0 for hidden. The indeterminate
        // test has to come first: such a value counts as false in a condition and would be taken
        // for hidden.
        const int todo = boost::logic::indeterminate(task_->todo) ? 2 : task_->todo ? 1 : 0;
        EXPECT_EQ(todo, expected[i]) << "click " << i;
        EXPECT_EQ(UndoSteps(), i + 1);
    }
    Click(page_->BookmarkCheck());
    EXPECT_TRUE(task_->bookmark);
    EXPECT_EQ(UndoSteps(), 5u);
    // This change is announced with the page's own id as sender, unlike a change of the access
    // mode, which is sent with 0.
    EXPECT_EQ(main_.sent.back().wParam, page_->SenderId());

    // A file node toggles between shown and hidden only.
    Open(file_);
    file_->todo = true;
    Broadcast();
    Click(page_->TodoCheck());
    // Both parts are needed: an indeterminate value is not true either, but it would mean the
    // default state, which a file node must not reach.
    EXPECT_FALSE(boost::logic::indeterminate(file_->todo) || file_->todo);
    Click(page_->TodoCheck());
    EXPECT_TRUE(file_->todo == true);
    EXPECT_FALSE(page_->ColorCheck()->isEnabled()) << "a file node cannot be coloured";
}

TEST_F(PropPageMiscTest, AccessModesFollowTheUsersNames)
{
    task_->owners = MakeUsers({L"a"}, kOwnerNone);
    Open(task_);
    // Puts the user's first name in front and keeps the names already there, so {a} becomes {me,
    // a}. The second name, team, is not added.
    page_->SetAccessMode(3);
    EXPECT_EQ(Names(task_), (std::vector<std::wstring>{L"me", L"a"}));
    EXPECT_EQ(task_->owners.owner_mode, kOwnerRestrictEdit);
    EXPECT_EQ(UndoSteps(), 1u);
    EXPECT_EQ(page_->AccessList()->currentIndex(), 3);
    EXPECT_EQ(main_.sent.back().wParam, 0u) << "announced with no sender";
    // Mode 1 removes the whole list along with the restriction, including the name that was there
    // before the test.
    page_->SetAccessMode(1);
    EXPECT_TRUE(Names(task_).empty());
    EXPECT_EQ(task_->owners.owner_mode, kOwnerNone);
    page_->SetAccessMode(1);
    EXPECT_EQ(UndoSteps(), 2u) << "nothing differs, nothing stored";

    // Without the user's names nothing happens.
    host_.users = nullptr;
    // The page needs the user's own name to build the list, so the call must leave both the mode
    // and the undo steps as they were.
    page_->SetAccessMode(2);
    EXPECT_EQ(task_->owners.owner_mode, kOwnerNone);
    EXPECT_EQ(UndoSteps(), 2u);
}

TEST_F(PropPageMiscTest, EditingTheNamesLeavesTheTaskUnrestricted)
{
    task_->owners = MakeUsers({L"a"}, kOwnerRestrictEdit);
    // Without the user's own name on it, a restricted list would make the task read-only and the
    // page would refuse the edit.
    task_->owners.names.push_back(InternString(L"me"));
    Open(task_);
    // The scripted answer leaves out the user. The page puts the name back in front, so {b, c} is
    // stored as {me, b, c}.
    dialogs_.privileges = [](UserNameList& list) {
        list.names = {InternString(L"b"), InternString(L"c")};
    };
    Click(page_->OwnerButton());
    EXPECT_EQ(Names(task_), (std::vector<std::wstring>{L"me", L"b", L"c"}));
    EXPECT_EQ(task_->owners.owner_mode, kOwnerNone);
    EXPECT_EQ(UndoSteps(), 1u);
    dialogs_.privileges = nullptr; // Cancel
    Click(page_->OwnerButton());
    EXPECT_EQ(UndoSteps(), 1u);
}

TEST_F(PropPageMiscTest, DependencyOnlyForWritableFoldersBelowTheFile)
{
    Open(folder_);
    page_->SetDependency(2);
    EXPECT_EQ(folder_->relationship, 2);
    EXPECT_EQ(UndoSteps(), 1u);
    // The same value again stores nothing, so the undo count stays at one.
    page_->SetDependency(2);
    EXPECT_EQ(UndoSteps(), 1u);
    Select(task_);
    Broadcast();
    // Called directly, past the disabled list: the method itself has to refuse a plain task, and
    // further down the file node.
    page_->SetDependency(1);
    EXPECT_EQ(task_->relationship, 0);
    Select(file_);
    Broadcast();
    EXPECT_FALSE(page_->DependencyList()->isEnabled());
    page_->SetDependency(1);
    EXPECT_EQ(file_->relationship, 0);
    EXPECT_EQ(UndoSteps(), 1u);
}

TEST_F(PropPageMiscTest, ColourBoxOpensTheColourDialog)
{
    Open(task_);
    dialogs_.color = [](TaskColorValues& v) { v.bgcolor = 0xFF00FFFFu; };
    // The click opens the dialog instead of simply switching the box; the state checked below
    // follows from the colour that was stored.
    Click(page_->ColorCheck());
    EXPECT_EQ(task_->bgcolor, 0xFF00FFFFu);
    EXPECT_EQ(UndoSteps(), 1u);
    EXPECT_EQ(page_->ColorCheck()->checkState(), Qt::Checked);
    // Only an icon: the box stays off.
    task_->bgcolor = 0;
    task_->icon_index = 2;
    Broadcast();
    EXPECT_EQ(page_->ColorCheck()->checkState(), Qt::Unchecked);
}

TEST_F(PropPageMiscTest, HolidaysChangeTheTasksOwnCalendar)
{
    Open(task_);
    dialogs_.holidays = [](std::vector<DayValue>&) {}; // OK without a change
    Click(page_->HolidayCheck());
    EXPECT_EQ(UndoSteps(), 0u);
    // OK without a change must not leave an empty calendar behind, as that would end the
    // inheritance.
    EXPECT_FALSE(task_->calendar);
    EXPECT_EQ(page_->HolidayCheck()->checkState(), Qt::PartiallyChecked) << "the box returns";

    dialogs_.holidays = [](std::vector<DayValue>& rules) {
        DayValue saturday;
        saturday.week = 6;
        rules.push_back(saturday);
    };
    // The first rule gives the task a calendar of its own, so the box goes from partially checked
    // to checked.
    Click(page_->HolidayCheck());
    ASSERT_TRUE(task_->calendar);
    EXPECT_EQ(task_->calendar->GetRules().size(), 1u);
    EXPECT_EQ(UndoSteps(), 1u);
    EXPECT_EQ(page_->HolidayCheck()->checkState(), Qt::Checked);

    dialogs_.holidays = [](std::vector<DayValue>& rules) { rules.clear(); };
    Click(page_->HolidayCheck());
    EXPECT_FALSE(task_->calendar) << "no rules: the task inherits again";
    EXPECT_EQ(UndoSteps(), 2u);
}

TEST_F(PropPageMiscTest, AddedRuleGeneratesNowAndOnTheNextDay)
{
    Open(folder_);
    dialogs_.rule_edit = [](ReservationRule& rule) {
        rule.dm = 0;
        rule.w = -1;
        rule.n = 1;
    };
    Click(page_->AddButton());
    ASSERT_EQ(dialogs_.given_rules.size(), 1u);
    // The page fills in the name and a fresh id before the dialog opens; the script does not touch
    // either.
    EXPECT_EQ(dialogs_.given_rules[0].name, L"新しい定期タスク");
    EXPECT_FALSE(IsNullGuid(dialogs_.given_rules[0].id));
    ASSERT_EQ(folder_->rules.size(), 1u);
    EXPECT_EQ(UndoSteps(), 1u);
    EXPECT_EQ(main_.sent.back().wParam, 0u);
    ASSERT_EQ(page_->RuleList()->topLevelItemCount(), 1);
    EXPECT_EQ(page_->RuleList()->topLevelItem(0)->text(0), QStringLiteral("新しい定期タスク"));
    EXPECT_EQ(page_->RuleList()->topLevelItem(0)->text(1), QStringLiteral("毎日"));
    // The generator made the task of the next occurrence at once ...
    ASSERT_EQ(folder_->children.size(), 1u);
    EXPECT_EQ(folder_->children[0]->begin, DateValue::FromDate(2024, 5, 11));
    // The rule's next date is the begin of the task just made: 11 May after adding, 12 May once a
    // day has passed.
    EXPECT_EQ(folder_->rules[0].next, DateValue::FromDate(2024, 5, 11));
    // ... and the next day's check makes the following one.
    clock_.Advance(24 * 3600 * 1000);
    // Moves generation on by one day: the clock has advanced 24 * 3600 * 1000 ms, and this call
    // handles the new date.
    doc_->OnNewDate();
    ASSERT_EQ(folder_->children.size(), 2u);
    std::vector<DateValue> begins;
    for (const TaskPtr& child : folder_->children)
        begins.push_back(child->begin);
    // Searches the collected dates, so the test does not depend on where the new task is placed
    // among the children.
    EXPECT_NE(std::find(begins.begin(), begins.end(), DateValue::FromDate(2024, 5, 12)), begins.end());
    EXPECT_EQ(folder_->rules[0].next, DateValue::FromDate(2024, 5, 12));
}

TEST_F(PropPageMiscTest, EditingARuleClearsItsNextDateAndDeletingRemovesIt)
{
    ReservationRule rule = EveryDay(L"毎朝");
    rule.next = DateValue::FromDate(2024, 7, 1);
    // An index of -1 appends. Calling the folder directly creates no undo step, so the counts
    // below belong to the page alone.
    folder_->SetReservationRule(-1, rule);
    folder_->SetReservationRule(-1, EveryDay(L"二つ目"));
    // A date later than the one expected after the edit, so a next date that was merely kept would
    // be noticed.
    folder_->rules[1].next = DateValue::FromDate(2024, 7, 1);
    Open(folder_);
    EXPECT_FALSE(page_->EditButton()->isEnabled());
    SelectRow(0);
    EXPECT_TRUE(page_->EditButton()->isEnabled());
    EXPECT_TRUE(page_->DeleteButton()->isEnabled());
    // Turns the daily rule into one for the last day of each month, shown as 毎月 末日. The stale 1
    // July must give way to 31 May.
    dialogs_.rule_edit = [](ReservationRule& r) {
        r.dm = 2;
        r.n = 0;
    };
    Click(page_->EditButton());
    ASSERT_EQ(dialogs_.given_rules.size(), 1u);
    EXPECT_EQ(dialogs_.given_rules[0].name, L"毎朝");
    EXPECT_EQ(folder_->rules[0].dm, 2);
    // The next date was computed afresh from the rule's definition.
    EXPECT_EQ(folder_->rules[0].next, DateValue::FromDate(2024, 5, 31));
    EXPECT_EQ(page_->RuleList()->topLevelItem(0)->text(1), QStringLiteral("毎月 末日"));
    EXPECT_FALSE(page_->EditButton()->isEnabled()) << "the reload leaves no row selected";
    EXPECT_EQ(UndoSteps(), 1u);

    // The reload after the edit cleared the selection, so a row has to be selected again before
    // deleting.
    SelectRow(1);
    Click(page_->DeleteButton());
    ASSERT_EQ(folder_->rules.size(), 1u);
    EXPECT_EQ(folder_->rules[0].name, L"毎朝");
    EXPECT_EQ(page_->RuleList()->topLevelItemCount(), 1);
    EXPECT_EQ(UndoSteps(), 2u);
    // One undo brings back the deleted rule and leaves the earlier edit alone.
    doc_->Undo();
    EXPECT_EQ(folder_->rules.size(), 2u);
}

TEST_F(PropPageMiscTest, AddingIsForFoldersAndStopsAt101Rules)
{
    Open(task_);
    // The button is enabled for a task as well, but it answers with an explanation and opens no
    // dialog.
    Click(page_->AddButton());
    ASSERT_EQ(host_.boxes.size(), 1u);
    EXPECT_EQ(host_.boxes[0].text,
              L"定期タスクの設定はフォルダに対して行います。\nフォルダを選択し追加ボタンを押してください。");
    EXPECT_TRUE(dialogs_.calls.empty());

    // Fills the folder up to the limit without going through the page, so the next click is the
    // first attempt beyond it.
    for (int i = 0; i < CPropPageMisc::kRuleLimit; ++i)
        folder_->SetReservationRule(-1, EveryDay(L"r"));
    Select(folder_);
    Broadcast();
    Click(page_->AddButton());
    EXPECT_TRUE(dialogs_.calls.empty()) << "a 102nd rule is refused";
    EXPECT_EQ(page_->RuleList()->topLevelItemCount(), CPropPageMisc::kRuleLimit);
}

TEST_F(PropPageMiscTest, ReadOnlyTasksRefuseEveryAction)
{
    // Gives the edit and delete actions a rule to work on; without one they would have nothing to
    // do and the test would prove little.
    folder_->SetReservationRule(-1, EveryDay(L"r"));
    Open(folder_);
    SelectRow(0);
    // Changed without a broadcast, so the page has not reloaded. The refusals must come from
    // checks inside the methods and not from disabled buttons.
    Record(file_).writable = false;
    // These scripts would all accept, so a dialog that opened by mistake would be logged and could
    // go on to change the folder.
    dialogs_.rule_edit = [](ReservationRule&) {};
    dialogs_.privileges = [](UserNameList&) {};
    dialogs_.holidays = [](std::vector<DayValue>& rules) { rules.push_back(DayValue{}); };
    page_->ToggleTodo();
    page_->ToggleBookmark();
    page_->EditHolidays();
    page_->EditOwners();
    page_->SetAccessMode(3);
    page_->SetDependency(1);
    page_->AddRule();
    page_->EditRule();
    page_->DeleteRule();
    page_->SetAutoDeleteLimit(2);
    EXPECT_TRUE(dialogs_.calls.empty());
    EXPECT_EQ(folder_->rules.size(), 1u);
    EXPECT_EQ(folder_->res_del_over_limit, 0);
    EXPECT_EQ(UndoSteps(), 0u);
    EXPECT_TRUE(host_.boxes.empty());

    // Editing restricted to others: the same.
    Record(file_).writable = true;
    // The user goes by me and team, and neither is on this list, so the folder counts as read-only
    // although its file is writable.
    folder_->owners = MakeUsers({L"other"}, kOwnerRestrictEdit);
    Broadcast();
    EXPECT_FALSE(page_->AddButton()->isEnabled());
    page_->AddRule();
    page_->DeleteRule();
    EXPECT_EQ(folder_->rules.size(), 1u);
    EXPECT_EQ(UndoSteps(), 0u);
}

TEST_F(PropPageMiscTest, AutoDeleteLimitsExplainThemselves)
{
    folder_->res_del_over_limit = 30;
    Open(folder_);
    EXPECT_EQ(page_->AutoDeleteList()->currentText(), QStringLiteral("2000")) << "a limit not in the list";
    // The argument is the position in the list, not the limit: 5 stands for 2000, 1 for 10 and 0
    // for no deletion.
    page_->SetAutoDeleteLimit(5);
    ASSERT_EQ(host_.boxes.size(), 1u);
    EXPECT_EQ(host_.boxes[0].caption, L"自動削除 - Vorn.5 Professional");
    EXPECT_EQ(host_.boxes[0].text, L"フォルダ内のタスク数が2000を超えた場合に\n古い完了タスクを削除します。");
    EXPECT_EQ(folder_->res_del_over_limit, 2000);
    page_->SetAutoDeleteLimit(1);
    ASSERT_EQ(host_.boxes.size(), 2u);
    EXPECT_NE(host_.boxes[1].text.find(L"タスク数が10を超えた"), std::wstring::npos);
    EXPECT_EQ(folder_->res_del_over_limit, 10);
    page_->SetAutoDeleteLimit(0);
    EXPECT_EQ(host_.boxes.size(), 2u) << "no message for 削除しない";
    EXPECT_EQ(folder_->res_del_over_limit, 0);
    // One step per change: 30 to 2000, 2000 to 10, and 10 to 0.
    EXPECT_EQ(UndoSteps(), 3u);
    EXPECT_EQ(page_->AutoDeleteList()->currentIndex(), 0);
}

TEST_F(PropPageMiscTest, TheNameColumnsWidthIsKept)
{
    Open(folder_);
    page_->RuleList()->setColumnWidth(0, 123);
    // The width is written to the profile when the page is destroyed. Resetting here makes sure
    // that happens before the next page reads it.
    page_.reset();
    EXPECT_EQ(app_.GetProfile().GetInt(L"Property.Reserve", L"NameCX", 0), 123);
    Open(folder_);
    EXPECT_EQ(page_->RuleList()->columnWidth(0), 123);
}

TEST_F(PropPageMiscTest, TheWheelOverAnyControlScrollsTheHost)
{
    folder_->SetReservationRule(-1, EveryDay(L"r"));
    Select(folder_);
    CScrollWnd host(272);
    auto* page = new CPropPageMisc(doc_.get());
    // The page is 600 high and its host 200, which leaves enough hidden for three notches of
    // scrolling.
    page->resize(360, 600);
    host.AttachPage(page);
    host.resize(380, 200);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    page->OnAppMessage(UM_PAGE_SHOWN, 1, 0);
    const int mode = folder_->owners.owner_mode;

    // Towards the user, one notch each: over the access list, the rule
    // list's rows and the auto-delete list.
    QWidget* targets[] = {page->AccessList(), page->RuleList()->viewport(), page->AutoDeleteList()};
    int offset = host.Offset();
    for (QWidget* target : targets) {
        // An angle of -120 is one standard notch towards the user. The event goes straight to the
        // control, which must pass it on to the host instead of using it.
        QWheelEvent wheel(QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &wheel);
        // Each notch moves the page by 16, measured from the offset after the previous one, so the
        // three controls add up to 48.
        EXPECT_EQ(host.Offset(), offset + 16) << target->objectName().toStdString();
        offset = host.Offset();
    }
    EXPECT_EQ(page->AccessList()->currentIndex(), mode) << "the list under the mouse keeps its choice";
    EXPECT_EQ(folder_->owners.owner_mode, mode);
    EXPECT_EQ(page->AutoDeleteList()->currentIndex(), 0);
    // A wheel turn that changed a list would have stored a new value, which would show up as an
    // undo step.
    EXPECT_EQ(UndoSteps(), 0u);
}

TEST_F(PropPageMiscTest, TheFocusGoesOnFromTheOwnerTextToTheRuleList)
{
    folder_->owners = MakeUsers({L"営業部"}, kOwnerNone);
    Open(folder_);
    // A read-only folder: the boxes and lists before the owner text are
    // disabled, so the page's first control is the owner text.
    Record(file_).writable = false;
    Broadcast();
    QTextCursor all = page_->OwnerText()->textCursor();
    all.select(QTextCursor::Document);
    // Selects the whole text first, so the missing selection and the cursor at 0 checked below are
    // the work of the focus message.
    page_->OwnerText()->setTextCursor(all);
    page_->OnAppMessage(UM_PAGE_FOCUS, 0, 0);
    // The owner text would be first in line, but the focus moves on from it to the rule list.
    EXPECT_EQ(QApplication::focusWidget(), page_->RuleList());
    EXPECT_FALSE(page_->OwnerText()->textCursor().hasSelection());
    EXPECT_EQ(page_->OwnerText()->textCursor().position(), 0);

    // Elsewhere the focus stays where the page put it.
    Record(file_).writable = true;
    Broadcast();
    page_->OnAppMessage(UM_PAGE_FOCUS, 0, 0);
    // With the folder writable again the first enabled control is the to-do box, and the focus
    // stays there.
    EXPECT_EQ(QApplication::focusWidget(), page_->TodoCheck());
}
