/*
 * Follows the text of a user column's cell from its sources: the task's own value first, then the
 * column's template. The computed flag tells the caller which of the two it got.
 */
#include "view/ViewColumnUser.h"

#include "foundation/settings/Profile.h"
#include "model/Task.h"
#include "tests/document/DocumentTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Templates expand through the document.
class ViewColumnUserTest : public VornDocTest {};

} // namespace

TEST_F(ViewColumnUserTest, OwnValueWinsOverTheTemplate)
{
    CProfile store;
    CViewColumnUser column(3, L"担当", L"固定文字", store);
    EXPECT_EQ(column.GetKey(), L"User3");
    EXPECT_EQ(column.GetCaption(), L"担当");
    EXPECT_EQ(column.DateFormat(), L"[JJ]年[MM]月[DD]日");

    CTask* file = AddFile(L"file");
    CTask* task = AddTask(file, L"task");
    task->SetUserValue(3, L"山田");
    // Starts as the opposite of the expected result, so the check fails if CellText leaves the
    // flag untouched.
    bool computed = true;
    EXPECT_EQ(column.CellText(task, false, computed), L"山田");
    EXPECT_FALSE(computed);

    // Without a value the template stands in, but never on a file node.
    task->SetUserValue(3, L"");
    EXPECT_EQ(column.CellText(task, false, computed), L"固定文字");
    EXPECT_TRUE(computed);
    EXPECT_EQ(column.CellText(file, true, computed), L"");
    EXPECT_FALSE(computed);

    // The first column was built without this key and has the default format; this one is built
    // after it is stored.
    store.SetString(L"Column", L"DateFmt", L"[YYYY]/[MM]/[DD]");
    CViewColumnUser dated(1, L"", L"", store);
    EXPECT_EQ(dated.DateFormat(), L"[YYYY]/[MM]/[DD]");
    // With neither a value nor a template the cell is empty.
    EXPECT_EQ(dated.CellText(task, false, computed), L"");
}
