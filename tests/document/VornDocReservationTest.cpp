#include "DocumentTestSupport.h"
#include "TaskFileWriting.h"

#include "model/ReservationRule.h"
#include "model/TaskFile.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <unordered_map>

namespace {

using testsupport::TaskNames;

// The fixture's today: 2024-05-10, a Friday.
const DateValue kToday = DateValue::FromDate(2024, 5, 10);

DateValue Day(int offset) { return kToday + static_cast<double>(offset); }

// A rule that falls on every day.
ReservationRule Daily(const std::wstring& tn = L"daily [$M]/[$D]")
{
    ReservationRule rule;
    rule.id = NewRandomGuid();
    rule.name = L"rule";
    rule.tn = tn;
    rule.dm = 0;
    rule.w = -1;
    return rule;
}

class VornDocReservationTest : public VornDocTest {
protected:
    void SetUp() override
    {
        VornDocTest::SetUp();
        ResetProgramReadyForTests();
        VornApp::SetSleepForTests([](uint32_t) {});
        host_.users = &users_;
        doc_->reservation_enabled = true;
        bin_ = AddRecycler();
        file_ = AddFile(L"plan");
        Record(file_).calendar->UpdateToday();
        folder_ = AddTask(file_, L"routine", true);
    }
    void TearDown() override
    {
        VornApp::SetSleepForTests(nullptr);
        ResetProgramReadyForTests();
        VornDocTest::TearDown();
    }
    ReservationRule Rule(int index = 0)
    {
        ReservationRule rule;
        EXPECT_TRUE(folder_->GetReservationRule(index, rule));
        return rule;
    }
    // Children that are not folders, each finished on the given day (or
    // unfinished for an offset of 99), generated or not.
    CTask* AddChild(const std::wstring& name, int finishedOn, bool generated)
    {
        CTask* task = AddTask(folder_, name);
        if (finishedOn != 99)
            task->end_act = Day(finishedOn);
        task->res_auto = generated;
        return task;
    }
    void Fill(size_t count)
    {
        for (size_t i = folder_->children.size(); i < count; ++i)
            AddChild(L"t" + std::to_wstring(i), 99, false);
    }
    // The next day becomes today.
    void NextDay()
    {
        clock_.Advance(86400000);
        doc_->ResetTaskCache();
        Record(file_).calendar->UpdateToday();
    }
    bool HasBox(const std::wstring& caption)
    {
        for (const auto& box : host_.boxes)
            if (box.caption == caption)
                return true;
        return false;
    }

    // A shared file: the folder 定例, whose daily rule is due today, and the
    // tasks "a" and "b".
    void WriteSharedFile(const std::wstring& path)
    {
        TaskPtr root = CTask::Create(nullptr, nullptr, TaskNodeKind::File);
        root->type = L"file";
        root->name = L"shared";
        root->folder = true;
        root->EnsureIdentity();
        TaskPtr folder = CTask::Create(root.get());
        folder->name = L"定例";
        folder->folder = true;
        folder->EnsureIdentity();
        ReservationRule rule = Daily(L"週次定例会");
        rule.next = Day(0); // due today
        folder->SetReservationRule(-1, rule);
        for (const wchar_t* name : {L"a", L"b"}) {
            TaskPtr task = CTask::Create(root.get(), root->children.back().get());
            task->name = name;
            task->EnsureIdentity();
        }
        OpenFileInfo record;
        record.RenewIds(true);
        record.calendar = std::make_shared<CCalendar>();
        ASSERT_TRUE(testsupport::WriteTaskTree(path, root, record));
    }
    // One user's program with the shared file open.
    struct Program {
        std::unique_ptr<CVornDoc> doc;
        CTask* file = nullptr;
    };
    void Open(Program& p, const std::wstring& path)
    {
        p.doc = std::make_unique<CVornDoc>();
        SetModelHost(p.doc.get());
        p.doc->OnNewDocument();
        p.doc->reservation_enabled = true;
        ASSERT_TRUE(p.doc->OnOpenDocument(path));
        p.file = p.doc->FindFileByPath(path);
        ASSERT_NE(p.file, nullptr);
    }
    // Five seconds on, the program saves the file.
    // The shared file written afresh and opened in two programs, a minute
    // apart; each open makes the day's task of the rule.
    void OpenSharedFileInTwoPrograms(const std::wstring& path, Program (&programs)[2])
    {
        ASSERT_NO_FATAL_FAILURE(WriteSharedFile(path));
        doc_.reset();
        for (Program& p : programs) {
            clock_.Advance(60000);
            ASSERT_NO_FATAL_FAILURE(Open(p, path));
            ASSERT_EQ(TaskNames(p.file), (std::vector<std::wstring>{L"定例", L"週次定例会", L"a", L"b"}));
        }
    }
    // The user of the program writes a memo into the rule's folder and saves.
    void WriteRuleFolderMemo(Program& p, const std::wstring& memo)
    {
        SetModelHost(p.doc.get());
        clock_.Advance(5000);
        CTask* folder = p.file->FindChildByName(L"定例");
        ASSERT_NE(folder, nullptr);
        p.doc->NoteTaskChange(folder);
        folder->comment = memo;
        ASSERT_TRUE(p.doc->CommitTaskChange());
        ASSERT_NO_FATAL_FAILURE(Save(p));
    }
    void Save(Program& p)
    {
        SetModelHost(p.doc.get());
        clock_.Advance(5000);
        ASSERT_TRUE(p.doc->SaveDocument(p.file, L""));
    }
    void Close(Program& p)
    {
        SetModelHost(p.doc.get());
        p.doc.reset();
        p.file = nullptr;
    }

    // A document of its own with a full folder (its own limit of two): the
    // generated task "old", finished, and the open task "open", with a
    // daily rule due today; beside the folder the task "other".
    void FullFolderDueToday()
    {
        doc_ = std::make_unique<CVornDoc>();
        doc_->reservation_enabled = true;
        bin_ = AddRecycler();
        file_ = AddFile(L"plan");
        Record(file_).calendar->UpdateToday();
        folder_ = AddTask(file_, L"routine", true);
        folder_->res_del_over_limit = 2;
        old_ = AddChild(L"old", -5, true);
        AddChild(L"open", 99, false);
        other_ = AddTask(file_, L"other");
        ReservationRule rule = Daily(L"new");
        rule.next = Day(0);
        folder_->SetReservationRule(-1, rule);
    }
    // The day's task the day check made in the folder.
    TaskPtr DaysTask()
    {
        for (const TaskPtr& child : folder_->children)
            if (child->res_auto && child->begin == Day(1))
                return child;
        return {};
    }
    // What the day check did stands: every task of the document once, in
    // the children of the task it names as its parent; the day's task in
    // the folder, "old" in the bin, the folder within its limit, the rule
    // moved on.
    void ExpectDayCheckKept(const TaskPtr& made)
    {
        std::unordered_map<const CTask*, int> places;
        std::vector<const CTask*> pending{doc_->root.get()};
        while (!pending.empty()) {
            const CTask* node = pending.back();
            pending.pop_back();
            for (const TaskPtr& child : node->children) {
                EXPECT_EQ(child->parent, node) << Utf8FromWide(child->name) << " stands in another folder";
                if (++places[child.get()] == 1)
                    pending.push_back(child.get());
            }
        }
        for (const auto& [task, count] : places)
            EXPECT_EQ(count, 1) << Utf8FromWide(task->name);
        EXPECT_EQ(places.count(made.get()), 1u) << "the day's task stands";
        EXPECT_EQ(made->parent, folder_);
        EXPECT_EQ(old_->parent, bin_) << "the old task stays in the bin";
        EXPECT_LE(folder_->children.size(), 2u);
        EXPECT_EQ(Rule().next, Day(1));
    }

    UserNameList users_ = MakeUsers({L"me"});
    CTask* bin_ = nullptr;
    CTask* file_ = nullptr;
    CTask* folder_ = nullptr;
    CTask* old_ = nullptr;
    CTask* other_ = nullptr;
};

// ---- generation ----------------------------------------------------------------------------

TEST_F(VornDocReservationTest, NewDailyRuleGivesTomorrowsTaskOnce)
{
    ReservationRule rule = Daily(L"daily [$M]/[$D]([$a])");
    rule.tp = 1;
    rule.tc = L"look at the queue";
    rule.tr.on = true;
    folder_->SetReservationRule(-1, rule);

    ASSERT_TRUE(doc_->Reservation0(folder_, false));
    ASSERT_EQ(folder_->children.size(), 1u);
    const CTask* made = folder_->children[0].get();
    EXPECT_EQ(made->name, L"daily 5/11(土)");
    EXPECT_EQ(made->begin, Day(1));
    EXPECT_EQ(made->end, Day(1));
    EXPECT_EQ(made->priority, 1);
    EXPECT_EQ(made->comment, L"look at the queue");
    EXPECT_TRUE(made->reminder.on);
    EXPECT_TRUE(made->res_auto);
    EXPECT_TRUE(made->dirty);
    EXPECT_FALSE(IsNullGuid(made->id));
    EXPECT_EQ(Rule().next, Day(1));
    EXPECT_TRUE(folder_->dirty);

    // Nothing more is due until tomorrow is today.
    EXPECT_FALSE(doc_->Reservation0(folder_, false));
    EXPECT_EQ(folder_->children.size(), 1u);

    NextDay();
    ASSERT_TRUE(doc_->Reservation0(folder_, false));
    ASSERT_EQ(folder_->children.size(), 2u);
    EXPECT_EQ(folder_->children[0]->name, L"daily 5/12(日)");
    EXPECT_EQ(Rule().next, Day(2));
}

// Twenty missed days: one task per pass, at most 13 passes per generation;
// the next generation goes on from there up to tomorrow.
TEST_F(VornDocReservationTest, MissedDaysGiveOneTaskPerPassUpToThePassLimit)
{
    ReservationRule rule = Daily();
    rule.next = Day(-20);
    folder_->SetReservationRule(-1, rule);

    ASSERT_TRUE(doc_->Reservation0(folder_, false));
    EXPECT_EQ(folder_->children.size(), 13u);
    EXPECT_EQ(Rule().next, Day(-7));
    EXPECT_EQ(folder_->children.back()->begin, Day(-19));
    EXPECT_EQ(folder_->children.front()->begin, Day(-7));

    ASSERT_TRUE(doc_->Reservation0(folder_, false));
    EXPECT_EQ(folder_->children.size(), 21u);
    EXPECT_EQ(Rule().next, Day(1));
    EXPECT_EQ(folder_->children.front()->begin, Day(1));

    EXPECT_FALSE(doc_->Reservation0(folder_, false));
    EXPECT_EQ(folder_->children.size(), 21u);
}

// Every rule of the folder is visited on each pass, in list order.
TEST_F(VornDocReservationTest, EachPassVisitsEveryRule)
{
    ReservationRule first = Daily(L"first");
    first.next = Day(-2);
    ReservationRule second = Daily(L"second");
    folder_->SetReservationRule(-1, first);
    folder_->SetReservationRule(-1, second);
    ASSERT_TRUE(doc_->Reservation0(folder_, false));
    // Pass 1: first (day -1), second (day 1); pass 2: first (day 0); pass 3:
    // first (day 1); the names are numbered when taken.
    EXPECT_EQ(TaskNames(folder_), (std::vector<std::wstring>{L"first2", L"first1", L"second", L"first"}));
    EXPECT_EQ(Rule(0).next, Day(1));
    EXPECT_EQ(Rule(1).next, Day(1));
}

TEST_F(VornDocReservationTest, NameComesFromTheTemplateTheRuleNameOrTheDefault)
{
    struct Case {
        const wchar_t* tn;
        const wchar_t* name;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {L"[$YYYY]-[$MM]-[$DD] [$A]", L"rule", L"2024-05-11 土曜日"},
        {L"", L"weekly [$D]", L"weekly 11"},
        {L"", L"", L"定期タスク"},
    };
    for (const Case& c : cases) {
        folder_->RemoveAllChildren();
        folder_->RemoveReservationRule(-1);
        ReservationRule rule = Daily(c.tn);
        rule.name = c.name;
        folder_->SetReservationRule(-1, rule);
        ASSERT_TRUE(doc_->Reservation0(folder_, false)) << c.expected;
        ASSERT_EQ(folder_->children.size(), 1u) << c.expected;
        EXPECT_EQ(folder_->children[0]->name, c.expected);
    }
}

// The stored date moves on with every generated task: to the plan date when
// that lies after the occurrence, else to the occurrence itself.
TEST_F(VornDocReservationTest, StoredDateAlwaysMovesOn)
{
    struct Case {
        int offset;
        int planDay;   // of the first task
        int storedDay; // the rule's next afterwards
    };
    const Case cases[] = {
        {0, 1, 1},
        {2, 3, 3},
        // A plan date before its occurrence: storing it would find the same
        // occurrence on every pass.
        {-1, 0, 1},
        {-3, -2, 1},
    };
    for (const Case& c : cases) {
        folder_->RemoveAllChildren();
        folder_->RemoveReservationRule(-1);
        ReservationRule rule = Daily();
        rule.ofst = c.offset;
        folder_->SetReservationRule(-1, rule);
        ASSERT_TRUE(doc_->Reservation0(folder_, false)) << "offset " << c.offset;
        ASSERT_EQ(folder_->children.size(), 1u) << "offset " << c.offset;
        EXPECT_EQ(folder_->children[0]->begin, Day(c.planDay)) << "offset " << c.offset;
        EXPECT_EQ(Rule().next, Day(c.storedDay)) << "offset " << c.offset;
        EXPECT_FALSE(doc_->Reservation0(folder_, false)) << "offset " << c.offset;
        EXPECT_EQ(folder_->children.size(), 1u) << "offset " << c.offset;
    }
}

// A rule without a next occurrence (a yearly date that never exists) stops
// at once and keeps its date.
TEST_F(VornDocReservationTest, RuleWithoutALaterOccurrenceStops)
{
    ReservationRule rule = Daily();
    rule.w = 2;
    rule.n = 30; // 30 February
    rule.next = Day(-3);
    folder_->SetReservationRule(-1, rule);
    EXPECT_FALSE(doc_->Reservation0(folder_, false));
    EXPECT_TRUE(folder_->children.empty());
    EXPECT_EQ(Rule().next, Day(-3));
}

// A yearly rule for 29 February makes its task in leap years only: from a
// leap year's task it moves on to the next leap year, and the common years
// between make nothing.
TEST_F(VornDocReservationTest, YearlyTwentyNinthOfFebruaryWaitsForLeapYears)
{
    auto setToday = [this](int year, int month, int day) {
        const double days = DateValue::FromDate(year, month, day) - DateValue::FromDate(1970, 1, 1);
        clock_.Set(static_cast<int64_t>(days * 86400000.0) + 9 * 3600000);
        doc_->ResetTaskCache();
        Record(file_).calendar->UpdateToday();
    };
    ReservationRule rule = Daily(L"leap [$YYYY]");
    rule.w = 2;
    rule.n = 29;
    rule.next = DateValue::FromDate(2024, 2, 29); // this year's task was made
    folder_->SetReservationRule(-1, rule);

    ASSERT_TRUE(doc_->Reservation0(folder_, false));
    ASSERT_EQ(folder_->children.size(), 1u);
    EXPECT_EQ(folder_->children[0]->name, L"leap 2028");
    EXPECT_EQ(folder_->children[0]->begin, DateValue::FromDate(2028, 2, 29));
    EXPECT_EQ(Rule().next, DateValue::FromDate(2028, 2, 29));

    struct Case {
        int year, month, day;
        size_t tasks;
        int nextYear;
    } cases[] = {
        {2025, 2, 28, 1, 2028}, {2025, 3, 1, 1, 2028}, {2027, 3, 1, 1, 2028},
        {2028, 2, 28, 1, 2028}, {2028, 2, 29, 2, 2032}, {2031, 3, 1, 2, 2032},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << "/" << c.month << "/" << c.day);
        setToday(c.year, c.month, c.day);
        doc_->Reservation0(folder_, false);
        EXPECT_EQ(folder_->children.size(), c.tasks);
        EXPECT_EQ(Rule().next, DateValue::FromDate(c.nextYear, 2, 29));
    }
    EXPECT_EQ(folder_->children[0]->name, L"leap 2032");
}

TEST_F(VornDocReservationTest, NothingIsGeneratedWhereItMayNotBe)
{
    folder_->SetReservationRule(-1, Daily());
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::function<void()> undo;
    };
    CTask* other = AddTask(file_, L"other");
    const Case cases[] = {
        {"switched off", [&] { doc_->reservation_enabled = false; }, [&] { doc_->reservation_enabled = true; }},
        {"read-only file", [&] { Record(file_).writable = false; }, [&] { Record(file_).writable = true; }},
        {"two tasks selected",
         [&] {
             doc_->SelectTask(folder_);
             doc_->SelectTask(other);
         },
         [&] { doc_->ClearSelection(); }},
    };
    for (const Case& c : cases) {
        c.arrange();
        EXPECT_FALSE(doc_->Reservation0(folder_, false)) << c.what;
        EXPECT_FALSE(doc_->Reservation0(file_, true)) << c.what;
        EXPECT_FALSE(doc_->ReservationFile(file_, true)) << c.what;
        EXPECT_TRUE(folder_->children.empty()) << c.what;
        EXPECT_FALSE(IsDateSet(Rule().next)) << c.what;
        c.undo();
    }
    // A task that is no folder keeps its rules to itself.
    other->SetReservationRule(-1, Daily());
    EXPECT_FALSE(doc_->Reservation0(other, false));
    EXPECT_TRUE(doc_->Reservation0(file_, true));
    EXPECT_EQ(folder_->children.size(), 1u);
}

// The recursive form reaches every folder below the task.
TEST_F(VornDocReservationTest, RecursiveGenerationReachesNestedFolders)
{
    CTask* inner = AddTask(folder_, L"inner", true);
    inner->SetReservationRule(-1, Daily(L"inner"));
    file_->SetReservationRule(-1, Daily(L"top"));
    ASSERT_TRUE(doc_->Reservation0(file_, true));
    EXPECT_EQ(TaskNames(file_), (std::vector<std::wstring>{L"top", L"routine", L"inner", L"inner"}));
}

// The day's task is no step of the user's: an undo or redo of a step over
// its folder, made before the task came, neither takes the task out of the
// folder nor sets the rule back to make it again.
TEST_F(VornDocReservationTest, UndoAndRedoOfAnEarlierStepKeepTheDaysTask)
{
    struct Case {
        const char* name;
        bool move; // else a rename
    };
    for (const Case& c : {Case{"moved into another folder", true}, Case{"renamed", false}}) {
        SCOPED_TRACE(c.name);
        folder_ = AddTask(file_, L"routine", true);
        CTask* home = AddTask(file_, L"home", true);
        ReservationRule rule = Daily(L"daily");
        rule.next = Day(0);
        folder_->SetReservationRule(-1, rule);
        if (c.move) {
            ASSERT_TRUE(doc_->MoveTask(home, 0, folder_));
        } else {
            doc_->NoteTaskChange(folder_);
            folder_->name = L"routine 2";
        }
        ASSERT_TRUE(doc_->CommitTaskChange());

        ASSERT_TRUE(doc_->Reservation0(folder_, false));
        ASSERT_EQ(folder_->children.size(), 1u);
        const TaskPtr made = folder_->children[0];
        const DateValue next = Rule().next;

        ASSERT_TRUE(doc_->Undo());
        EXPECT_EQ(folder_->parent, file_);
        EXPECT_EQ(folder_->name, L"routine");
        EXPECT_EQ(folder_->children, std::vector<TaskPtr>{made});
        EXPECT_EQ(Rule().next, next);
        EXPECT_FALSE(doc_->Reservation0(folder_, false)) << "the day's task is made once";

        ASSERT_TRUE(doc_->Redo());
        EXPECT_EQ(folder_->parent, c.move ? home : file_);
        EXPECT_EQ(folder_->name, c.move ? L"routine" : L"routine 2");
        EXPECT_EQ(folder_->children, std::vector<TaskPtr>{made});
        EXPECT_EQ(Rule().next, next);
    }
}

// The day's task made in a folder a step moved out of another file: an undo
// of the move takes the folder back there with the task, a redo out again.
// The file that holds the task reads as modified (its disk lacks it), with
// the move saved before the day check and not.
TEST_F(VornDocReservationTest, TheDaysTaskAnUndoCarriesIntoAnotherFileLeavesItModified)
{
    int n = 0;
    for (const bool saved : {false, true}) {
        SCOPED_TRACE(saved ? "the move saved" : "the move not saved");
        CTask* other = AddFile(L"other " + std::to_wstring(++n));
        folder_ = AddTask(file_, L"routine " + std::to_wstring(n), true);
        ReservationRule rule = Daily(L"daily");
        rule.next = Day(0);
        folder_->SetReservationRule(-1, rule);
        ASSERT_TRUE(doc_->MoveTask(other, 0, folder_));
        ASSERT_TRUE(doc_->CommitTaskChange());
        if (saved)
            for (CTask* file : {file_, other})
                Record(file).saved_changes = Record(file).changes;

        ASSERT_TRUE(doc_->ReservationFile(other, false)); // the file's node, as the day check passes it
        ASSERT_EQ(folder_->children.size(), 1u);
        const TaskPtr made = folder_->children[0];
        EXPECT_TRUE(Modified(other));

        ASSERT_TRUE(doc_->Undo());
        ASSERT_EQ(doc_->GetFileNode(folder_), file_);
        EXPECT_EQ(folder_->children, std::vector<TaskPtr>{made}) << "the day's task goes with its folder";
        EXPECT_TRUE(Modified(file_)) << "undone: the file holds the day's task";
        ASSERT_TRUE(doc_->Redo());
        ASSERT_EQ(doc_->GetFileNode(folder_), other);
        EXPECT_TRUE(Modified(other)) << "redone";
    }
}

// The day check of a file (as the idle day check and an open run it, on the
// file's node) leaves a file alone whose tasks no undo or redo carries the
// day's task into: a step moved only another task between the two files.
TEST_F(VornDocReservationTest, TheDaysTaskLeavesAFileAloneWhoseOnlyStepMovedAnotherTask)
{
    struct Case {
        const char* name;
        bool intoTheRulesFile; // the task moved from the other file into the rule's file
        bool undone;           // the move undone before the day check
    };
    const Case cases[] = {
        {"a task moved into the rule's file", true, false},
        {"a task moved out of the rule's file, undone", false, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTask* other = AddFile(L"other " + std::to_wstring(++n));
        folder_ = AddTask(file_, L"routine " + std::to_wstring(n), true);
        ReservationRule rule = Daily(L"daily");
        rule.next = Day(0);
        folder_->SetReservationRule(-1, rule);
        CTask* memo = AddTask(c.intoTheRulesFile ? other : file_, L"memo " + std::to_wstring(n));
        ASSERT_TRUE(doc_->MoveTask(c.intoTheRulesFile ? file_ : other, 0, memo));
        ASSERT_TRUE(doc_->CommitTaskChange());
        if (c.undone)
            ASSERT_TRUE(doc_->Undo());
        MarkSaved(file_);
        MarkSaved(other);

        ASSERT_TRUE(doc_->ReservationFile(file_, false));
        ASSERT_EQ(folder_->children.size(), 1u);
        EXPECT_TRUE(Modified(file_));
        EXPECT_FALSE(Modified(other)) << "nothing of the day's check is in it";
    }
}

// A rule added in a step makes its first task within that step: an undo of
// the step takes both back, and an undo of an older step over the folder
// then leaves the task out as well.
TEST_F(VornDocReservationTest, UndoOfAnOlderStepAfterTheRulesStepKeepsItsTaskOut)
{
    doc_->NoteTaskChange(folder_);
    folder_->name = L"routine 2";
    ASSERT_TRUE(doc_->CommitTaskChange());

    doc_->NoteTaskChange(folder_);
    ReservationRule rule = Daily(L"daily");
    rule.next = Day(0);
    folder_->SetReservationRule(-1, rule);
    folder_->SetDirty();
    ASSERT_TRUE(doc_->Reservation0(folder_, false));
    ASSERT_TRUE(doc_->CommitTaskChange());
    ASSERT_EQ(folder_->children.size(), 1u);

    ASSERT_TRUE(doc_->Undo());
    EXPECT_TRUE(folder_->children.empty());
    EXPECT_TRUE(folder_->rules.empty());
    ASSERT_TRUE(doc_->Undo());
    EXPECT_EQ(folder_->name, L"routine");
    EXPECT_TRUE(folder_->children.empty()) << "the task of a rule taken back stays out";

    ASSERT_TRUE(doc_->Redo());
    EXPECT_EQ(folder_->name, L"routine 2");
    EXPECT_TRUE(folder_->children.empty());
    ASSERT_TRUE(doc_->Redo());
    EXPECT_EQ(folder_->children.size(), 1u);
}

// A generation that makes room moves its folder's oldest task to the bin
// as no step of the user's; the older steps over the folder keep the task
// in the bin, so undoing one after the other leaves each task in one
// place.
TEST_F(VornDocReservationTest, UndoAfterRoomWasMadeLeavesEveryTaskInOnePlace)
{
    folder_->res_del_over_limit = 2;
    CTask* finished = AddChild(L"finished", -5, true);
    AddChild(L"open", 99, false);
    doc_->NoteTaskChange(folder_);
    folder_->name = L"routine 2";
    ASSERT_TRUE(doc_->CommitTaskChange());
    folder_->SetReservationRule(-1, Daily(L"new"));

    ASSERT_TRUE(doc_->Reservation0(folder_, false));
    ASSERT_EQ(finished->parent, bin_);
    doc_->CommitTaskChange();

    while (doc_->Undo()) {
    }
    EXPECT_EQ(folder_->name, L"routine");
    size_t places = 0;
    for (const CTask* holder : {folder_, bin_})
        for (const TaskPtr& child : holder->children)
            places += child.get() == finished ? 1 : 0;
    EXPECT_EQ(places, 1u);
    const std::vector<TaskPtr>& siblings = finished->parent->children;
    EXPECT_TRUE(std::any_of(siblings.begin(), siblings.end(),
                            [finished](const TaskPtr& child) { return child.get() == finished; }))
        << "the task stands in the folder it names as its own";
}

// The day check makes room in a full folder: the finished task goes to the
// bin and the day's task comes in, neither as a step of the user's. Whatever
// the user did before, had under way then or does after, each undo and redo
// takes back or does again the user's own step alone: never the move to the
// bin, never the day's task; every task stays in one place and the folder
// within its limit.
TEST_F(VornDocReservationTest, UserStepsAroundTheDayChecksRoomTakeBackOnlyTheirOwn)
{
    using Edit = std::function<void()>;
    const Edit renameFolder = [this] { Rename(folder_, L"routine 2"); };
    const Edit finishOld = [this] {
        doc_->NoteTaskChange(old_);
        old_->end_act = Day(-4);
        ASSERT_TRUE(doc_->CommitTaskChange());
    };
    const Edit renameOther = [this] { Rename(other_, L"other 2"); };
    const Edit typeOthersName = [this] {
        doc_->NoteTaskChange(other_);
        other_->name = L"other 2";
    };
    const Edit typeOldsMemo = [this] {
        doc_->NoteTaskChange(old_);
        old_->comment = L"memo";
    };
    const Edit typeFoldersName = [this] {
        doc_->NoteTaskChange(folder_);
        folder_->name = L"routine 2";
    };
    struct Case {
        const char* name;
        Edit before; // a step before the day check
        Edit during; // an edit under way when it comes, committed after it
        Edit after;  // a step after it
    };
    const Case cases[] = {
        {"another task renamed after", nullptr, nullptr, renameOther},
        {"the folder renamed before", renameFolder, nullptr, nullptr},
        {"the old task's finish changed before", finishOld, nullptr, nullptr},
        {"another task's name typed meanwhile", nullptr, typeOthersName, nullptr},
        {"the old task's memo typed meanwhile", nullptr, typeOldsMemo, nullptr},
        {"the folder's name typed meanwhile", nullptr, typeFoldersName, nullptr},
        {"one of each", renameFolder, typeOldsMemo, renameOther},
    };
    struct Fields {
        std::wstring folder, other, memo;
        DateValue finish;
    };
    const auto fields = [this] { return Fields{folder_->name, other_->name, old_->comment, old_->end_act}; };
    const auto expectFields = [&](const Fields& expected, const char* when) {
        const Fields now = fields();
        EXPECT_EQ(now.folder, expected.folder) << when;
        EXPECT_EQ(now.other, expected.other) << when;
        EXPECT_EQ(now.memo, expected.memo) << when;
        EXPECT_EQ(now.finish, expected.finish) << when;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FullFolderDueToday();
        const Fields first = fields();
        int steps = 0;
        if (c.before) {
            ASSERT_NO_FATAL_FAILURE(c.before());
            ++steps;
        }
        if (c.during)
            c.during();
        doc_->OnNewDate();
        ASSERT_EQ(old_->parent, bin_) << "the day check made room";
        const TaskPtr made = DaysTask();
        ASSERT_NE(made.get(), nullptr);
        if (c.during) {
            ASSERT_TRUE(doc_->CommitTaskChange());
            ++steps;
        }
        if (c.after) {
            ASSERT_NO_FATAL_FAILURE(c.after());
            ++steps;
        }
        const Fields last = fields();
        ExpectDayCheckKept(made);

        for (int i = 0; i < steps; ++i) {
            SCOPED_TRACE(testing::Message() << "undo " << i + 1);
            ASSERT_TRUE(doc_->Undo());
            ExpectDayCheckKept(made);
        }
        EXPECT_FALSE(doc_->Undo()) << "the day check left no step";
        expectFields(first, "after the undos");
        for (int i = 0; i < steps; ++i) {
            SCOPED_TRACE(testing::Message() << "redo " << i + 1);
            ASSERT_TRUE(doc_->Redo());
            ExpectDayCheckKept(made);
        }
        expectFields(last, "after the redos");
        EXPECT_FALSE(doc_->Reservation0(folder_, false)) << "the day's task is made once";
    }
}

// The day check's own save writes the room it made as it writes the day's
// task: no step of it joins the history. The file reads as saved; an undo
// of the user's step before takes back that step alone and leaves the file
// modified, its list no longer the one on disk.
TEST_F(VornDocReservationTest, SaveOfTheDayCheckMakesNoStepOfItsRoom)
{
    testsupport::TempDir dir;
    FullFolderDueToday();
    const std::wstring path = dir.wfile("plan.xhc5");
    Record(file_).path = path;
    Rename(other_, L"other 2");
    SetProgramReady();

    doc_->OnNewDate();
    ASSERT_EQ(old_->parent, bin_);
    const TaskPtr made = DaysTask();
    ASSERT_NE(made.get(), nullptr);
    EXPECT_FALSE(Modified(file_));
    EXPECT_EQ(doc_->undo_list.size(), 1u) << "the user's rename alone";
    CTaskFile written;
    ASSERT_TRUE(testsupport::ReadTaskFile(path, written));
    EXPECT_NE(FindNamedIn(written.GetRoot().get(), L"new"), nullptr);
    EXPECT_EQ(FindNamedIn(written.GetRoot().get(), L"old"), nullptr);

    ASSERT_TRUE(doc_->Undo());
    EXPECT_EQ(other_->name, L"other");
    ExpectDayCheckKept(made);
    EXPECT_TRUE(Modified(file_));
    EXPECT_FALSE(doc_->Undo());
    ASSERT_TRUE(doc_->Redo());
    EXPECT_EQ(other_->name, L"other 2");
    ExpectDayCheckKept(made);
}

// The day check's tasks are in no step of the user's, so while they are not
// on disk no state the history reaches is the one saved: wherever its save
// failed (the file's folder gone) or waits (the start has not ended), each
// undo and redo leaves the file modified, before the user's step was saved
// and after.
TEST_F(VornDocReservationTest, UnsavedDayCheckLeavesNoStateOfTheHistoryReadingAsSaved)
{
    struct Case {
        const char* name;
        bool stepSaved; // the user's step was saved before the day check
        bool ready;     // else the day check's save waits for the start's end
    };
    const Case cases[] = {
        {"save failed, the step saved", true, true},
        {"save failed, the step unsaved", false, true},
        {"save waiting, the step saved", true, false},
        {"save waiting, the step unsaved", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        const std::filesystem::path folder = dir.file("share");
        std::filesystem::create_directory(folder);
        FullFolderDueToday();
        Record(file_).path = WidePath((folder / "plan.xhc5").string());
        SetProgramReady();
        ASSERT_TRUE(doc_->SaveDocument(file_, L""));
        Rename(other_, L"other 2");
        if (c.stepSaved) {
            ASSERT_TRUE(doc_->SaveDocument(file_, L""));
        }
        std::filesystem::remove_all(folder);
        if (!c.ready)
            ResetProgramReadyForTests();
        host_.boxes.clear();

        doc_->OnNewDate();
        ASSERT_NE(DaysTask().get(), nullptr);
        ASSERT_EQ(old_->parent, bin_);
        const bool told = std::any_of(host_.boxes.begin(), host_.boxes.end(), [](const auto& box) {
            return box.text == L"定期タスクの生成に伴うファイル保存が失敗しました。(2)";
        });
        EXPECT_EQ(told, c.ready);
        EXPECT_TRUE(Modified(file_));
        ASSERT_TRUE(doc_->Undo());
        EXPECT_TRUE(Modified(file_)) << "undone";
        ASSERT_TRUE(doc_->Redo());
        EXPECT_TRUE(Modified(file_)) << "redone";
    }
}

// ---- making room -----------------------------------------------------------------------------

// At its own limit a folder gives up its earliest finished generated task.
TEST_F(VornDocReservationTest, FolderAtItsLimitGivesUpTheEarliestFinishedGeneratedTask)
{
    folder_->res_del_over_limit = 5;
    AddChild(L"open generated", 99, true);
    CTask* later = AddChild(L"finished later", -2, true);
    CTask* earlier = AddChild(L"finished earlier", -5, true);
    AddChild(L"finished by hand", -9, false);
    AddChild(L"open", 99, false);
    const GUID earlierId = earlier->id;
    folder_->SetReservationRule(-1, Daily(L"new"));

    ASSERT_TRUE(doc_->Reservation0(folder_, false));
    EXPECT_EQ(TaskNames(folder_), (std::vector<std::wstring>{L"new", L"open generated", L"finished later",
                                                             L"finished by hand", L"open"}));
    ASSERT_FALSE(bin_->children.empty());
    EXPECT_EQ(bin_->children[0].get(), earlier);
    EXPECT_NE(earlier->id, earlierId);
    EXPECT_EQ(later->parent, folder_);
}

// Below its own limit the folder keeps its finished tasks; without finished
// generated tasks it grows past the limit.
TEST_F(VornDocReservationTest, OwnLimitMovesOnlyFinishedGeneratedTasks)
{
    folder_->res_del_over_limit = 3;
    AddChild(L"finished by hand", -9, false);
    AddChild(L"open generated", 99, true);
    AddChild(L"open", 99, false);
    folder_->SetReservationRule(-1, Daily(L"new"));
    ASSERT_TRUE(doc_->Reservation0(folder_, false));
    EXPECT_EQ(folder_->children.size(), 4u);
    EXPECT_TRUE(bin_->children.empty());
}

// At 2000 children any finished task gives way, the earliest first.
TEST_F(VornDocReservationTest, ChildLimitMovesTheEarliestFinishedTaskOfAnyKind)
{
    AddChild(L"finished later", -1, true);
    CTask* earliest = AddChild(L"finished by hand", -4, false);
    AddChild(L"same day, second", -4, false);
    Fill(CVornDoc::kChildLimit);
    folder_->SetReservationRule(-1, Daily(L"new"));

    ASSERT_TRUE(doc_->Reservation0(folder_, false));
    EXPECT_EQ(folder_->children.size(), CVornDoc::kChildLimit);
    EXPECT_EQ(folder_->children[0]->name, L"new");
    ASSERT_EQ(bin_->children.size(), 1u);
    EXPECT_EQ(bin_->children[0].get(), earliest);
    EXPECT_TRUE(host_.boxes.empty());
}

TEST_F(VornDocReservationTest, ChildLimitWithoutFinishedTasksCancelsWithItsMessage)
{
    Fill(CVornDoc::kChildLimit);
    folder_->SetReservationRule(-1, Daily());

    EXPECT_FALSE(doc_->Reservation0(folder_, false));
    EXPECT_EQ(folder_->children.size(), CVornDoc::kChildLimit);
    EXPECT_FALSE(IsDateSet(Rule().next));
    ASSERT_EQ(host_.boxes.size(), 1u);
    EXPECT_EQ(host_.boxes[0].caption, L"予約タスク");
    EXPECT_EQ(host_.boxes[0].text, L"\"routine\"のタスク数が上限に達したため、予約タスクの追加がキャンセルされました。\n"
                                   L"古いタスクを自動削除するように設定するか、手動で不要なタスクを削除してください。");
    EXPECT_EQ(host_.boxes[0].icon, MsgIcon::Error);
    EXPECT_GE(host_.splash_hides, 1);
    EXPECT_FALSE(doc_->ReservationFile(file_, true));
    EXPECT_TRUE(doc_->delayed_save_queue.empty());
    EXPECT_FALSE(Modified(file_));
}

// Earlier passes made tasks before the limit stopped the generation: the
// message is shown, and the file still counts as changed and waits for its
// save.
TEST_F(VornDocReservationTest, ChildLimitAfterEarlierPassesStillReportsTheChange)
{
    Fill(CVornDoc::kChildLimit - 2);
    ReservationRule rule = Daily(L"new");
    rule.next = Day(-5);
    folder_->SetReservationRule(-1, rule);

    ASSERT_TRUE(doc_->ReservationFile(file_, true));
    EXPECT_EQ(folder_->children.size(), CVornDoc::kChildLimit);
    EXPECT_EQ(Rule().next, Day(-3));
    EXPECT_TRUE(HasBox(L"予約タスク"));
    EXPECT_TRUE(Modified(file_));
    EXPECT_EQ(doc_->delayed_save_queue, (std::vector<CTask*>{file_}));
}

// ---- whole files ---------------------------------------------------------------------------

TEST_F(VornDocReservationTest, FileIsMarkedOrQueuedUntilTheProgramIsReady)
{
    folder_->SetReservationRule(-1, Daily());
    ASSERT_TRUE(doc_->ReservationFile(file_, false));
    EXPECT_TRUE(Modified(file_));
    EXPECT_TRUE(doc_->delayed_save_queue.empty());

    MarkSaved(file_);
    NextDay();
    ASSERT_TRUE(doc_->ReservationFile(file_, true));
    EXPECT_TRUE(Modified(file_));
    EXPECT_EQ(doc_->delayed_save_queue, (std::vector<CTask*>{file_}));
    // A second generation before the save does not queue the file twice.
    NextDay();
    ASSERT_TRUE(doc_->ReservationFile(file_, true));
    EXPECT_EQ(doc_->delayed_save_queue.size(), 1u);
}

TEST_F(VornDocReservationTest, ReadyProgramSavesTheFileAtOnce)
{
    testsupport::TempDir dir;
    const std::wstring path = dir.wfile("plan.xhc5");
    Record(file_).path = path;
    folder_->SetReservationRule(-1, Daily(L"saved"));
    SetProgramReady();

    ASSERT_TRUE(doc_->ReservationFile(file_, true));
    EXPECT_FALSE(Modified(file_));
    EXPECT_TRUE(doc_->delayed_save_queue.empty());
    CTaskFile written;
    ASSERT_TRUE(testsupport::ReadTaskFile(path, written));
    EXPECT_EQ(TaskNames(written.GetRoot().get()), (std::vector<std::wstring>{L"routine", L"saved"}));
}

// A save that fails says so, and the file keeps reading as modified.
TEST_F(VornDocReservationTest, FailedSaveLeavesTheFileModified)
{
    Record(file_).path = settings_.wfile("missing-folder/plan.xhc5");
    folder_->SetReservationRule(-1, Daily());
    SetProgramReady();
    ASSERT_TRUE(doc_->ReservationFile(file_, true));
    ASSERT_FALSE(host_.boxes.empty());
    EXPECT_EQ(host_.boxes.back().text, L"定期タスクの生成に伴うファイル保存が失敗しました。(2)");
    EXPECT_TRUE(Modified(file_));
}

// Opening a file runs its generation; with the setting off nothing comes.
TEST_F(VornDocReservationTest, OpeningAFileGeneratesItsDueTasks)
{
    testsupport::TempDir dir;
    const std::wstring path = dir.wfile("routine.xhc5");
    {
        TaskPtr root = CTask::Create(nullptr, nullptr, TaskNodeKind::File);
        root->type = L"file";
        root->name = L"routine";
        root->folder = true;
        root->EnsureIdentity();
        TaskPtr folder = CTask::Create(root.get());
        folder->name = L"daily";
        folder->folder = true;
        folder->EnsureIdentity();
        folder->SetReservationRule(-1, Daily(L"made"));
        OpenFileInfo record;
        record.RenewIds(true);
        CTaskFile file;
        file.SetContent(root, record);
        VornApp::FileHandle handle = VornApp::CreateFileRetry(VornApp::kCreateAlways, VornApp::kFileAttributeNormal,
                                                              path, VornApp::kGenericRead | VornApp::kGenericWrite, false);
        ASSERT_TRUE(handle);
        ASSERT_TRUE(file.Save(handle, false, path.c_str()));
    }
    for (bool enabled : {false, true}) {
        doc_ = std::make_unique<CVornDoc>();
        doc_->reservation_enabled = enabled;
        ASSERT_TRUE(doc_->OnOpenDocument(path));
        CTask* opened = doc_->FindFileByPath(path);
        ASSERT_NE(opened, nullptr);
        const std::vector<std::wstring> expected =
            enabled ? std::vector<std::wstring>{L"daily", L"made"} : std::vector<std::wstring>{L"daily"};
        EXPECT_EQ(TaskNames(opened), expected) << enabled;
        EXPECT_EQ(Record(opened).changes != Record(opened).saved_changes, enabled) << enabled;
    }
}

// A rule set back makes the day's task again: the new task never takes the
// id of the one made before, whether that is still in the file or was
// deleted.
TEST_F(VornDocReservationTest, TaskMadeAgainForTheSameDayHasAnIdOfItsOwn)
{
    for (bool deleted : {false, true}) {
        SCOPED_TRACE(deleted ? "deleted" : "still there");
        folder_->RemoveAllChildren();
        folder_->RemoveReservationRule(-1);
        ReservationRule rule = Daily(L"again");
        folder_->SetReservationRule(-1, rule);
        ASSERT_TRUE(doc_->Reservation0(folder_, false));
        ASSERT_EQ(folder_->children.size(), 1u);
        const GUID first = folder_->children[0]->id;
        if (deleted) {
            Record(file_).known_ids.insert(first); // saved with the file before
            ASSERT_TRUE(doc_->MoveToRecycler(folder_->children[0].get()));
            ASSERT_TRUE(doc_->CommitTaskChange());
            ASSERT_EQ(Record(file_).deletions.count(first), 1u);
        }
        folder_->SetReservationRule(0, rule); // next not set: from today again
        ASSERT_TRUE(doc_->Reservation0(folder_, false));
        ASSERT_EQ(folder_->children.size(), deleted ? 1u : 2u);
        const CTask* again = folder_->children[0].get();
        EXPECT_EQ(again->begin, Day(1));
        EXPECT_NE(again->id, first);
        EXPECT_EQ(file_->FindChildById(first, -1) != nullptr, !deleted);
    }
}

// The day check meets a day whose task the file holds already, or deleted:
// a merge kept another program's copy of the folder, whose rule had not
// moved on so far. It makes the day's task no second time (and the deleted
// one not again); the rule moves on. So too once the folder was dragged
// into another file, which gave it and the day's task new ids.
TEST_F(VornDocReservationTest, TheDayCheckMakesTheDaysTaskOnceAfterAMergeSetItsRuleBack)
{
    enum class Then { Stands, Deleted, Dragged };
    const std::pair<Then, const char*> cases[] = {
        {Then::Stands, "still there"},
        {Then::Deleted, "deleted"},
        {Then::Dragged, "the folder dragged into another file"},
    };
    CTask* other = AddFile(L"other");
    for (const auto& [then, what] : cases) {
        SCOPED_TRACE(what);
        if (folder_->parent != file_) {
            ASSERT_TRUE(doc_->MoveTask(file_, 0, folder_));
            doc_->CommitTaskChange();
        }
        folder_->RemoveAllChildren();
        folder_->RemoveReservationRule(-1);
        ReservationRule rule = Daily(L"day");
        rule.next = Day(0);
        folder_->SetReservationRule(-1, rule);
        ASSERT_TRUE(doc_->ReservationFile(file_, false));
        ASSERT_EQ(folder_->children.size(), 1u);
        const GUID made = folder_->children[0]->id;
        if (then == Then::Deleted) {
            Record(file_).known_ids.insert(made); // saved with the file before
            ASSERT_TRUE(doc_->MoveToRecycler(folder_->children[0].get()));
            ASSERT_TRUE(doc_->CommitTaskChange());
            ASSERT_EQ(Record(file_).deletions.count(made), 1u);
        }
        CTask* in = file_;
        if (then == Then::Dragged) {
            ASSERT_TRUE(doc_->MoveTask(other, 0, folder_));
            doc_->CommitTaskChange();
            ASSERT_EQ(folder_->parent, other);
            ASSERT_EQ(folder_->children.size(), 1u);
            ASSERT_NE(folder_->children[0]->id, made) << "a drag into another file gives new ids";
            in = other;
        }
        // The merge's copy of the folder: its rule as before the day check.
        folder_->SetReservationRule(0, rule);
        doc_->ReservationFile(in, false);
        EXPECT_EQ(folder_->children.size(), then == Then::Deleted ? 0u : 1u);
        EXPECT_EQ(file_->FindChildById(made, -1) != nullptr, then == Then::Stands);
        EXPECT_EQ(Rule().next, Day(1));
    }
}

// Two rules of one folder fall on the same day and name their tasks
// alike: the day check makes a task for each; so it does where one name
// is the other's with a number after it, once the folder was dragged into
// another file and a merge set both rules back.
TEST_F(VornDocReservationTest, TheDayCheckMakesATaskForEachRuleThatFallsOnTheDay)
{
    struct Case {
        const wchar_t* templ;
        const wchar_t* second; // the second rule's, where it differs
        bool dragged;
        const char* what;
    };
    const Case cases[] = {
        {L"点検", nullptr, false, "a name without a date"},
        {L"点検 [$M]/[$D]", nullptr, false, "a name with the date"},
        {L"点検", L"点検[$D]", true,
         "the second rule's name the first's with the day after it, the folder dragged into another file, both "
         "rules set back"},
    };
    CTask* other = AddFile(L"other");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folder_->RemoveAllChildren();
        folder_->RemoveReservationRule(-1);
        std::vector<ReservationRule> rules;
        for (int priority : {1, 3}) {
            ReservationRule rule = Daily(priority == 3 && c.second ? c.second : c.templ);
            rule.next = Day(0);
            rule.tp = priority;
            folder_->SetReservationRule(-1, rule);
            rules.push_back(rule);
        }
        ASSERT_TRUE(doc_->ReservationFile(doc_->GetFileNode(folder_), false));
        if (c.dragged) {
            ASSERT_EQ(folder_->children.size(), 2u);
            ASSERT_TRUE(doc_->MoveTask(folder_->parent == other ? file_ : other, 0, folder_));
            doc_->CommitTaskChange();
            for (int i = 0; i < 2; ++i)
                folder_->SetReservationRule(i, rules[static_cast<size_t>(i)]);
            doc_->ReservationFile(doc_->GetFileNode(folder_), false);
        }
        EXPECT_EQ(folder_->children.size(), 2u);
        if (folder_->children.size() == 2u)
            EXPECT_NE(folder_->children[0]->priority, folder_->children[1]->priority);
        for (const TaskPtr& made : folder_->children)
            EXPECT_EQ(made->begin, Day(1));
        EXPECT_EQ(Rule(0).next, Day(1));
        EXPECT_EQ(Rule(1).next, Day(1));
    }
}

// A task of the user's that looks like a day's task (copied from one, so
// marked as made by a rule, its dates set to the day, the program's number
// after the name) is no rule's: the day check still makes the rule's own.
TEST_F(VornDocReservationTest, TheDayCheckMakesTheDaysTaskBesideAUsersCopyOfOne)
{
    folder_->RemoveAllChildren();
    folder_->RemoveReservationRule(-1);
    CTask* copy = AddTask(folder_, L"点検2", false);
    copy->res_auto = true;
    copy->begin = Day(1);
    copy->end = Day(1);
    ReservationRule rule = Daily(L"点検");
    rule.next = Day(0);
    folder_->SetReservationRule(-1, rule);
    doc_->ReservationFile(file_, false);
    EXPECT_EQ(folder_->children.size(), 2u);
    EXPECT_NE(folder_->FindChildByName(L"点検"), nullptr) << "the rule's day task";
    EXPECT_EQ(Rule().next, Day(1));
}

// The id of the task a rule makes for a day is the same in every program
// that makes it from the same folder, rule and day, and another as soon as
// any one of the three differs.
TEST_F(VornDocReservationTest, TheDaysTaskIdComesFromTheFolderTheRuleAndTheDay)
{
    const GUID folderId = NewRandomGuid();
    const GUID ruleId = NewRandomGuid();
    // The id of the task made for `day` in a folder of that id by a rule of
    // that id, due since `due`; the folder starts empty each time, so that
    // the file knows none of the ids.
    auto madeId = [this](const GUID& folder, const GUID& rule, const DateValue& due, const DateValue& day) {
        folder_->RemoveAllChildren();
        folder_->id = folder;
        folder_->RemoveReservationRule(-1);
        ReservationRule r = Daily(L"made");
        r.id = rule;
        r.next = due;
        folder_->SetReservationRule(-1, r);
        EXPECT_TRUE(doc_->Reservation0(folder_, false));
        for (const TaskPtr& child : folder_->children)
            if (child->begin == day)
                return child->id;
        ADD_FAILURE() << "no task for the day";
        return GUID_NULL;
    };
    const GUID reference = madeId(folderId, ruleId, Day(0), Day(1));
    struct Case {
        const char* name;
        GUID folder;
        GUID rule;
        DateValue due;
        DateValue day;
        bool same;
    };
    const Case cases[] = {
        {"the same folder, rule and day", folderId, ruleId, Day(0), Day(1), true},
        {"another folder", NewRandomGuid(), ruleId, Day(0), Day(1), false},
        {"another rule", folderId, NewRandomGuid(), Day(0), Day(1), false},
        {"another day", folderId, ruleId, Day(-1), Day(0), false},
    };
    for (const Case& c : cases) {
        const GUID id = madeId(c.folder, c.rule, c.due, c.day);
        EXPECT_FALSE(IsNullGuid(id)) << c.name;
        EXPECT_EQ(id == reference, c.same) << c.name;
    }
}

// Two programs open one shared file on the day its rule is due, neither of
// them saving at once: each makes the day's task. Whichever saves first, the
// file then holds one task for the day, the rule has moved on once, and both
// users' own edits are kept.
TEST_F(VornDocReservationTest, TwoProgramsMakingTheSameDaysTaskLeaveOneTask)
{
    struct Case {
        const char* name;
        bool firstOpenerSavesFirst;
    };
    const Case cases[] = {{"the first to open saves first", true}, {"the last to open saves first", false}};
    testsupport::TempDir dir;
    const std::wstring path = dir.wfile("shared.xhc5");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Program programs[2];
        ASSERT_NO_FATAL_FAILURE(OpenSharedFileInTwoPrograms(path, programs));
        // Each user edits a task of their own, then saves.
        const wchar_t* const edits[2][2] = {{L"a", L"a by the first"}, {L"b", L"b by the second"}};
        for (int i = 0; i < 2; ++i) {
            Program& p = programs[i];
            SetModelHost(p.doc.get());
            clock_.Advance(5000);
            CTask* task = p.file->FindChildByName(edits[i][0]);
            ASSERT_NE(task, nullptr);
            p.doc->NoteTaskChange(task);
            task->name = edits[i][1];
            ASSERT_TRUE(p.doc->CommitTaskChange());
        }
        for (int i : c.firstOpenerSavesFirst ? std::vector<int>{0, 1} : std::vector<int>{1, 0})
            ASSERT_NO_FATAL_FAILURE(Save(programs[i]));

        CTaskFile written;
        ASSERT_TRUE(testsupport::ReadTaskFile(path, written));
        const CTask* root = written.GetRoot().get();
        EXPECT_EQ(TaskNames(root),
                  (std::vector<std::wstring>{L"定例", L"週次定例会", L"a by the first", L"b by the second"}));
        ASSERT_FALSE(root->children.empty());
        ReservationRule stored;
        ASSERT_TRUE(root->children[0]->GetReservationRule(0, stored));
        EXPECT_EQ(stored.next, Day(1));
        ASSERT_EQ(root->children[0]->children.size(), 1u);
        EXPECT_EQ(root->children[0]->children[0]->begin, Day(1));
        for (Program& p : programs)
            Close(p);
    }
}

// Two programs hold the shared file. One user changes the rule's folder (its
// memo) and saves; overnight the other program's day check makes the next
// day's task, moves the folder's rule on and saves. The day check's change of
// the folder is no user's: the user's change stays, in the file and in both
// programs, without a word of a change made on both sides, and the next
// day's task stands once, also after the first program's own day check.
TEST_F(VornDocReservationTest, TheDayCheckKeepsAnotherProgramsChangeOfTheRulesFolder)
{
    testsupport::TempDir dir;
    const std::wstring path = dir.wfile("shared.xhc5");
    Program programs[2];
    ASSERT_NO_FATAL_FAILURE(OpenSharedFileInTwoPrograms(path, programs));
    for (Program& p : programs)
        ASSERT_NO_FATAL_FAILURE(Save(p));
    Program& a = programs[0];
    Program& b = programs[1];

    ASSERT_NO_FATAL_FAILURE(WriteRuleFolderMemo(a, L"Aのメモ"));

    const auto daysTasks = [](const CTask* file, const DateValue& day) {
        const CTask* rules = file->FindChildByName(L"定例");
        return rules ? std::count_if(rules->children.begin(), rules->children.end(),
                                     [&day](const TaskPtr& t) { return t->res_auto && t->begin == day; })
                     : -1;
    };
    const auto nextDay = [this](Program& p) {
        SetModelHost(p.doc.get());
        p.doc->GetFileInfo(p.file).calendar->UpdateToday();
        SetProgramReady();
        host_.boxes.clear();
        p.doc->OnNewDate();
    };
    clock_.Advance(86400000);
    ASSERT_NO_FATAL_FAILURE(nextDay(b));
    EXPECT_EQ(daysTasks(b.file, Day(1)), 1) << "the day check made the next day's task";
    for (const auto& box : host_.boxes)
        EXPECT_EQ(box.text.find(L"定例"), std::wstring::npos) << Utf8FromWide(box.text);

    CTaskFile written;
    ASSERT_TRUE(testsupport::ReadTaskFile(path, written));
    const CTask* onDisk = written.GetRoot()->FindChildByName(L"定例");
    ASSERT_NE(onDisk, nullptr);
    EXPECT_EQ(onDisk->comment, L"Aのメモ") << "the user's change stays in the file";
    EXPECT_EQ(daysTasks(written.GetRoot().get(), Day(1)), 1);
    EXPECT_EQ(b.file->FindChildByName(L"定例")->comment, L"Aのメモ") << "and in the day check's program";

    ASSERT_NO_FATAL_FAILURE(nextDay(a));
    ASSERT_NO_FATAL_FAILURE(Save(a));
    ASSERT_NO_FATAL_FAILURE(Save(b));
    for (Program* p : {&a, &b}) {
        EXPECT_EQ(p->file->FindChildByName(L"定例")->comment, L"Aのメモ");
        EXPECT_EQ(daysTasks(p->file, Day(1)), 1) << "the next day's task stands once";
    }
    for (Program& p : programs)
        Close(p);
}

// The user changes the rule's folder (its memo) and saves; an older copy of
// the file is put back on disk (a backup, a sync tool). The next day's check
// makes the day's task and saves: the day check's change gives way to no
// older version, and the user's memo stays, in the program and in the file.
TEST_F(VornDocReservationTest, TheDayCheckKeepsTheUsersChangeOfTheFolderAgainstAnOlderCopy)
{
    testsupport::TempDir dir;
    const std::wstring path = dir.wfile("shared.xhc5");
    const std::wstring older = dir.wfile("older.xhc5");
    ASSERT_NO_FATAL_FAILURE(WriteSharedFile(path));
    doc_.reset();
    Program a;
    clock_.Advance(60000);
    ASSERT_NO_FATAL_FAILURE(Open(a, path));
    ASSERT_NO_FATAL_FAILURE(Save(a));
    std::filesystem::copy_file(std::filesystem::path(Utf8FromWide(path)), std::filesystem::path(Utf8FromWide(older)));
    ASSERT_NO_FATAL_FAILURE(WriteRuleFolderMemo(a, L"Aのメモ"));
    clock_.Advance(5000);
    std::filesystem::copy_file(std::filesystem::path(Utf8FromWide(older)), std::filesystem::path(Utf8FromWide(path)),
                               std::filesystem::copy_options::overwrite_existing);

    clock_.Advance(86400000);
    a.doc->GetFileInfo(a.file).calendar->UpdateToday();
    SetProgramReady();
    a.doc->OnNewDate();
    EXPECT_EQ(a.file->FindChildByName(L"定例")->comment, L"Aのメモ") << "in the program";
    CTaskFile written;
    ASSERT_TRUE(testsupport::ReadTaskFile(path, written));
    const CTask* onDisk = written.GetRoot()->FindChildByName(L"定例");
    ASSERT_NE(onDisk, nullptr);
    EXPECT_EQ(onDisk->comment, L"Aのメモ") << "in the file";
    Close(a);
}

// One user changes the day's task their program made (a comment, 終了, or
// deletes it) before saving; more than half a minute later another user's
// program opens the file and makes the same task, untouched. In either order
// of the saves the change holds: in the file and in both programs, with one
// task for the day (none once deleted), and no save's word names the task
// as changed on both sides.
TEST_F(VornDocReservationTest, AChangeOfTheDaysTaskOutlivesAnotherProgramsUntouchedCopy)
{
    enum class Change { Comment, Finished, Deleted };
    struct Case {
        const char* name;
        Change change;
        bool changerSavesFirst;
    };
    const Case cases[] = {
        {"comment, the changer saves first", Change::Comment, true},
        {"comment, the other saves first", Change::Comment, false},
        {"終了, the changer saves first", Change::Finished, true},
        {"終了, the other saves first", Change::Finished, false},
        {"deleted, the changer saves first", Change::Deleted, true},
        {"deleted, the other saves first", Change::Deleted, false},
    };
    testsupport::TempDir dir;
    const std::wstring path = dir.wfile("shared.xhc5");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(WriteSharedFile(path));
        doc_.reset();
        Program changer, other;
        clock_.Advance(60000);
        ASSERT_NO_FATAL_FAILURE(Open(changer, path));
        CTask* made = changer.file->children[0]->children.empty() ? nullptr
                                                                  : changer.file->children[0]->children[0].get();
        ASSERT_NE(made, nullptr);
        ASSERT_TRUE(made->res_auto);
        clock_.Advance(10000);
        switch (c.change) {
        case Change::Comment:
            changer.doc->NoteTaskChange(made);
            made->comment = L"保険証を持っていく";
            break;
        case Change::Finished:
            changer.doc->NoteTaskChange(made);
            ASSERT_TRUE(changer.doc->SetTaskEndAct(Day(0), false, made));
            break;
        case Change::Deleted: ASSERT_TRUE(changer.doc->MoveToRecycler(made)); break;
        }
        ASSERT_TRUE(changer.doc->CommitTaskChange());
        clock_.Advance(35000);
        ASSERT_NO_FATAL_FAILURE(Open(other, path));
        ASSERT_EQ(other.file->children[0]->children.size(), 1u) << "the other program made the task too";

        Program* order[] = {&changer, &other};
        if (!c.changerSavesFirst)
            std::swap(order[0], order[1]);
        // Each saves, then each again: both take what the file holds. The
        // other program's copy holds nothing of a user's: no save names the
        // task as changed on both sides.
        host_.boxes.clear();
        for (Program* p : {order[0], order[1], order[0], order[1]})
            ASSERT_NO_FATAL_FAILURE(Save(*p));
        for (const auto& box : host_.boxes)
            EXPECT_EQ(box.text.find(L"ほかの場所でも変更されていました"), std::wstring::npos)
                << Utf8FromWide(box.text);

        CTaskFile written;
        ASSERT_TRUE(testsupport::ReadTaskFile(path, written));
        const CTask* folders[] = {written.GetRoot()->children[0].get(), changer.file->children[0].get(),
                                  other.file->children[0].get()};
        const char* where[] = {"the file", "the changer's program", "the other program"};
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(where[i]);
            const CTask* folder = folders[i];
            if (c.change == Change::Deleted) {
                EXPECT_TRUE(folder->children.empty());
                continue;
            }
            ASSERT_EQ(folder->children.size(), 1u);
            const CTask& task = *folder->children[0];
            EXPECT_EQ(task.begin, Day(1));
            if (c.change == Change::Comment)
                EXPECT_EQ(task.comment, L"保険証を持っていく");
            else
                EXPECT_EQ(task.end_act, Day(0));
        }
        Close(changer);
        Close(other);
    }
}

} // namespace
