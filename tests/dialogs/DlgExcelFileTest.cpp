// The spreadsheet export's file dialog: the automatic range from the
// selection, the pickers set by hand (swapped when reversed), what the
// settings hold afterwards, and an export that follows them.
#include "dialogs/DlgExcelFile.h"

#include "tests/document/ExcelExportSupport.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class DlgExcelFileTest : public VornDocExcelTest {
protected:
    std::wstring Stored(const wchar_t* key) { return Settings().GetString(L"Export.Excel", key, L"<none>"); }
    // Chooses the file and presses the dialog's OK.
    void Choose(CDlgExcelFile& dialog, const std::string& name)
    {
        dialog.selectFile(QString::fromStdString(out_.file(name)));
        dialog.accept();
    }
};

} // namespace

TEST_F(DlgExcelFileTest, OpeningTurnsTheAutomaticRangeOnAndCancellingKeepsIt)
{
    // Stores the opposite first, so the "true" read below can only come from constructing the
    // dialog.
    Settings().SetString(L"Export.Excel", L"AutoRange", L"false");
    CDlgExcelFile dialog(doc_.get(), L"plan");
    EXPECT_EQ(Stored(L"AutoRange"), L"true");
    EXPECT_TRUE(dialog.AutoRange()->isChecked());
    EXPECT_FALSE(dialog.Begin()->isEnabled());
    EXPECT_FALSE(dialog.End()->isEnabled());
    // The selection (要件 and its file) spans May and June 2024.
    EXPECT_EQ(dialog.Begin()->date(), QDate(2024, 5, 1));
    EXPECT_EQ(dialog.End()->date(), QDate(2024, 6, 30));
    EXPECT_EQ(dialog.defaultSuffix(), QStringLiteral("xls"));
    EXPECT_EQ(dialog.nameFilters().size(), 2);
    dialog.reject();
    EXPECT_EQ(Stored(L"AutoRange"), L"true");
    // Cancelling keeps the flag that opening had already stored, but the dates are written on OK,
    // so this key does not exist yet.
    EXPECT_EQ(Stored(L"Begin"), L"<none>");
}

TEST_F(DlgExcelFileTest, OkWithTheAutomaticRangeStoresTheComputedDates)
{
    CDlgExcelFile dialog(doc_.get(), L"plan");
    Choose(dialog, "auto.xls");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Path(), WidePath(out_.file("auto.xls")));
    EXPECT_EQ(Stored(L"AutoRange"), L"true");
    // The computed dates are stored too, as year/month/day text, and cover whole months from 1 May
    // to 30 June.
    EXPECT_EQ(Stored(L"Begin"), L"2024/05/01");
    EXPECT_EQ(Stored(L"End"), L"2024/06/30");
}

TEST_F(DlgExcelFileTest, AReversedRangeIsStoredSwappedAndTheExportFollowsIt)
{
    CDlgExcelFile dialog(doc_.get(), L"plan");
    // The box starts out checked, so one click turns the automatic range off and unlocks both
    // pickers.
    QTest::mouseClick(dialog.AutoRange(), Qt::LeftButton);
    ASSERT_FALSE(dialog.AutoRange()->isChecked());
    EXPECT_TRUE(dialog.Begin()->isEnabled());
    EXPECT_EQ(dialog.Begin()->date(), QDate(2024, 5, 1)) << "the pickers keep their dates";
    // Begin lies after End on purpose. On OK the two change places, so 20 September and 3 August
    // are stored as Begin 2024/08/03 and End 2024/09/20.
    dialog.Begin()->setDate(QDate(2024, 9, 20));
    dialog.End()->setDate(QDate(2024, 8, 3));
    Choose(dialog, "range.xls");
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Stored(L"AutoRange"), L"false");
    EXPECT_EQ(Stored(L"Begin"), L"2024/08/03");
    EXPECT_EQ(Stored(L"End"), L"2024/09/20");

    // The frame exports to the chosen path; the export reads the range.
    const std::vector<testsupport::SheetGrid> sheets = ExportSheets();
    // front() on an empty vector is undefined, so the test has to end here when the export gives
    // no sheet.
    ASSERT_FALSE(sheets.empty());
    // The heading shows the stored range widened to whole months: 3 August to 20 September becomes
    // 1 August to 30 September.
    EXPECT_NE(sheets.front().Text(1, 1).find("(2024/08/01～2024/09/30)"), std::string::npos)
        << sheets.front().Text(1, 1);
}

TEST_F(DlgExcelFileTest, CheckingAutomaticAgainPutsTheComputedRangeBack)
{
    CDlgExcelFile dialog(doc_.get(), L"plan");
    QTest::mouseClick(dialog.AutoRange(), Qt::LeftButton);
    // These dates lie outside the computed range, so the checks below can tell dates that were put
    // back from dates that were left alone.
    dialog.Begin()->setDate(QDate(2025, 1, 1));
    dialog.End()->setDate(QDate(2025, 2, 1));
    QTest::mouseClick(dialog.AutoRange(), Qt::LeftButton);
    EXPECT_TRUE(dialog.AutoRange()->isChecked());
    EXPECT_EQ(dialog.Begin()->date(), QDate(2024, 5, 1));
    EXPECT_EQ(dialog.End()->date(), QDate(2024, 6, 30));
    EXPECT_FALSE(dialog.End()->isEnabled());
}
