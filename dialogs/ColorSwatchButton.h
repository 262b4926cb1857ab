// A push button that shows one colour as a swatch and, when clicked, lets the
// user choose another in the system colour chooser. The chooser is
// replaceable so that tests answer it.
#pragma once

#include <QPushButton>

#include <cstdint>
#include <functional>
#include <optional>

class ColorSwatchButton : public QPushButton {
public:
    // Answers the chosen colour (0x00BBGGRR) for the current one, or nothing
    // when the user cancelled.
    using Chooser = std::function<std::optional<uint32_t>(uint32_t current, QWidget* parent)>;

    explicit ColorSwatchButton(QWidget* parent = nullptr);

    uint32_t Color() const { return color_; }
    void SetColor(uint32_t color);
    // Null puts QColorDialog back.
    static void SetChooser(Chooser chooser);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Choose();

    uint32_t color_ = 0;
};

// 0x00BBGGRR and QColor.
QColor ColorFromRef(uint32_t color);
uint32_t ColorToRef(const QColor& color);
