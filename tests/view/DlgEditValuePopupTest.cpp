/*
 * Drives the in-place cell editor of the task list with simulated clicks and keys, and checks what
 * reaches the task, the undo list and the owner. An edit opens from a click on a cell, the Right
 * key or BeginCellEdit, and announces itself with a notice whose wParam is 0. Return, a loss of
 * focus and the arrow keys that leave the cell write back, while Escape and CloseEdit discard. A
 * write-back that would change nothing must leave no undo step. Display columns count what is
 * shown, data columns also count hidden ones, so tests that change the visible set check the
 * mapping between them.
 */
#include "view/DlgEditValuePopup.h"

#include "tests/view/ListTestSupport.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

class DlgEditValuePopupTest : public ListCtrlTest {
protected:
    CDlgEditValuePopup& Editor() { return list_->EditPopup(); }
    QLineEdit* Text() { return Editor().TextEditor(); }
    // Clicks the task's user column cell (display column 1).
    void EditUserCell(CTask* task)
    {
        Click(task);
        QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::NoModifier, CellPoint(list_->FindItem(task), 1));
    }
    // Writes the profile section of one user column, such as Column01 for section 1. Call it
    // before the cell is opened, since the template decides which editor appears.
    void EnableColumn(int section, const wchar_t* tmpl, const wchar_t* list = L"")
    {
        wchar_t name[16];
        std::swprintf(name, 16, L"Column%02d", section);
        app_.GetProfile().SetString(name, L"Enable", L"true");
        app_.GetProfile().SetString(name, L"Default", tmpl);
        app_.GetProfile().SetString(name, L"List", list);
    }
    // Counts the owner's edit notices: 0 asks for those sent at opening, 1 for those sent at the
    // end, whether the edit was written or dropped.
    int InplaceNotices(uintptr_t ended)
    {
        int n = 0;
        for (const auto& m : owner_.messages)
            n += m.message == UM_INPLACE_EDIT && m.wParam == ended;
        return n;
    }
};

} // namespace

TEST_F(DlgEditValuePopupTest, ClickOnACellOpensTheEditorOverIt)
{
    EditUserCell(c_);
    ASSERT_TRUE(Editor().IsOpen());
    EXPECT_FALSE(Editor().HasChoices());
    EXPECT_EQ(Editor().DisplayColumn(), 1);
    // The status column is hidden but keeps data column 1, so the first user column is shown at 1
    // and has data column 2.
    EXPECT_EQ(Editor().DataColumn(), 2);
    EXPECT_EQ(Editor().geometry(), Editor().CellRect());
    EXPECT_EQ(Editor().CellRect().left(), 121);
    EXPECT_TRUE(Text()->hasFocus());
    EXPECT_EQ(InplaceNotices(0), 1);
    ASSERT_FALSE(host_.timer_resets.empty());
    EXPECT_FALSE(host_.timer_resets.back()) << "the auto-save countdown is held off";
}

TEST_F(DlgEditValuePopupTest, EnterCommitsThroughTheChangeProtocol)
{
    EditUserCell(c_);
    QTest::keyClicks(Text(), "memo");
    QTest::keyClick(Text(), Qt::Key_Return);
    EXPECT_FALSE(Editor().IsOpen());
    EXPECT_EQ(c_->GetUserValue(1), L"memo");
    EXPECT_EQ(doc_->undo_list.size(), 1u);
    EXPECT_EQ(InplaceNotices(1), 1);
    EXPECT_GE(static_cast<int>(owner_.changes.size()), 1);
    // Ending the edit lets the auto-save countdown run again, after the false sent at opening.
    EXPECT_EQ(host_.timer_resets.back(), true);
    doc_->Undo();
    // The task is looked up by its id again, so the check does not depend on c_ still being the
    // document's object after Undo.
    EXPECT_EQ(doc_->FindTaskByGuid(file_->id, c_->id)->GetUserValue(1), L"");
}

TEST_F(DlgEditValuePopupTest, EscapeWritesNothing)
{
    EditUserCell(c_);
    QTest::keyClicks(Text(), "memo");
    QTest::keyClick(Text(), Qt::Key_Escape);
    EXPECT_FALSE(Editor().IsOpen());
    EXPECT_EQ(c_->GetUserValue(1), L"");
    EXPECT_TRUE(doc_->undo_list.empty());
    EXPECT_EQ(InplaceNotices(1), 1);
    EXPECT_EQ(host_.timer_resets.back(), true);
}

TEST_F(DlgEditValuePopupTest, LosingTheFocusCommits)
{
    EditUserCell(c_);
    QTest::keyClicks(Text(), "memo");
    // The click has two effects in order: the open editor writes to C as it loses the focus, then
    // the row of E is selected.
    Click(e_);
    EXPECT_FALSE(Editor().IsOpen());
    EXPECT_EQ(c_->GetUserValue(1), L"memo");
    EXPECT_EQ(SelectedNames(), (std::vector<std::wstring>{L"E"}));
}

TEST_F(DlgEditValuePopupTest, LeavingWithTheOpeningTextWritesNothing)
{
    c_->SetUserValue(1, L"same");
    EditUserCell(c_);
    EXPECT_EQ(Text()->text(), QStringLiteral("same"));
    // The opening text starts out selected, so typing replaces it instead of adding to it.
    EXPECT_TRUE(Text()->hasSelectedText());
    QTest::keyClick(Text(), Qt::Key_Return);
    EXPECT_TRUE(doc_->undo_list.empty());
}

TEST_F(DlgEditValuePopupTest, TypingTheNameTheTaskNowHasRecordsNothing)
{
    Click(c_);
    Key(Qt::Key_Right);
    ASSERT_TRUE(Editor().IsOpen());
    EXPECT_EQ(Text()->text(), QStringLiteral("C"));
    // While the editor is open the task takes another name (as a merge of
    // another program's save gives it); the user types that very name.
    c_->name = L"Merged";
    Text()->clear();
    QTest::keyClicks(Text(), "Merged");
    QTest::keyClick(Text(), Qt::Key_Return);
    EXPECT_FALSE(Editor().IsOpen());
    EXPECT_EQ(c_->name, L"Merged");
    EXPECT_TRUE(doc_->undo_list.empty()) << "a step that changes nothing";
    EXPECT_FALSE(c_->dirty);
}

TEST_F(DlgEditValuePopupTest, CloseEditHidesWithoutWriting)
{
    EditUserCell(c_);
    QTest::keyClicks(Text(), "memo");
    Editor().CloseEdit();
    EXPECT_FALSE(Editor().IsOpen());
    EXPECT_EQ(c_->GetUserValue(1), L"");
    // The focus must return to the list, or the keys that follow would not reach it.
    EXPECT_TRUE(list_->hasFocus());
}

TEST_F(DlgEditValuePopupTest, RightKeyOnATaskRenamesItInPlace)
{
    Click(c_);
    Key(Qt::Key_Right);
    ASSERT_TRUE(Editor().IsOpen());
    EXPECT_EQ(Editor().DisplayColumn(), 0);
    EXPECT_EQ(Text()->text(), QStringLiteral("C"));
    QTest::keyClicks(Text(), "Renamed");
    QTest::keyClick(Text(), Qt::Key_Return);
    EXPECT_EQ(c_->name, L"Renamed");
}

TEST_F(DlgEditValuePopupTest, ArrowsAtTheEdgesMoveBetweenColumns)
{
    Click(c_);
    Key(Qt::Key_Right);
    ASSERT_TRUE(Editor().IsOpen());
    // End drops the selection and puts the caret behind "C", so the "2" is appended and the next
    // Right is pressed at the edge of the text.
    QTest::keyClick(Text(), Qt::Key_End);
    QTest::keyClicks(Text(), "2");
    QTest::keyClick(Text(), Qt::Key_Right);
    // Moving on writes the old cell before the editor opens on the next one.
    EXPECT_EQ(c_->name, L"C2");
    ASSERT_TRUE(Editor().IsOpen());
    EXPECT_EQ(Editor().DisplayColumn(), 1);
    // The column just before the chart: Right is an ordinary key.
    QTest::keyClicks(Text(), "x");
    QTest::keyClick(Text(), Qt::Key_Right);
    EXPECT_TRUE(Editor().IsOpen());
    EXPECT_EQ(Editor().DisplayColumn(), 1);
    // Left at the start goes back to the name.
    QTest::keyClick(Text(), Qt::Key_Home);
    QTest::keyClick(Text(), Qt::Key_Left);
    EXPECT_EQ(c_->GetUserValue(1), L"x");
    ASSERT_TRUE(Editor().IsOpen());
    EXPECT_EQ(Editor().DisplayColumn(), 0);
    // Left in the name column writes back and stays closed.
    QTest::keyClick(Text(), Qt::Key_Home);
    QTest::keyClick(Text(), Qt::Key_Left);
    EXPECT_FALSE(Editor().IsOpen());
    // Up and Down write back and close.
    Key(Qt::Key_Right);
    QTest::keyClicks(Text(), "New");
    QTest::keyClick(Text(), Qt::Key_Down);
    EXPECT_FALSE(Editor().IsOpen());
    EXPECT_EQ(c_->name, L"New");
}

TEST_F(DlgEditValuePopupTest, PriorityColumnOffersTheLettersAndTakesTheChoice)
{
    EnableColumn(1, L"[優先度]");
    EditUserCell(c_);
    // The priority template turns the editor into a combo box, while other columns use the plain
    // text box.
    ASSERT_TRUE(Editor().HasChoices());
    QComboBox* combo = Editor().ChoiceEditor();
    ASSERT_EQ(combo->count(), 5);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("緊急"));
    // Priority 0 is shown as "B" and priority 1 is A.
    EXPECT_EQ(combo->currentText(), QStringLiteral("B"));
    EXPECT_EQ(Editor().DropRect().height(), Editor().CellRect().height() + CDlgEditValuePopup::kDropHeight);
    // The task's own priority: nothing changes, no undo step.
    combo->setEditText(QStringLiteral("b"));
    QTest::keyClick(combo, Qt::Key_Return);
    EXPECT_EQ(c_->priority, 0);
    EXPECT_TRUE(doc_->undo_list.empty());
    // An unchanged value must not leave a begun change behind either, as the next edit would then
    // start with it pending.
    EXPECT_TRUE(doc_->pending_change.IsEmpty());
    // A full-width small a: priority A.
    EditUserCell(c_);
    Editor().ChoiceEditor()->setEditText(QStringLiteral("ａ"));
    QTest::keyClick(Editor().ChoiceEditor(), Qt::Key_Return);
    // Letters match regardless of case and width. A match goes to the task's priority, and the
    // cell's own text stays empty.
    EXPECT_EQ(c_->priority, 1);
    EXPECT_EQ(c_->GetUserValue(1), L"");
    // A text that names no priority is the cell's own text.
    EditUserCell(c_);
    Editor().ChoiceEditor()->setEditText(QStringLiteral("later"));
    QTest::keyClick(Editor().ChoiceEditor(), Qt::Key_Return);
    // Storing free text in the cell leaves the priority from the step before as it was.
    EXPECT_EQ(c_->priority, 1);
    EXPECT_EQ(c_->GetUserValue(1), L"later");
}

TEST_F(DlgEditValuePopupTest, UserColumnUsesItsOwnSectionWhateverIsShownBeforeIt)
{
    // The status column is off and user column 1 hidden: the only user
    // column shown is user column 2, which is a progress column.
    EnableColumn(1, L"[優先度]");
    EnableColumn(2, L"[進捗]");
    doc_->visible_columns.reset();
    doc_->visible_columns.set(0);
    // Bit 0 is the name column and bit 3 is user column 2, because user column n has data column n
    // + 1.
    doc_->visible_columns.set(3);
    EditUserCell(c_);
    ASSERT_TRUE(Editor().IsOpen());
    EXPECT_EQ(Editor().DataColumn(), 3);
    // Choosing the section by display position would read Column01 here and offer priorities
    // instead of progress.
    EXPECT_EQ(Editor().DefaultTemplate(), L"[進捗]");
    EXPECT_FALSE(Editor().HasChoices());
    EXPECT_EQ(Text()->text(), QStringLiteral("0"));
    Text()->setText(QStringLiteral("５０"));
    QTest::keyClick(Text(), Qt::Key_Return);
    // Full-width digits are accepted as a number.
    EXPECT_EQ(c_->deg, 50.0);
    EXPECT_EQ(c_->priority, 0) << "the priority column is not touched";
}

TEST_F(DlgEditValuePopupTest, ATaskGoneBeforeTheWriteBackIsPassedOver)
{
    EditUserCell(c_);
    QTest::keyClicks(Text(), "memo");
    // Holds the task while it is out of the tree, so that c_ stays valid through the removal and
    // the write-back.
    TaskPtr keep(c_);
    CTask::RemoveChild(c_, file_);
    QTest::keyClick(Text(), Qt::Key_Return);
    EXPECT_FALSE(Editor().IsOpen());
    EXPECT_TRUE(doc_->undo_list.empty());
    // The end notice is sent even though nothing was written, so the owner does not go on
    // believing that an edit is open.
    EXPECT_EQ(InplaceNotices(1), 1);
}

TEST_F(DlgEditValuePopupTest, ReadOnlyTasksAndTheStatusColumnDoNotOpen)
{
    doc_->visible_columns.set(1);
    // With the status column shown, the order is name 0, status 1, user column 2 and chart 3.
    list_->SetColumnCount(4);
    list_->SetColumnWidth(1, 60);
    list_->SetColumnWidth(2, 80);
    list_->FitChartColumn();
    Click(c_);
    EXPECT_FALSE(list_->BeginCellEdit(1)) << "the status column";
    // Without a second argument just the given column is tried. With 1 the search starts to the
    // right of it, so from 0 it skips the status column and stops at 2.
    EXPECT_TRUE(list_->BeginCellEdit(0, 1)) << "the next editable column";
    EXPECT_EQ(Editor().DisplayColumn(), 2);
    Editor().CloseEdit();
    EXPECT_FALSE(list_->BeginCellEdit(2, 1)) << "nothing editable before the chart";
    EXPECT_FALSE(list_->BeginCellEdit(3)) << "the chart";
}
