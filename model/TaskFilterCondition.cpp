#include "model/TaskFilterCondition.h"

#include <typeinfo>

#include "foundation/text/Numbers.h"
#include "model/ModelHost.h"
#include "model/XmlDom.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <iterator>

namespace {

const wchar_t* const kClassTexts[] = {L"base", L"text", L"state", L"date", L"date2", L"month", L"priority", L"timestamp"};

const wchar_t* const kTextTargetKeys[] = {L"na", L"co", L"fo", L"fi", L"u1", L"u2", L"u3",
                                          L"u4", L"u5", L"u6", L"u7", L"u8", L"u9", L""};

const wchar_t* const kTextTargetNames[] = {L"名称",         L"コメント",     L"フォルダ",     L"ファイル",
                                           L"ユーザ定義１", L"ユーザ定義２", L"ユーザ定義３", L"ユーザ定義４",
                                           L"ユーザ定義５", L"ユーザ定義６", L"ユーザ定義７", L"ユーザ定義８",
                                           L"ユーザ定義９", L"ユーザ定義１０"};

const wchar_t* const kStateNames[] = {L"完了", L"遅延", L"作業中", L"中止", L"日付未設定"};

const wchar_t* const kPriorityNames[] = {L"緊急", L"A", L"B", L"C", L"D"};

constexpr int32_t kTextTargetCount = static_cast<int32_t>(std::size(kTextTargetKeys));

// The separators of the whole-word test.
constexpr const wchar_t* kWordSeparators = L",;:\t\\ ";

std::wstring FormatNumber(int32_t value) { return WFormat(L"%d", value); }

void SetNumberAttr(pugi::xml_node element, const char* name, int32_t value)
{
    SetXmlAttr(element, name, FormatNumber(value));
}

// A flag attribute: true when present and a non-zero integer. False when the
// value is present but no integer.
bool ReadFlagAttr(pugi::xml_node element, const char* name, bool& flag)
{
    int32_t value = 0;
    if (!ReadXmlInt32(element, name, value))
        return false;
    flag = value != 0;
    return true;
}

// a <= b: both valid and a earlier or within half a second, or both null.
bool SpanLessEqual(const DateValue& a, const DateValue& b)
{
    if (a.IsValid() && b.IsValid())
        return a < b || a == b;
    return a.IsNull() && b.IsNull();
}

void AppendNegatedEnding(std::wstring& text, bool negate)
{
    text += negate ? L"である場合を除く" : L"である場合";
}

template <class T>
const T* SameClass(const CTaskFilterCondition& other)
{
    return dynamic_cast<const T*>(&other);
}

} // namespace

// ---- base node ---------------------------------------------------------------

std::wstring CTaskFilterCondition::GetDescription() const
{
    std::wstring text;
    Describe(text);
    return text;
}

TaskFilterConditionPtr CTaskFilterCondition::Create() { return std::make_shared<CTaskFilterCondition>(); }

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

// ---- text --------------------------------------------------------------------

TaskFilterConditionPtr CTaskFilterConditionText::Create() { return std::make_shared<CTaskFilterConditionText>(); }

void CTaskFilterConditionText::CopySettings(const CTaskFilterCondition& other)
{
    if (const auto* o = SameClass<CTaskFilterConditionText>(other)) {
        target = o->target;
        negate = o->negate;
        whole_word = o->whole_word;
        text = o->text;
    }
}

bool CTaskFilterConditionText::WriteAttributes(pugi::xml_node element) const
{
    SetXmlAttr(element, "c", GetTextTargetKey(target));
    if (negate)
        SetNumberAttr(element, "n", 1);
    if (whole_word)
        SetNumberAttr(element, "w", 1);
    SetXmlAttr(element, "t", text);
    return true;
}

bool CTaskFilterConditionText::ReadAttributes(pugi::xml_node element)
{
    target = kTextTargetUser1;
    negate = false;
    whole_word = false;
    text.clear();
    if (HasXmlAttr(element, "c"))
        target = TextTargetFromKey(GetXmlAttr(element, "c"));
    if (!ReadFlagAttr(element, "n", negate) || !ReadFlagAttr(element, "w", whole_word))
        return false;
    if (HasXmlAttr(element, "t"))
        text = GetXmlAttr(element, "t");
    return true;
}

bool CTaskFilterConditionText::MatchValue(const std::wstring* value) const
{
    if (text.empty())
        return !value || value->empty();
    if (!value)
        return false;
    if (!whole_word)
        return value->find(text) != std::wstring::npos;
    // Split a scratch copy at the separators; runs of separators count once.
    scratch_.assign(*value);
    size_t pos = 0;
    while (pos < scratch_.size()) {
        size_t start = scratch_.find_first_not_of(kWordSeparators, pos);
        if (start == std::wstring::npos)
            break;
        size_t stop = scratch_.find_first_of(kWordSeparators, start);
        if (stop == std::wstring::npos)
            stop = scratch_.size();
        if (std::wstring_view(scratch_).substr(start, stop - start) == text)
            return true;
        pos = stop;
    }
    return false;
}

bool CTaskFilterConditionText::MatchSelf(const TaskMatchContext& context) const
{
    CTask* task = context.task;
    if (!task)
        return true;
    bool result = false;
    switch (target) {
    case kTextTargetName:
        result = MatchValue(&task->name);
        break;
    case kTextTargetComment:
        result = MatchValue(&task->comment);
        break;
    case kTextTargetFolder:
        for (const CTask* node = task; node; node = node->parent) {
            if (node->folder && node->name.find(text) != std::wstring::npos) {
                result = true;
                break;
            }
        }
        break;
    case kTextTargetFile: {
        const CTask* file = task->GetFileNode();
        result = MatchValue(file ? &file->name : nullptr);
        break;
    }
    default:
        if (target >= kTextTargetUser1 && target <= kTextTargetUser10) {
            if (task->folder)
                return true;
            result = MatchValue(task->GetUserValuePtr(target - 3));
        } else {
            result = MatchValue(nullptr);
        }
        break;
    }
    return negate ? !result : result;
}

void CTaskFilterConditionText::Describe(std::wstring& out) const
{
    out += L"「";
    out += GetTextTargetName(target);
    out += L"」に";
    if (text.empty()) {
        out += negate ? L"値がある場合" : L"値が無い場合";
        return;
    }
    if (whole_word)
        out += L"単語として";
    out += L"「";
    out += text;
    out += negate ? L"」を含まない" : L"」を含む";
}

// ---- state -------------------------------------------------------------------

TaskFilterConditionPtr CTaskFilterConditionState::Create() { return std::make_shared<CTaskFilterConditionState>(); }

void CTaskFilterConditionState::CopySettings(const CTaskFilterCondition& other)
{
    if (const auto* o = SameClass<CTaskFilterConditionState>(other)) {
        state = o->state;
        negate = o->negate;
    }
}

bool CTaskFilterConditionState::WriteAttributes(pugi::xml_node element) const
{
    SetXmlAttr(element, "s", GetStateName(state));
    if (negate)
        SetNumberAttr(element, "n", 1);
    return true;
}

bool CTaskFilterConditionState::ReadAttributes(pugi::xml_node element)
{
    state = 0;
    negate = false;
    if (HasXmlAttr(element, "s"))
        state = StateNameToIndex(GetXmlAttr(element, "s"));
    return ReadFlagAttr(element, "n", negate);
}

void CTaskFilterConditionState::Describe(std::wstring& out) const
{
    out += L"タスク状態が「";
    out += GetStateName(state);
    out += L"」";
    AppendNegatedEnding(out, negate);
}

// ---- fixed date range --------------------------------------------------------

CTaskFilterConditionDate::CTaskFilterConditionDate() { SetRangeToCurrentYear(begin, end); }

TaskFilterConditionPtr CTaskFilterConditionDate::Create() { return std::make_shared<CTaskFilterConditionDate>(); }

void CTaskFilterConditionDate::CopySettings(const CTaskFilterCondition& other)
{
    if (const auto* o = SameClass<CTaskFilterConditionDate>(other)) {
        begin = o->begin;
        end = o->end;
    }
}

bool CTaskFilterConditionDate::WriteAttributes(pugi::xml_node element) const
{
    SetXmlAttr(element, "b", FormatDateText(begin));
    SetXmlAttr(element, "e", FormatDateText(end));
    return true;
}

bool CTaskFilterConditionDate::ReadAttributes(pugi::xml_node element)
{
    begin = HasXmlAttr(element, "b") ? ParseDateText(GetXmlAttr(element, "b")) : DateValue::Null();
    end = HasXmlAttr(element, "e") ? ParseDateText(GetXmlAttr(element, "e")) : DateValue::Null();
    return true;
}

bool CTaskFilterConditionDate::MatchSelf(const TaskMatchContext& context) const
{
    if (!context.task || !context.calendar)
        return false;
    DateValue first, last;
    if (!context.calendar->GetTaskSpan(context.task, first, last))
        return false;
    return SpanLessEqual(begin, last) && SpanLessEqual(first, end);
}

void CTaskFilterConditionDate::Describe(std::wstring& out) const
{
    out += L"期間が「";
    out += FormatFilterDate(begin);
    out += L"」から「";
    out += FormatFilterDate(end);
    out += L"」に含まれる場合";
}

// ---- relative day and month ranges -------------------------------------------------

void CTaskFilterConditionRelativeRange::CopySettings(const CTaskFilterCondition& other)
{
    if (typeid(other) != typeid(*this))
        return;
    const auto& o = static_cast<const CTaskFilterConditionRelativeRange&>(other);
    offset = o.offset;
    length = o.length;
}

bool CTaskFilterConditionRelativeRange::WriteAttributes(pugi::xml_node element) const
{
    SetNumberAttr(element, "b", offset);
    SetNumberAttr(element, "l", length);
    return true;
}

bool CTaskFilterConditionRelativeRange::ReadAttributes(pugi::xml_node element)
{
    offset = 0;
    length = 1;
    bool ok = ReadXmlInt32(element, "b", offset) && ReadXmlInt32(element, "l", length);
    length = std::clamp(length, 1, MaxLength());
    return ok;
}

bool CTaskFilterConditionRelativeRange::MatchSelf(const TaskMatchContext& context) const
{
    if (!context.task || !context.calendar)
        return false;
    DateValue first, last;
    if (!context.calendar->GetTaskSpan(context.task, first, last))
        return false;
    const int64_t start = UnitIndex(context.calendar->GetToday()) + offset;
    const int64_t stop = start + length;
    const int64_t a = UnitIndex(first);
    const int64_t b = UnitIndex(last);
    return (a >= start && a < stop) || (b >= start && b < stop);
}

void CTaskFilterConditionRelativeRange::Describe(std::wstring& out) const
{
    out += L"期間が「";
    out += FormatOffset(offset);
    out += L"」からの「";
    out += FormatCount(length);
    out += L"」に含まれる場合";
}

TaskFilterConditionPtr CTaskFilterConditionDate2::Create() { return std::make_shared<CTaskFilterConditionDate2>(); }

int64_t CTaskFilterConditionDate2::UnitIndex(const DateValue& date) const { return DayIndex(date); }

std::wstring CTaskFilterConditionDate2::FormatOffset(int32_t value) const { return FormatDayOffset(value); }

std::wstring CTaskFilterConditionDate2::FormatCount(int32_t value) const { return FormatDayCount(value); }

TaskFilterConditionPtr CTaskFilterConditionMonth::Create() { return std::make_shared<CTaskFilterConditionMonth>(); }

int64_t CTaskFilterConditionMonth::UnitIndex(const DateValue& date) const { return MonthIndex(date); }

std::wstring CTaskFilterConditionMonth::FormatOffset(int32_t value) const { return FormatMonthOffset(value); }

std::wstring CTaskFilterConditionMonth::FormatCount(int32_t value) const { return FormatMonthCount(value); }

// ---- priority --------------------------------------------------------------------

TaskFilterConditionPtr CTaskFilterConditionPriority::Create()
{
    return std::make_shared<CTaskFilterConditionPriority>();
}

void CTaskFilterConditionPriority::CopySettings(const CTaskFilterCondition& other)
{
    if (const auto* o = SameClass<CTaskFilterConditionPriority>(other)) {
        priority = o->priority;
        negate = o->negate;
    }
}

bool CTaskFilterConditionPriority::WriteAttributes(pugi::xml_node element) const
{
    SetXmlAttr(element, "p", GetPriorityName(priority));
    if (negate)
        SetNumberAttr(element, "n", 1);
    return true;
}

bool CTaskFilterConditionPriority::ReadAttributes(pugi::xml_node element)
{
    priority = 2;
    negate = false;
    if (HasXmlAttr(element, "p"))
        priority = PriorityNameToIndex(GetXmlAttr(element, "p"));
    return ReadFlagAttr(element, "n", negate);
}

bool CTaskFilterConditionPriority::MatchSelf(const TaskMatchContext& context) const
{
    if (!context.task)
        return false;
    const TaskPriority p = context.task->priority;
    bool result = p >= -2 && p <= 2 && priority >= 0 && priority <= 4 && p == PriorityFromIndex(priority);
    return negate ? !result : result;
}

void CTaskFilterConditionPriority::Describe(std::wstring& out) const
{
    out += L"タスク優先度が「";
    out += GetPriorityName(priority);
    out += L"」";
    AppendNegatedEnding(out, negate);
}

// ---- creation or modification time ----------------------------------------------

TaskFilterConditionPtr CTaskFilterConditionTimestamp::Create()
{
    return std::make_shared<CTaskFilterConditionTimestamp>();
}

void CTaskFilterConditionTimestamp::CopySettings(const CTaskFilterCondition& other)
{
    if (const auto* o = SameClass<CTaskFilterConditionTimestamp>(other)) {
        which = o->which;
        days = o->days;
        negate = o->negate;
    }
}

bool CTaskFilterConditionTimestamp::WriteAttributes(pugi::xml_node element) const
{
    SetXmlAttr(element, "t", which != 0 ? L"M" : L"C");
    SetNumberAttr(element, "d", days);
    if (negate)
        SetNumberAttr(element, "n", 1);
    return true;
}

bool CTaskFilterConditionTimestamp::ReadAttributes(pugi::xml_node element)
{
    which = 0;
    days = 1;
    negate = false;
    if (HasXmlAttr(element, "t")) {
        std::wstring t = GetXmlAttr(element, "t");
        which = (!t.empty() && (t[0] == L'M' || t[0] == L'm' || t[0] == L'更')) ? 1 : 0;
    }
    return ReadXmlInt32(element, "d", days) && ReadFlagAttr(element, "n", negate);
}

bool CTaskFilterConditionTimestamp::MatchSelf(const TaskMatchContext& context) const
{
    if (!context.task || !context.calendar)
        return false;
    const DateValue& source = which != 0 ? context.task->mt : context.task->ct;
    bool result = false;
    if (source.IsValid()) {
        DateValue limit = source.DatePart() + static_cast<double>(days);
        result = context.calendar->GetToday() < limit;
    }
    return negate ? !result : result;
}

void CTaskFilterConditionTimestamp::Describe(std::wstring& out) const
{
    out += L"タスク「";
    out += which != 0 ? L"更新日" : L"作成日";
    out += L"」が「";
    out += FormatWithinDays(days);
    out += L"」";
    AppendNegatedEnding(out, negate);
}

// ---- tables ------------------------------------------------------------------

int32_t ConditionClassToType(std::wstring_view text)
{
    for (int32_t i = 1; i < static_cast<int32_t>(std::size(kClassTexts)); ++i)
        if (text == kClassTexts[i])
            return i;
    return kConditionBase;
}

std::wstring ConditionTypeToClass(int32_t type)
{
    if (type < 1 || type >= static_cast<int32_t>(std::size(kClassTexts)))
        return kClassTexts[0];
    return kClassTexts[type];
}

std::wstring GetTextTargetKey(int32_t target)
{
    if (target < 0 || target >= kTextTargetCount)
        return {};
    return kTextTargetKeys[target];
}

int32_t TextTargetFromKey(std::wstring_view key)
{
    for (int32_t i = 0; i < kTextTargetCount; ++i)
        if (key == kTextTargetKeys[i])
            return i;
    return kTextTargetUser1;
}

std::wstring GetTextTargetDefaultName(int32_t target)
{
    if (target < 0 || target >= kTextTargetCount)
        return {};
    return kTextTargetNames[target];
}

std::wstring GetTextTargetName(int32_t target)
{
    if (target >= kTextTargetUser1 && target < kTextTargetUser10) {
        std::wstring configured =
            ModelProfileString(WFormat(L"Column%02d", target - kTextTargetUser1 + 1), L"Name", std::wstring());
        if (!configured.empty())
            return configured;
    }
    return GetTextTargetDefaultName(target);
}

std::wstring GetStateName(int32_t index)
{
    if (index < 0 || index >= static_cast<int32_t>(std::size(kStateNames)))
        return {};
    return kStateNames[index];
}

int32_t StateNameToIndex(std::wstring_view text)
{
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(kStateNames)); ++i)
        if (text == kStateNames[i])
            return i;
    return 0;
}

std::wstring GetPriorityName(int32_t index)
{
    if (index < 0 || index >= static_cast<int32_t>(std::size(kPriorityNames)))
        return {};
    return kPriorityNames[index];
}

int32_t PriorityNameToIndex(std::wstring_view text)
{
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(kPriorityNames)); ++i)
        if (text == kPriorityNames[i])
            return i;
    return 2;
}

TaskPriority PriorityFromIndex(int32_t index) { return static_cast<TaskPriority>(2 - index); }

// ---- day and month numbers, labels ---------------------------------------------

int32_t DayIndex(const DateValue& date)
{
    const DateValue epoch = DateValue::FromUnixMs(0);
    double x = date - epoch;
    const double halfSecond = 0.5 / 86400.0;
    x += x < 0 ? -halfSecond : halfSecond;
    x = std::trunc(x);
    if (!(x > INT32_MIN))
        return INT32_MIN;
    if (!(x < INT32_MAX))
        return INT32_MAX;
    return static_cast<int32_t>(x);
}

int32_t MonthIndex(const DateValue& date)
{
    CivilDateTime civil;
    if (!date.GetCivil(civil))
        return -1 * 12 + -1 - 1;
    return civil.year * 12 + civil.month - 1;
}

std::wstring FormatFilterDate(const DateValue& date)
{
    CivilDateTime civil;
    if (!date.GetCivil(civil))
        return WFormat(L"%d年% 2d月% 2d日", -1, -1, -1);
    return WFormat(L"%d年% 2d月% 2d日", civil.year, civil.month, civil.day);
}

std::wstring FormatDayOffset(int32_t days)
{
    switch (days) {
    case 0:
        return L"今日";
    case 7:
    case 14:
    case 21:
    case 28:
        return WFormat(L"%d週間後", days / 7);
    case -7:
    case -14:
    case -21:
    case -28:
        return WFormat(L"%d週間前", -days / 7);
    default:
        if (days < 0)
            return WFormat(L"%lld日前", -static_cast<long long>(days));
        return WFormat(L"%d日後", days);
    }
}

std::wstring FormatDayCount(int32_t days) { return WFormat(L"%d日間", days); }

std::wstring FormatMonthOffset(int32_t months)
{
    switch (months) {
    case 0:
        return L"今月";
    case 6:
        return L"半年後";
    case 12:
        return L"1年後";
    case -6:
        return L"半年前";
    case -12:
        return L"1年前";
    case -24:
        return L"2年前";
    case -36:
        return L"3年前";
    default:
        if (months < 0)
            return WFormat(L"%lldヶ月前", -static_cast<long long>(months));
        return WFormat(L"%dヶ月後", months);
    }
}

std::wstring FormatMonthCount(int32_t months) { return WFormat(L"%dヵ月間", months); }

void SetRangeToCurrentYear(DateValue& begin, DateValue& end)
{
    const int year = LocalNow().year;
    begin = DateValue::FromDate(year, 1, 1);
    end = DateValue::FromDate(year, 12, 31);
}

std::wstring FormatWithinDays(int32_t days)
{
    if (days == 1)
        return L"今日";
    if (days % 7 == 0)
        return WFormat(L"%d週間以内", days / 7);
    return WFormat(L"%d日以内", days);
}

bool CTaskFilterConditionState::MatchSelf(const TaskMatchContext& context) const
{
    if (!context.task || !context.calendar)
        return false;
    CTask* task = context.task;
    const TaskState code = context.calendar->GetTaskStateWithWait(task);
    bool result = false;
    switch (state) {
    case 0:
        result = code == kTaskStateDone;
        break;
    case 1:
        result = code == kTaskStateStartedLate || code == kTaskStateStartedBehind || code == kTaskStateLate;
        break;
    case 2:
        result = code == kTaskStateStarted;
        break;
    case 3:
        result = code == kTaskStateStopped;
        break;
    case 4:
        result = !IsDateSet(task->begin) && !IsDateSet(task->end) && !task->len.IsValid();
        break;
    default:
        return negate;
    }
    return negate ? !result : result;
}
