// The content of a property pane: it holds the task property (index 0) and
// the file property (index 1), shows the one that fits the document's
// selection and passes the broadcasts to the one shown only. It owns both.
#pragma once

#include "shell/AppWindow.h"

#include <QWidget>

#include <vector>

class CProperty;
class CVornDoc;

class CPropertySelector : public QWidget, public frame::AppWindow {
public:
    // `doc` (may be null) must outlive the selector; `controlId` is the
    // frame's id for it.
    CPropertySelector(CVornDoc* doc, int controlId, QWidget* parent = nullptr);

    // Makes the dialog a child of the selector, initialises it and registers
    // it: the first one sizes the selector and is shown, the later ones are
    // hidden. The frame adds the task property first, the file property
    // second.
    void AddProperty(CProperty* dialog);
    // Shows the dialog at the index (when it is enabled) and hides the
    // others; nothing when it is shown already.
    void SelectProperty(int index);
    // Chooses the dialog for the document's selection (PropertyTabs).
    virtual void SelectForTask(uintptr_t sender);

    int Current() const { return current_; }
    int PropertyCount() const { return static_cast<int>(properties_.size()); }
    CProperty* PropertyAt(int index) const;
    int ControlId() const { return control_id_; }

    // Broadcasts (WM_APP+0 to +24) reach the current dialog only, after
    // UM_SELECTION_CHANGED has chosen it and UM_SETTINGS_CHANGED has told
    // every dialog to rebuild; 0 for every message.
    intptr_t OnAppMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    void OnDocChange(const DocChange& change) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CVornDoc* doc_;
    int control_id_;
    int current_ = -1;
    std::vector<CProperty*> properties_;
};
