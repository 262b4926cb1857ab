// The frame's status bar: the text pane, the transfer pane (direction icon,
// text and progress) and the clock. TransferPaneText is the widget-free
// split of the transfer text the pane shows.
#pragma once

#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>

#include <string>

// What the transfer pane draws for a transfer text whose first character is
// the direction mark: icon 0 for "↑" (upload), 1 for "↓" (download), -1
// otherwise; the text without the mark (empty for a text of one character).
struct TransferPaneText {
    int icon = -1;
    std::wstring text;
    static TransferPaneText FromText(const std::wstring& text);
};
// The pane's text when no transfer runs: "オンライン" / "オフライン" while the
// online display is on, else empty.
std::wstring OnlineText(bool displayOn, bool online);

class VornStatusBar : public QStatusBar {
public:
    explicit VornStatusBar(QWidget* parent = nullptr);

    // Pane 0.
    void SetPaneText(const QString& text);
    QString PaneText() const;
    // Pane 1: the transfer text (with its direction mark) and percentage
    // (-1 hides the bar).
    void SetTransfer(const std::wstring& text, int percent);
    QString TransferText() const { return transfer_text_->text(); }
    int TransferIcon() const { return transfer_icon_; }
    // Pane 2.
    void SetClockText(const QString& text);
    QString ClockText() const { return clock_->text(); }

private:
    QLabel* text_;
    QLabel* icon_;
    QLabel* transfer_text_;
    QProgressBar* progress_;
    QLabel* clock_;
    int transfer_icon_ = -1;
};
