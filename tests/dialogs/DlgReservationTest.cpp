/*
 * Checks the dialog that edits the rule of a recurring task. Controls are set as a user would set
 * them, OK turns them into a ReservationRule, and the test compares its raw numbers as well as the
 * sentence Describe() makes from them. The other direction is covered by loading a rule and
 * reading the controls. A fixed clock and time zone keep "today" at 10 May 2024.
 */
#include "dialogs/DlgReservation.h"

#include "foundation/base/Clock.h"
#include "foundation/base/Guid.h"
#include "model/RuleDates.h"
#include "tests/dialogs/HelpTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

class DlgReservationTest : public ::testing::Test {
protected:
    DlgReservationTest() : tz_("UTC0"), clock_(1715331600000), scoped_(clock_) {}

    // Declared in this order so that the time zone is set first and the clock exists before the
    // scope that installs it. With UTC as local time, the date does not depend on the machine.
    testsupport::ScopedTimeZone tz_;
    ManualClock clock_; // 2024-05-10 09:00 UTC
    ScopedClock scoped_;
};

// What the user does in the dialog for one kind, and the rule the model
// expects from it.
struct KindCase {
    const char* label;
    // A plain function pointer is enough because the lambdas below capture nothing and get the
    // dialog as their argument.
    void (*enter)(CDlgReservation&);
    ReservationRule expected; // id and name are not compared
    const wchar_t* description;
};

// The meaning of the numbers depends on dm. For 0, n is the day and w the month; for 1, n is the
// week and w the weekday; for 2, n counts days before the month's end; for 3, n is the interval, w
// the start date and a the unit. ofst and hm hold the day offset and the holiday handling.
ReservationRule Rule(int32_t dm, int32_t n, int32_t w, int32_t a, int32_t ofst, int32_t hm)
{
    ReservationRule rule;
    rule.dm = dm;
    rule.n = n;
    rule.w = w;
    rule.a = a;
    rule.ofst = ofst;
    rule.hm = hm;
    return rule;
}

} // namespace

TEST_F(DlgReservationTest, EveryKindIsStoredAsTheModelDescribesIt)
{
    const KindCase cases[] = {
        {"yearly date",
         [](CDlgReservation& d) {
             d.KindButton(0)->click();
             // The list starts with "every day" and "every month", so the stored month is the
             // index minus 1: 4 gives 3 for March, 1 gives 0 and 0 gives -1.
             d.MonthList()->setCurrentIndex(4); // "3月"
             d.DayEdit()->setValue(15);
         },
         Rule(0, 15, 3, 0, 0, 0), L"毎年 3月15日"},
        {"monthly date, the day before, previous working day",
         [](CDlgReservation& d) {
             d.KindButton(0)->click();
             d.MonthList()->setCurrentIndex(1);
             d.DayEdit()->setValue(25);
             // The offset is also the index minus 1: 0 is the day before, 1 the day itself and 2
             // the day after. The holiday index is stored as it is.
             d.OffsetList()->setCurrentIndex(0);
             d.HolidayList()->setCurrentIndex(1);
         },
         Rule(0, 25, 0, 0, -1, 1), L"毎月 25日 の前日、休日の場合は前平日"},
        {"every day",
         [](CDlgReservation& d) {
             d.KindButton(0)->click();
             // The day is not entered in this case, so n keeps its starting value of 1.
             d.MonthList()->setCurrentIndex(0);
         },
         Rule(0, 1, -1, 0, 0, 0), L"毎日"},
        {"second Tuesday, the day after",
         [](CDlgReservation& d) {
             d.KindButton(1)->click();
             d.WeekList()->setCurrentIndex(2);
             // The weekday list starts with Sunday at index 0 but is stored from 1, so Tuesday
             // goes from 2 to 3 and Friday below from 5 to 6.
             d.WeekdayList()->setCurrentIndex(2);
             d.OffsetList()->setCurrentIndex(2);
         },
         Rule(1, 2, 3, 0, 1, 0), L"毎月 第2火曜日 の翌日"},
        {"every Friday, holidays left out",
         [](CDlgReservation& d) {
             d.KindButton(1)->click();
             // Index 0 stands for every week and is stored as n = 0. The other indexes are the
             // number of the week in the month.
             d.WeekList()->setCurrentIndex(0);
             d.WeekdayList()->setCurrentIndex(5);
             d.HolidayList()->setCurrentIndex(3);
         },
         Rule(1, 0, 6, 0, 0, 3), L"毎週 金曜日、休日を除く"},
        {"three days before the month's end, next working day",
         [](CDlgReservation& d) {
             d.KindButton(2)->click();
             d.MonthEndList()->setCurrentIndex(3);
             d.HolidayList()->setCurrentIndex(2);
         },
         Rule(2, 3, 0, 0, 0, 2), L"毎月 末日3日前、休日の場合は翌平日"},
        {"every second month from a date",
         [](CDlgReservation& d) {
             d.KindButton(3)->click();
             // The start date is packed as year * 10000 + month * 100 + day: 20240000 + 500 + 31 =
             // 20240531.
             d.StartDate()->setDate(QDate(2024, 5, 31));
             d.IntervalEdit()->setValue(2);
             d.UnitList()->setCurrentIndex(1);
         },
         Rule(3, 2, 20240531, 1, 0, 0), L"2024年5月31日から2ヵ月間隔"},
        {"every 60 years is capped at 10",
         [](CDlgReservation& d) {
             d.KindButton(3)->click();
             d.StartDate()->setDate(QDate(2020, 1, 1));
             // 60 is entered before the unit becomes years, so the limit of 10 has to reach a
             // number that is already there.
             d.IntervalEdit()->setValue(60);
             d.UnitList()->setCurrentIndex(2);
         },
         Rule(3, 10, 20200101, 2, 0, 0), L"2020年1月1日から10年間隔"},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.label);
        // A new dialog for each case, so no control keeps a value from the case before.
        CDlgReservation dialog;
        ReservationRule start;
        start.name = L"新しい定期タスク";
        dialog.SetRule(start);
        c.enter(dialog);
        dialog.OkButton()->click();
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
        const ReservationRule& rule = dialog.Rule();
        EXPECT_EQ(rule.dm, c.expected.dm);
        EXPECT_EQ(rule.n, c.expected.n);
        EXPECT_EQ(rule.w, c.expected.w);
        EXPECT_EQ(rule.a, c.expected.a);
        EXPECT_EQ(rule.ofst, c.expected.ofst);
        EXPECT_EQ(rule.hm, c.expected.hm);
        EXPECT_EQ(rule.name, L"新しい定期タスク");
        EXPECT_EQ(rule.Describe(), c.description);
        // The generator finds the rule's next date.
        EXPECT_TRUE(IsDateSet(rule.GetNextDate(DateValue::FromDate(2024, 5, 10), nullptr)));
    }
}

TEST_F(DlgReservationTest, TheNewTasksValuesAndTheReminderAreStored)
{
    CDlgReservation dialog;
    // No rule is loaded here, so the dialog starts from its defaults. The kind controls stay
    // untouched, which gives the 1st of each month in the description below.
    dialog.NameEdit()->setText(QStringLiteral("週報"));
    dialog.TaskNameEdit()->setText(QStringLiteral("週報 提出"));
    dialog.PriorityList()->setCurrentIndex(1);
    dialog.CommentEdit()->setPlainText(QStringLiteral("様式は共有フォルダ"));
    dialog.ReminderEdit()->setText(QStringLiteral("9:30"));
    dialog.OkButton()->click();
    const ReservationRule& rule = dialog.Rule();
    EXPECT_EQ(rule.name, L"週報");
    EXPECT_EQ(rule.tn, L"週報 提出");
    EXPECT_EQ(rule.tp, 1);
    EXPECT_EQ(rule.tc, L"様式は共有フォルダ");
    EXPECT_EQ(rule.Describe(), L"毎月 1日、 通知 9:30");
    // A rule that came without an id must have one after OK.
    EXPECT_FALSE(IsNullGuid(rule.id));
}

TEST_F(DlgReservationTest, AnExistingRuleReopensAsItWasAndKeepsItsId)
{
    // The fourth Monday, one day later, moved to the next working day if that is a holiday.
    // Weekday 2 therefore has to show as index 1 in the list.
    ReservationRule rule = Rule(1, 4, 2, 0, 1, 2);
    rule.id = NewRandomGuid();
    rule.name = L"定例";
    // A priority of -1 is shown as the last of the indexes tested, 3, so list index and stored
    // value are not the same for it.
    rule.tp = -1;
    rule.tr = ReminderTime{true, 13, 0};
    // A date found earlier is set on purpose: OK must clear it even when nothing was edited, so
    // that the next date is worked out anew from the rule.
    rule.next = DateValue::FromDate(2024, 6, 24);
    CDlgReservation dialog;
    dialog.SetRule(rule);
    EXPECT_TRUE(dialog.KindButton(1)->isChecked());
    EXPECT_EQ(dialog.WeekList()->currentIndex(), 4);
    EXPECT_EQ(dialog.WeekdayList()->currentIndex(), 1);
    EXPECT_EQ(dialog.PriorityList()->currentIndex(), 3);
    EXPECT_EQ(dialog.ReminderEdit()->text(), QStringLiteral("13:00"));
    EXPECT_EQ(dialog.StartDate()->date(), QDate(2024, 5, 10)); // today for other kinds
    dialog.OkButton()->click();
    EXPECT_EQ(dialog.Rule().id, rule.id);
    EXPECT_TRUE(dialog.Rule().next.IsNull());
    EXPECT_EQ(dialog.Rule().Describe(), rule.Describe());
}

TEST_F(DlgReservationTest, EnablingFollowsTheKindButtonsAndTheMonthList)
{
    CDlgReservation dialog;
    dialog.KindButton(1)->click();
    EXPECT_FALSE(dialog.MonthList()->isEnabled());
    EXPECT_TRUE(dialog.WeekList()->isEnabled());
    EXPECT_FALSE(dialog.StartDate()->isEnabled());
    // isHidden() is used because this dialog is never shown, and isVisible() would be false for
    // every control.
    EXPECT_FALSE(dialog.DayEdit()->isHidden());
    dialog.KindButton(0)->click();
    // "Every day" is picked while the month list is enabled. Changing the kind afterwards disables
    // the list but keeps its choice.
    dialog.MonthList()->setCurrentIndex(0);
    dialog.KindButton(3)->click();
    // "毎日" hides the day whatever the kind.
    EXPECT_TRUE(dialog.DayEdit()->isHidden());
    EXPECT_TRUE(dialog.StartDate()->isEnabled());
    EXPECT_TRUE(dialog.IntervalEdit()->isEnabled());
    EXPECT_FALSE(dialog.WeekList()->isEnabled());
    EXPECT_FALSE(dialog.MonthEndList()->isEnabled());
}

TEST_F(DlgReservationTest, CancelLeavesTheRule)
{
    ReservationRule rule = Rule(2, 1, 0, 0, 0, 0);
    rule.name = L"月末";
    rule.id = NewRandomGuid();
    CDlgReservation dialog;
    dialog.SetRule(rule);
    dialog.KindButton(0)->click();
    dialog.NameEdit()->setText(QStringLiteral("変更"));
    dialog.reject();
    // Both the kind and the name were changed in the controls, so this shows that they reach the
    // rule only through OK.
    EXPECT_EQ(dialog.Rule().dm, 2);
    EXPECT_EQ(dialog.Rule().name, L"月末");
}

TEST_F(DlgReservationTest, HelpOpensTheReservationPageOfTheHelpFolder)
{
    testsupport::RecordingHelpFolder host({"howto_reservation.htm"});
    // A reference and not a copy, so the page opened by the later click shows up in it.
    std::vector<QUrl>& opened = host.opened;
    CDlgReservation dialog;
    dialog.HelpButton()->click();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].toLocalFile().endsWith(QStringLiteral("/howto_reservation.htm")));
}
