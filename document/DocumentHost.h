// What the document needs from the layers above it (the main frame, the
// splash window, the views and the application shell). The shell installs its
// implementation at start-up; tests install a recording fake. Message boxes do
// not go through this host but through the foundation's UiServices
// (ShowSystemMessageBox), the one route for boxes below the GUI.
//
// The base class answers the application flags and the user's names from the
// application object (CVornApp) while one exists; every other method gives the
// neutral answer noted beside it, so that the document works headless before
// the frame exists.
#pragma once

#include "model/UserNameList.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class CTask;

class DocumentHost {
public:
    virtual ~DocumentHost() = default;

    // ---- splash window and event loop ------------------------------------------------
    // Closes the splash window, when one is shown, so that a message box is not
    // hidden behind it. Nothing otherwise.
    virtual void HideSplash() {}
    // Lets the splash window take its input and move its animation while the
    // UI thread waits for a transfer. Nothing by default.
    virtual void PumpSplash() {}
    // Whether the UI thread has an event waiting; false without an event loop.
    virtual bool HasPendingEvents() { return false; }
    // Runs one waiting event of the UI thread (long work stays responsive).
    virtual void PumpOneEvent() {}
    // Tells how far long work on the UI thread has come (a copy of an
    // attachment store, an import, a move of many tasks): `done` of `total`
    // steps of the work the text names. The work calls it with 0 done first
    // and as it goes on, as often as it likes; the main window shows it at
    // once (it paints it while its other events wait for the work's end, the
    // input included) once the work has run a moment. `total` 0 ends the
    // display. Nothing by default.
    virtual void ShowWorkProgress(const std::wstring& text, uint64_t done, uint64_t total)
    {
        (void)text;
        (void)done;
        (void)total;
    }

    // ---- the main frame ----------------------------------------------------------------
    // Whether the main window exists; every notice below is sent only then.
    // Changes of the tasks are announced through DocChange.h, not here.
    virtual bool HasMainWindow() { return false; }
    // The status-bar text (the frame's UM_UPDATE_STATUS).
    virtual void UpdateStatus(const std::wstring& text) { (void)text; }
    // UM_SELECTION_CHANGED with the sender.
    virtual void NotifySelectionChanged(const void* sender) { (void)sender; }
    // The same with its flags (bit 0: the views scroll the selected task's
    // row into view); the base class drops the flags.
    virtual void NotifySelectionChangedEx(const void* sender, intptr_t flags)
    {
        (void)flags;
        NotifySelectionChanged(sender);
    }
    // Another file became the current one: the main window refreshes what it
    // shows of the file itself (the panes and views follow the notices).
    virtual void RepaintMainWindow() {}
    // Shows the document's title in the main window (with the modified mark
    // the window adds itself).
    virtual void UpdateTitle(const std::wstring& title) { (void)title; }
    // Closes the windows that show the document (the document is closing).
    virtual void CloseDocumentWindows() {}
    // Refreshes the status-bar and taskbar display of running transfers.
    virtual void UpdateSyncProgress() {}
    // Starts the node's save as a run the main window carries on
    // (CVornDoc::StartSave with `core`); false when it did not start (no
    // window, or the save transfers nothing): the caller saves itself.
    virtual bool StartSaveRun(CTask* node, std::function<bool()> core)
    {
        (void)node;
        (void)core;
        return false;
    }
    // Adds the path to the recent-file list.
    virtual void AddRecentFile(const std::wstring& path) { (void)path; }
    // The Save As file chooser, offering the suggested path (folder and title
    // without extension); the chosen path with the task file extension, or
    // empty when the user cancels. Empty without a frame.
    virtual std::wstring ChooseSavePath(const std::wstring& suggested)
    {
        (void)suggested;
        return {};
    }
    // A file chooser for keeping a file the program holds (an edit whose
    // task is gone), offering the suggested path; the chosen path, or empty
    // when the user cancels. Empty without a frame.
    virtual std::wstring ChooseKeepPath(const std::wstring& suggested)
    {
        (void)suggested;
        return {};
    }
    // The same for several files at once: a folder chooser, offering the
    // suggested folder; the chosen folder (ending with "/"), or empty when
    // the user cancels. Empty without a frame.
    virtual std::wstring ChooseKeepFolder(const std::wstring& suggested)
    {
        (void)suggested;
        return {};
    }

    // ---- desktop -----------------------------------------------------------------------
    // Opens the file with the desktop's program for it (the shell's "open");
    // true when the opener started. False without a desktop; errno then
    // tells why when the opener set it.
    virtual bool OpenWithDesktop(const std::wstring& path)
    {
        (void)path;
        return false;
    }

    // Opens a target that comes from task data (a link, a shortcut): only
    // http, https and mailto addresses and local files or folders, never
    // anything that runs. False when it was refused or not opened; false
    // without a desktop.
    virtual bool OpenTarget(const std::wstring& target)
    {
        (void)target;
        return false;
    }

    // ---- clipboard and views -----------------------------------------------------------
    // Puts the text on the clipboard as Unicode text; false when it cannot.
    virtual bool CopyTextToClipboard(const std::wstring& text)
    {
        (void)text;
        return false;
    }
    // The tasks that a view tab shows, in view order, without the contents of
    // closed folders; tab -1 is the active view's current tab; with a parent
    // only the rows below it. Empty without a view.
    virtual void CollectShownTasks(std::vector<CTask*>& out, int tab, CTask* parent)
    {
        (void)tab;
        (void)parent;
        out.clear();
    }
    // The active view's "FillHoliday" flag: chart bars are drawn across days
    // of value 0. On when there is no view.
    virtual bool IsFillHolidayOn() { return true; }
    // The file the main window's title names: the current file, or while
    // nothing is selected the file that was current last. Null without a
    // window, or when the title names no open file.
    virtual CTask* FileNamedByTitle() { return nullptr; }

    // ---- application flags and idle counters -------------------------------------------
    // The user's settings carried no build number: this is the first start.
    virtual bool IsFirstStart();
    // The build changed since the last run.
    virtual bool IsUpdated();
    // The program runs in portable mode.
    virtual bool IsPortable();
    // The frame's connection flag: the network is up.
    virtual bool IsConnected() { return false; }
    // The frame is saving a file on idle (the save shows no upload box then).
    virtual bool IsAutoSaving() { return false; }
    // The user clicked the splash window to cancel the start-up sync.
    virtual bool IsSplashCancelled();
    // The current user's names; null when the application has none. The list
    // stays valid until the next call.
    virtual const UserNameList* GetCurrentUserNames();
    // Holds (false) or restarts (true) the auto-save countdown; false also
    // sets the application's idle time to 0.
    virtual void ResetTimerForSave(bool armed) { (void)armed; }
    // Milliseconds since the last user input.
    virtual uint32_t GetIdleTime() { return 0; }

private:
    UserNameList app_users_;
};

// The host in force; never null (the base class stands in when none is
// installed).
DocumentHost* GetDocumentHost();
// Installs a host (null removes it). The host must outlive its installation.
void SetDocumentHost(DocumentHost* host);

// The progress display of one piece of long work (DocumentHost::
// ShowWorkProgress) for the lifetime of the guard: it starts at 0 done and
// ends with the guard, whichever way the work ends.
class WorkProgressScope {
public:
    explicit WorkProgressScope(std::wstring text) : text_(std::move(text)) {}
    ~WorkProgressScope()
    {
        if (started_)
            GetDocumentHost()->ShowWorkProgress(text_, 0, 0);
    }
    WorkProgressScope(const WorkProgressScope&) = delete;
    WorkProgressScope& operator=(const WorkProgressScope&) = delete;

    // `done` of `total` steps; a total of 0 shows nothing.
    void Step(uint64_t done, uint64_t total)
    {
        if (total == 0)
            return;
        started_ = true;
        GetDocumentHost()->ShowWorkProgress(text_, std::min(done, total), total);
    }

private:
    std::wstring text_;
    bool started_ = false;
};

// Installs a host for the lifetime of the guard and puts the previous one back.
class ScopedDocumentHost {
public:
    explicit ScopedDocumentHost(DocumentHost& host) : previous_(GetDocumentHost()) { SetDocumentHost(&host); }
    ~ScopedDocumentHost() { SetDocumentHost(previous_); }
    ScopedDocumentHost(const ScopedDocumentHost&) = delete;
    ScopedDocumentHost& operator=(const ScopedDocumentHost&) = delete;

private:
    DocumentHost* previous_;
};
