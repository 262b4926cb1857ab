#include "shell/frame/InstalledDialogs.h"

#include "dialogs/OptionsHost.h"
#include "dialogs/VornOption.h"
#include "shell/frame/HelpCommands.h"
#include "shell/frame/MainFrame.h"

#include <utility>

InstalledDialogs::InstalledDialogs(std::function<MainFrame*()> frame) : frame_(std::move(frame)) {}

MainFrame* InstalledDialogs::Frame() const { return frame_ ? frame_() : nullptr; }

QWidget* InstalledDialogs::Owner() const { return Frame(); }

// The options dialog ----------------------------------------------------------

void InstalledDialogs::OpenOptions(int page)
{
    QtOptionsHost host;
    CVornOption dialog(host, Owner());
    dialog.SetRequestedPage(page);
    frame::RunDialog(dialog);
}
