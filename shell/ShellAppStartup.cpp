/*
 * Carries a start from the raw arguments to a running program, or ends it early. InitInstance
 * deals with an installer's switch first, then claims the single instance; a second start at most
 * passes its arguments on, and the first goes on into AppInitInstance. There the settings folder
 * is locked before the settings are loaded, and the windows follow once the terms or the health
 * check have passed. Saving is allowed and the start marked complete only near the end, and
 * ExitInstance reads those marks to decide how much there is to put away.
 */
#include "shell/ShellApp.h"

#include "foundation/io/FileApi.h"
#include "shell/DesktopIntegration.h"
#include "shell/LastAlive.h"
#include "shell/LayoutMirror.h"
#include "shell/ProcessPriority.h"
#include "shell/RecentFileList.h"
#include "shell/ShellHost.h"
#include "shell/SingleInstance.h"
#include "shell/VornCommandLineInfo.h"

#include "sync/UpdateCheckThread.h"

#include "foundation/app/AppFolders.h"
#include "foundation/app/SystemInfo.h"
#include "foundation/app/UiServices.h"
#include "foundation/base/Clock.h"
#include "foundation/base/LogFile.h"
#include "foundation/io/Paths.h"
#include "foundation/settings/RegistryHelpers.h"
#include "foundation/text/Unicode.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace {

// The text a portable start stores on acceptance; it is compared as a whole, so a changed version
// text brings the terms up again.
constexpr const wchar_t* kTermsOfUseText = kProductVersionText;

} // namespace

std::wstring ShellApp::GetRecentFileListPath() const { return folders::SettingsFolder() + GetMruFileName(); }

bool ShellApp::IsStartHidden() const
{
    // The tray flag stays false until AppInitInstance has asked the host, so an earlier call
    // answers as if there were no tray. The "::" is needed because the member hides the free
    // function of the same name.
    return ::IsStartHidden({IsTrayStartRequested(), IsFirstStart(), IsUpdated(), tray_available_});
}

bool ShellApp::IsStartMinimised() const
{
    return ::StartsMinimised({IsTrayStartRequested(), IsFirstStart(), IsUpdated(), tray_available_});
}

void ShellApp::UpdateSessionAutostart()
{
    if (IsPortable())
        return;
    const bool wanted = GetProfile().Get(keys::SystemStartup);
    if (!SetSessionAutostart(wanted, folders::ExePath()))
        GetLog().write("autostart entry not %s (%d)", wanted ? "written" : "removed", errno);
}

std::optional<int> ShellApp::RunInstallerSwitch(const std::vector<std::wstring>& argv)
{
    // The installer runs this before anything of a start: the folders are
    // not set up (the record does not name this program yet, so a start
    // would take itself for portable and make its folders and a log beside
    // itself), and what goes wrong is said on stderr.
    const StartAction action = ClassifyStartArguments(argv);
    const std::wstring exe = folders::ExePath();
    bool ok = true;
    if (action == StartAction::RegisterAndEnd) {
        // A failed step does not stop the next one: the desktop files are still installed when the
        // record could not be written, and the exit code is 1 if either failed.
        if (!WriteRegistryString(kInstallKey, exe, kInstallValue, platform::RegistryRoot::LocalMachine)) {
            std::fprintf(stderr, "vorn: the installation record was not written (%s)\n", std::strerror(errno));
            ok = false;
        }
        if (!InstallDesktopIntegration(exe)) {
            std::fprintf(stderr, "vorn: the desktop files were not all written (%s)\n", std::strerror(errno));
            ok = false;
        }
    } else if (action == StartAction::UnregisterAndEnd) {
        DeleteCompanyRegistryKey(platform::RegistryRoot::LocalMachine, kProductKeyName);
        if (!UninstallDesktopIntegration()) {
            std::fprintf(stderr, "vorn: the desktop files were not all removed (%s)\n", std::strerror(errno));
            ok = false;
        }
    } else {
        return std::nullopt;
    }
    return ok ? 0 : 1;
}

bool ShellApp::InitInstance(const std::vector<std::wstring>& argv)
{
    // The file names are kept absolute from here on: the recent files, the
    // files to reopen and the file page would otherwise hold a path that
    // means another file (or none) to a start from another folder.
    argv_ = AbsoluteCommandLine(argv, CurrentWorkingFolder());
    if (const std::optional<int> code = RunInstallerSwitch(argv)) {
        exit_code_ = *code;
        installer_run_ = true;
        return false;
    }
    SetupFolders();
    HandleStartArguments(argv);

    instance_ = std::make_unique<SingleInstance>(GetUserSettingFolder(), &GetLog());
    switch (instance_->TakeLock()) {
    case SingleInstance::Claim::Failed: return false;
    case SingleInstance::Claim::Second: {
        // A second start meant for the tray ends here without contacting the running instance.
        if (IsTrayStartRequested())
            return false;
        // Only a portable start asks first; an installed one goes straight on to passing its
        // arguments. An answer other than Yes leaves the running instance untouched.
        if (IsPortable()) {
            const MsgAnswer answer = ShowSystemMessageBox(
                L"Vorn.5 Professional",
                L"既に Vorn.5 が起動しています。\n起動するには起動中の Vorn.5 を終了させる必要があります。\n"
                L"（常駐モードで起動している場合はタスクトレイから終了させてください。）\n\n"
                L"起動中の Vorn.5 を選択しますか？",
                MsgIcon::Error, MsgButtons::YesNo);
            if (answer != MsgAnswer::Yes)
                return false;
        }
        // This process ends whether or not the other one answers; a failure is only logged.
        if (!SendCommandLineToInstance(*instance_, argv))
            GetLog().write("no running instance answered");
        return false;
    }
    case SingleInstance::Claim::First: break;
    }
    // A failure here does not end the start. The callback fetches the host at each call instead of
    // holding on to one.
    if (!instance_->Listen([](const std::vector<std::wstring>& arguments) { GetShellHost().OnWakeUp(arguments); }))
        GetLog().write("second starts cannot reach this instance");
    return AppInitInstance();
}

bool ShellApp::AppInitInstance()
{
    ScopeTrace trace(&GetLog(), "CVornApp::AppInitInstance");
    ShellHost& host = GetShellHost();
    VornApp::LoadOptionalApis();
    host.LoadTitleImage();
    LoadInstallationId();
    // Giving up here comes before the settings are loaded and before the recent-file list exists,
    // so the exit has no list to write.
    if (!LockSettingsFolder())
        return false;
    host.MeasureChartTextMetrics();
    LoadSettings();
    // A new build runs at the normal priority from its first start on.
    if (IsUpdated())
        SetProcessPriorityNormal(&GetLog());
    if (IsUpdateCheckDue())
        StartUpdateCheck();
    tray_available_ = host.IsTrayAvailable();

    // One of two gates applies: a portable start with no matching acceptance shows the terms and
    // skips the health check. An installed start, or a portable one whose stored text matches,
    // runs the health check instead.
    if (IsPortable() && GetProfile().Get(keys::SystemEULA) != kTermsOfUseText) {
        if (!host.ShowTermsOfUse())
            return false;
        GetProfile().Set(keys::SystemEULA, kTermsOfUseText);
    } else if (!StartupHealthCheck()) {
        return false;
    }

    host.CreateManagers();
    CreatePathFolder(GetOneTimeFolder());
    PrinterLoadOptions();
    host.ApplyPrinterDefaults(GetPageOptions().orientation);
    host.StartWorkers();
    // ExitInstance writes "mru.ini" only when this object exists, so a start that ended earlier
    // leaves the file as it was.
    recent_files_ = std::make_unique<RecentFileList>();
    recent_files_->LoadFile(GetRecentFileListPath());
    // The baseline for SaveRecentFilesIfChanged: while the entries equal this copy, the file is
    // not written.
    recent_files_written_ = recent_files_->Entries();

    // The framework's state lives below the program's own key of the user
    // scope.
    if (IsUpdated()) {
        // An updated program drops the stored layout, and in portable mode its mirror file too, so
        // that the next start does not load the old layout from it.
        ResetRegistryLayout();
        if (IsPortable())
            vt::RemoveFile(NativePath(GetLayoutMirrorPath()));
    } else if (IsPortable()) {
        // The counterpart of the exit steps, which save the layout and then reset it in portable
        // mode.
        LoadRegistryLayout();
    }
    const std::wstring stateKey = RegistryLayoutKey() + L"\\" + GetLayoutFileName();
    WriteRegistryString(stateKey + L"\\App", kLayoutIdentity, L"Id", platform::RegistryRoot::CurrentUser);
    const bool hidden = IsStartHidden();
    // A hidden start counts as minimised as well: the window is first shown minimised and hidden
    // only after the startup files are open.
    const bool minimised = hidden || IsStartMinimised();
    if (hidden)
        WriteRegistryDwordHkcu(0, L"ShowCmd", stateKey + L"\\Workspace\\WindowPlacement");
    if (IsTrayStartRequested() && !hidden && !tray_available_)
        GetLog().write("no tray icon can be shown: the window starts minimised");

    CVornCommandLineInfo commandLine;
    // Parses argv_, not argv, so a file named relative to the caller's folder is already absolute.
    ParseCommandLine(argv_, commandLine);
    pending_find_text_ = commandLine.find_text;
    // When this fails, saving is still not allowed and the start not complete, so ExitInstance
    // skips the clearing of the working copies.
    if (!host.ProcessCommandLine(commandLine.file_name, minimised))
        return false;
    host.ShowMainWindow(minimised);
    // Until here OnQueryEndSession saves nothing, so a session that ends during the start does not
    // overwrite the settings from a half-built state.
    SetSettingsSaveAllowed(true);
    SetMainWindowShown(true);
    host.ActivateMainWindow();
    host.OpenStartupFiles();
    // From here on the exit runs in full: relative paths in a portable "mru.ini", working copies
    // kept or cleared, the layout saved.
    SetStartupComplete(true);
    GetProfile().SetModified(false);
    if (IsUpdated())
        host.SaveDefaultLayout();
    if (hidden)
        host.HideMainWindow();
    UpdateSessionAutostart();
    // Taken last, so the time since the start that TakeUpdateResult checks does not include the
    // start-up itself.
    start_tick_ = TickCountMs();
    accelerators_active_ = true;
    return true;
}
