// The ring that shows which box has the keyboard focus: an edit, a list or
// the task list attached here shows a ring of the highlight colour just
// inside its edge while it has the focus, as a one-line edit shows its
// focused frame. The ring is a widget of its own above the box (and above
// its viewport), which lets the mouse through and is hidden while the box
// does not have the focus. It lives as long as the box.
#pragma once

#include <QWidget>

class FocusRing : public QWidget {
public:
    // The ring of the box, made on the first call; null for null.
    static FocusRing* Attach(QWidget* box);
    // The box's ring, or null when none was attached.
    static FocusRing* Of(const QWidget* box);
    // Whether the ring shows now (the box has the focus).
    bool IsShown() const { return isVisible(); }

    // The ring's width in pixels.
    static constexpr int kWidth = 2;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    explicit FocusRing(QWidget* box);
    void Follow();

    QWidget* box_;
};
