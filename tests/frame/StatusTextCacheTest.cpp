// The folders' status texts kept between selections: after every kind of
// change the document makes (an edit, its undo and redo, a change in another
// file, a new task, folders opened and closed, a new day, a calendar's
// rules, a change that names only the file above the folders) each folder's
// kept text is the one made afresh. Filled ahead of a click (after a start,
// after a change that dropped every sum), a bounded share at a time and
// with changes between the shares, the folders' texts are the fresh ones
// and a click sums nothing. The clock stands at Friday 2024-05-10 09:00 in
// UTC.
#include "shell/frame/StatusTextCache.h"

#include "shell/frame/StatusText.h"

#include "document/VornDoc.h"
#include "model/Calendar.h"
#include "tests/document/DocumentTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

DateValue Day(int month, int day) { return DateValue::FromDate(2024, month, day); }

class StatusTextCacheTest : public VornDocTest {
public:
    // The steps of a table reach these through the fixture.
    using VornDocTest::AddTask;
    using VornDocTest::clock_;
    using VornDocTest::doc_;
    using VornDocTest::Record;

protected:
    void SetUp() override
    {
        VornDocTest::SetUp();
        first_ = AddFile(L"計画");
        a_ = AddTask(first_, L"A", true);
        a1_ = Planned(a_, L"a1", Day(5, 6), Day(5, 17), 30.0);
        Planned(a_, L"a2", Day(5, 9), Day(5, 14), 10.0);
        b_ = AddTask(first_, L"B", true);
        Planned(b_, L"b1", Day(5, 1), Day(5, 31), 50.0);
        second_ = AddFile(L"別案件");
        c_ = AddTask(second_, L"C", true);
        c1_ = Planned(c_, L"c1", Day(5, 8), Day(5, 20), 20.0);
        doc_->ResetTaskCache();
    }

public:
    CTask* Planned(CTask* parent, const std::wstring& name, DateValue begin, DateValue end, double progress)
    {
        CTask* task = AddTask(parent, name);
        task->begin = begin;
        task->end = end;
        task->p = true;
        task->deg = progress;
        return task;
    }
    std::vector<CTask*> Folders() const { return {first_, a_, b_, second_, c_}; }
    std::vector<const CTask*> Files() const { return {first_, second_}; }
    // Each folder's text as the cache gives it and as made afresh.
    void ExpectFresh(const std::string& step)
    {
        for (CTask* folder : Folders())
            EXPECT_EQ(cache_.TextOf(*doc_, *folder), frame::SelectedTaskStatusText(*folder))
                << step << ": " << testing::PrintToString(folder->name);
    }

    frame::StatusTextCache cache_;
    CTask* first_ = nullptr;
    CTask* a_ = nullptr;
    CTask* a1_ = nullptr;
    CTask* b_ = nullptr;
    CTask* second_ = nullptr;
    CTask* c_ = nullptr;
    CTask* c1_ = nullptr;
};

} // namespace

TEST_F(StatusTextCacheTest, EveryFoldersKeptTextIsTheFreshOneAfterEachKindOfChange)
{
    using Step = std::function<void(StatusTextCacheTest&)>;
    struct Case {
        const char* what;
        Step step;
        // The first file's figures change with the step (so a text kept
        // too long shows).
        bool firstChanges;
    };
    const Case cases[] = {
        {"a task of A progressed",
         [](StatusTextCacheTest& t) {
             t.doc_->NoteTaskChange(t.a1_);
             t.a1_->deg = 70.0;
             ASSERT_TRUE(t.doc_->CommitTaskChange());
         },
         true},
        {"undone", [](StatusTextCacheTest& t) { t.doc_->Undo(); }, true},
        {"redone", [](StatusTextCacheTest& t) { t.doc_->Redo(); }, true},
        {"a task of the other file progressed",
         [](StatusTextCacheTest& t) {
             t.doc_->NoteTaskChange(t.c1_);
             t.c1_->deg = 90.0;
             ASSERT_TRUE(t.doc_->CommitTaskChange());
         },
         false},
        {"a new task in B",
         [](StatusTextCacheTest& t) {
             t.doc_->NoteTaskChange(t.b_);
             t.Planned(t.b_, L"b2", Day(5, 2), Day(5, 4), 0.0);
             ASSERT_TRUE(t.doc_->CommitTaskChange());
         },
         true},
        {"the new task undone", [](StatusTextCacheTest& t) { t.doc_->Undo(); }, true},
        {"A closed",
         [](StatusTextCacheTest& t) {
             CVornDoc::SetTreeOpen(t.a_, false);
             t.doc_->ResetTaskCacheFor({t.a_}, true, true);
         },
         false},
        {"a task of A finished",
         [](StatusTextCacheTest& t) {
             t.doc_->NoteTaskChange(t.a1_);
             t.a1_->begin_act = Day(5, 6);
             t.a1_->end_act = Day(5, 10);
             ASSERT_TRUE(t.doc_->CommitTaskChange());
         },
         true},
        {"the day turned",
         [](StatusTextCacheTest& t) {
             t.clock_.Advance(3LL * 24 * 3600 * 1000);
             t.doc_->OnNewDate();
         },
         true},
        {"the calendar made today a holiday",
         [](StatusTextCacheTest& t) {
             const std::vector<DayValue> rules{{L"休業", 0.0, -1, Day(5, 13), Day(5, 14)}};
             for (CTask* file : {t.first_, t.second_})
                 t.Record(file).calendar->SetRules(&rules);
             // As the frame does after the calendar dialog.
             t.doc_->ResetTaskCache();
         },
         true},
        {"the file's own calendar made today a holiday (a change naming only the file)",
         [](StatusTextCacheTest& t) {
             CCalendar calendar;
             const std::vector<DayValue> rules{{L"休業", 0.0, -1, Day(5, 9), Day(5, 10)}};
             calendar.SetRules(&rules);
             calendar.UpdateToday();
             t.doc_->NoteTaskChange(t.first_);
             t.first_->SetCalendar(&calendar);
             ASSERT_TRUE(t.doc_->CommitTaskChange());
             const CVornDoc::KnownChange& known = t.doc_->LastKnownChange();
             ASSERT_TRUE(known.partial) << "the folders below the file are kept through a full reset";
             ASSERT_EQ(known.tasks.size(), 1u);
             ASSERT_EQ(known.tasks.front().get(), t.first_);
         },
         true},
    };
    ExpectFresh("start");
    for (const Case& c : cases) {
        const std::wstring before = cache_.TextOf(*doc_, *first_);
        c.step(*this);
        if (HasFatalFailure())
            return;
        ExpectFresh(c.what);
        if (c.firstChanges) {
            EXPECT_NE(frame::SelectedTaskStatusText(*first_), before) << c.what << ": the step changes no figure";
        }
    }
}

// A change of known extent leaves the folders it did not reach as they were
// kept; the folders on its way up and the folder it changed are made anew.
TEST_F(StatusTextCacheTest, AChangeKeepsTheTextsOfTheFoldersItDidNotReach)
{
    for (CTask* folder : Folders())
        cache_.TextOf(*doc_, *folder);
    ASSERT_EQ(cache_.KeptCount(), 5u);
    doc_->NoteTaskChange(c1_);
    c1_->deg = 90.0;
    ASSERT_TRUE(doc_->CommitTaskChange());
    ASSERT_TRUE(doc_->LastKnownChange().partial);
    EXPECT_EQ(cache_.TextOf(*doc_, *first_), frame::SelectedTaskStatusText(*first_));
    // The first file, A and B stay; the second file and C went.
    EXPECT_EQ(cache_.KeptCount(), 3u);
    // A full reset drops them all.
    doc_->ResetTaskCache();
    EXPECT_EQ(cache_.TextOf(*doc_, *a_), frame::SelectedTaskStatusText(*a_));
    EXPECT_EQ(cache_.KeptCount(), 1u);
}

// The cache holds no handle of its own on the folders it keeps: a closed
// file's tree goes with the document's last handle. The reset that follows a
// close leaves nothing kept once the cache has followed it.
TEST_F(StatusTextCacheTest, KeptFoldersAreNotHeldByTheCache)
{
    std::vector<int32_t> handles;
    for (CTask* folder : Folders())
        handles.push_back(folder->ref_count);
    for (CTask* folder : Folders())
        cache_.TextOf(*doc_, *folder);
    ASSERT_GT(cache_.KeptCount(), 0u);
    for (size_t i = 0; i < handles.size(); ++i)
        EXPECT_EQ(Folders()[i]->ref_count, handles[i]) << testing::PrintToString(Folders()[i]->name);
    doc_->ResetTaskCache();
    cache_.Follow(*doc_);
    EXPECT_EQ(cache_.KeptCount(), 0u);
}

// Filled after a start (nothing kept) and after each change that leaves
// sums to make again, every folder's text is the fresh one and made without
// summing a task.
TEST_F(StatusTextCacheTest, AfterAFillTheFoldersTextsAreFreshAndSumNothing)
{
    using Step = std::function<void(StatusTextCacheTest&)>;
    struct Case {
        const char* what;
        Step step;
    };
    const Case cases[] = {
        {"a start", [](StatusTextCacheTest&) {}},
        {"a full reset (a change of no known extent)", [](StatusTextCacheTest& t) { t.doc_->ResetTaskCache(); }},
        {"the day turned",
         [](StatusTextCacheTest& t) {
             t.clock_.Advance(24LL * 3600 * 1000);
             t.doc_->OnNewDate();
         }},
        {"a task of A progressed",
         [](StatusTextCacheTest& t) {
             t.doc_->NoteTaskChange(t.a1_);
             t.a1_->deg = 60.0;
             ASSERT_TRUE(t.doc_->CommitTaskChange());
         }},
    };
    for (const Case& c : cases) {
        c.step(*this);
        if (HasFatalFailure())
            return;
        const size_t before = cache_.SummedCount();
        EXPECT_TRUE(cache_.Fill(*doc_, Files(), SIZE_MAX)) << c.what;
        EXPECT_GT(cache_.SummedCount(), before) << c.what << ": the fill summed nothing";
        const size_t filled = cache_.SummedCount();
        ExpectFresh(c.what);
        EXPECT_EQ(cache_.SummedCount(), filled) << c.what << ": a click summed tasks again";
    }
}

// A fill sums a bounded share a call: it stops once the budget is spent,
// and a call never passes it.
// A change between two calls is followed, and once the fill is done every
// folder's text is the fresh one.
TEST_F(StatusTextCacheTest, AFillSumsABoundedShareEachCallAndFollowsChangesBetween)
{
    // A third file of ten folders of five tasks each.
    constexpr size_t kPerFolder = 5;
    CTask* third = AddFile(L"大きな計画");
    std::vector<CTask*> thirdFolders;
    for (int f = 0; f < 10; ++f) {
        CTask* folder = AddTask(third, L"F" + std::to_wstring(f), true);
        thirdFolders.push_back(folder);
        for (size_t i = 0; i < kPerFolder; ++i)
            Planned(folder, L"t" + std::to_wstring(i), Day(5, 1 + f), Day(5, 20 + f), 10.0 * static_cast<double>(i));
    }
    doc_->ResetTaskCache();
    const std::vector<const CTask*> files{first_, second_, third};
    constexpr size_t kBudget = 12;

    using Step = std::function<void(StatusTextCacheTest&)>;
    struct Case {
        const char* what;
        Step step;
    };
    const Case cases[] = {
        {"no change", [](StatusTextCacheTest&) {}},
        {"a task of a summed folder progressed",
         [](StatusTextCacheTest& t) {
             t.doc_->NoteTaskChange(t.a1_);
             t.a1_->deg = 80.0;
             ASSERT_TRUE(t.doc_->CommitTaskChange());
         }},
        {"a new folder in a summed file",
         [](StatusTextCacheTest& t) {
             t.doc_->NoteTaskChange(t.first_);
             CTask* d = t.AddTask(t.first_, L"D", true);
             t.Planned(d, L"d1", Day(5, 2), Day(5, 12), 40.0);
             ASSERT_TRUE(t.doc_->CommitTaskChange());
         }},
        {"a full reset", [](StatusTextCacheTest& t) { t.doc_->ResetTaskCache(); }},
    };
    for (const Case& c : cases) {
        frame::StatusTextCache cache;
        size_t calls = 0;
        bool done = false;
        while (!done && calls < 100) {
            const size_t before = cache.SummedCount();
            done = cache.Fill(*doc_, files, kBudget);
            EXPECT_LE(cache.SummedCount() - before, kBudget) << c.what << ", call " << calls;
            if (++calls == 1) {
                c.step(*this);
                if (HasFatalFailure())
                    return;
            }
        }
        EXPECT_TRUE(done) << c.what;
        EXPECT_GE(calls, 5u) << c.what << ": the fill was not shared out";
        const size_t filled = cache.SummedCount();
        std::vector<CTask*> folders = Folders();
        folders.insert(folders.end(), thirdFolders.begin(), thirdFolders.end());
        folders.push_back(third);
        for (CTask* folder : folders)
            EXPECT_EQ(cache.TextOf(*doc_, *folder), frame::SelectedTaskStatusText(*folder))
                << c.what << ": " << testing::PrintToString(folder->name);
        EXPECT_EQ(cache.SummedCount(), filled) << c.what << ": a click summed tasks again";
    }
}

// A folder with more tasks of its own than a call's budget (a flat file) is
// summed over several calls, none summing more than the budget; a change of
// the tasks between two calls makes the fill start that folder again, and
// once it is done every folder's text is the fresh one and a click sums
// nothing.
TEST_F(StatusTextCacheTest, AFlatFolderIsSummedOverSeveralCallsWithinTheBudget)
{
    constexpr size_t kTasks = 50;
    constexpr size_t kBudget = 12;
    CTask* flat = AddFile(L"平らな計画");
    std::vector<CTask*> tasks;
    for (size_t i = 0; i < kTasks; ++i)
        tasks.push_back(Planned(flat, L"t" + std::to_wstring(i), Day(5, 1 + i % 9), Day(5, 20 + i % 9),
                                static_cast<double>(i % 7) * 10.3));
    doc_->ResetTaskCache();
    using Step = std::function<void(StatusTextCacheTest&, const std::vector<CTask*>&)>;
    struct Case {
        const char* what;
        Step step;
        // The fill starts the flat file again after the step.
        bool again;
    };
    const Case cases[] = {
        {"no change", [](StatusTextCacheTest&, const std::vector<CTask*>&) {}, false},
        {"a summed task progressed",
         [](StatusTextCacheTest& t, const std::vector<CTask*>& tasks) {
             t.doc_->NoteTaskChange(tasks[2]);
             tasks[2]->deg = 99.0;
             ASSERT_TRUE(t.doc_->CommitTaskChange());
         },
         true},
        {"a task not yet summed progressed",
         [](StatusTextCacheTest& t, const std::vector<CTask*>& tasks) {
             t.doc_->NoteTaskChange(tasks[40]);
             tasks[40]->deg = 1.0;
             ASSERT_TRUE(t.doc_->CommitTaskChange());
         },
         true},
        {"a task of another file progressed",
         [](StatusTextCacheTest& t, const std::vector<CTask*>&) {
             t.doc_->NoteTaskChange(t.c1_);
             t.c1_->deg = 45.0;
             ASSERT_TRUE(t.doc_->CommitTaskChange());
         },
         true},
        {"a folder closed",
         [](StatusTextCacheTest& t, const std::vector<CTask*>&) {
             CVornDoc::SetTreeOpen(t.a_, false);
             t.doc_->ResetTaskCacheFor({t.a_}, true, true);
         },
         false},
        {"a full reset", [](StatusTextCacheTest& t, const std::vector<CTask*>&) { t.doc_->ResetTaskCache(); },
         true},
    };
    for (const Case& c : cases) {
        frame::StatusTextCache cache;
        const std::vector<const CTask*> files{flat};
        size_t calls = 0;
        size_t total = 0;
        bool done = false;
        while (!done && calls < 100) {
            const size_t before = cache.SummedCount();
            done = cache.Fill(*doc_, files, kBudget);
            const size_t summed = cache.SummedCount() - before;
            EXPECT_LE(summed, kBudget) << c.what << ", call " << calls;
            total += summed;
            if (++calls == 2) {
                c.step(*this, tasks);
                if (HasFatalFailure())
                    return;
            }
        }
        EXPECT_TRUE(done) << c.what;
        EXPECT_TRUE(cache.Holds(*flat)) << c.what;
        // Two calls of the budget summed before the step; a start again
        // sums those tasks twice.
        EXPECT_EQ(total, kTasks + (c.again ? 2 * kBudget : 0)) << c.what;
        const size_t filled = cache.SummedCount();
        EXPECT_EQ(cache.TextOf(*doc_, *flat), frame::SelectedTaskStatusText(*flat)) << c.what;
        EXPECT_EQ(cache.SummedCount(), filled) << c.what << ": a click summed tasks again";
    }
}
