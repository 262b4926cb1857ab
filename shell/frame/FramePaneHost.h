// The main frame's side of the To-Do and shortcut panes: the saved filters
// (the To-Do pane's filter tabs) and the commands the panes give the main
// window, run by the frame's command handler now or from the event queue.
#pragma once

#include "panes/PaneHost.h"

class MainFrame;

class FramePaneHost : public PaneHost {
public:
    // The frame outlives the panes that own this host.
    explicit FramePaneHost(MainFrame& frame) : frame_(frame) {}

    const CTaskFilterSet* GetFilterSet() override;
    void SendCommand(int command) override;
    void PostCommand(int command) override;
    // The state of the frame's own action for the command, refreshed first.
    void UpdateFrameCommand(QAction& item) override;

private:
    MainFrame& frame_;
};
