// The colour button's palette: a captionless popup under its button with the
// 20 colours of the shared colour table (controls 5101 to 5120, four columns
// by five rows) and the button "その他..." (5121) that opens the system
// colour dialog. It does not block: Open shows it and the owning button hears
// the end through its callback.
//
// While it is open the automatic save is held off; the hold ends however the
// palette closes (a colour chosen, Escape, a click outside, the window
// closing or being destroyed).
#pragma once

#include "panes/AutoSaveHold.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class QPushButton;

class CColorBtnDlg : public QWidget {
public:
    static constexpr int kFirstColorId = 5101;
    static constexpr int kOtherId = 5121;

    // `ended` is called once per opening: true with the chosen index and
    // colour, false when the palette closed without a choice.
    using EndHandler = std::function<void(bool ok)>;

    CColorBtnDlg(QWidget* owner, EndHandler ended);
    ~CColorBtnDlg() override;

    // Shows the palette with its top-left corner at `topLeft` (screen
    // coordinates) for a button of colour `color`.
    void Open(QPoint topLeft, uint32_t color);

    // The palette button of entry i (0..19), and "その他...".
    QPushButton* ColorButton(int index) const { return buttons_.at(static_cast<size_t>(index)); }
    QPushButton* OtherButton() const { return other_; }
    bool IsOpen() const { return open_; }

    int chosen_index = -1;
    uint32_t color = 0xFFFFFF;

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void OnColor(int index);
    void OnOther();
    void End(bool ok);

    EndHandler ended_;
    std::array<QPushButton*, 20> buttons_{};
    QPushButton* other_ = nullptr;
    std::unique_ptr<AutoSaveHold> hold_;
    bool open_ = false;
    bool in_dialog_ = false; // the system colour dialog runs
};
