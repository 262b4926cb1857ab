#include "document/TaskOrder.h"

#include <algorithm>

namespace {

// Both moments valid and a later than b by half a second or more.
bool IsLaterMoment(const DateValue& a, const DateValue& b) { return b < a && !(a == b); }

} // namespace

void SortTaskListByOrder(std::vector<TaskPtr>& tasks)
{
    std::stable_sort(tasks.begin(), tasks.end(),
                     [](const TaskPtr& a, const TaskPtr& b) { return a->order_key < b->order_key; });
}

void SortTasksByModified(std::vector<TaskPtr>& tasks)
{
    // "Later" is no strict weak order once unset moments and the half-second
    // equality come in, which a library sort may not be given. An insertion
    // sort only needs the pairwise answer and keeps the order of every pair
    // it cannot tell apart.
    for (size_t i = 1; i < tasks.size(); ++i) {
        TaskPtr moving = tasks[i];
        size_t j = i;
        while (j > 0 && IsLaterMoment(moving->mt, tasks[j - 1]->mt)) {
            tasks[j] = std::move(tasks[j - 1]);
            --j;
        }
        tasks[j] = std::move(moving);
    }
}
