/*
 * Keeps a date as a count of days from 1899-12-30, with the time of day as the fraction and a
 * status beside it, and converts it to and from civil fields, text, UTC stamps and epoch seconds.
 * SetDateTime builds a value and GetCivil takes it apart; the part getters, DatePart and the
 * formatters rely on GetCivil. For negative days the fraction still grows with the time of day, so
 * arithmetic and ordering pass through ToLinear first. The text parsers choose between a fixed
 * layout and a more tolerant scan.
 */
#include "foundation/base/DateValue.h"

#include "foundation/text/Numbers.h"
#include "foundation/text/Unicode.h"

#include <cmath>
#include <cwchar>
#include <ctime>
#include <time.h>

namespace {

constexpr int64_t kFirstSerial = -657434;  // 100-01-01
constexpr int64_t kLastSerial = 2958465;   // 9999-12-31
constexpr double kHalfSecond = 0.5 / 86400.0;

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d)
{
    // The year is counted from March, so January and February belong to the year before and a leap
    // day falls at the end. 1970-01-01 becomes year 1969, day 306 of that year.
    y -= m <= 2;
    // An era is 400 years or 146097 days. The adjustment for negative years makes the division
    // round down, so yoe stays within 0..399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& year, int& month, int& day)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Takes the leap days out of the day count before dividing by 365; without this the last days
    // of a long span would land in the next year.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = yoe + era * 400;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    // Month 0 is March here: mp 9 gives December, mp 10 gives January, and January and February
    // then move the year on by one.
    const int64_t m = mp + (mp < 10 ? 3 : -9);
    year = static_cast<int>(y + (m <= 2));
    month = static_cast<int>(m);
    day = static_cast<int>(d);
}

constexpr int64_t kEpochOffset = 25569; // 1899-12-30 -> 1970-01-01

} // namespace

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month)
{
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Zero days for a month outside 1..12 also keeps the table index in range.
    if (month < 1 || month > 12)
        return 0;
    if (month == 2 && IsLeapYear(year))
        return 29;
    return kDays[month - 1];
}

int64_t DaySerialFromCivil(int year, int month, int day)
{
    // Does no range check of its own; 1970-01-01 gives 25569.
    return DaysFromCivil(year, month, day) + kEpochOffset;
}

double DateValue::ToLinear(double value)
{
    if (value >= 0.0)
        return value;
    // A stored -1.25 is day -1 at 06:00, which lies 0.75 days before the zero day. Ceil gives -1,
    // the remainder is -0.25, and the result is -0.75, a value that grows steadily with time.
    const double whole = std::ceil(value);
    return whole - (value - whole);
}

double DateValue::FromLinear(double linear)
{
    if (linear >= 0.0)
        return linear;
    // The inverse of ToLinear: -0.75 floors to -1, the distance up from there is 0.25, and the
    // result is -1.25.
    const double whole = std::floor(linear);
    return whole + (whole - linear);
}

DateValue DateValue::FromDateTime(int year, int month, int day, int hour, int minute, int second)
{
    DateValue d;
    d.SetDateTime(year, month, day, hour, minute, second);
    return d;
}

DateValue DateValue::FromLocal(const LocalDateTime& local)
{
    return FromDateTime(local.year, local.month, local.day, local.hour, local.minute, local.second);
}

DateValue DateValue::FromUnixMs(int64_t unixMs)
{
    return FromLocal(ToLocalDateTime(unixMs));
}

DateValue DateValue::Now()
{
    return FromLocal(LocalNow());
}

DateValue DateValue::Today()
{
    LocalDateTime now = LocalNow();
    return FromDate(now.year, now.month, now.day);
}

bool DateValue::SetDateTime(int year, int month, int day, int hour, int minute, int second)
{
    // The year, month and day tests run before any conversion, so 2023-02-29 is refused rather
    // than carried into March. A refused date also wipes the previous value.
    if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
        hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) {
        value_ = 0.0;
        status_ = invalid;
        return false;
    }
    const double days = static_cast<double>(DaySerialFromCivil(year, month, day));
    const double time = (hour * 3600 + minute * 60 + second) / 86400.0;
    // On negative days the time is subtracted, so that the whole part remains the day: day -1 at
    // 06:00 is stored as -1.25.
    value_ = days >= 0.0 ? days + time : days - time;
    status_ = valid;
    return true;
}

bool DateValue::GetCivil(CivilDateTime& out) const
{
    if (status_ != valid)
        return false;
    const double v = value_;
    // The comparison is negated so that NaN, which fails both tests, is rejected before the cast
    // to an integer. The limits are one day wider to admit times on the first and last day.
    if (!(v > static_cast<double>(kFirstSerial - 1) && v < static_cast<double>(kLastSerial + 1)))
        return false;
    const double whole = std::trunc(v);
    int64_t day = static_cast<int64_t>(whole);
    // The magnitude of the fraction is the time of day on both sides of zero. Rounding to whole
    // seconds absorbs the floating-point error of the stored fraction.
    int64_t secs = std::llround(std::fabs(v - whole) * 86400.0);
    if (secs >= 86400) {
        // Rounding reached the next midnight: the later day.
        secs -= 86400;
        day += 1;
    }
    // Checked again because rounding up may have moved the last day past the upper limit.
    if (day < kFirstSerial || day > kLastSerial)
        return false;
    CivilFromDays(day - kEpochOffset, out.year, out.month, out.day);
    out.hour = static_cast<int>(secs / 3600);
    out.minute = static_cast<int>(secs / 60 % 60);
    out.second = static_cast<int>(secs % 60);
    // 1899-12-30 was a Saturday.
    out.day_of_week = static_cast<int>(((day % 7) + 7 + 6) % 7) + 1;
    // Counts from 1, so January 1 is day 1.
    out.day_of_year = static_cast<int>(day - DaySerialFromCivil(out.year, 1, 1)) + 1;
    return true;
}

// Each getter repeats the whole conversion and returns -1 when there is no usable date; call
// GetCivil once when several fields are needed.
#define VORN_DATE_PART(name, field)        \
    int DateValue::name() const            \
    {                                      \
        CivilDateTime c;                   \
        return GetCivil(c) ? c.field : -1; \
    }
VORN_DATE_PART(GetYear, year)
VORN_DATE_PART(GetMonth, month)
VORN_DATE_PART(GetDay, day)
VORN_DATE_PART(GetHour, hour)
VORN_DATE_PART(GetMinute, minute)
VORN_DATE_PART(GetSecond, second)
VORN_DATE_PART(GetDayOfWeek, day_of_week)
VORN_DATE_PART(GetDayOfYear, day_of_year)
#undef VORN_DATE_PART

DateValue DateValue::DatePart() const
{
    // Because GetCivil rounds to seconds, a time less than half a second before midnight yields
    // the next day. A value it cannot convert comes back unchanged.
    CivilDateTime c;
    if (!GetCivil(c))
        return *this;
    return DateValue(static_cast<double>(DaySerialFromCivil(c.year, c.month, c.day)), status_);
}

DateValue& DateValue::operator+=(double days)
{
    // The status is left alone and the result is not range-checked here; GetCivil refuses a value
    // that has left the range.
    value_ = FromLinear(ToLinear(value_) + days);
    return *this;
}

DateValue& DateValue::operator-=(double days)
{
    value_ = FromLinear(ToLinear(value_) - days);
    return *this;
}

double operator-(const DateValue& a, const DateValue& b)
{
    return DateValue::ToLinear(a.value_) - DateValue::ToLinear(b.value_);
}

bool operator==(const DateValue& a, const DateValue& b)
{
    if (a.status_ != b.status_)
        return false;
    // Two dates without a valid value are equal when their statuses match, whatever number they
    // hold.
    if (a.status_ != DateValue::valid)
        return true;
    // The half-second tolerance makes dates equal although their fractions were reached by
    // different arithmetic.
    return std::fabs(DateValue::ToLinear(a.value_) - DateValue::ToLinear(b.value_)) < kHalfSecond;
}

bool operator<(const DateValue& a, const DateValue& b)
{
    // A date that is not valid is neither less nor greater than another, so sorting code must deal
    // with such dates separately.
    if (!a.IsValid() || !b.IsValid())
        return false;
    return DateValue::ToLinear(a.value_) < DateValue::ToLinear(b.value_);
}

bool IsDateSet(const DateValue& date)
{
    // The value zero, 1899-12-30 at midnight, counts as not set even when its status is valid.
    return date.IsValid() && date.Value() != 0.0;
}

void EnableDate(DateValue& date, bool enable)
{
    if (!enable) {
        date.SetNull();
        return;
    }
    // A date that is already valid is kept; only a missing or invalid one is replaced by today.
    if (!date.IsValid())
        date = DateValue::Today();
}

namespace {

StandardBiasSource g_bias_source = nullptr;

} // namespace

int StandardBiasMinutes()
{
    if (g_bias_source)
        return g_bias_source();
    // tzset fills the global timezone from the TZ setting. West is positive, so UTC+9 gives -32400
    // s and a result of -540 minutes; daylight saving is not included.
    tzset();
    // glibc: seconds west of UTC of local standard time.
    return static_cast<int>(timezone / 60);
}

StandardBiasSource SetStandardBiasSourceForTests(StandardBiasSource source)
{
    // Returning the previous source lets the caller put it back afterwards.
    const StandardBiasSource previous = g_bias_source;
    g_bias_source = source;
    return previous;
}

std::wstring FormatUtcTimestamp(const DateValue& local) { return FormatUtcTimestamp(local, StandardBiasMinutes()); }

std::wstring FormatUtcTimestamp(const DateValue& local, int standardBiasMinutes)
{
    // The bias is added going to UTC and subtracted coming back in ParseUtcTimestamp, so both must
    // use the same bias for a round trip. With -540, 09:00 local becomes 00:00.
    DateValue utc = local + standardBiasMinutes / 1440.0;
    CivilDateTime c;
    if (!utc.GetCivil(c))
        return WFormat(L"%04d/%02d/%02d %d:%02d:%02d", -1, -1, -1, -1, -1, -1);
    return WFormat(L"%04d/%02d/%02d %d:%02d:%02d", c.year, c.month, c.day, c.hour, c.minute, c.second);
}

DateValue ParseUtcTimestamp(std::wstring_view text)
{
    return ParseDateTimeText(text) - StandardBiasMinutes() / 1440.0;
}

std::wstring FormatDateText(const DateValue& date)
{
    CivilDateTime c;
    if (!date.GetCivil(c))
        return WFormat(L"%04d/%02d/%02d", -1, -1, -1);
    return WFormat(L"%04d/%02d/%02d", c.year, c.month, c.day);
}

namespace {

bool IsFixedDateShape(const std::u16string& units)
{
    // The length test comes first so that both index reads stay inside the text.
    return units.size() >= 8 && units[4] == u'/' && units[7] == u'/';
}

DateValue ScanFixedDate(const std::wstring& text)
{
    int y = 0, m = 0, d = 0;
    // The widths are upper limits, so shorter numbers pass the scan; FromDate receives the fields
    // as read.
    if (std::swscanf(text.c_str(), L"%04d/%02d/%02d", &y, &m, &d) != 3)
        return DateValue::Invalid();
    return DateValue::FromDate(y, m, d);
}

DateValue ScanFixedDateTime(const std::wstring& text)
{
    int y = 0, m = 0, d = 0, h = 0, mi = 0, s = 0;
    if (std::swscanf(text.c_str(), L"%04d/%02d/%02d %d:%02d:%02d", &y, &m, &d, &h, &mi, &s) != 6)
        return DateValue::Invalid();
    return DateValue::FromDateTime(y, m, d, h, mi, s);
}

bool IsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t';
}

// Reads between minDigits and maxDigits ASCII digits.
bool ReadNumber(std::wstring_view text, size_t& pos, size_t minDigits, size_t maxDigits, int& out)
{
    size_t start = pos;
    int v = 0;
    while (pos < text.size() && pos - start < maxDigits && text[pos] >= L'0' && text[pos] <= L'9') {
        // At most maxDigits digits are taken, which keeps the int from overflowing. On failure pos
        // may already have moved, so callers give up instead of retrying.
        v = v * 10 + (text[pos] - L'0');
        ++pos;
    }
    if (pos - start < minDigits)
        return false;
    // More digits than allowed is a different number, not this one.
    if (pos < text.size() && text[pos] >= L'0' && text[pos] <= L'9')
        return false;
    out = v;
    return true;
}

} // namespace

DateValue ParseFreeDateText(std::wstring_view text)
{
    size_t pos = 0;
    while (pos < text.size() && IsBlank(text[pos]))
        ++pos;
    int y, m, d;
    if (!ReadNumber(text, pos, 4, 4, y) || pos >= text.size())
        return DateValue::Invalid();
    const wchar_t sep = text[pos];
    if (sep != L'/' && sep != L'-' && sep != L'.')
        return DateValue::Invalid();
    ++pos;
    // The second separator must equal the first: 2024-1-5 is accepted, 2024-1/5 is not.
    if (!ReadNumber(text, pos, 1, 2, m) || pos >= text.size() || text[pos] != sep)
        return DateValue::Invalid();
    ++pos;
    if (!ReadNumber(text, pos, 1, 2, d))
        return DateValue::Invalid();
    int h = 0, mi = 0, s = 0;
    size_t afterDate = pos;
    while (pos < text.size() && IsBlank(text[pos]))
        ++pos;
    // A time needs a blank after the date. Without one, as in 2024/1/5x, the leftover text is
    // caught by the final length test.
    if (pos < text.size() && pos > afterDate) {
        if (!ReadNumber(text, pos, 1, 2, h) || pos >= text.size() || text[pos] != L':')
            return DateValue::Invalid();
        ++pos;
        if (!ReadNumber(text, pos, 2, 2, mi))
            return DateValue::Invalid();
        if (pos < text.size() && text[pos] == L':') {
            ++pos;
            if (!ReadNumber(text, pos, 2, 2, s))
                return DateValue::Invalid();
        }
        while (pos < text.size() && IsBlank(text[pos]))
            ++pos;
    }
    if (pos != text.size())
        return DateValue::Invalid();
    return DateValue::FromDateTime(y, m, d, h, mi, s);
}

DateValue ParseDateText(std::wstring_view text)
{
    std::u16string units = Utf16FromWide(text);
    // Length is counted in UTF-16 units, so a character beyond U+FFFF counts as two. Text of this
    // shape is not offered to the free scan if the fixed one fails.
    if (units.size() == 10 && IsFixedDateShape(units))
        return ScanFixedDate(std::wstring(text));
    return ParseFreeDateText(text);
}

DateValue ParseDateTimeText(std::wstring_view text)
{
    std::u16string units = Utf16FromWide(text);
    if (units.size() == 10 && IsFixedDateShape(units))
        return ScanFixedDate(std::wstring(text));
    // The shortest full stamp, such as 2024/01/05 9:30:00, has 18 units. One without seconds is
    // shorter and goes to the free scan, which takes them as zero.
    if (units.size() > 17 && IsFixedDateShape(units) && units[10] == u' ')
        return ScanFixedDateTime(std::wstring(text));
    return ParseFreeDateText(text);
}

bool LocalDateToEpochSeconds(const DateValue& local, int64_t& seconds)
{
    CivilDateTime c;
    if (!local.IsValid() || !local.GetCivil(c))
        return false;
    struct tm tm {};
    tm.tm_year = c.year - 1900;
    tm.tm_mon = c.month - 1;
    tm.tm_mday = c.day;
    tm.tm_hour = c.hour;
    tm.tm_min = c.minute;
    tm.tm_sec = c.second;
    // A negative value makes mktime work out whether daylight saving applies on that date, unlike
    // the UTC stamps, which use the standard bias all year.
    tm.tm_isdst = -1;
    const time_t t = ::mktime(&tm);
    // On failure the caller's seconds are left untouched.
    if (t == static_cast<time_t>(-1))
        return false;
    seconds = static_cast<int64_t>(t);
    return true;
}
