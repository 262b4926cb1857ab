// MainFrame: the order of the input. Qt hands out the keys and clicks that
// waited while a long command ran all at once, ahead of what the windows
// posted meanwhile, and sends the keys typed right behind a box's answer to
// the box that has closed; here both come to the main window in the order
// they were typed, once the command has ended. A command that closed or
// opened a file drops them instead: they were meant for rows that are gone
// or no longer where the user saw them. What was typed ahead is told by the
// window system's stamps, not by when Qt hands it out: a busy or distant
// server delivers keys late, and the program runs no event loop of its own
// to wait for them.
#include "shell/frame/MainFrame.h"

#include "shell/frame/WindowSystemTime.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QInputEvent>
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
    if (std::exchange(drop_typed_ahead_, false)) {
        // What the user typed until now was meant for the rows the command
        // took away: the keys held, and what the window system stamped
        // before this time, whenever it comes.
        held_keys_.clear();
        drop_input_until_ = input_clock_ ? input_clock_() : frame::WindowSystemTimeNow();
    }
    HandHeldKeys();
}

bool MainFrame::IsTypedAhead(const QEvent& event)
{
    if (!drop_input_until_ || !event.isInputEvent())
        return false;
    const auto& input = static_cast<const QInputEvent&>(event);
    if (!frame::StampedAtOrBefore(input.timestamp(), *drop_input_until_)) {
        // Input stamped later comes after all that was typed ahead.
        if (input.timestamp() != 0)
            drop_input_until_.reset();
        return false;
    }
    // A move of the mouse or its wheel is dropped by no one; a box or a
    // menu shown meanwhile takes its keys.
    const QEvent::Type type = event.type();
    return type != QEvent::MouseMove && type != QEvent::Wheel && QApplication::activeModalWidget() == nullptr &&
           QApplication::activePopupWidget() == nullptr;
}

bool MainFrame::OrderInput(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    auto* widget = qobject_cast<QWidget*>(watched);
    // Input typed ahead of a close or an open goes no further, unless a box
    // or menu has the keyboard now.
    if (IsTypedAhead(*event)) {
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
