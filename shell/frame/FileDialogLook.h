// FileDialogLook: Qt's own file dialogs as the program's windows show them.
// Their list of details gets size, type and date columns wide enough for
// the sizes, types and dates it lists (a folder's "フォルダ", a task file's
// type, "7 キロバイト", a date with its time), which Qt sizes for short
// English words. The frame's host installs it on the application
// for its lifetime; a native dialog of the desktop is left alone.
#pragma once

#include <QObject>

class QFileDialog;

class FileDialogLook : public QObject {
public:
    // Watches every window of the application that shows.
    FileDialogLook();
    ~FileDialogLook() override;

    // Widens the size, type and date columns of the dialog's list of
    // details to their widest entry and header (never narrows them), now
    // and whenever the dialog has read a folder.
    static void FitTypeColumn(QFileDialog& dialog);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
