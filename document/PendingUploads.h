// The attachment uploads this program queued that were not yet seen to
// end well: each by the task file whose server it goes to (its path) and
// the attachment's id, so that two files whose tasks share an attachment
// (a file and its copy saved under another name) each keep their own
// upload; with this run's job of it. The list is kept in
// "pending-uploads.ini" of the settings folder (its owner's alone, replaced
// whole, removed when nothing is pending), which outlasts a logout, a
// reboot and a kill: an upload that the program's end or a kill cut off is
// queued again once its file is open after the next start. Beside them,
// the files whose server copy went up while the listing of its folder that
// follows (which names the attachments the server lacks) was not yet taken
// in: an end that cuts the listing off leaves it to the next start, once
// the file is open. The entries of a path go once the file there is seen
// not to be theirs (the document judges it, also for a file not open: see
// CVornDoc::DropDisprovedPending); a missing file keeps them. Nothing
// secret is kept: a new job takes the keys and the server from the file.
//
// The document owns one (CVornDoc::pending_uploads) and calls it on the UI
// thread. The file is read at the first call that needs the list, from the
// settings folder of that moment (none without one).
#pragma once

#include "foundation/app/SettingsFolderList.h"
#include "foundation/base/Guid.h"

#include <cstdint>
#include <string>
#include <vector>

class PendingUploads {
public:
    static constexpr wchar_t kFileName[] = L"pending-uploads.ini";

    PendingUploads();

    struct Entry {
        GUID id = GUID_NULL; // the attachment
        std::wstring file;   // the task file's path
        int32_t job = 0;     // this run's job of it, 0 before one was queued
        bool tried = false;  // this run's job ended without the upload
    };

    // The upload of the attachment to the file's server was queued as the
    // job: it is pending until Forget. The file is compared by
    // IsSameFilePath.
    void Queued(const std::wstring& file, const GUID& id, int32_t job);
    // The attachment's upload to the file's server ended well, or there is
    // nothing left to send there; another file's entry of the same
    // attachment stays.
    void Forget(const std::wstring& file, const GUID& id);
    // The entries of the file (by path, as IsSameFilePath compares) whose
    // jobs ended without the upload may be queued again.
    void Retry(const std::wstring& file);
    // The entries, oldest first; a caller that changes one calls Touched.
    std::vector<Entry>& Entries();
    void Touched() { file_.Touched(); }
    // Neither an upload nor a listing is pending.
    bool Empty() { return Entries().empty() && listings_.empty(); }

    // A listing of the folder of a file's server copy.
    struct Listing {
        std::wstring file;    // the task file's path
        bool started = false; // this run started one
    };
    // The server copy of the file went up: the listing after it is due
    // until Listed; `started` tells whether this run started it.
    void ListingDue(const std::wstring& file, bool started);
    // A listing of the file's folder was taken in whole.
    void Listed(const std::wstring& file);
    // The due listings, oldest first; a caller may set `started`.
    std::vector<Listing>& Listings();

    // The task files the uploads and listings name, each once (as
    // IsSameFilePath compares), oldest first.
    std::vector<std::wstring> Files();
    // The file at `file` is not the one its entries were made for (another
    // file, or one no longer synchronised: the document judges it): its
    // uploads and its due listing go, whether a job of this run sends one
    // or not (the job runs on). Another file's entries stay.
    void Drop(const std::wstring& file);
    // Writes the list when it changed since it was read or written; false
    // when that write failed (it is tried again at the next call).
    bool Persist();

private:
    void Load();
    std::vector<Entry>::iterator Find(const std::wstring& file, const GUID& id);

    std::vector<Entry> entries_;
    std::vector<Listing> listings_;
    SettingsFolderList file_;
};
