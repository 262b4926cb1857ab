// The window system's time, in the terms of the stamps it puts on its input
// events (QInputEvent::timestamp): on X the server's time in milliseconds,
// which runs in 32 bits and wraps.
#pragma once

#include <QtGlobal>

#include <optional>

namespace frame {

// The time now, asked of the window system (on X one round trip on a
// connection of the program's own, so that Qt's is left alone); none where
// the window system has no clock to ask (or the X server is gone).
std::optional<quint64> WindowSystemTimeNow();

// Whether an input event stamped `stamp` came at or before `time`: the
// stamps are compared in the 32 bits the X server counts in, so that a
// time just past the wrap still comes after one just before it. An event
// without a stamp (0: one the program or Qt made) has no time and never
// comes before.
bool StampedAtOrBefore(quint64 stamp, quint64 time);

} // namespace frame
