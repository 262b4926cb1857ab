// Saved filters (a named tree of conditions plus the option that hides
// folders left empty) and the ordered filter set kept in "filter.xml" of the
// settings folder and in exported ".vflt" files: UTF-16LE with a byte-order
// mark, an XML declaration and one element per line, indented by TABs.
#pragma once

#include "model/Task.h"
#include "model/TaskFilterCondition.h"

#include <pugixml.hpp>

#include <memory>
#include <string>
#include <vector>

class CTaskFilter;
using TaskFilterPtr = std::shared_ptr<CTaskFilter>;

class CTaskFilter : public TaskRowFilter {
public:
    // Empty name, remove_empty off, a new base condition as root.
    CTaskFilter();
    CTaskFilter(const CTaskFilter&) = delete;
    CTaskFilter& operator=(const CTaskFilter&) = delete;
    ~CTaskFilter() override = default;

    static TaskFilterPtr Create();
    // A new filter with the source's name, flag and a deep copy of its tree.
    static TaskFilterPtr Clone(const CTaskFilter& source);

    // Takes the other's name and a deep copy of its tree; remove_empty stays.
    virtual void Assign(const CTaskFilter& other);
    // Filter-level additions to the "filter" element; none here.
    virtual bool WriteExtra(pugi::xml_node element) const
    {
        (void)element;
        return true;
    }
    virtual bool ReadExtra(pugi::xml_node element)
    {
        (void)element;
        return true;
    }
    // The filter-level test run before the condition tree; always true here.
    virtual bool PreMatch(const TaskMatchContext& context) const
    {
        (void)context;
        return true;
    }

    // PreMatch, then the root's tree.
    bool Match(const TaskMatchContext& context) const;

    // Inserts a clone of `condition` (without its children): under
    // `selected` when asChild, otherwise beside it (under the node that holds
    // it), or at the end of the root's children when nothing is selected.
    // Null when there is no condition, when asChild comes without a
    // selection, or when the selection is not a node of this tree.
    TaskFilterConditionPtr AddCondition(const CTaskFilterCondition* selected, const CTaskFilterCondition* condition,
                                        bool asChild);

    // A "filter" element with the top-level conditions below the parent.
    bool WriteElement(pugi::xml_node parent) const;
    // Reads a "filter" element; its conditions are appended to the root's.
    bool ReadElement(pugi::xml_node node);

    const TaskFilterConditionPtr& GetRoot() const { return root_; }

    // TaskRowFilter
    bool PassesRow(const TaskMatchContext& context) const override { return Match(context); }
    bool RemovesEmptyFolders() const override { return remove_empty; }

    std::wstring name;
    bool remove_empty = false;

private:
    TaskFilterConditionPtr root_;
};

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
    // Removes every filter and forgets the path.
    void Clear();
    const std::wstring& GetPath() const { return path_; }

private:
    std::vector<TaskFilterPtr> filters_;
    TaskFilterPtr default_filter_;
    std::wstring path_;
};

// The settings folder's "filter.xml".
std::wstring GetFilterFilePath();

// The bytes of a filter file for a document: UTF-16LE with the byte-order
// mark, the declaration, one element per line, nested elements indented by
// one TAB per level, CR LF line ends.
std::string FormatXmlIndented(const pugi::xml_document& document);
// Writes FormatXmlIndented of the document through a temporary file renamed
// over the path. False when the file could not be written completely.
bool WriteXmlIndented(const std::wstring& path, const pugi::xml_document& document);
// Reads a filter file: UTF-16LE or UTF-16BE with a byte-order mark, UTF-16LE
// without one, otherwise UTF-8. False when it cannot be read or parsed.
bool LoadXmlFile(const std::wstring& path, pugi::xml_document& document);
