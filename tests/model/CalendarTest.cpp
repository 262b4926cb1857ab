/*
 * Exercises CCalendar from its day rules up to the files it is kept in. Rules are applied in
 * order, those of the inherited default calendar first, and yield a value, a name and a holiday
 * flag for a day; sums over days build on these values. Both are cached, so several tests ask,
 * change a rule or the default calendar, and ask again for the same day. The remaining tests cover
 * the shift of today by an hour offset, the XML element, saving and loading, the search order for
 * the default file and the preset list. A fake host supplies the settings, folders and default
 * calendar where a test needs them.
 */
#include "model/Calendar.h"

#include "ModelTestSupport.h"
#include "foundation/io/Buffer.h"
#include "foundation/io/FileApi.h"
#include "foundation/text/Cp932.h"
#include "model/XmlDom.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// 2024-01-07 is a Sunday, 2024-01-06 a Saturday.
const DateValue kSunday = Ymd(2024, 1, 7);
const DateValue kSaturday = Ymd(2024, 1, 6);
const DateValue kMonday = Ymd(2024, 1, 8);

// Weekdays count from 0 for Sunday to 6 for Saturday. The dates keep their defaults, so the rule
// applies to that weekday in any week.
DayValue WeekRule(int week, double value)
{
    DayValue r;
    r.week = week;
    r.value = value;
    return r;
}

// Both ends belong to the range, so a single day has the same date as begin and end. A null end
// makes a rule that matches no day.
DayValue DateRule(DateValue begin, DateValue end, double value, std::wstring name)
{
    DayValue r;
    r.begin = begin;
    r.end = end;
    r.value = value;
    r.name = std::move(name);
    return r;
}

std::string ReadBytes(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::filesystem::path& p, const std::string& bytes)
{
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

std::string WriteToText(const CCalendar& cal)
{
    // A failed write is recorded here but does not stop the helper, so the caller still compares
    // whatever text came out.
    pugi::xml_document doc;
    EXPECT_TRUE(cal.WriteXml(doc, 0));
    return SerializeXml(doc);
}

} // namespace

TEST(Calendar, DayValuesFromRules)
{
    // A later rule overrides the value of an earlier one, but a weekday rule does not wipe the
    // name a date rule gave. A day counts as a holiday when its value is below 1, so a half day
    // does too. Disabling the calendar brings the value back to 1 while name and holiday flag
    // stay. An unset date, be it null or 0.0, has the value 0 and not the 1 of an ordinary day.
    struct Case {
        const char* what;
        std::vector<DayValue> rules;
        bool enabled;
        DateValue date;
        double value;
        std::wstring name;
        bool holiday;
    } cases[] = {
        {"no rules", {}, true, kSunday, 1.0, L"", false},
        {"no rules, unset date", {}, true, DateValue(0.0), 0.0, L"", false},
        {"no rules, null date", {}, true, DateValue::Null(), 0.0, L"", false},
        {"weekday rule", {WeekRule(0, 0.0)}, true, kSunday, 0.0, L"", true},
        {"weekday rule, other day", {WeekRule(0, 0.0)}, true, kMonday, 1.0, L"", false},
        {"date rule after weekday rule",
         {WeekRule(0, 0.0), DateRule(kSunday, kSunday, 1.0, L"出勤日")}, true, kSunday, 1.0, L"出勤日", false},
        {"weekday rule after date rule keeps the name",
         {DateRule(kSunday, kSunday, 1.0, L"出勤日"), WeekRule(0, 0.0)}, true, kSunday, 0.0, L"出勤日", true},
        {"date range", {DateRule(Ymd(2024, 1, 1), Ymd(2024, 1, 3), 0.0, L"正月")}, true, Ymd(2024, 1, 2), 0.0,
         L"正月", true},
        {"date range end inclusive", {DateRule(Ymd(2024, 1, 1), Ymd(2024, 1, 3), 0.0, L"正月")}, true,
         Ymd(2024, 1, 3), 0.0, L"正月", true},
        {"date range, day after", {DateRule(Ymd(2024, 1, 1), Ymd(2024, 1, 3), 0.0, L"正月")}, true,
         Ymd(2024, 1, 4), 1.0, L"", false},
        {"rule without end never matches", {DateRule(kSunday, DateValue::Null(), 0.0, L"x")}, true, kSunday, 1.0,
         L"", false},
        {"half day", {WeekRule(6, 0.5)}, true, kSaturday, 0.5, L"", true},
        {"disabled keeps name and holiday", {DateRule(kMonday, kMonday, 0.0, L"祝日")}, false, kMonday, 1.0,
         L"祝日", true},
    };
    for (const Case& c : cases) {
        CCalendar cal;
        cal.SetRules(&c.rules);
        cal.SetEnabled(c.enabled);
        DayInfo info = cal.GetDayInfo(c.date);
        EXPECT_DOUBLE_EQ(info.value, c.value) << c.what;
        EXPECT_EQ(info.name, c.name) << c.what;
        EXPECT_EQ(info.holiday, c.holiday) << c.what;
    }
}

TEST(Calendar, InheritsTheDocumentDefault)
{
    FakeModelHost host;
    ScopedModelHost guard(host);
    CCalendar base;
    base.AddRule(WeekRule(6, 0.0));
    host.default_calendar = &base;

    CCalendar own;
    own.SetInherit(1);
    EXPECT_DOUBLE_EQ(own.GetDayInfo(kSaturday).value, 0.0);
    // Its own rules come after the inherited ones, so Saturday goes from the inherited 0 to 1.
    own.AddRule(WeekRule(6, 1.0));
    EXPECT_DOUBLE_EQ(own.GetDayInfo(kSaturday).value, 1.0);

    CCalendar plain; // inherit 0
    EXPECT_DOUBLE_EQ(plain.GetDayInfo(kSaturday).value, 1.0);

    // The default calendar's own enabled flag takes part.
    CCalendar child;
    child.SetInherit(1);
    base.SetEnabled(false);
    EXPECT_DOUBLE_EQ(child.GetDayInfo(kSaturday).value, 1.0);
    // As with a calendar that is itself disabled, the value goes back to 1 but the day is still
    // marked as a holiday.
    EXPECT_TRUE(child.GetDayInfo(kSaturday).holiday);

    // The default calendar inheriting from itself is evaluated once.
    base.SetEnabled(true);
    base.SetInherit(1);
    EXPECT_DOUBLE_EQ(base.GetDayInfo(kSaturday).value, 0.0);
}

TEST(Calendar, CachedDayValuesFollowChanges)
{
    FakeModelHost host;
    ScopedModelHost guard(host);
    CCalendar base;
    host.default_calendar = &base;
    CCalendar cal;
    cal.SetInherit(1);

    // Each change below is preceded by a question about the same day, which puts the old value
    // into the cache. Without that first question a stale cache would not show up.
    EXPECT_DOUBLE_EQ(cal.GetDayInfo(kMonday).value, 1.0);
    // A rule added to the calendar itself.
    cal.AddRule(DateRule(kMonday, kMonday, 0.5, L"半休"));
    EXPECT_DOUBLE_EQ(cal.GetDayInfo(kMonday).value, 0.5);
    // A rule added to the inherited calendar.
    EXPECT_DOUBLE_EQ(cal.GetDayInfo(kSunday).value, 1.0);
    base.AddRule(WeekRule(0, 0.0));
    EXPECT_DOUBLE_EQ(cal.GetDayInfo(kSunday).value, 0.0);
    // Another default calendar.
    CCalendar other;
    // No rule changes here, just the calendar the host points to, so the cache has to notice which
    // calendar it inherited from as well as edits to it.
    host.default_calendar = &other;
    EXPECT_DOUBLE_EQ(cal.GetDayInfo(kSunday).value, 1.0);
    // No document at all.
    host.default_calendar = &base;
    EXPECT_DOUBLE_EQ(cal.GetDayInfo(kSunday).value, 0.0);
    host.default_calendar = nullptr;
    EXPECT_DOUBLE_EQ(cal.GetDayInfo(kSunday).value, 1.0);
    // Removing date rules and switching the enabled flag.
    cal.RemoveDateRules(kMonday);
    EXPECT_DOUBLE_EQ(cal.GetDayInfo(kMonday).value, 1.0);
    cal.AddRule(WeekRule(1, 0.0));
    EXPECT_DOUBLE_EQ(cal.GetDayInfo(kMonday).value, 0.0);
    cal.SetEnabled(false);
    EXPECT_DOUBLE_EQ(cal.GetDayInfo(kMonday).value, 1.0);
}

TEST(Calendar, SumOfDayValues)
{
    CCalendar cal;
    cal.AddRule(WeekRule(0, 0.0));
    cal.AddRule(WeekRule(6, 0.5));
    const DateValue mon = kMonday;
    // Both ends count, so Monday to Sunday gives 5 + 0.5 + 0 = 5.5. The ends may lie up to 1080
    // days apart; beyond that the result is 0 and not a partial sum. Steps are whole days from the
    // begin, so a begin at noon visits noons: Monday and Tuesday count, Wednesday noon lies past
    // the end. A sum of -1 marks rows that are just checked to be large.
    struct Case {
        DateValue begin, end;
        double sum;
    } cases[] = {
        {mon, mon, 1.0},
        {mon, mon + 6, 5.5},             // Monday to Sunday
        {mon, mon + 1079, -1},           // 1080 days: summed (checked below)
        {mon, mon + 1080, -1},           // 1080 days apart: still summed
        {mon, mon + 1081, 0.0},          // too long
        {mon + 3, mon, 0.0},             // end before begin
        {DateValue::Null(), mon, 0.0},
        {mon, DateValue(0.0), 0.0},
        {mon + 0.5, mon + 2, 2.0},       // begin at noon: Wednesday noon lies past the end
    };
    for (const Case& c : cases) {
        double sum = cal.SumDayValues(c.begin, c.end);
        if (c.sum >= 0)
            EXPECT_DOUBLE_EQ(sum, c.sum) << c.begin.Value() << ".." << c.end.Value();
        else
            EXPECT_GT(sum, 700.0);
    }
    // Moving the end by one day must add exactly the value of that day, which shows that the day
    // at the limit is still counted.
    EXPECT_DOUBLE_EQ(cal.SumDayValues(mon, mon + 1080) - cal.SumDayValues(mon, mon + 1079),
                     cal.GetDayInfo(mon + 1080).value);
}

// The sum is the day-by-day walk from begin to end (within half a second of
// the end counts) over the values the rules give, added in that order, for
// every kind of date; it follows changes of the rules and of the inherited
// calendar between two sums.
TEST(Calendar, SumOfDayValuesIsTheWalkOverTheRules)
{
    FakeModelHost host;
    ScopedModelHost guard(host);
    CCalendar base;
    host.default_calendar = &base;
    CCalendar cal;
    cal.SetInherit(1);
    cal.AddRule(WeekRule(6, 0.3));
    cal.AddRule(DateRule(kMonday + 2, kMonday + 4, 0.7, L"研修"));
    base.AddRule(WeekRule(0, 0.1));
    // The reference result. It holds the calendar by reference and reads each day through
    // GetDayValue, so it follows the rule changes made between the checks.
    auto walk = [&cal](const DateValue& begin, const DateValue& end) {
        double sum = 0.0;
        // Repeats the limits of SumDayValues, which gives 0 for an unset date or for ends more
        // than 1080 days apart.
        if (!IsDateSet(begin) || !IsDateSet(end) || end - begin > 1080.0)
            return sum;
        // Equality of dates allows half a second, so an end one second short of a day leaves that
        // day out: mon to mon + 6 less a second counts 6 days, not 7.
        for (DateValue d = begin; d < end || d == end; d += 1.0) {
            DayInfo info;
            cal.GetDayValue(d, info);
            sum += info.value;
        }
        return sum;
    };
    const DateValue mon = kMonday;
    const double second = 1.0 / 86400.0;
    struct Case {
        const char* name;
        DateValue begin, end;
    } cases[] = {
        {"one day", mon, mon},
        {"two weeks", mon - 3, mon + 11},
        {"the rule's last day at noon", mon + 4.5, mon + 9},
        {"an end a third of a second past a day", mon, mon + 6 + second / 3},
        {"an end a second short of a day", mon, mon + 6 - second},
        {"an end at noon", mon, mon + 6.5},
        {"a year", mon - 200, mon + 165},
        {"1080 days", mon, mon + 1080},
        {"before 1899-12-30", DateValue(-30.0), DateValue(-2.0)},
        {"across 1899-12-30", DateValue(-3.0), DateValue(4.0)},
        {"a fraction before 1899-12-30", DateValue(-10.25), DateValue(-1.5)},
    };
    // The comparison is exact on purpose. Values such as 0.1, 0.3 and 0.7 have no exact binary
    // form, so adding the same days in another order or in groups could differ in the last digits.
    auto check = [&](const char* when) {
        for (const Case& c : cases)
            EXPECT_EQ(cal.SumDayValues(c.begin, c.end), walk(c.begin, c.end)) << c.name << " " << when;
    };
    check("first");
    check("again, from the caches");
    base.AddRule(WeekRule(3, 0.25));
    check("after a rule of the inherited calendar");
    // Overlaps the earlier date rule on purpose: as the later rule, its 0.9 replaces the 0.7 on
    // those three days.
    cal.AddRule(DateRule(mon - 100, mon + 5, 0.9, L"繁忙期"));
    check("after a rule of its own");
    CCalendar other;
    other.AddRule(WeekRule(2, 0.0));
    host.default_calendar = &other;
    check("with another inherited calendar");
}

TEST(Calendar, AddRuleReplaces)
{
    CCalendar cal;
    cal.AddRule(WeekRule(1, 0.0));
    cal.AddRule(DateRule(kSunday, kSunday, 0.0, L"a"));
    cal.AddRule(WeekRule(2, 0.0));
    // Replacing means removing the old rule and appending the new one, so the order becomes
    // Sunday's date, weekday 2, weekday 1. The position matters because later rules win.
    cal.AddRule(WeekRule(1, 0.5));
    ASSERT_EQ(cal.GetRules().size(), 3u);
    EXPECT_EQ(cal.GetRules()[2].week, 1);
    EXPECT_DOUBLE_EQ(cal.GetRules()[2].value, 0.5);
    // A date rule with the same range replaces; another range doesn't.
    cal.AddRule(DateRule(kSunday, kSunday, 1.0, L"b"));
    cal.AddRule(DateRule(kSunday, kMonday, 1.0, L"c"));
    ASSERT_EQ(cal.GetRules().size(), 4u);
    // The rule a was removed from the front and b went to the end, which leaves weekday 2, weekday
    // 1, b, c.
    EXPECT_EQ(cal.GetRules()[2].name, L"b");
    EXPECT_EQ(cal.GetRules()[3].name, L"c");

    // HasSameRules looks at which days the rules cover and at their number. A changed value or
    // name goes unnoticed, a changed end date does not.
    std::vector<DayValue> same = cal.GetRules();
    same[0].value = 0.25;
    same[1].name = L"other";
    EXPECT_TRUE(cal.HasSameRules(same));
    same[3].end = kSaturday;
    EXPECT_FALSE(cal.HasSameRules(same));
    // This drops the rule whose end was changed, so just the count differs now, 3 against 4.
    same.pop_back();
    EXPECT_FALSE(cal.HasSameRules(same));
}

TEST(Calendar, CopyLeavesNameAndTimestamp)
{
    CCalendar a;
    a.name = L"日本";
    a.timestamp = Ymd(2020, 1, 1);
    a.save_path = L"/x/calendar.ini";
    a.AddRule(WeekRule(0, 0.0));
    a.SetInherit(1);
    a.SetEnabled(false);
    // The copy takes over the rules, both flags and the save path, but starts without a name or
    // timestamp.
    CCalendar b(a);
    EXPECT_EQ(b.name, L"");
    EXPECT_DOUBLE_EQ(b.timestamp.Value(), 0.0);
    EXPECT_EQ(b.save_path, a.save_path);
    EXPECT_EQ(b.GetRules().size(), 1u);
    EXPECT_EQ(b.GetInherit(), 1);
    EXPECT_FALSE(b.IsEnabled());
}

TEST(Calendar, TodayFollowsTheTimeOffset)
{
    ScopedTimeZone tz("Asia/Tokyo");
    ManualClock clock;
    ScopedClock useClock(clock);
    FakeModelHost host;
    ScopedModelHost guard(host);

    // The setting is the hour at which a day begins. With 6, the time 5:59 still belongs to 3/9
    // and 6:00 opens 3/10; with -3 the day begins at 21:00 the evening before, so 22:00 is already
    // 3/11. A missing or unreadable setting counts as 0.
    struct Case {
        int localHour, localMinute;
        const wchar_t* setting; // null: key missing
        DateValue today;
    } cases[] = {
        {5, 59, L"6", Ymd(2024, 3, 9)},
        {6, 0, L"6", Ymd(2024, 3, 10)},
        {23, 30, nullptr, Ymd(2024, 3, 10)},
        {0, 10, L"junk", Ymd(2024, 3, 10)},
        {22, 0, L"-3", Ymd(2024, 3, 11)},
    };
    for (const Case& c : cases) {
        // Local 2024-03-10 hh:mm in Tokyo (UTC+9).
        clock.Set(UnixMsUtc(2024, 3, 10, c.localHour, c.localMinute) - 9 * 3600000LL);
        host.profile.clear();
        if (c.setting)
            host.profile[{L"Calendar", L"TimeOfst"}] = c.setting;
        CCalendar cal;
        EXPECT_TRUE(cal.GetToday() == c.today) << c.localHour << ":" << c.localMinute;
        // The entry has no real task behind it; it is there to show that UpdateToday empties the
        // cache.
        cal.plan_ranges[nullptr] = {kSunday, kMonday};
        cal.UpdateToday();
        EXPECT_TRUE(cal.plan_ranges.empty());
    }
    clock.Set(UnixMsUtc(2024, 3, 10, 1, 0) - 9 * 3600000LL);
    CCalendar cal;
    // The sign is the reverse of the setting's: these hours are added to the clock, so -2 turns
    // 1:00 on 3/10 into 23:00 on 3/9. The profile still holds -3 from the last case, and the call
    // overrides it.
    cal.SetTimeOffset(-2);
    EXPECT_EQ(cal.GetTimeOffset(), -2);
    EXPECT_TRUE(cal.GetToday() == Ymd(2024, 3, 9));
}

TEST(Calendar, XmlElementLayout)
{
    CCalendar cal;
    cal.timestamp = Ymd(2023, 12, 1);
    cal.SetInherit(1);
    cal.AddRule(WeekRule(0, 0.0));
    cal.AddRule(WeekRule(6, 0.5));
    cal.AddRule(DateRule(Ymd(2024, 1, 1), Ymd(2024, 1, 1), 0.0, L"元日"));
    cal.AddRule(DateRule(Ymd(2024, 5, 3), Ymd(2024, 5, 5), 0.0, L"連休"));
    cal.name = L"not written";
    // A value of 0 is left out, since a rule without a value reads back as a day off, while 0.5
    // and 1 are written. A rule for one day gets a single date attribute, a longer one begin and
    // end. The calendar's name is not part of the output.
    EXPECT_EQ(WriteToText(cal),
              "<calendar timestamp=\"2023/12/01\" inh=\"system\">\r\n"
              "\t<dayval week=\"0\"/>\r\n"
              "\t<dayval value=\"0.5\" week=\"6\"/>\r\n"
              "\t<dayval date=\"2024/01/01\" name=\"元日\"/>\r\n"
              "\t<dayval begin=\"2024/05/03\" end=\"2024/05/05\" name=\"連休\"/>\r\n"
              "</calendar>");

    // Inside another element at depth 2.
    pugi::xml_document doc;
    pugi::xml_node task = doc.append_child("task");
    CCalendar small;
    small.AddRule(WeekRule(3, 1.0));
    ASSERT_TRUE(small.WriteXml(task, 2));
    // The depth sets the tabs: two before the calendar element, three before its rules. No line
    // break follows the closing tag, so the caller has to add one where it wants it.
    EXPECT_EQ(SerializeXml(doc), "<task>\t\t<calendar>\r\n\t\t\t<dayval value=\"1\" week=\"3\"/>\r\n\t\t</calendar></task>");

    CCalendar empty;
    // A timestamp of 0.0 counts as unset and is not written.
    empty.timestamp = DateValue(0.0);
    EXPECT_EQ(WriteToText(empty), "<calendar>\r\n</calendar>");
}

TEST(Calendar, XmlElementReading)
{
    // Reading stops at the first bad rule and reports failure but keeps the rules before it, so a
    // week of 'zz' in second place leaves one rule and the third is not reached. An empty value is
    // an error, while an absent one is allowed. The match on 'system' depends on case, and unknown
    // child elements are skipped.
    struct Case {
        const char* xml;
        bool ok;
        size_t rules;
        int inherit;
    } cases[] = {
        {"<calendar><dayval week='1'/></calendar>", true, 1, 0},
        {"<calendar inh='system'/>", true, 0, 1},
        {"<calendar inh='System'/>", true, 0, 0},
        {"<calendar><dayval value='x' week='1'/></calendar>", false, 0, 0},
        {"<calendar><dayval week='2'/><dayval week='zz'/><dayval week='3'/></calendar>", false, 1, 0},
        {"<calendar><dayval value=''/></calendar>", false, 0, 0},
        {"<other/>", false, 0, 0},
        {"<calendar> <note/> <dayval date='2024/01/01'/> </calendar>", true, 1, 0},
    };
    for (const Case& c : cases) {
        pugi::xml_document doc;
        ASSERT_TRUE(ParseXmlText(doc, c.xml, true)) << c.xml;
        CCalendar cal;
        EXPECT_EQ(cal.ReadXml(doc.document_element()), c.ok) << c.xml;
        EXPECT_EQ(cal.GetRules().size(), c.rules) << c.xml;
        EXPECT_EQ(cal.GetInherit(), c.inherit) << c.xml;
    }

    pugi::xml_document doc;
    ASSERT_TRUE(ParseXmlText(doc,
                             "<calendar name='日本' timestamp='2024/02/03'>"
                             "<dayval date='2024/01/01' name='元日'/>"
                             "<dayval week='0'/>"
                             "<dayval value='0.5' begin='2024/03/01' end='2024/03/02 12:00:00'/>"
                             "</calendar>",
                             true));
    CCalendar cal;
    ASSERT_TRUE(cal.ReadXml(doc.document_element()));
    EXPECT_EQ(cal.name, L"日本");
    EXPECT_TRUE(cal.timestamp == Ymd(2024, 2, 3));
    const auto& rules = cal.GetRules();
    ASSERT_EQ(rules.size(), 3u);
    // A single date attribute fills both begin and end.
    EXPECT_TRUE(rules[0].begin == Ymd(2024, 1, 1) && rules[0].end == Ymd(2024, 1, 1));
    EXPECT_EQ(rules[0].name, L"元日");
    EXPECT_EQ(rules[0].week, -1);
    EXPECT_DOUBLE_EQ(rules[1].value, 0.0); // no value: a day off
    // A time of day is kept as a fraction of the day, so noon adds 0.5.
    EXPECT_TRUE(rules[2].end == Ymd(2024, 3, 2) + 0.5);
    EXPECT_DOUBLE_EQ(rules[2].value, 0.5);
}

TEST(Calendar, FileRoundTripInShiftJis)
{
    TempFolder dir;
    CCalendar cal;
    cal.save_path = dir.Wide() + L"calendar.ini";
    cal.timestamp = Ymd(2024, 4, 1);
    cal.AddRule(WeekRule(0, 0.0));
    // Mappable, unmappable (é, an emoji, U+00A6) and look-alike characters
    // (the wave dash and the full-width tilde share one code).
    const std::wstring names[] = {L"元日", L"Café", L"休み\U0001F600", L"〜～", L"a&b<c>\"d\"", L"¦"};
    // Six single days, 1/1 to 1/6, one for each name, so that no rule replaces another.
    for (int i = 0; i < 6; ++i)
        cal.AddRule(DateRule(Ymd(2024, 1, 1 + i), Ymd(2024, 1, 1 + i), 0.0, names[i]));
    ASSERT_TRUE(cal.SaveFile());

    std::string bytes = ReadBytes(dir.path() / "calendar.ini");
    // Searching backwards from position 0 can match at the very start alone, so this asks whether
    // the file begins with the text.
    EXPECT_EQ(bytes.rfind("<?xml version='1.0' encoding='shift_jis'?>\r\n<calendar timestamp=\"2024/04/01\">\r\n", 0),
              0u)
        << bytes;
    EXPECT_NE(bytes.find("name=\"\x8C\xB3\x93\xFA\""), std::string::npos); // 元日 in code page 932
    EXPECT_NE(bytes.find("Caf&#233;"), std::string::npos);
    // The emoji is written as one reference to its code point, not as two for the halves of a
    // surrogate pair.
    EXPECT_NE(bytes.find("&#128512;"), std::string::npos);
    // The file ends with a line break that WriteXml does not add by itself. The 13 bytes are the
    // 11 of the closing tag and the 2 of the break.
    EXPECT_EQ(bytes.substr(bytes.size() - 13), "</calendar>\r\n");
    for (unsigned char ch : bytes)
        EXPECT_NE(ch, 0u);

    CCalendar back;
    ASSERT_TRUE(back.LoadFile(cal.save_path));
    EXPECT_EQ(back.loaded_path, cal.save_path);
    EXPECT_TRUE(back.timestamp == Ymd(2024, 4, 1));
    ASSERT_EQ(back.GetRules().size(), 7u);
    // The weekday rule comes first, so the names start at index 1. They need this check of their
    // own because HasSameRules does not compare names.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(back.GetRules()[i + 1].name, names[i]) << i;
    EXPECT_TRUE(back.HasSameRules(cal.GetRules()));
}

TEST(Calendar, RejectedFiles)
{
    TempFolder dir;
    // Well-formed XML with the right root, and unknown children are otherwise skipped, so it is
    // the depth of 300 that gets it refused.
    std::string deep;
    for (int i = 0; i < 300; ++i)
        deep += "<calendar>";
    for (int i = 0; i < 300; ++i)
        deep += "</calendar>";
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"two roots", "<calendar/><calendar/>"},
        {"trailing text", "<calendar/>junk"},
        {"leading text", "junk<calendar/>"},
        {"other root", "<filter/>"},
        {"not xml", "calendar"},
        {"unclosed", "<calendar>"},
        {"too deep", deep},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        auto path = dir.path() / "c.ini";
        WriteBytes(path, c.bytes);
        CCalendar cal;
        EXPECT_FALSE(cal.LoadFile(path.wstring())) << c.what;
    }
    CCalendar cal;
    EXPECT_FALSE(cal.LoadFile(L""));
    EXPECT_FALSE(cal.LoadFile(dir.Wide() + L"missing.ini"));

    // Rules read before a bad value stay; the text after a zero byte is ignored.
    auto path = dir.path() / "partial.ini";
    WriteBytes(path, std::string("<calendar><dayval week='1'/><dayval week='x'/></calendar>"));
    EXPECT_FALSE(cal.LoadFile(path.wstring()));
    EXPECT_EQ(cal.GetRules().size(), 1u);
    // The length is passed because a string built from the bare literal would end at the zero
    // byte: 11 bytes for the element, 1 zero and 5 more make 17.
    WriteBytes(path, std::string("<calendar/>\0<junk", 17));
    EXPECT_TRUE(cal.LoadFile(path.wstring()));
}

TEST(Calendar, SaveFailsWithoutPathOrFolder)
{
    CCalendar cal;
    // A new calendar has no save path, and saving does not fall back to another place.
    EXPECT_FALSE(cal.SaveFile());
    cal.save_path = L"/nonexistent-folder-for-vorn/calendar.ini";
    EXPECT_FALSE(cal.SaveFile());
}

// The calendar file is replaced whole or not at all: a write that fails
// keeps the old file and leaves no temporary file; a symlink stays a link.
TEST(Calendar, SaveReplacesTheFileWholeOrNotAtAll)
{
    namespace fs = std::filesystem;
    // Makes each write fail as on a full disk, while the other file calls keep their normal
    // behaviour.
    struct FailingWrites : vt::FileCalls {
        ssize_t Write(int, const void*, size_t) override
        {
            errno = ENOSPC;
            return -1;
        }
    };
    TempFolder dir;
    fs::create_directory(dir.path() / "real");
    // The target is relative to the folder of the link, so it resolves to the file inside real.
    // The link dangles until the first save creates that file.
    fs::create_symlink("real/calendar.ini", dir.path() / "calendar.ini");
    CCalendar cal;
    cal.save_path = dir.Wide() + L"calendar.ini";
    cal.AddRule(WeekRule(0, 0.0));
    ASSERT_TRUE(cal.SaveFile());
    const std::string saved = ReadBytes(dir.path() / "real/calendar.ini");
    EXPECT_TRUE(fs::is_symlink(dir.path() / "calendar.ini"));

    cal.AddRule(WeekRule(6, 0.0));
    FailingWrites failing;
    vt::SetFileCallsForTests(&failing);
    const bool ok = cal.SaveFile();
    // The replacement applies beyond this object, so it is taken back before any check runs; the
    // later save in this test needs working writes again.
    vt::SetFileCallsForTests(nullptr);
    EXPECT_FALSE(ok);
    EXPECT_EQ(ReadBytes(dir.path() / "real/calendar.ini"), saved);
    // The files are counted in the folder of the link's target. One entry means that the calendar
    // file alone is there, with no remainder of the failed save.
    size_t entries = 0;
    for (const auto& e : fs::directory_iterator(dir.path() / "real")) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 1u);

    ASSERT_TRUE(cal.SaveFile());
    EXPECT_TRUE(fs::is_symlink(dir.path() / "calendar.ini"));
    CCalendar back;
    ASSERT_TRUE(back.LoadFile(cal.save_path));
    EXPECT_EQ(back.GetRules().size(), 2u);
}

TEST(Calendar, DefaultCalendarLookup)
{
    TempFolder doc, settings, program;
    FakeModelHost host;
    ScopedModelHost guard(host);
    host.settings_folder = settings.Wide();
    host.exe_folder = program.Wide();
    // Each copy gets a different weekday, 1 for the program, 2 for the settings and 3 for the
    // document, so the rule that was read tells which file it came from.
    auto write = [](const TempFolder& f, const char* week) {
        WriteBytes(f.path() / "calendar.ini", std::string("<calendar><dayval week='") + week + "'/></calendar>");
    };
    write(program, "1");

    // Only the program's copy: read it, save into the settings folder.
    CCalendar cal;
    // This rule must be gone after loading, which shows that LoadDefault replaces the rules and
    // does not add to them.
    cal.AddRule(WeekRule(5, 0.0));
    EXPECT_TRUE(cal.LoadDefault());
    ASSERT_EQ(cal.GetRules().size(), 1u);
    EXPECT_EQ(cal.GetRules()[0].week, 1);
    EXPECT_EQ(cal.save_path, settings.Wide() + L"calendar.ini");
    // An empty path means that the settings folder holds no calendar file yet, although the save
    // path already points there.
    EXPECT_EQ(GetUserCalendarPath(), L"");
    // This path is returned whether or not the list exists; the test has not created one.
    EXPECT_EQ(GetCalendarListPath(), program.Wide() + L"calendar_list.ini");

    // The user's copy wins over the program's.
    write(settings, "2");
    EXPECT_TRUE(cal.LoadDefault());
    EXPECT_EQ(cal.GetRules()[0].week, 2);
    EXPECT_EQ(cal.loaded_path, settings.Wide() + L"calendar.ini");

    // A copy beside the document wins and is saved back there.
    host.document_path = doc.Wide() + L"予定.xhc5";
    // The document's folder has no calendar file so far. The same question gives a path as soon as
    // one is written.
    EXPECT_EQ(GetDocumentCalendarPath(), L"");
    write(doc, "3");
    EXPECT_EQ(GetDocumentCalendarPath(), doc.Wide() + L"calendar.ini");
    EXPECT_TRUE(cal.LoadDefault());
    EXPECT_EQ(cal.GetRules()[0].week, 3);
    EXPECT_EQ(cal.save_path, doc.Wide() + L"calendar.ini");

    // A document in the program's folder does not count as a document copy.
    host.document_path = program.Wide() + L"ReadMe.xhc5";
    EXPECT_EQ(GetDocumentCalendarPath(), L"");
}

TEST(Calendar, PresetList)
{
    TempFolder dir;
    auto path = dir.path() / "calendar_list.ini";
    std::string text = "<?xml version='1.0' encoding='shift_jis'?>\r\n<list>\r\n"
                       "<calendar name='A' timestamp='2020/01/01'><dayval week='0'/></calendar>\r\n"
                       "<calendar name='B' timestamp='2023/06/01'/>\r\n"
                       "<calendar name='C'/>\r\n"
                       "<other timestamp='2030/01/01'/>\r\n"
                       "<calendar name='D' timestamp='2022/01/01'/>\r\n"
                       "</list>\r\n";
    WriteBytes(path, text);
    // The limit is strict: a preset dated exactly 2023/06/01 is left out when that is the limit. C
    // has no timestamp and appears just when no limit is set.
    struct Case {
        DateValue since;
        std::vector<std::wstring> names;
    } cases[] = {
        {DateValue(0.0), {L"A", L"B", L"C", L"D"}},
        {DateValue::Null(), {L"A", L"B", L"C", L"D"}},
        {Ymd(2021, 1, 1), {L"B", L"D"}},
        {Ymd(2023, 6, 1), {}},
    };
    for (const Case& c : cases) {
        std::vector<CalendarPtr> list;
        DateValue newest = LoadCalendarList(path.wstring(), c.since, list);
        // The newest date is taken over all calendars in the list, including those the limit
        // leaves out, so it stays the same in each case. The later date of 2030 belongs to another
        // kind of element and does not count.
        EXPECT_TRUE(newest == Ymd(2023, 6, 1));
        std::vector<std::wstring> names;
        for (const auto& cal : list)
            names.push_back(cal->name);
        EXPECT_EQ(names, c.names);
    }
    std::vector<CalendarPtr> list;
    EXPECT_TRUE(LoadCalendarList(path.wstring(), DateValue(0.0), list) == Ymd(2023, 6, 1));
    EXPECT_EQ(list[0]->GetRules().size(), 1u);

    // A bad calendar ends the walk; what came before stays.
    WriteBytes(path, "<list><calendar name='A'/><calendar name='B'><dayval value='?'/></calendar>"
                     "<calendar name='C' timestamp='2024/01/01'/></list>");
    list.clear();
    // The walk ends at B, so the date of C is not seen, and A has none. Unlike
    // ReadCalendarPresets, this function does not go on past a damaged entry.
    EXPECT_TRUE(LoadCalendarList(path.wstring(), DateValue(0.0), list).IsNull());
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->name, L"A");
    list.clear();
    EXPECT_TRUE(LoadCalendarList(dir.Wide() + L"none.ini", DateValue(0.0), list).IsNull());
    EXPECT_TRUE(list.empty());
}
