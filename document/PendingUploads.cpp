#include "document/PendingUploads.h"

#include "document/PathIdentity.h"
#include "foundation/text/Unicode.h"

#include <algorithm>

namespace {

// One section a pending upload, named by its place in the list ("000001",
// "000002", ...): the attachment's id and the task file's path (UTF-8)
// under these keys. An earlier version named the section by the id and
// wrote only the path; such a section still reads as an entry. A due
// listing is a section after them with the path and kListingKey (no id:
// a version that knows no listings skips it).
constexpr char kIdKey[] = "id";
constexpr char kFileKey[] = "file";
constexpr char kListingKey[] = "listing";
constexpr char kListingDue[] = "due";
// The list is read up to this size (far more than any list of uploads).
constexpr uint64_t kListLimit = uint64_t{16} << 20;

GUID IdOf(const std::string& text)
{
    GUID id;
    return SettingsFolderList::ReadId(text, id) ? id : GUID_NULL;
}

} // namespace

PendingUploads::PendingUploads() : file_(kFileName, kListLimit) {}

void PendingUploads::Load()
{
    file_.Load([this](const app::inifile& list, const std::string& section) {
        if (list.GetString(section, kListingKey) == kListingDue) {
            const std::wstring file = WideFromUtf8(list.GetString(section, kFileKey));
            if (!file.empty() && file.front() == L'/' &&
                std::none_of(listings_.begin(), listings_.end(),
                             [&](const Listing& l) { return IsSameFilePath(l.file, file); }))
                listings_.push_back(Listing{file, false});
            return;
        }
        Entry entry;
        entry.id = IdOf(section);
        if (IsNullGuid(entry.id))
            entry.id = IdOf(list.GetString(section, kIdKey));
        entry.file = WideFromUtf8(list.GetString(section, kFileKey));
        // What does not read as an entry is left out (and goes at the next
        // write), and so is a second entry of the same upload.
        if (IsNullGuid(entry.id) || entry.file.empty() || entry.file.front() != L'/' ||
            Find(entry.file, entry.id) != entries_.end())
            return;
        entries_.push_back(std::move(entry));
    });
}

std::vector<PendingUploads::Entry>::iterator PendingUploads::Find(const std::wstring& file, const GUID& id)
{
    return std::find_if(entries_.begin(), entries_.end(),
                        [&](const Entry& e) { return e.id == id && IsSameFilePath(e.file, file); });
}

std::vector<PendingUploads::Entry>& PendingUploads::Entries()
{
    Load();
    return entries_;
}

void PendingUploads::Queued(const std::wstring& file, const GUID& id, int32_t job)
{
    Load();
    auto known = Find(file, id);
    if (known == entries_.end()) {
        entries_.push_back(Entry{id, file, job, false});
        file_.Touched();
        return;
    }
    if (known->file != file)
        file_.Touched();
    known->file = file;
    known->job = job;
    known->tried = false;
}

void PendingUploads::Forget(const std::wstring& file, const GUID& id)
{
    Load();
    auto known = Find(file, id);
    if (known == entries_.end())
        return;
    entries_.erase(known);
    file_.Touched();
}

void PendingUploads::Retry(const std::wstring& file)
{
    for (Entry& entry : Entries())
        if (entry.tried && IsSameFilePath(entry.file, file))
            entry.tried = false;
}

void PendingUploads::ListingDue(const std::wstring& file, bool started)
{
    Load();
    auto known = std::find_if(listings_.begin(), listings_.end(),
                              [&](const Listing& l) { return IsSameFilePath(l.file, file); });
    if (known == listings_.end()) {
        listings_.push_back(Listing{file, started});
        file_.Touched();
        return;
    }
    if (known->file != file)
        file_.Touched();
    known->file = file;
    known->started = known->started || started;
}

void PendingUploads::Listed(const std::wstring& file)
{
    Load();
    if (std::erase_if(listings_, [&](const Listing& l) { return IsSameFilePath(l.file, file); }) > 0)
        file_.Touched();
}

std::vector<PendingUploads::Listing>& PendingUploads::Listings()
{
    Load();
    return listings_;
}

std::vector<std::wstring> PendingUploads::Files()
{
    Load();
    std::vector<std::wstring> files;
    auto add = [&files](const std::wstring& file) {
        if (std::none_of(files.begin(), files.end(), [&](const std::wstring& f) { return IsSameFilePath(f, file); }))
            files.push_back(file);
    };
    for (const Entry& entry : entries_)
        add(entry.file);
    for (const Listing& listing : listings_)
        add(listing.file);
    return files;
}

void PendingUploads::Drop(const std::wstring& file)
{
    Load();
    const size_t dropped =
        std::erase_if(entries_, [&](const Entry& e) { return IsSameFilePath(e.file, file); }) +
        std::erase_if(listings_, [&](const Listing& l) { return IsSameFilePath(l.file, file); });
    if (dropped > 0)
        file_.Touched();
}

bool PendingUploads::Persist()
{
    return file_.Persist(entries_.size() + listings_.size(),
                         [this](app::inifile& list, const std::string& section, size_t i) {
                             if (i < entries_.size()) {
                                 list.Set(section, kIdKey, SettingsFolderList::IdText(entries_[i].id));
                                 list.Set(section, kFileKey, Utf8FromWide(entries_[i].file));
                                 return;
                             }
                             list.Set(section, kFileKey, Utf8FromWide(listings_[i - entries_.size()].file));
                             list.Set(section, kListingKey, kListingDue);
                         });
}
