/*
 * A global, unowned pointer selects the dialogs; while it is null, one shared base instance
 * answers, whose update check still opens HelpCommands' dialog.
 */
#include "shell/frame/FrameDialogs.h"

#include "shell/frame/HelpCommands.h"

namespace {

FrameDialogs* g_dialogs = nullptr;

} // namespace

FrameDialogs& GetFrameDialogs()
{
    static FrameDialogs none;
    return g_dialogs != nullptr ? *g_dialogs : none;
}

void SetFrameDialogs(FrameDialogs* dialogs) { g_dialogs = dialogs; }

void FrameDialogs::OpenUpdateCheck(MainFrame* frame) { frame::OpenUpdateDialog(frame); }
