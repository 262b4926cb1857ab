/*
 * Builds the help menu's modal boxes on the stack and passes each to one shared runner, which
 * falls back to exec. Both update entry points give the dialog the same exit callback; only the
 * offer also sets a mode, a version and an address before the run.
 */
#include "shell/frame/HelpCommands.h"

#include "shell/frame/AboutDlg.h"
#include "shell/frame/MainFrame.h"

#include "dialogs/DlgUpdate.h"
#include "foundation/app/UiServices.h"
#include "foundation/app/VornApp.h"

#include <QPointer>

namespace frame {

namespace {

DialogRunner g_runner;

// Asks the frame to end the program once the dialog has closed.
std::function<void()> ExitRequest(MainFrame* frame)
{
    // The guarded pointer turns null when the frame is destroyed, so a late call does nothing.
    QPointer<MainFrame> target(frame);
    return [target]() {
        if (target)
            target->Cmd(kIdAppExit);
    };
}

} // namespace

void SetDialogRunner(DialogRunner runner) { g_runner = std::move(runner); }

int RunDialog(QDialog& dialog) { return g_runner ? g_runner(dialog) : dialog.exec(); }

void RunAboutBox(QWidget* parent)
{
    CAboutDlg box(parent);
    RunDialog(box);
}

void OpenUpdateDialog(MainFrame* frame)
{
    CDlgUpdate dialog(frame);
    dialog.SetExitRequest(ExitRequest(frame));
    RunDialog(dialog);
}

void ShowUpdateOffer(MainFrame* frame, const std::wstring& version, const std::wstring& downloadUrl)
{
    CDlgUpdate dialog(frame);
    dialog.SetMode(UpdateCheckState::Newer, version, downloadUrl);
    dialog.SetExitRequest(ExitRequest(frame));
    RunDialog(dialog);
}

} // namespace frame
