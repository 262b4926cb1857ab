/*
 * Checks how CollectExportTasks builds the rows of an export: the base node first, then the rows
 * the document host reports as shown, without a folder that ends them. The fake host supplies
 * those rows from shown_tasks and records each request.
 */
#include "document/ExportTasks.h"

#include "tests/document/DocumentTestSupport.h"

#include <gtest/gtest.h>

using ExportTasksTest = VornDocTest;

TEST_F(ExportTasksTest, BaseFirstThenTheShownRowsOfTheActiveTab)
{
    CTask* file = AddFile(L"plan");
    CTask* folder = AddTask(file, L"folder", true);
    CTask* a = AddTask(folder, L"a");
    CTask* b = AddTask(file, L"b");
    host_.shown_tasks = {folder, a, b};

    std::vector<CTask*> list{nullptr}; // appended to, not cleared
    CollectExportTasks(list, file);

    EXPECT_EQ(list, (std::vector<CTask*>{nullptr, file, folder, a, b}));
    ASSERT_EQ(host_.shown_requests.size(), 1u);
    EXPECT_EQ(host_.shown_requests[0].tab, -1);
    EXPECT_EQ(host_.shown_requests[0].parent, file);
}

// The folder `last` is dropped when it ends the rows but kept once `last task` follows it. The
// base stays even as the only entry, although AddFile marks it as a folder too.
TEST_F(ExportTasksTest, AFolderClosingTheRowsIsLeftOutOnlyThere)
{
    CTask* file = AddFile(L"plan");
    CTask* first = AddTask(file, L"first", true);
    CTask* task = AddTask(file, L"task");
    CTask* last = AddTask(file, L"last", true);
    CTask* lastTask = AddTask(file, L"last task");

    struct Case {
        const char* name;
        std::vector<CTask*> shown;
        std::vector<CTask*> expected;
    } cases[] = {
        {"folder last", {first, task, last}, {file, first, task}},
        {"task last", {first, task, last, lastTask}, {file, first, task, last, lastTask}},
        {"only a folder", {last}, {file}},
        {"nothing shown", {}, {file}},
    };
    for (const Case& c : cases) {
        host_.shown_tasks = c.shown;
        std::vector<CTask*> list;
        CollectExportTasks(list, file);
        EXPECT_EQ(list, c.expected) << c.name;
    }
}
