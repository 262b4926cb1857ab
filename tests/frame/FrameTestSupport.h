// Shared pieces of the frame tests: a recording window for the routed
// messages and a document with the fake hosts and a settings folder.
#pragma once

#include "shell/frame/FrameRouter.h"

#include "tests/document/DocumentTestSupport.h"

#include <string>
#include <vector>

namespace frametest {

struct Received {
    std::string who;
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
    bool operator==(const Received&) const = default;
};

// A change notice as the log holds it among the messages: this number, the
// sender as the wParam, the kind as the lParam.
inline constexpr uint32_t kDocChangeLogged = 0xD0C;

// Appends every message and change notice it gets to a shared log under its
// name.
class RecordingWindow : public frame::AppWindow {
public:
    RecordingWindow(std::string name, std::vector<Received>& log) : name_(std::move(name)), log_(log) {}
    intptr_t OnAppMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override
    {
        log_.push_back({name_, message, wParam, lParam});
        return 0;
    }
    void OnDocChange(const DocChange& change) override
    {
        log_.push_back({name_, kDocChangeLogged, reinterpret_cast<uintptr_t>(change.sender),
                        static_cast<intptr_t>(change.kind)});
    }

private:
    std::string name_;
    std::vector<Received>& log_;
};

inline std::vector<std::string> Names(const std::vector<Received>& log, uint32_t message)
{
    std::vector<std::string> names;
    for (const Received& r : log)
        if (r.message == message)
            names.push_back(r.who);
    return names;
}

} // namespace frametest
