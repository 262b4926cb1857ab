#include "model/TaskFileMerger.h"

#include "model/MergeRecords.h"
#include "model/MergeRun.h"
#include "model/MergeTaskInfo.h"
#include "model/MergeTaskList.h"
#include "model/TaskFile.h"

#include "TaskMergeSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <unordered_set>
#include <string>
#include <vector>

namespace {

using namespace mergetest;
using merge::MergeTaskInfo;
using merge::MergeTaskInfoPtr;
using merge::MergeTaskList;

struct MergeCase {
    const char* what;
    const char* ours;
    const char* theirs;
    const char* ourDeletions;
    const char* theirDeletions;
    const char* expected;
};

TEST_F(MergeTest, CaseTable)
{
    const MergeCase cases[] = {
        {"identical copies", "F{T1,T2},T3", "F{T1,T2},T3", "", "", "F{T1,T2},T3"},
        // Edits on one side.
        {"their edit wins", "T1,T2", "T1:new@10:00#2,T2", "", "", "T1:new,T2"},
        {"our edit stays", "T1:mine@10:00#2,T2", "T1,T2", "", "", "T1:mine,T2"},
        {"their folder data", "F{T1}", "F:fold@10:00#2{T1}", "", "", "F:fold{T1}"},
        // Edits on both sides: within 30 s and 64 revisions the counter decides.
        {"ms 7 against 9, ours later", "T1:ours@12:00:10#7", "T1:theirs@12:00:00#9", "", "", "T1:theirs"},
        {"ms 9 against 7, ours earlier", "T1:ours@12:00:00#9", "T1:theirs@12:00:10#7", "", "", "T1:ours"},
        {"ms 7 against 80: later mt", "T1:ours@12:00:10#7", "T1:theirs@12:00:00#80", "", "", "T1:ours"},
        {"31 seconds: later mt", "T1:ours@12:00:31#7", "T1:theirs@12:00:00#9", "", "", "T1:ours"},
        {"30 seconds: counter", "T1:ours@12:00:30#7", "T1:theirs@12:00:00#9", "", "", "T1:theirs"},
        // One revision changed on both sides in the same second: the records
        // decide, so both sides keep the same version.
        {"same ms and mt: the records decide", "T1:ours@12:00#5", "T1:theirs@12:00#5", "", "", "T1:theirs"},
        {"same ms and mt, seen from the other side", "T1:theirs@12:00#5", "T1:ours@12:00#5", "", "", "T1:theirs"},
        {"same ms, 20 seconds apart: later mt", "T1:ours@12:00:20#5", "T1:theirs@12:00:00#5", "", "", "T1:ours"},
        {"same ms, 20 seconds apart, other side", "T1:theirs@12:00:00#5", "T1:ours@12:00:20#5", "", "", "T1:ours"},
        {"same ms and the same record keeps ours", "T1:same@12:00#5", "T1:same@12:00#5", "", "", "T1:same"},
        // Deletions against edits.
        {"deleted after our change", "T1@12:00,T2", "T2", "", "T1@12:05", "T2"},
        {"deleted before our change", "T1@12:10,T2", "T2", "", "T1@12:05", "T1,T2"},
        {"our deletion, their later change", "T2", "T1:back@12:05#2,T2", "T1@12:00", "", "T1:back,T2"},
        {"our deletion, their earlier change", "T2", "T1:back@11:55#2,T2", "T1@12:00", "", "T2"},
        {"their folder deleted after ours changed", "F@12:00{T1},T2", "T2", "", "F@12:05,T1@12:05", "T2"},
        // What lies below a folder they deleted and that they did not delete
        // themselves is ours: it stays, in the folder's place.
        {"their folder deleted, our task in it changed later", "F@12:00{T1@12:30},T2", "T2", "", "F@12:05",
         "T1,T2"},
        {"their folder deleted, our task moved or made in it", "T0,F@12:00{T1,N1@12:20,T3},T2", "T0,T2", "",
         "F@12:05,T1@12:05,T3@12:05", "T0,N1,T2"},
        {"their folder deleted, our tasks deeper in it", "F@12:00{G@12:00{T1,N1@12:20{T4}},N2@12:20},T2", "T2",
         "", "F@12:05,G@12:05,T1@12:05", "N1{T4},N2,T2"},
        {"their folder deleted inside a folder both hold", "F{G@12:00{N1@12:20,T1},T2}", "F{T2}", "",
         "G@12:05,T1@12:05", "F{N1,T2}"},
        {"their folder deleted, a made task in it untouched", "F@12:00{G!@12:20#0},T2", "T2", "", "F@12:05", "T2"},
        {"their folder deleted before ours changed", "F@12:10{T1},T2", "T2", "", "F@12:05", "F{T1},T2"},
        {"deleted in a nested folder", "F{G{T1,T2}}", "F{G{T2}}", "", "T1@12:00", "F{G{T2}}"},
        // A task a rule made in both copies: one copy untouched since (#0)
        // never outweighs a change or a deletion of it, whatever its moment.
        {"their change of a made task, our later copy", "G!@12:20#0", "G!:note@12:10#1", "", "", "G:note"},
        {"our change of a made task, their later copy", "G!:note@12:10#1", "G!@12:20#0", "", "", "G:note"},
        {"their deletion of a made task, our later copy", "G!@12:20#0,T2", "T2", "", "G@12:10", "T2"},
        {"our deletion of a made task, their later copy", "T2", "G!@12:20#0,T2", "G@12:10", "", "T2"},
        {"a made task untouched in both copies", "G!@12:20#0", "G!@12:10#0", "", "", "G"},
        {"a made task changed in both copies: the later change", "G!:mine@12:20#1", "G!:theirs@12:10#1", "", "",
         "G:mine"},
        // Order.
        {"their reorder", "T1,T2,T3", "T3,T1,T2", "", "", "T3,T1,T2"},
        {"ours behind predecessors", "T1,T9,T2,T3", "T1,T2,T3", "", "", "T1,T9,T2,T3"},
        // Their new tasks come in at the front of our folder before the
        // order is settled, so our own first task falls in behind them.
        {"new tasks on both sides", "N1,T1,T2", "T1,N2,T2,N3", "", "", "T1,N2,N1,T2,N3"},
        {"new folder tree of theirs", "T1", "T1,F{A,G{B,C},D}", "", "", "T1,F{A,G{B,C},D}"},
        {"new folders on both sides", "F{A},T1", "T1,G{B{C}}", "", "", "T1,G{B{C}},F{A}"},
        {"our new task behind their first", "T1,N1,T2", "T1,T2,N2", "", "", "T1,N1,T2,N2"},
        {"new task into our folder", "F{T1}", "F{T1,T2}", "", "", "F{T1,T2}"},
        // A task whose newer version lives in another folder of theirs moves
        // instead of getting a twin.
        {"moved: theirs newer", "A{T1},B", "A{},B@10:00{T1:moved@10:00#2}", "", "", "A{},B{T1:moved}"},
        {"moved: ours newer stays", "A{T1:mine@11:00#3},B", "A{},B{T1:theirs@10:00#2}", "", "",
         "A{T1:mine},B"},
        {"folders swapped", "P{Q{X}}", "Q@10:00#2{P@10:00#2{X}}", "", "", "Q{X,P{}}"},
        // P cannot move below Q while Q lies below P; Q moves into R later.
        {"move into its own child is refused", "P{Q{X}}", "R@10:00#2{Q@10:00#2{P@10:00#2{X}}}", "", "",
         "R{Q{X}},P{}"},
    };
    for (const MergeCase& c : cases) {
        Copy ours = MakeCopy(c.ours, c.ourDeletions, At(12, 30));
        Copy theirs = MakeCopy(c.theirs, c.theirDeletions, At(12, 45));
        RecordingDocument doc;
        CTaskFileMerger merger;
        EXPECT_TRUE(merger.Merge(ours.root.get(), ours.info, theirs.root.get(), theirs.info, doc)) << c.what;
        EXPECT_EQ(Print(ours.root.get()), c.expected) << c.what;
        std::map<GUID, int> ids;
        CollectIds(ours.root.get(), ids);
        for (const auto& [id, n] : ids)
            EXPECT_EQ(n, 1) << c.what;
        // Their copy is never changed.
        EXPECT_EQ(Print(theirs.root.get()), Print(MakeCopy(c.theirs, "", At(0, 0)).root.get())) << c.what;
    }
}

// Runs the cases of a table, each on two fresh copies, and checks the tree
// ours holds afterwards, that no id stands twice and that theirs is unchanged.
void RunCases(const MergeCase* begin, const MergeCase* end)
{
    for (const MergeCase* c = begin; c != end; ++c) {
        Copy ours = MakeCopy(c->ours, c->ourDeletions, At(12, 30));
        Copy theirs = MakeCopy(c->theirs, c->theirDeletions, At(12, 45));
        RecordingDocument doc;
        CTaskFileMerger merger;
        EXPECT_TRUE(merger.Merge(ours.root.get(), ours.info, theirs.root.get(), theirs.info, doc)) << c->what;
        EXPECT_EQ(Print(ours.root.get()), c->expected) << c->what;
        std::map<GUID, int> ids;
        CollectIds(ours.root.get(), ids);
        for (const auto& [id, n] : ids)
            EXPECT_EQ(n, 1) << c->what;
        EXPECT_EQ(Print(theirs.root.get()), Print(MakeCopy(c->theirs, "", At(0, 0)).root.get())) << c->what;
    }
}

// They moved a folder of ours into another folder of the same file: their
// copy holds it under new ids ("~"), with its name and creation moment, and
// records the old ids as deleted at the move. What we added below it since
// our last save (a task made or moved there) follows the folder to its new
// place, behind the predecessor it had; also deeper down, below a folder
// of the moved one, and below a folder they moved out of one they then
// deleted or moved elsewhere.
TEST_F(MergeTest, OursBelowAFolderTheyMovedFollowsTheFolder)
{
    const MergeCase cases[] = {
        {"a top folder moved into another", "T0,F@12:00{T1,N1@12:20},G{}", "T0,G@12:05{F~F2@12:05{T1~T12@12:05}}",
         "", "F@12:05,T1@12:05", "T0,G{F{T1,N1}}"},
        {"ours first in the moved folder", "F@12:00{N1@12:20,T1},G{}", "G@12:05{F~F2@12:05{T1~T12@12:05}}", "",
         "F@12:05,T1@12:05", "G{F{N1,T1}}"},
        {"ours in a folder below the moved one", "F@12:00{H@12:00{T1,N1@12:20}},G{}",
         "G@12:05{F~F2@12:05{H~H2@12:05{T1~T12@12:05}}}", "", "F@12:05,H@12:05,T1@12:05", "G{F{H{T1,N1}}}"},
        {"a folder within a folder moved", "P{F@12:00{N1@12:20,T1},G{}}", "P{G@12:05{F~F2@12:05{T1~T12@12:05}}}", "",
         "F@12:05,T1@12:05", "P{G{F{N1,T1}}}"},
        {"two of ours, made and moved in", "F@12:00{N1@12:21,T1,N2@12:22{T4}},G{}",
         "G@12:05{F~F2@12:05{T1~T12@12:05}}", "", "F@12:05,T1@12:05", "G{F{N1,T1,N2{T4}}}"},
        {"moved out of a folder they then deleted", "E@12:00{F@12:00{T1,N1@12:20}},G{}",
         "G@12:05{F~F2@12:05{T1~T12@12:05}}", "", "E@12:06,F@12:05,T1@12:05", "G{F{T1,N1}}"},
        {"moved out of a folder they moved", "E@12:00{F@12:00{N1@12:20}},G{}", "E~E2@12:05{},G@12:06{F~F3@12:06{}}",
         "", "E@12:05,F@12:05", "E{},G{F{N1}}"},
    };
    RunCases(std::begin(cases), std::end(cases));
}

// Where their copy holds no folder that is surely ours moved, what we added
// stays in the place of the folder they took away: they took it to another
// file or the bin, renamed it, hold two alike, hold one stamped before
// their deletion or one our copy already held, or one made at another
// moment.
TEST_F(MergeTest, OursBelowAFolderTheyTookAwayStaysWhereNoMovedFolderIsSure)
{
    const MergeCase cases[] = {
        {"taken to another file", "T0,F@12:00{T1,N1@12:20},G{}", "T0,G@12:05{}", "", "F@12:05,T1@12:05",
         "T0,N1,G{}"},
        {"renamed after the move", "F@12:00{T1,N1@12:20},G{}", "G@12:05{Fx~F2@12:06{T1~T12@12:05}}", "",
         "F@12:05,T1@12:05", "N1,G{Fx{T1}}"},
        {"two alike", "F@12:00{T1,N1@12:20},G{}", "G@12:05{F~F2@12:05{T1~T12@12:05},F~F3@12:05{}}", "",
         "F@12:05,T1@12:05", "N1,G{F{T1},F{}}"},
        {"stamped before the deletion", "F@12:00{N1@12:20},G{}", "G@12:05{F~F2@11:00{}}", "", "F@12:05", "N1,G{F{}}"},
        {"already held by ours", "F@12:00{N1@12:20},G{F~F2{}}", "G{F~F2@12:06{}}", "", "F@12:05", "N1,G{F{}}"},
        {"made at another moment", "F@12:00{N1@12:20},G{}", "G@12:05{F~F2%07:00@12:05{}}", "", "F@12:05",
         "N1,G{F{}}"},
    };
    RunCases(std::begin(cases), std::end(cases));
}

// One copy deleted a folder the other still holds, with tasks made, moved in
// or changed there since. Which copy is ours makes no difference: what the
// deleting copy did not delete stays in the folder's place, or follows the
// folder where the deleting copy moved it within the file; what it deleted
// after its last change goes. Each row in both directions, through the
// tables of ids and through the join.
TEST_F(MergeTest, BelowAFolderOneCopyDeletedBothDirectionsKeepTheSame)
{
    struct Case {
        const char* what;
        const char* keeping;
        const char* deleting;
        const char* deletions; // the deleting copy's
        const char* expected;
    };
    const Case cases[] = {
        {"made and changed since the deletion, changed before it",
         "T0,F@12:00{T1:ren@12:01,T2:ren@12:10,N1@12:20},G{}", "T0,G{}", "F@12:05,T1@12:05,T2@12:05",
         "T0,T2:ren,N1,G{}"},
        {"made two levels down", "T0,F@12:00{H@12:00{T1,N1@12:20}},G{}", "T0,G{}", "F@12:05,H@12:05,T1@12:05",
         "T0,N1,G{}"},
        {"kept with what lies below it", "T0,F@12:00{N1@12:20{T5}},G{}", "T0,G{}", "F@12:05", "T0,N1{T5},G{}"},
        {"the folder moved within the file", "T0,F@12:00{T1,N1@12:20},G{}", "T0,G@12:05{F~F2@12:05{T1~T12@12:05}}",
         "F@12:05,T1@12:05", "T0,G{F{T1,N1}}"},
        // A change of the folder in the second of the deletion does not
        // outlive it.
        {"the folder changed in the second of its deletion", "T0,F@12:05{N1@12:20},G{}", "T0,G{}", "F@12:05",
         "T0,N1,G{}"},
    };
    for (const Case& c : cases) {
        for (const size_t joinFrom : {size_t{0}, CTaskFileMerger::kJoinFrom}) {
            for (const bool keepingIsOurs : {true, false}) {
                SCOPED_TRACE(std::string(c.what) +
                             (keepingIsOurs ? ", the keeping copy ours" : ", the deleting copy ours") +
                             (joinFrom == 0 ? ", joined" : ", tables"));
                Copy keeping = MakeCopy(c.keeping, "", At(12, 30));
                Copy deleting = MakeCopy(c.deleting, c.deletions, At(12, 45));
                Copy& ours = keepingIsOurs ? keeping : deleting;
                Copy& theirs = keepingIsOurs ? deleting : keeping;
                RecordingDocument doc;
                ASSERT_TRUE(
                    CTaskFileMerger(joinFrom).Merge(ours.root.get(), ours.info, theirs.root.get(), theirs.info, doc));
                EXPECT_EQ(Print(ours.root.get()), c.expected);
                std::map<GUID, int> ids;
                CollectIds(ours.root.get(), ids);
                for (const auto& [id, n] : ids)
                    EXPECT_EQ(n, 1);
            }
        }
    }
}

// ---- a deletion and a change in one second ----------------------------------------------------

// The copy written as its program's save writes it (the record takes the
// save's moment and drops the deletion entries of tasks the tree holds) and
// read back as the other program's merge reads the file, every moment in the
// whole seconds the file keeps.
std::unique_ptr<CTaskFile> SaveAndReadBack(Copy& copy)
{
    CTaskFile saved;
    saved.SetContent(copy.root, copy.info);
    vt::buffer bytes;
    if (!saved.Serialize(bytes))
        return nullptr;
    copy.info = saved.file_info;
    auto file = std::make_unique<CTaskFile>();
    if (!file->Parse(bytes))
        return nullptr;
    return file;
}

Copy CopyOf(const Copy& copy)
{
    Copy out;
    out.root->CopyTree(*copy.root);
    out.info = copy.info;
    return out;
}

// The first task of the name below the node, depth first.
CTask* TaskNamed(const CTask* node, const std::wstring& name)
{
    for (const TaskPtr& child : node->children) {
        if (child->name == name)
            return child.get();
        if (CTask* found = TaskNamed(child.get(), name))
            return found;
    }
    return nullptr;
}

// A step of a program at the moment: the task's change stamped.
void Stamp(CTask& task, const DateValue& at)
{
    task.mt = at;
    ++task.ms;
}

// A program's deletion of the task at the moment: its id and those below it
// in the record, its folder stamped.
void DeleteAt(Copy& copy, const std::wstring& name, const DateValue& at)
{
    TaskPtr task(TaskNamed(copy.root.get(), name));
    ASSERT_NE(task.get(), nullptr);
    std::vector<const CTask*> pending{task.get()};
    while (!pending.empty()) {
        const CTask* gone = pending.back();
        pending.pop_back();
        copy.info.deletions[gone->id] = at;
        for (const TaskPtr& child : gone->children)
            pending.push_back(child.get());
    }
    CTask* parent = task->parent;
    ASSERT_TRUE(CTask::RemoveChild(task.get(), parent));
    Stamp(*parent, at);
}

// One program deletes a task or a folder that another program changes in
// the same second of those the file keeps (each holds its own moment with
// fractions of a second and reads the other's from the file, rounded to
// whole seconds): the change does not outlive the deletion. Each program's
// own copy merged with the other's file ends the same, and the saves that
// follow, each merging the file the other wrote, leave the file as it is.
// The last row guards the seconds themselves: a change that the file
// keeps in the second after the deletion's outlives it.
TEST_F(MergeTest, ADeletionAndAChangeInOneStoredSecondEndAlikeOnBothSides)
{
    using Step = std::function<void(Copy& copy, const DateValue& at)>;
    struct Kind {
        const char* what;
        const char* base;
        Step deletion; // the deleting program's
        Step change;   // the changing program's
        const char* deleted;    // the plan when the deletion holds
        const char* outlasting; // the plan when the change outlives it
    };
    const auto changeComment = [](const wchar_t* name) {
        return [name](Copy& copy, const DateValue& at) {
            CTask* task = TaskNamed(copy.root.get(), name);
            ASSERT_NE(task, nullptr);
            task->comment = L"B";
            Stamp(*task, at);
        };
    };
    const auto deleteTask = [](const wchar_t* name) {
        return [name](Copy& copy, const DateValue& at) { DeleteAt(copy, name, at); };
    };
    const Kind kinds[] = {
        {"a task", "T0,T1,T2", deleteTask(L"T1"), changeComment(L"T1"), "T0,T2", "T0,T1:B,T2"},
        {"a folder renamed", "T0,F{T2},T3", deleteTask(L"F"),
         [](Copy& copy, const DateValue& at) {
             CTask* folder = TaskNamed(copy.root.get(), L"F");
             ASSERT_NE(folder, nullptr);
             folder->name = L"Fx";
             Stamp(*folder, at);
         },
         "T0,T3", "T0,Fx{},T3"},
        {"a folder with a new child", "T0,F{T2},T3", deleteTask(L"F"),
         [](Copy& copy, const DateValue& at) {
             CTask* folder = TaskNamed(copy.root.get(), L"F");
             ASSERT_NE(folder, nullptr);
             TaskPtr made = CTask::Create(folder, nullptr);
             made->name = L"N1";
             made->id = IdOf("N1");
             made->ct = at;
             made->mt = at;
             made->ms = 1;
             Stamp(*folder, at);
         },
         "T0,N1,T3", "T0,F{N1},T3"},
        {"a task below a deleted folder", "T0,F{T2,T4},T3", deleteTask(L"F"), changeComment(L"T2"), "T0,T3",
         "T0,T2:B,T3"},
    };
    // Seconds after 12:00:10 (local) of each program's step; the file keeps
    // 12:00:10.4 as :10 and 12:00:10.6 as :11.
    struct Moments {
        const char* what;
        double deletion;
        double change;
        bool deleted;
    };
    const Moments moments[] = {
        {"one moment", 0.0, 0.0, true},
        {"the change a little later", 0.3, 0.4, true},
        {"the deletion a little later", 0.4, 0.3, true},
        {"both kept as the next second, the change later", 0.6, 0.7, true},
        {"both kept as the next second, the deletion later", 0.7, 0.6, true},
        {"the deletion in the clock's second before", -0.4, 0.4, true},
        {"the change kept as the next second", 0.4, 0.6, false},
    };
    const DateValue base = At(12, 0, 10);
    for (const Kind& kind : kinds) {
        for (const Moments& m : moments) {
            for (const size_t joinFrom : {size_t{0}, SIZE_MAX}) {
                SCOPED_TRACE(std::string(kind.what) + ", " + m.what + (joinFrom == 0 ? ", joined" : ", tables"));
                const std::string expected = m.deleted ? kind.deleted : kind.outlasting;
                const auto mergeFile = [joinFrom](Copy& program, const CTaskFile& file) {
                    RecordingDocument doc;
                    ASSERT_TRUE(CTaskFileMerger(joinFrom).Merge(program.root.get(), program.info, file.root.get(),
                                                               file.file_info, doc));
                    std::map<GUID, int> ids;
                    CollectIds(program.root.get(), ids);
                    for (const auto& [id, n] : ids)
                        EXPECT_EQ(n, 1);
                };
                Copy deleting = MakeCopy(kind.base, "", At(11, 0));
                Copy changing = MakeCopy(kind.base, "", At(11, 0));
                ASSERT_NO_FATAL_FAILURE(kind.deletion(deleting, base + m.deletion / 86400.0));
                ASSERT_NO_FATAL_FAILURE(kind.change(changing, base + m.change / 86400.0));

                // Each program's file as its save wrote it; each program's
                // own copy merged with the other's.
                clock_.Advance(2000);
                const std::unique_ptr<CTaskFile> deletingFile = SaveAndReadBack(deleting);
                ASSERT_TRUE(deletingFile);
                clock_.Advance(2000);
                std::unique_ptr<CTaskFile> disk = SaveAndReadBack(changing);
                ASSERT_TRUE(disk);
                Copy deletingMerged = CopyOf(deleting);
                ASSERT_NO_FATAL_FAILURE(mergeFile(deletingMerged, *disk));
                Copy changingMerged = CopyOf(changing);
                ASSERT_NO_FATAL_FAILURE(mergeFile(changingMerged, *deletingFile));
                EXPECT_EQ(Print(deletingMerged.root.get()), expected) << "the deleting program's merge";
                EXPECT_EQ(Print(changingMerged.root.get()), expected) << "the changing program's merge";

                // The changing program saved last; then each saves in turn,
                // merging the file the other wrote: nothing flips.
                for (int round = 0; round < 2; ++round) {
                    for (Copy* program : {&deleting, &changing}) {
                        const char* who = program == &deleting ? "the deleting" : "the changing";
                        clock_.Advance(2000);
                        ASSERT_NO_FATAL_FAILURE(mergeFile(*program, *disk));
                        disk = SaveAndReadBack(*program);
                        ASSERT_TRUE(disk);
                        EXPECT_EQ(Print(program->root.get()), expected) << who << " program, round " << round;
                        EXPECT_EQ(Print(disk->root.get()), expected) << "the file " << who << " program wrote, round "
                                                                     << round;
                    }
                }
            }
        }
    }
}

// Deletion entries are kept 180 days. Below a folder they deleted, a task
// of ours unchanged for longer may have been deleted by them without an
// entry left to say so: it goes with the folder. One changed within that
// time that they did not delete stays.
TEST_F(MergeTest, BelowTheirDeletedFolderATaskOlderThanTheKeptDeletionsGoes)
{
    Copy ours = MakeCopy("T0,F@12:00{T1,N1},T2", "", At(12, 30));
    Copy theirs = MakeCopy("T0,T2", "F@12:05", At(12, 45));
    clock_.Advance(int64_t{200} * 86400000);
    CTask* folder = ours.root->children[1].get();
    ASSERT_EQ(folder->name, L"F");
    folder->children[1]->mt = DateValue::Now() - 10;
    RecordingDocument doc;
    ASSERT_TRUE(CTaskFileMerger().Merge(ours.root.get(), ours.info, theirs.root.get(), theirs.info, doc));
    EXPECT_EQ(Print(ours.root.get()), "T0,N1,T2");
}

// The document hears of every task both copies hold, before the merge
// changes it, with the version the merge keeps; a task only one copy holds
// is no such meeting.
TEST_F(MergeTest, TellsTheDocumentOfEachTaskBothCopiesHoldAndWhichVersionStays)
{
    struct Case {
        const char* what;
        const char* ours;
        const char* theirs;
        std::vector<std::string> met;
    };
    const Case cases[] = {
        {"one version on both sides", "T1", "T1", {"T1/T1: ours"}},
        {"their later change", "T1:a@12:00:00#2", "T1:b@12:01:00#2", {"T1/T1: theirs"}},
        {"our later change", "T1:a@12:01:00#2", "T1:b@12:00:00#2", {"T1/T1: ours"}},
        {"a task of one side only", "T1,N1", "T1,N2", {"T1/T1: ours"}},
        {"their newer version in another folder", "A{T1},B", "A{},B@10:00{T1:moved@10:00#2}",
         {"A/A: ours", "B/B: theirs", "T1/T1: theirs"}},
    };
    for (const Case& c : cases) {
        Copy ours = MakeCopy(c.ours, "", At(12, 30));
        Copy theirs = MakeCopy(c.theirs, "", At(12, 45));
        for (size_t joinFrom : {size_t{0}, SIZE_MAX}) {
            Copy copy;
            copy.root->CopyTree(*ours.root);
            copy.info = ours.info;
            RecordingDocument doc;
            ASSERT_TRUE(
                CTaskFileMerger(joinFrom).Merge(copy.root.get(), copy.info, theirs.root.get(), theirs.info, doc));
            EXPECT_EQ(doc.met, c.met) << c.what << ", joining from " << joinFrom;
        }
    }
}

// The document hears of each take of their version by a task of ours and of
// each task they deleted that left our tree; a removed folder's subtree goes
// with it untold, and a task that came from them is told as a creation only.
TEST_F(MergeTest, TellsTheDocumentOfEachVersionTakenAndEachTaskRemoved)
{
    struct Case {
        const char* what;
        const char* ours;
        const char* theirs;
        const char* theirDeletions;
        std::vector<std::string> taken;
        std::vector<std::string> removed;
    };
    const Case cases[] = {
        {"the same version", "T1,T2", "T1,T2", "", {}, {}},
        {"their later change", "T1:a@12:00:00#2", "T1:b@12:01:00#2", "", {"T1"}, {}},
        {"our later change", "T1:a@12:01:00#2", "T1:b@12:00:00#2", "", {}, {}},
        {"their folder's data, taken as a child and as a folder", "F{T1}", "F:fold@10:00#2{T1}", "", {"F", "F"}, {}},
        {"their newer version in another folder", "A{T1},B", "A{},B@10:00{T1:moved@10:00#2}", "",
         {"B", "B", "T1"}, {}},
        {"deleted after our change", "T1@12:00,T2", "T2", "T1@12:05", {}, {"T1"}},
        {"deleted before our change", "T1@12:10,T2", "T2", "T1@12:05", {}, {}},
        {"their folder deleted after ours changed", "F@12:00{T1@12:30},T2", "T2", "F@12:05", {}, {"F"}},
        {"a task of theirs only", "T1", "T1,N1", "", {}, {}},
    };
    for (const Case& c : cases) {
        Copy ours = MakeCopy(c.ours, "", At(12, 30));
        Copy theirs = MakeCopy(c.theirs, c.theirDeletions, At(12, 45));
        for (size_t joinFrom : {size_t{0}, SIZE_MAX}) {
            Copy copy;
            copy.root->CopyTree(*ours.root);
            copy.info = ours.info;
            RecordingDocument doc;
            ASSERT_TRUE(
                CTaskFileMerger(joinFrom).Merge(copy.root.get(), copy.info, theirs.root.get(), theirs.info, doc));
            EXPECT_EQ(doc.taken, c.taken) << c.what << ", joining from " << joinFrom;
            EXPECT_EQ(doc.removed, c.removed) << c.what << ", joining from " << joinFrom;
        }
    }
}

// A deletion their copy records that ours does not, or records at another
// moment (a task both deleted, each at its own moment), is told by id; one
// both record alike (read back from our own save) is not.
TEST_F(MergeTest, TellsTheDocumentOfEachDeletionNewToOurs)
{
    struct Case {
        const char* what;
        const char* ourDeletions;
        const char* theirDeletions;
        std::vector<std::string> told;
    };
    const Case cases[] = {
        {"none", "", "", {}},
        {"theirs only", "", "T8@10:00,T9@11:00", {"T8", "T9"}},
        {"both, at the same moment", "T9@11:00", "T9@11:00", {}},
        {"both, at other moments", "T9@11:00", "T9@11:30", {"T9"}},
        {"ours only", "T9@11:00", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Copy ours = MakeCopy("T1", c.ourDeletions, At(12, 30));
        Copy theirs = MakeCopy("T1", c.theirDeletions, At(12, 45));
        RecordingDocument doc;
        ASSERT_TRUE(CTaskFileMerger().Merge(ours.root.get(), ours.info, theirs.root.get(), theirs.info, doc));
        std::vector<GUID> told;
        for (const std::string& name : c.told)
            told.push_back(IdOf(name));
        std::sort(told.begin(), told.end());
        std::sort(doc.deleted.begin(), doc.deleted.end());
        EXPECT_EQ(doc.deleted, told);
    }
}

TEST_F(MergeTest, SameSaveMomentMergesNothing)
{
    struct Case {
        DateValue a, b;
        bool merges;
    } cases[] = {
        {At(12, 0), At(12, 0) + 0.4 / 86400, false},
        {At(12, 0), At(12, 0) + 0.6 / 86400, true},
        {DateValue::Null(), DateValue::Null(), false},
        {DateValue::Invalid(), DateValue::Invalid(), true},
        {DateValue::Null(), At(12, 0), true},
    };
    for (const Case& c : cases) {
        Copy ours = MakeCopy("T1", "", c.a);
        Copy theirs = MakeCopy("T1:x@10:00#3,T2", "T9@10:00", c.b);
        RecordingDocument doc;
        CTaskFileMerger merger;
        EXPECT_EQ(merger.Merge(ours.root.get(), ours.info, theirs.root.get(), theirs.info, doc), c.merges);
        EXPECT_EQ(Print(ours.root.get()), c.merges ? "T1:x,T2" : "T1");
        EXPECT_EQ(ours.info.deletions.size(), c.merges ? 1u : 0u);
    }
    Copy ours = MakeCopy("T1", "", At(1, 0));
    Copy theirs = MakeCopy("T1", "", At(2, 0));
    RecordingDocument doc;
    CTaskFileMerger merger;
    EXPECT_FALSE(merger.Merge(nullptr, ours.info, theirs.root.get(), theirs.info, doc));
    EXPECT_FALSE(merger.Merge(ours.root.get(), ours.info, nullptr, theirs.info, doc));
}

TEST_F(MergeTest, FilesMergeThroughTheirRootsAndRecords)
{
    Copy ours = MakeCopy("T1,T2", "", At(12, 0));
    Copy theirs = MakeCopy("T1:x@10:00#2", "T2@12:10", At(12, 5));
    CTaskFile ourFile, theirFile;
    ourFile.SetContent(ours.root, ours.info);
    theirFile.SetContent(theirs.root, theirs.info);
    RecordingDocument doc;
    EXPECT_TRUE(CTaskFileMerger().Merge(ourFile, theirFile, doc));
    EXPECT_EQ(Print(ourFile.root.get()), "T1:x");
    EXPECT_EQ(ourFile.file_info.deletions.count(IdOf("T2")), 1u);
    CTaskFile empty;
    empty.file_info.mt = At(1, 0);
    empty.root = TaskPtr();
    EXPECT_FALSE(CTaskFileMerger().Merge(ourFile, empty, doc));
}

TEST_F(MergeTest, OrderKeysOfOurAdditions)
{
    Copy ours = MakeCopy("T1,T9,T2,T3", "", At(12, 0));
    Copy theirs = MakeCopy("T1,T2,T3", "", At(12, 5));
    RecordingDocument doc;
    CTaskFileMerger().Merge(ours.root.get(), ours.info, theirs.root.get(), theirs.info, doc);
    std::vector<int32_t> keys;
    for (const TaskPtr& c : ours.root->children)
        keys.push_back(c->order_key);
    EXPECT_EQ(keys, (std::vector<int32_t>{100, 101, 2100, 4100}));

    // Two of ours in a row behind one of theirs, and one before all of theirs.
    Copy ours2 = MakeCopy("N0,T1,N1,N2,T2", "", At(12, 0));
    Copy theirs2 = MakeCopy("T2,T1", "", At(12, 5));
    CTaskFileMerger().Merge(ours2.root.get(), ours2.info, theirs2.root.get(), theirs2.info, doc);
    EXPECT_EQ(Print(ours2.root.get()), "N0,T2,T1,N1,N2");
    keys.clear();
    for (const TaskPtr& c : ours2.root->children)
        keys.push_back(c->order_key);
    EXPECT_EQ(keys, (std::vector<int32_t>{1, 100, 2100, 2101, 2102}));
}

TEST_F(MergeTest, FutureRootKeepsItsDataButMergesChildren)
{
    // Now is 13:00; their root claims 13:10.
    Copy ours = MakeCopy("T1,F{A}", "", At(12, 0));
    ours.root->comment = L"our root";
    Copy theirs = MakeCopy("T1:x@10:00#2,F:f@13:20#5{A,B}", "", At(12, 5));
    theirs.root->comment = L"their root";
    theirs.root->mt = At(13, 10);
    theirs.root->ms = 9;
    RecordingDocument doc;
    CTaskFileMerger().Merge(ours.root.get(), ours.info, theirs.root.get(), theirs.info, doc);
    EXPECT_EQ(ours.root->comment, L"our root");
    // A folder below the root takes their data through its parent's merge.
    EXPECT_EQ(Print(ours.root.get()), "T1:x,F:f{A,B}");

    Copy ours2 = MakeCopy("T1", "", At(12, 0));
    Copy theirs2 = MakeCopy("T1", "", At(12, 5));
    theirs2.root->comment = L"their root";
    theirs2.root->mt = At(12, 50);
    theirs2.root->ms = 9;
    CTaskFileMerger().Merge(ours2.root.get(), ours2.info, theirs2.root.get(), theirs2.info, doc);
    EXPECT_EQ(ours2.root->comment, L"their root");
}

TEST_F(MergeTest, NotesCreationsAndDownloads)
{
    Copy ours = MakeCopy("F{T1,T2},T3", "", At(12, 0));
    Copy theirs = MakeCopy("F{T1:x@10:00#2,T2,N},T3", "T3@12:00", At(12, 5));
    AttachmentInfo att;
    att.name = L"a.txt";
    theirs.root->children[0]->children[0]->attachments = {att, att};
    theirs.root->children[0]->children[2]->attachments = {att};
    RecordingDocument doc;
    CTaskFileMerger().Merge(ours.root.get(), ours.info, theirs.root.get(), theirs.info, doc);
    EXPECT_EQ(Print(ours.root.get()), "F{T1:x,T2,N}");
    // The file's node ("") is noted as the deleted T3 leaves it.
    EXPECT_EQ(doc.noted, (std::vector<std::string>{"", "T3", "T1", "F"}));
    EXPECT_EQ(doc.downloads, (std::vector<std::string>{"T1#0", "T1#1", "N#0"}));
    ASSERT_EQ(doc.created.size(), 1u);
    EXPECT_EQ(doc.created[0]->id, IdOf("N")) << "the new task takes their id";
    EXPECT_FALSE(doc.created[0]->dirty);
    CTask* t1 = ours.root->children[0]->children[0].get();
    EXPECT_FALSE(t1->dirty) << "merged data is not an own change";
    EXPECT_EQ(t1->ms, 2);
    EXPECT_TRUE(ours.root->children[0]->dirty) << "the folder that received a task is noted";
}

// A folder whose children the merge puts in another order is noted before
// they move, as every task the merge changes: the document then tells the
// windows of the order it shows. A folder whose order stays is not noted.
TEST_F(MergeTest, NotesAFolderWhoseOrderItChanges)
{
    // Also keeps the children of each folder as they stood at its note.
    struct OrderAtNote : RecordingDocument {
        void NoteTaskChange(CTask* task) override
        {
            RecordingDocument::NoteTaskChange(task);
            if (!task->children.empty())
                seen.push_back(Print(task));
        }
        std::vector<std::string> seen;
    };
    struct Case {
        const char* what;
        const char* ours;
        const char* theirs;
        const char* expected;
        std::vector<std::string> noted;
        std::vector<std::string> seen; // the folders' children at their notes
    } const cases[] = {
        {"their order of a folder", "F{T1,T2,T3},T4", "F{T3,T1,T2},T4", "F{T3,T1,T2},T4", {"F"}, {"T1,T2,T3"}},
        {"their order of the file's tasks", "T1,T2,T3", "T2,T1,T3", "T2,T1,T3", {""}, {"T1,T2,T3"}},
        {"the same order", "F{T1,T2},T3", "F{T1,T2},T3", "F{T1,T2},T3", {}, {}},
        {"our additions behind their predecessors", "T1,T9,T2", "T1,T2", "T1,T9,T2", {}, {}},
        {"their order and their data", "F{T1,T2}", "F{T2:x@10:00#2,T1}", "F{T2:x,T1}", {"T2", "F"}, {"T1,T2:x"}},
    };
    for (const Case& c : cases) {
        Copy ours = MakeCopy(c.ours, "", At(12, 30));
        Copy theirs = MakeCopy(c.theirs, "", At(12, 45));
        OrderAtNote doc;
        ASSERT_TRUE(CTaskFileMerger().Merge(ours.root.get(), ours.info, theirs.root.get(), theirs.info, doc)) << c.what;
        EXPECT_EQ(Print(ours.root.get()), c.expected) << c.what;
        EXPECT_EQ(doc.noted, c.noted) << c.what;
        EXPECT_EQ(doc.seen, c.seen) << c.what;
    }
}

// A folder a task of ours leaves because they deleted it is noted before
// the task goes, with the task still among its children, as every folder
// whose children the merge changes: the document's image of it from before
// the merge then holds what the user's steps over it last saw.
TEST_F(MergeTest, NotesAFolderBeforeTheirDeletionTakesAChildOutOfIt)
{
    struct ChildrenAtNote : RecordingDocument {
        void NoteTaskChange(CTask* task) override
        {
            RecordingDocument::NoteTaskChange(task);
            if (!task->children.empty())
                seen.push_back(Utf8FromWide(task->name) + "{" + Print(task) + "}");
        }
        std::vector<std::string> seen;
    };
    struct Case {
        const char* what;
        const char* ours;
        const char* theirs;
        const char* theirDeletions;
        const char* expected;
        std::vector<std::string> seen; // the folders' children at their first notes
    } const cases[] = {
        {"a task of a folder", "F{T1@12:00,T2},T3", "F{T2},T3", "T1@12:05", "F{T2},T3", {"F{T1,T2}"}},
        {"a task of the file", "T1@12:00,T2", "T2", "T1@12:05", "T2", {"{T1,T2}"}},
        {"a folder of the file, and a new task of theirs", "T1,T2,F@12:00{T3}", "N,T1,T2", "F@12:05,T3@12:05",
         "N,T1,T2",
         {"{T1,T2,F{T3}}", "F{T3}"}},
        {"nothing deleted", "F{T1,T2}", "F{T1,T2}", "", "F{T1,T2}", {}},
    };
    for (const Case& c : cases) {
        Copy ours = MakeCopy(c.ours, "", At(12, 30));
        Copy theirs = MakeCopy(c.theirs, c.theirDeletions, At(12, 45));
        ChildrenAtNote doc;
        ASSERT_TRUE(CTaskFileMerger().Merge(ours.root.get(), ours.info, theirs.root.get(), theirs.info, doc)) << c.what;
        EXPECT_EQ(Print(ours.root.get()), c.expected) << c.what;
        EXPECT_EQ(doc.seen, c.seen) << c.what;
    }
}

// With the order of the copy both grew from, a folder whose order only we
// changed since keeps ours (their new tasks behind their predecessors); one
// whose order only they changed, or both alike, takes theirs; one both
// changed each its own way takes theirs, and the document hears of that
// folder before its children move. Without a base their order is taken.
TEST_F(MergeTest, KeepsAnOrderOnlyWeChangedSinceTheBase)
{
    struct MeetingDocument : RecordingDocument {
        void MeetTwoOrders(const CTask& folder) override { met.push_back(Utf8FromWide(folder.name)); }
        std::vector<std::string> met;
    };
    struct Case {
        const char* what;
        const char* base; // nullptr: no base
        const char* ours;
        const char* theirs;
        const char* expected;
        std::vector<std::string> met;
    } const cases[] = {
        {"only we moved", "T1,T2,T3", "T2,T1,T3", "T1,T2,T3", "T2,T1,T3", {}},
        {"only we moved, they edited a task", "T1,T2,T3", "T2,T1,T3", "T1,T2:x@12:40#2,T3", "T2:x,T1,T3", {}},
        {"only they moved", "T1,T2,T3", "T1,T2,T3", "T3,T1,T2", "T3,T1,T2", {}},
        {"both moved alike", "T1,T2,T3", "T2,T1,T3", "T2,T1,T3", "T2,T1,T3", {}},
        {"both moved, each its own way", "T1,T2,T3", "T2,T1,T3", "T3,T1,T2", "T3,T1,T2", {""}},
        {"only we moved, they added a task", "T1,T2", "T2,T1", "T1,T9,T2", "T2,T1,T9", {}},
        {"only we moved, they added one first", "T1,T2", "T2,T1", "T9,T1,T2", "T9,T2,T1", {}},
        {"only we moved, we added a task", "T1,T2", "T2,T8,T1", "T1,T2", "T2,T8,T1", {}},
        {"only we moved, they lack a task", "T1,T2,T3", "T3,T1,T2", "T1,T3", "T3,T1,T2", {}},
        {"we moved in a folder, they in the file", "F{T1,T2},T3", "F{T2,T1},T3", "T3,F{T1,T2}", "T3,F{T2,T1}", {}},
        {"both moved in a folder", "F{T1,T2,T3},T4", "F{T2,T1,T3},T4", "F{T1,T3,T2},T4", "F{T1,T3,T2},T4", {"F"}},
        {"no base", nullptr, "T2,T1,T3", "T1,T2,T3", "T1,T2,T3", {}},
        {"a folder the base lacks", "T1", "T1,F{T2,T3}", "T1,F{T3,T2}", "T1,F{T3,T2}", {}},
    };
    for (const Case& c : cases) {
        Copy ours = MakeCopy(c.ours, "", At(12, 30));
        Copy theirs = MakeCopy(c.theirs, "", At(12, 45));
        const FolderOrders base = c.base ? CTaskFileMerger::OrdersOf(MakeCopy(c.base, "", At(12, 0)).root.get())
                                         : FolderOrders();
        MeetingDocument doc;
        CTaskFileMerger merger;
        merger.SetBaseOrders(c.base ? &base : nullptr);
        ASSERT_TRUE(merger.Merge(ours.root.get(), ours.info, theirs.root.get(), theirs.info, doc)) << c.what;
        EXPECT_EQ(Print(ours.root.get()), c.expected) << c.what;
        EXPECT_EQ(doc.met, c.met) << c.what;
        std::map<GUID, int> ids;
        CollectIds(ours.root.get(), ids);
        for (const auto& [id, n] : ids)
            EXPECT_EQ(n, 1) << c.what;
    }
}

// ---- what one merge reads and writes to compare versions ------------------------------------

// Counts the reads of the zone's bias (the zone of the fixture, JST-9) and
// the records written to compare two versions, for the guard's lifetime.
class CountedSteps {
public:
    CountedSteps()
    {
        bias_reads = 0;
        records_written = 0;
        previous_bias_ = SetStandardBiasSourceForTests([] {
            ++bias_reads;
            return -540;
        });
        previous_writer_ = merge::SetTaskRecordKeyWriterForTests([](const CTask& task, int bias) {
            ++records_written;
            return merge::TaskRecordKey(task, bias);
        });
    }
    ~CountedSteps()
    {
        SetStandardBiasSourceForTests(previous_bias_);
        merge::SetTaskRecordKeyWriterForTests(previous_writer_);
    }
    CountedSteps(const CountedSteps&) = delete;
    CountedSteps& operator=(const CountedSteps&) = delete;

    static inline int bias_reads = 0;
    static inline int records_written = 0;

private:
    StandardBiasSource previous_bias_ = nullptr;
    merge::TaskRecordKeyWriter previous_writer_ = nullptr;
};

// "F0{T0_0,T0_1,..},F1{..}": folders of tasks, all of one revision.
std::string WideTree(int folders, int tasks)
{
    std::string text;
    for (int f = 0; f < folders; ++f) {
        text += (f ? ",F" : "F") + std::to_string(f) + "{";
        for (int t = 0; t < tasks; ++t)
            text += (t ? ",T" : "T") + std::to_string(f) + "_" + std::to_string(t);
        text += "}";
    }
    return text;
}

TEST_F(MergeTest, ReadsTheZoneOncePerMerge)
{
    const std::string tree = WideTree(10, 20);
    for (size_t joinFrom : {size_t{0}, SIZE_MAX}) {
        Copy ours = MakeCopy(tree.c_str(), nullptr, At(12, 0));
        Copy theirs = MakeCopy(tree.c_str(), nullptr, At(12, 5));
        // One task of one revision changed on both sides in one second:
        // its records decide, written with the bias read for this merge.
        theirs.root->children[3]->children[4]->name = L"theirs";
        CountedSteps counted;
        RecordingDocument doc;
        ASSERT_TRUE(CTaskFileMerger(joinFrom).Merge(ours.root.get(), ours.info, theirs.root.get(), theirs.info, doc));
        EXPECT_EQ(CountedSteps::bias_reads, 1) << "joining from " << joinFrom;
        EXPECT_EQ(CountedSteps::records_written, 2) << "joining from " << joinFrom;
    }
}

// Unchanged tasks are the same version on both sides; so is a task we
// changed and saved against the same task read back from that file, which
// keeps its moments in whole seconds only. Neither is written to be
// compared.
TEST_F(MergeTest, WritesNoRecordsForVersionsThatAreTheSame)
{
    auto saveAndRead = [](const TaskPtr& root, const OpenFileInfo& info, CTaskFile& into) {
        CTaskFile saved;
        saved.SetContent(root, info);
        vt::buffer bytes;
        return saved.Serialize(bytes) && into.Parse(bytes);
    };
    // Our copy as the program opened it.
    const std::string tree = WideTree(5, 30);
    Copy made = MakeCopy(tree.c_str(), nullptr, At(12, 0));
    CTaskFile ours;
    ASSERT_TRUE(saveAndRead(made.root, made.info, ours));
    // Changed in memory: moments with fractions of a second, a plan begin
    // with a time of day, attachments.
    int n = 0;
    for (const TaskPtr& folder : ours.root->children) {
        for (const TaskPtr& task : folder->children) {
            task->mt = At(9, 0) + (0.1 + 0.003 * (n % 100)) / 86400.0;
            task->ct = At(8, 0) + (0.2 + 0.004 * (n % 100)) / 86400.0;
            task->begin = kDay + 0.4;
            if (n % 7 == 0) {
                AttachmentInfo att;
                att.InitNew();
                att.name = L"file" + std::to_wstring(n) + L".txt";
                att.ct = At(7, 0) + 0.45 / 86400.0;
                att.fc = At(6, 0) + 0.75 / 86400.0;
                att.fm = At(6, 0) + 0.25 / 86400.0;
                task->attachments = {att};
            }
            ++n;
        }
    }
    // Their copy is that file as we saved it, saved again by them later.
    CTaskFile theirs;
    ASSERT_TRUE(saveAndRead(ours.root, ours.file_info, theirs));
    theirs.file_info.mt = At(12, 5);

    const std::string before = Print(ours.root.get());
    CountedSteps counted;
    RecordingDocument doc;
    ASSERT_TRUE(CTaskFileMerger().Merge(ours, theirs, doc));
    EXPECT_EQ(CountedSteps::records_written, 0);
    EXPECT_TRUE(doc.noted.empty()) << "nothing changed: " << doc.noted.size() << " tasks noted";
    EXPECT_EQ(Print(ours.root.get()), before);
}

// Two versions of one revision in one second whose records differ only in
// the creation moment: the written UTC texts decide, so the zone in force
// at each merge counts ("0:00:00" < "1:00:00" in JST, "9:00:00" > "10:00:00"
// in UTC). A zone taken once for the program would decide the second merge
// by the first one's zone.
TEST_F(MergeTest, FollowsAChangeOfZoneBetweenMerges)
{
    struct Case {
        const char* zone;
        int keptCreationHour;
    } cases[] = {
        {"JST-9", 10},
        {"UTC0", 9},
        {"JST-9", 10},
    };
    for (const Case& c : cases) {
        ScopedTimeZone zone(c.zone);
        Copy ours = MakeCopy("F{T1}", nullptr, At(12, 0));
        Copy theirs = MakeCopy("F{T1}", nullptr, At(12, 5));
        ours.root->children[0]->children[0]->ct = At(9, 0);
        theirs.root->children[0]->children[0]->ct = At(10, 0);
        RecordingDocument doc;
        ASSERT_TRUE(CTaskFileMerger().Merge(ours.root.get(), ours.info, theirs.root.get(), theirs.info, doc));
        EXPECT_EQ(ours.root->children[0]->children[0]->ct, At(c.keptCreationHour, 0)) << c.zone;
    }
}

TEST_F(MergeTest, DeletionMapsAndAccessLogsJoin)
{
    Copy ours = MakeCopy("", "T1@10:00,T3@08:00", At(12, 0));
    Copy theirs = MakeCopy("", "T1@11:00,T2@09:00,T3@07:00", At(12, 5));
    const GUID u1 = IdOf("user1"), u2 = IdOf("user2"), u3 = IdOf("user3");
    ours.info.access_log[u1] = AccessLogEntry{At(1, 0), At(10, 0)};
    ours.info.access_log[u3] = AccessLogEntry{At(1, 0), At(10, 0)};
    theirs.info.access_log[u1] = AccessLogEntry{At(2, 0), At(11, 0)};
    theirs.info.access_log[u2] = AccessLogEntry{At(3, 0), At(4, 0)};
    theirs.info.access_log[u3] = AccessLogEntry{At(0, 30), At(9, 0)};
    RecordingDocument doc;
    CTaskFileMerger().Merge(ours.root.get(), ours.info, theirs.root.get(), theirs.info, doc);
    EXPECT_EQ(ours.info.deletions, ParseDeletions("T1@11:00,T2@09:00,T3@08:00"));
    ASSERT_EQ(ours.info.access_log.size(), 3u);
    EXPECT_EQ(ours.info.access_log[u1].ct, At(2, 0)) << "a later entry replaces ours whole";
    EXPECT_EQ(ours.info.access_log[u1].mt, At(11, 0));
    EXPECT_EQ(ours.info.access_log[u2].ct, At(3, 0));
    EXPECT_EQ(ours.info.access_log[u3].ct, At(1, 0));
    EXPECT_EQ(ours.info.access_log[u3].mt, At(10, 0));
}

// ---- the merge as it was before the join, as a reference ------------------------------------

// The merge as the id tables drove it before the join answered the lookups:
// lookups at random into one table per copy, asked as the merge goes. Kept
// here to compare the results of both on random copies.
bool IsFolderNode(const CTask* task)
{
    return task && (task->folder || task->GetNodeKind() != TaskNodeKind::Task);
}

// The age test as it was before equal records were told apart without
// writing them: both records are written for every two versions of one
// revision in one second, and the zone is read at each step.
long long ReferenceStoredSeconds(const DateValue& local)
{
    const DateValue utc = local + StandardBiasMinutes() / 1440.0;
    CivilDateTime c;
    if (!utc.GetCivil(c))
        return 0;
    return ((((static_cast<long long>(c.year) * 100 + c.month) * 100 + c.day) * 100 + c.hour) * 100 + c.minute) *
               100 +
           c.second;
}

// A deletion holds against a change of the task unless the change lies in
// a later second of those the file keeps; a moment that is not valid holds
// nothing.
bool ReferenceDeletionHolds(const DateValue& deleted, const DateValue& changed)
{
    if (!deleted.IsValid() || !changed.IsValid())
        return false;
    return !(ReferenceStoredSeconds(deleted) < ReferenceStoredSeconds(changed));
}

bool ReferenceIsOlderThan(const MergeTaskInfo& ours, const MergeTaskInfo& theirs)
{
    const bool oursUntouched = ours.task && merge::IsUntouchedGenerated(*ours.task);
    const bool theirsUntouched = theirs.task && merge::IsUntouchedGenerated(*theirs.task);
    if (oursUntouched != theirsUntouched)
        return oursUntouched;
    if (ours.task && !theirs.task)
        return ReferenceDeletionHolds(theirs.mt, ours.mt);
    if (!ours.task && theirs.task)
        return ours.mt.IsValid() && theirs.mt.IsValid() &&
               ReferenceStoredSeconds(ours.mt) < ReferenceStoredSeconds(theirs.mt);
    if (ours.task && theirs.task) {
        const long long seconds = std::llround((ours.mt - theirs.mt) * 86400.0);
        if (std::llabs(seconds) <= 30 && std::abs(ours.task->ms - theirs.task->ms) <= 64 &&
            ours.task->ms != theirs.task->ms)
            return ours.task->ms < theirs.task->ms;
        if (ours.mt.IsValid() && theirs.mt.IsValid()) {
            const long long a = ReferenceStoredSeconds(ours.mt);
            const long long b = ReferenceStoredSeconds(theirs.mt);
            if (a != b)
                return a < b;
            return merge::TaskRecordKey(*ours.task) < merge::TaskRecordKey(*theirs.task);
        }
    }
    return ours.mt < theirs.mt;
}

bool ReferenceIsOlderThanTask(const MergeTaskInfo& ours, const CTask* theirs)
{
    if (!theirs)
        return false;
    return ReferenceIsOlderThan(ours, MergeTaskInfo{theirs->id, const_cast<CTask*>(theirs), theirs->mt});
}

// Collects, in the order they stand, the tasks below `task` that survive
// their deletions: not deleted after their last change or in its stored
// second, and not a made task nobody touched. A survivor is taken whole.
void ReferenceSurvivors(const CTask* task, const std::map<GUID, DateValue>& deletions, std::vector<CTask*>& out)
{
    for (const TaskPtr& child : task->children) {
        const auto it = deletions.find(child->id);
        const bool deleted = merge::IsUntouchedGenerated(*child) ||
                             !(child->mt > DateValue::Now() - kDeletionKeepDays) ||
                             (it != deletions.end() && ReferenceDeletionHolds(it->second, child->mt));
        if (deleted)
            ReferenceSurvivors(child.get(), deletions, out);
        else
            out.push_back(child.get());
    }
}

// Removes a task they deleted; the survivors below it take its place.
void ReferenceRemove(merge::MergeRun& run, const std::map<GUID, DateValue>& deletions, CTask* task)
{
    std::vector<CTask*> survivors;
    ReferenceSurvivors(task, deletions, survivors);
    CTask* parent = task->parent;
    if (parent && !survivors.empty()) {
        run.Note(parent);
        const auto at = std::find_if(parent->children.begin(), parent->children.end(),
                                     [task](const TaskPtr& c) { return c.get() == task; });
        CTask* after = at == parent->children.begin() ? parent : std::prev(at)->get();
        for (CTask* survivor : survivors) {
            run.Note(survivor->parent);
            run.Note(survivor);
            CTask::InsertChild(survivor, after, parent);
            survivor->order_key = task->order_key;
            after = survivor;
        }
    }
    run.Remove(task);
}

// Their tasks below their folder `task`, whose id we deleted, that survive
// our deletions as ReferenceSurvivors tells; one our copy holds as a task
// stays where ours stands, and nothing below it is looked at.
void ReferenceTheirSurvivors(const CTask* task, const MergeTaskList& our, std::vector<const CTask*>& out)
{
    for (const TaskPtr& child : task->children) {
        const MergeTaskInfoPtr r = our.Find(child->id);
        if (r && r->task)
            continue;
        const bool deleted = merge::IsUntouchedGenerated(*child) ||
                             !(child->mt > DateValue::Now() - kDeletionKeepDays) ||
                             (r && ReferenceDeletionHolds(r->mt, child->mt));
        if (deleted)
            ReferenceTheirSurvivors(child.get(), our, out);
        else
            out.push_back(child.get());
    }
}

bool ReferenceMerge(CTask* ourRoot, OpenFileInfo& ours, CTask* theirRoot, const OpenFileInfo& theirs,
                    TaskMergeDocument& document)
{
    if (ours.mt == theirs.mt)
        return false;
    if (!ourRoot || !theirRoot)
        return false;
    const DateValue limit = DateValue::Now() + 5.0 / (24 * 60);

    MergeTaskList our;
    MergeTaskList their;
    our.Build(ourRoot, ours);
    their.Build(theirRoot, theirs);
    merge::MergeRun run(document, ourRoot);

    // The list grows while it is walked (folders created on the way join it).
    constexpr size_t kAhead = 8;
    for (size_t index = 0; index < our.Size(); ++index) {
        if (index + kAhead < our.Size())
            their.Prefetch(our.IdAt(index + kAhead));
        const MergeTaskInfoPtr u = our.At(index);
        bool folderNoted = false;
        MergeTaskInfoPtr s;
        if (index == 0)
            s = their.Size() > 0 ? their.At(0) : nullptr;
        else
            s = their.Find(u->id);
        CTask* folder = u->task;
        if (!s || !folder || !IsFolderNode(folder) || !run.IsAttached(folder))
            continue;

        // They deleted the folder after our last change of it.
        if (!s->task && ReferenceDeletionHolds(s->mt, u->mt)) {
            if (folder != ourRoot)
                ReferenceRemove(run, theirs.deletions, folder);
            continue;
        }
        // Their folder's own data, unless it claims a moment in the future.
        if (s->task && s->mt < limit && ReferenceIsOlderThan(*u, *s)) {
            run.Note(folder);
            folderNoted = true;
            run.Take(folder, s->task);
        }
        // Our children they deleted after our last change.
        if (!theirs.deletions.empty()) {
            std::vector<TaskPtr> children = folder->children;
            for (const TaskPtr& child : children) {
                auto it = theirs.deletions.find(child->id);
                if (it != theirs.deletions.end() &&
                    (ReferenceDeletionHolds(it->second, child->mt) || merge::IsUntouchedGenerated(*child)))
                    ReferenceRemove(run, theirs.deletions, child.get());
            }
        }
        if (!s->task)
            continue;

        // The children: their order first, ours behind their predecessors.
        for (const TaskPtr& child : folder->children)
            child->order_key = 0;
        int32_t key = 100;
        const std::vector<TaskPtr> theirChildren = s->task->children;
        for (size_t i = 0; i < theirChildren.size() && i < 64; ++i)
            our.Prefetch(theirChildren[i]->id);
        for (const TaskPtr& m : theirChildren) {
            MergeTaskInfoPtr r = our.Find(m->id);
            CTask* a = (r && r->task && r->task->parent == folder) ? r->task : nullptr;
            if (r && !ReferenceIsOlderThanTask(*r, m.get())) {
                // Ours is as new or newer: kept where it is. Below their
                // folder that we deleted, their survivors take its place,
                // in their order.
                std::vector<const CTask*> survivors;
                if (!r->task)
                    ReferenceTheirSurvivors(m.get(), our, survivors);
                CTask* after = nullptr;
                for (const CTask* survivor : survivors) {
                    if (!folderNoted) {
                        run.Note(folder);
                        folderNoted = true;
                    }
                    TaskPtr created = run.NewTask(folder);
                    if (!created)
                        continue;
                    if (after)
                        CTask::InsertChild(created.get(), after, folder);
                    after = created.get();
                    CopyTaskData(*created, *survivor);
                    created->dirty = false;
                    our.Add(created.get());
                    run.RequestDownloads(created.get());
                    created->order_key = key;
                }
            } else if (r && a) {
                run.Note(a);
                run.Take(a, m.get());
            } else if (r && r->task && r->task->GetNodeKind() == TaskNodeKind::Task && r->task->parent &&
                       run.IsAttached(r->task) && r->task != folder && !folder->IsDescendantOf(r->task)) {
                // Their newer version lives in this folder while ours lives
                // in another: ours moves here and takes their data, so that
                // no id is held by two live tasks.
                a = r->task;
                run.Note(a->parent);
                run.Note(a);
                if (!folderNoted) {
                    run.Note(folder);
                    folderNoted = true;
                }
                CTask::InsertChild(a, nullptr, folder);
                run.Take(a, m.get());
            } else if (r && r->task) {
                // Ours cannot move here (it holds this folder): it stays.
            } else {
                if (!folderNoted) {
                    run.Note(folder);
                    folderNoted = true;
                }
                TaskPtr created = run.NewTask(folder);
                if (created) {
                    CopyTaskData(*created, *m);
                    created->dirty = false;
                    // Mapped at once, so that a second copy of the id in
                    // their tree finds it; folders are walked in turn.
                    our.Add(created.get());
                    run.RequestDownloads(created.get());
                    a = created.get();
                }
            }
            if (a)
                a->order_key = key;
            key += 2000;
        }
        int32_t previous = 0;
        for (const TaskPtr& child : folder->children) {
            if (child->order_key == 0)
                child->order_key = previous + 1;
            previous = child->order_key;
        }
        if (!folderNoted && !std::is_sorted(folder->children.begin(), folder->children.end(),
                                            [](const TaskPtr& a, const TaskPtr& b) {
                                                return a->order_key < b->order_key;
                                            })) {
            run.Note(folder);
            folderNoted = true;
        }
        folder->SortChildren();
    }

    MergeDeletions(ours, theirs);
    MergeAccessLog(ours, theirs);
    return true;
}

// ---- random edit scripts -----------------------------------------------------------------

// One side's history: edits committed one by one as the document would.
struct Side {
    Copy copy;
    std::set<GUID> deleted;            // directly deleted
    std::map<GUID, std::wstring> edits; // last comment edit
    std::set<GUID> stamped;            // every task this side stamped
};

void Folders(CTask* task, std::vector<CTask*>& out)
{
    if (task->folder || task->GetNodeKind() != TaskNodeKind::Task)
        out.push_back(task);
    for (const TaskPtr& c : task->children)
        Folders(c.get(), out);
}

void AllTasks(CTask* task, std::vector<CTask*>& out)
{
    for (const TaskPtr& c : task->children) {
        out.push_back(c.get());
        AllTasks(c.get(), out);
    }
}

GUID RandomId(std::mt19937& rng)
{
    GUID g;
    for (int i = 0; i < 4; ++i) {
        uint32_t v = rng();
        std::memcpy(reinterpret_cast<char*>(&g) + 4 * i, &v, 4);
    }
    return g;
}

int Depth(const CTask* task)
{
    int d = 0;
    for (; task && task->GetNodeKind() == TaskNodeKind::Task; task = task->parent)
        ++d;
    return d;
}

void Commit(Side& side, CTask* task)
{
    task->Touch();
    side.stamped.insert(task->id);
    side.copy.info.mt = DateValue::Now();
}

void RandomEdit(Side& side, std::mt19937& rng, const std::string& tag, int step)
{
    std::vector<CTask*> tasks, folders;
    AllTasks(side.copy.root.get(), tasks);
    Folders(side.copy.root.get(), folders);
    const int kind = static_cast<int>(rng() % 10);
    if (kind < 4 && !tasks.empty()) { // field edit
        CTask* t = tasks[rng() % tasks.size()];
        t->comment = std::wstring(tag.begin(), tag.end()) + std::to_wstring(step);
        side.edits[t->id] = t->comment;
        Commit(side, t);
    } else if (kind < 6) { // new task or new folder with a child
        CTask* parent = folders[rng() % folders.size()];
        if (Depth(parent) >= 6)
            return;
        TaskPtr t = CTask::Create(parent, nullptr);
        t->id = RandomId(rng);
        t->name = L"new";
        t->ct = DateValue::Now();
        if (rng() % 3 == 0) {
            t->folder = true;
            TaskPtr child = CTask::Create(t.get(), nullptr);
            child->id = RandomId(rng);
            child->name = L"child";
            Commit(side, child.get());
        }
        Commit(side, t.get());
        Commit(side, parent);
    } else if (kind < 8 && !tasks.empty()) { // deletion
        CTask* t = tasks[rng() % tasks.size()];
        CTask* parent = t->parent;
        side.deleted.insert(t->id);
        side.copy.info.deletions[t->id] = DateValue::Now();
        CTask::RemoveChild(t, parent);
        Commit(side, parent);
    } else { // reorder within a folder
        CTask* f = folders[rng() % folders.size()];
        if (f->children.size() < 2)
            return;
        std::shuffle(f->children.begin(), f->children.end(), rng);
        for (size_t i = 0; i < f->children.size(); ++i)
            f->children[i]->order_key = static_cast<int32_t>(i);
        Commit(side, f);
    }
}

void BuildBase(CTask* parent, std::mt19937& rng, int depth, int& budget)
{
    const int n = 1 + static_cast<int>(rng() % 6);
    for (int i = 0; i < n && budget > 0; ++i, --budget) {
        TaskPtr t = CTask::Create(parent, nullptr);
        t->id = RandomId(rng);
        t->name = L"base";
        t->ms = static_cast<int32_t>(rng() % 255);
        t->mt = DateValue::Now() - static_cast<double>(rng() % 1000) / 86400.0;
        t->order_key = i;
        if (depth < 4 && rng() % 3 == 0) {
            t->folder = true;
            BuildBase(t.get(), rng, depth + 1, budget);
        }
    }
}

// Ids whose task or some ancestor (in the copy that holds it) a side deleted.
void CollectExempt(const CTask* task, const std::set<GUID>& deleted, bool below, std::set<GUID>& exempt)
{
    for (const TaskPtr& c : task->children) {
        bool gone = below || deleted.count(c->id);
        if (gone)
            exempt.insert(c->id);
        CollectExempt(c.get(), deleted, gone, exempt);
    }
}

void CollectAll(const CTask* task, std::map<GUID, const CTask*>& out)
{
    for (const TaskPtr& c : task->children) {
        out[c->id] = c.get();
        CollectAll(c.get(), out);
    }
}

TEST_F(MergeTest, RandomEditScriptsKeepEveryLiveTaskOnce)
{
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        std::mt19937 rng(seed);
        clock_.Set(UnixMsUtc(2024, 5, 15, 1, 0, 0) + static_cast<int64_t>(seed) * 86400000LL);
        Copy base;
        base.root->ms = 3;
        base.root->mt = DateValue::Now();
        int budget = 40 + static_cast<int>(rng() % 80);
        BuildBase(base.root.get(), rng, 1, budget);
        base.info.mt = DateValue::Now();

        Side sides[2];
        for (Side& s : sides) {
            s.copy.root->CopyTree(*base.root);
            s.copy.info = base.info;
        }
        // Both histories advance the same clock, one commit at a time; some
        // commits come less than a second apart, others minutes apart.
        const int steps = 5 + static_cast<int>(rng() % 25);
        std::set<GUID> deletedAll;
        for (int step = 0; step < steps; ++step) {
            clock_.Advance(1000 * (1 + static_cast<int64_t>(rng() % (rng() % 4 == 0 ? 600 : 20))));
            const int who = static_cast<int>(rng() % 2);
            RandomEdit(sides[who], rng, who == 0 ? "ours" : "theirs", step);
        }
        for (Side& s : sides)
            deletedAll.insert(s.deleted.begin(), s.deleted.end());
        clock_.Advance(60000);

        // The tasks neither side deleted, directly or through a folder.
        std::set<GUID> exempt;
        std::map<GUID, const CTask*> before[2];
        for (int i = 0; i < 2; ++i) {
            CollectExempt(sides[i].copy.root.get(), deletedAll, false, exempt);
            CollectAll(sides[i].copy.root.get(), before[i]);
        }
        CollectExempt(base.root.get(), deletedAll, false, exempt);

        RecordingDocument doc;
        CTaskFileMerger merger;
        Copy& ours = sides[0].copy;
        Copy& theirs = sides[1].copy;
        ASSERT_TRUE(merger.Merge(ours.root.get(), ours.info, theirs.root.get(), theirs.info, doc)) << seed;

        std::map<GUID, int> ids;
        CollectIds(ours.root.get(), ids);
        for (const auto& [id, n] : ids)
            ASSERT_EQ(n, 1) << "seed " << seed << ": an id appears twice";
        std::map<GUID, const CTask*> after;
        CollectAll(ours.root.get(), after);

        for (int i = 0; i < 2; ++i) {
            for (const auto& [id, task] : before[i]) {
                if (exempt.count(id))
                    continue;
                ASSERT_TRUE(after.count(id)) << "seed " << seed << ": a live task of side " << i << " is missing: "
                                             << RecordingDocument::Utf8FromWide(task->name) << " in "
                                             << RecordingDocument::Utf8FromWide(task->parent->name)
                                             << " stamped by us " << sides[0].stamped.count(id) << " by them "
                                             << sides[1].stamped.count(id) << " parent in ours "
                                             << before[0].count(task->parent->id) << " parent in after "
                                             << after.count(task->parent->id) << " parent stamped by us "
                                             << sides[0].stamped.count(task->parent->id) << " by them "
                                             << sides[1].stamped.count(task->parent->id);
            }
        }
        for (int i = 0; i < 2; ++i) {
            const Side& me = sides[i];
            const Side& other = sides[1 - i];
            for (const auto& [id, text] : me.edits) {
                // Edits the side itself threw away (it deleted the task or a
                // folder above it afterwards) are not expected.
                if (other.stamped.count(id) || !after.count(id) || !before[i].count(id))
                    continue;
                EXPECT_EQ(after[id]->comment, text) << "seed " << seed << ": an edit of side " << i << " is lost";
            }
        }
    }
}

// Everything a merge leaves in our copy: per node in pre-order its id, data,
// order key, dirty flag and place.
std::string IdText(const GUID& id)
{
    std::string text;
    for (int i = 0; i < 16; ++i)
        text += std::to_string(GuidBytes(id)[i]) + '.';
    return text;
}

void Describe(const CTask* task, int depth, std::ostringstream& out)
{
    out << std::string(depth, ' ') << IdText(task->id) << RecordingDocument::Utf8FromWide(task->name) << '|' << RecordingDocument::Utf8FromWide(task->comment)
        << '|' << task->mt.Value() << '|' << task->ms << '|' << task->order_key << '|' << task->folder << '|'
        << task->dirty << '|' << task->children.size() << '\n';
    for (const TaskPtr& c : task->children)
        Describe(c.get(), depth + 1, out);
}

std::string Outcome(const Copy& copy, const RecordingDocument& doc)
{
    std::ostringstream out;
    out.precision(17);
    Describe(copy.root.get(), 0, out);
    for (const std::string& n : doc.noted)
        out << "noted " << n << '\n';
    for (const std::string& d : doc.downloads)
        out << "download " << d << '\n';
    out << "created " << doc.created.size() << '\n';
    for (const auto& [id, moment] : copy.info.deletions)
        out << "deleted " << IdText(id) << '@' << moment.Value() << '\n';
    return out.str();
}

// Gives a random task of the side the id of another of its tasks.
void RepeatAnId(Side& side, std::mt19937& rng)
{
    std::vector<CTask*> tasks;
    AllTasks(side.copy.root.get(), tasks);
    if (tasks.size() >= 2)
        tasks[rng() % tasks.size()]->id = tasks[rng() % tasks.size()]->id;
}

TEST_F(MergeTest, SameResultsAsTheTableDrivenMerge)
{
    int repeated = 0;
    int recordsWritten = 0;
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        std::mt19937 rng(seed * 7919u);
        clock_.Set(UnixMsUtc(2024, 5, 15, 1, 0, 0) + static_cast<int64_t>(seed) * 86400000LL);
        Copy base;
        base.root->ms = 3;
        base.root->mt = DateValue::Now();
        int budget = 20 + static_cast<int>(rng() % 150);
        BuildBase(base.root.get(), rng, 1, budget);
        base.info.mt = DateValue::Now();

        Side sides[2];
        for (Side& s : sides) {
            s.copy.root->CopyTree(*base.root);
            s.copy.info = base.info;
        }
        const int steps = 5 + static_cast<int>(rng() % 40);
        for (int step = 0; step < steps; ++step) {
            clock_.Advance(1000 * (1 + static_cast<int64_t>(rng() % (rng() % 4 == 0 ? 600 : 20))));
            const int who = static_cast<int>(rng() % 2);
            RandomEdit(sides[who], rng, who == 0 ? "ours" : "theirs", step);
        }
        // Some copies hold an id twice, or a root id the other copy gives a task.
        const int twist = static_cast<int>(rng() % 8);
        if (twist < 2) {
            RepeatAnId(sides[twist], rng);
            ++repeated;
        } else if (twist < 4) {
            // One root's id on a task of the other copy.
            Copy& rootSide = sides[twist - 2].copy;
            Copy& taskSide = sides[3 - twist].copy;
            std::vector<CTask*> tasks;
            AllTasks(taskSide.root.get(), tasks);
            if (!tasks.empty()) {
                rootSide.root->id = RandomId(rng);
                tasks[rng() % tasks.size()]->id = rootSide.root->id;
            }
        }
        sides[1].copy.info.access_log[RandomId(rng)] = AccessLogEntry{DateValue::Now(), DateValue::Now()};
        clock_.Advance(60000);

        Copy& theirs = sides[1].copy;
        Copy reference;
        reference.root->CopyTree(*sides[0].copy.root);
        reference.info = sides[0].copy.info;
        RecordingDocument referenceDoc;
        const std::string theirsBefore = Outcome(theirs, RecordingDocument());
        ASSERT_TRUE(ReferenceMerge(reference.root.get(), reference.info, theirs.root.get(), theirs.info,
                                   referenceDoc));
        const std::string expected = Outcome(reference, referenceDoc);

        // The join from the first record on, and the tables only.
        for (size_t joinFrom : {size_t{0}, SIZE_MAX}) {
            Copy ours;
            ours.root->CopyTree(*sides[0].copy.root);
            ours.info = sides[0].copy.info;
            RecordingDocument doc;
            {
                CountedSteps counted;
                ASSERT_TRUE(CTaskFileMerger(joinFrom).Merge(ours.root.get(), ours.info, theirs.root.get(),
                                                            theirs.info, doc));
                recordsWritten += CountedSteps::records_written;
            }
            ASSERT_EQ(Outcome(ours, doc), expected) << "seed " << seed << " joining from " << joinFrom;
            EXPECT_EQ(ours.info.access_log.size(), reference.info.access_log.size()) << "seed " << seed;
            EXPECT_EQ(Outcome(theirs, RecordingDocument()), theirsBefore)
                << "seed " << seed << ": their copy changed";
        }
    }
    EXPECT_GT(repeated, 30) << "the scenarios must reach copies that repeat an id";
    EXPECT_GT(recordsWritten, 0) << "the scenarios must reach two versions of one revision in one second";
}

} // namespace
