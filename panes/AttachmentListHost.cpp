/*
 * Runs the attachment list's file dialog, menu and drag with Qt's own classes, behind virtual
 * methods that a substitute can override. Callers reach them through GetAttachmentListHost, which
 * reads one pointer that SetAttachmentListHost writes. File names are checked before the dialog
 * may close.
 */
#include "panes/AttachmentListHost.h"

#include "shell/FileDialogFolder.h"

#include "document/AttachmentStore.h"
#include "foundation/app/UiServices.h"

#include <QDrag>
#include <QFileDialog>
#include <QMenu>
#include <QMimeData>

namespace {

AttachmentListHost* g_host = nullptr;

// The chooser of files to attach: a name longer than an attachment may have
// is refused at once, with the box that names the limit, and the chooser
// stays open for another choice.
class AttachmentChooser : public QFileDialog {
public:
    AttachmentChooser(QWidget* owner, const QString& folder) : QFileDialog(owner, QString(), folder)
    {
        setFileMode(QFileDialog::ExistingFiles);
        setAcceptMode(QFileDialog::AcceptOpen);
    }
    // Returning without the base call leaves the dialog open. The first name over the limit ends
    // the loop, so one box appears however many names are too long.
    void accept() override
    {
        for (const QString& file : selectedFiles()) {
            const std::wstring path = file.toStdWString();
            if (!IsAttachmentNameWithinLimit(path)) {
                ShowSystemMessageBox(L"", AttachmentErrorText(kAttachNameTooLong, std::wstring(), path),
                                     MsgIcon::Warning, MsgButtons::Ok);
                return;
            }
        }
        QFileDialog::accept();
    }
};

} // namespace

std::vector<std::wstring> AttachmentListHost::ChooseFiles(QWidget* owner)
{
    AttachmentChooser chooser(owner, FileDialogFolder());
    std::vector<std::wstring> paths;
    if (chooser.exec() != QDialog::Accepted)
        return paths;
    for (const QString& file : chooser.selectedFiles())
        paths.push_back(file.toStdWString());
    return paths;
}

QAction* AttachmentListHost::RunMenu(QMenu& menu, const QPoint& globalPos) { return menu.exec(globalPos); }

bool AttachmentListHost::RunDrag(QWidget* source, QMimeData* data)
{
    // QDrag owns the data after setMimeData, and Qt deletes the drag object itself, so neither is
    // deleted here.
    auto* drag = new QDrag(source);
    drag->setMimeData(data);
    return drag->exec(Qt::CopyAction, Qt::CopyAction) == Qt::CopyAction;
}

AttachmentListHost& GetAttachmentListHost()
{
    // Made on first use, so callers get a valid reference with no host installed.
    static AttachmentListHost fallback;
    return g_host != nullptr ? *g_host : fallback;
}

void SetAttachmentListHost(AttachmentListHost* host) { g_host = host; }
