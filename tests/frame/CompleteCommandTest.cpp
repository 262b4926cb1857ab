// The text of "終了": it names the expected value while ending would raise
// the progress to it. The clock stands at Friday 2024-05-10 09:00 in UTC.
#include "shell/frame/CompleteCommand.h"

#include "tests/document/DocumentTestSupport.h"

#include <gtest/gtest.h>

namespace {
class CompleteCommandTest : public VornDocTest {};
} // namespace

TEST_F(CompleteCommandTest, TextNamesTheExpectedValueWhileEndingRaisesTheProgress)
{
    CTask* file = AddFile(L"計画");
    CTask* task = AddTask(file, L"作業");
    task->p = true;
    task->deg_max = 10;
    task->begin = DateValue::FromDate(2024, 5, 6);
    task->end = DateValue::FromDate(2024, 5, 15);
    task->begin_act = task->begin;
    doc_->ResetTaskCache();
    EXPECT_EQ(frame::CompleteCommandText(doc_.get()), L"終了") << "nothing selected";
    doc_->SelectTask(task);
    struct Case {
        double value;
        bool ended;
        bool progress;
        const wchar_t* text;
    };
    const Case cases[] = {
        {2, false, true, L"予定 (5) まで終了"},
        {5, false, true, L"終了"},   // on plan
        {7, false, true, L"終了"},   // ahead
        {2, true, true, L"終了"},    // the command would clear the end
        {2, false, false, L"終了"},  // no progress figures
    };
    for (const Case& c : cases) {
        task->deg = c.value;
        task->p = c.progress;
        task->end_act = c.ended ? DateValue::FromDate(2024, 5, 9) : DateValue::Null();
        doc_->ResetTaskCache();
        EXPECT_EQ(frame::CompleteCommandText(doc_.get()), c.text) << c.value << c.ended << c.progress;
    }
    EXPECT_EQ(frame::CompleteCommandText(nullptr), L"終了");
}
