#include "shell/frame/InstalledDialogs.h"

#include "dialogs/DlgEula.h"
#include "dialogs/DlgExcelFile.h"
#include "dialogs/DlgNotify.h"
#include "shell/frame/HelpCommands.h"
#include "shell/frame/MainFrame.h"

#include <utility>

InstalledDialogs::InstalledDialogs(std::function<MainFrame*()> frame) : frame_(std::move(frame)) {}

MainFrame* InstalledDialogs::Frame() const { return frame_ ? frame_() : nullptr; }

QWidget* InstalledDialogs::Owner() const { return Frame(); }

void InstalledDialogs::ShowNotice(const std::wstring& name, const std::wstring& comment, const std::string& rtf)
{
    CDlgNotify dialog(Owner());
    dialog.title = name;
    dialog.plain_text = comment;
    dialog.rich_text = rtf;
    frame::RunDialog(dialog);
}

void InstalledDialogs::ShowTermsOfUse()
{
    CDlgEula dialog(Owner());
    dialog.agreement_mode = false;
    frame::RunDialog(dialog);
}

std::wstring InstalledDialogs::ChooseExcelPath(const std::wstring& name)
{
    MainFrame* frame = Frame();
    CDlgExcelFile dialog(frame != nullptr ? frame->Document() : nullptr, name, Owner());
    return frame::RunDialog(dialog) == QDialog::Accepted ? dialog.Path() : std::wstring();
}
