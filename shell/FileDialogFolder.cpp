/*
 * Chooses where a file chooser starts, falling back from the given file's folder to the documents
 * folder and then to home. The functions build on one another: a bare name is placed in the folder
 * of the current document, whose path goes through the same checks.
 */
#include "shell/FileDialogFolder.h"

#include "model/ModelHost.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString FileDialogFolder(const std::wstring& filePath)
{
    const QFileInfo file(QString::fromStdWString(filePath));
    // A relative path would resolve against the working folder.
    if (!filePath.empty() && file.isAbsolute()) {
        // The folder has to exist, but the file itself may be gone.
        const QString folder = file.absolutePath();
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    }
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

QString FileDialogFolder()
{
    ModelHost* host = GetModelHost();
    // Without a host the empty path leads to the documents or home folder.
    return FileDialogFolder(host != nullptr ? host->GetDocumentPath() : std::wstring());
}

QString FileDialogPath(const std::wstring& name)
{
    const QString text = QString::fromStdWString(name);
    if (!text.isEmpty() && QFileInfo(text).isAbsolute())
        return text;
    const QString folder = FileDialogFolder();
    return text.isEmpty() ? folder : QDir(folder).filePath(text);
}
