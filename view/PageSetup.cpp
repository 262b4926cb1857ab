/*
 * Converts page margins between twips and hundredths of a millimetre and runs the setup dialog on
 * a copy of the options. RunPageSetupDialog fills that copy, then writes it back and marks the
 * settings changed if the host reports success; otherwise the options stay as they were.
 */
#include "view/PageSetup.h"

#include "foundation/app/VornApp.h"
#include "view/AppPrinter.h"

int RoundToTens(int value)
{
    // The remainder takes the sign of the value: -47 leaves -7, and -47 + 7 - 10 gives -50.
    const int remainder = value % 10;
    if (remainder >= 5)
        return value - remainder + 10;
    if (remainder <= -5)
        return value - remainder - 10;
    return value - remainder;
}

int TwipsToHundredthsMm(int twips)
{
    // Widened before multiplying, as a 32-bit int would overflow above about 845,000 twips. 567
    // gives 1000.125, cut to 1000.
    return RoundToTens(static_cast<int>(static_cast<long long>(twips) * 2540 / 1440));
}

int HundredthsMmToTwips(int hundredthsMm)
{
    // 1000 becomes 566 with the fraction dropped, and 566 converts back to 1000.
    return static_cast<int>(static_cast<long long>(RoundToTens(hundredthsMm)) * 1440 / 2540);
}

PageSetupValues PageSetupFromOptions(const PageOptions& options)
{
    PageSetupValues v;
    v.left = TwipsToHundredthsMm(options.margin_left);
    v.top = TwipsToHundredthsMm(options.margin_top);
    v.right = TwipsToHundredthsMm(options.margin_right);
    v.bottom = TwipsToHundredthsMm(options.margin_bottom);
    v.orientation = options.orientation;
    return v;
}

void StorePageSetup(const PageSetupValues& values, PageOptions& options)
{
    options.margin_left = HundredthsMmToTwips(values.left);
    options.margin_top = HundredthsMmToTwips(values.top);
    options.margin_right = HundredthsMmToTwips(values.right);
    options.margin_bottom = HundredthsMmToTwips(values.bottom);
    options.orientation = values.orientation;
}

bool RunPageSetupDialog(QWidget* parent)
{
    CVornApp* app = GetVornApp();
    if (!app)
        return false;
    PageOptions& options = app->GetPageOptions();
    PageSetupValues values = PageSetupFromOptions(options);
    if (!GetPrintHost().RunPageSetup(GetAppPrinter(), values, parent))
        return false;
    StorePageSetup(values, options);
    app->GetProfile().SetModified(true);
    return true;
}
