// FrameViewHost: the To-Do pane keeps its place when the view deletes tasks.
#include "shell/frame/FrameViewHost.h"

#include "shell/frame/MainFrame.h"

#include "panes/BarList.h"

#include <QDockWidget>

namespace {

CBarList* ToDoPane(MainFrame& frame)
{
    QDockWidget* dock = frame.Pane(frame::FramePane::ToDo);
    return dock != nullptr ? dynamic_cast<CBarList*>(dock->widget()) : nullptr;
}

} // namespace

void FrameViewHost::PrepareToDoForDeletion()
{
    if (CBarList* todo = ToDoPane(frame_))
        todo->SetTaskToReselect(todo->TaskBelow());
}

bool FrameViewHost::SelectToDoFocusedTask()
{
    CBarList* todo = ToDoPane(frame_);
    return todo != nullptr && todo->SelectFocusedTask();
}
