// A lone Alt: the Alt key pressed and let go with no other key, no mouse
// button and no change of window between. Desktop programs hand the keyboard
// to their menu bar on it; the frame watches for it while its menu bar is
// hidden, where the menu bar cannot watch for itself.
#pragma once

#include <optional>

class QEvent;

class LoneAltKey {
public:
    enum class Input {
        AltDown,     // Alt pressed with no other modifier held
        AltUp,       // Alt let go
        OtherInput,  // another key pressed, a mouse button pressed
        Interrupted, // the window lost the keyboard
    };

    // What the event means for a lone Alt; nothing for events that do not
    // matter (other keys let go, Alt pressed again with another modifier,
    // mouse moves, paints, ...). Alt is the key Qt reports as Qt::Key_Alt.
    static std::optional<Input> InputOf(const QEvent& event);

    // Takes the next input: true when it ends a lone Alt (an AltUp after an
    // AltDown with nothing else between); every other input false.
    bool Take(Input input);

private:
    bool down_ = false;
};
