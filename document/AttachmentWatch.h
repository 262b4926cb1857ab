// One attachment whose working copy the user opened in another program, as the
// document's attachment watchdog keeps it: the task, the program, the working
// copy and the attachment record at the time it was opened.
#pragma once

#include "model/AttachmentInfo.h"
#include "model/Task.h"

#include <cstdint>
#include <memory>
#include <string>

// The program started on a working copy. The watchdog asks it whether it is
// still running; dropping the last handle closes it.
class WatchedProcess {
public:
    // The exit code that tells a process that is still running.
    static constexpr uint32_t kStillActive = 259;

    virtual ~WatchedProcess() = default;
    // The exit code, kStillActive while the process runs; false when it
    // cannot be read (the code is then left as it was).
    virtual bool GetExitCode(uint32_t& code) = 0;
    // A number that names the process in the trace log.
    virtual uintptr_t Handle() const = 0;
};

struct AttachmentWatchEntry {
    TaskRef task;
    std::shared_ptr<WatchedProcess> process;
    std::wstring working_path;
    // Its origin GUID names the attachment in the watch list.
    AttachmentInfo attachment;
};
