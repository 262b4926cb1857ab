/*
 * Checks the order in which day-value rules are sorted and the comparison behind it. Small
 * builders make weekday rules and date rules, a table sorts them and compares the resulting names,
 * and a second test runs the comparison over all triples of a mixed list. The last test fixes the
 * state of a default rule.
 */
#include "dialogs/DayValueOrder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

DayValue Weekly(int week, const wchar_t* name)
{
    DayValue r;
    r.week = week;
    r.name = name;
    return r;
}

// The rule covers the single day begin. A negative week marks a date rule; the parameter lets a
// test use one other than the default -1.
DayValue Dated(DateValue begin, const wchar_t* name, int week = -1)
{
    DayValue r;
    r.week = week;
    r.begin = begin;
    r.end = begin;
    r.name = name;
    return r;
}

DateValue Day(int y, int m, int d) { return DateValue::FromDate(y, m, d); }

std::vector<std::wstring> Names(const std::vector<DayValue>& rules)
{
    std::vector<std::wstring> names;
    for (const DayValue& r : rules)
        names.push_back(r.name);
    return names;
}

} // namespace

TEST(DayValueOrder, SortsWeekdaysFirstThenDatesThenNames)
{
    struct Case {
        const char* name;
        std::vector<DayValue> rules;
        std::vector<std::wstring> want;
    };
    // Begins 0.2 s apart count as equal, so the name decides and "a" precedes "b" although it
    // starts later in the input. In the UTF-16 case U+1F600 starts with the unit D83D, which is
    // below FF21; comparing whole code points would put it last.
    const Case cases[] = {
        {"date, Saturday, Sunday",
         {Dated(Day(2024, 1, 1), L"元日"), Weekly(6, L"土"), Weekly(0, L"日")},
         {L"日", L"土", L"元日"}},
        {"same begin by name",
         {Dated(Day(2024, 5, 3), L"b"), Dated(Day(2024, 5, 3), L"a"), Dated(Day(2024, 5, 1), L"z")},
         {L"z", L"a", L"b"}},
        {"equal rules keep their order",
         {Weekly(1, L"x"), Dated(Day(2024, 5, 3), L"same"), Weekly(1, L"x"), Dated(Day(2024, 5, 3), L"same")},
         {L"x", L"x", L"same", L"same"}},
        {"a weekday of -5 sorts with the dates",
         {Dated(Day(2024, 5, 3), L"later", -5), Weekly(3, L"水"), Dated(Day(2024, 5, 1), L"earlier")},
         {L"水", L"earlier", L"later"}},
        {"within half a second is the same second",
         {Dated(DateValue(Day(2024, 5, 3).Value() + 0.2 / 86400), L"b"), Dated(Day(2024, 5, 3), L"a")},
         {L"a", L"b"}},
        // Valid begins first, then null and invalid ones by name among
        // themselves.
        {"mixed valid, empty and invalid begins",
         {Dated(DateValue::Invalid(), L"i2"), Dated(DateValue::Null(), L"n1"), Dated(Day(2024, 5, 3), L"v2"),
          Dated(DateValue::Invalid(), L"i1"), Dated(Day(2024, 1, 3), L"v1"), Dated(DateValue::Null(), L"a0")},
         {L"v1", L"v2", L"a0", L"i1", L"i2", L"n1"}},
        {"names by UTF-16 units",
         {Dated(Day(2024, 5, 3), L"\U0001F600"), Dated(Day(2024, 5, 3), L"\uFF21"), Dated(Day(2024, 5, 3), L"ab"),
          Dated(Day(2024, 5, 3), L"a")},
         {L"a", L"ab", L"\U0001F600", L"\uFF21"}},
    };
    for (const Case& c : cases) {
        // The sort works in place and the cases are const, so each case sorts a copy.
        std::vector<DayValue> rules = c.rules;
        SortDayValues(rules);
        EXPECT_EQ(Names(rules), c.want) << c.name;
    }
}

TEST(DayValueOrder, IsAStrictWeakOrdering)
{
    // Rules that differ but tie belong in this list, such as the two of 2024-05-03 named "a" with
    // weeks -1 and -7. Without them the equivalence check below would meet only rules tied with
    // themselves.
    const std::vector<DayValue> rules = {
        Weekly(0, L"a"),
        Weekly(0, L"b"),
        Weekly(6, L"a"),
        Dated(Day(2024, 5, 3), L"a"),
        Dated(Day(2024, 5, 3), L"b"),
        Dated(Day(2023, 5, 3), L"z"),
        Dated(DateValue::Null(), L"a"),
        Dated(DateValue::Null(), L"c"),
        Dated(DateValue::Invalid(), L"b"),
        Dated(DateValue::Invalid(), L"a"),
        Dated(DateValue(5.0, DateValue::invalid), L"a"),
        Dated(Day(2024, 5, 3), L"a", -7),
    };
    for (const DayValue& a : rules) {
        EXPECT_FALSE(DayValueLess(a, a)) << "irreflexive";
        for (const DayValue& b : rules) {
            if (DayValueLess(a, b)) {
                EXPECT_FALSE(DayValueLess(b, a)) << "asymmetric";
            }
            for (const DayValue& c : rules) {
                if (DayValueLess(a, b) && DayValueLess(b, c)) {
                    EXPECT_TRUE(DayValueLess(a, c)) << "transitive";
                }
                // Incomparability is transitive too.
                const bool ab = !DayValueLess(a, b) && !DayValueLess(b, a);
                // Two rules tie when neither is less. Ties must carry over from a-b and b-c to
                // a-c, or a standard sort given this comparison has undefined behaviour.
                const bool bc = !DayValueLess(b, c) && !DayValueLess(c, b);
                if (ab && bc) {
                    EXPECT_TRUE(!DayValueLess(a, c) && !DayValueLess(c, a)) << "equivalence";
                }
            }
        }
    }
}

TEST(DayValueOrder, ARuleMadeWithoutValuesIsAnEmptyDateRule)
{
    // Builders that set only some fields rely on these defaults: a rule with no week set is a date
    // rule.
    const DayValue rule;
    EXPECT_TRUE(rule.name.empty());
    EXPECT_EQ(rule.value, 0.0);
    EXPECT_EQ(rule.week, -1);
    EXPECT_TRUE(rule.begin.IsNull());
    EXPECT_TRUE(rule.end.IsNull());
}
