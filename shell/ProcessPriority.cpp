/*
 * Resets the nice value with setpriority and logs the outcome when a log is given.
 */
#include "shell/ProcessPriority.h"

#include "foundation/base/LogFile.h"

#include <cerrno>

#include <sys/resource.h>
#include <unistd.h>

bool SetProcessPriorityNormal(app::logfile* log)
{
    // The first 0 stands for the caller, the second is the nice value.
    const bool ok = ::setpriority(PRIO_PROCESS, 0, 0) == 0;
    if (log)
        log->write("SetPriority:NORMAL %x %s", static_cast<unsigned>(::getpid()), ok ? "OK" : "ERROR");
    return ok;
}
