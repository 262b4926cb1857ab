#include "shell/frame/InstalledDialogs.h"

#include "shell/frame/MainFrame.h"

#include "dialogs/DlgReminderNotify.h"
#include "dialogs/DlgTaskFilterSet.h"

#include <utility>

InstalledDialogs::InstalledDialogs(std::function<MainFrame*()> frame) : frame_(std::move(frame)) {}

MainFrame* InstalledDialogs::Frame() const { return frame_ ? frame_() : nullptr; }

QWidget* InstalledDialogs::Owner() const { return Frame(); }

// ---- the reminder window -----------------------------------------------------------------

void InstalledDialogs::ShowReminder(const ReminderItem& item, QWidget* owner)
{
    MainFrame* frame = Frame();
    CDlgReminderNotify::Open(owner != nullptr ? owner : Owner(), frame != nullptr ? frame->Document() : nullptr,
                             item);
}

bool InstalledDialogs::IsReminderOpen() { return CDlgReminderNotify::OpenWindow() != nullptr; }

// ---- the filter list -------------------------------------------------------------------

void InstalledDialogs::OpenFilterList(int index)
{
    CDlgTaskFilterSet dialog(Owner());
    dialog.SetPreselected(index);
    dialog.Run();
}
