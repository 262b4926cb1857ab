// Where a pane of the main frame opens when it floats: the rectangle of its
// whole window (frame included) in screen coordinates. Widget-free; the
// frame applies it to the pane.
#pragma once

#include <QRect>
#include <QSize>

// `frame` is the window as it floated (the size it had docked, where it
// stood). A pane that has just come off the dock (`fromDock`) takes at most
// half the available area's height, however tall its dock column was; one
// floated by a restored layout keeps the size the user gave it. Either is
// never smaller than `minimum` nor larger than the area (the area wins), and
// is moved by the least distance that puts it whole inside `available`. An
// empty `frame` or `available` gives `frame` unchanged.
QRect FloatingPaneRect(const QRect& frame, const QSize& minimum, const QRect& available, bool fromDock);
