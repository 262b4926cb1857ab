/*
 * Lays a transparent child widget over a box and shows it while the box has the focus. The ring
 * filters the box's events, and Follow brings position, stacking and visibility up to date after
 * each relevant one. A property on the box points back to the ring, which lets Attach find an
 * existing one instead of making a second.
 */
#include "view/FocusRing.h"

#include <QEvent>
#include <QPainter>

namespace {

const char* const kRingProperty = "vorn_focus_ring";

} // namespace

FocusRing::FocusRing(QWidget* box) : QWidget(box), box_(box)
{
    setObjectName(QStringLiteral("FocusRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    box->installEventFilter(this);
    box->setProperty(kRingProperty, QVariant::fromValue(static_cast<QObject*>(this)));
    Follow();
}

FocusRing* FocusRing::Attach(QWidget* box)
{
    if (box == nullptr)
        return nullptr;
    if (FocusRing* ring = Of(box))
        return ring;
    return new FocusRing(box);
}

FocusRing* FocusRing::Of(const QWidget* box)
{
    if (box == nullptr)
        return nullptr;
    // FocusRing has no Q_OBJECT, so the checked cast goes only as far as QWidget.
    return static_cast<FocusRing*>(qobject_cast<QWidget*>(box->property(kRingProperty).value<QObject*>()));
}

void FocusRing::Follow()
{
    const bool shown = box_->hasFocus();
    if (shown) {
        setGeometry(box_->rect());
        // Above the box's viewport and whatever it made after the ring.
        raise();
    }
    setVisible(shown);
    if (shown)
        update();
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == box_) {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::ChildAdded: Follow(); break;
        default: break;
        }
    }
    return false;
}

void FocusRing::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QPen pen(palette().color(QPalette::Active, QPalette::Highlight), kWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The pen is centred on its line, so the rectangle moves in by half the width: in a box 100
    // wide it runs from 1 to 99 and paints 0 to 2 and 98 to 100.
    painter.drawRect(QRectF(rect()).adjusted(kWidth / 2.0, kWidth / 2.0, -kWidth / 2.0, -kWidth / 2.0));
}
