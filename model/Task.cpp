/*
 * Holds the task tree: linking and copying nodes, searching, building the list of visible rows,
 * change stamps and the state derived from dates. A node owns its children through counted
 * pointers, while the parent link is a plain pointer that every removal must clear. Field changes
 * only set the dirty flag; Touch later turns it into a new modification time and counter. The wait
 * state is cached in each node and stays as it is until InvalidateCache is called.
 */
#include "model/Task.h"

#include "model/ModelHost.h"

#include <algorithm>
#include <stdexcept>

// ---- rows ----------------------------------------------------------------------

void TaskRowList::Reset()
{
    // Needed before a list is used for another collection, because CollectRows clears top_level on
    // its first node.
    rows.clear();
    filter = nullptr;
    calendar = nullptr;
    hide_finished = false;
    collapse_closed = false;
    top_level = true;
}

// ---- the data record -----------------------------------------------------------------

void TASK::InitData() { static_cast<TASK_BASE&>(*this) = TASK_BASE(); }

TASK& TASK::operator=(const TASK& other)
{
    if (this == &other)
        return *this;
    // The change counter never goes down by an assignment: with 7 here and 3 in the source it
    // stays 7.
    int32_t ownMs = ms;
    static_cast<TASK_BASE&>(*this) = static_cast<const TASK_BASE&>(other);
    ms = std::max(ownMs, other.ms);
    // A deep copy, so that later changes to one task's calendar do not reach the other. The node's
    // kind and its place in the tree are not part of the record and stay.
    calendar = other.calendar ? std::make_shared<CCalendar>(*other.calendar) : nullptr;
    return *this;
}

// ---- life cycle ---------------------------------------------------------------------------

CTask::CTask(TaskNodeKind kind) : kind_(kind) {}

// Passing the parent itself as after puts the task first; null puts it last. Without a parent the
// returned pointer is the task's only owner.
TaskPtr CTask::Create(CTask* parent, CTask* after, TaskNodeKind kind)
{
    TaskPtr task(new CTask(kind));
    if (parent)
        InsertChild(task.get(), after, parent);
    return task;
}

void CTask::Release()
{
    if (--ref_count <= 0)
        delete this;
}

CTask::~CTask()
{
    CCalendar::ForgetTask(this);
    // Children can outlive this node when someone else holds them, so their parent link must not
    // be left pointing here.
    for (TaskPtr& child : children)
        child->parent = nullptr;
    children.clear();
}

// ---- tree operations -----------------------------------------------------------------------

bool CTask::InsertChild(CTask* child, CTask* after, CTask* parent)
{
    // A node may not go under itself or its own descendant, which would close the tree into a
    // loop.
    if (!child || !parent || child == parent || parent->IsDescendantOf(child))
        return false;
    // Our own reference keeps the child alive while it leaves its old parent.
    TaskPtr hold(child);
    // Comes before the position is looked up, because a move within the same parent changes that
    // list. If after is the child itself, it is no longer found and the child goes to the end.
    if (child->parent)
        RemoveChild(child, child->parent);
    child->parent = parent;
    auto& list = parent->children;
    if (after == parent) {
        list.insert(list.begin(), hold);
        return true;
    }
    auto it = std::find_if(list.begin(), list.end(), [after](const TaskPtr& p) { return after && p.get() == after; });
    if (it != list.end())
        list.insert(it + 1, hold);
    else
        list.push_back(hold);
    return true;
}

bool CTask::RemoveChild(CTask* child, CTask* parent)
{
    if (!child || !parent || child->parent != parent)
        return false;
    auto& list = parent->children;
    auto it = std::find_if(list.begin(), list.end(), [child](const TaskPtr& p) { return p.get() == child; });
    if (it == list.end())
        return false;
    child->parent = nullptr;
    // If the list held the last reference, the child is destroyed on return, so callers that still
    // need it must hold a TaskPtr.
    TaskPtr released = std::move(*it); // released after the list is consistent
    list.erase(it);
    return true;
}

void CTask::RemoveAllChildren()
{
    std::vector<TaskPtr> old;
    // The member list is already empty when the old children are released at the end, so nothing
    // sees a half-cleared list.
    old.swap(children);
    for (TaskPtr& child : old)
        child->parent = nullptr;
}

bool CTask::CopyTree(const CTask& other)
{
    if (this == &other)
        return true;
    // Copying an ancestor into its own descendant would add children to the very tree being read.
    if (IsDescendantOf(&other))
        return false;
    // The source may lie below this node: keep it alive while this node lets
    // go of its children.
    TaskPtr hold;
    // An object with a count of 0 is not managed by counted pointers; taking and dropping a
    // reference would delete it.
    if (other.ref_count > 0)
        hold = const_cast<CTask*>(&other);
    RemoveAllChildren();
    static_cast<TASK&>(*this) = other;
    CopyChildrenFrom(other);
    return true;
}

void CTask::CopyChildrenFrom(const CTask& other)
{
    for (const TaskPtr& source : other.children) {
        // The kind is passed separately because the assignment below does not carry it. Null as
        // after appends, which keeps the source's order.
        TaskPtr copy = Create(this, nullptr, source->GetNodeKind());
        static_cast<TASK&>(*copy) = *source;
        copy->CopyChildrenFrom(*source);
    }
}

CTask* CTask::FindChildById(const GUID& id, int depth) const
{
    // All direct children are compared before any deeper level. A depth of 0 stops there, and a
    // negative depth never reaches 0, so it searches the whole subtree.
    for (const TaskPtr& child : children)
        if (child->id == id)
            return child.get();
    if (depth == 0)
        return nullptr;
    for (const TaskPtr& child : children)
        if (CTask* found = child->FindChildById(id, depth - 1))
            return found;
    return nullptr;
}

CTask* CTask::FindChildByName(std::wstring_view text) const
{
    for (const TaskPtr& child : children)
        if (child->name == text)
            return child.get();
    return nullptr;
}

CTask* CTask::FindChildByType(std::wstring_view text) const
{
    for (const TaskPtr& child : children)
        if (child->type == text)
            return child.get();
    return nullptr;
}

int CTask::GetLevel() const
{
    int level = 0;
    // The root is at -1, a file node at 0 and its tasks at 1. A node directly under the root is at
    // 0 whether or not it is a file node.
    for (const CTask* node = this;; node = node->parent, ++level) {
        if (node->kind_ == TaskNodeKind::Root)
            return level - 1;
        if (node->kind_ == TaskNodeKind::File)
            return level;
        if (!node->parent) // a detached top counts as a root
            return level - 1;
    }
}

CTask* CTask::GetPrevious() const
{
    if (!parent)
        return nullptr;
    const auto& list = parent->children;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == this) {
            if (i > 0)
                return list[i - 1].get();
            // The first child's predecessor is its parent, as in a list of rows, unless the parent
            // is a file node or the root. Callers that want siblings only must rule the parent
            // out.
            return parent->GetLevel() <= 0 ? nullptr : parent;
        }
    }
    return nullptr;
}

CTask* CTask::GetNextSibling() const
{
    if (!parent)
        return nullptr;
    const auto& list = parent->children;
    for (size_t i = 0; i + 1 < list.size(); ++i)
        if (list[i].get() == this)
            return list[i + 1].get();
    return nullptr;
}

CTask* CTask::GetFileNode() const
{
    CTask* self = const_cast<CTask*>(this);
    if (kind_ == TaskNodeKind::Root)
        return self;
    for (CTask* node = self; node; node = node->parent) {
        if (node->kind_ == TaskNodeKind::File)
            return node;
        // A node directly under the root stands for its file even when it is not of the file kind.
        if (node->parent && node->parent->kind_ == TaskNodeKind::Root)
            return node;
    }
    // A detached tree without a file node: its top counts as the root.
    CTask* node = self;
    // Stops one level below the top; a node that is itself the top answers itself.
    while (node->parent && node->parent->parent)
        node = node->parent;
    return node;
}

bool CTask::IsDescendantOf(const CTask* task) const
{
    if (!task)
        return false;
    for (const CTask* node = parent; node; node = node->parent)
        if (node == task)
            return true;
    return false;
}

int CTask::CountDescendants(const CTask* task)
{
    if (!task)
        return 0;
    int count = 0;
    for (const TaskPtr& child : task->children)
        count += 1 + CountDescendants(child.get());
    return count;
}

void CTask::CollectTasks(std::vector<CTask*>& list, bool skipClosed)
{
    list.push_back(this);
    // A closed node is still listed; only what lies below it is left out.
    if (skipClosed && !open)
        return;
    for (const TaskPtr& child : children)
        child->CollectTasks(list, skipClosed);
}

void CTask::CollectRows(TaskRowList& rows)
{
    // Marks the node the collection started from: it stays even if it is finished or an empty
    // folder.
    const bool first = rows.top_level;
    rows.top_level = false;
    // Returning here also hides everything below a finished task or folder.
    if (rows.hide_finished && !first && (IsDateSet(end_act) || IsDateSet(stop)))
        return;
    if (rows.filter && !folder && !rows.filter->PassesRow(TaskMatchContext{this, rows.calendar}))
        return;
    // An index and not a reference, because the rows added below can move the vector's storage.
    const size_t k = rows.rows.size();
    rows.rows.push_back(TaskRow{this, 0, false});
    // A closed folder shows none of its rows; only a filter that removes
    // empty folders needs to know whether any of them would pass.
    if (folder && rows.collapse_closed && !open && !(rows.filter && rows.filter->RemovesEmptyFolders() && !first))
        return;
    for (size_t i = 0; i < children.size(); ++i) {
        if (!rows.filter) {
            children[i]->CollectRows(rows); // nothing runs that could change the tree
            continue;
        }
        TaskPtr child = children[i]; // a filter test must not pull the child away under us
        child->CollectRows(rows);
    }
    // The count covers rows at every depth below: with k = 3 and 8 rows in all it is 4.
    rows.rows[k].count = static_cast<int32_t>(rows.rows.size() - k - 1);
    if (!folder)
        return;
    if (rows.filter && rows.filter->RemovesEmptyFolders() && !first && rows.rows[k].count == 0) {
        // With a count of 0 the folder's row is the last one, so erasing it moves no other row.
        rows.rows.erase(rows.rows.begin() + static_cast<std::ptrdiff_t>(k));
    } else if (rows.collapse_closed && !open) {
        // The rows were collected just to learn that the folder is not empty. They are cut off
        // again, leaving the folder's own row as the last.
        rows.rows[k].count = 0;
        rows.rows.resize(k + 1);
    }
}

bool CTask::SortChildren()
{
    bool sortable = folder || kind_ != TaskNodeKind::Task;
    if (!sortable || children.size() < 2)
        return false;
    // Checked first so that a list already in order does not mark the node as changed.
    bool ordered = std::is_sorted(children.begin(), children.end(), [](const TaskPtr& a, const TaskPtr& b) {
        return a->order_key < b->order_key;
    });
    if (ordered)
        return false;
    // Stable, so children with equal keys keep their present order.
    std::stable_sort(children.begin(), children.end(),
                     [](const TaskPtr& a, const TaskPtr& b) { return a->order_key < b->order_key; });
    dirty = true;
    return true;
}

CCalendar* CTask::GetCalendarInForce() const
{
    for (const CTask* node = this; node; node = node->parent) {
        // The nearest calendar upward wins. The climb ends at the file node or root, after its own
        // calendar was looked at.
        if (node->calendar)
            return node->calendar.get();
        if (node->kind_ != TaskNodeKind::Task)
            break;
    }
    ModelHost* host = GetModelHost();
    // The result is a borrowed pointer, and null when there is no host.
    return host ? host->GetFileCalendar(GetFileNode()) : nullptr;
}

// ---- identity and stamping -------------------------------------------------------------

void CTask::Touch()
{
    mt = DateValue::Now();
    // Brings any stored value into 0..254 before counting: -1 becomes 254, and 254 moves on to 0.
    int64_t counter = ((static_cast<int64_t>(ms) % 255) + 255) % 255;
    ms = static_cast<int32_t>((counter + 1) % 255);
    // A task a recurring rule made keeps 0 for "never changed since it was
    // made", which the merge counts older than any change of it: once
    // changed, its counter never comes back to 0.
    if (ms == 0 && res_auto)
        ms = 1;
    // The stamp settles the pending change, so a second look at the flag does not count it twice.
    dirty = false;
}

void CTask::RenewIds()
{
    id = NewRandomGuid();
    Touch();
    for (const TaskPtr& child : children)
        child->RenewIds();
}

void CTask::EnsureIdentity()
{
    if (IsNullGuid(id)) {
        id = NewRandomGuid();
        Touch();
        // Still null means that no id could be made; a task without one must not go on.
        if (IsNullGuid(id))
            throw std::runtime_error("Failure! \"UuidCreate()\"");
    }
    // Follows the id step, so a task stamped there gets a creation time equal to its modification
    // time.
    if (!IsDateSet(ct))
        ct = IsDateSet(mt) ? mt : DateValue::Now();
    // A task that has no modification time and is not dirty keeps it unset.
    if (!IsDateSet(mt) && dirty)
        Touch();
    for (const TaskPtr& child : children)
        child->EnsureIdentity();
}

void CTask::InvalidateCache()
{
    // -1 means not worked out yet. The state depends on siblings and ancestors, so a change of
    // dates, order or relationship calls for this on a node above all the tasks concerned.
    wait_state = -1;
    if (calendar)
        calendar->UpdateToday();
    for (const TaskPtr& child : children)
        child->InvalidateCache();
}

// ---- field operations -----------------------------------------------------------------------

void CTask::ClearBegin()
{
    begin.SetNull();
    // Set even when the date was empty before, here and in the other Clear methods.
    dirty = true;
}

void CTask::ClearEnd()
{
    end.SetNull();
    dirty = true;
}

void CTask::ClearBeginAct()
{
    begin_act.SetNull();
    dirty = true;
}

void CTask::ClearEndAct()
{
    end_act.SetNull();
    dirty = true;
}

void CTask::ClearStop()
{
    stop.SetNull();
    dirty = true;
}

bool CTask::SetUserValue(int index, const std::wstring& text)
{
    if (index < 0)
        return false;
    // Slots in between are filled with empty texts: setting index 4 in a list of 2 makes it 5
    // long.
    if (properties.size() < static_cast<size_t>(index) + 1)
        properties.resize(static_cast<size_t>(index) + 1);
    properties[static_cast<size_t>(index)] = text;
    dirty = true;
    return true;
}

std::wstring CTask::GetUserValue(int index) const
{
    const std::wstring* text = GetUserValuePtr(index);
    return text ? *text : std::wstring();
}

const std::wstring* CTask::GetUserValuePtr(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= properties.size())
        return nullptr;
    // Points into the vector, so it is good only until the values are next resized.
    return &properties[static_cast<size_t>(index)];
}

bool CTask::GetReservationRule(int index, ReservationRule& rule) const
{
    if (index < 0 || static_cast<size_t>(index) >= rules.size())
        return false;
    rule = rules[static_cast<size_t>(index)];
    return true;
}

bool CTask::SetReservationRule(int index, const ReservationRule& rule)
{
    if (index < -1)
        return false;
    // -1 appends. An index past the end fills the gap with default rules, which have a null id.
    if (index == -1) {
        rules.push_back(rule);
    } else {
        if (rules.size() < static_cast<size_t>(index) + 1)
            rules.resize(static_cast<size_t>(index) + 1);
        rules[static_cast<size_t>(index)] = rule;
    }
    dirty = true;
    return true;
}

bool CTask::RemoveReservationRule(int index)
{
    if (index >= 0 && static_cast<size_t>(index) >= rules.size())
        return false;
    // Any negative index removes all rules, and counts as success even if there were none.
    if (index < 0)
        rules.clear();
    else
        rules.erase(rules.begin() + index);
    dirty = true;
    return true;
}

const AttachmentInfo* CTask::GetAttachment(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= attachments.size())
        return nullptr;
    // Borrowed from the vector: adding or removing attachments can make it invalid.
    return &attachments[static_cast<size_t>(index)];
}

int CTask::AddAttachment(const AttachmentInfo& attachment)
{
    attachments.push_back(attachment);
    dirty = true;
    return static_cast<int>(attachments.size() - 1);
}

bool CTask::RemoveAttachment(int index)
{
    if (index >= 0 && static_cast<size_t>(index) >= attachments.size())
        return false;
    // As with the rules, a negative index removes every attachment.
    if (index < 0)
        attachments.clear();
    else
        attachments.erase(attachments.begin() + index);
    dirty = true;
    return true;
}

bool CTask::RemoveAttachmentById(const GUID& attachmentId)
{
    // A null id means all attachments, so a caller must not pass an id it failed to fill in.
    if (IsNullGuid(attachmentId)) {
        attachments.clear();
        dirty = true;
        return true;
    }
    auto it = std::find_if(attachments.begin(), attachments.end(),
                           [&attachmentId](const AttachmentInfo& a) { return a.id == attachmentId; });
    if (it == attachments.end())
        return false;
    attachments.erase(it);
    dirty = true;
    return true;
}

void CTask::ClearAttachmentsTree()
{
    attachments.clear();
    // Every node of the subtree is marked, including those that had no attachments.
    dirty = true;
    for (const TaskPtr& child : children)
        child->ClearAttachmentsTree();
}

void CTask::SetCalendar(const CCalendar* source)
{
    // A calendar without rules is stored as none, so the one further up applies again.
    if (source && !source->GetRules().empty()) {
        if (calendar)
            *calendar = *source;
        else
            calendar = std::make_shared<CCalendar>(*source);
    } else {
        calendar.reset();
    }
    dirty = true;
}

// ---- state ------------------------------------------------------------------------------------

DateValue CTask::GetFinishDate() const
{
    if (!IsDateSet(stop))
        return end_act;
    // The later of the two when both are set: ended on 5 March and stopped on 3 March gives 5
    // March.
    return IsDateSet(end_act) && end_act > stop ? end_act : stop;
}

bool CTask::IsNotEnded() const { return !IsDateSet(GetFinishDate()); }

bool CTask::IsUnfinished() const
{
    if (!folder)
        return IsNotEnded();
    // A folder's own dates play no part, and a folder without children counts as finished. A plain
    // task is judged by its own dates, whatever its subtasks say.
    for (const TaskPtr& child : children)
        if (child->IsUnfinished())
            return true;
    return false;
}

bool CTask::HasProgressValues() const { return deg != 0.0 || deg_min != 0.0 || deg_max != 100.0; }

int32_t CTask::GetWaitState()
{
    if (wait_state != -1)
        return wait_state;
    CTask* path = this;
    CTask* deciding = parent;
    // Climbs to the nearest ancestor with a relationship. path ends as that ancestor's direct
    // child on the way down to this task, so a task deep in a subfolder waits on the subfolder's
    // neighbour.
    while (deciding && deciding->relationship == 0) {
        path = deciding;
        deciding = deciding->parent;
    }
    int32_t result = 0;
    if (deciding) {
        CTask* predecessor = nullptr;
        if (deciding->relationship == 1) {
            predecessor = path->GetPrevious();
            // GetPrevious can answer the parent for a first child, which is not a sibling to wait
            // for.
            if (predecessor == path->parent)
                predecessor = nullptr;
        } else if (deciding->relationship == 2) {
            predecessor = path->GetNextSibling();
        }
        // 0 stands for no relationship above, 1 for nothing to wait for, 2 for waiting. In a
        // folder with relationship 1 holding A and then B, tasks in B get 2 while A is unfinished
        // and 1 afterwards; with relationship 2 it is A that waits for B.
        result = predecessor && predecessor->IsUnfinished() ? 2 : 1;
    }
    wait_state = result;
    return result;
}
