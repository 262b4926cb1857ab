// The conditions of a saved filter: a tree of tests that select tasks. Along
// a path from the root the tests combine with AND, among siblings with OR.
// Each condition is stored as one "condition" element of the filter file and
// describes itself in one line for the filter dialogs. This is the base node
// and the family's shared vocabulary; each kind of test is a class of its own
// (TaskFilterCondition*.h).
#pragma once

#include "foundation/base/DateValue.h"
#include "model/FilterNames.h"
#include "model/Task.h"

#include <pugixml.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CTaskFilterCondition;
using TaskFilterConditionPtr = std::shared_ptr<CTaskFilterCondition>;

// The base node (type 0, class text "base"): its own test always passes. A
// filter's root is always such a node.
class CTaskFilterCondition : public std::enable_shared_from_this<CTaskFilterCondition> {
public:
    CTaskFilterCondition() = default;
    CTaskFilterCondition(const CTaskFilterCondition&) = delete;
    CTaskFilterCondition& operator=(const CTaskFilterCondition&) = delete;
    virtual ~CTaskFilterCondition() = default;

    virtual int32_t GetType() const { return kConditionBase; }
    // The one-line description (empty for a base node).
    std::wstring GetDescription() const;
    // Copies the type-specific fields of a condition of the same class;
    // nothing for any other.
    virtual void CopySettings(const CTaskFilterCondition& other) { (void)other; }
    // Adds the class's own attributes to a "condition" element.
    virtual bool WriteAttributes(pugi::xml_node element) const
    {
        (void)element;
        return true;
    }
    // Puts the reading defaults in place, then reads the class's attributes.
    // False when a value does not convert; what was read before stays.
    virtual bool ReadAttributes(pugi::xml_node element)
    {
        (void)element;
        return true;
    }
    // The node's own test.
    virtual bool MatchSelf(const TaskMatchContext& context) const
    {
        (void)context;
        return true;
    }
    // Appends the description.
    virtual void Describe(std::wstring& text) const { (void)text; }

    // A new condition with the values of a new one of its class.
    static TaskFilterConditionPtr Create();
    // 0 base, 1 text, 2 state, 3 date, 4 date2, 5 month, 6 priority,
    // 7 timestamp; any other number gives a text condition.
    static TaskFilterConditionPtr CreateByType(int32_t type);
    // A deep copy.
    TaskFilterConditionPtr Clone() const;
    // Takes the other's name, clones of its children and its settings.
    void CopyFrom(const CTaskFilterCondition& other);

    // The own test, then the first child subtree that passes (none needed
    // when there are no children).
    bool MatchTree(const TaskMatchContext& context) const;

    // Searches the tree below this node for the node whose child list holds
    // the target (by identity). Null `out`: false at once; otherwise it is
    // cleared first and set on success.
    bool FindParent(const CTaskFilterCondition* target, TaskFilterConditionPtr* out);
    // Inserts a clone of the condition without its children: in the target's
    // place (taking over the target's children) when the target is one of
    // this node's children, otherwise at the end. Null, with nothing changed,
    // when the condition itself already is one of this node's children.
    TaskFilterConditionPtr InsertChild(const CTaskFilterCondition* condition, const CTaskFilterCondition* target);

    // Writes this condition and its subtree below the parent element.
    bool WriteElement(pugi::xml_node parent) const;
    // Fills this condition from one "condition" element (and its children).
    bool ReadElement(pugi::xml_node node);
    // Appends a condition for every "condition" element among the node's
    // children; elements without "class" are skipped whole.
    static bool ReadChildren(pugi::xml_node node, std::vector<TaskFilterConditionPtr>& list);

    std::wstring name;
    std::vector<TaskFilterConditionPtr> children;

protected:
    // What the condition classes share in their attributes and descriptions.
    static void SetNumberAttr(pugi::xml_node element, const char* name, int32_t value);
    // A flag attribute: true when present and a non-zero integer. False when
    // the value is present but no integer.
    static bool ReadFlagAttr(pugi::xml_node element, const char* name, bool& flag);
    // "である場合" or, negated, "である場合を除く".
    static void AppendNegatedEnding(std::wstring& text, bool negate);
    // The other condition as this class; null when it is of another class.
    template <class T>
    static const T* SameClass(const CTaskFilterCondition& other)
    {
        return dynamic_cast<const T*>(&other);
    }
};
