// What the shell's widget-free logic needs of the windows: the steps of the
// start-up that the main frame carries out, the tray, and opening an address
// in the browser. The Qt program installs its implementation; without one
// every hook does nothing and answers so that the start goes on.
#pragma once

#include <string>
#include <vector>

class ShellHost {
public:
    virtual ~ShellHost() = default;

    // Opens an https address in the browser; false when it was not opened.
    virtual bool OpenUrl(const std::wstring& /*url*/) { return false; }
    // Whether a tray icon can really be shown.
    virtual bool IsTrayAvailable() { return false; }

    // ---- start-up, in the order the start calls them -------------------------
    virtual void LoadTitleImage() {}
    virtual void MeasureChartTextMetrics() {}
    // The terms of use (portable mode); true when the user agreed.
    virtual bool ShowTermsOfUse() { return true; }
    virtual void CreateManagers() {}
    virtual void ApplyPrinterDefaults(int /*orientation*/) {}
    // The transfer workers and the attachment thread.
    virtual void StartWorkers() {}
    // Processes the command line: creates the document, the main frame and
    // its views (opening the named file). False ends the start.
    virtual bool ProcessCommandLine(const std::wstring& /*fileName*/, bool /*startMinimised*/) { return true; }
    // Shows the main window, minimised or normally.
    virtual void ShowMainWindow(bool /*minimised*/) {}
    // Brings the main window to the front and fills its find box.
    virtual void ActivateMainWindow() {}
    // Opens the files of the last session.
    virtual void OpenStartupFiles() {}
    // Writes the main frame's default layout (after an update).
    virtual void SaveDefaultLayout() {}
    // Hides the main window behind its tray icon.
    virtual void HideMainWindow() {}

    // ---- while running ---------------------------------------------------------
    // The arguments of a second start (the window comes to the front).
    virtual void OnWakeUp(const std::vector<std::wstring>& /*arguments*/) {}
    // The session is about to end without the window's close: the open
    // files' list, the frame's settings and its layout go into the settings.
    virtual void SaveSessionState() {}
    // Stops the workers before the exit deletes them.
    virtual void StopWorkers() {}
};

// The installed host, or a do-nothing host when none is installed.
ShellHost& GetShellHost();
// Installs (null removes) the host; it must outlive its installation.
void SetShellHost(ShellHost* host);
