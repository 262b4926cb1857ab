/*
 * Pins down how CTask works as a tree node and as a data record: ownership by reference count,
 * moving, levels, searching, row collection, sorting, stamping, copying, wait states and
 * calendars. The tests build small trees with Named or Tree, write the public fields directly,
 * call an operation, and compare the result as text from Names or RowText or field by field.
 * Handles held by a test count as references, so an expected ref_count depends on which handles
 * are still alive. Tables whose cases change nodes build them anew inside the loop, so no case
 * sees the changes of another.
 */
#include "model/Task.h"

#include "ModelTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// With a null second argument Create appends, so successive calls under one parent give children
// in call order. The returned handle is a second reference beside the parent's list; when a caller
// drops it, the list is the only owner.
TaskPtr Named(CTask* parent, const wchar_t* name, bool folder = false)
{
    TaskPtr t = CTask::Create(parent, nullptr);
    t->name = name;
    t->folder = folder;
    return t;
}

// Joins the names of the direct children in list order without descending, so Tree's file node
// gives "A,B". The comma depends on out being non-empty, so a first child with an empty name would
// leave no trace in the result.
std::wstring Names(const CTask* parent)
{
    std::wstring out;
    for (const TaskPtr& c : parent->children) {
        if (!out.empty())
            out += L",";
        out += c->name;
    }
    return out;
}

// A document-like tree: root > file > {A (folder) > {A1, A2}, B}.
struct Tree {
    // Members are initialized in declaration order and take their parent's pointer, so a parent
    // must stay declared above its children. Every node except the root starts with two
    // references: the handle here and the parent's list.
    TaskPtr root = CTask::Create(nullptr, nullptr, TaskNodeKind::Root);
    TaskPtr file = CTask::Create(root.get(), nullptr, TaskNodeKind::File);
    TaskPtr a = Named(file.get(), L"A", true);
    TaskPtr a1 = Named(a.get(), L"A1");
    TaskPtr a2 = Named(a.get(), L"A2");
    TaskPtr b = Named(file.get(), L"B");
};

// Passes tasks whose name starts with a given prefix and records the calls it gets, so a test can
// check the filtering and also who was asked. TaskRowList holds it by plain pointer, so it must
// outlive the CollectRows call.
class NameFilter : public TaskRowFilter {
public:
    NameFilter(std::wstring prefix, bool removeEmpty) : prefix_(std::move(prefix)), remove_empty_(removeEmpty) {}
    bool PassesRow(const TaskMatchContext& c) const override
    {
        ++tests;
        seen_calendar = c.calendar;
        // With position 0, rfind tries a match only at the start of the name: "A" passes A1 and A2
        // but not B.
        return c.task->name.rfind(prefix_, 0) == 0;
    }
    bool RemovesEmptyFolders() const override { return remove_empty_; }
    // PassesRow is const in the interface, so what it records has to be mutable.
    mutable int tests = 0;
    mutable CCalendar* seen_calendar = nullptr;

private:
    std::wstring prefix_;
    bool remove_empty_;
};

// Writes rows in list order as name:count, so one string checks the order, the selection and the
// counts together. A nameless node, such as Tree's file node, appears as ~; "~:1 B:0" is the file
// node with one row below it.
std::wstring RowText(const TaskRowList& rows)
{
    std::wstring out;
    for (const TaskRow& r : rows.rows) {
        if (!out.empty())
            out += L" ";
        out += (r.task->name.empty() ? L"~" : r.task->name) + L":" + std::to_wstring(r.count);
    }
    return out;
}

} // namespace

TEST(Task, NewTaskDefaults)
{
    TaskPtr t = CTask::Create();
    // No parent list holds the task, so the handle is its only reference.
    EXPECT_EQ(t->ref_count, 1);
    EXPECT_FALSE(t->dirty);
    EXPECT_EQ(t->wait_state, -1);
    for (const DateValue* d : {&t->ct, &t->mt, &t->begin, &t->end, &t->begin_act, &t->end_act, &t->stop, &t->check})
        EXPECT_TRUE(d->IsNull());
    EXPECT_FALSE(t->len.IsValid());
    EXPECT_DOUBLE_EQ(t->deg_max, 100.0);
    EXPECT_TRUE(t->open);
    EXPECT_EQ(t->icon_index, -1);
    EXPECT_EQ(t->icon_color, -1);
    EXPECT_TRUE(boost::logic::indeterminate(t->todo));
    EXPECT_EQ(t->priority, 0);
    EXPECT_EQ(t->ms, 0);
    EXPECT_TRUE(IsNullGuid(t->id));
    EXPECT_EQ(t->parent, nullptr);
    EXPECT_EQ(t->GetNodeKind(), TaskNodeKind::Task);

    t->name = L"x";
    t->deg_max = 5;
    // InitData brings changed data fields back to the values of a new task: the name to empty and
    // deg_max from 5 to 100.
    t->InitData();
    EXPECT_EQ(t->name, L"");
    EXPECT_DOUBLE_EQ(t->deg_max, 100.0);

    // Created under a parent: the parent's list and the returned handle.
    TaskPtr p = CTask::Create();
    TaskPtr c = CTask::Create(p.get());
    EXPECT_EQ(c->ref_count, 2);
    EXPECT_EQ(c->parent, p.get());
}

TEST(Task, InsertionPositions)
{
    struct Case {
        const char* what;
        // Small codes stand in for pointers because the nodes do not exist until the loop creates
        // them for the case.
        int after; // -2 null, -1 the parent, 0..2 a child, 9 a stranger
        const wchar_t* order;
    } cases[] = {
        {"after the parent: first", -1, L"N,x,y,z"},
        {"after the first child", 0, L"x,N,y,z"},
        {"after the last child", 2, L"x,y,z,N"},
        {"no after: last", -2, L"x,y,z,N"},
        {"after a task of another folder: last", 9, L"x,y,z,N"},
    };
    for (const Case& c : cases) {
        TaskPtr parent = CTask::Create();
        TaskPtr stranger = CTask::Create();
        // Elements of a braced list are evaluated left to right, which fixes the starting order
        // x,y,z that the expected strings rely on.
        std::vector<TaskPtr> kids = {Named(parent.get(), L"x"), Named(parent.get(), L"y"), Named(parent.get(), L"z")};
        TaskPtr n = CTask::Create();
        n->name = L"N";
        CTask* after = c.after == -2 ? nullptr
                       : c.after == -1 ? parent.get()
                       : c.after == 9  ? stranger.get()
                                       : kids[static_cast<size_t>(c.after)].get();
        // An "after" that is no child of the parent still gives success: the parent itself means
        // the front, while null or a stranger falls back to the end.
        EXPECT_TRUE(CTask::InsertChild(n.get(), after, parent.get())) << c.what;
        EXPECT_EQ(Names(parent.get()), c.order) << c.what;
        EXPECT_EQ(n->parent, parent.get());
    }
}

TEST(Task, MovesAndRefusals)
{
    Tree t;
    // Moving keeps one copy.
    EXPECT_TRUE(CTask::InsertChild(t.b.get(), t.a.get(), t.a.get()));
    // Passing A as both "after" and parent puts B in front of A1. B leaves the file node's list in
    // the same call, so its references stay at two: A's list and t.b.
    EXPECT_EQ(Names(t.a.get()), L"B,A1,A2");
    EXPECT_EQ(t.file->children.size(), 1u);
    EXPECT_EQ(t.b->ref_count, 2);

    // A node held only by its old parent survives the move.
    CTask* a1 = t.a1.get();
    // From here t.a1 is null and the node is reached only through the raw pointer. Were the old
    // list's reference dropped before the new list took one, the count would reach zero and the
    // node would be destroyed in the middle of the move.
    t.a1.reset();
    EXPECT_EQ(a1->ref_count, 1);
    EXPECT_TRUE(CTask::InsertChild(a1, nullptr, t.file.get()));
    EXPECT_EQ(a1->ref_count, 1);
    EXPECT_EQ(a1->parent, t.file.get());
    EXPECT_EQ(Names(t.file.get()), L"A,A1");

    // A node never goes below itself.
    TaskPtr deep = Named(t.a2.get(), L"deep");
    EXPECT_FALSE(CTask::InsertChild(t.a.get(), nullptr, deep.get()));
    EXPECT_FALSE(CTask::InsertChild(t.a.get(), nullptr, t.a.get()));
    EXPECT_FALSE(CTask::InsertChild(nullptr, nullptr, t.a.get()));
    EXPECT_FALSE(CTask::InsertChild(t.a.get(), nullptr, nullptr));
    EXPECT_EQ(t.a->parent, t.file.get());
    EXPECT_EQ(Names(t.a.get()), L"B,A2");

    // Removing.
    EXPECT_FALSE(CTask::RemoveChild(t.a2.get(), t.file.get()));
    EXPECT_FALSE(CTask::RemoveChild(nullptr, t.a.get()));
    EXPECT_TRUE(CTask::RemoveChild(t.a2.get(), t.a.get()));
    EXPECT_EQ(t.a2->parent, nullptr);
    // Only t.a2 still holds the node. Its own subtree goes with it, so deep keeps A2 as its
    // parent.
    EXPECT_EQ(t.a2->ref_count, 1);
    EXPECT_EQ(deep->parent, t.a2.get());

    // Destroying a parent detaches the children others still hold.
    TaskPtr keep = t.b;
    t.a->RemoveAllChildren();
    EXPECT_EQ(keep->parent, nullptr);
    EXPECT_TRUE(t.a->children.empty());
    TaskPtr p = CTask::Create();
    CTask::InsertChild(keep.get(), nullptr, p.get());
    p.reset();
    EXPECT_EQ(keep->parent, nullptr);
    EXPECT_EQ(keep->ref_count, 2); // keep and t.b
}

TEST(Task, LevelsAttachedAndDetached)
{
    Tree t;
    TaskPtr a1x = Named(t.a1.get(), L"A1x");
    // The root counts as -1 so that file nodes are at 0 and their direct tasks at 1.
    EXPECT_EQ(t.root->GetLevel(), -1);
    EXPECT_EQ(t.file->GetLevel(), 0);
    EXPECT_EQ(t.a->GetLevel(), 1);
    EXPECT_EQ(t.a1->GetLevel(), 2);
    EXPECT_EQ(a1x->GetLevel(), 3);

    // The same file detached (as a file being read) keeps its levels.
    CTask::RemoveChild(t.file.get(), t.root.get());
    // Level 0 comes from the File kind here, since there is no parent left to count from. Compare
    // the plain detached task below, which gets -1.
    EXPECT_EQ(t.file->GetLevel(), 0);
    EXPECT_EQ(a1x->GetLevel(), 3);
    EXPECT_EQ(t.a->GetFileNode(), t.file.get());
    // The file node is not offered as the previous node of its first task, although an ordinary
    // folder is for its first child.
    EXPECT_EQ(t.a->GetPrevious(), nullptr);

    // A detached file copy made by CopyTree.
    TaskPtr copy = CTask::Create(nullptr, nullptr, TaskNodeKind::File);
    ASSERT_TRUE(copy->CopyTree(*t.file));
    // The copied A1 is at level 2 under a file node that was never attached to the root, and its
    // file node is the copy, not the source.
    EXPECT_EQ(copy->children[0]->children[0]->GetLevel(), 2);
    EXPECT_EQ(copy->children[0]->children[0]->GetFileNode(), copy.get());

    // A plain detached task counts as a top of its own.
    TaskPtr lone = CTask::Create();
    TaskPtr under = CTask::Create(lone.get());
    EXPECT_EQ(lone->GetLevel(), -1);
    EXPECT_EQ(under->GetLevel(), 0);

    // A recycle bin node made as a plain node directly under the root.
    TaskPtr bin = CTask::Create(t.root.get());
    TaskPtr binTask = CTask::Create(bin.get());
    EXPECT_EQ(bin->GetLevel(), 0);
    EXPECT_EQ(binTask->GetLevel(), 1);
    EXPECT_EQ(binTask->GetFileNode(), bin.get());
    EXPECT_EQ(t.root->GetFileNode(), t.root.get());
}

TEST(Task, Neighbours)
{
    Tree t;
    // Previous steps from a first child up to its folder, as from A1 to A, but stops below a file
    // node. Next looks only at siblings: A2 has none, even though B follows it in the tree.
    struct Case {
        CTask* node;
        CTask* previous;
        CTask* next;
    } cases[] = {
        {t.a.get(), nullptr, t.b.get()},   // first task under the file node
        {t.b.get(), t.a.get(), nullptr},
        {t.a1.get(), t.a.get(), t.a2.get()}, // first child of a folder
        {t.a2.get(), t.a1.get(), nullptr},
        {t.file.get(), nullptr, nullptr},
        {t.root.get(), nullptr, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.node->GetPrevious(), c.previous) << std::string(c.node->name.begin(), c.node->name.end());
        EXPECT_EQ(c.node->GetNextSibling(), c.next);
    }
    EXPECT_TRUE(t.a1->IsDescendantOf(t.file.get()));
    EXPECT_TRUE(t.a1->IsDescendantOf(t.root.get()));
    // A node is not its own descendant, and null is no ancestor of anything.
    EXPECT_FALSE(t.a1->IsDescendantOf(t.a1.get()));
    EXPECT_FALSE(t.a->IsDescendantOf(t.a1.get()));
    EXPECT_FALSE(t.a->IsDescendantOf(nullptr));
    // The start node is not counted: file, A, A1, A2 and B make 5. A null node counts as 0.
    EXPECT_EQ(CTask::CountDescendants(t.root.get()), 5);
    EXPECT_EQ(CTask::CountDescendants(t.a.get()), 2);
    EXPECT_EQ(CTask::CountDescendants(t.b.get()), 0);
    EXPECT_EQ(CTask::CountDescendants(nullptr), 0);
}

TEST(Task, FindChildren)
{
    Tree t;
    t.a->id = NewRandomGuid();
    t.a2->id = NewRandomGuid();
    t.b->type = L"recycler";
    // The second argument is how many levels below the direct children are searched, with -1 for
    // no limit. A2 is one level below the file node's children but two below the root's, so depth
    // 1 finds it from the file node and misses it from the root.
    EXPECT_EQ(t.file->FindChildById(t.a->id, 0), t.a.get());
    EXPECT_EQ(t.file->FindChildById(t.a2->id, 0), nullptr);
    EXPECT_EQ(t.file->FindChildById(t.a2->id, 1), t.a2.get());
    EXPECT_EQ(t.root->FindChildById(t.a2->id, 1), nullptr);
    EXPECT_EQ(t.root->FindChildById(t.a2->id, -1), t.a2.get());
    EXPECT_EQ(t.root->FindChildById(NewRandomGuid(), -1), nullptr);
    EXPECT_EQ(t.file->FindChildByName(L"B"), t.b.get());
    // Searching by name respects case and looks at direct children only, so neither "b" nor the
    // grandchild A1 is found.
    EXPECT_EQ(t.file->FindChildByName(L"b"), nullptr);
    EXPECT_EQ(t.file->FindChildByName(L"A1"), nullptr);
    EXPECT_EQ(t.file->FindChildByType(L"recycler"), t.b.get());
}

TEST(Task, CollectTasks)
{
    Tree t;
    // The tree is walked parent first. With the second argument true, a closed folder is still
    // listed but its children are skipped, so A stays while A1 and A2 drop out.
    t.a->open = false;
    std::vector<CTask*> all, open;
    t.file->CollectTasks(all, false);
    t.file->CollectTasks(open, true);
    EXPECT_EQ(all, (std::vector<CTask*>{t.file.get(), t.a.get(), t.a1.get(), t.a2.get(), t.b.get()}));
    EXPECT_EQ(open, (std::vector<CTask*>{t.file.get(), t.a.get(), t.b.get()}));
}

TEST(Task, CollectRows)
{
    const DateValue done = Ymd(2024, 1, 5);
    // The count in a row is the number of rows listed below that node, not the number of its
    // descendants. With A1 hidden as finished, A goes from 2 to 1 and the file node from 4 to 3; a
    // collapsed folder shows 0.
    struct Case {
        const char* what;
        bool hideFinished, collapseClosed, topLevel;
        int filter; // 0 none, 1 "A" without remove_empty, 2 "B" with remove_empty
        bool startFinished, folderAOpen, a1Done, aStopped;
        const wchar_t* rows;
    } cases[] = {
        {"everything", false, false, true, 0, false, true, false, false, L"~:4 A:2 A1:0 A2:0 B:0"},
        {"finished task hidden", true, false, true, 0, false, true, true, false, L"~:3 A:1 A2:0 B:0"},
        {"finished start node stays", true, false, true, 0, true, true, false, false, L"~:4 A:2 A1:0 A2:0 B:0"},
        {"start node not first", true, false, false, 0, true, true, false, false, L""},
        {"stopped folder hides its subtree", true, false, true, 0, false, true, false, true, L"~:1 B:0"},
        {"closed folder collapsed", false, true, true, 0, false, false, false, false, L"~:2 A:0 B:0"},
        {"closed folder not collapsed", false, false, true, 0, false, false, false, false, L"~:4 A:2 A1:0 A2:0 B:0"},
        {"filter keeps folders", false, false, true, 1, false, true, false, false, L"~:3 A:2 A1:0 A2:0"},
        {"filter removes empty folders", false, false, true, 2, false, true, false, false, L"~:1 B:0"},
        {"closed folder collapsed, filter keeps it", false, true, true, 1, false, false, false, false, L"~:1 A:0"},
        {"closed folder collapsed, filter removes it empty", false, true, true, 2, false, false, false, false,
         L"~:1 B:0"},
    };
    for (const Case& c : cases) {
        Tree t;
        // Tree does not set this flag on the file node. As a folder it is exempt from the filter,
        // so its empty name is not matched against the prefix.
        t.file->folder = true;
        if (c.startFinished)
            t.file->end_act = done;
        t.a->open = c.folderAOpen;
        if (c.a1Done)
            t.a1->end_act = done;
        if (c.aStopped)
            t.a->stop = done;
        NameFilter byA(L"A", false), byB(L"B", true);
        TaskRowList rows;
        rows.Reset();
        rows.hide_finished = c.hideFinished;
        rows.collapse_closed = c.collapseClosed;
        // The start node is kept even when finished, but only while top_level is true. With it
        // false, the finished file node is dropped together with its whole subtree and no row is
        // left.
        rows.top_level = c.topLevel;
        rows.filter = c.filter == 1 ? &byA : c.filter == 2 ? &byB : nullptr;
        t.file->CollectRows(rows);
        EXPECT_EQ(RowText(rows), c.rows) << c.what;
        // CollectRows clears the flag after the start node, so a list has to be Reset before it is
        // used for a new start node.
        EXPECT_FALSE(rows.top_level);
    }

    // Folders are never tested, and the filter sees the list's calendar.
    Tree t;
    CCalendar cal;
    NameFilter byA(L"A", true);
    TaskRowList rows;
    rows.filter = &byA;
    rows.calendar = &cal;
    t.file->folder = true;
    t.file->CollectRows(rows);
    EXPECT_EQ(byA.tests, 3); // A1, A2, B
    EXPECT_EQ(byA.seen_calendar, &cal);
    // Reset drops the rows and also the borrowed filter and calendar pointers, and sets top_level
    // back to true.
    rows.Reset();
    EXPECT_TRUE(rows.rows.empty());
    EXPECT_EQ(rows.filter, nullptr);
    EXPECT_EQ(rows.calendar, nullptr);
    EXPECT_TRUE(rows.top_level);
}

TEST(Task, SortChildren)
{
    // Children are named by their starting index, so the order string shows where each one went.
    // Keys 100, 2100, 2100, 101 give 0,3,1,2: the two equal keys stay in their old order. Without
    // the folder flag nothing is sorted, so keys 5, 1 stay as they are.
    struct Case {
        std::vector<int> keys;
        bool folder;
        bool changed;
        std::wstring order;
    } cases[] = {
        {{100, 2100, 2100, 101}, true, true, L"0,3,1,2"},
        {{1, 2, 2, 3}, true, false, L"0,1,2,3"},
        {{5, 1}, false, false, L"0,1"},
        {{5}, true, false, L"0"},
        {{3, 3, 1, 3}, true, true, L"2,0,1,3"},
    };
    for (const Case& c : cases) {
        TaskPtr f = CTask::Create();
        f->folder = c.folder;
        for (size_t i = 0; i < c.keys.size(); ++i) {
            TaskPtr k = Named(f.get(), std::to_wstring(i).c_str());
            k->order_key = c.keys[i];
        }
        EXPECT_EQ(f->SortChildren(), c.changed);
        EXPECT_EQ(Names(f.get()), c.order);
        // Only a real change of order marks the folder dirty; sorting children already in order
        // leaves it clean.
        EXPECT_EQ(f->dirty, c.changed);
    }
}

TEST(Task, StampingAndIdentity)
{
    ScopedTimeZone tz("UTC");
    // The extra 700 milliseconds show that the stamp is cut to whole seconds, since mt is expected
    // at exactly 04:05:06.
    ManualClock clock(UnixMsUtc(2024, 2, 3, 4, 5, 6) + 700);
    ScopedClock use(clock);
    // A task a rule made never comes back to 0, which tells that nobody
    // changed it since it was made.
    struct Case {
        int before, after;
        // The counter runs from 0 to 254, as (before + 1) modulo 255: 254 gives 0, 300 gives 301 -
        // 255 = 46, and -1 gives 0. When made is true, 0 is skipped, so 254 gives 1.
        bool made = false;
    } cases[] = {{0, 1}, {253, 254}, {254, 0}, {300, 46}, {-1, 0}, {254, 1, true}, {0, 1, true}, {253, 254, true}};
    for (const Case& c : cases) {
        TaskPtr t = CTask::Create();
        t->res_auto = c.made;
        t->ms = c.before;
        t->dirty = true;
        t->Touch();
        EXPECT_EQ(t->ms, c.after) << c.before << (c.made ? " (made by a rule)" : "");
        // Touch takes over the pending change: it writes the time and the counter, then clears the
        // flag.
        EXPECT_FALSE(t->dirty);
        EXPECT_TRUE(t->mt == DateValue::FromDateTime(2024, 2, 3, 4, 5, 6));
    }

    Tree t;
    // An old modification date on a task without an id shows the order of steps: the touch for the
    // new id renews mt, and only then is the missing ct filled from it. The other order would give
    // 2020.
    t.a->mt = Ymd(2020, 1, 1);
    t.a2->dirty = true;
    t.file->EnsureIdentity();
    for (CTask* n : {t.file.get(), t.a.get(), t.a1.get(), t.a2.get(), t.b.get()}) {
        EXPECT_FALSE(IsNullGuid(n->id));
        EXPECT_TRUE(IsDateSet(n->ct));
    }
    // Ids were missing: the tasks were touched.
    EXPECT_EQ(t.a1->ms, 1);
    EXPECT_TRUE(t.a->ct == DateValue::FromDateTime(2024, 2, 3, 4, 5, 6)); // mt renewed by the touch first
    // A task with an id keeps it and gets no touch when clean.
    TaskPtr kept = CTask::Create();
    kept->id = NewRandomGuid();
    GUID id = kept->id;
    kept->mt = Ymd(2021, 5, 5);
    kept->EnsureIdentity();
    EXPECT_EQ(kept->id, id);
    // With an id present and no pending change, the missing creation date comes from the old mt,
    // and the counter stays at 0.
    EXPECT_TRUE(kept->ct == Ymd(2021, 5, 5));
    EXPECT_EQ(kept->ms, 0);
    TaskPtr clean = CTask::Create();
    clean->id = NewRandomGuid();
    clean->EnsureIdentity();
    EXPECT_TRUE(clean->mt.IsNull());
    // The dirty flag alone is enough for a touch, even when the id is already there.
    clean->dirty = true;
    clean->EnsureIdentity();
    EXPECT_TRUE(IsDateSet(clean->mt));

    GUID before = t.a1->id;
    // RenewIds is called on the folder but reaches its children: A1 gets a new id and a second
    // touch, taking its counter from 1 to 2.
    t.a->RenewIds();
    EXPECT_NE(t.a1->id, before);
    EXPECT_EQ(t.a1->ms, 2);
}

TEST(Task, CopyTree)
{
    Tree t;
    t.a->id = NewRandomGuid();
    t.a1->id = NewRandomGuid();
    t.a->ms = 7;
    t.a->name = L"source";
    CCalendar cal;
    DayValue rule;
    rule.week = 0;
    t.a->SetCalendar(nullptr);
    cal.AddRule(rule);
    t.a->SetCalendar(&cal);

    TaskPtr target = CTask::Create();
    target->ms = 9;
    Named(target.get(), L"old child");
    ASSERT_TRUE(target->CopyTree(*t.a));
    // The source has 7 and the target 9; the larger counter stays, although the id and the name
    // come from the source.
    EXPECT_EQ(target->ms, 9);
    EXPECT_EQ(target->id, t.a->id);
    EXPECT_EQ(target->name, L"source");
    // The target's former child is replaced, not merged with the copies. The copies keep the ids
    // of their sources but point to the target as their parent.
    EXPECT_EQ(Names(target.get()), L"A1,A2");
    EXPECT_EQ(target->children[0]->id, t.a1->id);
    EXPECT_EQ(target->children[0]->parent, target.get());
    ASSERT_TRUE(target->calendar);
    // The calendar is copied as a separate object, so later changes to one task's calendar do not
    // reach the other.
    EXPECT_NE(target->calendar.get(), t.a->calendar.get());
    EXPECT_EQ(target->calendar->GetRules().size(), 1u);
    // The source is unchanged.
    EXPECT_EQ(Names(t.a.get()), L"A1,A2");

    // Copying the other way keeps the larger counter too.
    TaskPtr low = CTask::Create();
    low->ms = 9;
    t.b->ms = 7;
    // The cast picks the assignment of the TASK part, which shows that the rule for the counter
    // already holds there, without CopyTree.
    static_cast<TASK&>(*t.b) = *low;
    EXPECT_EQ(t.b->ms, 9);

    // Onto itself nothing happens; onto a descendant of the source it is refused.
    EXPECT_TRUE(t.a->CopyTree(*t.a));
    EXPECT_EQ(Names(t.a.get()), L"A1,A2");
    EXPECT_FALSE(t.a1->CopyTree(*t.a));
    EXPECT_FALSE(t.a1->CopyTree(*t.file));
    EXPECT_EQ(Names(t.a.get()), L"A1,A2");
    EXPECT_EQ(t.a1->name, L"A1");

    // Onto an ancestor of the source: the source (held only by the tree) lives on.
    TaskPtr folder = CTask::Create();
    TaskPtr sub = Named(folder.get(), L"sub", true);
    Named(sub.get(), L"leaf");
    CTask* subRaw = sub.get();
    // After this only folder's child list holds the source. CopyTree replaces that list, so the
    // source needs a reference for as long as it is read, and subRaw must not be used after the
    // call.
    sub.reset();
    ASSERT_TRUE(folder->CopyTree(*subRaw));
    EXPECT_EQ(folder->name, L"sub");
    EXPECT_EQ(Names(folder.get()), L"leaf");
}

TEST(Task, WaitStates)
{
    // F (prev) > {T1, T2, S1 (folder) > {S1a}, S2 (folder) > {S2a}}
    const DateValue done = Ymd(2024, 1, 5);
    // States are 0 for no dependency, 1 for free to start and 2 for waiting. Relationship 1 makes
    // a child wait for the one before it, 2 for the one after it. Only the direct neighbour
    // counts: with S1a done but T2 open, S1a itself still waits at 2, while S2a is free at 1.
    struct Case {
        const char* what;
        int relationship;
        bool t1Done, s1aDone, s1Empty;
        int t1, t2, s1a, s2a;
    } cases[] = {
        {"prev, nothing done", 1, false, false, false, 1, 2, 2, 2},
        {"prev, first done", 1, true, false, false, 1, 1, 2, 2},
        {"prev, first subfolder done", 1, true, true, false, 1, 1, 2, 1},
        {"prev, empty subfolder as predecessor", 1, true, false, true, 1, 1, 1, 1},
        {"next", 2, false, false, false, 2, 2, 1, 0},
        {"none", 0, false, false, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        TaskPtr file = CTask::Create(nullptr, nullptr, TaskNodeKind::File);
        TaskPtr f = Named(file.get(), L"F", true);
        f->relationship = c.relationship;
        TaskPtr t1 = Named(f.get(), L"T1");
        TaskPtr t2 = Named(f.get(), L"T2");
        TaskPtr s1 = Named(f.get(), L"S1", true);
        TaskPtr s1a;
        // An empty S1 has nothing unfinished, so it does not hold up S2. There is no S1a to ask
        // then, and its column in the table is not read.
        if (!c.s1Empty)
            s1a = Named(s1.get(), L"S1a");
        TaskPtr s2 = Named(f.get(), L"S2", true);
        TaskPtr s2a = Named(s2.get(), L"S2a");
        if (c.t1Done)
            t1->end_act = done;
        if (c.s1aDone && s1a)
            s1a->stop = done;
        // With S2 taken out, S1 is the last child of F: S1a is free at 1, T1 waits for T2, and T2
        // waits for S1. S2a now lies outside F and gets 0.
        if (c.relationship == 2) {
            // Under "next" the last child has no follower; S2 then is the last.
            CTask::RemoveChild(s2.get(), f.get());
        }
        EXPECT_EQ(t1->GetWaitState(), c.t1) << c.what;
        EXPECT_EQ(t2->GetWaitState(), c.t2) << c.what;
        if (s1a) {
            EXPECT_EQ(s1a->GetWaitState(), c.s1a) << c.what;
        }
        EXPECT_EQ(s2a->GetWaitState(), c.s2a) << c.what;
    }

    // The cached value stays until the cache is invalidated.
    TaskPtr f = CTask::Create();
    f->folder = true;
    f->relationship = 1;
    TaskPtr t1 = Named(f.get(), L"T1");
    TaskPtr t2 = Named(f.get(), L"T2");
    EXPECT_EQ(t2->GetWaitState(), 2);
    // Writing a field directly does not touch the cached state, so the next call still answers 2.
    t1->end_act = Ymd(2024, 1, 1);
    EXPECT_EQ(t2->GetWaitState(), 2);
    // Called on the folder, this also clears what its children cached; code that changes an end
    // date must do it before asking again.
    f->InvalidateCache();
    EXPECT_EQ(t2->GetWaitState(), 1);
    EXPECT_EQ(CTask::Create()->GetWaitState(), 0);

    // Subfolders as the first children: the first one's tasks are free, the
    // second one's wait for the whole first subfolder.
    TaskPtr g = CTask::Create();
    g->folder = true;
    g->relationship = 1;
    TaskPtr sub1 = Named(g.get(), L"S1", true);
    TaskPtr x1 = Named(sub1.get(), L"x1");
    TaskPtr x2 = Named(sub1.get(), L"x2");
    TaskPtr sub2 = Named(g.get(), L"S2", true);
    TaskPtr y = Named(sub2.get(), L"y");
    x1->end_act = Ymd(2024, 1, 1);
    EXPECT_EQ(x1->GetWaitState(), 1);
    // S1 is the first child of g, so nothing precedes its tasks. S2 must wait for all of S1: x1
    // alone is not enough, and y is freed once x2 is stopped, which counts as ended.
    EXPECT_EQ(x2->GetWaitState(), 1);
    EXPECT_EQ(y->GetWaitState(), 2);
    x2->stop = Ymd(2024, 1, 2);
    // The invalidation starts at g and has to reach y two levels down.
    g->InvalidateCache();
    EXPECT_EQ(y->GetWaitState(), 1);
}

TEST(Task, FinishAndProgress)
{
    const DateValue d1 = Ymd(2024, 1, 1), d2 = Ymd(2024, 1, 2);
    // The finish date is the later of the actual end and the stop date, or the one that is set;
    // two nulls give null, and the task is still open.
    struct Case {
        DateValue endAct, stop, finish;
    } cases[] = {
        {DateValue::Null(), DateValue::Null(), DateValue::Null()},
        {d1, DateValue::Null(), d1},
        {DateValue::Null(), d1, d1},
        {d2, d1, d2},
        {d1, d2, d2},
    };
    for (const Case& c : cases) {
        TaskPtr t = CTask::Create();
        t->end_act = c.endAct;
        t->stop = c.stop;
        EXPECT_TRUE(t->GetFinishDate() == c.finish);
        EXPECT_EQ(t->IsNotEnded(), c.finish.IsNull());
        EXPECT_EQ(t->IsUnfinished(), c.finish.IsNull());
    }
    TaskPtr folder = CTask::Create();
    folder->folder = true;
    // A folder is judged by its children, so an empty one has nothing unfinished. It becomes
    // unfinished with an open child and is done again when that child ends.
    EXPECT_FALSE(folder->IsUnfinished());
    TaskPtr child = CTask::Create(folder.get());
    EXPECT_TRUE(folder->IsUnfinished());
    child->end_act = d1;
    EXPECT_FALSE(folder->IsUnfinished());

    TaskPtr t = CTask::Create();
    EXPECT_FALSE(t->HasProgressValues());
    // A maximum other than the default 100 is enough to count as having progress values, even with
    // no progress entered.
    t->deg_max = 50;
    EXPECT_TRUE(t->HasProgressValues());
}

TEST(Task, FieldOperations)
{
    TaskPtr t = CTask::Create();
    t->begin = Ymd(2024, 1, 1);
    t->ClearBegin();
    EXPECT_TRUE(t->begin.IsNull());
    EXPECT_TRUE(t->dirty);

    t->dirty = false;
    EXPECT_TRUE(t->SetUserValue(3, L"v"));
    EXPECT_TRUE(t->dirty);
    // Setting index 3 on an empty list fills 0 to 2 with empty strings. Reading past the end gives
    // an empty string, or null from the pointer variant; a negative index is refused for writing.
    EXPECT_EQ(t->properties, (std::vector<std::wstring>{L"", L"", L"", L"v"}));
    EXPECT_EQ(t->GetUserValue(3), L"v");
    EXPECT_EQ(t->GetUserValue(7), L"");
    EXPECT_EQ(t->GetUserValue(-1), L"");
    EXPECT_EQ(t->GetUserValuePtr(4), nullptr);
    EXPECT_FALSE(t->SetUserValue(-1, L"x"));

    ReservationRule r;
    r.name = L"r2";
    // Index 2 on an empty list grows it to three rules. Index -1 means "append" when setting,
    // "all" when removing, and is invalid when reading, so the appended r3 is found at index 3.
    EXPECT_TRUE(t->SetReservationRule(2, r));
    EXPECT_EQ(t->rules.size(), 3u);
    r.name = L"r3";
    EXPECT_TRUE(t->SetReservationRule(-1, r));
    EXPECT_FALSE(t->SetReservationRule(-2, r));
    ReservationRule out;
    EXPECT_TRUE(t->GetReservationRule(3, out));
    EXPECT_EQ(out.name, L"r3");
    EXPECT_FALSE(t->GetReservationRule(4, out));
    EXPECT_FALSE(t->GetReservationRule(-1, out));
    EXPECT_FALSE(t->RemoveReservationRule(4));
    EXPECT_TRUE(t->RemoveReservationRule(0));
    EXPECT_EQ(t->rules.size(), 3u);
    EXPECT_TRUE(t->RemoveReservationRule(-1));
    EXPECT_TRUE(t->rules.empty());

    AttachmentInfo a, b;
    a.id = NewRandomGuid();
    b.id = NewRandomGuid();
    // AddAttachment returns the index of the new entry.
    EXPECT_EQ(t->AddAttachment(a), 0);
    EXPECT_EQ(t->AddAttachment(b), 1);
    EXPECT_EQ(t->GetAttachment(1)->id, b.id);
    EXPECT_EQ(t->GetAttachment(2), nullptr);
    EXPECT_EQ(t->GetAttachment(-1), nullptr);
    EXPECT_FALSE(t->RemoveAttachmentById(NewRandomGuid()));
    EXPECT_TRUE(t->RemoveAttachmentById(a.id));
    EXPECT_EQ(t->attachments.size(), 1u);
    // The null id means all attachments: b goes although its own id is not null.
    EXPECT_TRUE(t->RemoveAttachmentById(GUID_NULL));
    EXPECT_TRUE(t->attachments.empty());
    EXPECT_FALSE(t->RemoveAttachment(0));

    TaskPtr c = CTask::Create(t.get());
    t->AddAttachment(a);
    c->AddAttachment(b);
    // The flag is cleared first because AddAttachment may have set it; the check below then proves
    // that clearing the tree marks the child as changed.
    c->dirty = false;
    t->ClearAttachmentsTree();
    EXPECT_TRUE(t->attachments.empty());
    EXPECT_TRUE(c->attachments.empty());
    EXPECT_TRUE(c->dirty);

    CCalendar empty, withRule;
    DayValue rule;
    rule.week = 6;
    withRule.AddRule(rule);
    t->SetCalendar(&withRule);
    ASSERT_TRUE(t->calendar);
    // Setting a calendar again refills the object the task already owns, so its address stays the
    // same. A calendar without rules is treated like null and removes the task's own one.
    CCalendar* own = t->calendar.get();
    t->SetCalendar(&withRule);
    EXPECT_EQ(t->calendar.get(), own); // copied into the existing one
    t->SetCalendar(&empty);
    EXPECT_FALSE(t->calendar);
    t->SetCalendar(&withRule);
    t->SetCalendar(nullptr);
    EXPECT_FALSE(t->calendar);
}

TEST(Task, CalendarInForce)
{
    FakeModelHost host;
    // The guard is declared after the host and so ends before it; the host is in place for the
    // whole life of the tree.
    ScopedModelHost guard(host);
    Tree t;
    CCalendar fileCalendar, folderCalendar;
    DayValue rule;
    rule.week = 0;
    folderCalendar.AddRule(rule);
    host.file_calendars[t.file.get()] = &fileCalendar;
    EXPECT_EQ(t.a1->GetCalendarInForce(), &fileCalendar);
    t.a->SetCalendar(&folderCalendar);
    // The nearest calendar up the tree wins, so A1 takes A's while B still gets the file's from
    // the host. The comparison uses the task's own pointer because SetCalendar stores a copy.
    EXPECT_EQ(t.a1->GetCalendarInForce(), t.a->calendar.get());
    EXPECT_EQ(t.b->GetCalendarInForce(), &fileCalendar);
}
