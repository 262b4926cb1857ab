// CPopupHelp: the small bordered window that shows a help text beside the
// cursor once it has rested over its owner (the task list) for more than
// 400 ms, and hides at the first movement. It has no timer: the application
// calls OnIdle on every idle pass. The owner answers the question for the
// text through the text request (an empty text shows nothing).
#pragma once

#include "view/HoverWatch.h"

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>

class CPopupHelp : public QWidget {
public:
    // A hidden child of the owner's top-level window (control id 4608).
    explicit CPopupHelp(QWidget* owner);

    static constexpr int kControlId = 4608;

    // The owner's answer: it sets the text with SetHelpText before returning.
    void SetTextRequest(std::function<void(CPopupHelp&)> request) { request_ = std::move(request); }
    // Where the cursor is (screen); the position the mouse events last told
    // (pointer::GlobalPosition) unless a test sets another.
    void SetCursorSource(std::function<QPoint()> source) { cursor_ = std::move(source); }
    void SetHelpText(const QString& text) { text_ = text; }
    const QString& HelpText() const { return text_; }
    // Point size in tenths and face name.
    void SetHelpFont(int tenthsOfPoint, const QString& face);
    // Hides the help now; the cursor must rest again.
    void Hide();
    // One watch step (the application's idle pass).
    void OnIdle();

    bool IsHelpShown() const { return watch_.IsShown(); }
    const QRect& TextRect() const { return text_rect_; }
    QPoint Offset() const { return QPoint(x_offset_, y_offset_); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void ShowAt(const QPoint& screen);

    QWidget* owner_;
    std::function<void(CPopupHelp&)> request_;
    std::function<QPoint()> cursor_;
    HoverWatch watch_;
    QString text_;
    QFont font_;
    QRect text_rect_;
    int x_offset_ = 0;
    int y_offset_ = 20;
};
