/*
 * Checks how the preset import dialog fills its list from a preset file and what it hands back on
 * OK. The fixture writes a new preset file for each test. A test gives the dialog the path, and
 * where wanted a date limit and texts, before show(), after which the list is filled. Message
 * boxes land in host_, where the tests count them, and Chosen() is read after OK.
 */
#include "dialogs/DlgDayValueImport.h"

#include "tests/dialogs/HolidayTestSupport.h"
#include "tests/document/DocumentTestSupport.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

class DlgDayValueImportTest : public VornDocTest {
protected:
    void SetUp() override
    {
        VornDocTest::SetUp();
        path_ = dir_.file("calendar_list.ini");
        WritePresetList(path_);
    }
    testsupport::TempDir dir_;
    std::string path_;
};

TEST_F(DlgDayValueImportTest, FromTheHolidayDialogEveryReadablePresetIsListedUnchecked)
{
    CDlgDayValueImport dialog;
    dialog.SetListPath(WidePath(path_));
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("休日設定 - プリセット読込"));
    EXPECT_TRUE(dialog.MessageEdit()->isHidden());
    QListWidget* list = dialog.List();
    // Ends the test on a wrong count, because item(1) would be null and the checks below use it at
    // once.
    ASSERT_EQ(list->count(), 2);
    // Sorted by name, none checked.
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("会社"));
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("日本 2024"));
    EXPECT_EQ(list->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(list->item(1)->checkState(), Qt::Unchecked);
    // The damaged preset is refused with a message that names it.
    ASSERT_EQ(host_.boxes.size(), 1u);
    EXPECT_NE(host_.boxes[0].text.find(L"壊れた"), std::wstring::npos);
    EXPECT_EQ(host_.boxes[0].icon, MsgIcon::Warning);

    // Checking the second row returns exactly that preset.
    list->item(1)->setCheckState(Qt::Checked);
    dialog.OkButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(dialog.Chosen().size(), 1u);
    EXPECT_EQ(dialog.Chosen()[0]->name, L"日本 2024");
}

TEST_F(DlgDayValueImportTest, OkWithNothingCheckedIsAnEmptyChoice)
{
    CDlgDayValueImport dialog;
    dialog.SetListPath(WidePath(path_));
    dialog.show();
    dialog.OkButton()->click();
    // OK with no choice still accepts, so a caller has to expect an empty Chosen() after Accepted.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.Chosen().empty());
}

TEST_F(DlgDayValueImportTest, ADateLimitListsNewerPresetsCheckedWithTheCallersTexts)
{
    CDlgDayValueImport dialog;
    dialog.SetListPath(WidePath(path_));
    // Of the two readable presets only 会社 passes this limit. The damaged preset raises no message
    // in this run, unlike in the run without a limit.
    dialog.SetDateLimit(HolidayDay(2024, 2, 15));
    dialog.SetCaption(L"新しい休日設定");
    dialog.SetMessage(L"新しいプリセットがあります。");
    dialog.SetOkText(L"読込");
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("新しい休日設定"));
    EXPECT_FALSE(dialog.MessageEdit()->isHidden());
    EXPECT_EQ(dialog.MessageEdit()->toPlainText(), QStringLiteral("新しいプリセットがあります。"));
    EXPECT_EQ(dialog.OkButton()->text(), QStringLiteral("読込"));
    ASSERT_EQ(dialog.List()->count(), 1);
    EXPECT_EQ(dialog.List()->item(0)->checkState(), Qt::Checked);
    EXPECT_TRUE(host_.boxes.empty());
    dialog.OkButton()->click();
    ASSERT_EQ(dialog.Chosen().size(), 1u);
    EXPECT_EQ(dialog.Chosen()[0]->name, L"会社");
}

TEST_F(DlgDayValueImportTest, AnUnreadableListIsReportedAndOffersNothing)
{
    // Cuts the file written by SetUp down to a tag that never closes, so the whole list is
    // unreadable and not just one preset. The temporary stream closes at the end of this
    // statement, before the dialog reads the file.
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << "<list><calendar";
    CDlgDayValueImport dialog;
    dialog.SetListPath(WidePath(path_));
    dialog.show();
    EXPECT_EQ(dialog.List()->count(), 0);
    ASSERT_EQ(host_.boxes.size(), 1u);
    EXPECT_NE(host_.boxes[0].text.find(L"読み込めませんでした"), std::wstring::npos);

    // A missing list shows nothing and says nothing.
    CDlgDayValueImport missing;
    missing.SetListPath(dir_.wfile("none.ini"));
    missing.show();
    EXPECT_EQ(missing.List()->count(), 0);
    // Still the single box from the unreadable list above, so the missing file added none.
    EXPECT_EQ(host_.boxes.size(), 1u);
}

TEST_F(DlgDayValueImportTest, CheckedPresetsComeFromTheLastRowUp)
{
    CDlgDayValueImport dialog;
    dialog.SetListPath(WidePath(path_));
    dialog.show();
    for (int i = 0; i < dialog.List()->count(); ++i)
        dialog.List()->item(i)->setCheckState(Qt::Checked);
    dialog.OkButton()->click();
    // The rows are 会社 and then 日本 2024, and Chosen() gives them in reverse. Code that applies the
    // presets in this order starts with the lowest row.
    ASSERT_EQ(dialog.Chosen().size(), 2u);
    EXPECT_EQ(dialog.Chosen()[0]->name, L"日本 2024");
    EXPECT_EQ(dialog.Chosen()[1]->name, L"会社");
}
