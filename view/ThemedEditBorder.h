// The themed border of edit controls: a text editor attached here draws the
// current style's edit frame (a sunken styled panel) instead of its own
// plain border, and the style paints its disabled and read-only states.
// While it has the keyboard focus it shows its focus ring (FocusRing).
// Controls are registered from Attach until they are destroyed.
#pragma once

#include <QPointer>

class QFrame;
class QWidget;

class ThemedEditBorder {
public:
    // False for null, for a control already registered, or when no style is
    // in force; otherwise registers it, applies the border and answers true.
    static bool Attach(QWidget* control);
    // Re-decides the themed state: a control that had a border (or was
    // themed) gets the style's edit frame while a style is in force; without
    // one it keeps no border.
    static void Apply(QWidget* control);
    static bool IsAttached(const QWidget* control);
    static bool IsThemed(const QWidget* control);
    static size_t AttachedCount();
    // Whether a style is in force (the stand-in for the theme library).
    static bool LoadUxTheme();
};
