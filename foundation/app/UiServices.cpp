/*
 * Holds one process-wide pointer to the user interface and sends message boxes through it or, with
 * none installed, to text output.
 */
#include "foundation/app/UiServices.h"

#include "foundation/base/LogFile.h"
#include "foundation/text/Cp932.h"
#include "foundation/text/Unicode.h"

#include <atomic>
#include <cstdio>

namespace {
std::atomic<UiServices*> g_services{nullptr};
}

UiServices* GetUiServices()
{
    return g_services.load(std::memory_order_acquire);
}

void SetUiServices(UiServices* services)
{
    // Release pairs with the acquire load: a thread that sees the pointer also sees the object
    // built before it.
    g_services.store(services, std::memory_order_release);
}

MsgAnswer ShowSystemMessageBox(const std::wstring& caption, const std::wstring& text, MsgIcon icon,
                               MsgButtons buttons, MsgDefault focus)
{
    if (UiServices* ui = GetUiServices())
        return ui->MessageBox(caption, text, icon, buttons, focus);
    std::fprintf(stderr, "%s: %s\n", Utf8FromWide(caption).c_str(), Utf8FromWide(text).c_str());
    if (app::logfile* log = app::GetAppLog())
        log->write("%s: %s", Cp932FromWide(caption).c_str(), Cp932FromWide(text).c_str());
    // Returned for YesNo too, so a caller testing for Yes takes its refusing branch.
    return MsgAnswer::Ok;
}
