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

// The columns of the sizes, the types and the dates in the dialog's file
// model.
constexpr int kSizeColumn = 1;
constexpr int kTypeColumn = 2;
constexpr int kDateColumn = 3;
// The dialog's property that says its model is followed already.
constexpr char kFollowed[] = "vornTypeColumnFollowed";

// The room a column wants: its widest entry on show and its header's text.
int Wanted(QTreeView& tree, int column)
{
    const QAbstractItemView& view = tree;
    return std::max(view.sizeHintForColumn(column), tree.header()->sectionSizeHint(column));
}

void Fit(QTreeView& tree)
{
    QHeaderView* header = tree.header();
    if (header == nullptr || header->count() <= kDateColumn)
        return;
    // The widest type on show and the header's own text; a folder's type
    // always, so that the column does not grow while the user browses.
    const QString folder = QCoreApplication::translate("QAbstractFileIconProvider", "Folder", "All other platforms");
    const int margin = 2 * tree.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + 8;
    const int wanted[] = {Wanted(tree, kSizeColumn),
                          std::max(Wanted(tree, kTypeColumn), tree.fontMetrics().horizontalAdvance(folder) + margin),
                          Wanted(tree, kDateColumn)};
    const int columns[] = {kSizeColumn, kTypeColumn, kDateColumn};
    int more = 0;
    for (int i = 0; i < 3; ++i)
        more += std::max(0, wanted[i] - header->sectionSize(columns[i]));
    if (more <= 0)
        return;
    // The room comes from the names' column as far as it is wider than its
    // names, so that the columns after it stay in view.
    const int names = header->sectionSize(0);
    const int spare = names - Wanted(tree, 0);
    if (spare > 0)
        header->resizeSection(0, names - std::min(spare, more));
    for (int i = 0; i < 3; ++i)
        if (wanted[i] > header->sectionSize(columns[i]))
            header->resizeSection(columns[i], wanted[i]);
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
