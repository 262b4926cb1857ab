/*
 * Checks the recognition of an Alt key pressed and let go on its own, in two stages that meet in
 * the Input values. The first test gives single Qt events to InputOf and compares the input read
 * from each, if there is one. The second skips Qt events and feeds ready-made runs of inputs to
 * Take, comparing its answer after every step.
 */
#include "shell/frame/LoneAltKey.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using Input = LoneAltKey::Input;

// Returns the base class pointer so that key, mouse and plain events can share one table.
std::unique_ptr<QEvent> Key(QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    return std::make_unique<QKeyEvent>(type, key, modifiers);
}

// How events read. Qt reports the Alt key's own modifier as it goes down:
// a press of Alt made without modifiers reads as Alt held.
TEST(LoneAltKey, EventsReadAsInputs)
{
    struct Case {
        const char* what;
        std::unique_ptr<QEvent> event;
        // Empty means the event gives no input at all, unlike OtherInput, which spoils an Alt
        // being held.
        std::optional<Input> expected;
    };
    // Each row owns its event through a move-only pointer, so rows cannot be copied.
    Case cases[] = {
        {"Alt goes down (shortcut check)", Key(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::NoModifier), Input::AltDown},
        {"Alt goes down (press)", Key(QEvent::KeyPress, Qt::Key_Alt, Qt::NoModifier), Input::AltDown},
        {"Alt on the keypad's modifier", Key(QEvent::KeyPress, Qt::Key_Alt, Qt::KeypadModifier), Input::AltDown},
        {"Alt pressed with Ctrl held", Key(QEvent::KeyPress, Qt::Key_Alt, Qt::ControlModifier), std::nullopt},
        {"Alt pressed again while down", Key(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier), std::nullopt},
        {"Alt comes up", Key(QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier), Input::AltUp},
        {"a letter with Alt", Key(QEvent::ShortcutOverride, Qt::Key_F, Qt::AltModifier), Input::OtherInput},
        {"a plain key", Key(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier), Input::OtherInput},
        {"Ctrl goes down", Key(QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier), Input::OtherInput},
        {"another key comes up", Key(QEvent::KeyRelease, Qt::Key_F, Qt::AltModifier), std::nullopt},
        {"a mouse button",
         std::make_unique<QMouseEvent>(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton,
                                       Qt::LeftButton, Qt::AltModifier),
         Input::OtherInput},
        {"the mouse moves",
         std::make_unique<QMouseEvent>(QEvent::MouseMove, QPointF(1, 1), QPointF(1, 1), Qt::NoButton, Qt::NoButton,
                                       Qt::AltModifier),
         std::nullopt},
        {"the window loses the keyboard", std::make_unique<QEvent>(QEvent::WindowDeactivate), Input::Interrupted},
        {"a paint", std::make_unique<QEvent>(QEvent::UpdateRequest), std::nullopt},
    };
    // InputOf is called without a LoneAltKey object, so a row needs no key state set up by the
    // rows before it.
    for (const Case& c : cases)
        EXPECT_EQ(LoneAltKey::InputOf(*c.event), c.expected) << c.what;
}

TEST(LoneAltKey, OnlyAnAltLetGoWithNothingBetweenIsALoneAlt)
{
    struct Case {
        const char* what;
        std::vector<Input> inputs;
        // One answer per input: the vectors compare equal only if their lengths match too, so a
        // true that comes too early also fails.
        std::vector<bool> expected;
    };
    // In the last row OtherInput spoils the first Alt, so the third answer is false; the next
    // AltDown starts afresh and the fifth answer is true.
    const Case cases[] = {
        {"down and up", {Input::AltDown, Input::AltUp}, {false, true}},
        {"held (repeated downs), then up", {Input::AltDown, Input::AltDown, Input::AltDown, Input::AltUp},
         {false, false, false, true}},
        {"a key or a click between (a chord)", {Input::AltDown, Input::OtherInput, Input::AltUp},
         {false, false, false}},
        {"the window left between (Alt+Tab)", {Input::AltDown, Input::Interrupted, Input::AltUp},
         {false, false, false}},
        {"up without down", {Input::AltUp}, {false}},
        {"one lone Alt ends at its up", {Input::AltDown, Input::AltUp, Input::AltUp}, {false, true, false}},
        {"a chord, then a lone Alt", {Input::AltDown, Input::OtherInput, Input::AltUp, Input::AltDown, Input::AltUp},
         {false, false, false, false, true}},
    };
    for (const Case& c : cases) {
        // A new object for each case keeps an Alt left down in one run from reaching the next.
        LoneAltKey key;
        std::vector<bool> results;
        for (Input input : c.inputs)
            results.push_back(key.Take(input));
        EXPECT_EQ(results, c.expected) << c.what;
    }
}

} // namespace
