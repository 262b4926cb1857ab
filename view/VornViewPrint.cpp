// CVornView: printing and the print preview of the list and chart.
#include "view/VornView.h"

#include "document/DocumentHost.h"
#include "foundation/app/VornApp.h"
#include "foundation/settings/Profile.h"
#include "view/AppPrinter.h"
#include "view/ChartMetrics.h"
#include "view/ChartPrinter.h"
#include "view/PrintFaces.h"
#include "view/PrintHost.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPrinter>

#include <algorithm>

namespace {

// Whether the printer records the pages of a print preview, rather than
// printing them or writing them to a file.
bool IsPreviewDevice(QPrinter& printer)
{
    const QPaintEngine* engine = printer.paintEngine();
    return engine != nullptr && engine->type() == QPaintEngine::Picture;
}

} // namespace

int CVornView::OnPreparePrinting(bool preview, bool* accepted)
{
    if (accepted)
        *accepted = false;
    GetDocumentHost()->ResetTimerForSave(false);
    QPrinter& printer = GetAppPrinter();
    CVornApp* app = GetVornApp();
    if (app) {
        printer_->SetPageOptions(app->GetPageOptions());
        printer.setPageOrientation(ToPageOrientation(app->GetPageOptions().orientation));
    }
    static CProfile empty;
    const int maxPage = printer_->LoadSettings(app ? app->GetProfile() : empty);
    printer_->SetPreview(preview);
    // The page is drawn from the sheet's corner; the margins are our own.
    printer.setFullPage(true);
    if (!preview && maxPage > 0 && accepted) {
        printer.setFromTo(0, 0);
        *accepted = GetPrintHost().RunPrintDialog(printer, 1, maxPage, this);
    }
    return maxPage;
}

void CVornView::OnBeginPrinting()
{
    GetDocumentHost()->ResetTimerForSave(false);
    GetChartMetrics().printing = true;
}

void CVornView::OnPrintPages(QPrinter& printer, int fromPage, int toPage)
{
    fromPage = std::max(1, fromPage);
    toPage = std::min(printer_->MaxPage(), toPage);
    if (fromPage > toPage)
        return;
    // A printed page's text is read back from the file (searched, copied):
    // it is drawn through faces that keep its characters. The preview's
    // pictures are only looked at.
    const bool preview = IsPreviewDevice(printer);
    PrintFaces faces;
    printer_->SetFaces(preview ? nullptr : &faces);
    // Many pages take a while: the status bar tells how far they have come.
    WorkProgressScope progress(preview ? L"印刷プレビューを作成しています..." : L"印刷しています...");
    const uint64_t pages = static_cast<uint64_t>(toPage - fromPage + 1);
    QPainter painter;
    if (painter.begin(&printer)) {
        for (int page = fromPage; page <= toPage; ++page) {
            progress.Step(static_cast<uint64_t>(page - fromPage), pages);
            if (page > fromPage && !printer.newPage())
                break;
            printer_->SetPageRect(printer);
            printer_->PrintPage(painter, printer, page);
        }
        progress.Step(pages, pages);
        // The engine writes the faces it used here.
        painter.end();
    }
    printer_->SetFaces(nullptr);
}

void CVornView::OnEndPrinting() { GetChartMetrics().printing = false; }

bool CVornView::RunPrint()
{
    bool accepted = false;
    const int maxPage = OnPreparePrinting(false, &accepted);
    if (maxPage <= 0 || !accepted)
        return false;
    QPrinter& printer = GetAppPrinter();
    // From and to pages of 0 ask for every page.
    const int from = printer.fromPage() > 0 ? printer.fromPage() : 1;
    const int to = printer.toPage() > 0 ? printer.toPage() : maxPage;
    OnBeginPrinting();
    OnPrintPages(printer, from, to);
    OnEndPrinting();
    return true;
}

void CVornView::RunPrintPreview()
{
    const int maxPage = OnPreparePrinting(true, nullptr);
    OnBeginPrinting();
    GetPrintHost().RunPrintPreview(
        GetAppPrinter(),
        [this, maxPage](QPrinter* target) {
            if (!target)
                return;
            // The preview's pages are recorded as pictures; the preview's
            // own print button sends the same pages to the printer or a
            // file, and those carry no outline.
            printer_->SetPreview(IsPreviewDevice(*target));
            OnPrintPages(*target, 1, maxPage);
        },
        this);
    printer_->SetPreview(false);
    OnEndPrinting();
}
