// Orders of task lists that the task operations use: by the transient order
// key that a move hands out, by the time of the last change, and as the
// tree shows the tasks.
#pragma once

#include "model/Task.h"

#include <vector>

// Stable sort by ascending order_key (equal keys keep their order).
void SortTaskListByOrder(std::vector<TaskPtr>& tasks);
// Stable sort by descending `mt`, the newest first. A task moves in front of
// another only when its `mt` is later by half a second or more; equal,
// unset or invalid moments keep their order.
void SortTasksByModified(std::vector<TaskPtr>& tasks);

// Stable sort into the order in which the tree shows the tasks: siblings in
// their order among the parent's children, a task before the tasks below it,
// the tasks of one parent together in the place of that parent. Tasks of
// different trees (detached ones) come tree by tree, in the order in which
// the list first names a task of each tree.
void SortTasksByTreeOrder(std::vector<CTask*>& tasks);

// Whether `task` moved before (-1), into (0) or after (1) `target` would
// stand where it stands now: in the same folder at the same place (a move
// into a folder puts the task first).
bool MoveLeavesInPlace(const CTask* task, const CTask* target, int position);
