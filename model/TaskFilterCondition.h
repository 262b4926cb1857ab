// The conditions of a saved filter: a tree of tests that select tasks. Along
// a path from the root the tests combine with AND, among siblings with OR.
// Each condition is stored as one "condition" element of the filter file and
// describes itself in one line for the filter dialogs.
#pragma once

#include "foundation/base/DateValue.h"
#include "model/Task.h"

#include <pugixml.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CTaskFilterCondition;
using TaskFilterConditionPtr = std::shared_ptr<CTaskFilterCondition>;

// The type numbers of the condition classes.
enum TaskFilterConditionType : int32_t {
    kConditionBase = 0,
    kConditionText = 1,
    kConditionState = 2,
    kConditionDate = 3,
    kConditionDate2 = 4,
    kConditionMonth = 5,
    kConditionPriority = 6,
    kConditionTimestamp = 7,
};

// What a text condition tests: 0 name, 1 comment, 2 folder names, 3 file
// name, 4..13 user columns 1..10.
enum TextTarget : int32_t {
    kTextTargetName = 0,
    kTextTargetComment = 1,
    kTextTargetFolder = 2,
    kTextTargetFile = 3,
    kTextTargetUser1 = 4,
    kTextTargetUser10 = 13,
};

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
};

class CTaskFilterConditionText : public CTaskFilterCondition {
public:
    static TaskFilterConditionPtr Create();
    int32_t GetType() const override { return kConditionText; }
    void CopySettings(const CTaskFilterCondition& other) override;
    bool WriteAttributes(pugi::xml_node element) const override;
    bool ReadAttributes(pugi::xml_node element) override;
    bool MatchSelf(const TaskMatchContext& context) const override;
    void Describe(std::wstring& text) const override;

    int32_t target = kTextTargetUser1;
    bool negate = false;
    bool whole_word = false;
    std::wstring text;

private:
    bool MatchValue(const std::wstring* value) const;
    // Scratch storage of the whole-word test, kept between calls.
    mutable std::wstring scratch_;
};

// State index: 0 finished, 1 late, 2 in progress, 3 stopped, 4 no dates.
class CTaskFilterConditionState : public CTaskFilterCondition {
public:
    static TaskFilterConditionPtr Create();
    int32_t GetType() const override { return kConditionState; }
    void CopySettings(const CTaskFilterCondition& other) override;
    bool WriteAttributes(pugi::xml_node element) const override;
    bool ReadAttributes(pugi::xml_node element) override;
    bool MatchSelf(const TaskMatchContext& context) const override;
    void Describe(std::wstring& text) const override;

    int32_t state = 0;
    bool negate = true;
};

// The task's span meets the closed range from begin to end.
class CTaskFilterConditionDate : public CTaskFilterCondition {
public:
    CTaskFilterConditionDate();
    static TaskFilterConditionPtr Create();
    int32_t GetType() const override { return kConditionDate; }
    void CopySettings(const CTaskFilterCondition& other) override;
    bool WriteAttributes(pugi::xml_node element) const override;
    bool ReadAttributes(pugi::xml_node element) override;
    bool MatchSelf(const TaskMatchContext& context) const override;
    void Describe(std::wstring& text) const override;

    DateValue begin = DateValue::Null();
    DateValue end = DateValue::Null();
};

// The span's first or last unit (day or month) lies in
// [today's + offset, today's + offset + length).
class CTaskFilterConditionRelativeRange : public CTaskFilterCondition {
public:
    void CopySettings(const CTaskFilterCondition& other) override;
    bool WriteAttributes(pugi::xml_node element) const override;
    bool ReadAttributes(pugi::xml_node element) override;
    bool MatchSelf(const TaskMatchContext& context) const override;
    void Describe(std::wstring& text) const override;

    int32_t offset = 0;
    int32_t length = 1;

protected:
    virtual int64_t UnitIndex(const DateValue& date) const = 0;
    virtual int32_t MaxLength() const = 0;
    virtual std::wstring FormatOffset(int32_t value) const = 0;
    virtual std::wstring FormatCount(int32_t value) const = 0;
};

// Counted in days from today.
class CTaskFilterConditionDate2 : public CTaskFilterConditionRelativeRange {
public:
    static TaskFilterConditionPtr Create();
    int32_t GetType() const override { return kConditionDate2; }

protected:
    int64_t UnitIndex(const DateValue& date) const override;
    int32_t MaxLength() const override { return 999; }
    std::wstring FormatOffset(int32_t value) const override;
    std::wstring FormatCount(int32_t value) const override;
};

// Counted in months from the current month.
class CTaskFilterConditionMonth : public CTaskFilterConditionRelativeRange {
public:
    static TaskFilterConditionPtr Create();
    int32_t GetType() const override { return kConditionMonth; }

protected:
    int64_t UnitIndex(const DateValue& date) const override;
    int32_t MaxLength() const override { return 12; }
    std::wstring FormatOffset(int32_t value) const override;
    std::wstring FormatCount(int32_t value) const override;
};

// Priority index: 0 urgent (2), 1 A (1), 2 B (0), 3 C (-1), 4 D (-2).
class CTaskFilterConditionPriority : public CTaskFilterCondition {
public:
    static TaskFilterConditionPtr Create();
    int32_t GetType() const override { return kConditionPriority; }
    void CopySettings(const CTaskFilterCondition& other) override;
    bool WriteAttributes(pugi::xml_node element) const override;
    bool ReadAttributes(pugi::xml_node element) override;
    bool MatchSelf(const TaskMatchContext& context) const override;
    void Describe(std::wstring& text) const override;

    int32_t priority = 2;
    bool negate = false;
};

// The creation (which 0) or modification time lies within the last `days`
// days (or after today).
class CTaskFilterConditionTimestamp : public CTaskFilterCondition {
public:
    static TaskFilterConditionPtr Create();
    int32_t GetType() const override { return kConditionTimestamp; }
    void CopySettings(const CTaskFilterCondition& other) override;
    bool WriteAttributes(pugi::xml_node element) const override;
    bool ReadAttributes(pugi::xml_node element) override;
    bool MatchSelf(const TaskMatchContext& context) const override;
    void Describe(std::wstring& text) const override;

    int32_t which = 0;
    int32_t days = 1;
    bool negate = false;
};

// ---- tables ------------------------------------------------------------------

// Exact class text to type; anything unknown gives 0.
int32_t ConditionClassToType(std::wstring_view text);
// The class text of a type; a type outside 1..7 gives "base".
std::wstring ConditionTypeToClass(int32_t type);
// The key ("na", "co", ..., "u9", "" for user column 10); empty above 13.
std::wstring GetTextTargetKey(int32_t target);
// Exact key to target; no match gives 4 (the empty key gives 13).
int32_t TextTargetFromKey(std::wstring_view key);
// The built-in display name; empty outside 0..13.
std::wstring GetTextTargetDefaultName(int32_t target);
// The display name: for user columns 1..9 the configured [ColumnNN] "Name"
// when it is not empty, otherwise the built-in name.
std::wstring GetTextTargetName(int32_t target);
// "完了", "遅延", "作業中", "中止", "日付未設定"; empty outside 0..4.
std::wstring GetStateName(int32_t index);
int32_t StateNameToIndex(std::wstring_view text); // no match: 0
// "緊急", "A", "B", "C", "D"; empty outside 0..4.
std::wstring GetPriorityName(int32_t index);
int32_t PriorityNameToIndex(std::wstring_view text); // no match: 2
// The task priority an index stands for (2, 1, 0, -1, -2).
TaskPriority PriorityFromIndex(int32_t index);

// ---- day and month numbers, labels ---------------------------------------------

// Whole days since 1970-01-01 00:00 UTC taken as local time, rounded half a
// second away from zero; only differences are meaningful.
int32_t DayIndex(const DateValue& date);
// year * 12 + month - 1, with -1 for the parts of a date that is not valid.
int32_t MonthIndex(const DateValue& date);

std::wstring FormatFilterDate(const DateValue& date);
std::wstring FormatDayOffset(int32_t days);
std::wstring FormatDayCount(int32_t days);
std::wstring FormatMonthOffset(int32_t months);
std::wstring FormatMonthCount(int32_t months);

// Begin 1 January, end 31 December of the current local year, both 00:00.
void SetRangeToCurrentYear(DateValue& begin, DateValue& end);
// 1 "今日"; a multiple of 7 "%d週間以内"; otherwise "%d日以内".
std::wstring FormatWithinDays(int32_t days);
