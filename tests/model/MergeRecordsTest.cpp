/*
 * Checks the three joins a merge makes on records: the data of one task, the deletion entries and
 * the access log. Each join writes into its first argument and reads the second. The entries are
 * keyed by id, so each test sets up ids known to both sides and, for the two maps, one known to
 * theirs alone.
 */
#include "model/MergeRecords.h"

#include "model/Task.h"

#include "TaskMergeSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace mergetest;

TEST(MergeRecords, CopyTaskDataTakesTheRecordButNotTheLinks)
{
    TaskPtr folder = CTask::Create();
    // The target has a parent and the source a child, so a copied link would show up in either
    // direction.
    TaskPtr target = CTask::Create(folder.get());
    TaskPtr source = CTask::Create();
    TaskPtr child = CTask::Create(source.get());
    source->id = IdOf("S");
    source->name = L"source";
    source->ms = 4;
    target->ms = 9;
    CopyTaskData(*target, *source);
    EXPECT_EQ(target->id, IdOf("S"));
    EXPECT_EQ(target->name, L"source");
    EXPECT_EQ(target->ms, 9) << "the larger counter";
    EXPECT_EQ(target->parent, folder.get());
    EXPECT_TRUE(target->children.empty());
}

TEST(MergeRecords, DeletionsJoinWithTheLaterMoment)
{
    OpenFileInfo ours, theirs;
    // A is later on their side, B on ours, and C is missing from ours; the result must be 11:00,
    // 10:00 and 8:00.
    ours.deletions[IdOf("A")] = At(10, 0);
    ours.deletions[IdOf("B")] = At(10, 0);
    theirs.deletions[IdOf("A")] = At(11, 0);
    theirs.deletions[IdOf("B")] = At(9, 0);
    theirs.deletions[IdOf("C")] = At(8, 0);
    MergeDeletions(ours, theirs);
    ASSERT_EQ(ours.deletions.size(), 3u);
    EXPECT_EQ(ours.deletions[IdOf("A")], At(11, 0));
    EXPECT_EQ(ours.deletions[IdOf("B")], At(10, 0));
    EXPECT_EQ(ours.deletions[IdOf("C")], At(8, 0));
    EXPECT_EQ(theirs.deletions.size(), 3u);
}

TEST(MergeRecords, AccessLogEntriesWithALaterMomentReplaceOursWhole)
{
    OpenFileInfo ours, theirs;
    ours.access_log[IdOf("u1")] = AccessLogEntry{At(1, 0), At(10, 0)};
    ours.access_log[IdOf("u2")] = AccessLogEntry{At(1, 0), At(10, 0)};
    theirs.access_log[IdOf("u1")] = AccessLogEntry{At(2, 0), At(11, 0)};
    // The later moments are equal here and just the first differs. Ours stays whole, so the
    // earlier 0:30 is not picked out and combined with it.
    theirs.access_log[IdOf("u2")] = AccessLogEntry{At(0, 30), At(10, 0)};
    theirs.access_log[IdOf("u3")] = AccessLogEntry{At(3, 0), At(4, 0)};
    MergeAccessLog(ours, theirs);
    ASSERT_EQ(ours.access_log.size(), 3u);
    EXPECT_EQ(ours.access_log[IdOf("u1")].ct, At(2, 0));
    EXPECT_EQ(ours.access_log[IdOf("u1")].mt, At(11, 0));
    EXPECT_EQ(ours.access_log[IdOf("u2")].ct, At(1, 0)) << "the same moment keeps ours";
    EXPECT_EQ(ours.access_log[IdOf("u3")].mt, At(4, 0));
}

} // namespace
