// What the attachment list needs of the desktop and that tests answer
// instead: the open-file dialog, the context menu and the drag out of the
// list. The defaults run Qt's own dialog, menu and drag; the program
// installs nothing else, tests install a fake.
#pragma once

#include <QPoint>

#include <string>
#include <vector>

class QAction;
class QMenu;
class QMimeData;
class QWidget;

class AttachmentListHost {
public:
    virtual ~AttachmentListHost() = default;
    // The open-file dialog with multiple selection; empty when cancelled. A
    // name longer than an attachment may have (kMaxAttachmentNameBytes) is
    // refused in the dialog, with the box that names the limit.
    virtual std::vector<std::wstring> ChooseFiles(QWidget* owner);
    // Runs the menu modally at the global point; the chosen action or null.
    virtual QAction* RunMenu(QMenu& menu, const QPoint& globalPos);
    // Runs a copy-only drag of the data (the host takes it over) from the
    // widget; true when something took the drop.
    virtual bool RunDrag(QWidget* source, QMimeData* data);
};

// The installed host, or the default one.
AttachmentListHost& GetAttachmentListHost();
// Installs a host (null puts the default back); it must outlive the
// installation.
void SetAttachmentListHost(AttachmentListHost* host);
