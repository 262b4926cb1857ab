/*
 * Checks the dialog that shifts the dates of a selected folder's tasks by a number of days. The
 * fixture builds a file with folder F, a task directly in F and another in the subfolder S, then
 * selects F. The dialog tests enter a number, press the run button and compare the dialog's result
 * with the dates on the tasks. An empty Result() means no move was tried, which is different from
 * a refused move, where Result() holds ReadOnly.
 */
#include "dialogs/DlgMoveAll.h"

#include "tests/document/DocumentTestSupport.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

TEST(DlgMoveAll, ReadDaysTakesBlanksOneSignAndLeadingDigits)
{
    struct Case {
        const wchar_t* text;
        int32_t days;
    };
    // Reading stops at the first character that does not fit. "12a3" gives 12, while in "--5" and
    // " - 5" the single sign is not followed by a digit, so the result is 0. Leading blanks are
    // allowed only before the sign. Too many digits end at the largest int32_t instead of
    // wrapping.
    const Case cases[] = {{L"12", 12},    {L"  -7", -7},   {L"+3", 3},  {L"1000", 1000}, {L"", 0},
                          {L"abc", 0},    {L"5日", 5},     {L"--5", 0}, {L" - 5", 0},    {L"12a3", 12},
                          {L"99999999999", 2147483647}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "\"" << QString::fromWCharArray(c.text).toStdString() << "\"");
        EXPECT_EQ(CDlgMoveAll::ReadDays(c.text), c.days);
    }
}

namespace {

class DlgMoveAllTest : public VornDocTest {
protected:
    void SetUp() override
    {
        VornDocTest::SetUp();
        file_ = AddFile(L"A");
        folder_ = AddTask(file_, L"F", true);
        // This task lies directly in F, while "d" lies one level deeper in S, so a run shows
        // whether subfolders were included.
        task_ = AddTask(folder_, L"t");
        task_->begin = DateValue::FromDate(2024, 5, 10);
        sub_ = AddTask(folder_, L"S", true);
        deep_ = AddTask(sub_, L"d");
        deep_->end = DateValue::FromDate(2024, 5, 20);
        deep_->begin_act = DateValue::FromDate(2024, 5, 1);
        // The actual end makes "d" a finished task, so it moves only when both subfolders and
        // finished tasks are included.
        deep_->end_act = DateValue::FromDate(2024, 5, 2);
        doc_->selection = {folder_};
    }

    CTask* file_ = nullptr;
    CTask* folder_ = nullptr;
    CTask* task_ = nullptr;
    CTask* sub_ = nullptr;
    CTask* deep_ = nullptr;
};

} // namespace

TEST_F(DlgMoveAllTest, OpensWithUnfinishedOnlyAndArrowsStoppingAt365)
{
    CDlgMoveAll dialog(doc_.get());
    EXPECT_FALSE(dialog.SubfolderCheck()->isChecked());
    EXPECT_TRUE(dialog.UnfinishedCheck()->isChecked());
    dialog.DaysEdit()->setValue(364);
    // 364 + 5 would be 369, but stepping stops at 365. The lower end mirrors this: -360 - 10 stops
    // at -365.
    dialog.DaysEdit()->stepBy(5);
    EXPECT_EQ(dialog.DaysEdit()->value(), 365);
    dialog.DaysEdit()->setValue(-360);
    dialog.DaysEdit()->stepBy(-10);
    EXPECT_EQ(dialog.DaysEdit()->value(), -365);
}

TEST_F(DlgMoveAllTest, RunMovesWithTheChecksAsOneUndoStep)
{
    CDlgMoveAll dialog(doc_.get());
    // Text goes straight into the inner line edit because 1000 lies beyond the arrows' limit of
    // 365, yet a typed value must be used in full.
    dialog.DaysEdit()->findChild<QLineEdit*>()->setText(QStringLiteral("1000"));
    // The subfolder box starts off and the unfinished box starts on, so one click on each reverses
    // both.
    dialog.SubfolderCheck()->click();
    dialog.UnfinishedCheck()->click();
    dialog.RunButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_TRUE(dialog.Result().has_value());
    EXPECT_EQ(*dialog.Result(), MoveAllResult::Moved);
    EXPECT_EQ(task_->begin, DateValue::FromDate(2024, 5, 10) + 1000.0);
    EXPECT_EQ(deep_->end, DateValue::FromDate(2024, 5, 20) + 1000.0);
    // Two tasks moved but there is one undo entry, so the single Undo below has to restore both
    // dates.
    EXPECT_EQ(doc_->undo_list.size(), 1u);
    doc_->Undo();
    EXPECT_EQ(task_->begin, DateValue::FromDate(2024, 5, 10));
    EXPECT_EQ(deep_->end, DateValue::FromDate(2024, 5, 20));
}

TEST_F(DlgMoveAllTest, ZeroOrNoNumberClosesWithoutChange)
{
    // An empty text and a lone sign count as 0 days, so they behave like "0": the dialog is
    // accepted without a result or an undo entry.
    for (const char* text : {"0", "", "-"}) {
        SCOPED_TRACE(text);
        CDlgMoveAll dialog(doc_.get());
        dialog.DaysEdit()->findChild<QLineEdit*>()->setText(QString::fromUtf8(text));
        dialog.RunButton()->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_FALSE(dialog.Result().has_value());
        EXPECT_TRUE(doc_->undo_list.empty());
    }
}

TEST_F(DlgMoveAllTest, AReadOnlyFileIsRefused)
{
    Record(file_).writable = false;
    CDlgMoveAll dialog(doc_.get());
    dialog.DaysEdit()->setValue(3);
    dialog.RunButton()->click();
    // A refusal also closes the dialog as accepted, so a caller has to look at Result() to learn
    // that nothing moved.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_TRUE(dialog.Result().has_value());
    EXPECT_EQ(*dialog.Result(), MoveAllResult::ReadOnly);
    EXPECT_EQ(task_->begin, DateValue::FromDate(2024, 5, 10));
}

TEST_F(DlgMoveAllTest, AFolderRestrictedToOthersIsRefusedAndSaid)
{
    // Static, so that the pointer given to host_ stays valid even if an ASSERT leaves the test
    // before the reset at its end.
    static const UserNameList me = MakeUsers({L"me"});
    host_.users = &me;
    folder_->owners = MakeUsers({L"other"}, kOwnerRestrictEdit);
    CDlgMoveAll dialog(doc_.get());
    dialog.DaysEdit()->setValue(3);
    dialog.RunButton()->click();
    ASSERT_TRUE(dialog.Result().has_value());
    EXPECT_EQ(*dialog.Result(), MoveAllResult::ReadOnly);
    EXPECT_EQ(task_->begin, DateValue::FromDate(2024, 5, 10));
    ASSERT_EQ(host_.boxes.size(), 1u);
    EXPECT_EQ(host_.boxes[0].text, L"フォルダ「F」は編集が制限されているため、移動できません。");
    host_.users = nullptr;
}
