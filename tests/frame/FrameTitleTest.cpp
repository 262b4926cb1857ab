/*
 * Checks how the window title is put together and which file its marks describe. FrameTitleText is
 * a plain function of four values, so a table covers it. TitleFileStateOf also takes a TaskRef
 * that it updates, which lets the title go on naming the last current file after the selection is
 * cleared.
 */
#include "shell/frame/FrameTitle.h"

#include "document/VornDoc.h"

#include "tests/document/DocumentTestSupport.h"

#include <gtest/gtest.h>

using frame::FrameTitleText;

TEST(FrameTitle, TheTitleCarriesTheModifiedAndReadOnlyMarks)
{
    struct Case {
        bool document;
        std::wstring title;
        bool modified;
        bool readOnly;
        std::wstring text;
    };
    // The modified mark comes before the read-only mark, and the program's name ends the text.
    // Without a document the title and both marks are ignored, even when they are set.
    const Case cases[] = {
        {false, L"仕事", true, true, L"Vorn.5 Professional"},
        {true, L"", false, false, L"Vorn.5 Professional"},
        {true, L"仕事.xhc5", false, false, L"仕事.xhc5 - Vorn.5 Professional"},
        {true, L"仕事.xhc5", true, false, L"仕事.xhc5 * - Vorn.5 Professional"},
        {true, L"古い.xhc", false, true, L"古い.xhc [読み取り専用] - Vorn.5 Professional"},
        {true, L"古い.xhc", true, true, L"古い.xhc * [読み取り専用] - Vorn.5 Professional"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FrameTitleText(c.document, c.title, c.modified, c.readOnly), c.text);
}

namespace {

class TitleFileStateTest : public VornDocTest {};

} // namespace

TEST_F(TitleFileStateTest, TheMarksFollowTheFileTheTitleNamesWhileNothingIsSelected)
{
    CTask* plan = AddFile(L"plan");
    CTask* other = AddFile(L"other");
    CTask* task = AddTask(plan, L"task");
    CTask* elsewhere = AddTask(other, L"elsewhere");
    // The same reference goes into each call below, because it carries the named file from one
    // call to the next.
    TaskRef named;

    EXPECT_EQ(frame::TitleFileStateOf(*doc_, named), frame::TitleFileState{}) << "nothing named yet";
    doc_->SelectTask(task);
    Rename(task, L"renamed");
    EXPECT_TRUE(frame::TitleFileStateOf(*doc_, named).modified);
    // Nothing selected: the title still names "plan", and shows its changes.
    doc_->ClearSelection();
    ASSERT_EQ(doc_->current_file, nullptr);
    EXPECT_TRUE(frame::TitleFileStateOf(*doc_, named).modified);
    MarkSaved(plan);
    EXPECT_FALSE(frame::TitleFileStateOf(*doc_, named).modified);
    // Another file becomes current, then nothing: the title names that one.
    Record(plan).changes += 1;
    doc_->SelectTask(elsewhere);
    // This call also moves the reference to "other". Without it the check after ClearSelection
    // would still find the changed "plan".
    EXPECT_FALSE(frame::TitleFileStateOf(*doc_, named).modified);
    doc_->ClearSelection();
    EXPECT_FALSE(frame::TitleFileStateOf(*doc_, named).modified) << "the changed plan is not the file named";
    // A named file that was closed gives no marks.
    doc_->SelectTask(task);
    // Names "plan" again, still changed by the count raised above, so the empty state after its
    // removal comes from the closing alone.
    EXPECT_TRUE(frame::TitleFileStateOf(*doc_, named).modified);
    doc_->ClearSelection();
    ASSERT_TRUE(doc_->RemoveFileNode(plan));
    EXPECT_EQ(frame::TitleFileStateOf(*doc_, named), frame::TitleFileState{});
}
