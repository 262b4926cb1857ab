// The transfer log's column sets by width and Item's fitted width.
#include "panes/TransferLogColumns.h"

#include <gtest/gtest.h>

using namespace transferlog;

// Checks the log's layout arithmetic with plain numbers and no widgets: the width picks a mode,
// the mode picks the columns, and Item gets what the others leave. Each limit still belongs to the
// narrower mode, so 300 gives mode 0 and 301 mode 1.
TEST(TransferLogColumns, TheModeFollowsTheWidth)
{
    const ColumnWidths defaults;
    struct Case {
        int width;
        int mode;
    } cases[] = {{0, 0}, {250, 0}, {300, 0}, {301, 1}, {360, 1}, {361, 2}, {400, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(ChooseColumnMode(c.width, defaults), c.mode) << c.width;

    ColumnWidths measured{100, 120, 90, 70};
    EXPECT_EQ(ChooseColumnMode(380, measured), 0);
    EXPECT_EQ(ChooseColumnMode(381, measured), 1);
    EXPECT_EQ(ChooseColumnMode(451, measured), 2);
}

// -1 marks a column the mode lacks, and positions shift between modes: Status is 1 in mode 0 but 4
// in mode 2.
TEST(TransferLogColumns, ColumnsOfEachMode)
{
    EXPECT_EQ(ColumnCount(0), 2);
    EXPECT_EQ(ColumnCount(1), 4);
    EXPECT_EQ(ColumnCount(2), 5);
    EXPECT_EQ(ColumnCount(kNoColumns), 0);
    EXPECT_EQ(ColumnIndex(0, LogColumn::Status), 1);
    EXPECT_EQ(ColumnIndex(0, LogColumn::Size), -1);
    EXPECT_EQ(ColumnIndex(1, LogColumn::Direction), 2);
    EXPECT_EQ(ColumnIndex(1, LogColumn::Time), -1);
    EXPECT_EQ(ColumnIndex(2, LogColumn::Time), 3);
    EXPECT_EQ(ColumnIndex(2, LogColumn::Status), 4);
    EXPECT_EQ(ColumnIndex(kNoColumns, LogColumn::Item), -1);
}

TEST(TransferLogColumns, ItemTakesTheRestButKeepsAMinimum)
{
    const ColumnWidths defaults;
    EXPECT_EQ(FitItemWidth(300, 0, defaults), 220);
    EXPECT_EQ(FitItemWidth(300, 1, defaults), 70);
    EXPECT_EQ(FitItemWidth(400, 2, defaults), 110);
    // At 400 the other columns took 290, so at 200 nothing is left and the minimum applies.
    EXPECT_EQ(FitItemWidth(200, 2, defaults), kMinItemWidth);
}
