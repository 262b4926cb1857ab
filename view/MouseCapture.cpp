/*
 * Pairs the mouse grab with the automatic save's timer: the timer is held before the grab and
 * armed again after the release.
 */
#include "view/MouseCapture.h"

#include "document/DocumentHost.h"
#include "foundation/base/LogFile.h"

#include <QWidget>

namespace VornApp {

void BeginMouseCapture(QWidget* window)
{
    if (window == nullptr)
        return;
    if (DocumentHost* host = GetDocumentHost())
        host->ResetTimerForSave(false);
    window->grabMouse();
}

void EndMouseCapture()
{
    // The grab may already be gone; the timer is armed all the same.
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    if (app::logfile* log = app::GetAppLog())
        log->write("ResetTimerForSave");
    if (DocumentHost* host = GetDocumentHost())
        host->ResetTimerForSave(true);
}

} // namespace VornApp
