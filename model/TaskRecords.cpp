/*
 * Computes the dates of recurring-task rules and turns reminder times, rules and attachments into
 * text or XML and back. GetNextDate drives the date part: it asks GetOccurrence for the bare date
 * of the rule, then applies the day offset and the day-off handling, and asks again from that date
 * if the result is rejected. This only advances because each occurrence lies strictly after its
 * base. The XML writers leave out unset values, and the readers fill some of those gaps with new
 * ids or the present time.
 */
#include "model/TaskRecords.h"

#include "foundation/text/Numbers.h"
#include "foundation/text/Unicode.h"
#include "model/Calendar.h"
#include "model/TaskText.h"
#include "model/XmlDom.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// ---- reminder time -----------------------------------------------------------

namespace {

// Takes a long long so that a scanned number beyond the int32_t range is pinned to a bound instead
// of wrapping.
int32_t Clamp(long long v, int32_t lo, int32_t hi)
{
    return static_cast<int32_t>(std::clamp<long long>(v, lo, hi));
}

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\v' || c == L'\f'; }

// "%d" (maxWidth 0) or "%0Nd" with a field width, as the C scanner reads
// them: blanks skipped, optional sign, digits. False when no digit was read.
bool ScanInt(std::wstring_view text, size_t& pos, size_t maxWidth, long long& value)
{
    while (pos < text.size() && IsBlank(text[pos]))
        ++pos;
    // The width counts from the first character after the blanks and includes the sign.
    size_t limit = maxWidth ? std::min(text.size(), pos + maxWidth) : text.size();
    size_t p = pos;
    bool negative = false;
    if (p < limit && (text[p] == L'+' || text[p] == L'-')) {
        negative = text[p] == L'-';
        ++p;
    }
    size_t digits = p;
    long long v = 0;
    while (p < limit && IsDigit(text[p])) {
        // Further digits are consumed but no longer added, so v stays below 10^12 and cannot
        // overflow; callers clamp far lower anyway.
        if (v < 100000000000LL)
            v = v * 10 + (text[p] - L'0');
        ++p;
    }
    if (p == digits)
        return false;
    pos = p;
    value = negative ? -v : v;
    return true;
}

} // namespace

std::wstring FormatReminderTime(const ReminderTime& reminder)
{
    if (!reminder.on)
        return {};
    // A negative hour moves back while the minutes still move forward: -1:30 on a plan day
    // starting at midnight is 23:30 of the day before, as GetReminderDate adds the two parts.
    return WFormat(L"%d:%02d", Clamp(reminder.hour, -48, 48), Clamp(reminder.minute, 0, 59));
}

ReminderTime ParseReminderTime(std::wstring_view input, bool lenient)
{
    ReminderTime result;
    if (input.empty())
        return result;
    std::wstring text(input);
    if (lenient) {
        for (wchar_t& c : text) {
            // Full-width forms lie 0xFEE0 above their ASCII twins, and 0x3000 is the ideographic
            // space, so typed "９：３０" becomes "9:30".
            if (c >= 0xFF01 && c <= 0xFF5E)
                c = static_cast<wchar_t>(c - 0xFEE0);
            else if (c == 0x3000)
                c = L' ';
        }
        // A bare hour is accepted from the user: "9" becomes "9:00". This has to come before the
        // length test, which would refuse "9".
        if (text.find(L':') == std::wstring::npos)
            text += L":00";
        // Refuses text such as "9:" or "+9:00"; the result is then still switched off.
        if (!(IsDigit(text.front()) || text.front() == L'-') || !IsDigit(text.back()))
            return result;
    }
    // The shortest full form, such as "9:0", has three characters.
    if (Utf16Length(text) < 3)
        return result;
    long long hour = 0, minute = 0;
    size_t pos = 0;
    if (ScanInt(text, pos, 0, hour) && pos < text.size() && text[pos] == L':') {
        ++pos;
        // At most two characters are read for the minutes, so "9:123" gives 12; when no number
        // follows the colon, the minutes stay 0.
        ScanInt(text, pos, 2, minute);
    }
    result.on = true;
    result.hour = Clamp(hour, -48, 48);
    result.minute = Clamp(minute, 0, 59);
    return result;
}

// ---- dates ---------------------------------------------------------------------

DateValue DateFromYmd(int32_t ymd)
{
    // Only the number as a whole is pinned, from 1900 to 2100; a day the month lacks goes on to
    // FromDate. 20240315 splits into 2024, 3 and 15.
    ymd = std::clamp<int32_t>(ymd, 19000101, 21001231);
    return DateValue::FromDate(ymd / 10000, (ymd / 100) % 100, ymd % 100);
}

int32_t DateToYmd(const DateValue& date)
{
    CivilDateTime c;
    if (!IsDateSet(date) || !date.GetCivil(c))
        return 0;
    // 5 March 2024 gives 20240000 + 300 + 5 = 20240305. Zero is kept for an unset date, and dates
    // outside 1900 to 2100 come out as the nearer bound.
    return std::clamp<int32_t>(c.year * 10000 + c.month * 100 + c.day, 19000101, 21001231);
}

DateValue FirstOfNextMonth(const DateValue& date)
{
    CivilDateTime c;
    if (!date.GetCivil(c))
        return DateValue::Invalid();
    return c.month == 12 ? DateValue::FromDate(c.year + 1, 1, 1) : DateValue::FromDate(c.year, c.month + 1, 1);
}

DateValue LastOfMonth(const DateValue& date)
{
    DateValue next = FirstOfNextMonth(date);
    // Stepping back from the first of the next month gives the right length for each month, leap
    // years included.
    return next.IsValid() ? next - 1.0 : next;
}

DateValue NextWeekday(const DateValue& base, int32_t n, int32_t w)
{
    // w runs from 1 to 7, Sunday first as in the table of Describe; n is the week within the
    // month, or 0 for every week.
    if (w < 1 || w > 7 || n < 0 || !base.IsValid())
        return DateValue::Null();
    DateValue day = base.DatePart();
    if (n == 0) {
        // Starts at the day after base, so a base that already falls on w gives the same weekday a
        // week later.
        for (int k = 1; k <= 7; ++k)
            if ((day + k).GetDayOfWeek() == w)
                return day + k;
        return DateValue::Null();
    }
    CivilDateTime c;
    if (!base.GetCivil(c))
        return DateValue::Null();
    int year = c.year, month = c.month;
    // A month without an nth such weekday, or whose nth is not after base, is passed over. For the
    // second Monday after 15 March 2024, March offers the 11th, which is too early, and April
    // gives the 8th.
    for (int i = 0; i < 12; ++i) {
        int count = 0;
        int length = DaysInMonth(year, month);
        for (int d = 1; d <= length; ++d) {
            DateValue candidate = DateValue::FromDate(year, month, d);
            if (candidate.GetDayOfWeek() == w && ++count == n) {
                if (candidate > base)
                    return candidate;
                break;
            }
        }
        if (++month > 12) {
            month = 1;
            ++year;
        }
    }
    return DateValue::Null();
}

// ---- recurring-task rules -----------------------------------------------------------

std::wstring ReservationRule::Describe() const
{
    static const wchar_t kWeekdays[] = L"　日月火水木金土※";
    // The double modulo keeps the index from 0 to 7 even for a negative w or for the start date
    // that w holds under dm 3.
    std::wstring weekday(1, kWeekdays[((w % 8) + 8) % 8]);
    std::wstring text;
    // dm decides what w and n mean. Under 0, w is -1 for daily, 0 for monthly on day n, or the
    // month of a yearly date; under 1, w is the weekday and n its week; under 2, n counts days
    // back from the month's end; under 3, w is a start date as yyyymmdd and n the interval, in
    // months for a = 1, years for a = 2, otherwise days.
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
        text = WFormat(L"%d年%d月%d日から%d", w / 10000, (w % 10000) / 100, w % 100, n);
        text += a == 1 ? L"ヵ月間隔" : a == 2 ? L"年間隔" : L"日間隔";
        break;
    default:
        return L"?";
    }
    // INT32_MIN has no positive counterpart in int32_t, so negating it would overflow; it is shown
    // as INT32_MAX.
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
    CivilDateTime s, b;
    if (!start.GetCivil(s) || !base.GetCivil(b))
        return DateValue::Null();
    if (unit != 1 && unit != 2) {
        // Jumps straight to the first step past base. From 1 March with n = 7 and base 11 March,
        // 10 / 7 rounds down to 1, k becomes 2 and the result is 15 March. The minimum of 1 means
        // the start date itself is not an answer.
        double k = std::max(1.0, std::floor((base - start) / n) + 1.0);
        DateValue result = start + k * n;
        // Makes up for a quotient that floating-point rounding left one step short.
        while (!(result > base))
            result += n;
        return result.GetYear() < 0 ? DateValue::Null() : result;
    }
    long long step = unit == 1 ? n : 12LL * n; // in months
    long long elapsed = (static_cast<long long>(b.year) - s.year) * 12 + (b.month - s.month);
    // The month difference ignores the day of the month, so the search starts a step early and
    // lets the comparison with base discard what is too soon.
    long long k = std::max(1LL, elapsed / step - 1);
    // Monthly from 31 January 2024 with base 31 March: February has no 31st, March is not after
    // base, April has no 31st, so 31 May is returned. The guard and the year limit bound the
    // search.
    for (int guard = 0; guard < 2000; ++guard, ++k) {
        long long total = s.month - 1 + k * step;
        long long year = s.year + total / 12;
        if (year > 9999)
            break;
        DateValue candidate = DateValue::FromDate(static_cast<int>(year), static_cast<int>(total % 12 + 1), s.day);
        if (candidate.IsValid() && candidate > base)
            return candidate;
    }
    return DateValue::Null();
}

} // namespace

DateValue ReservationRule::GetOccurrence(const DateValue& base) const
{
    // An unusable base gives Null, which ends the search in GetNextDate.
    if (!base.IsValid() || base.GetYear() < 0)
        return DateValue::Null();
    CivilDateTime b;
    base.GetCivil(b);
    DateValue result = DateValue::Null();
    switch (dm) {
    case 0:
        if (w == -1) {
            result = base + 1.0;
            break;
        }
        // Bounds the month and day before they reach the date functions, and keeps the month
        // search below finite.
        if (w < 0 || w > 12 || n < 1 || n > 31)
            return DateValue::Null();
        if (w >= 1) {
            // Yearly: this year's date if it is still ahead of base, otherwise next year's.
            result = DateValue::FromDate(b.year, w, n);
            if (!result.IsValid())
                return DateValue::Invalid();
            if (!(result > base))
                result = DateValue::FromDate(b.year + 1, w, n);
            if (!result.IsValid())
                return DateValue::Invalid();
        } else if (b.day < n && DaysInMonth(b.year, b.month) >= n) {
            result = DateValue::FromDate(b.year, b.month, n);
        } else {
            DateValue month = base;
            CivilDateTime m;
            // Months too short for day n are skipped, not shortened: for n = 31 and base 30 April
            // the answer is 31 May. As n is at most 31, a long enough month comes within two
            // steps.
            do {
                month = FirstOfNextMonth(month);
                if (!month.GetCivil(m))
                    return DateValue::Null();
            } while (DaysInMonth(m.year, m.month) < n);
            result = month + (n - 1);
        }
        break;
    case 1:
        if (n < 0 || n > 5)
            return DateValue::Null();
        result = NextWeekday(base, n, w);
        break;
    case 2: {
        // With at most 6 days back the candidate stays inside its month, so the step to the
        // following month below skips none.
        if (n < 0 || n > 6)
            return DateValue::Null();
        DateValue month = base;
        bool found = false;
        for (int i = 0; i < 120 && !found; ++i) {
            // For n = 2 and base 28 February 2024, the 29th less 2 is the 27th, which is too
            // early; March then gives the 29th.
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
    for (int attempt = 0; attempt < 12; ++attempt) {
        DateValue occurrence = GetOccurrence(from);
        // Without a calendar the bare occurrence is returned, with neither ofst nor hm applied.
        if (!IsDateSet(occurrence) || !calendar)
            return occurrence;
        DateValue date = occurrence + static_cast<double>(ofst);
        bool rejected = false;
        // A daily rule drops days off for any non-zero hm, since shifting would land on a day that
        // has its own occurrence; hm 3 does so for the other rules.
        if (w == -1 && hm != 0 ? true : hm == 3) {
            rejected = calendar->GetDayInfo(date).value == 0.0;
        } else if (hm == 1 || hm == 2) {
            double step = hm == 1 ? -1.0 : 1.0;
            rejected = true;
            // Tries the date itself first, then up to six days back (hm 1) or forward (hm 2). With
            // weekends off, a Saturday under hm 1 becomes Friday; if all seven days are off, the
            // occurrence is rejected.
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
        // Goes on from the unshifted occurrence: with ofst -1, going on from the shifted date
        // would find the same occurrence again.
        from = occurrence;
    }
    return DateValue::Null();
}

// ---- attachments ------------------------------------------------------------------

void AttachmentInfo::InitNew()
{
    Clear();
    id = NewRandomGuid();
    // A new attachment is its own origin; ReadAttachmentElement falls back to the same rule when
    // no origin is stored.
    origin = id;
    ct = DateValue::Now();
    GUID k = NewRandomGuid();
    // Copies as many bytes as the key field has, so that field must not grow beyond the 16 bytes
    // of a GUID.
    std::memcpy(key, GuidBytes(k), sizeof key);
}

bool operator==(const AttachmentInfo& a, const AttachmentInfo& b)
{
    // Hash and key are arrays, which == would compare by address, hence memcmp. A field added to
    // the record has to be added here to count as a difference.
    return a.id == b.id && a.origin == b.origin && a.name == b.name && a.ct == b.ct && a.fc == b.fc &&
           a.fm == b.fm && a.size == b.size && std::memcmp(a.hash, b.hash, sizeof a.hash) == 0 &&
           std::memcmp(a.key, b.key, sizeof a.key) == 0;
}

// ---- XML -------------------------------------------------------------------------------

void WriteReservationElement(pugi::xml_node task, const ReservationRule& rule)
{
    pugi::xml_node e = task.append_child("res");
    // A rule written without an id gets a new random one each time it is read.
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
    for (const auto& [name, value] : numbers)
        if (value != 0)
            SetXmlAttr(e, name, FormatInt(value));
}

bool ReadReservationElement(pugi::xml_node node, ReservationRule& rule)
{
    // An element of another name returns true with the rule untouched, so the result alone does
    // not show that a rule was read.
    if (std::string_view(node.name()) != "res")
        return true;
    rule.id = HasXmlAttr(node, "id") ? GuidFromBase64(GetXmlAttr(node, "id")) : NewRandomGuid();
    // Where these attributes are missing the field keeps its value, so a reused record would carry
    // over old text and dates.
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
    // The chain stops at the first number that fails to read, leaving the ones after it unread.
    return ReadXmlInt32(node, "tp", rule.tp) && ReadXmlInt32(node, "dm", rule.dm) &&
           ReadXmlInt32(node, "hm", rule.hm) && ReadXmlInt32(node, "ofst", rule.ofst) &&
           ReadXmlInt32(node, "n", rule.n) && ReadXmlInt32(node, "w", rule.w) && ReadXmlInt32(node, "a", rule.a);
}

void WriteAttachmentElement(pugi::xml_node task, const AttachmentInfo& att)
{
    pugi::xml_node e = task.append_child("att");
    if (!IsNullGuid(att.id))
        SetXmlAttr(e, "id", GuidToWString(att.id));
    if (!IsNullGuid(att.origin))
        SetXmlAttr(e, "origin", GuidToWString(att.origin));
    SetXmlAttr(e, "name", att.name);
    if (IsDateSet(att.ct))
        SetXmlAttr(e, "ct", FormatUtcTimestamp(att.ct));
    if (IsDateSet(att.fc))
        SetXmlAttr(e, "fc", FormatUtcTimestamp(att.fc));
    if (IsDateSet(att.fm))
        SetXmlAttr(e, "fm", FormatUtcTimestamp(att.fm));
    SetXmlAttr(e, "size", FormatInt(att.size));
    static const uint8_t kZero[20] = {};
    // An all-zero hash is left out of the file. The comparison runs over the size of the hash
    // field, so kZero must be at least as long.
    if (std::memcmp(att.hash, kZero, sizeof att.hash) != 0)
        SetXmlAttr(e, "hash", DigestToBase64(att.hash));
    SetXmlAttr(e, "key", GuidToBase64(GuidFromBytes(att.key)));
}

bool ReadAttachmentElement(pugi::xml_node node, AttachmentInfo& att)
{
    // Uses the machine's standard bias; the overload takes it as an argument, so a caller can look
    // it up once for many attachments.
    return ReadAttachmentElement(node, att, StandardBiasMinutes());
}

bool ReadAttachmentElement(pugi::xml_node node, AttachmentInfo& att, int standardBiasMinutes)
{
    if (std::string_view(node.name()) != "att")
        return true;
    att.id = GuidFromText(GetXmlAttr(node, "id"));
    if (IsNullGuid(att.id))
        att.id = NewRandomGuid();
    att.origin = GuidFromText(GetXmlAttr(node, "origin"));
    // Depends on the id being settled above, including a freshly made one.
    if (IsNullGuid(att.origin))
        att.origin = att.id;
    att.name = GetXmlAttr(node, "name");
    DateValue* times[] = {&att.ct, &att.fc, &att.fm};
    const char* names[] = {"ct", "fc", "fm"};
    // Stored times are UTC, and the bias in minutes is subtracted as a fraction of a day to get
    // local standard time: a bias of -540 adds 0.375 days, so 00:00 becomes 09:00. A missing time
    // is set to the present moment.
    for (int i = 0; i < 3; ++i)
        *times[i] = HasXmlAttr(node, names[i])
                        ? ParseDateTimeText(GetXmlAttr(node, names[i])) - standardBiasMinutes / 1440.0
                        : DateValue::Now();
    if (HasXmlAttr(node, "hash"))
        DigestFromBase64(GetXmlAttr(node, "hash"), att.hash);
    if (HasXmlAttr(node, "key"))
        DecodeBase64Into(GetXmlAttr(node, "key"), att.key, sizeof att.key);
    return ReadXmlUInt32(node, "size", att.size);
}
