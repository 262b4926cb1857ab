/*
 * Works out what a day counts for, as a value, a name and a holiday flag, from an ordered list of
 * rules, and sums those values over a range of dates. Lookups fill two caches, one keyed by date
 * value and one indexed by whole day number, which are dropped when the rules, the enabled flag,
 * the inheritance or the default calendar change. An inheriting calendar starts from the default
 * calendar's answer and lets its own rules override it. Rules are read from and written to CP932
 * XML files, looked for beside the document, then in the user's folder, then in the program's.
 */
#include "model/Calendar.h"

#include "foundation/io/Buffer.h"
#include "foundation/io/FileApi.h"
#include "foundation/text/Cp932.h"
#include "foundation/text/Numbers.h"
#include "foundation/text/Unicode.h"
#include "model/ModelHost.h"
#include "model/Task.h"
#include "model/XmlDom.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <cstdio>
#include <sys/stat.h>
#include <mutex>
#include <unordered_set>

namespace {

// Revisions come from one counter, so that a calendar made at the address of
// a destroyed one never repeats its revision.
uint64_t NextRevision()
{
    static std::atomic<uint64_t> counter{0};
    // The first number handed out is 1, which leaves 0 free for CheckDayCacheSource to mean that
    // there is no source calendar.
    return ++counter;
}

// Every live calendar, so that a destroyed task's cached plan range can be
// dropped from all of them.
std::mutex g_calendarsLock;
// Takes no lock itself: callers hold g_calendarsLock for as long as they use the set.
std::unordered_set<CCalendar*>& LiveCalendars()
{
    // Never destroyed: tasks and calendars may outlive static destruction.
    static auto* calendars = new std::unordered_set<CCalendar*>();
    return *calendars;
}

bool SameDate(const DateValue& a, const DateValue& b) { return a == b; }

bool FileExists(const std::wstring& path)
{
    struct stat st;
    // Only a regular file counts, so a folder of that name is treated as absent.
    return !path.empty() && vt::PathStatus(NativePath(path), st) && S_ISREG(st.st_mode);
}

std::wstring FolderOf(const std::wstring& path)
{
    // The separator stays on the result so that a file name can be appended directly: "/a/b.xhc5"
    // gives "/a/". A bare file name gives an empty folder.
    size_t slash = path.find_last_of(L"/\\");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

} // namespace

// ---- construction and copying ------------------------------------------------

CCalendar::CCalendar() : revision_(NextRevision())
{
    {
        // The inner scope releases the lock before UpdateToday runs.
        std::lock_guard<std::mutex> lock(g_calendarsLock);
        LiveCalendars().insert(this);
    }
    UpdateToday();
}

// Going through the default constructor registers the copy among the live calendars, which the
// assignment alone would not do.
CCalendar::CCalendar(const CCalendar& other) : CCalendar() { *this = other; }

CCalendar& CCalendar::operator=(const CCalendar& other)
{
    if (this == &other)
        return *this;
    time_offset_ = other.time_offset_;
    loaded_path = other.loaded_path;
    save_path = other.save_path;
    today_ = other.today_;
    rules_ = other.rules_;
    // The caches can be taken over because the source and source revision they were filled from
    // are copied with them, so CheckDayCacheSource can still tell when they are stale.
    day_cache_ = other.day_cache_;
    whole_days_ = other.whole_days_;
    whole_days_base_ = other.whole_days_base_;
    plan_ranges = other.plan_ranges;
    enabled_ = other.enabled_;
    inherit_ = other.inherit_;
    cache_source_ = other.cache_source_;
    cache_source_revision_ = other.cache_source_revision_;
    name.clear();
    timestamp = DateValue(0.0);
    // A new number rather than the other's: a calendar that inherits from this one compares
    // revisions to notice that its cached days are out of date.
    revision_ = NextRevision();
    return *this;
}

CCalendar::~CCalendar()
{
    // Unregistering comes before the members are destroyed, so ForgetTask cannot reach a
    // plan_ranges that is already gone.
    std::lock_guard<std::mutex> lock(g_calendarsLock);
    LiveCalendars().erase(this);
}

void CCalendar::ForgetTask(const CTask* task)
{
    if (!task)
        return;
    // The ranges are keyed by the task's address. An entry left behind could be taken for that of
    // a later task allocated at the same address.
    std::lock_guard<std::mutex> lock(g_calendarsLock);
    for (CCalendar* calendar : LiveCalendars())
        calendar->plan_ranges.erase(task);
}

CCalendar& CCalendar::ForTask(const CTask& task)
{
    if (CCalendar* calendar = task.GetCalendarInForce())
        return *calendar;
    // One shared calendar, made on first need and never destroyed, serves the tasks that have none
    // in force. Whatever a caller changes in it is seen by later callers.
    static CCalendar* neutral = new CCalendar();
    // The object outlives the day it was made on, so its today is refreshed on each use, which
    // also empties its plan ranges.
    neutral->UpdateToday();
    return *neutral;
}

void CCalendar::Changed() { revision_ = NextRevision(); }

void CCalendar::ClearDayCache()
{
    // whole_days_base_ can keep its old value, since WholeDayValue sets it again whenever the
    // vector is empty.
    day_cache_.clear();
    whole_days_.clear();
    Changed();
}

// ---- today -------------------------------------------------------------------

void CCalendar::SetTimeOffset(int32_t hours)
{
    time_offset_ = hours;
    // The shift is applied before the time is cut off, so it moves the moment the day changes:
    // with -5 hours, 03:00 on the 10th becomes 22:00 on the 9th, and today is the 9th.
    today_ = (DateValue::Now() + hours / 24.0).DatePart();
}

void CCalendar::UpdateToday()
{
    std::wstring text = ModelProfileString(keys::CalendarTimeOfst);
    int32_t hours = ParseInt32(text);
    // The setting is stored with the opposite sign, so 5 becomes -5 hours. INT32_MIN has no
    // positive counterpart in 32 bits and becomes INT32_MAX instead of overflowing.
    SetTimeOffset(hours == INT32_MIN ? INT32_MAX : -hours);
    // Ranges cached under the former today are dropped here. SetTimeOffset called on its own
    // leaves them in place.
    plan_ranges.clear();
}

// ---- day values ----------------------------------------------------------------

void CCalendar::GetDayValue(const DateValue& date, DayInfo& info) const
{
    info.value = 1.0;
    info.name.clear();
    info.holiday = false;
    if (!IsDateSet(date)) {
        info.value = 0.0;
        return;
    }
    // The default calendar's answer, with its own enabled flag already applied, replaces the plain
    // values above. Without the base != this test a default calendar set to inherit would call
    // itself without end.
    if (inherit_ == 1) {
        const CCalendar* base = ModelDefaultCalendar();
        if (base && base != this)
            base->GetDayValue(date, info);
    }
    int weekday = date.GetDayOfWeek() - 1; // 0 Sunday .. 6 Saturday, -2 when unknown
    // The last matching rule wins. With Sunday at 0.0 followed by a date rule of 1.0 for one
    // particular Sunday, that day is worth 1.0; in the opposite order it is worth 0.0. A weekday
    // rule leaves a name set earlier untouched.
    for (const DayValue& rule : rules_) {
        if (rule.week >= 0) {
            if (weekday >= 0 && rule.week == weekday) {
                info.value = rule.value;
                info.holiday = rule.value < 1.0;
            }
        } else if (rule.begin.IsValid() && rule.end.IsValid() && rule.begin <= date && date <= rule.end) {
            info.value = rule.value;
            info.name = rule.name;
            info.holiday = rule.value < 1.0;
        }
    }
    // Switching the calendar off makes each set date a full day, but the name and holiday flag
    // found above stay.
    if (!enabled_)
        info.value = 1.0;
}

void CCalendar::CheckDayCacheSource()
{
    // Day values taken over from the default calendar are stale once that
    // calendar (or the document's choice of it) changes.
    const CCalendar* source = nullptr;
    uint64_t sourceRevision = 0;
    if (inherit_ == 1) {
        source = ModelDefaultCalendar();
        if (source == this)
            source = nullptr;
        if (source)
            sourceRevision = source->Revision();
    }
    // The revision is compared as well as the pointer, because the same calendar may have been
    // edited or another one made at its address. This calendar's own revision does not change
    // here.
    if (source != cache_source_ || sourceRevision != cache_source_revision_) {
        day_cache_.clear();
        whole_days_.clear();
        cache_source_ = source;
        cache_source_revision_ = sourceRevision;
    }
}

DayInfo CCalendar::GetDayInfo(const DateValue& date)
{
    if (!IsDateSet(date))
        return default_day_;
    CheckDayCacheSource();
    // The key includes the time of day, so noon and midnight of one date are separate entries.
    // This matters because a date rule may cover one and not the other.
    auto it = day_cache_.find(date.Value());
    if (it != day_cache_.end())
        return it->second;
    DayInfo info;
    GetDayValue(date, info);
    day_cache_.emplace(date.Value(), info);
    return info;
}

double CCalendar::WholeDayValue(int64_t day)
{
    // A window of days wider than this starts again at the day asked.
    constexpr int64_t kWindow = 1 << 16;
    int64_t index = day - whole_days_base_;
    // NaN marks a day inside the window that has not been worked out yet. A hit returns without
    // checking the default calendar, so the caller must have run CheckDayCacheSource first.
    if (index >= 0 && index < static_cast<int64_t>(whole_days_.size()) &&
        !std::isnan(whole_days_[static_cast<size_t>(index)]))
        return whole_days_[static_cast<size_t>(index)];
    // This call may itself empty whole_days_ through CheckDayCacheSource, which is why emptiness
    // is tested after it and not before.
    const double value = GetDayInfo(DateValue(static_cast<double>(day))).value;
    const double unknown = std::numeric_limits<double>::quiet_NaN();
    if (whole_days_.empty() || index < -kWindow || index >= kWindow) {
        whole_days_.assign(1, unknown);
        whole_days_base_ = day;
        index = 0;
    } else if (index < 0) {
        // Grows the window at the front: with base 100 and day 97 the index is -3, so three
        // unknown entries go in, the base becomes 97 and the day sits at index 0.
        whole_days_.insert(whole_days_.begin(), static_cast<size_t>(-index), unknown);
        whole_days_base_ = day;
        index = 0;
    } else if (index >= static_cast<int64_t>(whole_days_.size())) {
        whole_days_.resize(static_cast<size_t>(index) + 1, unknown);
    }
    whole_days_[static_cast<size_t>(index)] = value;
    return value;
}

double CCalendar::SumDayValues(const DateValue& begin, const DateValue& end)
{
    if (!IsDateSet(begin) || !IsDateSet(end))
        return 0.0;
    // A span of exactly 1080 days is still summed; a longer one gives 0.0, the same result as an
    // unset date.
    if (end - begin > 1080.0)
        return 0.0;
    // Whole days from 1899-12-30 on (the dates of nearly every plan): the
    // same walk as below on plain day numbers (there a date is its linear
    // value), each day's value read by its number.
    const double first = begin.Value();
    const double last = end.Value();
    if (first >= 0.0 && last >= 0.0 && first == std::floor(first) && first < 1e9) {
        // Done once for the whole walk, since WholeDayValue does not check on a hit.
        CheckDayCacheSource();
        constexpr double kHalfSecond = 0.5 / 86400.0;
        double sum = 0.0;
        // The end day is included: 100 to 102 adds three days, and so does 100 to 102.5. The half
        // second of tolerance lets an end of 101.999999, a rounding error short of 102, still
        // count day 102.
        for (double d = first; d < last || std::fabs(d - last) < kHalfSecond; d += 1.0)
            sum += WholeDayValue(static_cast<int64_t>(d));
        return sum;
    }
    double sum = 0.0;
    // Reached for dates before 1899-12-30 or a begin with a time of day. Each step keeps that
    // time, and the day is looked up with it.
    for (DateValue d = begin; d < end || d == end; d += 1.0)
        sum += GetDayInfo(d).value;
    return sum;
}

// ---- rules -----------------------------------------------------------------------

void CCalendar::AddRule(const DayValue& rule)
{
    // The old rule's kind decides what is compared: a weekday rule gives way to a new one for the
    // same weekday, another rule to one with the same begin and end. Ranges that merely overlap
    // both stay.
    auto replaced = [&rule](const DayValue& old) {
        if (old.week >= 0)
            return rule.week == old.week;
        return SameDate(rule.begin, old.begin) && SameDate(rule.end, old.end);
    };
    rules_.erase(std::remove_if(rules_.begin(), rules_.end(), replaced), rules_.end());
    // Appending puts the new rule last, where GetDayValue lets it override earlier rules that
    // match the same day.
    rules_.push_back(rule);
    ClearDayCache();
}

void CCalendar::SetRules(const std::vector<DayValue>* rules)
{
    // A null pointer keeps the present rules but still drops the caches and draws a new revision.
    // Unlike AddRule, the list is taken as it is, repeated rules included.
    if (rules)
        rules_ = *rules;
    ClearDayCache();
}

bool CCalendar::HasSameRules(const std::vector<DayValue>& rules) const
{
    if (rules.size() != rules_.size())
        return false;
    // Rules are compared place by place, by weekday, begin and end, so the same rules in another
    // order do not match.
    for (size_t i = 0; i < rules.size(); ++i) {
        if (rules[i].week != rules_[i].week || !SameDate(rules[i].begin, rules_[i].begin) ||
            !SameDate(rules[i].end, rules_[i].end))
            return false;
    }
    return true;
}

void CCalendar::RemoveDateRules(const DateValue& date)
{
    if (!IsDateSet(date))
        return;
    rules_.erase(std::remove_if(rules_.begin(), rules_.end(),
                                [&date](const DayValue& r) {
                                    // Only rules for exactly this one date go. A longer range that
                                    // contains it stays, and so does a weekday rule without dates.
                                    return r.begin.IsValid() && r.end.IsValid() && r.begin == date &&
                                           r.end == date;
                                }),
                 rules_.end());
    ClearDayCache();
}

void CCalendar::SetEnabled(bool enabled)
{
    uint8_t flag = enabled ? 1 : 0;
    // Setting the flag to what it already is must not cost the caches or a new revision, which
    // would make inheriting calendars drop theirs too.
    if (flag != enabled_) {
        enabled_ = flag;
        ClearDayCache();
    }
}

void CCalendar::SetInherit(int32_t inherit)
{
    if (inherit != inherit_) {
        inherit_ = inherit;
        ClearDayCache();
    }
}

// ---- XML ---------------------------------------------------------------------------

namespace {

// A text node of n TABs (empty for 0), and one of CR LF.
void AppendIndentNode(pugi::xml_node node, int n)
{
    AppendXmlText(node, std::wstring(n > 0 ? static_cast<size_t>(n) : 0, L'\t'));
}

void AppendNewlineNode(pugi::xml_node node) { AppendXmlText(node, L"\r\n"); }

} // namespace

bool CCalendar::WriteXml(pugi::xml_node parent, int depth) const
{
    if (!parent)
        return false;
    // Directly under a document the element is the root and gets no indent. Elsewhere depth counts
    // TABs: at depth 1 the calendar's tags have one and its dayval elements two.
    if (parent.type() == pugi::node_document)
        depth = 0;
    else
        AppendIndentNode(parent, depth);
    pugi::xml_node element = parent.append_child("calendar");
    if (!element)
        return false;
    if (IsDateSet(timestamp))
        SetXmlAttr(element, "timestamp", FormatDateText(timestamp));
    if (inherit_ == 1)
        SetXmlAttr(element, "inh", L"system");
    AppendNewlineNode(element);
    for (const DayValue& rule : rules_) {
        AppendIndentNode(element, depth + 1);
        pugi::xml_node dayval = element.append_child("dayval");
        if (!dayval)
            return false;
        // A value of 0.0 leaves no attribute, so reading it back relies on what rule.value holds
        // when the attribute is missing.
        if (rule.value != 0.0)
            SetXmlAttr(dayval, "value", FormatRealShortest(rule.value));
        if (rule.week >= 0)
            SetXmlAttr(dayval, "week", FormatInt(rule.week));
        // A one-day rule is written as a single date, which ReadXml puts back into both begin and
        // end.
        if (rule.begin.IsValid() && rule.end.IsValid() && rule.begin == rule.end) {
            SetXmlAttr(dayval, "date", FormatDateText(rule.begin));
        } else {
            if (rule.begin.IsValid())
                SetXmlAttr(dayval, "begin", FormatDateText(rule.begin));
            if (rule.end.IsValid())
                SetXmlAttr(dayval, "end", FormatDateText(rule.end));
        }
        if (!rule.name.empty())
            SetXmlAttr(dayval, "name", rule.name);
        AppendNewlineNode(element);
    }
    AppendIndentNode(element, depth);
    return true;
}

bool CCalendar::ReadXml(pugi::xml_node node)
{
    if (!node || node.type() != pugi::node_element || std::string_view(node.name()) != "calendar")
        return false;
    if (HasXmlAttr(node, "name"))
        name = GetXmlAttr(node, "name");
    if (HasXmlAttr(node, "timestamp"))
        timestamp = ParseDateText(GetXmlAttr(node, "timestamp"));
    // Set on each read, so an element without the attribute turns inheritance off.
    SetInherit(HasXmlAttr(node, "inh") && GetXmlAttr(node, "inh") == L"system" ? 1 : 0);
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element || std::string_view(child.name()) != "dayval")
            continue;
        DayValue rule;
        rule.name = GetXmlAttr(child, "name");
        // Stopping here keeps the rules already added from earlier elements; nothing is rolled
        // back.
        if (!ReadXmlReal(child, "value", rule.value) || !ReadXmlInt32(child, "week", rule.week))
            return false;
        if (HasXmlAttr(child, "date")) {
            rule.begin = ParseDateText(GetXmlAttr(child, "date"));
            rule.end = rule.begin;
        } else {
            if (HasXmlAttr(child, "begin"))
                rule.begin = ParseDateText(GetXmlAttr(child, "begin"));
            if (HasXmlAttr(child, "end"))
                rule.end = ParseDateTimeText(GetXmlAttr(child, "end"));
        }
        // Rules are added to those the calendar already has, so a caller wanting only the file's
        // rules clears them first, as LoadDefault does. Of two rules for the same weekday or
        // dates, the later one in the file remains.
        AddRule(rule);
    }
    return true;
}

// ---- files -----------------------------------------------------------------------------

namespace {

bool LoadCp932Xml(const std::wstring& path, pugi::xml_document& doc)
{
    if (path.empty())
        return false;
    vt::buffer buffer;
    if (!LoadFileToBuffer(path, buffer) || buffer.size() == 0)
        return false;
    // The text ends at the first zero byte.
    std::wstring text = WideFromCp932(buffer.c_str());
    // The bytes were decoded as CP932 whatever encoding the XML declaration names, then turned
    // into UTF-8 for the parser.
    return ParseXmlText(doc, XmlUtf8(text), true);
}

} // namespace

bool CCalendar::LoadFile(const std::wstring& path)
{
    pugi::xml_document doc;
    if (!LoadCp932Xml(path, doc))
        return false;
    pugi::xml_node root = doc.document_element();
    if (std::string_view(root.name()) != "calendar")
        return false;
    if (!ReadXml(root))
        return false;
    // Set only once everything has been read, so after a failure it still names the last file that
    // loaded.
    loaded_path = path;
    return true;
}

bool CCalendar::SaveFile() const
{
    if (save_path.empty())
        return false;
    pugi::xml_document doc;
    pugi::xml_node pi = doc.append_child(pugi::node_pi);
    if (!pi || !pi.set_name("xml") || !pi.set_value("version='1.0' encoding='shift_jis'"))
        return false;
    if (!WriteXml(doc, 0))
        return false;
    // The declaration and the root element each end their line.
    std::wstring text = XmlWide(SerializeXml(doc).c_str());
    // Only the declaration stands before the root element, so the first match is the root's own
    // start tag.
    size_t rootStart = text.find(L"<calendar");
    if (rootStart == std::wstring::npos)
        return false;
    text.insert(rootStart, L"\r\n");
    text += L"\r\n";
    // The bytes have to be in the encoding the declaration above names, or other readers would
    // misread rule names.
    return vt::WriteFileReplacing(NativePath(save_path), Cp932XmlBytes(text));
}

std::wstring GetProgramCalendarPath()
{
    ModelHost* host = GetModelHost();
    // Without a host the bare file name remains, which is relative to the current folder.
    return (host ? host->GetExeFolder() : std::wstring()) + L"calendar.ini";
}

std::wstring GetCalendarListPath()
{
    ModelHost* host = GetModelHost();
    return (host ? host->GetExeFolder() : std::wstring()) + L"calendar_list.ini";
}

std::wstring GetDocumentCalendarPath()
{
    ModelHost* host = GetModelHost();
    if (!host)
        return {};
    std::wstring document = host->GetDocumentPath();
    if (document.empty())
        return {};
    std::wstring path = FolderOf(document) + L"calendar.ini";
    // When the document lies in the program's folder, that calendar does not count as the
    // document's own; otherwise it would take precedence over the user's calendar in LoadDefault.
    if (path == GetProgramCalendarPath() || !FileExists(path))
        return {};
    return path;
}

std::wstring GetUserCalendarPath()
{
    ModelHost* host = GetModelHost();
    if (!host)
        return {};
    std::wstring folder = host->GetUserSettingFolder();
    if (folder.empty())
        return {};
    std::wstring path = folder + L"calendar.ini";
    return FileExists(path) ? path : std::wstring();
}

bool CCalendar::LoadDefault()
{
    // Cleared before anything is looked up, so if no file can be opened the calendar has no rules
    // rather than the previous document's.
    rules_.clear();
    ClearDayCache();
    std::wstring path = GetDocumentCalendarPath();
    save_path = path;
    if (path.empty()) {
        path = GetUserCalendarPath();
        ModelHost* host = GetModelHost();
        std::wstring folder = host ? host->GetUserSettingFolder() : std::wstring();
        // Points at the user's file even if it does not exist yet and the program's calendar is
        // loaded below. A later save then creates the user's copy and leaves the program's file
        // alone. Without a user folder the path is empty and SaveFile returns false.
        save_path = folder.empty() ? std::wstring() : folder + L"calendar.ini";
        if (path.empty())
            path = GetProgramCalendarPath();
    }
    return LoadFile(path);
}

DateValue LoadCalendarList(const std::wstring& path, const DateValue& since, std::vector<CalendarPtr>& calendars)
{
    DateValue newest = DateValue::Null();
    pugi::xml_document doc;
    if (!LoadCp932Xml(path, doc))
        return newest;
    bool filter = IsDateSet(since);
    for (pugi::xml_node child = doc.document_element().first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element || std::string_view(child.name()) != "calendar")
            continue;
        DateValue stamp = HasXmlAttr(child, "timestamp") ? ParseDateText(GetXmlAttr(child, "timestamp"))
                                                         : DateValue::Null();
        bool stampSet = IsDateSet(stamp);
        // Taken before the filter, so the result covers skipped calendars too. With since at 10
        // May and stamps of 9 and 12 May, only the second is added and 12 May is returned.
        if (stampSet && (!IsDateSet(newest) || newest < stamp))
            newest = stamp;
        // When a since date is given, a calendar without a timestamp is skipped; without one, the
        // list is read whole.
        if (filter && !(stampSet && stamp > since))
            continue;
        auto calendar = std::make_shared<CCalendar>();
        // An element that cannot be read ends the list; the calendars appended before it stay with
        // the caller.
        if (!calendar->ReadXml(child))
            break;
        calendars.push_back(calendar);
    }
    return newest;
}
