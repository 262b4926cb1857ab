// The program's application object: the headless application state with the
// start-up sequence, the single instance, the exit steps and the end of the
// session. One per process, made in main() before the Qt application and
// destroyed after it; the windows come in through the shell host
// (ShellHost.h).
#pragma once

#include "foundation/app/VornApp.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CJobQueue;
class RecentFileList;
class CUpdateCheckThread;
class SingleInstance;

class ShellApp : public CVornApp {
public:
    // Creates the job queue (libcurl is loaded by the first transfer).
    ShellApp();
    // Deletes the job queue, releases the settings lock (removing
    // "instance.ini"), cleans libcurl up and writes "#SHUTDOWN".
    ~ShellApp() override;

    // The installer's switches ("/Install", "/Uninstall" in the first
    // argument after the program path, as ClassifyStartArguments reads them):
    // the installation record and the desktop files are written or removed,
    // and the exit code comes back (0, or 1 when a step failed, said on
    // stderr). Nothing else happens: no display is needed, and neither the
    // settings folder nor the program's own folders are made. No value for
    // any other start.
    static std::optional<int> RunInstallerSwitch(const std::vector<std::wstring>& argv);
    // The start: the installer's switches (RunInstallerSwitch; false then,
    // with its code as the exit code), the folders, the single instance,
    // then AppInitInstance. False ends the program (the caller then runs
    // ExitInstance and ends with its code). `argv` holds the program path
    // first.
    bool InitInstance(const std::vector<std::wstring>& argv);
    // The main initialisation of the first instance.
    bool AppInitInstance();
    // The exit steps, once; a second call writes "skip" and returns 1.
    // Returns the exit code. After an installer's switch (InitInstance)
    // there are none: its code comes back.
    int ExitInstance();
    void AppExitInstance();
    // The end of the session (SIGTERM, SIGHUP, SIGINT, the session manager):
    // runs the exit.
    int AppEndSession();
    // The session asks whether it may end: heartbeat "QS", settings saved.
    void OnQueryEndSession();
    // The session ends: heartbeat "ES", then AppEndSession.
    void OnEndSession();

    // The start-up's arguments and results.
    const std::vector<std::wstring>& GetArguments() const { return argv_; }
    const std::wstring& GetPendingFindText() const { return pending_find_text_; }
    void SetPendingFindText(const std::wstring& text) { pending_find_text_ = text; }
    // The tray start in force and a tray icon that can really be shown.
    bool IsStartHidden() const;
    // The tray start in force but no tray: the window starts minimised.
    bool IsStartMinimised() const;
    bool AreAcceleratorsActive() const { return accelerators_active_; }
    uint64_t GetStartTick() const { return start_tick_; }
    bool IsExitDone() const { return exit_done_; }
    // The code of the exit's one run (0 until it ran); what the process
    // returns also when the exit was called again after the end of the
    // session.
    int GetExitCode() const { return exit_code_; }
    CJobQueue* GetJobQueue() const { return job_queue_.get(); }
    // The recent-file list, read from "mru.ini" during the start (null
    // before) and written back by the idle pass when it changed
    // (SaveRecentFilesIfChanged) and by the exit.
    RecentFileList* GetRecentFiles() const { return recent_files_.get(); }
    // After a complete start, by the run that saves the settings: writes
    // "mru.ini" when the list differs from what was last read or written,
    // so that a crash keeps it. False when the write failed (tried again
    // at the next call).
    bool SaveRecentFilesIfChanged();
    // "mru.ini" of the settings folder.
    std::wstring GetRecentFileListPath() const;
    SingleInstance* GetSingleInstance() const { return instance_.get(); }

    // The autostart entry follows [System] "Startup" (installed mode only).
    void UpdateSessionAutostart();

    // ---- the automatic update check ----------------------------------------------
    // Starts the application's check unless one exists; a given check (tests)
    // takes the place of one made from the settings in force.
    void StartUpdateCheck(std::unique_ptr<CUpdateCheckThread> check = nullptr);
    // The idle pass's look at the check: once the check is due, the start is
    // more than 3 s past, the program has idled more than 3 s and the check
    // has ended, the due flag is cleared and the result taken; true (with
    // the texts) only for a newer version, which the update dialog offers.
    bool TakeUpdateResult(uint64_t idleMs, uint64_t now, std::wstring& version, std::wstring& downloadUrl);
    // Aborts a running check and waits for it, then deletes it.
    void StopUpdateCheck();
    CUpdateCheckThread* GetUpdateCheck() const { return update_check_.get(); }
    // The tick of the completed start-up (tests).
    void SetStartTick(uint64_t tick) { start_tick_ = tick; }

private:
    std::vector<std::wstring> argv_;
    std::unique_ptr<SingleInstance> instance_;
    std::unique_ptr<CJobQueue> job_queue_;
    std::unique_ptr<CUpdateCheckThread> update_check_;
    std::unique_ptr<RecentFileList> recent_files_;
    // The entries "mru.ini" holds, as last read or written.
    std::vector<std::wstring> recent_files_written_;
    std::wstring pending_find_text_;
    bool exit_done_ = false;
    int exit_code_ = 0;
    // The start ran an installer's switch alone: the exit has nothing to end.
    bool installer_run_ = false;
    bool app_exit_done_ = false;
    bool accelerators_active_ = false;
    bool tray_available_ = false;
    uint64_t start_tick_ = 0;
};

// The application object while it exists, else null.
ShellApp* GetShellApp();
