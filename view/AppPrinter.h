// The application's printer: one QPrinter for the process that printing,
// the print preview and the page-setup dialog share (the printer chosen, its
// paper and orientation), and the turning of the stored orientation (1
// portrait, 2 landscape) into Qt's and back. Made on first use; UI thread
// only.
#pragma once

#include <QPageLayout>

class QPrinter;

QPrinter& GetAppPrinter();

// 1 is portrait; every other value (2 and anything unknown) is landscape.
QPageLayout::Orientation ToPageOrientation(int orientation);
int FromPageOrientation(QPageLayout::Orientation orientation);
// Sets the application printer's orientation from the stored value; before
// the printer is made, it is kept and set when the printer is made.
void ApplyPrinterOrientation(int orientation);
// Whether the printer has been made (the start leaves it to the first use).
bool IsAppPrinterMade();
