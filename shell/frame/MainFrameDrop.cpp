// MainFrame: task files dropped on the window.
#include "shell/frame/MainFrame.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

// Drag-enter and drop both filter the dragged data through DroppedFiles, so a drag without a local
// file, or one before ready_ is set, goes to the base class.
std::vector<std::wstring> MainFrame::DroppedFiles(const QMimeData* data)
{
    std::vector<std::wstring> paths;
    if (data == nullptr || !data->hasUrls())
        return paths;
    // Web links are skipped: one link and two files give two paths, in the drag's order.
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            paths.push_back(url.toLocalFile().toStdWString());
    return paths;
}

void MainFrame::OpenDroppedFiles(const std::vector<std::wstring>& paths)
{
    // An empty list must not bring the window forward.
    if (paths.empty())
        return;
    raise();
    activateWindow();
    for (const std::wstring& path : paths)
        OpenDocumentFile(path);
    // Once, after the last file, not per file.
    RefreshCommands();
}

void MainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    if (ready_ && !DroppedFiles(event->mimeData()).empty())
        event->acceptProposedAction();
    else
        QMainWindow::dragEnterEvent(event);
}

void MainFrame::dropEvent(QDropEvent* event)
{
    // Not ready counts as no files.
    const std::vector<std::wstring> paths = ready_ ? DroppedFiles(event->mimeData()) : std::vector<std::wstring>();
    if (paths.empty()) {
        QMainWindow::dropEvent(event);
        return;
    }
    event->acceptProposedAction();
    OpenDroppedFiles(paths);
}
