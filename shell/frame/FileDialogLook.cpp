#include "shell/frame/FileDialogLook.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QStyle>
#include <QTreeView>

#include <algorithm>

namespace {

// The column of the types in the dialog's file model.
constexpr int kTypeColumn = 2;
// The dialog's property that says its model is followed already.
constexpr char kFollowed[] = "vornTypeColumnFollowed";

void Fit(QTreeView& tree)
{
    QHeaderView* header = tree.header();
    if (header == nullptr || header->count() <= kTypeColumn)
        return;
    // The widest type on show and the header's own text; a folder's type
    // always, so that the column does not grow while the user browses.
    const QString folder = QCoreApplication::translate("QAbstractFileIconProvider", "Folder", "All other platforms");
    const int margin = 2 * tree.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + 8;
    const QAbstractItemView& view = tree;
    const int wanted = std::max({view.sizeHintForColumn(kTypeColumn), header->sectionSizeHint(kTypeColumn),
                                 tree.fontMetrics().horizontalAdvance(folder) + margin});
    const int more = wanted - header->sectionSize(kTypeColumn);
    if (more <= 0)
        return;
    // The room comes from the names' column as far as it is wider than its
    // names, so that the columns after it stay in view.
    const int names = header->sectionSize(0);
    const int spare = names - std::max(view.sizeHintForColumn(0), header->sectionSizeHint(0));
    if (spare > 0)
        header->resizeSection(0, names - std::min(spare, more));
    header->resizeSection(kTypeColumn, wanted);
}

} // namespace

FileDialogLook::FileDialogLook()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

FileDialogLook::~FileDialogLook()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

void FileDialogLook::FitTypeColumn(QFileDialog& dialog)
{
    auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (tree == nullptr)
        return;
    Fit(*tree);
    if (dialog.property(kFollowed).toBool())
        return;
    dialog.setProperty(kFollowed, true);
    // The folder's entries come in after the dialog shows.
    if (auto* model = qobject_cast<QFileSystemModel*>(tree->model()))
        QObject::connect(model, &QFileSystemModel::directoryLoaded, tree, [tree]() { Fit(*tree); });
}

bool FileDialogLook::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show)
        if (auto* dialog = qobject_cast<QFileDialog*>(watched))
            FitTypeColumn(*dialog);
    return false;
}
