// The reminder window: a modeless window that shows one reminder that fell
// due (the task's name and dates), sounds the beep and asks for attention to
// the main window once a second while it is open (both through the UI
// services). Its buttons select the task (UM_OPEN_REMINDER to the main
// window), close, or give the task an actual begin, an actual end or a stop
// date of today (ReminderWindowRules.h), each closing the window.
//
// The window owns itself once shown: every way of closing deletes it. At
// most one is open at a time: OpenWindow() answers the open one, and the
// main frame opens the next only while it answers null. UI thread only.
#pragma once

#include "dialogs/ReminderWindowRules.h"
#include "document/ReminderItem.h"

#include <QDialog>
#include <QFont>

class CButtonPNG;
class CVornDoc;
class QPushButton;
class QTimer;

class CDlgReminderNotify : public QDialog {
public:
    // The window over `parent` (the main frame) for the item (copied); `doc`
    // may be null (the state buttons then change nothing).
    CDlgReminderNotify(QWidget* parent, CVornDoc* doc, const ReminderItem& item);
    ~CDlgReminderNotify() override;

    // Creates the window, makes it the open one, beeps, starts the attention
    // timer and shows it. The object deletes itself when it closes.
    static CDlgReminderNotify* Open(QWidget* parent, CVornDoc* doc, const ReminderItem& item);
    // The open reminder window, or null.
    static CDlgReminderNotify* OpenWindow();

    const ReminderItem& Item() const { return item_; }
    QPushButton* SelectButton() const { return select_; }
    QPushButton* CloseButton() const { return close_; }
    CButtonPNG* BeginButton() const { return begin_; }
    CButtonPNG* EndButton() const { return end_; }
    CButtonPNG* StopButton() const { return stop_; }
    // One step of the attention timer (tests step it without waiting).
    void OnTimer();
    bool IsFlashing() const;

    void reject() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void OnSelect();
    void OnCancel();
    void OnState(reminder::StateEdit edit);
    void StopFlashing();

    ReminderItem item_;
    CVornDoc* doc_;
    QFont font_;
    QPushButton* select_ = nullptr;
    QPushButton* close_ = nullptr;
    CButtonPNG* begin_ = nullptr;
    CButtonPNG* end_ = nullptr;
    CButtonPNG* stop_ = nullptr;
    QTimer* timer_ = nullptr;
};
