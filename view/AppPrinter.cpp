#include "view/AppPrinter.h"

#include <QPrinter>

namespace {

// The orientation set before the printer was made. Making a QPrinter asks
// the print system for its printers, which the start does not need: the
// printer is made when something prints or sets it up.
bool g_hasPendingOrientation = false;
int g_pendingOrientation = 0;
bool g_printerMade = false;

} // namespace

QPrinter& GetAppPrinter()
{
    static QPrinter printer(QPrinter::HighResolution);
    if (!g_printerMade) {
        g_printerMade = true;
        if (g_hasPendingOrientation)
            printer.setPageOrientation(ToPageOrientation(g_pendingOrientation));
    }
    return printer;
}

QPageLayout::Orientation ToPageOrientation(int orientation)
{
    return orientation == 1 ? QPageLayout::Portrait : QPageLayout::Landscape;
}

int FromPageOrientation(QPageLayout::Orientation orientation)
{
    return orientation == QPageLayout::Portrait ? 1 : 2;
}

void ApplyPrinterOrientation(int orientation)
{
    if (!g_printerMade) {
        g_hasPendingOrientation = true;
        g_pendingOrientation = orientation;
        return;
    }
    GetAppPrinter().setPageOrientation(ToPageOrientation(orientation));
}

bool IsAppPrinterMade() { return g_printerMade; }
