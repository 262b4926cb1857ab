/*
 * Checks that a snapshot of a task holds its own handles to the task and its relatives, and that
 * restoring writes the saved fields and tree links back into the same task object.
 */
#include "document/TaskSnapshot.h"

#include "tests/document/DocumentTestSupport.h"

namespace {

TEST(TaskSnapshot, KeepsTheTaskItsParentAndItsChildrenAlive)
{
    TaskPtr parent = CTask::Create();
    TaskPtr task = CTask::Create(parent.get());
    TaskPtr child = CTask::Create(task.get());
    CTask* raw = task.get();
    TaskSnapshot image(raw);
    // Counted after the snapshot is made, so its own handle is included and the drop of exactly
    // two below leaves it out.
    const int32_t refs = raw->ref_count;
    CTask::RemoveChild(raw, parent.get());
    task.reset();
    child.reset();
    EXPECT_EQ(raw->ref_count, refs - 2); // the tree's and our handle are gone
    EXPECT_EQ(image.GetTask(), raw);
    EXPECT_EQ(image.children.size(), 1u);
    EXPECT_EQ(image.parent, parent.get());
}

TEST(TaskSnapshot, RestoreWritesTheImageBackAndAdvancesTheRevision)
{
    ManualClock clock(1715331600000);
    ScopedClock scoped(clock);
    TaskPtr parent = CTask::Create();
    TaskPtr task = CTask::Create(parent.get());
    task->name = L"before";
    task->ms = 100;
    task->priority = 3;
    task->calendar = std::make_shared<CCalendar>();
    TaskSnapshot image(task.get());

    task->name = L"after";
    task->ms = 200; // the revision counter goes on from here
    task->priority = 1;
    CTask::RemoveChild(task.get(), parent.get());
    // Added after the image was taken, so the restore has to detach it; the local handle keeps the
    // object alive.
    TaskPtr extra = CTask::Create(task.get());

    // Sets the moment of the restore apart from that of the image.
    clock.Advance(5000);
    image.Restore();
    EXPECT_EQ(task->name, L"before");
    // One past the live 200, not the 100 the image holds.
    EXPECT_EQ(task->ms, 201);
    EXPECT_EQ(task->priority, 3);
    EXPECT_EQ(task->parent, parent.get());
    EXPECT_TRUE(task->children.empty());
    EXPECT_TRUE(task->mt == DateValue::Now());
    EXPECT_FALSE(task->dirty);
    ASSERT_TRUE(task->calendar);
    EXPECT_NE(task->calendar.get(), image.data.calendar.get()); // the image keeps its own copy
}

} // namespace
