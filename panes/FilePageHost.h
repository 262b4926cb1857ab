// What the file page needs of the frame and of the dialogs' library, which
// lie above the panes: the FTP server settings dialog, the sync settings
// dialog, the frame's save command and the help. The frame installs its
// implementation; without one the dialogs answer "cancelled", nothing is
// saved, and help pages open from the help folder through the desktop.
#pragma once

#include <string>

class CTask;
class QWidget;

class FilePageHost {
public:
    virtual ~FilePageHost() = default;
    // The FTP server settings dialog, modally, with the server descriptor;
    // true on OK, the descriptor then holding the dialog's. Default:
    // cancelled.
    virtual bool EditServerSetting(std::wstring& descriptor, QWidget* owner)
    {
        (void)descriptor;
        (void)owner;
        return false;
    }
    // The sync settings dialog for the file of the task, modally; it writes
    // the file's record itself. True on OK, with `changed` telling whether
    // it changed the record. Default: cancelled.
    virtual bool EditSyncSettings(CTask* task, bool& changed, QWidget* owner)
    {
        (void)task;
        (void)owner;
        changed = false;
        return false;
    }
    // The frame's save command for the current file, run before the caller
    // goes on. Default: nothing.
    virtual void SaveCurrentFile() {}
    // Opens a page of the help ("howto_netsync.htm"). Default: the page
    // inside the help folder through the desktop.
    virtual void OpenHelpPage(const std::wstring& page);
};

// The installed host, or the default one.
FilePageHost& GetFilePageHost();
// Installs a host (null puts the default back); it must outlive the
// installation.
void SetFilePageHost(FilePageHost* host);
