#include "shell/frame/LoneAltKey.h"

#include <QEvent>
#include <QKeyEvent>

std::optional<LoneAltKey::Input> LoneAltKey::InputOf(const QEvent& event)
{
    switch (event.type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        const auto& key = static_cast<const QKeyEvent&>(event);
        if (key.key() != Qt::Key_Alt)
            return Input::OtherInput;
        // For the Alt key itself Qt reports Alt among the modifiers as it
        // goes down; Alt with Ctrl or Shift held is a chord, no lone Alt,
        // and a repeated press while Alt is down changes nothing.
        if ((key.modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier)
            return Input::AltDown;
        return std::nullopt;
    }
    case QEvent::KeyRelease:
        if (static_cast<const QKeyEvent&>(event).key() == Qt::Key_Alt)
            return Input::AltUp;
        return std::nullopt;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::Wheel: return Input::OtherInput;
    case QEvent::WindowDeactivate:
    case QEvent::ApplicationDeactivate: return Input::Interrupted;
    default: return std::nullopt;
    }
}

bool LoneAltKey::Take(Input input)
{
    const bool wasDown = down_;
    down_ = input == Input::AltDown;
    return input == Input::AltUp && wasDown;
}
