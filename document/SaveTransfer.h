// The server-copy and digest steps of a task file's save. The save core
// (CVornDoc::Save) decides its switches, then calls these steps at their
// places while it holds the file; the sync layer installs an implementation
// on the document (CVornDoc::save_transfer). Without one the save writes the
// local file only.
#pragma once

#include "model/OpenFileInfo.h"

#include <string>

class CTask;
class CTaskFile;
class TaskMergeDocument;

// What one save does, decided at its start.
struct SaveSwitches {
    bool merge = false;  // the copy on disk is merged before the write
    bool sync = false;   // the server copy is downloaded and merged
    bool upload = false; // the written file goes back to the server
    bool mobile = false; // the mobile digest goes down and up beside it
};

class SaveTransfer {
public:
    virtual ~SaveTransfer() = default;
    // Before the temporary backup: decides switches.mobile from the server
    // descriptor, makes and queues the save's jobs, or ends the prepared ones
    // as cancelled when their switch is off.
    virtual void PrepareJobs(const std::wstring& path, const OpenFileInfo& record, SaveSwitches& switches) = 0;
    // With the file held and the copy on disk merged (only when sync is on):
    // downloads the server copy and merges it into `file` through `document`;
    // clears switches.upload when the server copy must not be overwritten
    // (its newer format was declined). Failures leave the file as it is.
    // A server copy whose every change the tasks already hold brings nothing
    // of anyone else and is not merged (merging it again would only put its
    // order of children back over the user's): the one the record names
    // (OpenFileInfo::held_server_copy), or one of the very bytes of the file
    // on disk open as `heldFd` (read from its start; -1 for none), which the
    // caller passes when the tasks hold that file (this document last read
    // or wrote it, or the save has just merged it). The record of `file`
    // then names the copy merged or held.
    virtual void MergeServerCopy(CTaskFile& file, TaskMergeDocument& document, SaveSwitches& switches,
                                 int heldFd) = 0;
    // After a complete write (only when upload is on): uploads the written
    // file and, when mobile, the digest; shows the upload failure box itself.
    // An upload that ends within the call names its bytes as the record's
    // held copy; one that ends later (a run) names them in the document's
    // record of the file.
    virtual void Upload(const std::wstring& path, OpenFileInfo& record, const SaveSwitches& switches) = 0;

    // The same steps for a save that must not hold the UI thread: BeginRun
    // makes the save's jobs (PrepareJobs) and starts the download of the
    // server copy before the save takes the file; StepRun, called from the
    // UI thread's timer, polls the running transfer once and answers true
    // while it goes on. Until EndRun the save's own PrepareJobs keeps those
    // jobs, MergeServerCopy merges the copy that arrived instead of
    // downloading, and Upload only starts the upload, which StepRun then
    // follows to its end (with the failure box); the mobile digest's
    // download (after the copy's) and upload (after the file's) are turns
    // of the run as well. EndRun gives up whatever
    // still runs and ends the jobs the save left unused. The base runs
    // nothing: BeginRun answers false and the save blocks as usual.
    virtual bool BeginRun(const std::wstring& path, const OpenFileInfo& record, SaveSwitches& switches)
    {
        (void)path;
        (void)record;
        (void)switches;
        return false;
    }
    virtual bool StepRun() { return false; }
    // Whether the run still waits for the file's own server copy: its
    // download, or the upload of the written file. The mobile digest's
    // transfers and the listing of the copy's folder that follow an upload
    // that went through do not count: giving them up leaves the server copy
    // up to date.
    virtual bool RunWaitsForServerCopy() const { return false; }
    virtual void EndRun() {}
    // The listings of the copy's folder that saves outside a run started
    // after their uploads: polled once each from the document's idle pass,
    // and those that ended tell the document which attachments the server
    // lacks. True while one still waits for the server.
    virtual bool StepListings() { return false; }
    // The listing an earlier run's end cut off (PendingUploads::Listings):
    // started for the file's record as after an upload, and followed by
    // StepListings.
    virtual void ListBeside(const OpenFileInfo& record) { (void)record; }
};
