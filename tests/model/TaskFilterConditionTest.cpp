#include "model/TaskFilterCondition.h"

#include "ModelTestSupport.h"
#include "model/XmlDom.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Local time is JST (no daylight saving); the clock stands at 2024-05-15 10:00.
class FilterConditionTest : public ::testing::Test {
protected:
    FilterConditionTest() : zone_("JST-9"), clock_(UnixMsUtc(2024, 5, 15, 1, 0, 0)), use_clock_(clock_), use_host_(host_)
    {
        file = CTask::Create(nullptr, nullptr, TaskNodeKind::File);
        file->name = L"plan.xhc5";
        folder = Add(file.get(), L"Folder A", true);
        sub = Add(folder.get(), L"Sub", true);
        task = Add(sub.get(), L"Write report");
        calendar = std::make_unique<CCalendar>();
    }

    static TaskPtr Add(CTask* parent, const wchar_t* name, bool isFolder = false)
    {
        TaskPtr t = CTask::Create(parent, nullptr);
        t->name = name;
        t->folder = isFolder;
        return t;
    }

    bool Match(const CTaskFilterCondition& c, CTask* t) { return c.MatchTree(TaskMatchContext{t, calendar.get()}); }
    // New plan dates; the calendar forgets the ranges it cached.
    void Plan(CTask* t, DateValue begin, DateValue end)
    {
        t->begin = begin;
        t->end = end;
        calendar->UpdateToday();
    }

    ScopedTimeZone zone_;
    ManualClock clock_;
    ScopedClock use_clock_;
    FakeModelHost host_;
    ScopedModelHost use_host_;
    TaskPtr file, folder, sub, task;
    std::unique_ptr<CCalendar> calendar;
};

std::shared_ptr<CTaskFilterConditionText> TextCond(int32_t target, std::wstring text, bool negate = false,
                                                    bool whole = false)
{
    auto c = std::make_shared<CTaskFilterConditionText>();
    c->target = target;
    c->text = std::move(text);
    c->negate = negate;
    c->whole_word = whole;
    return c;
}

// ---- new values and factories ------------------------------------------------------

TEST_F(FilterConditionTest, NewConditionsCarryTheirStartValues)
{
    for (int32_t type = -3; type <= 9; ++type) {
        TaskFilterConditionPtr c = CTaskFilterCondition::CreateByType(type);
        int32_t expected = (type >= 0 && type <= 7) ? type : kConditionText;
        EXPECT_EQ(c->GetType(), expected) << type;
    }
    auto text = std::dynamic_pointer_cast<CTaskFilterConditionText>(CTaskFilterConditionText::Create());
    EXPECT_EQ(text->target, 4);
    EXPECT_FALSE(text->negate);
    EXPECT_FALSE(text->whole_word);
    auto state = std::dynamic_pointer_cast<CTaskFilterConditionState>(CTaskFilterConditionState::Create());
    EXPECT_EQ(state->state, 0);
    EXPECT_TRUE(state->negate);
    auto date = std::dynamic_pointer_cast<CTaskFilterConditionDate>(CTaskFilterConditionDate::Create());
    EXPECT_EQ(date->begin, Ymd(2024, 1, 1));
    EXPECT_EQ(date->end, Ymd(2024, 12, 31));
    auto d2 = std::dynamic_pointer_cast<CTaskFilterConditionDate2>(CTaskFilterConditionDate2::Create());
    EXPECT_EQ(d2->offset, 0);
    EXPECT_EQ(d2->length, 1);
    auto prio = std::dynamic_pointer_cast<CTaskFilterConditionPriority>(CTaskFilterConditionPriority::Create());
    EXPECT_EQ(prio->priority, 2);
    auto ts = std::dynamic_pointer_cast<CTaskFilterConditionTimestamp>(CTaskFilterConditionTimestamp::Create());
    EXPECT_EQ(ts->which, 0);
    EXPECT_EQ(ts->days, 1);
}

// ---- tree evaluation -----------------------------------------------------------------

TEST_F(FilterConditionTest, TreeCombinesChildrenWithOrAndPathsWithAnd)
{
    auto root = CTaskFilterCondition::Create();
    EXPECT_TRUE(Match(*root, task.get())) << "a root without children passes every task";

    root->children.push_back(TextCond(kTextTargetName, L"report"));
    root->children.push_back(TextCond(kTextTargetName, L"mail"));
    task->name = L"mail out";
    EXPECT_TRUE(Match(*root, task.get()));
    task->name = L"report";
    EXPECT_TRUE(Match(*root, task.get()));
    task->name = L"other";
    EXPECT_FALSE(Match(*root, task.get()));

    // A condition with children: its own test AND any child.
    auto parent = TextCond(kTextTargetName, L"weekly");
    parent->children.push_back(TextCond(kTextTargetComment, L"x"));
    parent->children.push_back(TextCond(kTextTargetComment, L"y"));
    struct Case {
        const wchar_t* name;
        const wchar_t* comment;
        bool pass;
    } cases[] = {
        {L"weekly", L"x", true}, {L"weekly", L"y", true}, {L"weekly", L"z", false}, {L"daily", L"x", false},
    };
    for (const Case& c : cases) {
        task->name = c.name;
        task->comment = c.comment;
        EXPECT_EQ(Match(*parent, task.get()), c.pass) << c.name << " " << c.comment;
    }
}

// ---- text -------------------------------------------------------------------------

TEST_F(FilterConditionTest, TextConditionTable)
{
    struct Case {
        int32_t target;
        const wchar_t* text;
        bool negate;
        bool whole;
        const wchar_t* value; // the value of the tested field; nullptr leaves it absent
        bool expected;
    };
    const Case cases[] = {
        // name: case-sensitive substring, no width or case folding
        {0, L"abc", false, false, L"xxabcxx", true},
        {0, L"abc", false, false, L"ABC", false},
        {0, L"abc", true, false, L"ABC", true},
        {0, L"ａｂｃ", false, false, L"abc", false},
        // comment with the empty text: passes empty values, negated passes set ones
        {1, L"", false, false, L"", true},
        {1, L"", false, false, L"some text", false},
        {1, L"", true, false, L"", false},
        {1, L"", true, false, L"some text", true},
        // whole words split at , ; : TAB \ and space
        {1, L"de", false, true, L"abc,de", true},
        {1, L"ab", false, true, L"abc,de", false},
        {1, L"de", false, true, L"abc de", true},
        {1, L"de", false, true, L"abc\\de", true},
        {1, L"de", false, true, L"x;;:\t de ,", true},
        {1, L"de", false, true, L"abcde", false},
        {1, L"de", true, true, L"abcde", true},
        {1, L"a b", false, true, L"a b", false},
        // user values: entry target - 3; missing entry is no value
        {4, L"v1", false, false, L"v1", true},
        {4, L"", false, false, nullptr, true},
        {4, L"v", false, false, nullptr, false},
        {4, L"v", true, false, nullptr, true},
        {13, L"ten", false, false, L"ten", true},
        // a target past the table has no value
        {14, L"", false, false, nullptr, true},
        {14, L"x", false, false, nullptr, false},
    };
    int row = 0;
    for (const Case& c : cases) {
        ++row;
        task->name = L"task";
        task->comment.clear();
        task->properties.clear();
        if (c.value) {
            if (c.target == 0)
                task->name = c.value;
            else if (c.target == 1)
                task->comment = c.value;
            else if (c.target >= 4 && c.target <= 13)
                task->SetUserValue(c.target - 3, c.value);
        }
        auto cond = TextCond(c.target, c.text, c.negate, c.whole);
        EXPECT_EQ(Match(*cond, task.get()), c.expected) << "row " << row;
        // The scratch storage is reused: a second run gives the same answer.
        EXPECT_EQ(Match(*cond, task.get()), c.expected) << "row " << row;
    }
}

TEST_F(FilterConditionTest, TextConditionOnUserColumnPassesFoldersEvenNegated)
{
    for (bool negate : {false, true}) {
        auto cond = TextCond(5, L"needle", negate);
        EXPECT_TRUE(Match(*cond, folder.get())) << negate;
    }
    // Status text (entry 0) is never a target: target 4 reads entry 1.
    task->SetUserValue(0, L"needle");
    EXPECT_FALSE(Match(*TextCond(4, L"needle"), task.get()));
}

TEST_F(FilterConditionTest, TextConditionOnFoldersAndFile)
{
    // The empty text passes a task with a folder among itself and its ancestors.
    EXPECT_TRUE(Match(*TextCond(kTextTargetFolder, L""), task.get()));
    TaskPtr loose = Add(file.get(), L"loose");
    EXPECT_FALSE(Match(*TextCond(kTextTargetFolder, L""), loose.get()));
    EXPECT_TRUE(Match(*TextCond(kTextTargetFolder, L"", true), loose.get()));
    // Folder names up the path; the task's own name only when it is a folder.
    EXPECT_TRUE(Match(*TextCond(kTextTargetFolder, L"Folder"), task.get()));
    EXPECT_TRUE(Match(*TextCond(kTextTargetFolder, L"Sub"), task.get()));
    EXPECT_FALSE(Match(*TextCond(kTextTargetFolder, L"report"), task.get()));
    EXPECT_TRUE(Match(*TextCond(kTextTargetFolder, L"report", true), task.get()));
    // File node's name.
    EXPECT_TRUE(Match(*TextCond(kTextTargetFile, L"plan"), task.get()));
    EXPECT_FALSE(Match(*TextCond(kTextTargetFile, L"other"), task.get()));
}

TEST_F(FilterConditionTest, ContextsWithoutTaskOrCalendar)
{
    struct Case {
        TaskFilterConditionPtr cond;
        bool noTask;
        bool noCalendar;
    };
    auto negatedText = TextCond(0, L"x", true);
    // Index 2 stands for the task's priority 0: the calendar is not needed.
    auto prio = std::make_shared<CTaskFilterConditionPriority>();
    auto negatedPrio = std::make_shared<CTaskFilterConditionPriority>();
    negatedPrio->negate = true;
    auto negatedStamp = std::make_shared<CTaskFilterConditionTimestamp>();
    negatedStamp->negate = true;
    const Case cases[] = {
        {CTaskFilterCondition::Create(), true, true},
        {TextCond(0, L"x"), true, true},
        {negatedText, true, true},
        {CTaskFilterConditionState::Create(), false, false},
        {CTaskFilterConditionDate::Create(), false, false},
        {CTaskFilterConditionDate2::Create(), false, false},
        {CTaskFilterConditionMonth::Create(), false, false},
        {prio, false, true},
        {negatedPrio, false, false},
        {negatedStamp, false, false},
    };
    task->begin = DateValue::Now();
    task->end = DateValue::Now();
    task->ct = DateValue::Now();
    for (const Case& c : cases) {
        EXPECT_EQ(c.cond->MatchTree(TaskMatchContext{nullptr, calendar.get()}), c.noTask) << c.cond->GetType();
        if (c.cond->GetType() != kConditionText && c.cond->GetType() != kConditionBase) {
            EXPECT_EQ(c.cond->MatchTree(TaskMatchContext{task.get(), nullptr}), c.noCalendar) << c.cond->GetType();
        }
    }
}

// ---- priority and timestamps -----------------------------------------------------------

TEST_F(FilterConditionTest, PriorityTable)
{
    const TaskPriority priorities[] = {2, 1, 0, -1, -2, 3, -3};
    for (int32_t index = 0; index <= 5; ++index) {
        for (TaskPriority p : priorities) {
            for (bool negate : {false, true}) {
                CTaskFilterConditionPriority cond;
                cond.priority = index;
                cond.negate = negate;
                task->priority = p;
                bool hit = index <= 4 && p >= -2 && p <= 2 && p == 2 - index;
                EXPECT_EQ(Match(cond, task.get()), hit != negate) << index << " " << p << " " << negate;
            }
        }
    }
}

TEST_F(FilterConditionTest, TimestampWithinDays)
{
    struct Case {
        int32_t which;
        int32_t days;
        DateValue stamp;
        bool expected;
    };
    const DateValue today = Ymd(2024, 5, 15);
    const Case cases[] = {
        {0, 1, today + 23.0 / 24, true},
        {0, 1, today - 1.0 / 24, false}, // yesterday evening
        {0, 7, today - 6, true},
        {0, 7, today - 7, false},
        {0, 1, today + 3, true}, // after today
        {0, 1, DateValue::Null(), false},
        {0, 0, today, false},
        {0, -1, today - 5, false},
        {1, 1, today + 0.5, true},
        {1, 1, today - 2, false},
    };
    for (const Case& c : cases) {
        for (bool negate : {false, true}) {
            CTaskFilterConditionTimestamp cond;
            cond.which = c.which;
            cond.days = c.days;
            cond.negate = negate;
            // The other stamp says the opposite, so the wrong source fails.
            task->ct = c.which == 0 ? c.stamp : (c.expected ? today - 30 : today);
            task->mt = c.which != 0 ? c.stamp : (c.expected ? today - 30 : today);
            EXPECT_EQ(Match(cond, task.get()), c.expected != negate)
                << c.which << " days " << c.days << " stamp " << c.stamp.Value() << " negate " << negate;
        }
    }
}

TEST_F(FilterConditionTest, TimestampFollowsTheCalendarsToday)
{
    // An hour offset that moves the calendar's day back to yesterday.
    host_.profile[{L"Calendar", L"TimeOfst"}] = L"11";
    calendar->UpdateToday();
    ASSERT_EQ(calendar->GetToday(), Ymd(2024, 5, 14));
    CTaskFilterConditionTimestamp cond;
    task->ct = Ymd(2024, 5, 14) + 0.25;
    EXPECT_TRUE(Match(cond, task.get()));
}

// ---- task states -------------------------------------------------------------------------

TEST_F(FilterConditionTest, StateConditionTable)
{
    const DateValue today = Ymd(2024, 5, 15);
    enum Kind { Done, LateStarted, LateNotStarted, Running, Stopped, NoDates, Future };
    struct Case {
        Kind kind;
        bool pass[5]; // by state index 0..4
    } cases[] = {
        {Done, {true, false, false, false, true}}, // no plan dates either
        {LateStarted, {false, true, false, false, false}},
        {LateNotStarted, {false, true, false, false, false}},
        {Running, {false, false, true, false, true}},
        {Stopped, {false, false, false, true, false}},
        {NoDates, {false, false, false, false, true}},
        {Future, {false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        TaskPtr t = Add(file.get(), L"t");
        switch (c.kind) {
        case Done:
            t->begin_act = today - 5;
            t->end_act = today - 1;
            break;
        case LateStarted:
            t->begin = today - 10;
            t->end = today - 3;
            t->begin_act = today - 9;
            break;
        case LateNotStarted:
            t->begin = today - 2;
            t->end = today + 3;
            break;
        case Running:
            t->begin_act = today - 1;
            break;
        case Stopped:
            t->begin = today - 10;
            t->stop = today - 2;
            break;
        case NoDates:
            break;
        case Future:
            t->begin = today + 40;
            t->end = today + 50;
            break;
        }
        for (int32_t index = 0; index <= 5; ++index) {
            for (bool negate : {false, true}) {
                CTaskFilterConditionState cond;
                cond.state = index;
                cond.negate = negate;
                bool hit = index <= 4 && c.pass[index];
                EXPECT_EQ(Match(cond, t.get()), hit != negate) << "kind " << c.kind << " index " << index;
            }
        }
        CTask::RemoveChild(t.get(), file.get());
    }
}

TEST_F(FilterConditionTest, WaitingTaskIsNotLate)
{
    const DateValue today = Ymd(2024, 5, 15);
    TaskPtr chain = Add(file.get(), L"chain", true);
    chain->relationship = 1; // each task waits for the one before it
    TaskPtr first = Add(chain.get(), L"first");
    TaskPtr second = Add(chain.get(), L"second");
    second->begin = today - 3;
    second->end = today + 3;
    CTaskFilterConditionState late;
    late.state = 1;
    late.negate = false;
    EXPECT_FALSE(Match(late, second.get())) << "waits for an unfinished predecessor";
    first->end_act = today - 1;
    second->wait_state = -1;
    EXPECT_TRUE(Match(late, second.get()));
    // A new state condition selects the unfinished tasks; written and read
    // back it keeps its negation.
    TaskFilterConditionPtr fresh = CTaskFilterConditionState::Create();
    EXPECT_FALSE(Match(*fresh, first.get()));
    EXPECT_TRUE(Match(*fresh, second.get()));
    pugi::xml_document doc;
    pugi::xml_node parent = doc.append_child("filter");
    ASSERT_TRUE(fresh->WriteElement(parent));
    std::vector<TaskFilterConditionPtr> back;
    CTaskFilterCondition::ReadChildren(parent, back);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_TRUE(static_cast<CTaskFilterConditionState&>(*back[0]).negate);
    EXPECT_FALSE(Match(*back[0], first.get()));
}

// ---- date ranges -------------------------------------------------------------------------


TEST_F(FilterConditionTest, FixedRangeMeetsTheTaskSpan)
{
    CTaskFilterConditionDate cond;
    cond.begin = Ymd(2024, 1, 1);
    cond.end = Ymd(2024, 1, 31);
    struct Case {
        DateValue b, e;
        bool expected;
    } cases[] = {
        {Ymd(2023, 12, 20), Ymd(2024, 1, 5), true},
        {Ymd(2023, 12, 1), Ymd(2024, 3, 1), true},
        {Ymd(2024, 2, 1), Ymd(2024, 2, 10), false},
        {Ymd(2024, 1, 31), Ymd(2024, 2, 10), true}, // touching the end
        {Ymd(2023, 12, 1), Ymd(2024, 1, 1), true},  // touching the begin
        {Ymd(2023, 12, 1), Ymd(2023, 12, 31), false},
        {DateValue::Null(), DateValue::Null(), false}, // no span
    };
    for (const Case& c : cases) {
        Plan(task.get(), c.b, c.e);
        EXPECT_EQ(Match(cond, task.get()), c.expected) << c.b.Value() << " " << c.e.Value();
    }
    // A null bound matches nothing.
    Plan(task.get(), Ymd(2024, 1, 10), Ymd(2024, 1, 12));
    cond.end = DateValue::Null();
    EXPECT_FALSE(Match(cond, task.get()));
}

TEST_F(FilterConditionTest, DayRangeCountsFromToday)
{
    const DateValue today = Ymd(2024, 5, 15);
    struct Case {
        int32_t offset, length;
        DateValue b, e;
        bool expected;
    } cases[] = {
        {-7, 7, today - 3, today + 10, true},
        {-7, 7, today - 20, today - 7, true},
        {-7, 7, today, today, false},
        {-7, 7, today - 20, today + 20, false}, // spanning the window does not count
        {0, 1, today, today + 5, true},
        {0, 1, today + 1, today + 5, false},
        {7, 7, today + 13, today + 30, true},
        {7, 7, today + 14, today + 30, false},
    };
    for (const Case& c : cases) {
        CTaskFilterConditionDate2 cond;
        cond.offset = c.offset;
        cond.length = c.length;
        Plan(task.get(), c.b, c.e);
        EXPECT_EQ(Match(cond, task.get()), c.expected) << c.offset << "/" << c.length << " " << c.b.Value();
    }
}

TEST_F(FilterConditionTest, MonthRangeCountsFromTheCurrentMonth)
{
    struct Case {
        int32_t offset, length;
        DateValue b, e;
        bool expected;
    } cases[] = {
        {0, 1, Ymd(2024, 5, 1), Ymd(2024, 7, 1), true},
        {0, 1, Ymd(2024, 3, 1), Ymd(2024, 5, 31), true},
        {0, 1, Ymd(2024, 4, 1), Ymd(2024, 6, 1), false},
        {-1, 1, Ymd(2024, 4, 30), Ymd(2024, 9, 1), true},
        {1, 2, Ymd(2024, 7, 31), Ymd(2024, 9, 1), true},
        {1, 2, Ymd(2024, 8, 1), Ymd(2024, 9, 1), false},
        {-12, 1, Ymd(2023, 5, 2), Ymd(2023, 5, 3), true},
    };
    for (const Case& c : cases) {
        CTaskFilterConditionMonth cond;
        cond.offset = c.offset;
        cond.length = c.length;
        Plan(task.get(), c.b, c.e);
        EXPECT_EQ(Match(cond, task.get()), c.expected) << c.offset << "/" << c.length << " " << c.b.Value();
    }
}

TEST(FilterDayNumbers, DayAndMonthIndex)
{
    ScopedTimeZone zone("JST-9");
    EXPECT_EQ(DayIndex(Ymd(2024, 3, 2)) - DayIndex(Ymd(2024, 2, 27)), 4);
    EXPECT_EQ(DayIndex(Ymd(2024, 1, 1)) - DayIndex(Ymd(2023, 1, 1)), 365);
    EXPECT_EQ(DayIndex(DateValue::FromUnixMs(0)), 0);
    EXPECT_EQ(DayIndex(DateValue::FromUnixMs(0) + 2.9999), 2);
    EXPECT_EQ(DayIndex(DateValue::FromUnixMs(0) - 2.9999), -2);
    EXPECT_EQ(MonthIndex(Ymd(2024, 5, 31)), 2024 * 12 + 4);
    EXPECT_EQ(MonthIndex(Ymd(2024, 1, 1)) - MonthIndex(Ymd(2023, 12, 31)), 1);
    EXPECT_EQ(MonthIndex(DateValue::Null()), -14);
    EXPECT_EQ(MonthIndex(DateValue::Invalid()), -14);
}

// ---- copying and tree edits -----------------------------------------------------------

TEST_F(FilterConditionTest, CloneIsDeepAndKeepsEveryField)
{
    auto text = TextCond(7, L"abc", true, true);
    text->name = L"named";
    auto child = std::make_shared<CTaskFilterConditionMonth>();
    child->offset = -6;
    child->length = 3;
    text->children.push_back(child);
    auto grand = std::make_shared<CTaskFilterConditionTimestamp>();
    grand->which = 1;
    grand->days = 14;
    grand->negate = true;
    child->children.push_back(grand);

    TaskFilterConditionPtr copy = text->Clone();
    auto* t = dynamic_cast<CTaskFilterConditionText*>(copy.get());
    ASSERT_TRUE(t);
    EXPECT_EQ(t->name, L"named");
    EXPECT_EQ(t->target, 7);
    EXPECT_TRUE(t->negate);
    EXPECT_TRUE(t->whole_word);
    EXPECT_EQ(t->text, L"abc");
    ASSERT_EQ(t->children.size(), 1u);
    EXPECT_NE(t->children[0], child);
    auto* m = dynamic_cast<CTaskFilterConditionMonth*>(t->children[0].get());
    ASSERT_TRUE(m);
    EXPECT_EQ(m->offset, -6);
    EXPECT_EQ(m->length, 3);
    auto* g = dynamic_cast<CTaskFilterConditionTimestamp*>(m->children[0].get());
    ASSERT_TRUE(g);
    EXPECT_EQ(g->which, 1);
    EXPECT_EQ(g->days, 14);
    EXPECT_TRUE(g->negate);

    child->offset = 5;
    EXPECT_EQ(m->offset, -6);

    // CopySettings between different classes changes nothing.
    CTaskFilterConditionPriority prio;
    prio.CopySettings(*text);
    EXPECT_EQ(prio.priority, 2);
}

TEST_F(FilterConditionTest, InsertChildAppendsReplacesAndRefusesOwnChildren)
{
    auto parent = CTaskFilterCondition::Create();
    auto a = TextCond(0, L"a");
    a->children.push_back(TextCond(0, L"a-child"));
    TaskFilterConditionPtr inserted = parent->InsertChild(a.get(), nullptr);
    ASSERT_TRUE(inserted);
    EXPECT_NE(inserted, a);
    EXPECT_TRUE(inserted->children.empty()) << "the clone goes in without children";
    EXPECT_EQ(a->children.size(), 1u);
    ASSERT_EQ(parent->children.size(), 1u);

    // Inserting a node that already is a child does nothing.
    EXPECT_EQ(parent->InsertChild(inserted.get(), nullptr), nullptr);
    EXPECT_EQ(parent->children.size(), 1u);

    // Replacing: the replacement takes the target's place and its children.
    inserted->children.push_back(TextCond(0, L"kept-1"));
    inserted->children.push_back(TextCond(0, L"kept-2"));
    auto b = TextCond(0, L"b");
    parent->InsertChild(b.get(), nullptr);
    auto repl = std::make_shared<CTaskFilterConditionPriority>();
    repl->priority = 0;
    TaskFilterConditionPtr r = parent->InsertChild(repl.get(), inserted.get());
    ASSERT_TRUE(r);
    ASSERT_EQ(parent->children.size(), 2u);
    EXPECT_EQ(parent->children[0], r);
    EXPECT_EQ(r->GetType(), kConditionPriority);
    ASSERT_EQ(r->children.size(), 2u);
    EXPECT_EQ(static_cast<CTaskFilterConditionText&>(*r->children[1]).text, L"kept-2");
    EXPECT_TRUE(inserted->children.empty());
    // A target that is not a child: appended.
    auto elsewhere = TextCond(0, L"x");
    parent->InsertChild(b.get(), elsewhere.get());
    EXPECT_EQ(parent->children.size(), 3u);
}

TEST_F(FilterConditionTest, FindParentSearchesTheWholeTree)
{
    auto root = CTaskFilterCondition::Create();
    auto a = TextCond(0, L"a");
    auto b = TextCond(0, L"b");
    auto b1 = TextCond(0, L"b1");
    auto b11 = TextCond(0, L"b11");
    root->children = {a, b};
    b->children = {b1};
    b1->children = {b11};
    TaskFilterConditionPtr out = a;
    EXPECT_FALSE(root->FindParent(b11.get(), nullptr));
    EXPECT_TRUE(root->FindParent(b11.get(), &out));
    EXPECT_EQ(out, b1);
    EXPECT_TRUE(root->FindParent(a.get(), &out));
    EXPECT_EQ(out, root);
    auto stranger = TextCond(0, L"s");
    EXPECT_FALSE(root->FindParent(stranger.get(), &out));
    EXPECT_EQ(out, nullptr) << "out is cleared first";
    EXPECT_FALSE(root->FindParent(root.get(), &out));
}

// ---- the condition element ------------------------------------------------------------------

std::string WriteOne(const CTaskFilterCondition& c)
{
    pugi::xml_document doc;
    pugi::xml_node parent = doc.append_child("filter");
    EXPECT_TRUE(c.WriteElement(parent));
    return SerializeXml(doc);
}

TEST_F(FilterConditionTest, ElementAttributesInOrder)
{
    struct Case {
        TaskFilterConditionPtr cond;
        const char* xml;
    };
    auto text = TextCond(13, L"a\"b", true, true);
    text->name = L"n1";
    auto state = std::make_shared<CTaskFilterConditionState>();
    state->state = 1;
    auto stateOut = std::make_shared<CTaskFilterConditionState>();
    stateOut->state = 9;
    stateOut->negate = false;
    auto date = std::make_shared<CTaskFilterConditionDate>();
    date->begin = Ymd(2024, 1, 2);
    date->end = DateValue::Null();
    auto d2 = std::make_shared<CTaskFilterConditionDate2>();
    d2->offset = -7;
    d2->length = 14;
    auto month = std::make_shared<CTaskFilterConditionMonth>();
    month->offset = 6;
    month->length = 12;
    auto prio = std::make_shared<CTaskFilterConditionPriority>();
    prio->priority = 0;
    prio->negate = true;
    auto ts = std::make_shared<CTaskFilterConditionTimestamp>();
    ts->which = 3;
    ts->days = -2;
    const Case cases[] = {
        {CTaskFilterCondition::Create(), R"(<filter><condition name="" class="base"/></filter>)"},
        {text, R"(<filter><condition name="n1" class="text" c="" n="1" w="1" t="a&quot;b"/></filter>)"},
        {TextCond(0, L""), R"(<filter><condition name="" class="text" c="na" t=""/></filter>)"},
        {TextCond(20, L"x"), R"(<filter><condition name="" class="text" c="" t="x"/></filter>)"},
        {state, R"(<filter><condition name="" class="state" s="遅延" n="1"/></filter>)"},
        {stateOut, R"(<filter><condition name="" class="state" s=""/></filter>)"},
        {date, R"(<filter><condition name="" class="date" b="2024/01/02" e="-001/-1/-1"/></filter>)"},
        {d2, R"(<filter><condition name="" class="date2" b="-7" l="14"/></filter>)"},
        {month, R"(<filter><condition name="" class="month" b="6" l="12"/></filter>)"},
        {prio, R"(<filter><condition name="" class="priority" p="緊急" n="1"/></filter>)"},
        {ts, R"(<filter><condition name="" class="timestamp" t="M" d="-2"/></filter>)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WriteOne(*c.cond), c.xml);
}

// Reads the first condition of a "<filter>...</filter>" text.
std::vector<TaskFilterConditionPtr> ReadAll(const char* xml)
{
    pugi::xml_document doc;
    EXPECT_TRUE(ParseXmlText(doc, xml, true)) << xml;
    std::vector<TaskFilterConditionPtr> list;
    EXPECT_TRUE(CTaskFilterCondition::ReadChildren(doc.document_element(), list));
    return list;
}

template <class T>
T& As(const TaskFilterConditionPtr& p)
{
    auto* t = dynamic_cast<T*>(p.get());
    EXPECT_TRUE(t);
    return *t;
}

TEST_F(FilterConditionTest, ReadingDefaultsFallbacksAndClamps)
{
    auto list = ReadAll(R"(<filter>
        <condition class="text" c="" t="x"/>
        <condition class="text" c="zz" n="0" w="2"/>
        <condition class="state"/>
        <condition class="state" s="中止" n="1"/>
        <condition class="state" s="nope"/>
        <condition class="date"/>
        <condition class="date" b="2024/02/03" e="garbage"/>
        <condition class="date2" l="0"/>
        <condition class="date2" b="-3" l="5000"/>
        <condition class="month" l="40"/>
        <condition class="month" b="-12" l="-4"/>
        <condition class="priority" p="X"/>
        <condition class="priority" p="D"/>
        <condition class="timestamp" t="more" d="30"/>
        <condition class="timestamp" t="更新日" n="7"/>
        <condition class="timestamp" t="Creation"/>
    </filter>)");
    ASSERT_EQ(list.size(), 16u);
    EXPECT_EQ(As<CTaskFilterConditionText>(list[0]).target, 13);
    EXPECT_EQ(As<CTaskFilterConditionText>(list[0]).text, L"x");
    EXPECT_EQ(As<CTaskFilterConditionText>(list[1]).target, 4);
    EXPECT_FALSE(As<CTaskFilterConditionText>(list[1]).negate);
    EXPECT_TRUE(As<CTaskFilterConditionText>(list[1]).whole_word);
    EXPECT_EQ(As<CTaskFilterConditionState>(list[2]).state, 0);
    EXPECT_FALSE(As<CTaskFilterConditionState>(list[2]).negate) << "reading default differs from a new one";
    EXPECT_EQ(As<CTaskFilterConditionState>(list[3]).state, 3);
    EXPECT_TRUE(As<CTaskFilterConditionState>(list[3]).negate);
    EXPECT_EQ(As<CTaskFilterConditionState>(list[4]).state, 0);
    EXPECT_TRUE(As<CTaskFilterConditionDate>(list[5]).begin.IsNull());
    EXPECT_TRUE(As<CTaskFilterConditionDate>(list[5]).end.IsNull());
    EXPECT_EQ(As<CTaskFilterConditionDate>(list[6]).begin, Ymd(2024, 2, 3));
    EXPECT_FALSE(As<CTaskFilterConditionDate>(list[6]).end.IsValid());
    EXPECT_EQ(As<CTaskFilterConditionDate2>(list[7]).length, 1);
    EXPECT_EQ(As<CTaskFilterConditionDate2>(list[8]).offset, -3);
    EXPECT_EQ(As<CTaskFilterConditionDate2>(list[8]).length, 999);
    EXPECT_EQ(As<CTaskFilterConditionMonth>(list[9]).length, 12);
    EXPECT_EQ(As<CTaskFilterConditionMonth>(list[10]).offset, -12);
    EXPECT_EQ(As<CTaskFilterConditionMonth>(list[10]).length, 1);
    EXPECT_EQ(As<CTaskFilterConditionPriority>(list[11]).priority, 2);
    EXPECT_EQ(As<CTaskFilterConditionPriority>(list[12]).priority, 4);
    EXPECT_EQ(As<CTaskFilterConditionTimestamp>(list[13]).which, 1);
    EXPECT_EQ(As<CTaskFilterConditionTimestamp>(list[13]).days, 30);
    EXPECT_EQ(As<CTaskFilterConditionTimestamp>(list[14]).which, 1);
    EXPECT_TRUE(As<CTaskFilterConditionTimestamp>(list[14]).negate);
    EXPECT_EQ(As<CTaskFilterConditionTimestamp>(list[15]).which, 0);
}

TEST_F(FilterConditionTest, DamagedElementsAreSkippedOrKeptPartly)
{
    auto list = ReadAll(R"(<filter>
        <condition name="no class"><condition class="text" t="inner"/></condition>
        text between
        <other class="text"/>
        <condition name="odd" class="unknown"><condition class="priority" p="A"/></condition>
        <condition name="bad" class="date2" b="x" l="9"><condition class="text"/></condition>
        <condition name="bad2" class="text" c="co" n="yes" t="never"><condition class="text"/></condition>
        <condition name="after" class="month" b="1" l="2"/>
    </filter>)");
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0]->GetType(), kConditionBase);
    EXPECT_EQ(list[0]->name, L"odd");
    ASSERT_EQ(list[0]->children.size(), 1u) << "an unknown class still reads its children";
    EXPECT_EQ(As<CTaskFilterConditionPriority>(list[0]->children[0]).priority, 1);
    // A value that is no integer ends that element: what came before stays,
    // no children, and it is still in the list.
    EXPECT_EQ(list[1]->name, L"bad");
    EXPECT_EQ(As<CTaskFilterConditionDate2>(list[1]).offset, 0);
    EXPECT_EQ(As<CTaskFilterConditionDate2>(list[1]).length, 1);
    EXPECT_TRUE(list[1]->children.empty());
    EXPECT_EQ(As<CTaskFilterConditionText>(list[2]).target, 1);
    EXPECT_EQ(As<CTaskFilterConditionText>(list[2]).text, L"");
    EXPECT_TRUE(list[2]->children.empty());
    EXPECT_EQ(As<CTaskFilterConditionMonth>(list[3]).length, 2);

    CTaskFilterConditionText c;
    pugi::xml_document doc;
    ASSERT_TRUE(ParseXmlText(doc, R"(<cond class="text"/>)", false));
    EXPECT_FALSE(c.ReadElement(doc.document_element()));
}

TEST_F(FilterConditionTest, WrittenTreesReadBackTheSame)
{
    auto root = CTaskFilterCondition::Create();
    auto text = TextCond(13, L"line1\nline2 & <tag>", false, true);
    text->name = L"名前";
    auto state = CTaskFilterConditionState::Create(); // negated when new
    auto date = std::make_shared<CTaskFilterConditionDate>();
    date->begin = Ymd(2023, 12, 1);
    date->end = Ymd(2024, 3, 1);
    text->children.push_back(state);
    state->children.push_back(date);
    root->children.push_back(text);
    auto ts = std::make_shared<CTaskFilterConditionTimestamp>();
    ts->which = 1;
    ts->days = 7;
    root->children.push_back(ts);

    pugi::xml_document doc;
    pugi::xml_node filter = doc.append_child("filter");
    for (auto& c : root->children)
        ASSERT_TRUE(c->WriteElement(filter));
    std::vector<TaskFilterConditionPtr> list;
    ASSERT_TRUE(CTaskFilterCondition::ReadChildren(filter, list));
    ASSERT_EQ(list.size(), 2u);
    auto& t = As<CTaskFilterConditionText>(list[0]);
    EXPECT_EQ(t.name, L"名前");
    EXPECT_EQ(t.target, 13);
    EXPECT_EQ(t.text, L"line1\nline2 & <tag>");
    EXPECT_TRUE(t.whole_word);
    ASSERT_EQ(t.children.size(), 1u);
    EXPECT_TRUE(As<CTaskFilterConditionState>(t.children[0]).negate);
    ASSERT_EQ(t.children[0]->children.size(), 1u);
    auto& d = As<CTaskFilterConditionDate>(t.children[0]->children[0]);
    EXPECT_EQ(d.begin, Ymd(2023, 12, 1));
    EXPECT_EQ(d.end, Ymd(2024, 3, 1));
    EXPECT_EQ(As<CTaskFilterConditionTimestamp>(list[1]).which, 1);
    EXPECT_EQ(As<CTaskFilterConditionTimestamp>(list[1]).days, 7);
}

// ---- descriptions and labels ---------------------------------------------------------------------

TEST_F(FilterConditionTest, Descriptions)
{
    host_.profile[{L"Column02", L"Name"}] = L"担当";
    auto state = std::make_shared<CTaskFilterConditionState>();
    state->state = 1;
    state->negate = false;
    auto stateOut = std::make_shared<CTaskFilterConditionState>();
    stateOut->state = 7;
    auto prio = std::make_shared<CTaskFilterConditionPriority>();
    prio->priority = 3;
    auto ts = std::make_shared<CTaskFilterConditionTimestamp>();
    ts->which = 1;
    ts->days = 14;
    ts->negate = true;
    auto ts1 = std::make_shared<CTaskFilterConditionTimestamp>();
    auto date = std::make_shared<CTaskFilterConditionDate>();
    date->begin = Ymd(2024, 1, 5);
    date->end = Ymd(2024, 12, 31);
    auto dateNull = std::make_shared<CTaskFilterConditionDate>();
    dateNull->end = DateValue::Null();
    auto d2 = std::make_shared<CTaskFilterConditionDate2>();
    d2->offset = -7;
    d2->length = 7;
    auto month = std::make_shared<CTaskFilterConditionMonth>();
    month->offset = -3;
    month->length = 2;
    struct Case {
        TaskFilterConditionPtr cond;
        const wchar_t* text;
    } cases[] = {
        {CTaskFilterCondition::Create(), L""},
        {TextCond(0, L"abc"), L"「名称」に「abc」を含む"},
        {TextCond(5, L"abc", true, true), L"「担当」に単語として「abc」を含まない"},
        {TextCond(1, L""), L"「コメント」に値が無い場合"},
        {TextCond(13, L"", true), L"「ユーザ定義１０」に値がある場合"},
        {state, L"タスク状態が「遅延」である場合"},
        {stateOut, L"タスク状態が「」である場合を除く"},
        {prio, L"タスク優先度が「C」である場合"},
        {ts, L"タスク「更新日」が「2週間以内」である場合を除く"},
        {ts1, L"タスク「作成日」が「今日」である場合"},
        {date, L"期間が「2024年 1月 5日」から「2024年 12月 31日」に含まれる場合"},
        {dateNull, L"期間が「2024年 1月 1日」から「-1年-1月-1日」に含まれる場合"},
        {d2, L"期間が「1週間前」からの「7日間」に含まれる場合"},
        {month, L"期間が「3ヶ月前」からの「2ヵ月間」に含まれる場合"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.cond->GetDescription(), c.text);
}

TEST_F(FilterConditionTest, TextTargetNamesFollowTheColumnSettings)
{
    host_.profile[{L"Column01", L"Name"}] = L"Owner";
    host_.profile[{L"Column09", L"Name"}] = L"Ninth";
    host_.profile[{L"Column10", L"Name"}] = L"Tenth";
    host_.profile[{L"Column03", L"Name"}] = L"";
    const std::wstring longName(200, L'長');
    host_.profile[{L"Column04", L"Name"}] = longName;
    EXPECT_EQ(GetTextTargetName(0), L"名称");
    EXPECT_EQ(GetTextTargetName(3), L"ファイル");
    EXPECT_EQ(GetTextTargetName(4), L"Owner");
    EXPECT_EQ(GetTextTargetName(6), L"ユーザ定義３");
    EXPECT_EQ(GetTextTargetName(7), longName) << "no fixed buffer cuts a long name";
    EXPECT_EQ(GetTextTargetName(12), L"Ninth");
    EXPECT_EQ(GetTextTargetName(13), L"ユーザ定義１０");
    EXPECT_EQ(GetTextTargetName(14), L"");
    EXPECT_EQ(GetTextTargetName(-1), L"");
}

TEST(FilterLabels, Tables)
{
    EXPECT_EQ(ConditionClassToType(L"timestamp"), 7);
    EXPECT_EQ(ConditionClassToType(L"Text"), 0);
    EXPECT_EQ(ConditionClassToType(L"base"), 0);
    EXPECT_EQ(GetTextTargetKey(12), L"u9");
    EXPECT_EQ(GetTextTargetKey(13), L"");
    EXPECT_EQ(GetTextTargetKey(14), L"");
    EXPECT_EQ(TextTargetFromKey(L"fi"), 3);
    EXPECT_EQ(TextTargetFromKey(L"FI"), 4);
    EXPECT_EQ(TextTargetFromKey(L""), 13);
    EXPECT_EQ(StateNameToIndex(L"日付未設定"), 4);
    EXPECT_EQ(StateNameToIndex(L"作業"), 0);
    EXPECT_EQ(PriorityNameToIndex(L"a"), 2);
    EXPECT_EQ(PriorityNameToIndex(L"A"), 1);

    struct IntText {
        int32_t n;
        const wchar_t* text;
    };
    for (const IntText& c : {IntText{0, L"今日"}, {7, L"1週間後"}, {28, L"4週間後"}, {-21, L"3週間前"}, {35, L"35日後"},
                             {-35, L"35日前"}, {3, L"3日後"}, {-1, L"1日前"}, {INT32_MIN, L"2147483648日前"}})
        EXPECT_EQ(FormatDayOffset(c.n), c.text) << c.n;
    for (const IntText& c : {IntText{0, L"今月"}, {6, L"半年後"}, {12, L"1年後"}, {-6, L"半年前"}, {-12, L"1年前"},
                             {-24, L"2年前"}, {-36, L"3年前"}, {24, L"24ヶ月後"}, {-5, L"5ヶ月前"}})
        EXPECT_EQ(FormatMonthOffset(c.n), c.text) << c.n;
    for (const IntText& c : {IntText{1, L"今日"}, {0, L"0週間以内"}, {7, L"1週間以内"}, {21, L"3週間以内"},
                             {3, L"3日以内"}, {-2, L"-2日以内"}})
        EXPECT_EQ(FormatWithinDays(c.n), c.text) << c.n;
    EXPECT_EQ(FormatDayCount(30), L"30日間");
    EXPECT_EQ(FormatMonthCount(3), L"3ヵ月間");
    EXPECT_EQ(FormatFilterDate(Ymd(2024, 12, 5)), L"2024年 12月 5日");
    EXPECT_EQ(FormatFilterDate(DateValue::Invalid()), L"-1年-1月-1日");
}

TEST(FilterLabels, RangeOfTheCurrentYear)
{
    ScopedTimeZone zone("JST-9");
    // 2024-12-31 20:00 UTC is already 2025 in local time.
    ManualClock clock(UnixMsUtc(2024, 12, 31, 20, 0, 0));
    ScopedClock use(clock);
    DateValue b, e;
    SetRangeToCurrentYear(b, e);
    EXPECT_EQ(b, Ymd(2025, 1, 1));
    EXPECT_EQ(e, Ymd(2025, 12, 31));
    EXPECT_EQ(b.GetHour(), 0);
}

} // namespace
