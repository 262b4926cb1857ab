// The page-setup dialog of the print options: the application's page
// margins (stored in 1/1440 inch) shown in hundredths of a millimetre, each
// rounded to a multiple of 10, and the paper orientation; on OK both go back
// into the application's page options and the settings are marked changed.
// The dialog itself is reached through the PrintHost. UI thread only.
#pragma once

#include "view/PrintHost.h"

class QWidget;
struct PageOptions;

// The nearest multiple of 10: a remainder of 5 or more (or -5 or less)
// rounds away from zero.
int RoundToTens(int value);
// 1/1440 inch to hundredths of a millimetre (x 2540 / 1440), rounded to tens.
int TwipsToHundredthsMm(int twips);
// Hundredths of a millimetre, rounded to tens, to 1/1440 inch (x 1440 / 2540).
int HundredthsMmToTwips(int hundredthsMm);

// The dialog's starting values from the page options, and the page options
// from the dialog's answer.
PageSetupValues PageSetupFromOptions(const PageOptions& options);
void StorePageSetup(const PageSetupValues& values, PageOptions& options);

// Runs the dialog over the application's printer and page options. True on
// OK (options stored, settings marked changed); false when cancelled or when
// there is no application object.
bool RunPageSetupDialog(QWidget* parent);
