#include "panes/AttachmentListHost.h"

#include "shell/FileDialogFolder.h"

#include <QDrag>
#include <QFileDialog>
#include <QMenu>
#include <QMimeData>

namespace {

AttachmentListHost* g_host = nullptr;

} // namespace

std::vector<std::wstring> AttachmentListHost::ChooseFiles(QWidget* owner)
{
    std::vector<std::wstring> paths;
    for (const QString& file : QFileDialog::getOpenFileNames(owner, QString(), FileDialogFolder()))
        paths.push_back(file.toStdWString());
    return paths;
}

QAction* AttachmentListHost::RunMenu(QMenu& menu, const QPoint& globalPos) { return menu.exec(globalPos); }

bool AttachmentListHost::RunDrag(QWidget* source, QMimeData* data)
{
    auto* drag = new QDrag(source);
    drag->setMimeData(data);
    return drag->exec(Qt::CopyAction, Qt::CopyAction) == Qt::CopyAction;
}

AttachmentListHost& GetAttachmentListHost()
{
    static AttachmentListHost fallback;
    return g_host != nullptr ? *g_host : fallback;
}

void SetAttachmentListHost(AttachmentListHost* host) { g_host = host; }
