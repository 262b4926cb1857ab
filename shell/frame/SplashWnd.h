// The start-up window: a borderless 480 x 200 picture with the product name,
// version and build number, a small spinning icon and, while the start-up
// synchronisation runs, the note that a click cancels it. It lives on the
// UI thread: its own 10 ms timer animates it while the event loop runs, and
// the long start-up loops pump it (Pump), so that its input is read and the
// icon moves while the UI thread waits for a transfer.
//
// A click or a key on it sets the application's splash-cancelled flag
// (which cancels the start-up synchronisation's jobs) and ends it. The
// process-wide run flag keeps it up: whoever clears it (Hide, the frame's
// idle pass once the program is ready, the user's click) ends it.
#pragma once

#include <QFont>
#include <QPixmap>
#include <QPointF>
#include <QWidget>

#include <array>
#include <functional>
#include <string>
#include <vector>

class QTimer;

class CSplashWnd : public QWidget {
public:
    ~CSplashWnd() override;

    // ---- the process-wide splash ------------------------------------------------
    static void SetRunFlag(bool on);
    static bool IsRunFlagSet();
    // Shows the splash centred over the frame (the primary screen's work area
    // when there is no frame or it is minimised or hidden). Nothing when the
    // run flag is clear or a splash is up. Clears the cancel flag.
    static void Show(QWidget* frame);
    // Clears the run flag and closes the splash at once. Nothing without one.
    static void Hide();
    // Takes the splash's waiting input and moves its animation (at most once
    // per 10 ms). Input meant for other windows is dropped meanwhile, so a
    // long wait never runs their commands. Nothing without a splash.
    static void Pump();
    // The splash while it is up, else null.
    static CSplashWnd* Instance();
    // Tells whether the document's start-up synchronisation runs (null:
    // never).
    static void SetSyncSource(std::function<bool()> source);

    // The lines: the product name (with " (Portable)"), the version, the
    // build number and two empty lines.
    static std::vector<std::wstring> SplashLines(bool portable);
    // The spinning part's upper-left, upper-right and lower-left corners in
    // the 32 x 32 square for an angle in degrees (radians as angle x 3.14 /
    // 180, single precision).
    static std::array<QPointF, 3> SpinCorners(int angleDegrees);

    // ---- one splash ---------------------------------------------------------------
    // One animation step (the timer's and the pump's).
    void Step();
    int AnimationAngle() const;
    bool IsSyncTextDrawn() const { return sync_text_drawn_; }
    const std::vector<std::wstring>& Lines() const { return lines_; }
    int LineHeight() const { return line_height_; }
    const QFont& LineFont() const { return line_font_; }
    // The picture the window shows.
    const QPixmap& Picture() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    CSplashWnd();
    void PaintBackground();
    void DrawSyncText();
    void Cancel();

    QFont line_font_;
    QFont wide_font_;
    QFont message_font_;
    std::vector<std::wstring> lines_;
    QImage spin_part_;
    QImage fixed_part_;
    QTimer* timer_ = nullptr;
    int line_height_ = 0;
    bool icons_loaded_ = false;
    bool sync_text_drawn_ = false;
};
