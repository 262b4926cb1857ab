#include "shell/ShellApp.h"

#include "shell/LastAlive.h"
#include "shell/LayoutMirror.h"
#include "shell/RecentFileList.h"
#include "shell/ShellHost.h"
#include "shell/SingleInstance.h"

#include "document/VornDoc.h"
#include "foundation/app/AppFiles.h"
#include "foundation/base/LogFile.h"
#include "foundation/io/Paths.h"

#include <cerrno>

int ShellApp::ExitInstance()
{
    if (installer_run_) {
        exit_done_ = true;
        return exit_code_;
    }
    ScopeTrace trace(&GetLog(), "CVornApp::ExitInstance");
    if (exit_done_) {
        GetLog().write("skip");
        return 1;
    }
    exit_done_ = true;
    WriteHeartbeat(L"ExIn");
    AppExitInstance();
    SaveSettingsIfModified();
    if (SingleInstance* instance = GetSingleInstance())
        instance->StopListening();
    GetShellHost().StopWorkers();
    StopUpdateCheck();
    // The server copies the last saves kept are on disk before the end.
    if (CVornDoc* doc = GetVornDoc(); doc && !doc->held_server_copies.Flush())
        GetLog().write("server-copies.ini not written (%d)", errno);
    // The list goes back to its file; after a complete start in portable
    // mode with the paths relative to the program.
    if (recent_files_ && !recent_files_->SaveFile(GetRecentFileListPath(), IsStartupComplete()))
        GetLog().write("mru.ini not written (%d)", errno);
    exit_code_ = 0;
    if (IsStartupComplete()) {
        // Edits in working copies that nobody stored or declined (the
        // session ended, a file's write-back failed) stay for the next
        // start in their own lasting folder; the copies without an edit go,
        // and so does the one-time folder (but what an earlier version left
        // there that may hold an edit).
        if (CVornDoc* doc = GetVornDoc()) {
            doc->working_copies.Persist();
            // Uploads the end cut off stay listed for the next start.
            doc->NoteEndedUploads();
        }
        const std::wstring& working = GetWorkingCopyFolder();
        if (!working.empty() && working != GetOneTimeFolder() && FileExists(working))
            WorkingCopyRegister::ClearFolder(working, false);
        if (!GetOneTimeFolder().empty() && FileExists(GetOneTimeFolder()))
            WorkingCopyRegister::ClearFolder(GetOneTimeFolder(), true);
        if (IsPortable()) {
            SaveRegistryLayout();
            ResetRegistryLayout();
        }
        UpdateSessionAutostart();
    }
    // Only the run that owns the settings folder marks its record: a second
    // start ending here must not hide a later crash of the running one.
    if (IsSettingsFolderLocked())
        MarkShutdown();
    return exit_code_;
}

bool ShellApp::SaveRecentFilesIfChanged()
{
    if (!recent_files_ || !IsStartupComplete() || !IsSettingsSaveAllowed() ||
        recent_files_->Entries() == recent_files_written_)
        return true;
    if (!recent_files_->SaveFile(GetRecentFileListPath(), true)) {
        GetLog().write("mru.ini not written (%d)", errno);
        return false;
    }
    recent_files_written_ = recent_files_->Entries();
    return true;
}

void ShellApp::AppExitInstance()
{
    ScopeTrace trace(&GetLog(), "CVornApp::AppExitInstance");
    WriteHeartbeat(app_exit_done_ ? L"ApExInE" : L"ApExIn");
    app_exit_done_ = true;
}

int ShellApp::AppEndSession()
{
    ScopeTrace trace(&GetLog(), "CVornApp::AppEndSession");
    return ExitInstance();
}

void ShellApp::OnQueryEndSession()
{
    GetLog().write("WM_QUERYENDSESSION");
    WriteHeartbeat(L"QS");
    if (IsSettingsSaveAllowed())
        GetShellHost().SaveSessionState();
    if (IsSettingsSaveAllowed())
        SaveSettings();
}

void ShellApp::OnEndSession()
{
    GetLog().write("WM_ENDSESSION");
    WriteHeartbeat(L"ES");
    AppEndSession();
}
