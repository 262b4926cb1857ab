// A push button that shows a colour swatch and a drop-down arrow. A click
// opens the shared palette (CColorBtnDlg) under the button; a chosen colour
// becomes the button's colour, the palette is stored in the settings, and
// UM_COLOR_PICKED is posted to the nearest ancestor that takes the program's
// messages (and the picked handler, when set, runs queued as well). The
// owner then reads Color(). Nothing is written or posted when the palette
// closes without a choice.
#pragma once

#include "foundation/app/AppMessages.h"

#include <QPushButton>

#include <cstdint>
#include <functional>

class CColorBtnDlg;

// Posted to the colour button's owner after the user picked a colour
// (wParam and lParam 0).
inline constexpr uint32_t UM_COLOR_PICKED = WM_APP + 31;

class CColorBtn : public QPushButton {
public:
    explicit CColorBtn(QWidget* parent = nullptr);
    ~CColorBtn() override;

    // The colour shown and chosen (0x00BBGGRR); white until the owner sets
    // it. Setting repaints and posts nothing.
    uint32_t Color() const { return color_; }
    void SetColor(uint32_t color);

    // Runs queued after each pick, besides the posted message.
    void SetPickedHandler(std::function<void()> handler) { picked_ = std::move(handler); }

    // Opens the palette (what a click does).
    void OnClicked();
    CColorBtnDlg* Palette() const { return palette_; }

    // The shared table from and to the settings of the application object
    // (none: the defaults, nothing written). Load answers whether both
    // values existed; Store whether there was a store to write to.
    static bool LoadColorTable();
    static bool StoreColorTable();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void OnPaletteEnded(bool ok);

    uint32_t color_ = 0xFFFFFF;
    bool hot_ = false;
    CColorBtnDlg* palette_ = nullptr;
    std::function<void()> picked_;
};
