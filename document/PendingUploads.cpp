#include "document/PendingUploads.h"

#include "document/PathIdentity.h"
#include "foundation/app/AppFolders.h"
#include "foundation/io/FileApi.h"
#include "foundation/io/PrivateFile.h"
#include "foundation/settings/IniFile.h"
#include "foundation/text/Unicode.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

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

std::string TextOf(const GUID& id) { return Utf8FromWide(GuidToWString(id)); }

GUID IdOf(const std::string& text)
{
    const std::wstring wide = WideFromUtf8(text);
    const GUID id = GuidFromText(wide);
    return GuidToWString(id) == wide ? id : GUID_NULL;
}

} // namespace

std::wstring PendingUploads::Path() const { return folder_.empty() ? std::wstring() : folder_ + kFileName; }

void PendingUploads::Load()
{
    if (loaded_)
        return;
    loaded_ = true;
    folder_ = folders::SettingsFolder();
    if (!folder_.empty() && folder_.back() != L'/')
        folder_ += L'/';
    std::string text;
    if (folder_.empty() || !vt::ReadWholeFile(NativePath(Path()), text, kListLimit))
        return;
    app::inifile list;
    list.Parse(text);
    std::vector<std::string> sections;
    list.EnumSections(sections);
    for (const std::string& section : sections) {
        if (list.GetString(section, kListingKey) == kListingDue) {
            const std::wstring file = WideFromUtf8(list.GetString(section, kFileKey));
            if (!file.empty() && file.front() == L'/' &&
                std::none_of(listings_.begin(), listings_.end(),
                             [&](const Listing& l) { return IsSameFilePath(l.file, file); }))
                listings_.push_back(Listing{file, false});
            continue;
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
            continue;
        entries_.push_back(std::move(entry));
    }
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
        changed_ = true;
        return;
    }
    if (known->file != file)
        changed_ = true;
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
    changed_ = true;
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
        changed_ = true;
        return;
    }
    if (known->file != file)
        changed_ = true;
    known->file = file;
    known->started = known->started || started;
}

void PendingUploads::Listed(const std::wstring& file)
{
    Load();
    if (std::erase_if(listings_, [&](const Listing& l) { return IsSameFilePath(l.file, file); }) > 0)
        changed_ = true;
}

std::vector<PendingUploads::Listing>& PendingUploads::Listings()
{
    Load();
    return listings_;
}

bool PendingUploads::Persist()
{
    if (!loaded_ || !changed_ || folder_.empty())
        return true;
    const std::string path = NativePath(Path());
    bool written = false;
    if (entries_.empty() && listings_.empty()) {
        written = vt::RemoveFile(path) || errno == ENOENT;
    } else if (EnsurePrivateFolder(folder_)) {
        app::inifile list;
        size_t n = 0;
        for (size_t i = 0; i < entries_.size(); ++i) {
            char section[16];
            std::snprintf(section, sizeof section, "%06zu", ++n);
            list.Set(section, kIdKey, TextOf(entries_[i].id));
            list.Set(section, kFileKey, Utf8FromWide(entries_[i].file));
        }
        for (const Listing& listing : listings_) {
            char section[16];
            std::snprintf(section, sizeof section, "%06zu", ++n);
            list.Set(section, kFileKey, Utf8FromWide(listing.file));
            list.Set(section, kListingKey, kListingDue);
        }
        std::string text;
        list.Serialize(text);
        written = vt::WritePrivateFileReplacing(path, text);
    }
    if (written)
        changed_ = false;
    return written;
}
