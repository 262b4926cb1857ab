/*
 * Checks three ways to order a list of tasks in place: by a stored key, by the moment of change,
 * and by position in the tree. The first two work on loose tasks held by handles, the third on raw
 * pointers into trees that the test keeps alive. The expected orders are written as strings of
 * task names, so a failure shows the whole order at once.
 */
#include "document/TaskOrder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

std::vector<TaskPtr> MakeTasks(const std::vector<std::wstring>& names)
{
    std::vector<TaskPtr> tasks;
    for (const std::wstring& name : names) {
        tasks.push_back(CTask::Create());
        tasks.back()->name = name;
    }
    return tasks;
}

// Joins without a separator, which stays unambiguous only because the tasks passed here have
// one-letter names.
std::wstring Names(const std::vector<TaskPtr>& tasks)
{
    std::wstring out;
    for (const TaskPtr& task : tasks)
        out += task->name;
    return out;
}

TEST(TaskOrder, SortByOrderIsStable)
{
    std::vector<TaskPtr> tasks = MakeTasks({L"a", L"b", L"c", L"d"});
    // The keys ascend to -1, 10, 20, 20, which gives d, b, a, c. The two tasks with 20 show the
    // stability: a was before c and stays there.
    const int32_t keys[] = {20, 10, 20, -1};
    for (size_t i = 0; i < tasks.size(); ++i)
        tasks[i]->order_key = keys[i];
    SortTaskListByOrder(tasks);
    EXPECT_EQ(Names(tasks), L"dbac");
}

TEST(TaskOrder, SortByModifiedPutsTheNewestFirstAndKeepsWhatItCannotTell)
{
    const DateValue day = DateValue::FromDate(2024, 5, 10);
    // Adding 1.0 to a moment moves it by a day, so a second is 1/86400.
    const double second = 1.0 / 86400.0;
    struct Case {
        const char* what;
        std::vector<DateValue> moments;
        std::wstring expected; // of tasks named "a", "b", ... in that order
    };
    // A task without a usable moment acts as a barrier. In "bacd", a and b swap in front of the
    // unset c, but d stays last although it is the newest, because it would have to pass c.
    const Case cases[] = {
        {"newest first", {day, day + 2.0, day + 1.0}, L"bca"},
        {"equal moments keep their order", {day, day + 1.0, day}, L"bac"},
        {"less than half a second apart counts as equal", {day, day + 0.4 * second}, L"ab"},
        {"a task never passes one with an unset moment", {DateValue::Null(), day, DateValue::Null(), day + 1.0}, L"abcd"},
        {"tasks before an unset moment still sort", {day, day + 1.0, DateValue::Null(), day + 2.0}, L"bacd"},
        {"invalid moments stay too", {DateValue::Invalid(), day + 1.0}, L"ab"},
    };
    for (const Case& c : cases) {
        std::vector<std::wstring> names;
        // The letter stands for the place in the input, so the expected string reads as a
        // permutation of it.
        for (size_t i = 0; i < c.moments.size(); ++i)
            names.push_back(std::wstring(1, static_cast<wchar_t>(L'a' + i)));
        std::vector<TaskPtr> tasks = MakeTasks(names);
        for (size_t i = 0; i < tasks.size(); ++i)
            tasks[i]->mt = c.moments[i];
        SortTasksByModified(tasks);
        EXPECT_EQ(Names(tasks), c.expected) << c.what;
    }
}

TEST(TaskOrder, TreeOrderIsTheOrderTheListShows)
{
    // root { a, b { b1, b2 }, c }, and a detached tree x { x1 }.
    TaskPtr root = CTask::Create();
    TaskPtr detached = CTask::Create();
    std::map<std::wstring, CTask*> named;
    // Appends a child by naming the present last child as the one to follow. The returned raw
    // pointer outlives the local handle because the parent's child list holds the task, so root
    // and detached must live to the end of the test.
    auto add = [&](CTask* parent, const std::wstring& name) {
        CTask* last = parent->children.empty() ? nullptr : parent->children.back().get();
        TaskPtr task = CTask::Create(parent, last);
        task->name = name;
        named[name] = task.get();
        return task.get();
    };
    add(root.get(), L"a");
    CTask* b = add(root.get(), L"b");
    add(b, L"b1");
    add(b, L"b2");
    add(root.get(), L"c");
    detached->name = L"x";
    named[L"x"] = detached.get();
    add(detached.get(), L"x1");

    struct Case {
        const char* what;
        std::vector<std::wstring> given;
        std::wstring expected;
    };
    // Trees come in the order in which the list first names one of their tasks. In the last case
    // x1 is named first, so its whole tree, x before x1, precedes a and c, even though c is named
    // before x.
    const Case cases[] = {
        {"siblings in their order stay", {L"a", L"b", L"c"}, L"a,b,c"},
        {"siblings picked from the last up", {L"c", L"b", L"a"}, L"a,b,c"},
        {"siblings picked out of order", {L"b", L"c", L"a"}, L"a,b,c"},
        {"a folder before the tasks below it", {L"b2", L"b", L"b1"}, L"b,b1,b2"},
        {"tasks below a folder in its place", {L"c", L"b1", L"a"}, L"a,b1,c"},
        {"one task", {L"b2"}, L"b2"},
        {"a detached tree after the first tree named", {L"x1", L"c", L"x", L"a"}, L"x,x1,a,c"},
    };
    for (const Case& c : cases) {
        std::vector<CTask*> tasks;
        for (const std::wstring& name : c.given)
            tasks.push_back(named.at(name));
        SortTasksByTreeOrder(tasks);
        std::wstring out;
        for (const CTask* task : tasks)
            out += (out.empty() ? L"" : L",") + task->name;
        EXPECT_EQ(out, c.expected) << c.what;
    }
}

} // namespace
