/*
 * Checks that ApplyPrinterDefaults turns the stored orientation number 1 into portrait and 2 into
 * landscape on the printer that GetAppPrinter returns.
 */
#include "shell/frame/FrameShellHost.h"

#include "view/AppPrinter.h"

#include <QPrinter>

#include <gtest/gtest.h>

TEST(FrameShellHost, PrinterDefaultsTakeTheStoredOrientation)
{
    FrameShellHost host;
    host.ApplyPrinterDefaults(1);
    EXPECT_EQ(GetAppPrinter().pageLayout().orientation(), QPageLayout::Portrait);
    host.ApplyPrinterDefaults(2);
    EXPECT_EQ(GetAppPrinter().pageLayout().orientation(), QPageLayout::Landscape);
}
