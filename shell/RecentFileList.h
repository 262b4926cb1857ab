// The recent-file list: the task files opened or saved last, most recent
// first, at most a fixed number of them. It lives in the private settings
// file "mru.ini" of the settings folder, section "Recent File List", keys
// "File1", "File2", ... In portable mode the file keeps the paths relative
// to the program between runs (VornApp::ConvertMruPaths).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class CProfile;

class RecentFileList {
public:
    // The commands of the File menu's entries (the first one also stands
    // for the empty list).
    static constexpr int kFirstCommand = 57616;
    static constexpr int kLastCommand = 57631;
    // The menu's placeholder while the list is empty.
    static constexpr const wchar_t* kPlaceholder = L"最近使ったファイル";

    explicit RecentFileList(size_t capacity = 8);

    size_t Capacity() const { return capacity_; }
    const std::vector<std::wstring>& Entries() const { return entries_; }
    // Puts the path first; the same path further down moves up, and the
    // last entry drops off when the list is full. An empty path is ignored.
    void Add(const std::wstring& path);
    // Removes the entry; an index outside the list does nothing.
    void Remove(size_t index);
    // Removes the first entry as many times as the list can hold entries.
    void Clear();
    // The clear command's state: the list can hold entries and has a first one.
    bool CanClear() const { return capacity_ > 0 && !entries_.empty() && !entries_.front().empty(); }

    // "File1".."FileN" of the store, up to the first empty one.
    void Read(const CProfile& store);
    // The section written anew with the entries.
    void Write(CProfile& store) const;
    // The list's file: in portable mode the stored relative paths are made
    // absolute first. False (the list empty) when the file cannot be read.
    bool LoadFile(const std::wstring& path);
    // Writes the file; `relative` (portable mode, after a complete start)
    // stores the paths relative to the program. False when the write failed.
    bool SaveFile(const std::wstring& path, bool relative) const;

    // The File menu's text of an entry: "&<n> " and the path, each "&" of
    // the path doubled so that it is no mnemonic.
    static std::wstring MenuText(size_t index, const std::wstring& path);

private:
    size_t capacity_;
    std::vector<std::wstring> entries_;
};
