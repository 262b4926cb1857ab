// MainFrame: the notification-area icon, its menu, hiding into it and coming
// back. The window hides only behind an icon that a real tray shows; without
// one a close-to-tray only minimises.
#include "shell/frame/MainFrame.h"

#include "shell/ProcessPriority.h"
#include "shell/frame/FrameDialogs.h"
#include "shell/frame/FrameTrace.h"

#include "document/VornDoc.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QStyle>
#include <QSystemTrayIcon>

using namespace frame;

namespace {

bool g_priorityNormalised = false;

} // namespace

void MainFrame::CreateTray()
{
    tray_menu_ = new QMenu(this);
    tray_menu_->setObjectName(QStringLiteral("TrayMenu"));
    QAction* exit = tray_menu_->addAction(QStringLiteral("Vorn.5 Professional を終了"));
    exit->setObjectName(QStringLiteral("TrayExit"));
    exit->setData(kIdAppExit);
    connect(exit, &QAction::triggered, this, [this]() { Cmd(kIdAppExit); });
}

bool MainFrame::InsertTaskTrayIcon()
{
    if (tray_icon_present_)
        return true;
    const bool available = tray_available_ ? tray_available_() : QSystemTrayIcon::isSystemTrayAvailable();
    if (!available) {
        Trace("icon=(null)");
        return false;
    }
    if (tray_icon_ == nullptr) {
        tray_icon_ = new QSystemTrayIcon(this);
        tray_icon_->setObjectName(QStringLiteral("TrayIcon"));
        QIcon icon = windowIcon();
        if (icon.isNull())
            icon = style()->standardIcon(QStyle::SP_ComputerIcon);
        tray_icon_->setIcon(icon);
        tray_icon_->setToolTip(QStringLiteral("Vorn.5 Professional"));
        tray_icon_->setContextMenu(tray_menu_);
        connect(tray_icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            // The left button brings the window back; the right one opens
            // the menu (the icon shows it itself).
            if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
                RestoreTaskTray(false);
        });
    }
    tray_icon_->show();
    tray_icon_present_ = true;
    Trace("NIM_ADD");
    return true;
}

void MainFrame::RemoveTaskTrayIcon()
{
    if (!tray_icon_present_) {
        Trace("(skip)");
        return;
    }
    tray_icon_present_ = false;
    if (tray_icon_ != nullptr)
        tray_icon_->hide();
}

void MainFrame::InsertTaskTray()
{
    // Hidden without an icon the window could not be reached again.
    if (hidden_in_tray_ || !tray_icon_present_)
        return;
    hidden_in_tray_ = true;
    hide();
}

void MainFrame::OnMinimised()
{
    if (!(resident_in_tray_ && minimise_requested_)) {
        minimise_requested_ = false;
        return;
    }
    minimise_requested_ = false;
    Trace("InsertTaskTray->");
    if (InsertTaskTrayIcon())
        InsertTaskTray();
}

void MainFrame::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) {
        // Back from another program, perhaps the one that edits an
        // attachment: its working copies are looked at soon. Qt gives the
        // focus back to the widget that had it.
        const bool active = isActiveWindow();
        Trace(active ? "WA_ACTIVE" : "WA_INACTIVE");
        if (active && doc_)
            doc_->ReqAttachmentWachdog();
        // The window manager raised the main window with its activation
        // (a click on it, a start): the floating panes stay above it.
        if (active)
            RaiseFloatingPanes();
        // An open reminder keeps the focus: coming back to the window hands
        // it over once the activation is through.
        if (active && GetFrameDialogs().IsReminderOpen())
            QMetaObject::invokeMethod(
                this,
                []() {
                    if (GetFrameDialogs().IsReminderOpen())
                        GetFrameDialogs().FocusReminder();
                },
                Qt::QueuedConnection);
        return;
    }
    if (event->type() != QEvent::WindowStateChange)
        return;
    if (isMaximized())
        Trace("SIZE_MAXIMIZED");
    else if (isMinimized()) {
        Trace("SIZE_MINIMIZED");
        // Showing minimised ends with the window shown: hide it afterwards.
        QMetaObject::invokeMethod(this, [this]() { OnMinimised(); }, Qt::QueuedConnection);
    }
}

void MainFrame::RestoreTaskTray(bool noForeground)
{
    if (!g_priorityNormalised) {
        g_priorityNormalised = true;
        SetProcessPriorityNormal(TraceLog());
    }
    if (hidden_in_tray_ || isMinimized()) {
        hidden_in_tray_ = false;
        setUpdatesEnabled(false);
        showNormal();
        show();
        setUpdatesEnabled(true);
        if (!noForeground) {
            raise();
            activateWindow();
        }
        update();
        return;
    }
    Trace("(skip)");
    raise();
    activateWindow();
}
