#include "document/HeldServerCopies.h"

#include "document/PathIdentity.h"
#include "foundation/text/Unicode.h"

#include <algorithm>
#include <cstdio>

namespace {

// One section a file, named by its place in the list ("000001", ...): the
// file's path (UTF-8), its id, the copy's digest (hexadecimal), the file's
// save moment then (the day number, as the task file's moments are) and, under
// kOrderKey followed by the folder's id (the file's own top level under the
// null id), the ids of the folder's children in their order, joined by
// commas.
constexpr char kFileKey[] = "file";
constexpr char kIdKey[] = "id";
constexpr char kDigestKey[] = "digest";
constexpr char kMomentKey[] = "moment";
constexpr char kOrderKey[] = "order-";
constexpr size_t kGuidTextSize = 36;
// The list is read up to this size (the orders of a few large files).
constexpr uint64_t kListLimit = uint64_t{256} << 20;
// A file's moment read back may lose what it had below the second.
constexpr double kMomentSlack = 1.0 / 86400;

bool ReadMoment(const std::string& text, DateValue& moment)
{
    double value = 0;
    char end = 0;
    if (std::sscanf(text.c_str(), "%lf%c", &value, &end) != 1)
        return false;
    moment = DateValue(value);
    return moment.IsValid();
}

std::string MomentText(const DateValue& moment)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", moment.Value());
    return text;
}

// The ids of a folder's children as written; false when one does not read.
bool ReadIds(const std::string& text, std::vector<GUID>& ids)
{
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find(',', at), text.size());
        GUID id;
        if (end - at != kGuidTextSize || !SettingsFolderList::ReadId(std::string_view(text).substr(at, end - at), id))
            return false;
        ids.push_back(id);
        at = end + 1;
    }
    return !ids.empty();
}

std::string IdsText(const std::vector<GUID>& ids)
{
    std::string text;
    text.reserve(ids.size() * (kGuidTextSize + 1));
    for (const GUID& id : ids) {
        if (!text.empty())
            text += ',';
        text += SettingsFolderList::IdText(id);
    }
    return text;
}

} // namespace

HeldServerCopies::HeldServerCopies() : file_(kFileName, kListLimit) {}

void HeldServerCopies::Load()
{
    file_.Load([this](const app::inifile& list, const std::string& section) {
        Entry entry;
        entry.file = WideFromUtf8(list.GetString(section, kFileKey));
        size_t size = entry.digest.size();
        const std::string digest = list.GetString(section, kDigestKey);
        // What does not read as an entry is left out (and goes at the next
        // write), and so is a second entry of the same file.
        if (entry.file.empty() || entry.file.front() != L'/' ||
            !SettingsFolderList::ReadId(list.GetString(section, kIdKey), entry.id) || IsNullGuid(entry.id) ||
            digest.size() != 2 * entry.digest.size() ||
            list.GetHex(section, kDigestKey, entry.digest.data(), &size) != entry.digest.size() ||
            !ReadMoment(list.GetString(section, kMomentKey), entry.moment) || Find(entry.file) != entries_.end())
            return;
        auto orders = std::make_shared<FolderOrders>();
        std::vector<std::string> keys;
        list.EnumKeys(section, keys);
        for (const std::string& key : keys) {
            if (key.rfind(kOrderKey, 0) != 0)
                continue;
            GUID folder;
            std::vector<GUID> ids;
            if (!SettingsFolderList::ReadId(std::string_view(key).substr(sizeof kOrderKey - 1), folder) ||
                !ReadIds(list.GetString(section, key), ids) || !orders->emplace(folder, std::move(ids)).second)
                return;
        }
        entry.orders = std::move(orders);
        entries_.push_back(std::move(entry));
    });
}

std::vector<HeldServerCopies::Entry>::iterator HeldServerCopies::Find(const std::wstring& file)
{
    return std::find_if(entries_.begin(), entries_.end(),
                        [&](const Entry& e) { return IsSameFilePath(e.file, file); });
}

void HeldServerCopies::Keep(const std::wstring& file, const OpenFileInfo& record)
{
    if (file.empty() || file.front() != L'/')
        return;
    Load();
    auto known = Find(file);
    if (!record.inet || IsNullGuid(record.id) || !record.held_server_copy || !record.held_server_orders ||
        !record.mt.IsValid()) {
        if (known != entries_.end()) {
            entries_.erase(known);
            file_.Touched();
        }
        return;
    }
    if (known == entries_.end()) {
        entries_.emplace_back();
        known = std::prev(entries_.end());
    } else if (known->file == file && known->id == record.id && known->digest == *record.held_server_copy &&
               known->orders == record.held_server_orders) {
        return;
    }
    known->file = file;
    known->id = record.id;
    known->digest = *record.held_server_copy;
    known->moment = record.mt;
    known->orders = record.held_server_orders;
    file_.Touched();
}

bool HeldServerCopies::Apply(const std::wstring& file, OpenFileInfo& record)
{
    Load();
    const auto known = Find(file);
    if (known == entries_.end())
        return false;
    if (IsDisproved(*known, record)) {
        entries_.erase(known);
        file_.Touched();
        return false;
    }
    if (!record.inet || !record.mt.IsValid())
        return false;
    record.held_server_orders = known->orders;
    return true;
}

bool HeldServerCopies::IsAnotherFile(const Entry& entry, const OpenFileInfo& record) { return entry.id != record.id; }

bool HeldServerCopies::IsDisproved(const Entry& entry, const OpenFileInfo& record)
{
    // The file at the entry's path is another file (another id) or one
    // saved before the file that kept the copy (a backup put back): it does
    // not descend from that copy, nor does any later save of it, so the
    // entry is never taken again. A file read without a save moment proves
    // nothing by its moment.
    return IsAnotherFile(entry, record) || (record.mt.IsValid() && entry.moment - record.mt >= kMomentSlack);
}

bool HeldServerCopies::KeptForAnotherFile(const std::wstring& file, const OpenFileInfo& record)
{
    Load();
    const auto known = Find(file);
    return known != entries_.end() && IsAnotherFile(*known, record);
}

bool HeldServerCopies::Persist()
{
    // The entries as they are now: the orders are shared, the worker makes
    // the text.
    auto entries = std::make_shared<const std::vector<Entry>>(entries_);
    return file_.PersistLater(entries->size(), [entries](app::inifile& list, const std::string& section, size_t i) {
        const Entry& entry = (*entries)[i];
        list.Set(section, kFileKey, Utf8FromWide(entry.file));
        list.Set(section, kIdKey, SettingsFolderList::IdText(entry.id));
        list.SetHex(section, kDigestKey, entry.digest.data(), entry.digest.size());
        list.Set(section, kMomentKey, MomentText(entry.moment));
        for (const auto& [folder, ids] : *entry.orders)
            list.Set(section, kOrderKey + SettingsFolderList::IdText(folder), IdsText(ids));
    });
}
