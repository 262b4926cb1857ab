#include "shell/frame/WindowSystemTime.h"

#include <QGuiApplication>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#ifdef VORN_HAVE_XCB
#include <xcb/xcb.h>
#endif
#ifdef VORN_HAVE_XLIB
#include <QtGui/qguiapplication_platform.h>
// Qt names its X display only when it is built for X.
#if QT_CONFIG(xcb)
#include <X11/Xlib.h>
#define VORN_QT_X_DISPLAY
#endif
#endif

namespace frame {

namespace {

#ifdef VORN_HAVE_XCB
// The name of the display Qt's windows are on: the one the program was
// given with -display, else $DISPLAY (null).
const char* QtDisplayName()
{
#ifdef VORN_QT_X_DISPLAY
    if (auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
        if (Display* display = x11->display())
            return XDisplayString(display);
#endif
    return nullptr;
}

// The program's own connection to the X server and a window no one sees,
// whose property changes tell the server's time (the time of the change).
class ServerClock {
public:
    ServerClock()
    {
        int screen_number = 0;
        connection_ = xcb_connect(QtDisplayName(), &screen_number);
        if (connection_ == nullptr || xcb_connection_has_error(connection_) != 0)
            return;
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
        for (int i = 0; i < screen_number && screens.rem > 0; ++i)
            xcb_screen_next(&screens);
        if (screens.rem == 0)
            return;
        constexpr char kName[] = "_VORN_SERVER_TIME";
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, sizeof kName - 1, kName), nullptr);
        if (atom == nullptr)
            return;
        atom_ = atom->atom;
        std::free(atom);
        window_ = xcb_generate_id(connection_);
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screens.data->root, -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        ready_ = true;
    }
    ~ServerClock()
    {
        if (connection_ != nullptr)
            xcb_disconnect(connection_);
    }
    ServerClock(const ServerClock&) = delete;
    ServerClock& operator=(const ServerClock&) = delete;

    std::optional<quint64> Now()
    {
        if (!ready_ || xcb_connection_has_error(connection_) != 0)
            return std::nullopt;
        // Appending nothing changes no value, yet the server tells of the
        // change, stamped with its time.
        xcb_change_property(connection_, XCB_PROP_MODE_APPEND, window_, atom_, XCB_ATOM_STRING, 8, 0, nullptr);
        xcb_flush(connection_);
        while (xcb_generic_event_t* event = xcb_wait_for_event(connection_)) {
            const bool found = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
                               reinterpret_cast<xcb_property_notify_event_t*>(event)->window == window_;
            const xcb_timestamp_t time =
                found ? reinterpret_cast<xcb_property_notify_event_t*>(event)->time : xcb_timestamp_t{0};
            std::free(event);
            if (found)
                return time;
        }
        return std::nullopt;
    }

private:
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t window_ = 0;
    xcb_atom_t atom_ = 0;
    bool ready_ = false;
};
#endif

} // namespace

std::optional<quint64> WindowSystemTimeNow()
{
#ifdef VORN_HAVE_XCB
    if (QGuiApplication::platformName() == QStringLiteral("xcb")) {
        static ServerClock clock;
        return clock.Now();
    }
#endif
    return std::nullopt;
}

bool StampedAtOrBefore(quint64 stamp, quint64 time)
{
    if (stamp == 0)
        return false;
    const auto ahead = static_cast<std::int32_t>(static_cast<std::uint32_t>(stamp) - static_cast<std::uint32_t>(time));
    return ahead <= 0;
}

} // namespace frame
