/*
 * Looks the log up anew for each line.
 */
#include "document/DocumentLog.h"

#include "foundation/app/VornApp.h"

app::logfile* DocumentLog()
{
    CVornApp* app = GetVornApp();
    return app ? &app->GetLog() : nullptr;
}

void DocumentTraceLine(const char* text)
{
    // Through "%s" a percent sign in text stays literal.
    if (app::logfile* log = DocumentLog())
        log->write("%s", text);
}
