// Dates and times as days since 1899-12-30 (the fraction is the time of day)
// with a status, their civil parts, and their texts (date texts of the task
// file, UTC timestamps).
//
// Days before 1899-12-30 count their fraction towards the later time of day:
// -1.25 is 1899-12-29 06:00. Civil dates run from 100-01-01 to 9999-12-31 in
// the proleptic Gregorian calendar.
#pragma once

#include "foundation/base/Clock.h"

#include <cstdint>
#include <string>
#include <string_view>

struct CivilDateTime {
    int year = 0;
    int month = 0;     // 1..12
    int day = 0;       // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int day_of_week = 0; // 1 Sunday .. 7 Saturday
    int day_of_year = 0; // 1..366
};

class DateValue {
public:
    enum Status : int { valid = 0, invalid = 1, null = 2 };

    // 0.0 (1899-12-30 00:00), valid.
    constexpr DateValue() = default;
    constexpr explicit DateValue(double value, Status status = valid) : value_(value), status_(status) {}

    static constexpr DateValue Null() { return DateValue(0.0, null); }
    static constexpr DateValue Invalid() { return DateValue(0.0, invalid); }
    // Invalid (value 0.0) when the parts do not form a date-time in range.
    static DateValue FromDateTime(int year, int month, int day, int hour, int minute, int second);
    static DateValue FromDate(int year, int month, int day) { return FromDateTime(year, month, day, 0, 0, 0); }
    // Whole seconds of a broken-down local time.
    static DateValue FromLocal(const LocalDateTime& local);
    // A wall-clock instant as local time.
    static DateValue FromUnixMs(int64_t unixMs);
    // The clock's current local time (whole seconds) and its day at 00:00.
    static DateValue Now();
    static DateValue Today();

    // Days on a straight line (no folded fraction before 1899-12-30), and back.
    static double ToLinear(double value);
    static double FromLinear(double linear);

    double Value() const { return value_; }
    Status GetStatus() const { return status_; }
    void SetValue(double value) { value_ = value; }
    void SetStatus(Status status) { status_ = status; }
    bool IsValid() const { return status_ == valid; }
    bool IsNull() const { return status_ == null; }
    void SetNull()
    {
        value_ = 0.0;
        status_ = null;
    }

    // False (and invalid, value 0.0) when the parts are out of range.
    bool SetDateTime(int year, int month, int day, int hour, int minute, int second);
    bool SetDate(int year, int month, int day) { return SetDateTime(year, month, day, 0, 0, 0); }

    // The parts, the value rounded to the nearest second. False when the value
    // is not valid or lies outside 100-01-01 .. 9999-12-31.
    bool GetCivil(CivilDateTime& out) const;
    // Single parts; -1 when GetCivil fails.
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfWeek() const; // 1 Sunday .. 7 Saturday
    int GetDayOfYear() const;

    // The same day at 00:00 (status kept; a value out of range stays as it is).
    DateValue DatePart() const;

    // Arithmetic in days on the straight line; the status is kept.
    DateValue& operator+=(double days);
    DateValue& operator-=(double days);
    friend DateValue operator+(DateValue d, double days) { return d += days; }
    friend DateValue operator-(DateValue d, double days) { return d -= days; }
    // Difference in days (straight line); meaningful only for valid values.
    friend double operator-(const DateValue& a, const DateValue& b);

    // Equal: both valid and less than half a second apart, or both null, or
    // both invalid.
    friend bool operator==(const DateValue& a, const DateValue& b);
    friend bool operator!=(const DateValue& a, const DateValue& b) { return !(a == b); }
    // Earlier / later: false unless both are valid.
    friend bool operator<(const DateValue& a, const DateValue& b);
    friend bool operator>(const DateValue& a, const DateValue& b) { return b < a; }
    friend bool operator<=(const DateValue& a, const DateValue& b) { return a < b || (a.IsValid() && a == b); }
    friend bool operator>=(const DateValue& a, const DateValue& b) { return b <= a; }

private:
    double value_ = 0.0;
    Status status_ = valid;
};

// Serial day number of a civil date (1899-12-30 is 0), no range check.
int64_t DaySerialFromCivil(int year, int month, int day);
int DaysInMonth(int year, int month); // 0 for a month outside 1..12
bool IsLeapYear(int year);

// Set: valid and not 0.0.
bool IsDateSet(const DateValue& date);
// false: the date becomes null. true: a valid date stays; an invalid or null
// one becomes the clock's today at 00:00.
void EnableDate(DateValue& date, bool enable);

// The standard time-zone bias in minutes (UTC minus local standard time; no
// daylight saving) as the TZ database gives it now: -540 for Asia/Tokyo, -60
// for Europe/Berlin all year round. Without TZ in the environment each call
// reads the zone file again: a pass over many values takes it once.
int StandardBiasMinutes();
// Tests replace where StandardBiasMinutes takes the bias (null: the system's
// zone again) and get the previous source back.
using StandardBiasSource = int (*)();
StandardBiasSource SetStandardBiasSourceForTests(StandardBiasSource source);

// "%04d/%02d/%02d %d:%02d:%02d" of the local value plus the standard bias;
// each part of a value that is not a valid date is -1.
std::wstring FormatUtcTimestamp(const DateValue& local);
// The same with a bias the caller took once (StandardBiasMinutes).
std::wstring FormatUtcTimestamp(const DateValue& local, int standardBiasMinutes);
// ParseDateTimeText of the text, minus the standard bias.
DateValue ParseUtcTimestamp(std::wstring_view text);
// The seconds since the epoch of a local date and time (whole seconds, the
// zone's daylight rule applied); false for a value that is not a valid date
// or that the system cannot place.
bool LocalDateToEpochSeconds(const DateValue& local, int64_t& seconds);

// "%04d/%02d/%02d" (-1 for each part of a value that is not a valid date).
std::wstring FormatDateText(const DateValue& date);
// "yyyy/mm/dd" (exactly 10 characters) at 00:00; other texts through the
// free-form reader. Invalid when the text cannot be read.
DateValue ParseDateText(std::wstring_view text);
// As ParseDateText, and "yyyy/mm/dd h:mm:ss" (longer than 17 characters).
DateValue ParseDateTimeText(std::wstring_view text);
// The free-form reader: optional blanks, a four-digit year, "/", "-" or "."
// (the same both times), a one- or two-digit month and day, then optionally
// blanks and h:mm or h:mm:ss (one- or two-digit hour), optional blanks.
// Anything else is invalid.
DateValue ParseFreeDateText(std::wstring_view text);
