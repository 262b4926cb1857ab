// The user interface when nobody is there to answer (the session ends): a
// message box is not shown; its caption and text go to stderr and the trace
// log, and it gets the answer that leaves things as they are: Cancel where
// the box offers it, else No, else Abort, else OK. The error report goes
// to the log too. The main window and the clipboard are asked of the
// services installed before (`previous`, may be null).
#pragma once

#include "foundation/app/UiServices.h"

class UnattendedUiServices : public UiServices {
public:
    explicit UnattendedUiServices(UiServices* previous = nullptr) : previous_(previous) {}
    void SetPrevious(UiServices* previous) { previous_ = previous; }

    // The answer a box with these buttons gets.
    static MsgAnswer AnswerFor(MsgButtons buttons);

    bool HasMainWindow() override;
    MsgAnswer MessageBox(const std::wstring& caption, const std::wstring& text, MsgIcon icon, MsgButtons buttons,
                         MsgDefault focus) override;
    void ShowErrorReport(const std::wstring& title, const std::wstring& message, const std::wstring& report) override;
    void Beep() override {}
    bool SetClipboardText(const std::wstring& text) override;

private:
    UiServices* previous_;
};
