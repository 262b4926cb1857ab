/*
 * Runs Qt's print, preview and page-setup dialogs over the caller's printer, and hands out the
 * host to run them through. Each dialog is a local object whose exec blocks until it closes, so
 * the printer, callback and parent need to live only as long as the call.
 */
#include "view/PrintHost.h"

#include "view/AppPrinter.h"

#include <QMarginsF>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace {

// Not owned; null means the Qt dialogs.
PrintHost* g_host = nullptr;

} // namespace

bool PrintHost::RunPrintDialog(QPrinter& printer, int minPage, int maxPage, QWidget* parent)
{
    QPrintDialog dialog(&printer, parent);
    dialog.setMinMax(minPage, maxPage);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    return dialog.exec() == QDialog::Accepted;
}

void PrintHost::RunPrintPreview(QPrinter& printer, const std::function<void(QPrinter*)>& paint, QWidget* parent)
{
    QPrintPreviewDialog dialog(&printer, parent);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&paint](QPrinter* target) {
        paint(target);
    });
    dialog.exec();
}

bool PrintHost::RunPageSetup(QPrinter& printer, PageSetupValues& values, QWidget* parent)
{
    printer.setFullPage(false);
    printer.setPageOrientation(ToPageOrientation(values.orientation));
    // Hundredths of a millimetre become millimetres: 1500 gives 15.0.
    printer.setPageMargins(QMarginsF(values.left / 100.0, values.top / 100.0, values.right / 100.0,
                                     values.bottom / 100.0),
                           QPageLayout::Millimeter);
    QPageSetupDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Reached only on OK. After Cancel `values` is unchanged, but the printer keeps the margins
    // and orientation set above.
    const QMarginsF m = printer.pageLayout().margins(QPageLayout::Millimeter);
    values.left = qRound(m.left() * 100.0);
    values.top = qRound(m.top() * 100.0);
    values.right = qRound(m.right() * 100.0);
    values.bottom = qRound(m.bottom() * 100.0);
    values.orientation = FromPageOrientation(printer.pageLayout().orientation());
    return true;
}

PrintHost& GetPrintHost()
{
    static PrintHost qtDialogs;
    return g_host ? *g_host : qtDialogs;
}

void SetPrintHost(PrintHost* host) { g_host = host; }
