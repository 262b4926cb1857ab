// A desktop for the stories that need a real X server and a window manager
// (the frame tests run offscreen, where no window manager stacks windows):
// an Xvfb of its own on a free display, the openbox window manager on it,
// programs started there, the user's keys and clicks sent through xdotool,
// and what the window manager says of the windows read through Xlib (the
// stacking order of _NET_CLIENT_LIST_STACKING, the active window, names).
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// Xlib's macros that Qt and the test code spell as names of their own.
#undef Bool
#undef Status
#undef None
#undef KeyPress
#undef KeyRelease
#undef FocusIn
#undef FocusOut
#undef Expose
#undef CursorShape
#undef Unsorted

#include "tests/support/XvfbSupport.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace wmtest {

// Starts `program` with the arguments, this process's environment with
// `env` put over it, and its standard output and error written to `log`
// (when given). The process id, or -1.
inline pid_t Spawn(const std::string& program, const std::vector<std::string>& arguments,
                   const std::map<std::string, std::string>& env, const std::string& log = "")
{
    std::vector<std::string> args{program};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> entries;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (env.count(entry.substr(0, entry.find('='))) == 0)
            entries.push_back(entry);
    }
    for (const auto& [key, value] : env)
        entries.push_back(key + "=" + value);
    std::vector<char*> envp;
    for (std::string& e : entries)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string out = log.empty() ? "/dev/null" : log;
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Its own process group, so that a signal meant for the test run
    // reaches it only through the test.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = -1;
    const int started = ::posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return started == 0 ? pid : -1;
}

// Ends the process by `signal`, waits up to `timeoutMs` for it and kills it
// after that. Its exit code (128 + signal when a signal ended it), or -1
// when it had to be killed.
inline int EndProcess(pid_t pid, int signal = SIGTERM, int timeoutMs = 20000)
{
    if (pid <= 0)
        return -1;
    if (signal != 0)
        ::kill(pid, signal);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Whether a program of that name lies on the PATH.
inline bool OnPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string list = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= list.size()) {
        const size_t end = std::min(list.find(':', start), list.size());
        const std::string file = list.substr(start, end - start) + "/" + name;
        if (::access(file.c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// An Xvfb on a free display with openbox on it; both end with the object.
class Desktop {
public:
    Desktop() = default;
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;
    ~Desktop()
    {
        if (display_ != nullptr)
            XCloseDisplay(display_);
        EndProcess(window_manager_);
        EndProcess(server_);
    }

    // Starts the X server; false with Why() when it cannot start.
    bool StartServer()
    {
        name_ = testsupport::StartXvfb("1600x1000x24", server_);
        if (name_.empty()) {
            why_ = "Xvfb did not start";
            return false;
        }
        // A window may go between the listing and a look at it (the splash,
        // a closing program): Xlib's default answer to that error would end
        // the test program. A look at a gone window reads as empty.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        display_ = XOpenDisplay(name_.c_str());
        if (display_ == nullptr) {
            why_ = "no connection to " + name_;
            return false;
        }
        return true;
    }

    // Starts openbox on the server and waits until it manages windows
    // (it names itself on the root window).
    bool StartWindowManager(const std::string& log)
    {
        window_manager_ = Spawn("openbox", {}, {{"DISPLAY", name_}}, log);
        if (window_manager_ <= 0) {
            why_ = "openbox did not start";
            return false;
        }
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end) {
            const std::vector<Window> check = WindowsOf(DefaultRootWindow(display_), "_NET_SUPPORTING_WM_CHECK");
            if (!check.empty())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        why_ = "openbox did not take the screen";
        return false;
    }

    const std::string& Name() const { return name_; }
    const std::string& Why() const { return why_; }

    // The managed windows from the bottom to the top, as the window manager
    // stacks them.
    std::vector<Window> Stacking() { return WindowsOf(DefaultRootWindow(display_), "_NET_CLIENT_LIST_STACKING"); }
    // The window the window manager gives the keyboard, or 0.
    Window Active()
    {
        const std::vector<Window> active = WindowsOf(DefaultRootWindow(display_), "_NET_ACTIVE_WINDOW");
        return active.empty() ? 0 : active.front();
    }
    // The window's title (_NET_WM_NAME, else WM_NAME).
    std::string Title(Window window)
    {
        std::string title = Property(window, "_NET_WM_NAME", XInternAtom(display_, "UTF8_STRING", False));
        return title.empty() ? Property(window, "WM_NAME", XA_STRING) : title;
    }
    // The managed window whose title ends with `suffix` (or is `suffix`), 0
    // when none is.
    Window FindByTitle(const std::string& suffix, bool whole)
    {
        for (Window window : Stacking()) {
            const std::string title = Title(window);
            if (whole ? title == suffix
                      : title.size() >= suffix.size() && title.compare(title.size() - suffix.size(), suffix.size(),
                                                                        suffix) == 0)
                return window;
        }
        return 0;
    }
    // The window's place on the screen (its frame's inside: the client area).
    bool Place(Window window, int& x, int& y, int& width, int& height)
    {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display_, window, &attributes))
            return false;
        Window child = 0;
        if (!XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child))
            return false;
        width = attributes.width;
        height = attributes.height;
        return true;
    }

    // xdotool with the arguments on this display; true when it succeeded.
    bool Xdotool(const std::vector<std::string>& arguments)
    {
        const pid_t pid = Spawn("xdotool", arguments, {{"DISPLAY", name_}});
        return EndProcess(pid, 0) == 0;
    }

private:
    std::vector<Window> WindowsOf(Window window, const char* name)
    {
        std::vector<Window> windows;
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display_, window, XInternAtom(display_, name, False), 0, 4096, False, XA_WINDOW, &type,
                               &format, &count, &after, &data) == Success &&
            data != nullptr && format == 32) {
            const auto* ids = reinterpret_cast<const unsigned long*>(data);
            windows.assign(ids, ids + count);
        }
        if (data != nullptr)
            XFree(data);
        return windows;
    }
    std::string Property(Window window, const char* name, Atom wanted)
    {
        std::string text;
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display_, window, XInternAtom(display_, name, False), 0, 1024, False, wanted, &type,
                               &format, &count, &after, &data) == Success &&
            data != nullptr && format == 8)
            text.assign(reinterpret_cast<const char*>(data), count);
        if (data != nullptr)
            XFree(data);
        return text;
    }

    pid_t server_ = -1;
    pid_t window_manager_ = -1;
    std::string name_;
    std::string why_;
    Display* display_ = nullptr;
};

} // namespace wmtest
