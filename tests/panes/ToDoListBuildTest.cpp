// The To-Do list without widgets: which tasks are listed, under which group
// and in which order across a change of day, the priority and check-mark
// switches, the check lifetimes, the row limit and the copy text. The clock
// stands at Friday 2024-05-10 09:00 in UTC.
#include "panes/ToDoListBuild.h"

#include "model/TaskFilter.h"
#include "model/TaskFilterConditionText.h"
#include "model/TaskFilterSet.h"
#include "model/TodoThreshold.h"

#include "tests/document/DocumentTestSupport.h"

#include <QString>

#include <gtest/gtest.h>

#include <map>

namespace {

// Builds small task trees in a document and runs the steps of the list on them: CollectToDoItems
// picks the tasks of a tab, FilterToDoItems drops those switched off, ArrangeToDoRows sorts and
// groups them, and FillToDoList turns rows into entries and copy text. Groups and Order return
// task names, so names must differ within a test. Tests write straight into task fields, so the
// document's task cache must be reset before collecting. The look-ahead threshold lives outside
// the document and is put back after each test.
DateValue Day(int month, int day) { return DateValue::FromDate(2024, month, day); }

class ToDoListBuildTest : public VornDocTest {
protected:
    void SetUp() override
    {
        VornDocTest::SetUp();
        saved_threshold_ = GetTodoThreshold();
        // Wide enough that even the task planned for 06-03, 24 days ahead, is listed; the
        // look-ahead test sets its own values.
        SetTodoThreshold(8);
        file_ = AddFile(L"計画");
    }
    void TearDown() override
    {
        SetTodoThreshold(saved_threshold_);
        VornDocTest::TearDown();
    }
    CTask* Planned(const std::wstring& name, DateValue begin, DateValue end, CTask* parent = nullptr)
    {
        CTask* task = AddTask(parent ? parent : file_, name);
        task->begin = begin;
        task->end = end;
        return task;
    }
    // Label of each listed task's group (or "" without group view), by name.
    std::map<std::wstring, std::wstring> Groups(int groupMode = 0, int tab = 0, int weekOffset = 0)
    {
        doc_->ResetTaskCache();
        std::vector<ToDoItem> items = CollectToDoItems(*doc_, tab, &filters_, nullptr);
        // Today comes from the file's calendar rather than a fixed date, so advancing clock_ moves
        // the group limits as well as the task states.
        const ToDoGroupDates dates = MakeToDoGroupDates(doc_->GetFileInfo(file_).calendar->GetToday(), weekOffset);
        std::map<std::wstring, std::wstring> out;
        for (const ToDoRow& row : ArrangeToDoRows(items, dates, true, groupMode))
            out[row.task->name] = ToDoGroupLabel(row.group);
        return out;
    }
    std::vector<std::wstring> Order()
    {
        doc_->ResetTaskCache();
        std::vector<ToDoItem> items = CollectToDoItems(*doc_, 0, nullptr, nullptr);
        std::vector<std::wstring> names;
        for (const ToDoRow& row : ArrangeToDoRows(items, MakeToDoGroupDates(Day(5, 10), 0), false, 0))
            names.push_back(row.task->name);
        return names;
    }

    int saved_threshold_ = 0;
    CTask* file_ = nullptr;
    CTaskFilterSet filters_;
};

} // namespace

// On Friday 05-10 with weeks from Monday, this week ends on 05-12, next week on 05-19 and the
// month on 05-31. So 05-12 is 今週, 05-15 is 来週, 05-25 is 今月 and 06-03 is 来月以降. An unstarted task
// whose begin has passed is 遅延, which is why the task of 05-10 changes group overnight.
TEST_F(ToDoListBuildTest, GroupsFollowTheDueStateAndMoveWithTheDay)
{
    AddTask(file_, L"日付なし");
    AddTask(file_, L"日付なしフォルダ", true);
    Planned(L"昨日から", Day(5, 9), Day(5, 12));
    Planned(L"今日から", Day(5, 10), Day(5, 12));
    Planned(L"明日から", Day(5, 11), Day(5, 12));
    Planned(L"日曜から", Day(5, 12), Day(5, 13));
    Planned(L"来週", Day(5, 15), Day(5, 16));
    Planned(L"今月", Day(5, 25), Day(5, 26));
    Planned(L"来月", Day(6, 3), Day(6, 4));
    // Started, but its planned end 05-08 has passed without an actual end, so it is late rather
    // than in progress.
    CTask* late = Planned(L"遅れて開始", Day(5, 1), Day(5, 8));
    late->begin_act = Day(5, 2);
    CTask* behind = Planned(L"遅れ気味", Day(5, 6), Day(5, 15));
    behind->begin_act = Day(5, 6);
    behind->p = true;
    CTask* onTrack = Planned(L"順調", Day(5, 6), Day(5, 15));
    onTrack->begin_act = Day(5, 6);
    CTask* done = Planned(L"完了", Day(5, 6), Day(5, 7));
    done->begin_act = Day(5, 6);
    done->end_act = Day(5, 7);

    struct Case {
        const wchar_t* name;
        const wchar_t* friday;    // group on Friday 05-10, mode 0, weeks from Monday
        const wchar_t* saturday;  // after the day changed
    };
    const Case cases[] = {
        {L"日付なし", L"予定", L"予定"},     {L"昨日から", L"遅延", L"遅延"},     {L"今日から", L"今日", L"遅延"},
        {L"明日から", L"明日", L"今日"},     {L"日曜から", L"今週", L"明日"},     {L"来週", L"来週", L"来週"},
        {L"今月", L"今月", L"今月"},         {L"来月", L"来月以降", L"来月以降"}, {L"遅れて開始", L"遅延", L"遅延"},
        {L"遅れ気味", L"進行", L"進行"},     {L"順調", L"進行", L"進行"},
    };
    std::map<std::wstring, std::wstring> friday = Groups(0, 0, 1);
    // The clock counts in milliseconds, so this is one day. The next Groups call resets the cache,
    // so states computed for Friday do not survive into Saturday.
    clock_.Advance(24 * 3600 * 1000);
    std::map<std::wstring, std::wstring> saturday = Groups(0, 0, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << QString::fromWCharArray(c.name).toStdString());
        EXPECT_EQ(friday[c.name], c.friday);
        EXPECT_EQ(saturday[c.name], c.saturday);
    }
    EXPECT_EQ(friday.count(L"日付なしフォルダ"), 0u) << "a folder without dates is not listed";
    EXPECT_EQ(friday.count(L"完了"), 0u);
    // Reading with [] in the loop would have added any missing name, so this size catches extra
    // rows; a missing row has already failed there on its empty label.
    EXPECT_EQ(friday.size(), std::size(cases));
}

// The task runs from 05-06 to 05-15 and no progress is entered by 05-10. Its planned end is still
// ahead, so modes 0 and 2 keep it in progress, while mode 1 moves it to the late group.
TEST_F(ToDoListBuildTest, BehindItsProgressIsLateOnlyInGroupModeOne)
{
    CTask* behind = Planned(L"遅れ気味", Day(5, 6), Day(5, 15));
    behind->begin_act = Day(5, 6);
    behind->p = true;
    EXPECT_EQ(Groups(0)[L"遅れ気味"], L"進行");
    EXPECT_EQ(Groups(1)[L"遅れ気味"], L"遅延");
    EXPECT_EQ(Groups(2)[L"遅れ気味"], L"進行");
}

TEST_F(ToDoListBuildTest, TheToDoAttributeIsInheritedFromTheNearestDecidingAncestor)
{
    CTask* hidden = AddTask(file_, L"除外フォルダ", true);
    hidden->todo = false;
    AddTask(hidden, L"除外された子");
    CTask* back = AddTask(hidden, L"戻された子");
    back->todo = true;
    CTask* backFolder = AddTask(hidden, L"戻されたフォルダ", true);
    backFolder->todo = true;
    AddTask(backFolder, L"孫");
    // Added after the folder that was put back: its true must end with that folder's subtree and
    // not carry over to the next sibling.
    AddTask(hidden, L"後の子");
    CTask* own = AddTask(file_, L"自分で除外");
    own->todo = false;
    AddTask(file_, L"既定");
    const std::map<std::wstring, std::wstring> groups = Groups();
    EXPECT_EQ(groups.count(L"除外された子"), 0u);
    EXPECT_EQ(groups.count(L"自分で除外"), 0u);
    EXPECT_EQ(groups.count(L"戻された子"), 1u);
    EXPECT_EQ(groups.count(L"孫"), 1u);
    EXPECT_EQ(groups.count(L"後の子"), 0u);
    EXPECT_EQ(groups.count(L"既定"), 1u);
}

// With a threshold of 0 a task planned for today is still listed, while one three days ahead is
// not; at 8 the later one appears too.
TEST_F(ToDoListBuildTest, LookAheadDecidesWhichUnstartedTasksAreListed)
{
    Planned(L"今日", Day(5, 10), Day(5, 11));
    Planned(L"三日後", Day(5, 13), Day(5, 14));
    SetTodoThreshold(0);
    std::map<std::wstring, std::wstring> groups = Groups();
    EXPECT_EQ(groups.count(L"今日"), 1u);
    EXPECT_EQ(groups.count(L"三日後"), 0u);
    SetTodoThreshold(8);
    groups = Groups();
    EXPECT_EQ(groups.count(L"三日後"), 1u);
}

TEST_F(ToDoListBuildTest, SecondTabListsOnlyTheCurrentFileAndFilterTabsTheirMatches)
{
    CTask* other = AddFile(L"別ファイル");
    AddTask(file_, L"計画のタスク");
    AddTask(other, L"別のタスク");
    doc_->SelectTask(other);
    doc_->ResetTaskCache();
    CTask* collected = nullptr;
    // Tab 1 takes the file of the selected task, so the selection above decides the result, and
    // the last argument reports which file was used.
    std::vector<ToDoItem> items = CollectToDoItems(*doc_, 1, nullptr, &collected);
    EXPECT_EQ(collected, other);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].task->name, L"別のタスク");

    // A filter on the name: tab 2 shows what filter 0 accepts.
    TaskFilterPtr filter = CTaskFilter::Create();
    filter->name = L"計画だけ";
    auto condition = CTaskFilterConditionText::Create();
    auto* text = static_cast<CTaskFilterConditionText*>(condition.get());
    text->target = kTextTargetName;
    // Matches 計画のタスク but not 別のタスク. The file itself is named 計画 too, so the single result also
    // shows that the file node is not listed.
    text->text = L"計画";
    filter->AddCondition(nullptr, condition.get(), false);
    filters_.Insert(*filter, -1);
    items = CollectToDoItems(*doc_, 2, &filters_, nullptr);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].task->name, L"計画のタスク");
}

TEST_F(ToDoListBuildTest, WeekEndsFollowTheWeekOffset)
{
    // Sunday 2024-05-12 with the week starting on Monday: this week ends
    // today, next week next Sunday.
    const ToDoGroupDates monday = MakeToDoGroupDates(Day(5, 12), 1);
    EXPECT_EQ(monday.week_end, Day(5, 12));
    EXPECT_EQ(monday.next_week_end, Day(5, 19));
    const ToDoGroupDates sunday = MakeToDoGroupDates(Day(5, 12), 0);
    EXPECT_EQ(sunday.week_end, Day(5, 18));
    const ToDoGroupDates december = MakeToDoGroupDates(DateValue::FromDate(2024, 12, 3), 0);
    EXPECT_EQ(december.month_end, DateValue::FromDate(2024, 12, 31));
    // The 15:00 must not leak into the month end, which is a whole day; February 2024 has 29 days.
    EXPECT_EQ(MakeToDoGroupDates(DateValue::FromDateTime(2024, 2, 10, 15, 0, 0), 0).month_end, Day(2, 29));
}

// 緊急 comes first by priority 2 although its date is the latest, and C comes last by -1 although it
// begins before B早い. Among equal priorities B遅延 leads because it is late, the three tasks of 05-15
// keep the order they were added in, and 05-20 follows.
TEST_F(ToDoListBuildTest, OrderIsPriorityThenKindThenKeyDateKeepingTreeOrderOnTies)
{
    CTask* b1 = Planned(L"B遅い", Day(5, 20), Day(5, 21));
    CTask* b2 = Planned(L"B早い", Day(5, 15), Day(5, 16));
    CTask* tie1 = Planned(L"同日1", Day(5, 15), Day(5, 16));
    CTask* tie2 = Planned(L"同日2", Day(5, 15), Day(5, 16));
    CTask* urgent = Planned(L"緊急", Day(5, 25), Day(5, 26));
    urgent->priority = 2;
    CTask* c = Planned(L"C", Day(5, 11), Day(5, 12));
    c->priority = -1;
    CTask* late = Planned(L"B遅延", Day(5, 1), Day(5, 2));
    (void)b1, (void)b2, (void)tie1, (void)tie2, (void)late;
    EXPECT_EQ(Order(), (std::vector<std::wstring>{L"緊急", L"B遅延", L"B早い", L"同日1", L"同日2", L"B遅い", L"C"}));
}

TEST_F(ToDoListBuildTest, PrioritySwitchesAndCheckedTasksAreFilteredOut)
{
    CTask* a = AddTask(file_, L"A");
    a->priority = 1;
    CTask* d = AddTask(file_, L"D");
    d->priority = -2;
    CTask* checked = AddTask(file_, L"確認済");
    checked->check = DateValue::Now();
    AddTask(file_, L"B");
    doc_->ResetTaskCache();
    ToDoSettings settings;
    settings.show_a = false;
    settings.use_checks = true;
    settings.lifetime = kCheckForever;
    std::vector<ToDoItem> items = CollectToDoItems(*doc_, 0, nullptr, nullptr);
    // Drops items from the vector in place, which is why the later checks collect again first.
    // Here A goes by show_a and 確認済 by its mark.
    FilterToDoItems(items, settings, *doc_, DateValue::Now());
    std::vector<std::wstring> names;
    for (const ToDoItem& item : items)
        names.push_back(item.task->name);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"D", L"B"}));

    settings.show_checked = true;
    items = CollectToDoItems(*doc_, 0, nullptr, nullptr);
    FilterToDoItems(items, settings, *doc_, DateValue::Now());
    EXPECT_EQ(items.size(), 3u);
    settings.show_checked = false;
    settings.use_checks = false;
    items = CollectToDoItems(*doc_, 0, nullptr, nullptr);
    FilterToDoItems(items, settings, *doc_, DateValue::Now());
    EXPECT_EQ(items.size(), 3u) << "without check marks in use, ticked tasks stay";
}

TEST_F(ToDoListBuildTest, CheckLifetimes)
{
    // The document started at 09:00; the list is rebuilt at 12:00.
    const DateValue start = doc_->start_time;
    const DateValue rebuild = start + 3.0 / 24.0;
    CTask* task = AddTask(file_, L"確認");
    const double hour = 1.0 / 24.0;
    struct Case {
        const char* what;
        int lifetime;
        double checkedHoursBeforeRebuild;
        int timeOffsetHours; // [Calendar] "TimeOfst"
        bool inForce;
    };
    // For the first lifetime the start itself is the limit: three hours before 12:00 is 09:00,
    // which still counts, and four hours is 08:00, which does not. The one-hour and one-day
    // lifetimes are tried on both sides of their limit.
    const Case cases[] = {
        {"next start: after the start", kCheckUntilNextStart, 1, 0, true},
        {"next start: at the start", kCheckUntilNextStart, 3, 0, true},
        {"next start: before the start", kCheckUntilNextStart, 4, 0, false},
        {"one hour: 59 minutes", kCheckOneHour, 59.0 / 60.0, 0, true},
        {"one hour: 61 minutes", kCheckOneHour, 61.0 / 60.0, 0, false},
        {"one day: 23 hours", kCheckOneDay, 23, 0, true},
        {"one day: 25 hours", kCheckOneDay, 25, 0, false},
        // The day starting at 04:00 shortens the mark to 20 hours.
        {"one day, day starts at 4: 19 hours", kCheckOneDay, 19, 4, true},
        {"one day, day starts at 4: 21 hours", kCheckOneDay, 21, 4, false},
        {"forever", kCheckForever, 24 * 365, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set on every pass, zero included, so an earlier case's offset does not carry over. A day
        // starting at 04:00 is given as -4.
        doc_->GetFileInfo(file_).calendar->SetTimeOffset(-c.timeOffsetHours);
        task->check = rebuild - c.checkedHoursBeforeRebuild * hour;
        EXPECT_EQ(IsToDoCheckValid(*doc_, task, c.lifetime, rebuild), c.inForce);
    }
    task->check = DateValue::Null();
    EXPECT_FALSE(IsToDoCheckValid(*doc_, task, kCheckForever, rebuild)) << "an unticked task";
}

TEST_F(ToDoListBuildTest, RowsStopAtTheLimit)
{
    // The items hold plain pointers, so this vector keeps the tasks alive until the rows are
    // checked.
    std::vector<TaskPtr> tasks;
    std::vector<ToDoItem> items;
    for (size_t i = 0; i < kToDoRowLimit + 1; ++i) {
        tasks.push_back(CTask::Create(nullptr));
        // Dates rise by one day per item while the rest is equal, so the last item sorts last and
        // is the one that must be cut.
        items.push_back({tasks.back().get(), kTaskStateDue, Day(5, 20).Value() + static_cast<double>(i), 0, true});
    }
    CTask* last = items.back().task;
    const std::vector<ToDoRow> rows = ArrangeToDoRows(items, MakeToDoGroupDates(Day(5, 10), 0), true, 0);
    ASSERT_EQ(rows.size(), kToDoRowLimit);
    for (const ToDoRow& row : rows)
        EXPECT_NE(row.task, last);
}

TEST_F(ToDoListBuildTest, FillingGivesHeadersRowMapAndCopyText)
{
    CTask* a = AddTask(file_, L"報告書");
    CTask* b = AddTask(file_, L"見積");
    CTask* c = AddTask(file_, L"会議");
    const std::vector<ToDoRow> rows = {{0, 1, a}, {0, 4, b}, {1, 5, c}};
    const ToDoListContent grouped = FillToDoList(rows, true, L"");
    EXPECT_EQ(grouped.copy_text, L"遅延(2)──────────\n報告書\n見積\n今日(1)──────────\n会議\n");
    ASSERT_EQ(grouped.entries.size(), 5u);
    // Headers have no source row and map to -1; tasks map to their index in rows, so list row 4
    // leads to row 2.
    const int rowMap[] = {-1, 0, 1, -1, 2};
    // A header holds the number of tasks under it, a task row the number of its group.
    const int rowBytes[] = {2, 0, 0, 1, 1};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(grouped.entries[i].row_map, rowMap[i]) << i;
        EXPECT_EQ(grouped.entries[i].row_byte, rowBytes[i]) << i;
        EXPECT_EQ(grouped.entries[i].task == nullptr, rowMap[i] == -1) << i;
    }
    const ToDoListContent plain = FillToDoList(rows, false, L"[ファイル]/[名称]");
    EXPECT_EQ(plain.entries.size(), 3u);
    EXPECT_EQ(plain.copy_text, L"計画/報告書\n計画/見積\n計画/会議\n");
}

TEST_F(ToDoListBuildTest, NameTemplate)
{
    CTask* folder = AddTask(file_, L"設計", true);
    CTask* task = AddTask(folder, L"図面");
    struct Case {
        const wchar_t* format;
        const wchar_t* expected;
    };
    // An empty template means the bare name, [フォルダ] is the direct parent, a repeated token is
    // replaced each time, and text without tokens stays as it is, with no name added.
    const Case cases[] = {
        {L"", L"図面"},
        {L"[名称]", L"図面"},
        {L"[フォルダ] - [名称] ([ファイル])", L"設計 - 図面 (計画)"},
        {L"[名称][名称]", L"図面図面"},
        {L"固定", L"固定"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExpandTaskNameTemplate(c.format, task), c.expected);
}

TEST_F(ToDoListBuildTest, SettingsRoundTripThroughTheStore)
{
    CProfile profile;
    ToDoSettings defaults = ToDoSettings::Load(profile);
    EXPECT_TRUE(defaults.show_s && defaults.show_d && defaults.group_view);
    EXPECT_FALSE(defaults.show_checked || defaults.use_checks);
    EXPECT_EQ(defaults.lifetime, kCheckUntilNextStart);
    EXPECT_EQ(defaults.date_format, L"[JJ]年[MM]月[DD]日");
    ToDoSettings changed = defaults;
    changed.show_b = false;
    changed.use_checks = true;
    changed.lifetime = kCheckOneDay;
    changed.group_view = false;
    changed.Save(profile);
    EXPECT_TRUE(profile.IsModified());
    // The stored text itself is checked, not just the round trip: a change in the key names or in
    // the number behind kCheckOneDay would misread settings already saved.
    EXPECT_EQ(profile.GetString(L"ToDo", L"B", L""), L"false");
    EXPECT_EQ(profile.GetString(L"ToDo", L"LT", L""), L"3");
    const ToDoSettings loaded = ToDoSettings::Load(profile);
    EXPECT_FALSE(loaded.show_b);
    EXPECT_TRUE(loaded.use_checks);
    EXPECT_EQ(loaded.lifetime, kCheckOneDay);
    EXPECT_FALSE(loaded.group_view);
}
