/*
 * Shows a colour as a swatch on a push button; a click hands that colour to the installed chooser,
 * or else to Qt's colour dialog, and keeps the answer if there is one.
 */
#include "dialogs/ColorSwatchButton.h"

#include <QColorDialog>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <utility>

namespace {

// Shared by all the buttons; while it is empty, a click opens the dialog.
ColorSwatchButton::Chooser g_chooser;

} // namespace

QColor ColorFromRef(uint32_t color) { return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF); }

// Red takes the low byte and alpha is dropped: red 255, green 128, blue 0 gives 0x0080FF.
uint32_t ColorToRef(const QColor& color)
{
    return static_cast<uint32_t>(color.red()) | (static_cast<uint32_t>(color.green()) << 8) |
           (static_cast<uint32_t>(color.blue()) << 16);
}

ColorSwatchButton::ColorSwatchButton(QWidget* parent) : QPushButton(parent)
{
    setMinimumSize(48, 22);
    connect(this, &QPushButton::clicked, this, &ColorSwatchButton::Choose);
}

void ColorSwatchButton::SetColor(uint32_t color)
{
    color_ = color & 0xFFFFFFu;
    update();
}

void ColorSwatchButton::SetChooser(Chooser chooser) { g_chooser = std::move(chooser); }

void ColorSwatchButton::Choose()
{
    std::optional<uint32_t> chosen;
    if (g_chooser) {
        chosen = g_chooser(color_, this);
    } else {
        const QColor color = QColorDialog::getColor(ColorFromRef(color_), this);
        // A cancelled dialog returns an invalid colour, so the old one stays.
        if (color.isValid())
            chosen = ColorToRef(color);
    }
    if (chosen)
        SetColor(*chosen);
}

void ColorSwatchButton::paintEvent(QPaintEvent* event)
{
    QPushButton::paintEvent(event);
    QPainter painter(this);
    const QRect swatch = rect().adjusted(6, 5, -6, -5);
    const QColor fill = isEnabled() ? ColorFromRef(color_) : palette().color(QPalette::Disabled, QPalette::Button);
    painter.fillRect(swatch, fill);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    // drawRect's outline reaches one pixel beyond the given size, so the shrunken rectangle keeps
    // it on the fill.
    painter.drawRect(swatch.adjusted(0, 0, -1, -1));
}
