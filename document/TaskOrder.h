// Orders of sibling lists that the task operations use: by the transient
// order key that a move hands out, and by the time of the last change.
#pragma once

#include "model/Task.h"

#include <vector>

// Stable sort by ascending order_key (equal keys keep their order).
void SortTaskListByOrder(std::vector<TaskPtr>& tasks);
// Stable sort by descending `mt`, the newest first. A task moves in front of
// another only when its `mt` is later by half a second or more; equal,
// unset or invalid moments keep their order.
void SortTasksByModified(std::vector<TaskPtr>& tasks);
