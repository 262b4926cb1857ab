// Helpers shared by the test suites: temporary folders, environment and time
// zone overrides, the default disposition of a signal, raw file access,
// hexadecimal test vectors and a recording fake of the UI services.
#pragma once

#include "foundation/app/UiServices.h"

#include "foundation/text/Unicode.h"

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <dirent.h>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <csignal>

#include <ftw.h>
#include <stdlib.h>
#include <unistd.h>

namespace testsupport {

// A folder under /tmp, removed with everything in it (symlinks not followed).
class TempDir {
public:
    TempDir()
    {
        char tmpl[] = "/tmp/vorn-test-XXXXXX";
        char* made = ::mkdtemp(tmpl);
        path_ = made ? made : "";
    }
    ~TempDir()
    {
        if (!path_.empty())
            ::nftw(
                path_.c_str(),
                [](const char* p, const struct stat*, int, struct FTW*) {
                    ::chmod(p, 0700);
                    return ::remove(p);
                },
                16, FTW_DEPTH | FTW_PHYS);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    // Without a trailing "/".
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    std::wstring wfile(const std::string& name) const { return WidePath(file(name)); }
    // The folder as wide text with a trailing "/".
    std::wstring Wide() const { return WidePath(path_) + L"/"; }
    // Number of entries in the folder.
    size_t count() const
    {
        size_t n = 0;
        if (DIR* d = ::opendir(path_.c_str())) {
            while (dirent* e = ::readdir(d))
                if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                    ++n;
            ::closedir(d);
        }
        return n;
    }

private:
    std::string path_;
};

// Sets (or with nullopt unsets) an environment variable for the guard's life.
class EnvOverride {
public:
    EnvOverride(const char* name, std::optional<std::string> value) : name_(name)
    {
        const char* old = ::getenv(name);
        if (old)
            old_ = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~EnvOverride()
    {
        if (old_)
            ::setenv(name_.c_str(), old_->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }
    EnvOverride(const EnvOverride&) = delete;
    EnvOverride& operator=(const EnvOverride&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

// Sets TZ for the lifetime of the guard and puts the old value back.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone)
    {
        if (const char* old = ::getenv("TZ"))
            old_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ScopedTimeZone()
    {
        if (old_)
            ::setenv("TZ", old_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<std::string> old_;
};

// Gives the signal its default disposition for the lifetime of the guard and
// puts the old one back. A test that sends a signal starts from it: a test
// program started by a shell as a background job ignores SIGINT (and one
// started under nohup SIGHUP), and the programs it starts inherit that.
class ScopedSignalDefault {
public:
    explicit ScopedSignalDefault(int signal) : signal_(signal)
    {
        struct sigaction fallback {};
        fallback.sa_handler = SIG_DFL;
        sigemptyset(&fallback.sa_mask);
        ::sigaction(signal_, &fallback, &old_);
    }
    ~ScopedSignalDefault() { ::sigaction(signal_, &old_, nullptr); }
    ScopedSignalDefault(const ScopedSignalDefault&) = delete;
    ScopedSignalDefault& operator=(const ScopedSignalDefault&) = delete;

private:
    int signal_;
    struct sigaction old_ {};
};

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The resident memory of this process in kB (-1 when not known).
inline long ResidentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

inline bool Exists(const std::string& path)
{
    return ::access(path.c_str(), F_OK) == 0;
}

// Bytes of a hexadecimal text ("00ff10").
inline std::vector<uint8_t> FromHex(const char* hex)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; hex[i] && hex[i + 1]; i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(std::string(hex + i, 2), nullptr, 16)));
    return out;
}

// Records every call; answers as scripted.
class FakeUiServices : public UiServices {
public:
    struct Box {
        std::wstring caption;
        std::wstring text;
        MsgIcon icon;
        MsgButtons buttons;
        MsgDefault focus;
    };
    struct Report {
        std::wstring title;
        std::wstring message;
        std::wstring report;
    };

    bool main_window = false;
    MsgAnswer answer = MsgAnswer::Ok;
    // Answers given in turn, one per box, before `answer` answers the rest.
    std::deque<MsgAnswer> answers;
    bool clipboard_works = true;
    std::vector<Box> boxes;
    std::vector<Report> reports;
    std::vector<std::wstring> clipboard;
    int beeps = 0;
    std::vector<bool> flashes;

    bool HasMainWindow() override { return main_window; }
    MsgAnswer MessageBox(const std::wstring& caption, const std::wstring& text, MsgIcon icon,
                         MsgButtons buttons, MsgDefault focus) override
    {
        boxes.push_back({caption, text, icon, buttons, focus});
        if (!answers.empty()) {
            const MsgAnswer next = answers.front();
            answers.pop_front();
            return next;
        }
        return answer;
    }
    void ShowErrorReport(const std::wstring& title, const std::wstring& message,
                         const std::wstring& report) override
    {
        reports.push_back({title, message, report});
    }
    void Beep() override { ++beeps; }
    void FlashMainWindow(bool invert) override { flashes.push_back(invert); }
    bool SetClipboardText(const std::wstring& text) override
    {
        if (!clipboard_works)
            return false;
        clipboard.push_back(text);
        return true;
    }
};

} // namespace testsupport
