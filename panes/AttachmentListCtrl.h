// The list of the selected task's attachments on the attachment page: one
// row per attachment in the task's order (name and size in KB, no header),
// each row with the pending icon until the page hands it the file's icon.
// Files dropped on the list are attached, rows dragged out offer copies of
// the stored files, a double click opens working copies, the Delete key
// removes rows, and the context menu carries the five commands
// (AttachmentCommands). The list is enabled only while the task may take
// files. Dialogs, the menu and the drag go through AttachmentListHost.
#pragma once

#include <QTreeWidget>

#include <map>
#include <vector>

class CTask;
class CVornDoc;
class QAction;

class CAttachmentListCtrl : public QTreeWidget {
public:
    static constexpr int kControlId = 1046;
    // Column 0 is never narrower than this.
    static constexpr int kMinNameWidth = 20;

    // `doc` (may be null) must outlive the list.
    explicit CAttachmentListCtrl(CVornDoc* doc, QWidget* parent = nullptr);

    // Sets the columns up and takes drops; the list stays empty until Refill.
    void Init();
    // Refills the rows from the document's first selected task.
    void Refill();
    // The icon of a row (a null icon shows the missing icon and asks for the
    // file's download). False for a row the list does not have.
    bool SetItemIcon(const QIcon& icon, int row);
    // Selected rows in list order.
    std::vector<int> SelectedRows() const;

    // One action per command of the context menu; its enabled state is
    // brought up to date by UpdateActions.
    QAction* Action(int id) const;
    void UpdateActions();
    // Runs a command of the context menu.
    void RunCommand(int id);

    // The command handlers (also the list's events call them).
    void AddByDialog();
    void AddDropped(const std::vector<std::wstring>& paths);
    void DeleteSelected();
    void OpenSelected();
    // Drag-out: builds the copies of the selected rows and hands their URLs
    // to the host's drag. False when no copy could be made (no drag).
    bool DragSelectedOut();

    // Whether the row shows the missing icon (tests and the page).
    bool ShowsMissingIcon(int row) const;
    bool ShowsPendingIcon(int row) const;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    enum class RowIcon { Pending, Missing, File };
    CTask* Task() const;
    void FitNameColumn();
    static std::vector<std::wstring> LocalFiles(const QMimeData* data);

    CVornDoc* doc_;
    bool ready_ = false;
    bool dragging_ = false;
    std::vector<RowIcon> row_icons_;
    std::map<int, QAction*> actions_;
};
