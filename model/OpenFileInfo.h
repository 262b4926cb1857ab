// The record each open task file carries: identity, keys, names, change
// counters, flags, the file's calendar, and the deletion map, access log and
// known-id set that travel with the file (and, for the recycle bin, where
// its attachments are stored).
#pragma once

#include "foundation/base/DateValue.h"
#include "foundation/base/FileKey.h"
#include "foundation/base/Guid.h"
#include "foundation/crypto/Sha1.h"
#include "model/Calendar.h"
#include "model/GuidSet.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

// The id {00000000-0000-0000-0000-000000000001}: it counts as no id (no keys,
// no sync, no merge, no access log).
inline constexpr GUID kReservedFileId{0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};

// Null or the reserved id.
bool IsMissingFileId(const GUID& id);
// A file id of its own: neither null nor the reserved id.
inline bool IsRealFileId(const GUID& id) { return !IsMissingFileId(id); }

struct AccessLogEntry {
    DateValue ct = DateValue::Null(); // first access
    DateValue mt = DateValue::Null(); // latest access

    void Clear()
    {
        ct.SetNull();
        mt.SetNull();
    }
    // Either moment is not set.
    bool IsIncomplete() const { return !IsDateSet(ct) || !IsDateSet(mt); }
};

// The order of each folder's children, by id; the file's own tasks stand
// under the null id.
using FolderOrders = std::unordered_map<GUID, std::vector<GUID>>;

struct OpenFileInfo {
    GUID id = GUID_NULL;
    GUID mid = GUID_NULL; // installation that last gave the file new ids
    FileKey key0;
    FileKey key1;
    FileKey key2;
    int32_t saved_changes = 0;
    int32_t changes = 0;
    std::wstring name;
    std::wstring path;
    std::wstring server; // opaque server descriptor text
    DateValue ct = DateValue(0.0);
    DateValue mt = DateValue(0.0);
    uint32_t size = 0;
    std::wstring owner; // read from older files, never written
    bool writable = true;
    bool dayval = true;
    bool inet = false;
    uint32_t activated_tick = 0;
    CalendarPtr calendar; // shared by copies of the record
    std::map<GUID, DateValue> deletions;
    std::map<GUID, AccessLogEntry> access_log;
    GuidSet known_ids;
    // Not in the file: of those, the ids its tree on disk did not hold
    // when it was last read or written (tasks deleted, moved out).
    GuidSet gone_ids;
    // Notes the tree ids (sorted, unique) the file on disk holds now.
    void NoteTreeOnDisk(const std::vector<GUID>& sorted);
    // Whether the file on disk held a task under the id when it was last
    // read or written.
    bool HeldOnDisk(const GUID& id) const { return known_ids.count(id) != 0 && gone_ids.count(id) == 0; }
    // The recycle bin's own (other files have none): for each attachment of
    // its tasks, by attachment id, the path of the task file whose attachment
    // store holds its stored file. A deleted task's stored files stay in the
    // store of the file it came from; this is how they are found again. The
    // "store" elements of the bin file; only ids that a task of the file
    // still holds are written.
    std::map<GUID, std::wstring> attachment_stores;
    // Not in the file: the server copy whose every change the tasks of this
    // record already hold, by the SHA-1 digest of its task-file bytes (the
    // copy a save of this file merged or found held, or the bytes it
    // uploaded); none before any, and none for a file given new ids.
    std::optional<Sha1Digest> held_server_copy;
    // Not in the file: the order of each folder's children in that server
    // copy, where it is known (a copy merged or uploaded, in this run or an
    // earlier one): the merge of a later server copy tells by it whose order
    // of a folder changed since. None when unknown.
    std::shared_ptr<const FolderOrders> held_server_orders;

    // Gives the record the ids it needs; forced makes it a different file
    // (new id and keys, no sync: `inet` off, `server` wiped, no name or
    // owner).
    void RenewIds(bool forced);
    // The entry of this installation's user key; false when there is none.
    bool GetOwnLog(AccessLogEntry& out) const;
    // Creates this installation's entry (first and latest access now) or
    // moves its latest access to now.
    void TouchOwnLog();
    // "%08x-" of mid's first word, the dashed id, and "-%08x" of the CRC of
    // the upper-case file title when the record has a path.
    std::wstring GetAttachmentFolder() const;
    // key2 as URL-safe Base64 without fill (86 characters).
    std::wstring GetKeyText() const;
};

// The access-log key of an installation: byte 14 plus 1, byte 15 plus 3.
GUID AccessLogUserKey(const GUID& installationId);
// The key of this installation (from the model host's installation id).
GUID CurrentAccessLogUserKey();
