/*
 * Turns dates, task states and task figures into display text by filling bracket tokens in
 * templates. Both date expanders share one token routine, which takes era years from
 * FormatEraYear. ExpandNameFormat reads a task's figures from the record the model host gives and
 * formats its dates with ExpandDateFormat, while GetUserColumnDefaultText fetches a column's
 * template from the profile and hands it on. Text that is not a known token passes through
 * unchanged.
 */
#include "model/DisplayTemplates.h"

#include "foundation/app/AppFormat.h"
#include "foundation/text/Numbers.h"
#include "foundation/text/TextHelpers.h"
#include "foundation/text/Unicode.h"
#include "model/ModelHost.h"
#include "model/Task.h"
#include "model/TaskParameter.h"

#include <cstdint>
#include <functional>

// The bracket tokens here must be ones ExpandDateTokens replaces in its plain form. The first
// preset turns 2019-05-01 into "R01年05月01日", since the J tokens give the era letter and not its
// name.
const wchar_t* const DateFormatPresets[kDateFormatPresetCount] = {
    L"[JJ]年[MM]月[DD]日", L"[MM]月[DD]日", L"[YYYY].[MM].[DD]", L"[YY].[MM].[DD]", L"[MM].[DD]",
    L"[YYYY]/[MM]/[DD]",   L"[YY]/[MM]/[DD]", L"[MM]/[DD]",      L"[J]年[M]月[D]日", L"[M]月[D]日",
    L"[Y].[M].[D]",        L"[M].[D]",        L"[Y]/[M]/[D]",    L"[M]/[D]",
};

// States without a plan, and plans that begin after the To-Do window, fall to the default and give
// an empty text.
const wchar_t* GetStateWord(TaskState state)
{
    switch (state) {
    case kTaskStateStartedLate:
    case kTaskStateStartedBehind:
    case kTaskStateLate:
        return L"遅延";
    case kTaskStateStarted:
        return L"進行";
    case kTaskStateDue:
        return L"予定";
    case kTaskStateWaitingLate:
    case kTaskStateWaiting:
        return L"待機";
    case kTaskStateStopped:
        return L"中止";
    case kTaskStateDone:
        return L"完了";
    default:
        return L"";
    }
}

double SnapToZero(double x) { return x > -0.00001 && x < 0.00001 ? 0.0 : x; }

// ---- eras ------------------------------------------------------------------------

namespace {

// The eras with the first day of each as year * 10000 + month * 100 + day.
// Dates before the first era's start count as that era.
struct Era {
    int32_t start;
    const wchar_t* name; // ends with one blank
    const wchar_t* letter;
    int offset;          // era year = year - offset
};

// Must stay in ascending order of start, because FormatEraYear keeps the last entry whose start is
// not after the date. The offset makes the starting year number 1: 2019 - 2018 = 1.
const Era kEras[] = {
    {18680101, L"明治 ", L"M", 1867},
    {19120730, L"大正 ", L"T", 1911},
    {19261225, L"昭和 ", L"S", 1925},
    {19890108, L"平成 ", L"H", 1988},
    {20190501, L"令和 ", L"R", 2018},
};

// Year, month and day of a date; -1 each when it has no calendar date.
void DateParts(const DateValue& date, int& year, int& month, int& day)
{
    CivilDateTime civil;
    if (date.GetCivil(civil)) {
        // The parts of the day itself, whatever its time of day.
        DateValue day0 = date.DatePart();
        if (day0.GetCivil(civil)) {
            year = civil.year;
            month = civil.month;
            day = civil.day;
            return;
        }
    }
    year = month = day = -1;
}

// A valid date whose serial value is 0 counts as no date as well, so it expands to an empty text.
bool DateCounts(const DateValue& date) { return date.IsValid() && date.Value() != 0.0; }

} // namespace

// Only the token's length and first character matter: a small j picks the era letter, anything
// else the era name, and two characters pad the year to two digits. 1989-01-07 has the key
// 19890107, just below the 平成 start, so "j" gives "S64"; one day later it gives "H1".
std::wstring FormatEraYear(std::wstring_view token, const DateValue& date)
{
    const size_t length = Utf16Length(token);
    if (length != 1 && length != 2)
        return L"err";
    int year, month, day;
    DateParts(date, year, month, day);
    const int64_t key = static_cast<int64_t>(year) * 10000 + month * 100 + day;
    const Era* era = &kEras[0];
    for (const Era& e : kEras)
        if (key >= e.start)
            era = &e;
    const int eraYear = year - era->offset;
    const bool letter = token[0] == L'j';
    std::wstring text = letter ? era->letter : era->name;
    // Only the name form writes the first year as 元, whatever the token's length; the letter form
    // keeps the number, "R1" or "R01".
    if (!letter && eraYear == 1)
        return text + L"元";
    return text + WFormat(length == 1 ? L"%d" : L"%02d", eraYear % 100);
}

// ---- date templates ------------------------------------------------------------------

namespace {

const wchar_t* const kWeekdayShort[7] = {L"日", L"月", L"火", L"水", L"木", L"金", L"土"};
const wchar_t* const kWeekdayLong[7] = {L"日曜日", L"月曜日", L"火曜日", L"水曜日",
                                        L"木曜日", L"金曜日", L"土曜日"};

// `format` must not be a view into `result`: it is still searched after `result` has been
// rewritten.
std::wstring& ExpandDateTokens(const DateValue& date, std::wstring& result, std::wstring_view format,
                               bool occurrence)
{
    if (!DateCounts(date)) {
        result.clear();
        return result;
    }
    int year, month, day;
    DateParts(date, year, month, day);
    result.assign(format);
    // In the occurrence form only tokens like "[$Y]" are filled; a plain "[Y]" stays in the text
    // as it is.
    const std::wstring open = occurrence ? L"[$" : L"[";
    // A value is computed only when the template holds its token. The closing bracket is part of
    // the token, so "[Y]" never matches inside "[YY]" and the order of the calls below does not
    // matter.
    auto replace = [&](const wchar_t* name, const std::function<std::wstring()>& value) {
        const std::wstring token = open + name + L"]";
        if (format.find(token) != std::wstring_view::npos)
            ReplaceAllW(value(), result, token);
    };
    replace(L"J", [&] { return FormatEraYear(L"j", date); });
    replace(L"Y", [&] { return WFormat(L"%d", year); });
    replace(L"M", [&] { return WFormat(L"%d", month); });
    replace(L"D", [&] { return WFormat(L"%d", day); });
    replace(L"JJ", [&] { return FormatEraYear(L"jj", date); });
    replace(L"YY", [&] { return WFormat(L"%02d", year % 100); });
    replace(L"MM", [&] { return WFormat(L"%02d", month); });
    replace(L"DD", [&] { return WFormat(L"%02d", day); });
    replace(L"YYYY", [&] { return WFormat(L"%04d", year); });
    if (occurrence) {
        const int weekday = date.DatePart().GetDayOfWeek() - 1; // 0 Sunday
        // A weekday outside the tables gives an empty text instead of an index past their ends.
        const bool known = weekday >= 0 && weekday < 7;
        replace(L"a", [&] { return std::wstring(known ? kWeekdayShort[weekday] : L""); });
        replace(L"A", [&] { return std::wstring(known ? kWeekdayLong[weekday] : L""); });
    }
    return result;
}

} // namespace

std::wstring& ExpandDateFormat(const DateValue& date, std::wstring& result, std::wstring_view format)
{
    return ExpandDateTokens(date, result, format, false);
}

std::wstring& ExpandOccurrenceDateFormat(const DateValue& date, std::wstring& result, std::wstring_view format)
{
    return ExpandDateTokens(date, result, format, true);
}

// ---- task templates ---------------------------------------------------------------------

namespace {

// The percent form's integer: plus 0.5, truncated toward zero.
int PercentInt(double value)
{
    // 66.6 becomes 67.1 and gives 67. Negative values lean toward zero: -1.7 becomes -1.2 and
    // gives -1.
    double v = value + 0.5;
    // Written as a negated range so that NaN is caught too; converting NaN or a value beyond int's
    // range is undefined.
    if (!(v > -2.0e9 && v < 2.0e9))
        v = 0.0; // far outside any percentage
    return static_cast<int>(v);
}

std::wstring PercentText(double value) { return WFormat(L"%d%%", PercentInt(value)); }

// The decimal form, copied out of the shared formatter buffer.
std::wstring DecimalText(double value) { return std::wstring(VornApp::FormatDecimal1(value)); }

// Callers pass days already multiplied by the hours per day, so 1.5 days at 8 hours arrive as 12.
// The test is on the formatted text, so whatever is shown as "0" is left blank.
std::wstring HoursText(double days)
{
    std::wstring text = DecimalText(days);
    return text == L"0" ? std::wstring() : text;
}

} // namespace

void ExpandNameFormat(std::wstring_view dateFormat, std::wstring& result, CTask* task, std::wstring_view format)
{
    ModelHost* host = GetModelHost();
    // A text already in `result` is kept, so callers must pass an empty string to get the template
    // filled.
    if (!result.empty() || !host->HasDocument())
        return;
    result.assign(format);
    if (format.find(L'[') == std::wstring_view::npos || !task)
        return;
    const CTaskParameter* record = host->GetTaskParameter(task);
    // Without a record the template is returned with its tokens still in place, as it is for a
    // null task.
    if (!record)
        return;
    const CTaskParameter& r = *record;
    const bool p = r.p;
    // The search runs on the text filled so far, so tokens that a date format leaves behind can
    // still be replaced by the later calls.
    auto replace = [&](std::wstring_view token, const std::function<std::wstring()>& value) {
        if (result.find(token) != std::wstring::npos) {
            const std::wstring text = value();
            ReplaceAllW(text, result, token);
        }
    };
    // When the record's p is false the progress tokens are removed, not left standing, and their
    // values are not computed.
    auto progress = [&](const std::function<std::wstring()>& value) {
        return [p, value] { return p ? value() : std::wstring(); };
    };
    auto dateText = [&](const DateValue& date) {
        std::wstring text;
        if (DateCounts(date))
            ExpandDateFormat(date, text, dateFormat);
        return text;
    };
    replace(L"[状態]", [&] { return std::wstring(GetStateWord(r.state)); });
    replace(L"[予定開始日]", [&] { return dateText(r.plan_begin); });
    replace(L"[予定終了日]", [&] { return dateText(r.plan_end); });
    replace(L"[予定日数]", [&] { return DecimalText(r.plan_days); });
    replace(L"[(予定時間4)]", [&] { return HoursText(r.plan_days * 4); });
    replace(L"[(予定時間8)]", [&] { return HoursText(r.plan_days * 8); });
    replace(L"[(予定時間24)]", [&] { return HoursText(r.plan_days * 24); });
    replace(L"[優先度]", [&] { return task->folder ? std::wstring() : FormatPriorityText(r.priority); });
    replace(L"[予定]", progress([&] { return DecimalText(r.expected); }));
    replace(L"[予定%]", progress([&] { return PercentText(r.expected_pct); }));
    replace(L"[進捗]", progress([&] { return DecimalText(r.deg); }));
    replace(L"[進捗%]", progress([&] { return PercentText(r.actual_pct); }));
    replace(L"[進捗差]", progress([&] { return DecimalText(r.value_diff); }));
    // The parentheses belong to the value, so a difference within 0.00001 of zero leaves nothing
    // behind, not even "()".
    replace(L"[(進捗差)]", progress([&] {
                return SnapToZero(r.value_diff) == 0.0 ? std::wstring() : L"(" + DecimalText(r.value_diff) + L")";
            }));
    replace(L"[進捗差%]", progress([&] { return PercentText(r.pct_diff); }));
    // The rounded number decides: 0.3 rounds to 0 and leaves nothing, 4.6 gives "(5%)".
    replace(L"[(進捗差%)]", progress([&] {
                const int n = PercentInt(r.pct_diff);
                return n == 0 ? std::wstring() : WFormat(L"(%d%%)", n);
            }));
    replace(L"[進捗/予定]", progress([&] { return DecimalText(r.deg) + L"/" + DecimalText(r.expected); }));
    replace(L"[進捗%/予定%]",
            progress([&] { return WFormat(L"%d%%/", PercentInt(r.actual_pct)) + PercentText(r.expected_pct); }));
    replace(L"[終了値]", progress([&] { return DecimalText(r.deg_max); }));
    replace(L"[開始値]", progress([&] { return DecimalText(r.deg_min); }));
}

void GetUserColumnDefaultText(std::wstring& result, CTask* task, int column)
{
    // Column 3 reads the section "Column03".
    const std::wstring section = WFormat(L"Column%02d", column);
    std::wstring enable = ModelProfileString(section, keys::UserColumnEnable);
    VornApp::MakeLower(enable);
    // Only "false" in any case or "0" switches the default text off; any other value, an empty one
    // included, leaves it on.
    if (enable == L"false" || enable == L"0")
        return;
    const std::wstring format = ModelProfileString(section, keys::UserColumnDefault);
    const std::wstring dateFormat = ModelProfileString(keys::ColumnDateFmt);
    // Since ExpandNameFormat keeps a text already in `result`, the default never overwrites a
    // value the caller has filled in.
    ExpandNameFormat(dateFormat, result, task, format);
}
