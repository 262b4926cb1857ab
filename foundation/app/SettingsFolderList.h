// A private list of the program's, kept as INI text in a file of the
// settings folder: read once, at the first call that needs it, from the
// settings folder of that moment (none without one), and written back
// whole when its owner changed it. The file is its owner's alone (0600, in
// a private folder), replaced whole through the atomic writer, and removed
// when the list holds no entry. Each entry is one section, named by its
// place in the list ("000001", "000002", ...); the keys are the owner's.
//
// The owner (the document's lists of pending uploads and of held server
// copies) keeps its entries itself and reads and writes them through this
// on one thread.
#pragma once

#include "foundation/base/Guid.h"
#include "foundation/settings/IniFile.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class SettingsFolderList {
public:
    // The file's name in the settings folder, and the size up to which it
    // is read (a larger file reads as none).
    SettingsFolderList(const wchar_t* fileName, uint64_t readLimit) : name_(fileName), limit_(readLimit) {}

    // The first call reads the file and hands `entry` each section of it,
    // in the order of their names, with the list read; nothing is handed
    // at a later call, nor without a settings folder, nor when the file is
    // missing, unreadable or larger than the limit. True when it read.
    bool Load(const std::function<void(const app::inifile&, const std::string&)>& entry);
    // The owner changed its entries since the list was read or written.
    void Touched() { changed_ = true; }
    // Writes the list when it was touched since it was read or written:
    // `fill` sets the keys of each of the `count` entries in the section it
    // is given; no entry removes the file (a missing file counts as
    // removed). True when nothing needed writing or the write went through;
    // false (errno set) leaves the list touched, to be tried at the next call.
    bool Persist(size_t count, const std::function<void(app::inifile&, const std::string&, size_t)>& fill);

    // The section of the entry at `index` (from 0).
    static std::string SectionName(size_t index);
    // An id as the lists write it, lower case and dashed (36 characters).
    static std::string IdText(const GUID& id);
    // The id `text` holds in exactly that form; false for anything else.
    static bool ReadId(std::string_view text, GUID& id);

private:
    std::wstring Path() const;

    std::wstring name_;
    uint64_t limit_;
    std::wstring folder_; // the settings folder the list was read from
    bool loaded_ = false;
    bool changed_ = false;
};
