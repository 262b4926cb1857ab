// The process's scheduling priority.
#pragma once

namespace app {
class logfile;
}

// Sets the process back to the normal priority (nice 0), for a start that
// the session began at a lower one. Raising the priority of a process that
// runs below normal needs a privilege most users lack: the refusal is only
// written to `log` (may be null) as "SetPriority:NORMAL <pid> ERROR", a
// success as "... OK". True when the process runs at the normal priority
// afterwards.
bool SetProcessPriorityNormal(app::logfile* log);
