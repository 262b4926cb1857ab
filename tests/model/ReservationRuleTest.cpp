/*
 * Checks the rules that create tasks on recurring dates: their description, the next date they
 * yield and their XML element. Rule builds a rule from its four numbers, and GetNextDate is then
 * asked for the first date after a base, with or without a calendar of holidays. Text turns the
 * answer into a string so that missing and impossible dates can stand in the same table as
 * ordinary ones. The last tests write a rule to a "res" element, read it back and feed the reader
 * values it must refuse.
 */
#include "model/ReservationRule.h"

#include "ModelTestSupport.h"
#include "model/Calendar.h"
#include "model/XmlDom.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Fields that are not parameters keep the defaults of ReservationRule; tests that need an offset,
// holiday handling or a reminder set them on the result afterwards.
ReservationRule Rule(int dm, int n, int w, int a = 0)
{
    ReservationRule r;
    r.dm = dm;
    r.n = n;
    r.w = w;
    r.a = a;
    return r;
}

// Null and invalid get separate words because the tables expect both: null where a rule yields no
// date, as for day 32, and invalid where the date can't exist, as for 30 February every year.
std::wstring Text(const DateValue& d)
{
    if (d.IsNull())
        return L"null";
    if (!d.IsValid())
        return L"invalid";
    return FormatDateText(d);
}

// Both ends belong to the range: with holidays from 2 to 4 January the next working day is 5
// January. The value 0.0 is what makes these days free.
DayValue Holidays(DateValue begin, DateValue end)
{
    DayValue r;
    r.begin = begin;
    r.end = end;
    r.value = 0.0;
    return r;
}

} // namespace

TEST(ReservationRule, Defaults)
{
    ReservationRule r;
    // Name, kind and reminder are changed first so that Clear has something to undo; id and next
    // date are checked as they come out of it.
    r.name = L"x";
    r.dm = 3;
    r.tr.on = true;
    r.Clear();
    EXPECT_TRUE(IsNullGuid(r.id));
    EXPECT_TRUE(r.name.empty());
    EXPECT_TRUE(r.next.IsNull());
    EXPECT_FALSE(r.tr.on);
    EXPECT_EQ(r.dm, 0);
}

TEST(ReservationRule, Describe)
{
    // The weekday is looked up in a table with a blank entry at 0. For numbers outside 1 to 7 the
    // expected texts match the low three bits: 8 gives 0 and the blank entry, -3 gives 5 and
    // Thursday, and the lowest int gives 0 again. That one is spelled as a subtraction because
    // 2147483648 doesn't fit an int.
    struct Case {
        ReservationRule rule;
        const wchar_t* text;
    } cases[] = {
        {Rule(0, 1, -1), L"毎日"},
        {Rule(0, 15, 0), L"毎月 15日"},
        {Rule(0, 3, 5), L"毎年 5月3日"},
        {Rule(1, 2, 2), L"毎月 第2月曜日"},
        {Rule(1, 0, 1), L"毎週 日曜日"},
        {Rule(1, 0, 7), L"毎週 土曜日"},
        {Rule(1, 0, 8), L"毎週 　曜日"},
        {Rule(1, 0, -3), L"毎週 木曜日"},    // index stays inside the table
        {Rule(1, 0, -2147483647 - 1), L"毎週 　曜日"},
        {Rule(2, 0, 0), L"毎月 末日"},
        {Rule(2, 3, 0), L"毎月 末日3日前"},
        {Rule(3, 2, 20240115, 1), L"2024年1月15日から2ヵ月間隔"},
        {Rule(3, 1, 20240115, 2), L"2024年1月15日から1年間隔"},
        {Rule(3, 10, 20240115, 0), L"2024年1月15日から10日間隔"},
        {Rule(7, 0, 0), L"?"},
        {Rule(-1, 0, 0), L"?"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.rule.Describe(), c.text);

    // Each row adds to the text of the daily rule in a fixed order: offset, holiday handling,
    // reminder. An offset of one day has a word of its own, larger ones are counted, and without
    // an offset the comma follows the rule's text directly.
    struct Extra {
        int ofst, hm;
        ReminderTime tr;
        const wchar_t* text;
    } extras[] = {
        {-1, 0, {}, L"毎日 の前日"},
        {1, 1, {}, L"毎日 の翌日、休日の場合は前平日"},
        {-3, 2, {}, L"毎日 の3日前、休日の場合は翌平日"},
        {4, 3, {true, 9, 0}, L"毎日 の4日後、休日を除く、 通知 9:00"},
        {0, 0, {true, -2, 30}, L"毎日、 通知 -2:30"},
    };
    for (const Extra& e : extras) {
        ReservationRule r = Rule(0, 1, -1);
        r.ofst = e.ofst;
        r.hm = e.hm;
        r.tr = e.tr;
        EXPECT_EQ(r.Describe(), e.text);
    }
}

TEST(ReservationRule, OccurrenceWithoutCalendar)
{
    struct Case {
        const char* what;
        // Days a month lacks are skipped, not moved to its last day: day 31 from 31 January goes
        // to 31 March. A yearly 29 February waits for the next leap year, and from 2096 that is
        // 2104, since 2100 is none. A date no year has gives invalid, and numbers outside their
        // range give null.
        ReservationRule rule;
        // The answer lies strictly after the base, time of day included. For the monthly day 15, a
        // base of 15 March at midnight gives 15 April, while noon on 14 March still gives 15
        // March.
        DateValue base;
        // Intervals count from the rule's start date, not from the base: every 10 days from 1
        // January gives 21 January for a base of 11 January. The start date itself is no
        // occurrence, so a base in the year before still gives 11 January.
        const wchar_t* next;
    } cases[] = {
        {"every day", Rule(0, 1, -1), Ymd(2024, 2, 28), L"2024/02/29"},
        {"day 31 skips February", Rule(0, 31, 0), Ymd(2024, 1, 31), L"2024/03/31"},
        {"day 31 later this month", Rule(0, 31, 0), Ymd(2024, 1, 15), L"2024/01/31"},
        {"day 30 in a common year", Rule(0, 30, 0), Ymd(2023, 1, 30), L"2023/03/30"},
        {"day 29 in a leap year", Rule(0, 29, 0), Ymd(2024, 1, 29), L"2024/02/29"},
        {"day 29 in a common year", Rule(0, 29, 0), Ymd(2023, 1, 29), L"2023/03/29"},
        {"monthly across the year end", Rule(0, 15, 0), Ymd(2024, 12, 20), L"2025/01/15"},
        {"monthly, base on the day itself", Rule(0, 15, 0), Ymd(2024, 3, 15), L"2024/04/15"},
        {"monthly, base later that day", Rule(0, 15, 0), Ymd(2024, 3, 14) + 0.5, L"2024/03/15"},
        {"yearly February 29 in a common year", Rule(0, 29, 2), Ymd(2023, 1, 1), L"2024/02/29"},
        {"yearly February 29 in a leap year", Rule(0, 29, 2), Ymd(2024, 1, 1), L"2024/02/29"},
        {"yearly February 29 from its day", Rule(0, 29, 2), Ymd(2024, 2, 29), L"2028/02/29"},
        {"yearly February 29 after its day", Rule(0, 29, 2), Ymd(2025, 3, 1), L"2028/02/29"},
        {"yearly February 29 over 2100", Rule(0, 29, 2), Ymd(2096, 3, 1), L"2104/02/29"},
        {"yearly February 30", Rule(0, 30, 2), Ymd(2024, 1, 1), L"invalid"},
        {"yearly April 31", Rule(0, 31, 4), Ymd(2024, 1, 1), L"invalid"},
        {"yearly, passed this year", Rule(0, 25, 12), Ymd(2024, 12, 25), L"2025/12/25"},
        {"day 0", Rule(0, 0, 0), Ymd(2024, 1, 1), L"null"},
        {"day 32", Rule(0, 32, 0), Ymd(2024, 1, 1), L"null"},
        {"month 13", Rule(0, 1, 13), Ymd(2024, 1, 1), L"null"},
        {"fifth Friday", Rule(1, 5, 6), Ymd(2024, 2, 10), L"2024/03/29"},
        {"first Sunday, base on it", Rule(1, 1, 1), Ymd(2024, 1, 7), L"2024/02/04"},
        {"every Monday from a Monday", Rule(1, 0, 2), Ymd(2024, 1, 8), L"2024/01/15"},
        {"every Saturday from a Friday", Rule(1, 0, 7), Ymd(2024, 1, 5), L"2024/01/06"},
        {"weekday 0", Rule(1, 0, 0), Ymd(2024, 1, 1), L"null"},
        {"weekday 8", Rule(1, 2, 8), Ymd(2024, 1, 1), L"null"},
        {"sixth Friday", Rule(1, 6, 6), Ymd(2024, 1, 1), L"null"},
        {"month end minus 3", Rule(2, 3, 0), Ymd(2024, 1, 30), L"2024/02/26"},
        {"month end minus 3, common year", Rule(2, 3, 0), Ymd(2023, 1, 30), L"2023/02/25"},
        {"month end", Rule(2, 0, 0), Ymd(2024, 1, 31), L"2024/02/29"},
        {"month end, December", Rule(2, 0, 0), Ymd(2024, 12, 31), L"2025/01/31"},
        {"month end minus 7", Rule(2, 7, 0), Ymd(2024, 1, 1), L"null"},
        {"every 10 days", Rule(3, 10, 20240101, 0), Ymd(2024, 1, 1), L"2024/01/11"},
        {"every 10 days, later base", Rule(3, 10, 20240101, 0), Ymd(2024, 1, 11), L"2024/01/21"},
        {"every 10 days, base before start", Rule(3, 10, 20240101, 0), Ymd(2023, 6, 1), L"2024/01/11"},
        {"monthly from the 31st", Rule(3, 1, 20240131, 1), Ymd(2024, 1, 31), L"2024/03/31"},
        {"every 12 months", Rule(3, 12, 20240115, 1), Ymd(2025, 6, 1), L"2026/01/15"},
        {"every 2 months over the year end", Rule(3, 2, 20241115, 1), Ymd(2024, 11, 20), L"2025/01/15"},
        {"yearly from February 29", Rule(3, 1, 20240229, 2), Ymd(2024, 3, 1), L"2028/02/29"},
        {"interval 0", Rule(3, 0, 20240101, 0), Ymd(2024, 1, 1), L"null"},
        {"negative interval", Rule(3, -5, 20240101, 1), Ymd(2024, 1, 1), L"null"},
        {"no start date", Rule(3, 1, 0, 0), Ymd(2024, 1, 1), L"null"},
        {"unknown kind", Rule(4, 1, 1), Ymd(2024, 1, 1), L"null"},
        {"null base", Rule(0, 1, -1), DateValue::Null(), L"null"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(c.rule.GetNextDate(c.base, nullptr)), c.next) << c.what;
}

// Code that steps from one answer to the next would stand still if an answer equalled its base, so
// each rule is followed over many steps, with month ends and leap days among the rules.
TEST(ReservationRule, EveryAnswerMovesForward)
{
    const ReservationRule rules[] = {
        Rule(0, 1, -1),         Rule(0, 31, 0),          Rule(0, 29, 0),          Rule(0, 28, 2),
        Rule(0, 31, 12),        Rule(1, 0, 3),           Rule(1, 5, 1),           Rule(1, 4, 6),
        Rule(2, 0, 0),          Rule(2, 6, 0),           Rule(3, 1, 20240131, 1), Rule(3, 7, 20231231, 0),
        Rule(3, 3, 20240229, 2), Rule(3, 48, 20240331, 1), Rule(0, 29, 2),
    };
    for (const ReservationRule& rule : rules) {
        // The first base carries a time of day, a quarter past midnight into the day; the
        // following ones are the dates the rule returned.
        DateValue base = Ymd(2023, 11, 30) + 0.25;
        for (int i = 0; i < 60; ++i) {
            DateValue next = rule.GetNextDate(base, nullptr);
            // A rule may run out of dates before sixty steps are done, as the 29 February rule
            // would need 240 years for them. Ending early is no failure here.
            if (!IsDateSet(next))
                break;
            ASSERT_TRUE(next > base) << rule.Describe() << " " << Text(base);
            base = next;
        }
    }
}

TEST(ReservationRule, PlanDateWithCalendar)
{
    const DateValue jan1 = Ymd(2024, 1, 1); // a Monday
    // An occurrence on a holiday is kept, left out, or moved to the working day before or after
    // it. The offset comes first: 10 January plus two days is 12 January, a holiday, so that month
    // is left out and 12 February is the answer. Moving forward has an end: with 10 to 16 January
    // free, the rule goes on to 10 February. With a century of holidays the search gives up with
    // null.
    struct Case {
        const char* what;
        ReservationRule rule;
        // Kept apart from the rule because the Rule helper has no parameters for them; the loop
        // sets them on a copy.
        int ofst, hm;
        std::vector<DayValue> rules;
        DateValue base;
        const wchar_t* next;
    } cases[] = {
        {"every day, holidays left out", Rule(0, 1, -1), 0, 3, {Holidays(Ymd(2024, 1, 2), Ymd(2024, 1, 4))}, jan1,
         L"2024/01/05"},
        {"every day, hm 1 also skips holidays", Rule(0, 1, -1), 0, 1, {Holidays(Ymd(2024, 1, 2), Ymd(2024, 1, 2))},
         jan1, L"2024/01/03"},
        {"every day, hm 0 creates anyway", Rule(0, 1, -1), 0, 0, {Holidays(Ymd(2024, 1, 2), Ymd(2024, 1, 2))},
         jan1, L"2024/01/02"},
        {"previous working day", Rule(0, 10, 0), 0, 1, {Holidays(Ymd(2024, 1, 10), Ymd(2024, 1, 10))}, jan1,
         L"2024/01/09"},
        {"next working day", Rule(0, 10, 0), 0, 2, {Holidays(Ymd(2024, 1, 10), Ymd(2024, 1, 11))}, jan1,
         L"2024/01/12"},
        {"next working day, a week of holidays", Rule(0, 10, 0), 0, 2,
         {Holidays(Ymd(2024, 1, 10), Ymd(2024, 1, 16))}, jan1, L"2024/02/10"},
        {"offset one day", Rule(0, 10, 0), 1, 0, {}, jan1, L"2024/01/11"},
        {"day before", Rule(0, 10, 0), -1, 0, {}, jan1, L"2024/01/09"},
        {"offset onto a holiday, left out", Rule(0, 10, 0), 2, 3, {Holidays(Ymd(2024, 1, 12), Ymd(2024, 1, 12))},
         jan1, L"2024/02/12"},
        {"holiday kept with hm 0", Rule(0, 10, 0), 0, 0, {Holidays(Ymd(2024, 1, 10), Ymd(2024, 1, 10))}, jan1,
         L"2024/01/10"},
        {"nothing but holidays", Rule(0, 1, -1), 0, 3, {Holidays(Ymd(2000, 1, 1), Ymd(2099, 1, 1))}, jan1, L"null"},
        {"impossible yearly date", Rule(0, 30, 2), 0, 3, {}, Ymd(2023, 1, 1), L"invalid"},
        {"February 29 waits for a leap year", Rule(0, 29, 2), 0, 0, {}, Ymd(2025, 1, 1), L"2028/02/29"},
    };
    for (const Case& c : cases) {
        // A new calendar for each case, so that no holidays carry over from the row before.
        CCalendar cal;
        cal.SetRules(&c.rules);
        ReservationRule rule = c.rule;
        rule.ofst = c.ofst;
        rule.hm = c.hm;
        EXPECT_EQ(Text(rule.GetNextDate(c.base, &cal)), c.next) << c.what;
    }
    // Without a calendar neither offset nor holidays apply.
    ReservationRule rule = Rule(0, 10, 0);
    // Both settings would change the answer if a calendar were given: the offset alone would make
    // it 11 January.
    rule.ofst = 1;
    rule.hm = 3;
    EXPECT_EQ(Text(rule.GetNextDate(jan1, nullptr)), L"2024/01/10");
}

TEST(ReservationRule, ElementRoundTrip)
{
    ReservationRule rule = Rule(3, 2, 20240115, 1);
    rule.id = GuidFromText(L"01234567-89ab-cdef-0123-456789abcdef");
    rule.name = L"月次報告";
    rule.next = Ymd(2024, 3, 15);
    rule.tn = L"報告書";
    rule.tp = -1;
    // This text has a backslash and a CR LF. In the element the backslash is doubled and the line
    // break becomes \n, and reading turns that back into CR LF, so the value survives unchanged.
    rule.tc = L"a\\b\r\nc";
    rule.tr = {true, 9, 30};
    rule.ofst = -1;
    rule.hm = 2;
    pugi::xml_document doc;
    pugi::xml_node task = doc.append_child("task");
    WriteReservationElement(task, rule);
    // The id is written in its short form of 22 characters. The attribute order is part of the
    // expectation, since the whole element is compared as one string.
    EXPECT_EQ(SerializeXml(doc), "<task><res id=\"Z0UjAauJ780BI0VniavN7w\" name=\"月次報告\" next=\"2024/03/15\" "
                                 "tn=\"報告書\" tp=\"-1\" tc=\"a\\\\b\\nc\" tr=\"9:30\" dm=\"3\" hm=\"2\" ofst=\"-1\" "
                                 "n=\"2\" w=\"20240115\" a=\"1\"/></task>");
    ReservationRule back;
    ASSERT_TRUE(ReadReservationElement(task.first_child(), back));
    EXPECT_EQ(back.id, rule.id);
    EXPECT_EQ(back.name, rule.name);
    EXPECT_TRUE(back.next == rule.next);
    EXPECT_EQ(back.tn, rule.tn);
    EXPECT_EQ(back.tc, rule.tc);
    EXPECT_EQ(FormatReminderTime(back.tr), L"9:30");
    // The numbers are compared as one list, so a failure prints all of them side by side.
    EXPECT_EQ(std::vector<int>({back.tp, back.dm, back.hm, back.ofst, back.n, back.w, back.a}),
              std::vector<int>({-1, 3, 2, -1, 2, 20240115, 1}));

    // Defaults write only the name.
    pugi::xml_document doc2;
    WriteReservationElement(doc2.append_child("task"), ReservationRule());
    EXPECT_EQ(SerializeXml(doc2), "<task><res name=\"\"/></task>");
}

TEST(ReservationRule, ElementReading)
{
    // The columns say whether reading succeeds and whether an id is made up for an element without
    // one. An element of another name counts as success but is left unread: its dm='x' does no
    // harm and the rule keeps a null id.
    struct Case {
        const char* xml;
        bool ok;
        bool newId;
    } cases[] = {
        {"<res name='a'/>", true, true},
        {"<res id='Z0UjAauJ780BI0VniavN7w' dm='1' n='2' w='3'/>", true, false},
        {"<res dm='x'/>", false, true},
        {"<res n=''/>", false, true},
        {"<res w='1.5'/>", false, true},
        {"<other dm='x'/>", true, false},
    };
    for (const Case& c : cases) {
        pugi::xml_document doc;
        ASSERT_TRUE(ParseXmlText(doc, c.xml, false));
        ReservationRule r;
        EXPECT_EQ(ReadReservationElement(doc.document_element(), r), c.ok) << c.xml;
        // After a success the id is set if the element had one or was given a new one. After a
        // failure it must be set as well, because the id is dealt with before the unreadable
        // number is met.
        EXPECT_EQ(!IsNullGuid(r.id), c.ok ? (c.newId || std::string(c.xml).find("id=") != std::string::npos)
                                           : true)
            << c.xml;
    }
    pugi::xml_document doc;
    ASSERT_TRUE(ParseXmlText(doc, "<res tr='930' next='2024/01/02'/>", false));
    ReservationRule r;
    ASSERT_TRUE(ReadReservationElement(doc.document_element(), r));
    // The attribute is read in the strict mode of ParseReminderTime: 930 without a colon is an
    // hour and is held to 48.
    EXPECT_EQ(FormatReminderTime(r.tr), L"48:00");
    EXPECT_TRUE(r.next == Ymd(2024, 1, 2));
}
