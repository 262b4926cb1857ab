// The frame's reach into the application object: its trace log and its
// settings store; both are absent while no application object exists.
#pragma once

#include "foundation/app/VornApp.h"
#include "foundation/base/LogFile.h"

#include <string>

namespace frame {

// The application's trace log; null without an application object.
inline app::logfile* TraceLog()
{
    CVornApp* app = GetVornApp();
    return app ? &app->GetLog() : nullptr;
}

inline void Trace(const std::string& text)
{
    if (app::logfile* log = TraceLog())
        log->write("%s", text.c_str());
}

// The live settings; null without an application object.
inline CProfile* AppProfile()
{
    CVornApp* app = GetVornApp();
    return app ? &app->GetProfile() : nullptr;
}

} // namespace frame
