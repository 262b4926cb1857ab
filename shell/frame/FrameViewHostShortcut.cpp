// FrameViewHost: the shortcut pane as the target of tasks dragged from a
// view's list (they become bookmarks).
#include "shell/frame/FrameViewHost.h"

#include "shell/frame/MainFrame.h"

#include "panes/BarShortcut.h"
#include "panes/BarShortcutCtrl.h"
#include "panes/ShortcutEntries.h"

#include <QDockWidget>

namespace {

CBarShortcut* ShortcutPane(MainFrame& frame)
{
    QDockWidget* dock = frame.Pane(frame::FramePane::Shortcut);
    return dock != nullptr ? dynamic_cast<CBarShortcut*>(dock->widget()) : nullptr;
}

} // namespace

bool FrameViewHost::IsOverShortcutPane(const QPoint& global)
{
    CBarShortcut* pane = ShortcutPane(frame_);
    if (pane == nullptr || !pane->isVisible())
        return false;
    const QWidget* list = pane->List();
    return list->rect().contains(list->mapFromGlobal(global));
}

void FrameViewHost::RefreshShortcutPane()
{
    if (CBarShortcut* pane = ShortcutPane(frame_))
        pane->SetTab(kShortcutBookmarks);
}
