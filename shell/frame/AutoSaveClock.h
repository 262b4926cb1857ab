// The timed auto-save's clock: a millisecond sum of the gaps between idle
// passes while the program is not inside an edit, and the two countdowns
// that run on it (changed files, all files). Widget-free and process-wide:
// every part that takes input or changes tasks restarts the countdowns
// through Reset (the document reaches it through its host).
#pragma once

#include <cstdint>

class AutoSaveClock {
public:
    // [File] "AutoSave(Timer)" seconds as the interval in milliseconds: 0 is
    // off; otherwise taken as unsigned and clamped to 10..3600 seconds (a
    // negative value counts as above).
    static uint32_t IntervalFromSeconds(int32_t seconds);
    // [File] "AutoSave(ForceTimer)" minutes in milliseconds: 0 is off;
    // otherwise unsigned, at most 60 minutes.
    static uint32_t ForcedIntervalFromMinutes(int32_t minutes);

    void SetIntervals(uint32_t intervalMs, uint32_t forcedIntervalMs);
    uint32_t Interval() const { return interval_; }
    uint32_t ForcedInterval() const { return forced_interval_; }

    // Restarts the countdowns: the clock runs while `running`; the forced
    // countdown starts now; the changed-files countdown starts now while
    // running and the interval is on, and is disarmed otherwise.
    void Reset(bool running);
    // The forced countdown alone starts now (the settings were read).
    void RestartForced();

    struct Due {
        bool changed_files = false; // the interval ran out
        bool all_files = false;     // the forced interval ran out
        bool restarted = false;     // a gap of a second or more restarted both
        bool Any() const { return changed_files || all_files; }
    };
    // One idle pass at the monotonic tick (milliseconds). Only while the
    // clock runs: the gap since the previous pass is added when it is below
    // a second (a tick that went backwards adds nothing), a longer gap (and
    // the first pass) restarts both countdowns. A countdown that ran out is disarmed until the next Reset.
    Due Advance(uint64_t tick);

    bool IsRunning() const { return running_; }
    uint32_t Now() const { return clock_; }
    bool IsArmed() const { return armed_; }
    bool IsForcedArmed() const { return forced_armed_; }

    // Set while the idle pass saves a file (the save then reports no upload
    // failure).
    bool idle_auto_save_active = false;

private:
    bool running_ = false;
    uint32_t clock_ = 0;
    uint32_t interval_ = 0;
    uint32_t start_ = 0;
    bool armed_ = false;
    uint32_t forced_interval_ = 0;
    uint32_t forced_start_ = 0;
    bool forced_armed_ = false;
    uint64_t last_tick_ = 0;
    bool has_last_tick_ = false;
};

// The program's one auto-save clock.
AutoSaveClock& GetAutoSaveClock();
