// The base of every page of the task and file property dialogs: a child
// widget that turns the program's broadcasts into virtual calls, knows
// whether its tab is the current one, defers the reload of a hidden page
// until its tab is next selected or left, and answers the focus questions of
// its property dialog. Pages live on the UI thread and read their task from
// the document's selection.
#pragma once

#include "shell/AppWindow.h"

#include <QWidget>

#include <cstdint>

class CTask;
class CVornDoc;

class CPropPage : public QWidget, public frame::AppWindow {
public:
    // `doc` (may be null: no document) must outlive the page. The template
    // size is the page's size before any host lays it out; a scroll host
    // scrolls a page taller than its own height.
    CPropPage(int dialogId, QSize templateSize, CVornDoc* doc, QWidget* parent = nullptr);

    int DialogId() const { return dialog_id_; }
    QSize TemplateSize() const { return template_size_; }
    bool IsPageVisible() const { return visible_; }
    bool IsStale() const { return stale_; }
    CVornDoc* Document() const { return doc_; }

    // The message handling of every page (see the file comment): the
    // broadcasts become the virtual calls below and answer 0; the other
    // broadcasts (WM_APP+0 to +24) are taken and answer 0; UM_PAGE_SHOWN
    // sets the visibility and reloads a stale page; UM_PAGE_FOCUS takes the
    // focus; UM_PAGE_HAS_FOCUS answers 1 when the focus is on the page or
    // inside it. Every other message answers 0 without effect.
    intptr_t OnAppMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    void OnDocChange(const DocChange& change) override;

    // Reloads at once when visible; otherwise only marks the page stale.
    void RefreshOrMarkStale();

    // Gives the keyboard focus to the page's first control that takes it by
    // tab, else to the page itself.
    void TakeFocus();

    // The sender the page names when it announces its own changes (the
    // DocChange's sender; as a number, the wParam of its selection notices).
    const void* SenderAddress() const { return static_cast<const void*>(this); }
    uintptr_t SenderId() const { return reinterpret_cast<uintptr_t>(SenderAddress()); }

    // The document's first selected task; null without a document or a
    // selection.
    CTask* SelectedTask() const;
    // The task an editing page works on: the selected task when exactly one
    // is selected, else null (several tasks count as none).
    CTask* EditedTask() const;

    // The edit protocol of one user action on one control. BeginTaskEdit
    // notes the edited task before its first field changes and returns it;
    // null (nothing noted) when not exactly one task is selected.
    // FinishTaskEdit commits the change as one undo step, reloads the page,
    // queues the task for the views and announces the change with the page
    // as sender and the hint (-1: all tasks; 1: only a comment).
    CTask* BeginTaskEdit();
    void FinishTaskEdit(CTask* task, intptr_t hint = -1);

protected:
    virtual void OnModifiedTask(const void* sender) = 0;
    virtual void OnSelchangeTask(uintptr_t sender) = 0;
    virtual void OnCursorMoved(uintptr_t sender) { (void)sender; }
    virtual void OnSettingsChanged() {}
    virtual void OnDocumentSaved() {}
    // Reloads every control from the task (or file) the page shows.
    virtual void UpdatePage() {}

private:
    int dialog_id_;
    QSize template_size_;
    CVornDoc* doc_;
    bool visible_ = false;
    bool stale_ = false;
};
