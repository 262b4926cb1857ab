/*
 * Maintains what identifies a task file: its ids and keys, this installation's access log entry,
 * the attachment folder's name, and the known ids gone from the tree on disk. The folder name and
 * the key text are built from values RenewIds sets, so both change when it replaces those.
 */
#include "model/OpenFileInfo.h"

#include "foundation/text/Base64.h"
#include "foundation/io/Buffer.h"
#include "foundation/text/Numbers.h"
#include "foundation/io/Paths.h"
#include "foundation/crypto/Sha1.h"
#include "foundation/text/TextHelpers.h"
#include "foundation/text/Unicode.h"
#include "model/ModelHost.h"

#include <algorithm>
#include <iterator>
#include <memory>

bool IsMissingFileId(const GUID& id) { return IsNullGuid(id) || id == kReservedFileId; }

// Each of the two bytes wraps by itself without a carry: 0xFF in byte 14 becomes 0x00 and byte 13
// stays. Different installation ids therefore still give different keys.
GUID AccessLogUserKey(const GUID& installationId)
{
    uint8_t bytes[16];
    std::memcpy(bytes, GuidBytes(installationId), sizeof bytes);
    bytes[14] = static_cast<uint8_t>(bytes[14] + 1);
    bytes[15] = static_cast<uint8_t>(bytes[15] + 3);
    return GuidFromBytes(bytes);
}

GUID CurrentAccessLogUserKey() { return AccessLogUserKey(GetModelHost()->GetInstallationId()); }

// Both lists must be sorted in the same order for set_difference. Known A, B, C against A, C on
// disk leaves B; the result replaces that of the previous call.
void OpenFileInfo::NoteTreeOnDisk(const std::vector<GUID>& sorted)
{
    std::vector<GUID> gone;
    std::set_difference(known_ids.begin(), known_ids.end(), sorted.begin(), sorted.end(), std::back_inserter(gone));
    gone_ids.clear();
    gone_ids.insert_sorted(gone);
}

void OpenFileInfo::RenewIds(bool forced)
{
    const GUID installation = GetModelHost()->GetInstallationId();
    if (forced) {
        // A copy made to hand the tasks on carries no server account: its
        // descriptor (user and password, only obscured) stays with the file
        // it was made from.
        inet = false;
        WipeText(server);
        held_server_copy.reset();
        held_server_orders.reset();
        name.clear();
        owner.clear();
        id = NewRandomGuid();
        mid = installation;
    } else if (IsNullGuid(id)) {
        id = NewRandomGuid();
        mid = installation;
    }
    if (IsNullGuid(mid))
        mid = installation;
    // A null id was replaced above, so this stops for the reserved one, and the keys of such a
    // file stay untouched.
    if (IsMissingFileId(id))
        return;
    for (FileKey* key : {&key0, &key1, &key2}) {
        static const uint8_t kZero[16] = {};
        if (forced || std::memcmp(key->bytes, kZero, sizeof kZero) == 0)
            key->Generate();
    }
}

bool OpenFileInfo::GetOwnLog(AccessLogEntry& out) const
{
    auto it = access_log.find(CurrentAccessLogUserKey());
    if (it == access_log.end())
        return false;
    out = it->second;
    return true;
}

void OpenFileInfo::TouchOwnLog()
{
    const DateValue now = DateValue::Now();
    // try_emplace leaves an existing entry as it is, so later calls move only `mt`.
    auto [it, added] = access_log.try_emplace(CurrentAccessLogUserKey());
    if (added)
        it->second.ct = now;
    it->second.mt = now;
}

std::wstring OpenFileInfo::GetAttachmentFolder() const
{
    uint32_t word = 0;
    // Bytes 78 56 34 12 give the prefix "12345678-".
    std::memcpy(&word, GuidBytes(mid), sizeof word); // little-endian, as stored
    std::wstring folder = WFormat(L"%08x-", word) + GuidToWString(id);
    if (!path.empty()) {
        std::wstring title = GetPathTitle(path);
        if (!title.empty()) {
            // Upper case first, so titles that differ only in case give the same folder name.
            VornApp::MakeUpper(title);
            std::string bytes;
            AppendUtf16LE(bytes, title);
            uint32_t crc = CalcCrc32(static_cast<uint32_t>(bytes.size()), bytes.data());
            folder += WFormat(L"-%08x", crc);
        }
    }
    return folder;
}

std::wstring OpenFileInfo::GetKeyText() const
{
    std::unique_ptr<char[]> text(Base64UrlEncode(key2.bytes, sizeof key2.bytes));
    return text ? WideFromUtf8(text.get()) : std::wstring();
}
