// MainFrame: the order of the input. Qt hands out the keys and clicks that
// waited while a long command ran all at once, ahead of what the windows
// posted meanwhile, and sends the keys typed right behind a box's answer to
// the box that has closed; here both come to the main window in the order
// they were typed, once the command has ended. A command that closed or
// opened a file drops them instead: they were meant for rows that are gone
// or no longer where the user saw them.
#include "shell/frame/MainFrame.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMetaObject>
#include <QPointer>

#include <utility>

void MainFrame::QueueCommand(int id)
{
    queued_commands_.push_back(id);
    QMetaObject::invokeMethod(this, [this]() { RunQueuedCommands(); }, Qt::QueuedConnection);
}

void MainFrame::RunQueuedCommands()
{
    if (running_queued_)
        return;
    running_queued_ = true;
    while (!queued_commands_.empty()) {
        const int id = queued_commands_.front();
        queued_commands_.pop_front();
        Cmd(id);
    }
    running_queued_ = false;
}

void MainFrame::DropInputTypedAhead()
{
    drop_typed_ahead_ = true;
    if (command_depth_ == 0)
        EndCommands();
}

void MainFrame::EndCommands()
{
    if (std::exchange(drop_typed_ahead_, false))
        DropWaitingInput();
    HandHeldKeys();
}

void MainFrame::DropWaitingInput()
{
    held_keys_.clear();
    if (dropping_input_)
        return;
    // The events that wait now are taken in (the input among them goes no
    // further, OrderInput); what comes once none waits is the user's next.
    // The limit only keeps a stream of input from holding the window.
    constexpr int kDrainLimitMs = 200;
    dropping_input_ = true;
    QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers, kDrainLimitMs);
    dropping_input_ = false;
    held_keys_.clear();
}

bool MainFrame::OrderInput(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    auto* widget = qobject_cast<QWidget*>(watched);
    // Input typed ahead of a close or an open goes no further, unless a box
    // or menu has the keyboard now.
    if (dropping_input_ && type != QEvent::MouseMove && type != QEvent::Wheel &&
        QApplication::activeModalWidget() == nullptr && QApplication::activePopupWidget() == nullptr) {
        event->accept();
        return true;
    }
    // A key for a box that the answer has already closed belongs to the
    // window below it: it waits for the command that asked to end.
    if ((type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride) &&
        widget != nullptr) {
        QWidget* top = widget->window();
        // A dialog that was shown and is hidden again (not one still being
        // made), while the main window is there to take the keys.
        if (top != this && qobject_cast<QDialog*>(top) != nullptr && top->isHidden() &&
            top->testAttribute(Qt::WA_WState_ExplicitShowHide) && isVisible()) {
            // Held as it is (no shortcut of the closed box runs); the
            // override comes again when the key is handed over.
            if (type != QEvent::ShortcutOverride)
                held_keys_.emplace_back(static_cast<QKeyEvent*>(event->clone()));
            event->accept();
            QMetaObject::invokeMethod(this, [this]() { HandHeldKeys(); }, Qt::QueuedConnection);
            return true;
        }
    }
    // What came before this input is done first, while no box or menu
    // takes the keyboard; otherwise it waits for the event loop's turn.
    if (QApplication::activeModalWidget() != nullptr || QApplication::activePopupWidget() != nullptr)
        return false;
    const QPointer<QObject> receiver(watched);
    if (!queued_commands_.empty())
        RunQueuedCommands();
    HandHeldKeys();
    // What ran may have removed the window the input was for.
    return receiver.isNull();
}

void MainFrame::HandHeldKeys()
{
    if (held_keys_.empty() || handing_keys_ || command_depth_ > 0 || QApplication::activeModalWidget() != nullptr ||
        QApplication::activePopupWidget() != nullptr)
        return;
    handing_keys_ = true;
    while (!held_keys_.empty()) {
        const std::unique_ptr<QKeyEvent> key = std::move(held_keys_.front());
        held_keys_.pop_front();
        // The main window's focus (the window may not be active again yet).
        QWidget* target = focusWidget() != nullptr ? focusWidget() : this;
        if (key->type() == QEvent::KeyPress) {
            QKeyEvent override(QEvent::ShortcutOverride, key->key(), key->modifiers(), key->text(),
                               key->isAutoRepeat(), key->count());
            override.ignore();
            QApplication::sendEvent(target, &override);
            if (!override.isAccepted() && TriggerShortcut(*key))
                continue;
        }
        key->setAccepted(true);
        QApplication::sendEvent(target, key.get());
    }
    handing_keys_ = false;
}

bool MainFrame::TriggerShortcut(const QKeyEvent& key)
{
    const QKeySequence pressed(key.keyCombination());
    RefreshCommands();
    QAction* found = nullptr;
    for (QAction* action : findChildren<QAction*>()) {
        // An in-place editor's own keys make the frame's shortcuts those
        // of their widgets alone (OnInplaceEdit).
        if (action->shortcutContext() == Qt::WidgetShortcut || !action->shortcuts().contains(pressed))
            continue;
        // Two actions on one key: the desktop runs neither.
        if (found != nullptr)
            return false;
        found = action;
    }
    if (found == nullptr || !found->isEnabled())
        return false;
    found->trigger();
    return true;
}
