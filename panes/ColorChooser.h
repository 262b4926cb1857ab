// The system colour dialog as the colour buttons reach it: a host the program
// may replace (tests install one that answers at once). Without an installed
// chooser, QColorDialog runs modally.
#pragma once

#include <array>
#include <cstdint>

class QWidget;

class ColorChooser {
public:
    virtual ~ColorChooser() = default;
    // Runs the colour dialog over `parent`, starting at `color` with the 16
    // custom colours (colour references). On OK: true, the chosen colour in
    // `color` and the custom colours as the user left them. On Cancel:
    // false, both untouched.
    virtual bool ChooseColor(QWidget* parent, uint32_t& color, std::array<uint32_t, 16>& custom) = 0;
};

// The installed chooser, else the built-in one (never null).
ColorChooser& GetColorChooser();
// Installs (or with null removes) a chooser; it must outlive its
// installation.
void SetColorChooser(ColorChooser* chooser);
