// The dockable pane of the main frame that hosts exactly one content widget
// (a pane dialog or the property selector): the content fills the pane, the
// pane owns it and passes the program's messages to it. Nothing of the
// keyboard needs forwarding: the main window's shortcuts work while the
// focus is inside the content, docked or floating (Qt counts a floating dock
// of a main window as part of it), and so do the menu bar's mnemonics in a
// docked pane.
#pragma once

#include "shell/AppWindow.h"

#include <QDockWidget>

class CDialogPane : public QDockWidget, public frame::AppWindow {
public:
    CDialogPane(const QString& caption, QWidget* parent = nullptr);

    // Makes a pane dialog the content and the shown dialog, shows it and
    // takes its size as the pane's minimum. `target` receives the messages
    // (usually the dialog itself); the pane owns the dialog.
    void SetDialog(QWidget* dialog, frame::AppWindow* target);
    // Makes a widget the content without showing it; a non-null content's
    // size becomes the pane's minimum.
    void SetContent(QWidget* content, frame::AppWindow* target);
    // The minimum size of the pane's content area (the frame may set its own
    // after attaching).
    void SetMinimumContentSize(QSize size);

    QWidget* Content() const { return widget(); }
    // The dialog attached by SetDialog, or null.
    QWidget* ShownDialog() const { return shown_dialog_; }

    // Passed to the content; 0 without content.
    intptr_t OnAppMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    void OnDocChange(const DocChange& change) override;

private:
    frame::AppWindow* target_ = nullptr;
    QWidget* shown_dialog_ = nullptr;
};
