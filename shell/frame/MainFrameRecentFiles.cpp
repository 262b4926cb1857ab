// MainFrame: the recent-file list of the File menu.
#include "shell/frame/MainFrame.h"

#include "shell/RecentFileList.h"

#include <QAction>
#include <QMenu>

using namespace frame;

// The list stays owned by the caller and must outlive its use here. Passing null takes the entries
// out of the menu.
void MainFrame::SetRecentFiles(RecentFileList* list)
{
    recent_files_ = list;
    UpdateRecentFileMenu();
    RefreshCommands();
}

void MainFrame::AddRecentFile(const std::wstring& path)
{
    if (!recent_files_)
        return;
    recent_files_->Add(path);
    UpdateRecentFileMenu();
}

void MainFrame::OpenRecentFile(size_t index)
{
    if (!recent_files_ || index >= recent_files_->Entries().size())
        return;
    // A copy, because opening can reorder the list and leave a reference or the index pointing at
    // another entry.
    const std::wstring path = recent_files_->Entries()[index];
    // A file that opened moves first (the document adds it); one that no
    // longer opens leaves the list.
    if (!OpenDocumentFile(path)) {
        const auto& entries = recent_files_->Entries();
        // Searched by path, since the index may no longer fit. Remove changes the entries being
        // walked, so the loop ends there.
        for (size_t i = 0; i < entries.size(); ++i) {
            if (entries[i] == path) {
                recent_files_->Remove(i);
                break;
            }
        }
    }
    UpdateRecentFileMenu();
    RefreshCommands();
}

void MainFrame::UpdateRecentFileMenu()
{
    // An entry may be the action that runs this very moment: it goes later.
    for (QAction* action : recent_actions_) {
        if (file_menu_)
            file_menu_->removeAction(action);
        // The old action lives until the event loop deletes it. It gives up its name now, or it
        // would share it with its replacement.
        action->setObjectName(QString());
        action->deleteLater();
    }
    recent_actions_.clear();
    if (!file_menu_ || !recent_files_)
        return;
    QAction* anchor = Action(kIdClearRecentFiles);
    const std::vector<std::wstring>& entries = recent_files_->Entries();
    if (entries.empty()) {
        auto* placeholder = new QAction(QString::fromWCharArray(RecentFileList::kPlaceholder), this);
        placeholder->setObjectName(QStringLiteral("cmd%1").arg(RecentFileList::kFirstCommand));
        placeholder->setEnabled(false);
        recent_actions_.append(placeholder);
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        auto* action = new QAction(QString::fromStdWString(RecentFileList::MenuText(i, entries[i])), this);
        action->setObjectName(QStringLiteral("cmd%1").arg(RecentFileList::kFirstCommand + static_cast<int>(i)));
        // The action keeps the position, not the path: entry 2 opens whatever stands third when
        // clicked. The menu must therefore be rebuilt after each change to the list.
        connect(action, &QAction::triggered, this, [this, i]() { OpenRecentFile(i); });
        recent_actions_.append(action);
    }
    file_menu_->insertActions(anchor, recent_actions_);
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    file_menu_->insertAction(anchor, separator);
    // Kept with the entries so that the next rebuild removes the separator too.
    recent_actions_.append(separator);
}
