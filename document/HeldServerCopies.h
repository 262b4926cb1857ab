// The server copy each synchronised task file was last read from or
// uploaded as, kept across runs: its file's path and id, the SHA-1 digest
// of the copy's task-file bytes and the order of each folder's children in
// it (what a later save's merge compares both sides with). The end of the
// session writes a file without waiting for its upload, and another program
// on the folder may write it too, so after a start the file on disk is not
// always the server copy: this is how the next save still tells an order
// only this side changed from one another program uploaded. The digest
// tells whether the list needs writing; only the orders are taken back.
//
// A file on disk saved before the kept copy's file (a backup put back) is
// read as before: it is taken for the server copy until a save merges the
// server's; its entry goes, as does the entry of a path that holds another
// file.
//
// The list is kept in "server-copies.ini" of the settings folder (its
// owner's alone, replaced whole, removed when empty), beside the pending
// uploads. Nothing secret is kept: ids and a digest of bytes the server
// holds anyway.
//
// The document owns one (CVornDoc::held_server_copies) and calls it on the
// UI thread. The file is read at the first call that needs the list, from
// the settings folder of that moment (none without one). The list of a
// large file takes a while to write (its orders name every task), so a
// worker of the list's own writes it: the UI thread only hands it the
// entries, whose orders are shared, never changed. The program's end waits
// for the last write (Flush, or the list's end).
#pragma once

#include "foundation/app/SettingsFolderList.h"
#include "foundation/base/DateValue.h"
#include "foundation/base/Guid.h"
#include "model/OpenFileInfo.h"

#include <memory>
#include <string>
#include <vector>

class HeldServerCopies {
public:
    static constexpr wchar_t kFileName[] = L"server-copies.ini";

    HeldServerCopies();

    // The server copy the record holds (held_server_copy and its orders)
    // is the file's at `file`; a record that holds none, or does not
    // synchronise, forgets the file's entry. The file is compared by
    // IsSameFilePath.
    void Keep(const std::wstring& file, const OpenFileInfo& record);
    // The record just read from `file` takes the orders of the server copy
    // kept for it, when one is kept for that file and its id and the record
    // was saved no earlier than the file that kept it: true then. The
    // digest the record holds stays that of the bytes read: the file may
    // have been replaced by a copy that never took the server's (a copy
    // from another computer), so a server copy that differs from them is
    // merged in at the next save; its orders then tell an order only this
    // side changed. The entry of a file the record disproves (another id,
    // or saved before the file that kept it) is forgotten: the next write
    // leaves it out. An entry whose file is missing stays (a drive not
    // mounted comes back), and so does one of a file read that does not
    // synchronise (it may again).
    bool Apply(const std::wstring& file, OpenFileInfo& record);
    // Whether the entry kept for `file` was kept from another file than the
    // one the record was read from (a file opened, or one read where it
    // lies): another id, which Apply takes for a disproof too. False when
    // no entry is kept for the file. The entry stays; the pending uploads
    // of the path are judged by it (CVornDoc::DropDisprovedPending).
    bool KeptForAnotherFile(const std::wstring& file, const OpenFileInfo& record);
    // Hands the list to its worker when it changed since it was read or
    // written: the writes land in this order, the last state winning over
    // one not yet begun. False when the worker's last write failed (the list
    // is handed again then).
    bool Persist();
    // Waits until the list handed last is written; false when that write
    // failed (the next Persist tries it again).
    bool Flush() { return file_.Flush(); }

private:
    struct Entry {
        std::wstring file;
        GUID id = GUID_NULL;
        Sha1Digest digest{};
        // The save moment of the file when the copy was kept.
        DateValue moment = DateValue::Invalid();
        std::shared_ptr<const FolderOrders> orders;
    };
    void Load();
    std::vector<Entry>::iterator Find(const std::wstring& file);
    // The file read is another file than the one that kept the entry.
    static bool IsAnotherFile(const Entry& entry, const OpenFileInfo& record);
    // The file read does not descend from the entry's copy.
    static bool IsDisproved(const Entry& entry, const OpenFileInfo& record);

    std::vector<Entry> entries_;
    SettingsFolderList file_;
};
