/*
 * Keeps one process-wide pointer to the installed dialogs and falls back to a shared default
 * instance.
 */
#include "panes/PageDialogs.h"

namespace {

PageDialogs* g_pageDialogs = nullptr;

} // namespace

PageDialogs& GetPageDialogs()
{
    static PageDialogs none;
    return g_pageDialogs != nullptr ? *g_pageDialogs : none;
}

void SetPageDialogs(PageDialogs* dialogs) { g_pageDialogs = dialogs; }
