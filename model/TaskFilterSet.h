// The ordered set of saved filters, kept in "filter.xml" of the settings
// folder and in exported ".vflt" files: UTF-16LE with a byte-order mark, an
// XML declaration and one element per line, indented by TABs.
#pragma once

#include "model/TaskFilter.h"

#include <string>
#include <vector>

// What an import of a filter file came to: its filters brought in (none
// when the file holds none, or only filters the set holds), the file not
// read (missing, not readable, too large), no well-formed XML (damaged, or a
// file of another kind), or well-formed XML that is no filter file (its root
// is not `filterset`: a task file, a calendar). Nothing is added but for
// Imported.
enum class FilterImport { Imported, Unreadable, Malformed, NotFilterFile };

class CTaskFilterSet {
public:
    CTaskFilterSet();
    ~CTaskFilterSet();
    CTaskFilterSet(const CTaskFilterSet&) = delete;
    CTaskFilterSet& operator=(const CTaskFilterSet&) = delete;

    int GetCount() const { return static_cast<int>(filters_.size()); }
    // Filter i, or the default filter (passes every task) out of range.
    TaskFilterPtr Get(int index) const;
    // A clone goes before filter i; -1, anything below and i >= count append.
    void Insert(const CTaskFilter& filter, int index);
    // Filter i becomes a clone of the filter; nothing out of range.
    void Replace(const CTaskFilter& filter, int index);
    void Remove(int index);
    // Filter `from` moves right behind the filter numbered `after` (first for
    // -1); nothing unless 0 <= from < count and -1 <= after < count.
    void Move(int from, int after);

    // Writes every filter to the path (the remembered one without a path)
    // through a temporary file that replaces the target. False when the
    // document could not be built, there is no path, or the write failed.
    bool Save(const std::wstring& path) const;
    bool Save() const;
    // Appends the filters of the file; remembers the path. False when the
    // file is missing or does not parse (nothing added).
    bool Load(const std::wstring& path);
    bool Load();
    // Brings in the filters of a filter file behind the set's own, in the
    // file's order, so that no two filters share a name: a filter the set
    // already holds (same conditions, same switch) under its name, or under
    // its name numbered as below, is not added again; one whose name is
    // taken by a different filter comes in under the name followed by
    // " (2)", " (3)", ... (the first free one).
    // The set's path stays.
    FilterImport Import(const std::wstring& path);
    // Removes every filter and forgets the path.
    void Clear();
    const std::wstring& GetPath() const { return path_; }

private:
    // Appends the filters of a `filterset` element.
    void ReadFilters(const pugi::xml_node& root);

    std::vector<TaskFilterPtr> filters_;
    TaskFilterPtr default_filter_;
    std::wstring path_;
};

// The settings folder's "filter.xml".
std::wstring GetFilterFilePath();
