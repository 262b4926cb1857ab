#include "shell/frame/FramePaneHost.h"

#include "shell/frame/MainFrame.h"

#include <QMetaObject>

const CTaskFilterSet* FramePaneHost::GetFilterSet() { return &frame_.FilterSet(); }

void FramePaneHost::SendCommand(int command) { frame_.Cmd(command); }

void FramePaneHost::PostCommand(int command)
{
    MainFrame* frame = &frame_;
    QMetaObject::invokeMethod(frame, [frame, command]() { frame->Cmd(command); }, Qt::QueuedConnection);
}
