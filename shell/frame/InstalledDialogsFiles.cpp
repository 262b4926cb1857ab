// InstalledDialogs: the file choosers of the frame's commands.
#include "shell/frame/InstalledDialogs.h"

#include "shell/frame/HelpCommands.h"

#include "shell/FileDialogFolder.h"

#include <QFileDialog>

namespace {

const QString kCsvFilter = QStringLiteral("CSV Files (*.csv)");

} // namespace

std::wstring InstalledDialogs::ChooseCsvSavePath(const std::wstring& name)
{
    // A dialog object instead of QFileDialog's static helpers, because RunDialog needs a QDialog
    // to run.
    QFileDialog dialog(Owner(), QString(), FileDialogFolder(), kCsvFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // A typed name without an extension gets this one: plan comes back as plan.csv, while plan.txt
    // stays as it is.
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    dialog.selectFile(QString::fromStdWString(name));
    // The list is tested before constFirst, which must not be called on an empty list; both cases
    // give the empty string that means no file.
    if (frame::RunDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst().toStdWString();
}

std::wstring InstalledDialogs::ChooseCsvOpenPath()
{
    QFileDialog dialog(Owner(), QString(), FileDialogFolder(), kCsvFilter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Limits the answer to one file that exists, so taking the first entry loses nothing.
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    if (frame::RunDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst().toStdWString();
}

std::wstring InstalledDialogs::ChooseTaskFileOpenPath()
{
    // One filter entry holds both patterns, so files of either extension are listed together.
    QFileDialog dialog(Owner(), QString(), FileDialogFolder(), QStringLiteral("Vorn.5 (*.xhc5 *.xhc)"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (frame::RunDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst().toStdWString();
}
