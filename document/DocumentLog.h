// The application log as the document writes to it: entry and exit lines of
// its traced operations and a few point lines.
#pragma once

#include "foundation/base/LogFile.h"

// The application object's log; null (nothing is written) without one.
app::logfile* DocumentLog();

// Writes one point line to the application log.
void DocumentTraceLine(const char* text);
