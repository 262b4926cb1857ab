// A number edit with its spin buttons, whose typed text is free: the buttons
// step the number within the spin range, while what the user types is
// checked by the page when it saves (so that the page's accepted range may
// be wider than the spin's).
#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

class NumberSpinEdit : public QWidget {
public:
    NumberSpinEdit(int spinLow, int spinHigh, QWidget* parent = nullptr);

    QLineEdit* Edit() const { return edit_; }
    QString Text() const;
    void SetNumber(int value);
    // One step up (+1) or down (-1) as the buttons do: the typed number (the
    // spin's low end when it is no number) moved by one, kept in the spin
    // range.
    void Step(int delta);

private:
    QLineEdit* edit_ = nullptr;
    QToolButton* up_ = nullptr;
    QToolButton* down_ = nullptr;
    int low_;
    int high_;
};
