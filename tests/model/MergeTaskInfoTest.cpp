/*
 * Checks how a merge decides which of two versions of a task is older, and whether two versions
 * are the same. Versions are compared by change counter, by moment and, when neither separates
 * them, by the written record; a missing task pointer stands for a deletion. The tests work
 * through tables of cases and mostly ask the question from both sides, because two installations
 * merging the same pair have to reach the same answer. Moments count in the whole seconds a file
 * keeps.
 */
#include "model/MergeTaskInfo.h"

#include "foundation/text/TextHelpers.h"
#include "model/MergeRecords.h"
#include "model/ReservationRule.h"
#include "model/Task.h"

#include "TaskMergeSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using namespace mergetest;
using merge::MergeTaskInfo;

TEST(MergeTaskInfo, OlderVersion)
{
    // One row is two versions and the expected answer to "is ours older?". The counter decides
    // while the moments are at most 30 seconds and the counters at most 64 apart. With counters 5
    // and 7, ours 30 seconds later is older, but at 31 seconds the moment decides and it is newer.
    // Counters 5 and 69 still go by counter, 5 and 70 by moment.
    struct Case {
        const char* what;
        const char* ourTime;
        int ourMs;
        const char* theirTime;
        int theirMs;
        // False turns that side into a deletion entry. Counters then play no part, and their
        // deletion in the same second as our change makes ours the older one.
        bool ourTask;
        bool theirTask;
        bool older;
    } cases[] = {
        {"earlier and counter behind", "12:00:00", 5, "12:00:10", 7, true, true, true},
        {"later but counter behind", "12:00:10", 5, "12:00:00", 7, true, true, true},
        {"earlier but counter ahead", "12:00:00", 9, "12:00:10", 7, true, true, false},
        {"same counter, moment and record", "12:00:00", 5, "12:00:00", 5, true, true, false},
        {"same counter, moment behind", "12:00:00", 5, "12:00:10", 5, true, true, true},
        {"same counter, moment ahead", "12:00:10", 5, "12:00:00", 5, true, true, false},
        {"30 seconds apart: counter", "12:00:30", 5, "12:00:00", 7, true, true, true},
        {"31 seconds apart: moment", "12:00:31", 5, "12:00:00", 7, true, true, false},
        {"64 revisions apart: counter", "12:00:10", 5, "12:00:00", 69, true, true, true},
        {"65 revisions apart: moment", "12:00:10", 5, "12:00:00", 70, true, true, false},
        {"our deletion entry: moment", "12:00:10", 5, "12:00:00", 7, false, true, false},
        {"their deletion entry: moment", "12:00:00", 9, "12:00:10", 7, true, false, true},
        {"their deletion entry in the second of our change", "12:00:00", 9, "12:00:00", 7, true, false, true},
    };
    for (const Case& c : cases) {
        // Both tasks are made even for a deletion; the info simply gets a null pointer in that
        // case. The infos hold raw pointers, so the tasks have to outlive them.
        TaskPtr ourTask = CTask::Create();
        TaskPtr theirTask = CTask::Create();
        ourTask->ms = c.ourMs;
        theirTask->ms = c.theirMs;
        MergeTaskInfo ours{GUID_NULL, c.ourTask ? ourTask.get() : nullptr, ParseTime(c.ourTime)};
        ourTask->mt = ours.mt;
        MergeTaskInfo theirs{GUID_NULL, c.theirTask ? theirTask.get() : nullptr, ParseTime(c.theirTime)};
        EXPECT_EQ(MergeTaskInfo::IsOlderThan(ours, theirs), c.older) << c.what;
        if (c.theirTask) {
            // IsOlderThanTask gets no moment of its own for their side, so the task must carry it.
            // A deletion has no task to pass, hence the condition.
            theirTask->mt = theirs.mt;
            EXPECT_EQ(MergeTaskInfo::IsOlderThanTask(ours, theirTask.get()), c.older) << c.what;
        }
    }
}

// A task a rule made and nobody changed since is the older version against
// a change of it or a deletion, whatever the moments and counters say; two
// such versions, or two changed ones, go by the usual test.
TEST(MergeTaskInfo, AnUntouchedMadeTaskIsOlderThanAnyChangeOfIt)
{
    // A version counts as untouched when a rule made it and its counter is still 0. With made
    // false, a counter of 0 has no special meaning.
    struct Version {
        bool task;
        bool made;
        int ms;
        const char* time;
    };
    // In the first row ours is five minutes later, so the usual test would go by moment and call
    // it newer; being untouched against counter 1 makes it the older. The last row has the same
    // moments and counters without the rule-made mark, and there the moment decides.
    struct Case {
        const char* what;
        Version ours;
        Version theirs;
        bool older;
    } cases[] = {
        {"our untouched copy, made later", {true, true, 0, "12:05:00"}, {true, true, 1, "12:00:00"}, true},
        {"their untouched copy, made later", {true, true, 1, "12:00:00"}, {true, true, 0, "12:05:00"}, false},
        {"our untouched copy within the counter's half minute", {true, true, 0, "12:00:20"}, {true, true, 1, "12:00:00"}, true},
        {"our untouched copy against a deletion before it", {true, true, 0, "12:05:00"}, {false, false, 0, "12:00:00"}, true},
        {"our deletion against their later untouched copy", {false, false, 0, "12:00:00"}, {true, true, 0, "12:05:00"}, false},
        {"both untouched: the later is newer", {true, true, 0, "12:00:00"}, {true, true, 0, "12:05:00"}, true},
        {"both changed: the later is newer", {true, true, 1, "12:05:00"}, {true, true, 1, "12:00:00"}, false},
        {"an ordinary task of counter 0 goes by its moment", {true, false, 0, "12:05:00"}, {true, false, 1, "12:00:00"}, false},
    };
    for (const Case& c : cases) {
        TaskPtr tasks[2] = {CTask::Create(), CTask::Create()};
        MergeTaskInfo infos[2];
        const Version* versions[2] = {&c.ours, &c.theirs};
        for (int i = 0; i < 2; ++i) {
            tasks[i]->res_auto = versions[i]->made;
            tasks[i]->ms = versions[i]->ms;
            tasks[i]->mt = ParseTime(versions[i]->time);
            // A deletion keeps its moment in the info although its task pointer is null.
            infos[i] = MergeTaskInfo{GUID_NULL, versions[i]->task ? tasks[i].get() : nullptr, tasks[i]->mt};
        }
        EXPECT_EQ(MergeTaskInfo::IsOlderThan(infos[0], infos[1]), c.older) << c.what;
        if (c.theirs.task) {
            EXPECT_EQ(MergeTaskInfo::IsOlderThanTask(infos[0], tasks[1].get()), c.older) << c.what;
        }
        // With a task on each side the swapped question must give the opposite answer. The
        // deletion rows are left out here; the table holds one for each direction instead.
        if (c.ours.task && c.theirs.task) {
            EXPECT_EQ(MergeTaskInfo::IsOlderThan(infos[1], infos[0]), !c.older) << c.what << ": the other side";
        }
    }
}

// A version in memory and the same version read back from its file are one
// version; another counter or another stored second is another.
TEST(MergeTaskInfo, SameVersionInTheWholeSecondsTheFileKeeps)
{
    // A DateValue counts in days, so one second is 1/86400.
    const double second = 1.0 / 86400.0;
    const DateValue noon = ParseTime("12:00:00");
    // Two versions are the same when the counters are equal and the moments fall on the same
    // stored second: 0.3 seconds past noon is still noon, 1.2 seconds is not. Two unset moments
    // match each other, but an unset one does not match a set one.
    struct Case {
        const char* what;
        DateValue a;
        int msA;
        DateValue b;
        int msB;
        bool same;
    } cases[] = {
        {"the very same", noon, 3, noon, 3, true},
        {"read back in whole seconds", noon + 0.3 * second, 3, noon, 3, true},
        {"another second", noon + 1.2 * second, 3, noon, 3, false},
        {"another counter", noon, 3, noon, 4, false},
        {"no moment on either side", DateValue::Null(), 0, DateValue::Null(), 0, true},
        {"a moment on one side only", DateValue::Null(), 0, noon, 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(merge::SameVersion(c.a, c.msA, c.b, c.msB, -540), c.same) << c.what;
        EXPECT_EQ(merge::SameVersion(c.b, c.msB, c.a, c.msA, -540), c.same) << c.what << ": both ways";
    }
}

// Two versions hold the same content when only their moments and counters
// differ, recurring rules and own calendars included.
TEST(MergeTaskInfo, SameContentLooksPastMomentsAndCounters)
{
    // The change is applied to b alone, after b was made a full copy of a, so it is the sole
    // difference between the two.
    struct Case {
        const char* what;
        std::function<void(CTask& b)> change;
        bool same;
    } cases[] = {
        {"moment, creation and counter", [](CTask& b) { b.mt = b.mt + 0.5, b.ct = b.ct + 0.5, b.ms = 9; }, true},
        {"name", [](CTask& b) { b.name = L"other"; }, false},
        {"comment", [](CTask& b) { b.comment = L"other"; }, false},
        {"actual end", [](CTask& b) { b.end_act = ParseTime("00:00"); }, false},
        {"a rule's next date",
         [](CTask& b) {
             // The rule is read into a local, moved on by one day and stored again at the same
             // index; its id and name stay as they were.
             ReservationRule r;
             b.GetReservationRule(0, r);
             r.next = r.next + 1.0;
             b.SetReservationRule(0, r);
         },
         false},
        {"the same rules, moved on alike", [](CTask& b) { b.ms = 5; }, true},
    };
    for (const Case& c : cases) {
        TaskPtr a = CTask::Create();
        a->id = NewRandomGuid();
        a->name = L"name";
        a->folder = true;
        a->mt = ParseTime("12:00:00");
        a->ms = 4;
        ReservationRule rule;
        // The random ids don't disturb the comparison, because b gets them from a through
        // CopyTaskData.
        rule.id = NewRandomGuid();
        rule.name = L"rule";
        rule.next = ParseTime("00:00") + 1.0;
        // Index -1 adds the rule as a new one; in an otherwise empty list it is then found at
        // index 0, where the case above edits it.
        a->SetReservationRule(-1, rule);
        TaskPtr b = CTask::Create();
        CopyTaskData(*b, *a);
        c.change(*b);
        EXPECT_EQ(merge::SameContent(*a, *b, -540), c.same) << c.what;
        EXPECT_EQ(merge::SameContent(*b, *a, -540), c.same) << c.what << ": both ways";
    }
}

// Two versions of one revision changed in the same second: whichever side
// asks, the same one is the older.
TEST(MergeTaskInfo, OneRevisionInOneSecondIsDecidedTheSameWayOnBothSides)
{
    TaskPtr a = CTask::Create();
    TaskPtr b = CTask::Create();
    a->name = L"from a";
    b->name = L"from b";
    a->ms = b->ms = 4;
    a->mt = ParseTime("12:00:00");
    // Equal counters and a gap of 0.3 seconds leave nothing but the content to tell the versions
    // apart.
    b->mt = a->mt + 0.3 / 86400.0;
    const MergeTaskInfo infoA{GUID_NULL, a.get(), a->mt};
    const MergeTaskInfo infoB{GUID_NULL, b.get(), b->mt};
    const bool aOlder = MergeTaskInfo::IsOlderThan(infoA, infoB);
    const bool bOlder = MergeTaskInfo::IsOlderThan(infoB, infoA);
    // If both sides called their own version older, or both newer, the two installations would
    // each end up with a different task.
    EXPECT_NE(aOlder, bOlder) << "exactly one of the two is older";
    EXPECT_EQ(MergeTaskInfo::IsOlderThanTask(infoA, b.get()), aOlder);
    EXPECT_EQ(MergeTaskInfo::IsOlderThanTask(infoB, a.get()), bOlder);
    // The tie is broken by the written record: the version whose record sorts first is the older.
    // That depends on the content alone and not on which side asks.
    EXPECT_EQ(merge::TaskRecordKey(*a) < merge::TaskRecordKey(*b), aOlder);
    // The same record on both sides: neither is older.
    b->name = a->name;
    // The info keeps its own copy of the moment, so infoB would still hold the old one; a new info
    // is built after this change.
    b->mt = a->mt;
    const MergeTaskInfo same{GUID_NULL, b.get(), b->mt};
    EXPECT_FALSE(MergeTaskInfo::IsOlderThan(infoA, same));
    EXPECT_FALSE(MergeTaskInfo::IsOlderThan(same, infoA));
}

// Two edits of one revision seconds apart: the earlier in the whole seconds
// the file keeps is the older, also where the value's time of day runs
// backwards (before 1899-12-30) and the values' own order is the other one.
TEST(MergeTaskInfo, OneRevisionSecondsApartIsOrderedByTheStoredSeconds)
{
    const double second = 1.0 / 86400.0;
    const double noon = ParseTime("12:00:00").Value();
    // The values are days from 1899-12-30, with the fraction counted as time of day also below
    // zero. So -1.25 is 06:00 and -1.75 is 18:00 of 1899-12-29: the smaller number is the later
    // moment. A plain comparison of the doubles would get these rows the wrong way round.
    struct Case {
        const char* what;
        double ours;
        double theirs;
        bool older;
    } cases[] = {
        {"three seconds earlier", noon, noon + 3 * second, true},
        {"three seconds later", noon + 3 * second, noon, false},
        {"a second and a half earlier", noon, noon + 1.5 * second, true},
        {"a second and a half later", noon + 1.5 * second, noon, false},
        {"two days apart", noon - 2, noon, true},
        {"06:00 against 18:00 of 1899-12-29", -1.25, -1.75, true},
        {"18:00 against 06:00 of 1899-12-29", -1.75, -1.25, false},
        {"1899-12-29 18:00 against 1899-12-30 00:00:03", -1.75, 3 * second, true},
    };
    for (const Case& c : cases) {
        TaskPtr ourTask = CTask::Create();
        TaskPtr theirTask = CTask::Create();
        // Equal counters take the counter out of the decision, so the moments have to settle it.
        ourTask->ms = theirTask->ms = 4;
        ourTask->mt = DateValue(c.ours);
        theirTask->mt = DateValue(c.theirs);
        const MergeTaskInfo ours{GUID_NULL, ourTask.get(), ourTask->mt};
        const MergeTaskInfo theirs{GUID_NULL, theirTask.get(), theirTask->mt};
        EXPECT_EQ(MergeTaskInfo::IsOlderThan(ours, theirs, 0), c.older) << c.what;
        // No row has equal stored seconds, so exactly one side is older and the swapped call must
        // give the opposite.
        EXPECT_EQ(MergeTaskInfo::IsOlderThan(theirs, ours, 0), !c.older) << c.what;
    }
}

// Two versions count as the same record only when their written records are
// the same bytes: what the record leaves out or rounds away may differ, what
// it writes may not. Where the answer would take writing them (recurring
// rules, an own calendar) it is "not known".
TEST_F(MergeTest, SameRecordOnlyForTheSameWrittenRecord)
{
    constexpr double kSecond = 1.0 / 86400.0;
    // kNotKnown marks pairs for which SameTaskRecord says false without having compared the
    // written bytes, so its false does not prove a difference.
    enum Told { kSame, kApart, kNotKnown };
    // Many fields count under a condition. The open state counts for folders, priority and
    // progress range for tasks, the reminder hour when the reminder is on, owners when the mode
    // restricts, a length when its status is valid, and rich text when its flag is set. User
    // values that are all empty equal none at all.
    struct Case {
        const char* what;
        // Gets both tasks because some rows need the same condition on each side, such as making
        // both folders, before a single field is made to differ.
        std::function<void(CTask& a, CTask& b)> change;
        // Seconds are rounded to the nearest: a change 0.8 seconds later lands in the next second
        // and sets the records apart, while 0.4 does not. Plan dates keep just the day, so six
        // hours later is the same record.
        Told told;
    } cases[] = {
        {"one version", [](CTask&, CTask&) {}, kSame},
        {"change within the written second", [](CTask& a, CTask& b) { a.mt = a.mt + 0.1 * kSecond, b.mt = b.mt + 0.3 * kSecond; }, kSame},
        {"change in the next second", [](CTask&, CTask& b) { b.mt = b.mt + 0.8 * kSecond; }, kApart},
        {"creation within the written second", [](CTask&, CTask& b) { b.ct = b.ct + 0.4 * kSecond; }, kSame},
        {"creation unset", [](CTask&, CTask& b) { b.ct = DateValue::Null(); }, kApart},
        {"plan begin later that day", [](CTask&, CTask& b) { b.begin = b.begin + 0.25; }, kSame},
        {"plan begin the next day", [](CTask&, CTask& b) { b.begin = b.begin + 1.0; }, kApart},
        {"actual end set", [](CTask&, CTask& b) { b.end_act = kDay; }, kApart},
        {"name", [](CTask&, CTask& b) { b.name = L"other"; }, kApart},
        {"comment", [](CTask&, CTask& b) { b.comment = L"other"; }, kApart},
        {"revision", [](CTask&, CTask& b) { b.ms = 5; }, kApart},
        {"id", [](CTask&, CTask& b) { b.id = IdOf("T2"); }, kApart},
        {"kind", [](CTask&, CTask& b) { b.type = L"file"; }, kApart},
        {"bookmark", [](CTask&, CTask& b) { b.bookmark = true; }, kApart},
        {"generated tasks", [](CTask&, CTask& b) { b.res_auto = true; }, kApart},
        {"generated over the limit", [](CTask&, CTask& b) { b.res_del_over_limit = 5; }, kApart},
        {"icon colour", [](CTask&, CTask& b) { b.icon_color = 2; }, kApart},
        {"relationship", [](CTask&, CTask& b) { b.relationship = 1; }, kApart},
        {"progress shown", [](CTask&, CTask& b) { b.p = true; }, kApart},
        {"progress range", [](CTask&, CTask& b) { b.deg_min = 5.0; }, kApart},
        {"progress goal", [](CTask&, CTask& b) { b.deg_max = 50.0; }, kApart},
        {"progress range of a folder", [](CTask& a, CTask& b) { a.folder = b.folder = true, b.deg_max = 50.0; }, kSame},
        {"plan end", [](CTask&, CTask& b) { b.end = kDay + 2.0; }, kApart},
        {"actual begin", [](CTask&, CTask& b) { b.begin_act = kDay; }, kApart},
        {"check date", [](CTask&, CTask& b) { b.check = kDay; }, kApart},
        {"stop date", [](CTask&, CTask& b) { b.stop = kDay; }, kApart},
        {"background colour", [](CTask&, CTask& b) { b.bgcolor = 0xFF00FF00; }, kApart},
        {"open state of a task", [](CTask&, CTask& b) { b.open = !b.open; }, kSame},
        {"open state of a folder", [](CTask& a, CTask& b) { a.folder = b.folder = true, b.open = !b.open; }, kApart},
        {"reminder off at another hour", [](CTask&, CTask& b) { b.reminder.hour = 7; }, kSame},
        {"reminder on at another hour", [](CTask& a, CTask& b) { a.reminder.on = b.reminder.on = true, b.reminder.hour = 7; }, kApart},
        {"colour without its flag byte", [](CTask&, CTask& b) { b.color = 0x00123456; }, kSame},
        {"colour", [](CTask&, CTask& b) { b.color = 0xFF123456; }, kApart},
        {"colour switch without colours", [](CTask&, CTask& b) { b.color_active = true; }, kSame},
        {"colour switch with a colour", [](CTask& a, CTask& b) { a.bgcolor = b.bgcolor = 0xFF00FF00, b.color_active = true; }, kApart},
        {"owners of an inherited mode", [](CTask&, CTask& b) { b.owners.names = {InternString(L"user")}; }, kSame},
        {"owners of a restricted task", [](CTask& a, CTask& b) { a.owners.owner_mode = b.owners.owner_mode = kOwnerRestrictEdit, b.owners.names = {InternString(L"user")}; }, kApart},
        {"priority of a folder", [](CTask& a, CTask& b) { a.folder = b.folder = true, b.priority = 3; }, kSame},
        {"priority of a task", [](CTask&, CTask& b) { b.priority = 3; }, kApart},
        {"progress of a task", [](CTask&, CTask& b) { b.deg = 40.0; }, kApart},
        {"length of no status", [](CTask&, CTask& b) { b.len.days = 4.0; }, kSame},
        {"length", [](CTask& a, CTask& b) { a.len.status = b.len.status = DateValue::valid, b.len.days = 4.0; }, kApart},
        {"to-do state", [](CTask&, CTask& b) { b.todo = true; }, kApart},
        {"empty user values", [](CTask&, CTask& b) { b.properties = {L"", L""}; }, kSame},
        {"user value", [](CTask&, CTask& b) { b.properties = {L"", L"x"}; }, kApart},
        {"rich comment switched off", [](CTask&, CTask& b) { b.comment_rtf = std::string("{\\rtf1}"); }, kSame},
        {"rich comment", [](CTask& a, CTask& b) { a.has_comment_rtf = b.has_comment_rtf = true, b.comment_rtf = std::string("{\\rtf1}"); }, kApart},
        {"attachment moment within the written second", [](CTask&, CTask& b) { b.attachments[0].fm = b.attachments[0].fm + 0.2 * kSecond; }, kSame},
        {"attachment name", [](CTask&, CTask& b) { b.attachments[0].name = L"b.txt"; }, kApart},
        {"attachment gone", [](CTask&, CTask& b) { b.attachments = {}; }, kApart},
        {"state of the window and the merge", [](CTask&, CTask& b) { b.order_key = 7, b.icon_index = 3, b.comment_caret = 5, b.comment_scroll = 2; }, kSame},
        {"recurring rules: not known", [](CTask& a, CTask& b) { a.rules = {ReservationRule()}, b.rules = {ReservationRule()}; }, kNotKnown},
        {"own calendar: not known", [](CTask& a, CTask& b) { a.calendar = std::make_shared<CCalendar>(), b.calendar = a.calendar; }, kNotKnown},
    };
    for (const Case& c : cases) {
        TaskPtr a = CTask::Create();
        a->id = IdOf("T1");
        a->name = L"name";
        a->comment = L"comment";
        a->ms = 4;
        a->mt = At(9, 0);
        // Starts 0.05 seconds into the second; with the 0.4 added by a row below it reaches 0.45
        // and still rounds to the same second.
        a->ct = At(8, 0) + 0.05 * kSecond;
        a->begin = kDay;
        AttachmentInfo att;
        att.InitNew();
        // Name and moment are set after InitNew so that these fixed values stand. What InitNew
        // itself fills in reaches b through the copy and is equal on both sides.
        att.name = L"a.txt";
        att.fm = At(7, 0);
        a->attachments = {att};
        TaskPtr b = CTask::Create();
        CopyTaskData(*b, *a);
        c.change(*a, *b);
        const bool same = merge::SameTaskRecord(*a, *b, -540);
        // A pair that is not known is expected to give false, just like one that differs. A wrong
        // true would let a real difference pass as the same record, while a false costs no more
        // than a closer look.
        EXPECT_EQ(same, c.told == kSame) << c.what;
        EXPECT_EQ(merge::SameTaskRecord(*b, *a, -540), same) << c.what << ": both ways";
        // The written records are built and compared as an independent check of the field-by-field
        // answer. When a field is added to the record, a row for it here shows whether
        // SameTaskRecord still agrees with the bytes.
        const bool sameBytes = merge::TaskRecordKey(*a, -540) == merge::TaskRecordKey(*b, -540);
        if (c.told != kNotKnown) {
            EXPECT_EQ(sameBytes, c.told == kSame) << c.what << ": the written records";
        }
    }
}

} // namespace
