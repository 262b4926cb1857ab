// A saved filter: a named tree of conditions plus the option that hides
// folders left empty.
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
