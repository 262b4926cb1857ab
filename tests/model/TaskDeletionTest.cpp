/*
 * Checks that deleting a folder records its whole subtree, but only tasks whose ids the file is
 * known to have held. RecordDeletion starts at the folder and enters each such id with the given
 * moment in the record's deletions.
 */
#include "model/Task.h"

#include "model/OpenFileInfo.h"

#include "ModelTestSupport.h"

#include <gtest/gtest.h>

TEST(TaskDeletion, RecordedOnlyForIdsTheFileHeld)
{
    ScopedTimeZone tz("UTC");
    TaskPtr file = CTask::Create(nullptr, nullptr, TaskNodeKind::File);
    TaskPtr folder = CTask::Create(file.get());
    TaskPtr savedChild = CTask::Create(folder.get());
    TaskPtr newChild = CTask::Create(folder.get());
    for (CTask* t : {folder.get(), savedChild.get(), newChild.get()})
        t->id = NewRandomGuid();
    OpenFileInfo info;
    // The new child's id is left out on purpose: it stands for a task that was never saved.
    info.known_ids.insert(folder->id);
    info.known_ids.insert(savedChild->id);
    info.deletions[folder->id] = Ymd(2020, 1, 1);

    DateValue moment = DateValue::FromDateTime(2024, 2, 3, 4, 5, 6);
    folder->RecordDeletion(info, moment);
    EXPECT_EQ(info.deletions.size(), 2u);
    EXPECT_EQ(info.deletions[folder->id], moment); // replaced
    EXPECT_EQ(info.deletions[savedChild->id], moment);
    EXPECT_EQ(info.deletions.count(newChild->id), 0u);
}
