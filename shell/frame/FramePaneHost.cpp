/*
 * Passes the panes' requests on to the frame, where a command is either run directly or queued.
 */
#include "shell/frame/FramePaneHost.h"

#include "shell/frame/MainFrame.h"

#include <QAction>

const CTaskFilterSet* FramePaneHost::GetFilterSet() { return &frame_.FilterSet(); }

void FramePaneHost::SendCommand(int command) { frame_.Cmd(command); }

void FramePaneHost::PostCommand(int command) { frame_.QueueCommand(command); }

void FramePaneHost::UpdateFrameCommand(QAction& item)
{
    frame_.RefreshCommands();
    // The item's data holds the command id; without a frame action for it, the item stays as it
    // was.
    if (const QAction* own = frame_.Action(item.data().toInt())) {
        item.setEnabled(own->isEnabled());
        item.setText(own->text());
    }
}
