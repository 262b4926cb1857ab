#include "model/MergeTaskJoin.h"

#include "TaskMergeSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace mergetest;
using merge::MergeTaskJoin;

// The name of the task of their record the join gives our record of the
// task with that name ("-" for none, "deleted" for a deletion entry).
std::string TheirNameOf(const MergeTaskJoin& join, size_t ourIndex)
{
    const uint32_t position = join.TheirOf(ourIndex);
    if (position == MergeTaskJoin::kNone)
        return "-";
    const CTask* task = join.Their(position).task;
    return task ? RecordingDocument::Utf8FromWide(task->name) : "deleted";
}

TEST_F(MergeTest, JoinMatchesRecordsByIdBothWays)
{
    Copy ours = MakeCopy("F{T1,T2},T3", "D1@10:00,T1@10:00", At(12, 0));
    Copy theirs = MakeCopy("T3,F{T2,T4}", "D1@11:00,T2@11:00,T1@09:00", At(12, 5));
    MergeTaskJoin join;
    ASSERT_TRUE(join.Build(ours.root.get(), ours.info, theirs.root.get(), theirs.info));
    // Our records: root, F, T1, T2, T3, then the deletion entries; the entry
    // of T1 is hidden by the live T1 and matches nothing.
    ASSERT_EQ(join.OurSize(), 7u);
    const char* expected[] = {"", "F", "deleted", "T2", "T3"};
    EXPECT_EQ(join.TheirOf(0), 0u) << "our root takes their root";
    for (size_t i = 1; i < 5; ++i)
        EXPECT_EQ(TheirNameOf(join, i), expected[i]) << "our record " << i;
    for (size_t i = 5; i < 7; ++i) {
        EXPECT_EQ(join.Our(i).task, nullptr);
        EXPECT_EQ(TheirNameOf(join, i), join.Our(i).id == IdOf("D1") ? "deleted" : "-") << "our record " << i;
    }

    // Their children in their pre-order: F's records follow F's, T2 first.
    const uint32_t f = join.TheirOf(1);
    ASSERT_NE(f, MergeTaskJoin::kNone);
    const uint32_t t2 = f + 1;
    EXPECT_EQ(join.Their(t2).task->name, L"T2");
    const uint32_t t4 = join.NextSibling(t2);
    EXPECT_EQ(join.Their(t4).task->name, L"T4");
    ASSERT_NE(join.OurOf(t2), nullptr);
    EXPECT_EQ(join.OurOf(t2)->task->name, L"T2");
    EXPECT_EQ(join.OurOf(t4), nullptr);

    // A task made from their T4 joins our records and maps back to it.
    TaskPtr made = CTask::Create(ours.root.get(), nullptr);
    made->id = IdOf("T4");
    join.AddOurs(made.get(), t4);
    ASSERT_EQ(join.OurSize(), 8u);
    EXPECT_EQ(join.Our(7).task, made.get());
    EXPECT_EQ(join.TheirOf(7), t4);
}

TEST_F(MergeTest, JoinRefusesWhatOnlyLookupsAnswer)
{
    struct Case {
        const char* what;
        const char* ours;
        const char* theirs;
        bool joined;
    } cases[] = {
        {"distinct ids", "F{A,B}", "F{B,C}", true},
        {"our tree repeats an id", "F{A},G{A}", "F{A}", false},
        {"their tree repeats an id", "F{A}", "F{A,A}", false},
        {"a repeated id only in their tree", "F{B}", "F{A},G{A}", false},
    };
    for (const Case& c : cases) {
        Copy ours = MakeCopy(c.ours, "", At(12, 0));
        Copy theirs = MakeCopy(c.theirs, "", At(12, 5));
        MergeTaskJoin join;
        EXPECT_EQ(join.Build(ours.root.get(), ours.info, theirs.root.get(), theirs.info), c.joined) << c.what;
    }

    Copy ours = MakeCopy("F{A}", "", At(12, 0));
    Copy theirs = MakeCopy("G", "", At(12, 5));
    MergeTaskJoin join;
    theirs.root->id = IdOf("A");
    EXPECT_FALSE(join.Build(ours.root.get(), ours.info, theirs.root.get(), theirs.info))
        << "their root's id on one of our tasks";
    EXPECT_FALSE(join.Build(ours.root.get(), ours.info, ours.root.get(), ours.info)) << "one tree on both sides";
    theirs.root->id = GUID_NULL;
    ours.root->id = IdOf("G");
    EXPECT_TRUE(join.Build(ours.root.get(), ours.info, theirs.root.get(), theirs.info))
        << "our root's id on one of their tasks";
}

TEST_F(MergeTest, JoinOfLargeCopiesSpreadsOverPartitions)
{
    // Enough records for many partitions and blocks.
    Copy ours = MakeCopy("", "", At(12, 0));
    Copy theirs = MakeCopy("", "", At(12, 5));
    std::vector<std::string> names;
    for (int i = 0; i < 5000; ++i) {
        const std::string name = "T" + std::to_string(i);
        for (Copy* c : {&ours, &theirs}) {
            if ((c == &ours && i % 7 == 0) || (c == &theirs && i % 5 == 0))
                continue;
            TaskPtr t = CTask::Create(c->root.get(), nullptr);
            t->id = IdOf(name);
            t->name = std::wstring(name.begin(), name.end());
        }
    }
    MergeTaskJoin join;
    ASSERT_TRUE(join.Build(ours.root.get(), ours.info, theirs.root.get(), theirs.info));
    size_t matched = 0;
    for (size_t i = 1; i < join.OurSize(); ++i) {
        const uint32_t position = join.TheirOf(i);
        if (position == MergeTaskJoin::kNone)
            continue;
        ++matched;
        EXPECT_EQ(join.Their(position).task->name, join.Our(i).task->name);
        EXPECT_EQ(join.OurOf(position), &join.Our(i));
    }
    // Ids neither multiple of 5 nor of 7.
    EXPECT_EQ(matched, 5000u - 1000u - 715u + 143u);
}

} // namespace
