/*
 * Builds, copies, searches, tests and stores the condition tree of a filter. The tree walks live
 * here once, and each node leaves its own part to the virtual CopySettings, MatchSelf,
 * WriteAttributes and ReadAttributes. Type numbers drive creation: cloning goes from GetType
 * through CreateByType, and reading goes from the "class" attribute through the same switch. Nodes
 * are held by shared_ptr, which FindParent relies on to hand out the parent.
 */
#include "model/TaskFilterCondition.h"

#include "foundation/text/Numbers.h"
#include "model/FilterNames.h"
#include "model/TaskFilterConditionDate.h"
#include "model/TaskFilterConditionDate2.h"
#include "model/TaskFilterConditionMonth.h"
#include "model/TaskFilterConditionPriority.h"
#include "model/TaskFilterConditionState.h"
#include "model/TaskFilterConditionText.h"
#include "model/TaskFilterConditionTimestamp.h"
#include "model/XmlDom.h"

std::wstring CTaskFilterCondition::GetDescription() const
{
    std::wstring text;
    Describe(text);
    return text;
}

TaskFilterConditionPtr CTaskFilterCondition::Create() { return std::make_shared<CTaskFilterCondition>(); }

// Clone and ReadChildren both depend on this switch. A class without its own case would come back
// as a text condition, whose CopySettings ignores a source of another class, so a clone would lose
// its settings.
TaskFilterConditionPtr CTaskFilterCondition::CreateByType(int32_t type)
{
    switch (type) {
    case kConditionBase:
        return CTaskFilterCondition::Create();
    case kConditionState:
        return CTaskFilterConditionState::Create();
    case kConditionDate:
        return CTaskFilterConditionDate::Create();
    case kConditionDate2:
        return CTaskFilterConditionDate2::Create();
    case kConditionMonth:
        return CTaskFilterConditionMonth::Create();
    case kConditionPriority:
        return CTaskFilterConditionPriority::Create();
    case kConditionTimestamp:
        return CTaskFilterConditionTimestamp::Create();
    default:
        return CTaskFilterConditionText::Create();
    }
}

TaskFilterConditionPtr CTaskFilterCondition::Clone() const
{
    TaskFilterConditionPtr copy = CreateByType(GetType());
    copy->CopyFrom(*this);
    return copy;
}

// The clones are collected before the swap, so an exception while cloning leaves the old children
// in place. After the swap the old children live on in the local list until the end, so
// CopySettings can still read a source that was one of them.
void CTaskFilterCondition::CopyFrom(const CTaskFilterCondition& other)
{
    if (&other == this)
        return;
    name = other.name;
    std::vector<TaskFilterConditionPtr> list;
    list.reserve(other.children.size());
    for (const TaskFilterConditionPtr& child : other.children)
        if (child)
            list.push_back(child->Clone());
    children.swap(list);
    CopySettings(other);
}

// With a base root over A and C, and B under A, the tree selects tasks that pass (A and B) or C.
bool CTaskFilterCondition::MatchTree(const TaskMatchContext& context) const
{
    if (!MatchSelf(context))
        return false;
    if (children.empty())
        return true;
    for (const TaskFilterConditionPtr& child : children)
        if (child && child->MatchTree(context))
            return true;
    return false;
}

bool CTaskFilterCondition::FindParent(const CTaskFilterCondition* target, TaskFilterConditionPtr* out)
{
    if (!out)
        return false;
    out->reset();
    for (const TaskFilterConditionPtr& child : children) {
        // The second half keeps a null target from matching a null entry. shared_from_this needs
        // this node to be owned by a shared_ptr already, as nodes from Create are.
        if (child.get() == target && target) {
            *out = shared_from_this();
            return true;
        }
    }
    for (const TaskFilterConditionPtr& child : children)
        if (child && child->FindParent(target, out))
            return true;
    return false;
}

TaskFilterConditionPtr CTaskFilterCondition::InsertChild(const CTaskFilterCondition* condition,
                                                         const CTaskFilterCondition* target)
{
    if (!condition)
        return nullptr;
    for (const TaskFilterConditionPtr& child : children)
        if (child.get() == condition)
            return nullptr;
    TaskFilterConditionPtr clone = condition->Clone();
    clone->children.clear();
    if (target) {
        for (TaskFilterConditionPtr& child : children) {
            if (child.get() == target) {
                // The local reference keeps the replaced node alive after its slot is overwritten,
                // so its children can move to the clone. Assigning to the slot keeps the position
                // among the siblings.
                TaskFilterConditionPtr old = child;
                child = clone;
                clone->children.swap(old->children);
                return clone;
            }
        }
    }
    children.push_back(clone);
    return clone;
}

bool CTaskFilterCondition::WriteElement(pugi::xml_node parent) const
{
    pugi::xml_node element = parent.append_child("condition");
    if (!element)
        return false;
    SetXmlAttr(element, "name", name);
    // ReadChildren picks the class to create from this attribute and skips an element without it.
    SetXmlAttr(element, "class", ConditionTypeToClass(GetType()));
    if (!WriteAttributes(element))
        return false;
    for (const TaskFilterConditionPtr& child : children)
        if (child)
            child->WriteElement(element);
    return true;
}

bool CTaskFilterCondition::ReadElement(pugi::xml_node node)
{
    if (node.type() != pugi::node_element || std::string_view(node.name()) != "condition")
        return false;
    if (HasXmlAttr(node, "name"))
        name = GetXmlAttr(node, "name");
    if (!ReadAttributes(node))
        return false;
    // Children are appended to those already present, so a second read into the same node adds to
    // the first.
    return ReadChildren(node, children);
}

bool CTaskFilterCondition::ReadChildren(pugi::xml_node node, std::vector<TaskFilterConditionPtr>& list)
{
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element || std::string_view(child.name()) != "condition")
            continue;
        if (!HasXmlAttr(child, "class"))
            continue;
        TaskFilterConditionPtr condition = CreateByType(ConditionClassToType(GetXmlAttr(child, "class")));
        condition->ReadElement(child);
        list.push_back(condition);
    }
    return true;
}

// ---- helpers of the condition classes ----------------------------------------------

void CTaskFilterCondition::SetNumberAttr(pugi::xml_node element, const char* name, int32_t value)
{
    SetXmlAttr(element, name, WFormat(L"%d", value));
}

bool CTaskFilterCondition::ReadFlagAttr(pugi::xml_node element, const char* name, bool& flag)
{
    // Starting from 0 makes a missing attribute read as false.
    int32_t value = 0;
    if (!ReadXmlInt32(element, name, value))
        return false;
    flag = value != 0;
    return true;
}

void CTaskFilterCondition::AppendNegatedEnding(std::wstring& text, bool negate)
{
    text += negate ? L"である場合を除く" : L"である場合";
}
