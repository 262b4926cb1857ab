/*
 * Checks how stored orientation numbers turn into Qt page orientations and reach the one printer
 * that the whole process shares.
 */
#include "view/AppPrinter.h"

#include <QPrinter>

#include <gtest/gtest.h>

TEST(AppPrinter, StoredOrientationsMapToQtAndBack)
{
    struct Case {
        int stored;
        QPageLayout::Orientation qt;
        int back;
    };
    // An unknown number does not survive the round trip: 7 becomes landscape, and landscape goes
    // back as 2.
    const Case cases[] = {
        {1, QPageLayout::Portrait, 1},
        {2, QPageLayout::Landscape, 2},
        {0, QPageLayout::Landscape, 2}, // unknown values print landscape, as the default 2
        {7, QPageLayout::Landscape, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToPageOrientation(c.stored), c.qt) << c.stored;
        EXPECT_EQ(FromPageOrientation(ToPageOrientation(c.stored)), c.back) << c.stored;
        ApplyPrinterOrientation(c.stored);
        EXPECT_EQ(GetAppPrinter().pageLayout().orientation(), c.qt) << c.stored;
    }
    EXPECT_EQ(&GetAppPrinter(), &GetAppPrinter());
}
