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

void RunUpdateCommand(MainFrame* frame)
{
    const CVornApp* app = GetVornApp();
    if (app == nullptr || !app->GetProfile().GetBool(L"System", L"InternetAccess", false)) {
        const MsgAnswer answer = ShowSystemMessageBox(
            L"ソフトウェアの更新 - Vorn.5 Professional",
            L"インターネットアクセスが【許可】に設定されていません。\n\n更新の確認のためインターネットへのアクセスが必要です。\n"
            L"一時的にインターネットへのアクセスを許可しますか？\n",
            MsgIcon::Warning, MsgButtons::YesNo);
        if (answer != MsgAnswer::Yes)
            return;
    }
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
