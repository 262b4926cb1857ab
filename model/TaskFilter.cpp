/*
 * Keeps a task filter as a tree of conditions under one base node, and tests tasks against it,
 * copies it, extends it and stores it as XML. The base node exists from construction on and is
 * never written itself: only its children go into the filter element, and reading fills the
 * children of the base node already there.
 */
#include "model/TaskFilter.h"

#include "foundation/text/Numbers.h"
#include "foundation/text/Unicode.h"
#include "model/ModelHost.h"
#include "model/XmlDom.h"
#include "foundation/io/FileApi.h"

#include <iterator>
#include <sstream>
#include <string_view>

// ---- the filter ----------------------------------------------------------------

CTaskFilter::CTaskFilter() : root_(CTaskFilterCondition::CreateByType(kConditionBase)) {}

TaskFilterPtr CTaskFilter::Create() { return std::make_shared<CTaskFilter>(); }

TaskFilterPtr CTaskFilter::Clone(const CTaskFilter& source)
{
    // Assign carries over the name and the condition tree but not remove_empty, so that flag has
    // to be copied separately here.
    TaskFilterPtr filter = Create();
    filter->name = source.name;
    filter->remove_empty = source.remove_empty;
    filter->Assign(source);
    return filter;
}

void CTaskFilter::Assign(const CTaskFilter& other)
{
    if (&other == this)
        return;
    name = other.name;
    // The tree is cloned, so later edits to one filter's conditions don't reach the other; a
    // source without a root gives a fresh base node.
    root_ = other.root_ ? other.root_->Clone() : CTaskFilterCondition::CreateByType(kConditionBase);
}

bool CTaskFilter::Match(const TaskMatchContext& context) const
{
    // PreMatch runs first and spares the tree walk when it refuses; without a root nothing
    // matches.
    return PreMatch(context) && root_ && root_->MatchTree(context);
}

TaskFilterConditionPtr CTaskFilter::AddCondition(const CTaskFilterCondition* selected,
                                                 const CTaskFilterCondition* condition, bool asChild)
{
    if (!condition)
        return nullptr;
    TaskFilterConditionPtr parent;
    // As a child, the new condition goes under the selection itself; otherwise it goes under the
    // selection's parent, or under the root when nothing is selected.
    if (asChild) {
        if (!selected)
            return nullptr;
        // The selection must be a node of this tree.
        if (selected == root_.get()) {
            parent = root_;
        } else {
            // The caller has only a raw pointer, so the owning shared pointer is looked up among
            // the children of the selection's parent.
            TaskFilterConditionPtr holder;
            if (!root_->FindParent(selected, &holder))
                return nullptr;
            for (const TaskFilterConditionPtr& child : holder->children)
                if (child.get() == selected)
                    parent = child;
        }
    } else if (!selected) {
        parent = root_;
    } else if (!root_->FindParent(selected, &parent)) {
        return nullptr;
    }
    if (!parent)
        return nullptr;
    return parent->InsertChild(condition, nullptr);
}

bool CTaskFilter::WriteElement(pugi::xml_node parent) const
{
    pugi::xml_node element = parent.append_child("filter");
    if (!element)
        return false;
    SetXmlAttr(element, "name", name);
    if (remove_empty)
        SetXmlAttr(element, "remove_empty", L"1");
    if (!WriteExtra(element))
        return false;
    for (const TaskFilterConditionPtr& condition : root_->children)
        if (condition)
            condition->WriteElement(element);
    return true;
}

bool CTaskFilter::ReadElement(pugi::xml_node node)
{
    if (node.type() != pugi::node_element || std::string_view(node.name()) != "filter")
        return false;
    if (HasXmlAttr(node, "name"))
        name = GetXmlAttr(node, "name");
    int32_t flag = 0;
    // An absent attribute means false, matching the writer, which leaves it out when unset; an
    // absent name instead keeps the current one.
    remove_empty = ReadXmlInt32(node, "remove_empty", flag) && flag != 0;
    CTaskFilterCondition::ReadChildren(node, root_->children);
    return true;
}
