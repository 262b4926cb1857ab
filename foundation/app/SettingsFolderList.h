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
// on one thread. A large list may be written by a worker of its own
// (PersistLater): the owner's thread then only hands it the entries.
#pragma once

#include "foundation/base/Guid.h"
#include "foundation/settings/IniFile.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class SettingsFolderList {
public:
    // The file's name in the settings folder, and the size up to which it
    // is read (a larger file reads as none).
    SettingsFolderList(const wchar_t* fileName, uint64_t readLimit);
    // Waits for the write handed last (PersistLater).
    ~SettingsFolderList();
    SettingsFolderList(const SettingsFolderList&) = delete;
    SettingsFolderList& operator=(const SettingsFolderList&) = delete;

    // Sets the keys of the entry at an index in the section it is given.
    using Fill = std::function<void(app::inifile&, const std::string&, size_t)>;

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
    // A write handed to the worker before lands first.
    bool Persist(size_t count, const Fill& fill);
    // As Persist, but the list is made and written by the list's worker, so
    // that the caller does not wait for it: `fill` runs there, later, and
    // holds what it writes by value (the owner's entries as they are now).
    // The writes land in the order handed; one not begun when the next is
    // handed is left for it (the last state wins). False (errno set) when
    // the worker's last write failed: the list is then handed again even
    // when not touched. Without a worker it writes here.
    bool PersistLater(size_t count, Fill fill);
    // Waits until the list handed last is written; false (errno set) when
    // that write failed, which leaves the list touched.
    bool Flush();

    // The section of the entry at `index` (from 0).
    static std::string SectionName(size_t index);
    // An id as the lists write it, lower case and dashed (36 characters).
    static std::string IdText(const GUID& id);
    // The id `text` holds in exactly that form; false for anything else.
    static bool ReadId(std::string_view text, GUID& id);

private:
    class Writer;
    std::wstring Path() const;
    // The errno of the worker's last write when it failed (0 otherwise),
    // told once: the list is touched again then.
    int TakeWriteFailure();

    std::wstring name_;
    uint64_t limit_;
    std::wstring folder_; // the settings folder the list was read from
    bool loaded_ = false;
    bool changed_ = false;
    std::unique_ptr<Writer> writer_; // made at the first PersistLater
};
