#include "view/AppPrinter.h"

#include <QPrinter>

QPrinter& GetAppPrinter()
{
    static QPrinter printer(QPrinter::HighResolution);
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
    GetAppPrinter().setPageOrientation(ToPageOrientation(orientation));
}
