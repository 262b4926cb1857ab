// The task tree: every folder and task of every open file is one CTask node,
// held through reference-counted handles.
#pragma once

#include "foundation/base/DateValue.h"
#include "foundation/base/Guid.h"
#include "model/Calendar.h"
#include "model/LazyMembers.h"
#include "model/ProgressSum.h"
#include "model/TaskRecords.h"
#include "model/UserNameList.h"

#include <boost/logic/tribool.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CTask;
class CTaskFilter; // built with the filters; it implements TaskRowFilter
struct OpenFileInfo;

// A handle that counts references on the held object (AddRef/Release); one
// pointer wide.
template <class T>
class simple_refcnt_ptr {
public:
    simple_refcnt_ptr() = default;
    simple_refcnt_ptr(T* p) : p_(p) // NOLINT: implicit on purpose
    {
        if (p_)
            p_->AddRef();
    }
    simple_refcnt_ptr(const simple_refcnt_ptr& o) : simple_refcnt_ptr(o.p_) {}
    simple_refcnt_ptr(simple_refcnt_ptr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    simple_refcnt_ptr& operator=(const simple_refcnt_ptr& o)
    {
        simple_refcnt_ptr copy(o);
        swap(copy);
        return *this;
    }
    simple_refcnt_ptr& operator=(simple_refcnt_ptr&& o) noexcept
    {
        simple_refcnt_ptr moved(std::move(o));
        swap(moved);
        return *this;
    }
    ~simple_refcnt_ptr() { reset(); }

    void reset()
    {
        if (T* p = std::exchange(p_, nullptr))
            p->Release();
    }
    void swap(simple_refcnt_ptr& o) noexcept { std::swap(p_, o.p_); }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    friend bool operator==(const simple_refcnt_ptr& a, const simple_refcnt_ptr& b) { return a.p_ == b.p_; }

private:
    T* p_ = nullptr;
};

using TaskPtr = simple_refcnt_ptr<CTask>;
static_assert(sizeof(TaskPtr) == sizeof(void*), "a task handle is one pointer");

// The progress figures of the tasks below a folder, summed (folders are only
// descended): what CTask::GetFolderProgress averages. The sums are exact
// (ProgressSum): the same however the tasks are grouped.
struct FolderProgress {
    ProgressSum actual;         // the tasks' actual percentages
    ProgressSum expected;       // their expected percentages
    ProgressSum value;          // their values
    ProgressSum expected_value; // their expected values
    int32_t tasks = 0;
    int32_t open = 0;

    FolderProgress& operator+=(const FolderProgress& other)
    {
        actual += other.actual;
        expected += other.expected;
        value += other.value;
        expected_value += other.expected_value;
        tasks += other.tasks;
        open += other.open;
        return *this;
    }
    friend bool operator==(const FolderProgress& a, const FolderProgress& b) = default;
};

// Where the sums of folders are kept between calls of
// CTask::SumFolderProgress. The keeper decides how long a kept sum holds.
class FolderProgressMemo {
public:
    // The sums kept for `folder`, or null.
    virtual const FolderProgress* Find(const CTask& folder) = 0;
    // The sums just made for `folder`, which is alive and in its place now.
    virtual void Keep(const CTask& folder, const FolderProgress& sums) = 0;

protected:
    ~FolderProgressMemo() = default;
};

// A task's id followed by the id of its file node.
struct TaskRef {
    GUID task_id = GUID_NULL;
    GUID file_id = GUID_NULL;
    friend bool operator==(const TaskRef& a, const TaskRef& b)
    {
        return a.task_id == b.task_id && a.file_id == b.file_id;
    }
};

// The pair every filter test takes: the task and the calendar in force for it.
struct TaskMatchContext {
    CTask* task = nullptr;
    CCalendar* calendar = nullptr;
};

// What the row collection asks of a filter (CTaskFilter implements it).
class TaskRowFilter {
public:
    virtual ~TaskRowFilter() = default;
    // The filter's test of one task.
    virtual bool PassesRow(const TaskMatchContext& context) const = 0;
    // The filter's remove_empty option: folders without rows below them go.
    virtual bool RemovesEmptyFolders() const = 0;
};

struct TaskRow {
    CTask* task = nullptr;
    int32_t count = 0;  // rows of the task's subtree that follow it
    bool flag = false;  // owned by the view
};

// The rows of one view tab.
struct TaskRowList {
    std::vector<TaskRow> rows;
    const TaskRowFilter* filter = nullptr;
    CCalendar* calendar = nullptr;
    bool hide_finished = false;
    bool collapse_closed = false;
    bool top_level = true;

    // No rows (memory kept), no filter or calendar, hiding flags off,
    // top_level on.
    void Reset();
};

// A length in days with the status of a date value.
struct DateSpan {
    double days = 0.0;
    DateValue::Status status = DateValue::null;
    bool IsValid() const { return status == DateValue::valid; }
    friend bool operator==(const DateSpan& a, const DateSpan& b) { return a.status == b.status && a.days == b.days; }
};

// What a node is: the document's root, a file node (also the recycle bin), or
// a folder or task. A detached file node (a file being read, a merge copy)
// keeps its kind, so levels and written bytes do not depend on attachment.
enum class TaskNodeKind : uint8_t { Task, Root, File };

// The stored attributes of a task: one record, initialised and copied whole.
// Members are grouped by size (eight-byte, four-byte, then one-byte ones) so
// that the record carries no padding between them.
struct TASK_BASE {
    DateSpan len;
    DateValue begin = DateValue::Null();
    DateValue end = DateValue::Null();
    DateValue begin_act = DateValue::Null();
    DateValue end_act = DateValue::Null();
    DateValue stop = DateValue::Null();
    DateValue check = DateValue::Null();
    double deg = 0.0;
    double deg_min = 0.0;
    double deg_max = 100.0;
    std::wstring name;
    std::wstring type;
    std::wstring comment;
    LazyBytes comment_rtf; // code page 932
    LazyVector<std::wstring> properties;
    UserNameList owners;
    LazyVector<ReservationRule> rules;
    LazyVector<AttachmentInfo> attachments;
    CalendarPtr calendar;
    // What walks over whole trees read (merges, id sets, row lists) lies
    // last, next to the tree links.
    DateValue ct = DateValue::Null();
    DateValue mt = DateValue::Null();
    GUID id = GUID_NULL;
    ReminderTime reminder;
    int32_t ms = 0;
    TaskPriority priority = 0;
    int32_t order_key = 0;
    int32_t icon_index = -1;
    int32_t icon_color = -1;
    int32_t res_del_over_limit = 0;
    uint32_t color = 0;
    uint32_t bgcolor = 0;
    boost::logic::tribool todo = boost::logic::indeterminate;
    int32_t relationship = 0; // 0 none, 1 "prev", 2 "next"
    int32_t comment_caret = 0;
    int32_t comment_scroll = 0;
    bool p = false;
    bool open = true;
    bool folder = false;
    bool bookmark = false;
    bool res_auto = false;
    bool has_comment_rtf = false;
    bool color_active = false;
};

// The tree links.
struct TASK_TREE : TASK_BASE {
    CTask* parent = nullptr;
    std::vector<TaskPtr> children;

    TASK_TREE() = default;
    TASK_TREE(const TASK_TREE&) = delete;
    TASK_TREE& operator=(const TASK_TREE&) = delete;
};

struct TASK : TASK_TREE {
    // The defaults of every stored attribute.
    void InitData();
    // Copies the stored attributes: `ms` becomes the larger counter, the
    // calendar is copied deeply. Links and node state are not copied.
    TASK& operator=(const TASK& other);
};

class CTask : public TASK {
public:
    // A new node with default attributes, inserted under parent (after
    // `after`, see InsertChild) when one is given.
    static TaskPtr Create(CTask* parent = nullptr, CTask* after = nullptr, TaskNodeKind kind = TaskNodeKind::Task);

    CTask(const CTask&) = delete;
    CTask& operator=(const CTask&) = delete;

    void AddRef() { ++ref_count; }
    void Release();
    ~CTask();

    TaskNodeKind GetNodeKind() const { return kind_; }
    void SetNodeKind(TaskNodeKind kind) { kind_ = kind; }

    // Copies a whole subtree onto this node (ids kept). False, with nothing
    // changed, when this node lies inside the source's subtree.
    bool CopyTree(const CTask& other);

    // Moves the child under parent: first when after is the parent, behind
    // after when it is one of the parent's children, last otherwise. False
    // for a null child or parent, or when the parent is the child itself or
    // lies below it.
    static bool InsertChild(CTask* child, CTask* after, CTask* parent);
    // False when the child is not under that parent.
    static bool RemoveChild(CTask* child, CTask* parent);
    void RemoveAllChildren();

    CTask* FindChildById(const GUID& id, int depth) const;
    CTask* FindChildByName(std::wstring_view text) const;
    CTask* FindChildByType(std::wstring_view text) const;

    // -1 for the root, 0 for a file node, 1 below it, and so on.
    int GetLevel() const;
    // The previous sibling; a first child gives its parent unless that is a
    // root or a file node.
    CTask* GetPrevious() const;
    CTask* GetNextSibling() const;
    // The file node this node belongs to (the root for the root).
    CTask* GetFileNode() const;
    // True when task is a strict ancestor.
    bool IsDescendantOf(const CTask* task) const;
    static int CountDescendants(const CTask* task);
    void CollectTasks(std::vector<CTask*>& list, bool skipClosed);
    void CollectRows(TaskRowList& rows);
    // Stable sort of the children by order_key; false when already in order.
    bool SortChildren();

    // The calendar in force: the node's own, an ancestor's, else its file's.
    CCalendar* GetCalendarInForce() const;

    // mt = now, ms advanced (modulo 255; a task a rule made skips 0), dirty
    // cleared.
    void Touch();
    void RenewIds();
    void EnsureIdentity();
    void InvalidateCache();
    void SetDirty() { dirty = true; }

    void ClearBegin();
    void ClearEnd();
    void ClearBeginAct();
    void ClearEndAct();
    void ClearStop();

    // False (nothing stored) for a negative index.
    bool SetUserValue(int index, const std::wstring& text);
    std::wstring GetUserValue(int index) const;
    const std::wstring* GetUserValuePtr(int index) const;

    bool GetReservationRule(int index, ReservationRule& rule) const;
    // -1 appends; an index at or past the end grows the list. False for an
    // index below -1.
    bool SetReservationRule(int index, const ReservationRule& rule);
    // A negative index removes all rules.
    bool RemoveReservationRule(int index);

    const AttachmentInfo* GetAttachment(int index) const;
    int AddAttachment(const AttachmentInfo& attachment);
    bool RemoveAttachment(int index);
    bool RemoveAttachmentById(const GUID& id);
    void ClearAttachmentsTree();

    // A calendar with rules becomes the node's own (copied); none or one
    // without rules drops the node's own calendar.
    void SetCalendar(const CCalendar* calendar);

    DateValue GetFinishDate() const;
    bool IsNotEnded() const;
    // end_act or stop is set.
    bool IsFinished() const { return IsDateSet(end_act) || IsDateSet(stop); }
    bool IsUnfinished() const;
    bool HasProgressValues() const;
    // 0 no relationship above, 1 free to start, 2 waiting for its predecessor.
    int32_t GetWaitState();

    // Measured progress against what the plan (in the calendar in force)
    // expects by today. value receives deg; false when p is off or deg_max
    // equals deg_min.
    bool GetProgress(double& actualPct, double& expectedPct, double& value, double& expectedValue) const;
    // Over every task below this folder (folders are only descended): average
    // actual and expected percentages, sums of the values and expected
    // values, the number of tasks and of open tasks. False when no task lies
    // below.
    bool GetFolderProgress(double& avgActualPct, double& avgExpectedPct, double& valueSum, double& expectedSum,
                           int32_t& taskCount, int32_t& openCount) const;
    // The sums behind GetFolderProgress: the folder's own tasks in the order
    // of its children, each child folder's sums (made the same way) added
    // where it stands. With a memo, a child folder whose sums it keeps is
    // taken as kept, and the sums made for every folder, this one's too, are
    // handed to it.
    FolderProgress SumFolderProgress(FolderProgressMemo* memo = nullptr) const;
    // Adds to `sums` what SumFolderProgress adds for the children from
    // index `first` on, `count` of them at most (fewer at the end of the
    // children), and hands the memo no sums of this folder: a folder summed
    // a share at a time. The number of children added.
    size_t AddChildrenProgress(FolderProgress& sums, size_t first, size_t count,
                               FolderProgressMemo* memo = nullptr) const;
    // The day on the plan at which the measured progress is due (the chart's
    // progress line); out starts as today.
    bool GetProgressDate(DateValue& out) const;
    // The hover summary, lines joined by CR LF; false when it stays empty.
    bool GetTooltipText(std::wstring& text) const;
    // A folder's hover summary from its sums (SumFolderProgress); false when
    // it stays empty.
    static bool GetFolderTooltipText(const FolderProgress& sums, std::wstring& text);
    // False when both begin_act and end_act are set, or stop is set.
    bool IsOpenByActual() const;
    // Null while the reminder is off; otherwise the plan begin in `calendar`
    // (else `fallback`) plus the reminder's hour and minute, null when neither
    // is set.
    DateValue GetReminderDate(const DateValue& fallback, CCalendar* calendar) const;

    // Records this task and its descendants that the file has held as
    // deleted at the moment.
    void RecordDeletion(OpenFileInfo& record, const DateValue& moment);

    int32_t ref_count = 0;
    int32_t wait_state = -1;
    bool dirty = false;

protected:
    explicit CTask(TaskNodeKind kind);

private:
    void CopyChildrenFrom(const CTask& other);
    TaskNodeKind kind_;
};
