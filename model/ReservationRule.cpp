/*
 * Works out when a folder's recurring rule next falls due, describes the rule in Japanese and
 * stores it as XML. The kind dm decides what n, w and a mean, so the description and the date
 * calculation switch on it in parallel and must be changed together. GetOccurrence gives the bare
 * date of the rule; GetNextDate calls it repeatedly and applies the offset and the holiday
 * handling until a date is accepted. Reading and writing the element mirror each other attribute
 * by attribute.
 */
#include "model/ReservationRule.h"

#include "foundation/text/Numbers.h"
#include "model/Calendar.h"
#include "model/RuleDates.h"
#include "model/TaskText.h"
#include "model/XmlDom.h"

#include <algorithm>
#include <cmath>

std::wstring ReservationRule::Describe() const
{
    static const wchar_t kWeekdays[] = L"　日月火水木金土※";
    // The double remainder keeps the index within 0..7 for any w, negative ones included: w = 1
    // picks 日, w = 7 picks 土, and w = -1 also ends at 7.
    std::wstring weekday(1, kWeekdays[((w % 8) + 8) % 8]);
    std::wstring text;
    switch (dm) {
    case 0:
        if (w == -1)
            text = L"毎日";
        else if (w == 0)
            text = WFormat(L"毎月 %d日", n);
        else
            text = WFormat(L"毎年 %d月%d日", w, n);
        break;
    case 1:
        text = n != 0 ? WFormat(L"毎月 第%d%ls曜日", n, weekday.c_str()) : WFormat(L"毎週 %ls曜日", weekday.c_str());
        break;
    case 2:
        text = n != 0 ? WFormat(L"毎月 末日%d日前", n) : std::wstring(L"毎月 末日");
        break;
    case 3:
        // The start date is packed in w as yyyymmdd: 20240115 splits into 2024, 1 and 15.
        text = WFormat(L"%d年%d月%d日から%d", w / 10000, (w % 10000) / 100, w % 100, n);
        text += a == 1 ? L"ヵ月間隔" : a == 2 ? L"年間隔" : L"日間隔";
        break;
    default:
        return L"?";
    }
    if (ofst == -1)
        text += L" の前日";
    else if (ofst == 1)
        text += L" の翌日";
    else if (ofst < -1)
        text += WFormat(L" の%d日前", ofst == INT32_MIN ? INT32_MAX : -ofst);
    else if (ofst > 1)
        text += WFormat(L" の%d日後", ofst);
    if (hm == 1)
        text += L"、休日の場合は前平日";
    else if (hm == 2)
        text += L"、休日の場合は翌平日";
    else if (hm == 3)
        text += L"、休日を除く";
    if (tr.on)
        text += L"、 通知 " + FormatReminderTime(tr);
    return text;
}

namespace {

// The first start + k units (k >= 1) strictly after base; days that do not
// exist in a target month are passed over.
DateValue IntervalOccurrence(const DateValue& start, const DateValue& base, int32_t n, int32_t unit)
{
    // The caller has made sure that n is at least 1; both branches below divide by it.
    CivilDateTime s, b;
    if (!start.GetCivil(s) || !base.GetCivil(b))
        return DateValue::Null();
    if (unit != 1 && unit != 2) {
        // Jumps straight to the right multiple: with start 1 January, n = 7 and base 15 January,
        // 14 / 7 + 1 = 3 gives 22 January. With base before the start k is 1, so the start day
        // itself is never an answer.
        double k = std::max(1.0, std::floor((base - start) / n) + 1.0);
        DateValue result = start + k * n;
        // Catches a result that rounding left on the base.
        while (!(result > base))
            result += n;
        return result.GetYear() < 0 ? DateValue::Null() : result;
    }
    long long step = unit == 1 ? n : 12LL * n; // in months
    long long elapsed = (static_cast<long long>(b.year) - s.year) * 12 + (b.month - s.month);
    // Begins a step below the estimate, and the loop then moves up to the first date after base.
    long long k = std::max(1LL, elapsed / step - 1);
    for (int guard = 0; guard < 2000; ++guard, ++k) {
        long long total = s.month - 1 + k * step;
        long long year = s.year + total / 12;
        if (year > 9999)
            break;
        // The day always comes from the start, so a short month does not shift later dates: from
        // 31 January, monthly, with base 10 February, k = 1 (31 February) is invalid and k = 2
        // gives 31 March.
        DateValue candidate = DateValue::FromDate(static_cast<int>(year), static_cast<int>(total % 12 + 1), s.day);
        if (candidate.IsValid() && candidate > base)
            return candidate;
    }
    return DateValue::Null();
}

} // namespace

DateValue ReservationRule::GetOccurrence(const DateValue& base) const
{
    if (!base.IsValid() || base.GetYear() < 0)
        return DateValue::Null();
    CivilDateTime b;
    base.GetCivil(b);
    DateValue result = DateValue::Null();
    switch (dm) {
    case 0:
        if (w == -1) {
            // Keeps the base's time of day.
            result = base + 1.0;
            break;
        }
        // The bound of 31 on n also ends the month search below, since a month with 31 days is
        // soon reached.
        if (w < 0 || w > 12 || n < 1 || n > 31)
            return DateValue::Null();
        if (w >= 1) {
            // A year that lacks the day (29 February in a common year) is
            // passed over: the rule falls on the next year that has it. Eight
            // years cover the longest run without a 29 February (2096 to
            // 2104); a day no year has (30 February) stays invalid.
            result = DateValue::Invalid();
            for (int year = b.year; year <= b.year + 8; ++year) {
                const DateValue candidate = DateValue::FromDate(year, w, n);
                if (candidate.IsValid() && candidate > base) {
                    result = candidate;
                    break;
                }
            }
            if (!result.IsValid())
                return DateValue::Invalid();
        } else if (b.day < n && DaysInMonth(b.year, b.month) >= n) {
            result = DateValue::FromDate(b.year, b.month, n);
        } else {
            DateValue month = base;
            CivilDateTime m;
            do {
                month = FirstOfNextMonth(month);
                if (!month.GetCivil(m))
                    return DateValue::Null();
            } while (DaysInMonth(m.year, m.month) < n);
            // For n = 31 and base 31 January, February is passed over and 1 March + 30 gives 31
            // March.
            result = month + (n - 1);
        }
        break;
    case 1:
        if (n < 0 || n > 5)
            return DateValue::Null();
        result = NextWeekday(base, n, w);
        break;
    case 2: {
        // At most 6 days back from the month's end stays inside that month. The step from the
        // candidate to the next month below depends on this: with a larger n the candidate could
        // lie in an earlier month and the search would not advance.
        if (n < 0 || n > 6)
            return DateValue::Null();
        DateValue month = base;
        bool found = false;
        for (int i = 0; i < 120 && !found; ++i) {
            DateValue candidate = LastOfMonth(month) - n;
            if (!candidate.IsValid())
                return DateValue::Null();
            if (candidate > base) {
                result = candidate;
                found = true;
            } else {
                month = FirstOfNextMonth(candidate);
            }
        }
        if (!found)
            result = month;
        break;
    }
    case 3: {
        // A w of 0 means no start date; it has to be refused here because DateFromYmd would clamp
        // it to 1 January 1900.
        if (w == 0 || n < 1)
            return DateValue::Null();
        DateValue start = DateFromYmd(w);
        if (!IsDateSet(start))
            return DateValue::Null();
        result = IntervalOccurrence(start, base, n, a);
        break;
    }
    default:
        return DateValue::Null();
    }
    // Every answer lies strictly after the base: the generator relies on it.
    if (IsDateSet(result) && !(result > base))
        return DateValue::Null();
    return result;
}

DateValue ReservationRule::GetNextDate(const DateValue& base, CCalendar* calendar) const
{
    DateValue from = base;
    // Twelve occurrences are tried, so a rule whose dates keep being rejected ends with null
    // instead of looping on.
    for (int attempt = 0; attempt < 12; ++attempt) {
        DateValue occurrence = GetOccurrence(from);
        // Without a calendar neither ofst nor hm is applied.
        if (!IsDateSet(occurrence) || !calendar)
            return occurrence;
        // The plan date, unlike the occurrence, may fall on or before base when ofst is negative
        // or a holiday moves it back.
        DateValue date = occurrence + static_cast<double>(ofst);
        bool rejected = false;
        // With w = -1 (every day) any holiday setting drops the day: moving it would put a second
        // task on a working day that has its own.
        if (w == -1 && hm != 0 ? true : hm == 3) {
            rejected = calendar->GetDayInfo(date).value == 0.0;
        } else if (hm == 1 || hm == 2) {
            double step = hm == 1 ? -1.0 : 1.0;
            rejected = true;
            // Tries the date itself first, then up to six days further. For a Sunday after a free
            // Saturday, hm 1 reaches Friday at i = 2 and hm 2 reaches Monday at i = 1. If all
            // seven days are free, the occurrence is dropped.
            for (int i = 0; i < 7; ++i) {
                DateValue tried = date + step * i;
                if (calendar->GetDayInfo(tried).value > 0.0) {
                    date = tried;
                    rejected = false;
                    break;
                }
            }
        }
        if (!rejected)
            return date;
        // Goes on from the occurrence, not from the moved date, which could lie earlier and bring
        // the same occurrence back.
        from = occurrence;
    }
    return DateValue::Null();
}

void WriteReservationElement(pugi::xml_node task, const ReservationRule& rule)
{
    pugi::xml_node e = task.append_child("res");
    // A null id is left out; the reader then gives the rule a new random one.
    if (!IsNullGuid(rule.id))
        SetXmlAttr(e, "id", GuidToBase64(rule.id));
    SetXmlAttr(e, "name", rule.name);
    if (IsDateSet(rule.next))
        SetXmlAttr(e, "next", FormatDateText(rule.next));
    if (!rule.tn.empty())
        SetXmlAttr(e, "tn", rule.tn);
    if (rule.tp != 0)
        SetXmlAttr(e, "tp", FormatInt(rule.tp));
    if (!rule.tc.empty()) {
        std::wstring tc = rule.tc;
        SetXmlAttr(e, "tc", EscapeTaskText(tc));
    }
    if (rule.tr.on)
        SetXmlAttr(e, "tr", FormatReminderTime(rule.tr));
    const std::pair<const char*, int32_t> numbers[] = {{"dm", rule.dm}, {"hm", rule.hm}, {"ofst", rule.ofst},
                                                       {"n", rule.n},   {"w", rule.w},   {"a", rule.a}};
    // Zeros are not written, so a zero and an absent attribute are the same in the file.
    for (const auto& [name, value] : numbers)
        if (value != 0)
            SetXmlAttr(e, name, FormatInt(value));
}

bool ReadReservationElement(pugi::xml_node node, ReservationRule& rule)
{
    // The rule should come in with its defaults, since text and date attributes that are absent
    // leave their fields as they were.
    if (std::string_view(node.name()) != "res")
        return true;
    rule.id = HasXmlAttr(node, "id") ? GuidFromBase64(GetXmlAttr(node, "id")) : NewRandomGuid();
    if (HasXmlAttr(node, "name"))
        rule.name = GetXmlAttr(node, "name");
    if (HasXmlAttr(node, "next"))
        rule.next = ParseDateText(GetXmlAttr(node, "next"));
    if (HasXmlAttr(node, "tn"))
        rule.tn = GetXmlAttr(node, "tn");
    if (HasXmlAttr(node, "tc")) {
        rule.tc = GetXmlAttr(node, "tc");
        UnescapeTaskText(rule.tc);
    }
    if (HasXmlAttr(node, "tr"))
        rule.tr = ParseReminderTime(GetXmlAttr(node, "tr"), false);
    // Reading stops at the first bad number. The fields read before it stay changed, so a rule
    // that gave false should be thrown away.
    return ReadXmlInt32(node, "tp", rule.tp) && ReadXmlInt32(node, "dm", rule.dm) &&
           ReadXmlInt32(node, "hm", rule.hm) && ReadXmlInt32(node, "ofst", rule.ofst) &&
           ReadXmlInt32(node, "n", rule.n) && ReadXmlInt32(node, "w", rule.w) && ReadXmlInt32(node, "a", rule.a);
}
