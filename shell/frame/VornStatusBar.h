// The frame's status bar: the text pane, the transfer pane (direction icon,
// text and progress bar, the online state, or the bar of long work) and the
// clock, the last two
// painted by the bar itself. TransferPaneText and TransferPaneGeometry are
// the widget-free parts of the transfer pane's drawing.
#pragma once

#include <QLabel>
#include <QRect>
#include <QStatusBar>

#include <string>

// What the transfer pane draws for a transfer text whose first character is
// the direction mark: icon 0 for "↑" (upload), 1 for any other mark
// (download), -1 for an empty text; the text without the mark (empty for a
// text of one character).
struct TransferPaneText {
    int icon = -1;
    std::wstring text;
    static TransferPaneText FromText(const std::wstring& text);
};
// The pane's text when no transfer runs: "オンライン" / "オフライン" while the
// online display is on, else empty.
std::wstring OnlineText(bool displayOn, bool online);

// Where the transfer pane's parts go in the pane rectangle `pane` (right and
// bottom inclusive, as QRect keeps them): the 16 × 16 icon at the left edge,
// vertically centred (never above the top); the text from the left edge
// (16 further with an icon) to 120 pixels from it; the bar from there to the
// right edge, shrunk by one pixel on every side.
struct TransferPaneGeometry {
    QRect icon;
    QRect text;
    QRect bar;
    static TransferPaneGeometry For(const QRect& pane, bool withIcon);
};

class TransferPane;
class ClockPane;

class VornStatusBar : public QStatusBar {
public:
    explicit VornStatusBar(QWidget* parent = nullptr);

    // Pane 0.
    void SetPaneText(const QString& text);
    QString PaneText() const;
    // Pane 1: the transfer text with its direction mark, and the bar's
    // percentage.
    void SetTransferText(const std::wstring& text);
    void SetTransferProgress(int percent);
    // Both at once; a negative percent leaves the bar at 0.
    void SetTransfer(const std::wstring& text, int percent);
    // The text the pane shows (without the mark) and its icon.
    QString TransferText() const;
    int TransferIcon() const;
    int TransferProgress() const;
    // The online state the pane shows while no transfer runs.
    void SetOnline(bool displayOn, bool online);
    QWidget* TransferWidget() const;
    // Pane 2.
    void SetClockText(const QString& text);
    QString ClockText() const;
    // Long work on the UI thread: pane 0 shows the text and the transfer
    // pane a bar at the percentage in place of what they showed, painted at
    // once (the event loop waits for the work meanwhile). EndWork paints
    // them again as they were.
    void ShowWork(const QString& text, int percent);
    void EndWork();
    bool IsShowingWork() const { return showing_work_; }
    // The bar's percentage while work is shown, else -1.
    int WorkPercent() const;

private:
    QLabel* text_;
    TransferPane* transfer_;
    ClockPane* clock_;
    bool showing_work_ = false;
    QString text_before_work_;
    QString work_text_;
};
