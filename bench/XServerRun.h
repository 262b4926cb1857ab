// The real program on an X server, as a user runs it: an Xvfb started for
// the run (on the display VORN_BENCH_DISPLAY names, ":71", or on a free one
// it picks itself; a server already answering on that display is used as it
// is), the program started on it with settings folders of its own, the
// user's keys and clicks sent through the server (the XTEST extension, as
// xdotool sends them) and the screen's changes watched through the DAMAGE
// extension on the root window. A time is taken from just before the input
// leaves for the server to the moment the server reports the last change of
// the screen before it stays still (the window has painted); a caret's blink
// (a change at most 2 pixels wide) does not count as a change.
//
// VORN_BENCH_SHOW_CHANGES=1 writes every change (its moment and rectangle)
// to stderr.
//
// libXtst and libXdamage are loaded at run time: building needs only Xlib's
// headers, and a machine without them skips the X benchmarks with a reason.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include "tests/support/XvfbSupport.h"

#include <cerrno>
#include <cstdint>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace xbench {

inline double MonotonicMs()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// An X server for the run: Xvfb when none answers on the display asked for.
class XServer {
public:
    XServer() = default;
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    ~XServer() { Stop(); }

    // True once a server answers; Why() says why not.
    bool Start()
    {
        if (!name_.empty())
            return true;
        const char* asked = ::getenv("VORN_BENCH_DISPLAY");
        const std::string display = asked && *asked ? asked : "";
        if (!display.empty()) {
            // The connection stays open while the run uses the server: a
            // server started without -noreset resets when its last client
            // leaves, and refuses the next one meanwhile.
            if (Display* open = XOpenDisplay(display.c_str())) {
                held_ = open;
                name_ = display;
                return true;
            }
        }
        name_ = testsupport::StartXvfb("1600x1200x24", pid_, display);
        if (name_.empty()) {
            why_ = "Xvfb did not start (is the Debian package xvfb installed?)";
            return false;
        }
        return true;
    }

    void Stop()
    {
        if (held_ != nullptr)
            XCloseDisplay(held_);
        held_ = nullptr;
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
        pid_ = -1;
    }

    const std::string& Name() const { return name_; }
    const std::string& Why() const { return why_; }

private:
    pid_t pid_ = -1;
    ::Display* held_ = nullptr;
    std::string name_;
    std::string why_;
};

// One connection to the server: input through XTEST, the screen's changes
// through DAMAGE.
class XSession {
public:
    XSession() = default;
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;
    ~XSession()
    {
        if (display_ != nullptr) {
            if (damage_ != 0 && damage_destroy_ != nullptr)
                damage_destroy_(display_, damage_);
            XCloseDisplay(display_);
        }
    }

    // Connects and starts watching the screen; Why() says why not.
    bool Open(const std::string& name)
    {
        void* xtst = ::dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
        void* xdamage = ::dlopen("libXdamage.so.1", RTLD_NOW | RTLD_LOCAL);
        if (xtst == nullptr || xdamage == nullptr) {
            why_ = "libXtst.so.6 or libXdamage.so.1 is missing";
            return false;
        }
        fake_key_ = reinterpret_cast<FakeKey>(::dlsym(xtst, "XTestFakeKeyEvent"));
        fake_button_ = reinterpret_cast<FakeButton>(::dlsym(xtst, "XTestFakeButtonEvent"));
        fake_motion_ = reinterpret_cast<FakeMotion>(::dlsym(xtst, "XTestFakeMotionEvent"));
        auto damageQuery = reinterpret_cast<DamageQuery>(::dlsym(xdamage, "XDamageQueryExtension"));
        auto damageCreate = reinterpret_cast<DamageCreate>(::dlsym(xdamage, "XDamageCreate"));
        damage_destroy_ = reinterpret_cast<DamageDestroy>(::dlsym(xdamage, "XDamageDestroy"));
        if (!fake_key_ || !fake_button_ || !fake_motion_ || !damageQuery || !damageCreate || !damage_destroy_) {
            why_ = "XTEST or DAMAGE functions are missing";
            return false;
        }
        display_ = XOpenDisplay(name.c_str());
        if (display_ == nullptr) {
            why_ = "no connection to " + name;
            return false;
        }
        int errorBase = 0;
        if (!damageQuery(display_, &damage_event_, &errorBase)) {
            why_ = "the server has no DAMAGE extension";
            return false;
        }
        // Raw rectangles: every drawing is reported, none needs to be
        // acknowledged.
        damage_ = damageCreate(display_, DefaultRootWindow(display_), 0);
        XSync(display_, False);
        return true;
    }

    const std::string& Why() const { return why_; }
    ::Display* Raw() const { return display_; }

    // ---- input ----

    // Presses and releases a key (with Control, Shift or both held when
    // asked); returns the moment the input left for the server.
    double Key(KeySym sym, KeySym modifier = NoSymbol, KeySym second = NoSymbol)
    {
        const KeyCode code = XKeysymToKeycode(display_, sym);
        const KeyCode held = modifier != NoSymbol ? XKeysymToKeycode(display_, modifier) : 0;
        const KeyCode held2 = second != NoSymbol ? XKeysymToKeycode(display_, second) : 0;
        const double at = MonotonicMs();
        if (held != 0)
            fake_key_(display_, held, True, 0);
        if (held2 != 0)
            fake_key_(display_, held2, True, 0);
        fake_key_(display_, code, True, 0);
        fake_key_(display_, code, False, 0);
        if (held2 != 0)
            fake_key_(display_, held2, False, 0);
        if (held != 0)
            fake_key_(display_, held, False, 0);
        XFlush(display_);
        return at;
    }

    // Moves the pointer there first and lets the window show the pointer
    // over it (untimed, as a user's hand comes to rest), then presses and
    // releases the left button.
    double Click(int x, int y)
    {
        fake_motion_(display_, -1, x, y, 0);
        XSync(display_, False);
        WaitStill(60, 1000);
        const double at = MonotonicMs();
        fake_button_(display_, 1, True, 0);
        fake_button_(display_, 1, False, 0);
        XFlush(display_);
        return at;
    }

    void MovePointer(int x, int y)
    {
        fake_motion_(display_, -1, x, y, 0);
        XSync(display_, False);
    }

    // ---- the screen ----

    struct Change {
        double first = -1; // the first change after `since`, -1 for none
        double last = -1;  // the last change before the screen stayed still
        int changes = 0;
    };

    // Forgets the changes reported so far.
    void Forget()
    {
        XSync(display_, False);
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
        }
    }

    // Waits until the screen has changed and then stayed still for `quietMs`
    // (or, when nothing changes, until `timeoutMs` has passed).
    Change WaitStill(int quietMs, int timeoutMs)
    {
        Change change;
        const double start = MonotonicMs();
        for (;;) {
            while (XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
                if (event.type != damage_event_)
                    continue;
                const auto* notify = reinterpret_cast<const DamageNotify*>(&event);
                if (notify->area.width <= 2)
                    continue; // a caret's blink
                const double now = MonotonicMs();
                if (show_changes_)
                    std::fprintf(stderr, "change %.1f ms: %dx%d+%d+%d\n", now - start, notify->area.width,
                                 notify->area.height, notify->area.x, notify->area.y);
                if (change.first < 0)
                    change.first = now;
                change.last = now;
                ++change.changes;
            }
            const double now = MonotonicMs();
            double wait = change.last >= 0 ? change.last + quietMs - now : start + timeoutMs - now;
            if (change.last >= 0 && now - start > timeoutMs * 4.0)
                wait = 0; // never still: give up
            if (wait <= 0)
                return change;
            pollfd fd{ConnectionNumber(display_), POLLIN, 0};
            ::poll(&fd, 1, static_cast<int>(wait) + 1);
        }
    }

    // ---- windows ----

    struct TopWindow {
        Window id;
        int width;
        int height;
        bool splash; // a splash screen (_NET_WM_WINDOW_TYPE_SPLASH)
    };

    // The mapped top-level windows of the process.
    std::vector<TopWindow> WindowsOf(pid_t pid)
    {
        std::vector<TopWindow> found;
        const Atom pidAtom = XInternAtom(display_, "_NET_WM_PID", False);
        const Atom typeAtom = XInternAtom(display_, "_NET_WM_WINDOW_TYPE", False);
        const Atom splashAtom = XInternAtom(display_, "_NET_WM_WINDOW_TYPE_SPLASH", False);
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count))
            return found;
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(display_, children[i], &attributes) || attributes.map_state != IsViewable)
                continue;
            if (Property(children[i], pidAtom, XA_CARDINAL) != static_cast<unsigned long>(pid))
                continue;
            found.push_back({children[i], attributes.width, attributes.height,
                             Property(children[i], typeAtom, XA_ATOM) == splashAtom});
        }
        if (children != nullptr)
            XFree(children);
        return found;
    }

    // The process's main window (a window at least 1000 pixels wide) once
    // it is mapped and no splash screen of the process is; 0 before.
    Window MainWindowOf(pid_t pid)
    {
        Window main = 0;
        for (const TopWindow& window : WindowsOf(pid)) {
            if (window.splash)
                return 0;
            if (window.width >= 1000)
                main = window.id;
        }
        return main;
    }

    // Waits until the process's main window is there (MainWindowOf) and the
    // screen has then stayed still for `stillMs`; the changes seen meanwhile,
    // none when the window did not come within `timeoutMs`.
    Change WaitForMainWindow(pid_t pid, int stillMs, int timeoutMs)
    {
        Change all;
        auto merge = [&all](const Change& change) {
            if (change.first < 0)
                return;
            if (all.first < 0)
                all.first = change.first;
            all.last = change.last;
            all.changes += change.changes;
        };
        const double until = MonotonicMs() + timeoutMs;
        while (MonotonicMs() < until) {
            merge(WaitStill(stillMs, stillMs));
            if (MainWindowOf(pid) != 0) {
                merge(WaitStill(stillMs, stillMs));
                return all;
            }
        }
        return {};
    }

    // Gives the window the keyboard, as a window manager does with a new
    // window (without one the keys go to the window under the pointer).
    void Focus(Window window)
    {
        XSetInputFocus(display_, window, RevertToParent, CurrentTime);
        XSync(display_, False);
    }

    // The window's place on the screen and its size.
    bool Place(Window window, int& x, int& y, int& width, int& height)
    {
        XWindowAttributes attributes;
        Window child = 0;
        if (!XGetWindowAttributes(display_, window, &attributes) ||
            !XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child))
            return false;
        width = attributes.width;
        height = attributes.height;
        return true;
    }

    // The window's title (_NET_WM_NAME, UTF-8); empty when it has none.
    std::string Title(Window window)
    {
        Atom actual = 0;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        std::string title;
        if (XGetWindowProperty(display_, window, XInternAtom(display_, "_NET_WM_NAME", False), 0, 1024, False,
                               XInternAtom(display_, "UTF8_STRING", False), &actual, &format, &items, &after,
                               &data) == Success &&
            data != nullptr) {
            if (format == 8)
                title.assign(reinterpret_cast<const char*>(data), items);
            XFree(data);
        }
        return title;
    }

    // The screen's pixels in a rectangle, row after row, as 0xRRGGBB; empty
    // when the rectangle cannot be read.
    std::vector<uint32_t> Capture(int x, int y, int width, int height)
    {
        std::vector<uint32_t> pixels;
        XImage* image = XGetImage(display_, DefaultRootWindow(display_), x, y, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), AllPlanes, ZPixmap);
        if (image == nullptr)
            return pixels;
        pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
                pixels[static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(column)] =
                    static_cast<uint32_t>(XGetPixel(image, column, row) & 0xffffff);
        XDestroyImage(image);
        return pixels;
    }

    // The size of the screen.
    int ScreenWidth() const { return DisplayWidth(display_, DefaultScreen(display_)); }
    int ScreenHeight() const { return DisplayHeight(display_, DefaultScreen(display_)); }

    // The screen's pixel at a point, as 0xRRGGBB.
    unsigned long Pixel(int x, int y)
    {
        XImage* image = XGetImage(display_, DefaultRootWindow(display_), x, y, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr)
            return 0;
        const unsigned long pixel = XGetPixel(image, 0, 0) & 0xffffff;
        XDestroyImage(image);
        return pixel;
    }

private:
    // The first item of a 32-bit property, 0 when it is missing.
    unsigned long Property(Window window, Atom name, Atom type)
    {
        Atom actual = 0;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        unsigned long value = 0;
        if (XGetWindowProperty(display_, window, name, 0, 1, False, type, &actual, &format, &items, &after, &data) ==
                Success &&
            data != nullptr) {
            if (items >= 1 && format == 32)
                value = *reinterpret_cast<unsigned long*>(data);
            XFree(data);
        }
        return value;
    }

    // The DAMAGE extension's notice, as libXdamage lays it out.
    struct DamageNotify {
        int type;
        unsigned long serial;
        Bool send_event;
        ::Display* display;
        Drawable drawable;
        XID damage;
        int level;
        Bool more;
        Time timestamp;
        XRectangle area;
        XRectangle geometry;
    };
    using FakeKey = int (*)(::Display*, unsigned, Bool, unsigned long);
    using FakeButton = int (*)(::Display*, unsigned, Bool, unsigned long);
    using FakeMotion = int (*)(::Display*, int, int, int, unsigned long);
    using DamageQuery = Bool (*)(::Display*, int*, int*);
    using DamageCreate = XID (*)(::Display*, Drawable, int);
    using DamageDestroy = void (*)(::Display*, XID);

    ::Display* display_ = nullptr;
    XID damage_ = 0;
    int damage_event_ = -1;
    FakeKey fake_key_ = nullptr;
    FakeButton fake_button_ = nullptr;
    FakeMotion fake_motion_ = nullptr;
    DamageDestroy damage_destroy_ = nullptr;
    bool show_changes_ = ::getenv("VORN_BENCH_SHOW_CHANGES") != nullptr;
    std::string why_;
};

} // namespace xbench
