// FileDialogLook: Qt's own file dialogs as the program's windows show them.
// Their list of details gets a type column wide enough for the types it
// lists (a folder's "フォルダ", a task file's type), which Qt sizes for
// short English words. The frame's host installs it on the application
// for its lifetime; a native dialog of the desktop is left alone.
#pragma once

#include <QObject>

class QFileDialog;

class FileDialogLook : public QObject {
public:
    // Watches every window of the application that shows.
    FileDialogLook();
    ~FileDialogLook() override;

    // Widens the type column of the dialog's list of details to its
    // widest type and header (never narrows it), now and whenever the
    // dialog has read a folder.
    static void FitTypeColumn(QFileDialog& dialog);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
