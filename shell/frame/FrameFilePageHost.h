// The frame's answer to the file page: the two server dialogs come from the
// installed frame dialogs (FrameDialogs), the save is the frame's save
// command, and help pages open from the help folder. MainFrame installs it
// when it makes its panes and removes it when it goes.
#pragma once

#include "panes/FilePageHost.h"

class MainFrame;

class FrameFilePageHost : public FilePageHost {
public:
    explicit FrameFilePageHost(MainFrame& frame) : frame_(frame) {}

    bool EditServerSetting(std::wstring& descriptor, QWidget* owner) override;
    bool EditSyncSettings(CTask* task, bool& changed, QWidget* owner) override;
    void SaveCurrentFile() override;

private:
    MainFrame& frame_;
};
