// Two pieces of the platform's look that other painters borrow: a check box
// (the To-Do pane's check marks) and a header item background (the calendar
// header's hovered day), drawn with the application's style.
#pragma once

#include <QRect>

class QPainter;
class QWidget;

enum class HeaderItemState { Normal, Hot, Pressed };

namespace VornApp {

// A check box in `rect`: checked or not, hot while the pointer is over it.
// `widget` (may be null) gives the style and palette.
void DrawThemedCheckBox(QPainter& painter, const QRect& rect, bool hot, bool checked, const QWidget* widget);
// A header item's background in the given state.
void DrawThemedHeaderItem(QPainter& painter, const QRect& rect, HeaderItemState state, const QWidget* widget);

} // namespace VornApp
