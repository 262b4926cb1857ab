/*
 * Keeps the last known global pointer position by filtering the application's events rather than
 * asking the cursor each time. The first GlobalPosition call creates the filter, seeded with the
 * cursor's position; later calls return what the events have reported since.
 */
#include "view/PointerPosition.h"

#include <QApplication>
#include <QCursor>
#include <QDropEvent>
#include <QEnterEvent>
#include <QEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

namespace pointer {

namespace {

// Watches every event of the application for the pointer's position.
class Follower : public QObject {
public:
    explicit Follower(QPoint start) : position_(start) {}

    QPoint Position() const { return position_; }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            position_ = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            break;
        case QEvent::Enter:
            position_ = static_cast<QEnterEvent*>(event)->globalPosition().toPoint();
            break;
        case QEvent::Wheel:
            position_ = static_cast<QWheelEvent*>(event)->globalPosition().toPoint();
            break;
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            // Drag events carry a position relative to the widget, so it is mapped to global;
            // deliveries to objects that aren't widgets leave the position alone.
            if (auto* widget = qobject_cast<QWidget*>(watched))
                position_ = widget->mapToGlobal(static_cast<QDropEvent*>(event)->position().toPoint());
            break;
        case QEvent::Leave:
            // Leaving a window (not a widget inside one) leaves the program's
            // windows, unless another of them reports the pointer next.
            if (auto* widget = qobject_cast<QWidget*>(watched); widget != nullptr && widget->isWindow())
                position_ = OffWindows();
            break;
        default: break;
        }
        // The filter just watches: false lets the event go on to its receiver.
        return false;
    }

private:
    QPoint position_;
};

Follower* g_follower = nullptr;

} // namespace

// A point far outside ordinary screen coordinates, so that it lies in no window's rectangle.
QPoint OffWindows() { return QPoint(-1000000, -1000000); }

QPoint GlobalPosition()
{
    if (g_follower == nullptr) {
        // Without an application there is nothing to install a filter on, so the cursor is asked
        // directly.
        if (qApp == nullptr)
            return QCursor::pos();
        // Owned by the application: it goes with it.
        g_follower = new Follower(QCursor::pos());
        g_follower->setParent(qApp);
        // Clears the pointer when the application deletes the follower, so a later call doesn't
        // use a deleted object.
        QObject::connect(g_follower, &QObject::destroyed, []() { g_follower = nullptr; });
        qApp->installEventFilter(g_follower);
    }
    return g_follower->Position();
}

} // namespace pointer
