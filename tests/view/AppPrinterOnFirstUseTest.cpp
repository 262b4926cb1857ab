// The application's printer is made on its first use: the orientation the
// start sets is kept until then and is the made printer's. Each case runs in
// a process of its own (the printer is one for the process).
#include "view/AppPrinter.h"

#include <QPrinter>

#include <gtest/gtest.h>

#include <cstdlib>

TEST(AppPrinterOnFirstUse, TheOrientationSetBeforeIsTheMadePrintersOwn)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        int stored;
        QPageLayout::Orientation qt;
    };
    const Case cases[] = {
        {1, QPageLayout::Portrait},
        {2, QPageLayout::Landscape},
        {0, QPageLayout::Landscape}, // unknown values print landscape
    };
    for (const Case& c : cases) {
        EXPECT_EXIT(
            {
                ApplyPrinterOrientation(c.stored == 1 ? 2 : 1); // a later setting wins
                ApplyPrinterOrientation(c.stored);
                if (IsAppPrinterMade())
                    std::_Exit(2);
                if (GetAppPrinter().pageLayout().orientation() != c.qt)
                    std::_Exit(3);
                if (!IsAppPrinterMade())
                    std::_Exit(4);
                ApplyPrinterOrientation(c.stored == 1 ? 2 : 1); // and once made, at once
                if (GetAppPrinter().pageLayout().orientation() == c.qt)
                    std::_Exit(5);
                std::_Exit(0);
            },
            ::testing::ExitedWithCode(0), "")
            << c.stored;
    }
}
