/*
 * Forwards the file page's requests; the installed dialogs are looked up at each call, so a later
 * SetFrameDialogs takes effect at once.
 */
#include "shell/frame/FrameFilePageHost.h"

#include "shell/frame/FrameCommands.h"
#include "shell/frame/FrameDialogs.h"
#include "shell/frame/MainFrame.h"

bool FrameFilePageHost::EditServerSetting(std::wstring& descriptor, QWidget* owner)
{
    return GetFrameDialogs().EditServerSetting(descriptor, owner);
}

bool FrameFilePageHost::EditSyncSettings(CTask* task, bool& changed, QWidget* owner)
{
    return GetFrameDialogs().EditSyncSettings(task, changed, owner);
}

void FrameFilePageHost::SaveCurrentFile() { frame_.Cmd(frame::kIdFileSave); }
