// The program's own dialogs behind the frame's dialog interface: each method
// opens the dialog of the dialogs' library over the main frame. The shell
// host installs one instance for the program's lifetime; tests install
// recording doubles of FrameDialogs instead.
#pragma once

#include "shell/frame/FrameDialogs.h"

#include <functional>

class InstalledDialogs : public FrameDialogs {
public:
    // `frame` answers the main frame (null before it exists and after it is
    // gone); the dialogs open over it.
    explicit InstalledDialogs(std::function<MainFrame*()> frame);

    // The notice window, the spreadsheet export's file dialog and the terms
    // of use.
    void ShowNotice(const std::wstring& name, const std::wstring& comment, const std::string& rtf) override;
    void ShowTermsOfUse() override;
    std::wstring ChooseExcelPath(const std::wstring& name) override;

private:
    MainFrame* Frame() const;
    // Parent of the dialogs: the main frame, or null before it exists.
    QWidget* Owner() const;

    std::function<MainFrame*()> frame_;
};
