// MainFrame: the menu bar hidden through 表示 › メニュー バー, which the
// keyboard reaches all the same, and the context menu that offers it back.
#include "shell/frame/MainFrame.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>

void MainFrame::WatchHiddenMenuBar(QObject* watched, QEvent* event)
{
    if (menu_bar_for_use_) {
        // The bar on the screen answers the keys itself; it goes again once
        // the keyboard or the mouse has left it.
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::Hide:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonRelease:
        case QEvent::Leave:
        case QEvent::WindowDeactivate:
            if (!menu_bar_check_queued_) {
                menu_bar_check_queued_ = true;
                QMetaObject::invokeMethod(
                    this,
                    [this]() {
                        menu_bar_check_queued_ = false;
                        HideMenuBarAfterUse();
                    },
                    Qt::QueuedConnection);
            }
            break;
        default: break;
        }
        return;
    }
    if (menu_bar_ || !ready_)
        return;
    std::optional<LoneAltKey::Input> input = LoneAltKey::InputOf(*event);
    if (!input)
        return;
    // Keys and clicks count only in this window, and not while a modal
    // window or a popup takes them; elsewhere they only end an Alt. The
    // desktop's windows (QWindow) see each key before the widget it goes
    // to: only the widget's copy counts.
    if (*input != LoneAltKey::Input::Interrupted) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr)
            return;
        if (widget->window() != this || QApplication::activeModalWidget() != nullptr ||
            QApplication::activePopupWidget() != nullptr)
            input = LoneAltKey::Input::OtherInput;
    }
    if (lone_alt_.Take(*input))
        EnterMenuBarKeyboardMode();
}

void MainFrame::ShowMenuBarForUse()
{
    menu_bar_for_use_ = true;
    menuBar()->show();
    // Laid out at once, so that a menu opened next drops from its title.
    if (QLayout* frameLayout = layout())
        frameLayout->activate();
}

void MainFrame::EnterMenuBarKeyboardMode()
{
    QMenuBar* bar = menuBar();
    if (bar->actions().isEmpty())
        return;
    ShowMenuBarForUse();
    // The bar watches its window for a lone Alt while it is visible: the
    // Alt that went down and came up while it was hidden is told to it
    // again, now that it shows. (Qt reports the Alt key's own modifier as
    // it goes down, so the press carries none of its own.)
    QKeyEvent down(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::NoModifier);
    QApplication::sendEvent(this, &down);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    QApplication::sendEvent(this, &up);
    // Should the bar not have taken the keyboard, it goes again.
    QMetaObject::invokeMethod(this, [this]() { HideMenuBarAfterUse(); }, Qt::QueuedConnection);
}

bool MainFrame::MenuBarInUse() const
{
    QMenuBar* bar = menuBar();
    if (bar->hasFocus() || bar->activeAction() != nullptr)
        return true;
    // One of its menus (or their submenus) still open.
    for (QWidget* popup = QApplication::activePopupWidget(); popup != nullptr; popup = popup->parentWidget())
        if (popup == bar)
            return true;
    return false;
}

void MainFrame::HideMenuBarAfterUse()
{
    if (!menu_bar_for_use_ || menu_bar_ || MenuBarInUse())
        return;
    menu_bar_for_use_ = false;
    menuBar()->hide();
}

QMenu* MainFrame::createPopupMenu()
{
    QMenu* menu = QMainWindow::createPopupMenu();
    if (menu == nullptr)
        menu = new QMenu(this);
    if (QAction* bar = Action(frame::kIdMenuBar)) {
        // Checked as the bar stands.
        RefreshCommands();
        QAction* first = menu->actions().isEmpty() ? nullptr : menu->actions().constFirst();
        menu->insertAction(first, bar);
        if (first != nullptr)
            menu->insertSeparator(first);
    }
    return menu;
}
