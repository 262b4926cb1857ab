/*
 * Shows a help text near a resting cursor, driven by idle calls alone. OnIdle gives the watch the
 * cursor, whether it is over the owner, and the tick count; the watch answers none, hide or show.
 * On show the owner fills in the text, ShowAt sizes and places the window, and paintEvent draws
 * inside the rectangle ShowAt left in text_rect_.
 */
#include "view/PopupHelp.h"

#include "foundation/base/Clock.h"
#include "view/PointerPosition.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

ScreenPoint ToScreenPoint(const QPoint& p) { return {p.x(), p.y()}; }

} // namespace

CPopupHelp::CPopupHelp(QWidget* owner)
    : QWidget(owner ? owner->window() : nullptr), owner_(owner),
      cursor_([] { return pointer::GlobalPosition(); }), font_(QStringLiteral("ＭＳ Ｐゴシック"), 10)
{
    setObjectName(QStringLiteral("PopupHelp"));
    // Mouse events go through to the widget beneath, so the help does not take them from the
    // owner.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(0, 0, 200, 20);
    hide();
}

void CPopupHelp::SetHelpFont(int tenthsOfPoint, const QString& face)
{
    font_ = QFont(face);
    font_.setPointSizeF(tenthsOfPoint / 10.0);
}

void CPopupHelp::Hide()
{
    const uint32_t now = static_cast<uint32_t>(TickCountMs());
    if (watch_.Hide(now))
        hide();
}

void CPopupHelp::OnIdle()
{
    if (!owner_)
        return;
    const uint32_t now = static_cast<uint32_t>(TickCountMs());
    const QPoint cursor = cursor_();
    const bool inside = owner_->isVisible() && owner_->rect().contains(owner_->mapFromGlobal(cursor));
    switch (watch_.Step(ToScreenPoint(cursor), inside, now)) {
    case HoverWatch::Action::None:
        break;
    case HoverWatch::Action::Hide:
        hide();
        break;
    case HoverWatch::Action::Show:
        // Cleared first, so that an owner that sets no text does not bring back the last one.
        text_.clear();
        if (request_)
            request_(*this);
        ShowAt(cursor_());
        break;
    }
}

void CPopupHelp::ShowAt(const QPoint& screen)
{
    if (watch_.IsShown())
        return;
    QWidget* frame = parentWidget();
    const QPoint at = (frame ? frame->mapFromGlobal(screen) : screen) + QPoint(x_offset_, y_offset_);
    if (!text_.isEmpty()) {
        const QFontMetrics metrics(font_);
        QRect measured = metrics.boundingRect(QRect(), 0, text_);
        measured.moveTopLeft(QPoint(0, 0));
        // One pixel of border, two of margin left and right and one above
        // and below, and the text one pixel further right.
        text_rect_ = measured.translated(1 + 2 + 1, 1 + 1);
        // A text measured 50 by 12 gives text_rect_ at (4, 2) and a window of 57 by 16.
        setGeometry(QRect(at, measured.size() + QSize(2 + 4 + 1, 2 + 2)));
        raise();
        show();
    }
    // Told for an empty text too, although no window appears then.
    watch_.MarkShown(ToScreenPoint(screen));
}

void CPopupHelp::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setPen(palette().color(QPalette::ToolTipText));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.setFont(font_);
    painter.drawText(text_rect_, 0, text_);
}
