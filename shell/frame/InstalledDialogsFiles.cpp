// InstalledDialogs: the file choosers of the CSV export and import and of the
// open command. Each is a QFileDialog run through frame::RunDialog, so tests
// pick the file.
#include "shell/frame/InstalledDialogs.h"

#include "shell/frame/HelpCommands.h"

#include <QFileDialog>

namespace {

std::wstring RunFileDialog(QWidget* owner, QFileDialog::AcceptMode mode, const QString& filter, const QString& suffix,
                           const std::wstring& name)
{
    QFileDialog dialog(owner, QString(), QString(), filter);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(suffix);
    // A save asks before it replaces a file (QFileDialog's own question).
    if (!name.empty())
        dialog.selectFile(QString::fromStdWString(name) + QLatin1Char('.') + suffix);
    if (frame::RunDialog(dialog) != QDialog::Accepted)
        return {};
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? std::wstring() : files.front().toStdWString();
}

} // namespace

std::wstring InstalledDialogs::ChooseCsvSavePath(const std::wstring& name)
{
    return RunFileDialog(Owner(), QFileDialog::AcceptSave, QStringLiteral("CSV Files (*.csv)"), QStringLiteral("csv"),
                         name);
}

std::wstring InstalledDialogs::ChooseCsvOpenPath()
{
    return RunFileDialog(Owner(), QFileDialog::AcceptOpen, QStringLiteral("CSV Files (*.csv)"), QStringLiteral("csv"),
                         {});
}

std::wstring InstalledDialogs::ChooseTaskFilePath()
{
    return RunFileDialog(Owner(), QFileDialog::AcceptOpen, QStringLiteral("Vorn.5 (*.xhc5 *.xhc)"),
                         QStringLiteral("xhc5"), {});
}
