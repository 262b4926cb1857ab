/*
 * Keeps paths in memory, newest first, and moves them to and from a numbered settings section.
 * Loading fills a temporary store, converts the paths there and then reads the entries; saving
 * writes the entries first and converts after. The conversion touches the store alone, so saving
 * leaves the list as it was.
 */
#include "shell/RecentFileList.h"

#include "foundation/app/AppFiles.h"
#include "foundation/settings/Profile.h"

#include <algorithm>

namespace {

const std::wstring kSection = L"Recent File List";

std::wstring Key(size_t n) { return L"File" + std::to_wstring(n); }

// The portable conversion works on the store through the profile calls.
class StoreAccess : public VornApp::ProfileAccess {
public:
    // Only a reference is kept, so the store must outlive this object.
    explicit StoreAccess(CProfile& store) : store_(store) {}
    std::wstring GetProfileString(const std::wstring& section, const std::wstring& key,
                                  const std::wstring& defaultValue) override
    {
        return store_.GetString(section, key, defaultValue);
    }
    bool WriteProfileString(const std::wstring& section, const std::wstring& key, const std::wstring& value) override
    {
        store_.SetString(section, key, value);
        return true;
    }

private:
    CProfile& store_;
};

} // namespace

// Each entry needs its own menu command: 57631 - 57616 + 1 = 16, so a capacity of 20 becomes 16.
RecentFileList::RecentFileList(size_t capacity) : capacity_(std::min<size_t>(capacity, kLastCommand - kFirstCommand + 1)) {}

void RecentFileList::Add(const std::wstring& path)
{
    if (path.empty() || capacity_ == 0)
        return;
    // The comparison is exact: two spellings that differ in letter case are two entries.
    auto same = std::find(entries_.begin(), entries_.end(), path);
    if (same != entries_.end())
        entries_.erase(same);
    entries_.insert(entries_.begin(), path);
    if (entries_.size() > capacity_)
        entries_.resize(capacity_);
}

void RecentFileList::Remove(size_t index)
{
    if (index < entries_.size())
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
}

void RecentFileList::Clear()
{
    for (size_t i = 0; i < capacity_; ++i)
        Remove(0);
}

void RecentFileList::Read(const CProfile& store)
{
    entries_.clear();
    for (size_t n = 1; n <= capacity_; ++n) {
        std::wstring value = store.GetString(kSection, Key(n), L"");
        // A gap ends the list: with "File1" and "File3" stored, only "File1" is read.
        if (value.empty())
            break;
        entries_.push_back(std::move(value));
    }
}

void RecentFileList::Write(CProfile& store) const
{
    // Without this, writing three entries over five would leave "File4" and "File5" to be read
    // back.
    store.Delete(kSection);
    for (size_t i = 0; i < entries_.size(); ++i)
        store.SetString(kSection, Key(i + 1), entries_[i]);
}

bool RecentFileList::LoadFile(const std::wstring& path)
{
    entries_.clear();
    CProfile store;
    store.SetFileName(path);
    if (!store.Load())
        return false;
    StoreAccess access(store);
    VornApp::ConvertMruPaths(access, false);
    Read(store);
    return true;
}

bool RecentFileList::SaveFile(const std::wstring& path, bool relative) const
{
    CProfile store;
    store.SetFileName(path);
    Write(store);
    if (relative) {
        StoreAccess access(store);
        VornApp::ConvertMruPaths(access, true);
    }
    return store.Save();
}

std::wstring RecentFileList::MenuText(size_t index, const std::wstring& path)
{
    // Index 0 with "/a&b" gives "&1 /a&&b".
    std::wstring text = L"&" + std::to_wstring(index + 1) + L" ";
    for (wchar_t c : path) {
        text += c;
        if (c == L'&')
            text += L'&';
    }
    return text;
}
