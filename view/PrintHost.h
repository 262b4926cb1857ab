// The modal windows of printing: the print dialog, the print preview and the
// page-setup dialog. The program uses the Qt dialogs (the base class); tests
// install a host that answers without a modal loop. UI thread only.
#pragma once

#include <functional>

class QPrinter;
class QWidget;

// Page margins in hundredths of a millimetre (left, top, right, bottom) and
// the stored orientation (1 portrait, 2 landscape), as the page-setup
// dialog shows and returns them.
struct PageSetupValues {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int orientation = 2;
};

class PrintHost {
public:
    virtual ~PrintHost() = default;

    // The print dialog over the printer with pages minPage to maxPage; true
    // to print (the printer then holds the choice, its from and to pages 0
    // for all pages).
    virtual bool RunPrintDialog(QPrinter& printer, int minPage, int maxPage, QWidget* parent);
    // The print preview of the printer; `paint` renders every page onto the
    // printer it is given. Returns when the preview closes.
    virtual void RunPrintPreview(QPrinter& printer, const std::function<void(QPrinter*)>& paint,
                                 QWidget* parent);
    // The page-setup dialog over the printer, starting from `values`; true
    // on OK with the edited values in `values` (the printer then holds the
    // chosen printer and paper).
    virtual bool RunPageSetup(QPrinter& printer, PageSetupValues& values, QWidget* parent);
};

// The installed host; the Qt dialogs when none is installed.
PrintHost& GetPrintHost();
// Installs a host (null puts the Qt dialogs back); the caller keeps it alive.
void SetPrintHost(PrintHost* host);
