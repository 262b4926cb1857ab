// The day of the month in the recurring-task rule dialog, typed by the user:
// the field keeps what was typed, OK refuses a day outside 1 to 32 with the
// range message and stays open while the rule is of the date kind and uses
// its day, and the arrows still step within 1 to 31. Another kind, or every
// day, leaves the box as it is and OK goes through.
#include "dialogs/DlgReservation.h"

#include "foundation/app/UiServices.h"
#include "foundation/text/Unicode.h"
#include "tests/support/TestSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class ReservationDayRangeTest : public ::testing::Test {
protected:
    ReservationDayRangeTest() : ui_guard_(ui_) {}

    // A new rule of the kind "日付", every month, the day field typed into.
    void TypeDay(const char* text)
    {
        ReservationRule rule;
        rule.dm = 0;
        rule.w = 0;
        rule.n = 5;
        dialog_.SetRule(rule);
        dialog_.show();
        QSpinBox* day = dialog_.DayEdit();
        ASSERT_TRUE(day->isEnabled());
        day->setFocus();
        day->selectAll();
        QTest::keyClicks(day, QString::fromLatin1(text));
    }

    testsupport::FakeUiServices ui_;
    ScopedUiServices ui_guard_;
    CDlgReservation dialog_;
};

} // namespace

TEST_F(ReservationDayRangeTest, TypedDaysAreKeptAndCheckedAtOk)
{
    struct Case {
        const char* typed;
        bool accepted;
        int stored; // the rule's day after OK (when accepted)
    } cases[] = {
        {"99", false, 0}, {"0", false, 0}, {"33", false, 0}, {"100", false, 0},
        {"1", true, 1},   {"31", true, 31}, {"32", true, 31}, {"15", true, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ui_.boxes.clear();
        dialog_.setResult(-1);
        TypeDay(c.typed);
        EXPECT_EQ(dialog_.DayEdit()->text(), QString::fromLatin1(c.typed));
        dialog_.accept();
        if (c.accepted) {
            EXPECT_TRUE(ui_.boxes.empty());
            EXPECT_EQ(dialog_.result(), QDialog::Accepted);
            EXPECT_EQ(dialog_.Rule().n, c.stored);
        } else {
            ASSERT_EQ(ui_.boxes.size(), 1u);
            EXPECT_EQ(ui_.boxes[0].text, L"1 から 32 までの整数を入力してください。");
            EXPECT_NE(dialog_.result(), QDialog::Accepted);
            EXPECT_TRUE(dialog_.isVisible());
        }
    }
}

TEST_F(ReservationDayRangeTest, TheArrowsStepWithinTheMonth)
{
    TypeDay("31");
    QSpinBox* day = dialog_.DayEdit();
    day->stepUp();
    EXPECT_EQ(day->value(), 31);
    day->setValue(1);
    day->stepDown();
    EXPECT_EQ(day->value(), 1);
    day->stepUp();
    EXPECT_EQ(day->value(), 2);
}

TEST_F(ReservationDayRangeTest, AnotherKindOrEveryDayLeavesTheDaysBoxUnchecked)
{
    struct Case {
        const char* name;
        int kind;     // the kind button clicked after typing (0: stays "日付")
        int month;    // the month list's index chosen after typing
        int storedDm; // the rule's kind after OK
    } cases[] = {
        {"曜日", 1, 1, 1},
        {"月末", 2, 1, 2},
        {"間隔", 3, 1, 3},
        {"日付, 毎日", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui_.boxes.clear();
        dialog_.setResult(-1);
        TypeDay("99");
        QTest::mouseClick(dialog_.KindButton(c.kind), Qt::LeftButton);
        dialog_.MonthList()->setCurrentIndex(c.month);
        EXPECT_FALSE(dialog_.DayEdit()->isEnabled());
        QTest::mouseClick(dialog_.OkButton(), Qt::LeftButton);
        EXPECT_TRUE(ui_.boxes.empty()) << (ui_.boxes.empty() ? "" : Utf8FromWide(ui_.boxes[0].text));
        EXPECT_EQ(dialog_.result(), QDialog::Accepted);
        EXPECT_EQ(dialog_.Rule().dm, c.storedDm);
    }
}

// 29 February is kept as typed, and the dialog says under the day, while the
// form names it, that the task is made in leap years only; 30 or 31
// February are stored as 28, and the note says the task comes every year.
TEST_F(ReservationDayRangeTest, FebruaryDaysAreStoredAsTheNoteUnderTheDaySays)
{
    struct Case {
        const char* name;
        int month; // the month list's index
        const char* typed;
        const char* note; // empty: none shown
        int32_t storedMonth, storedDay;
    } cases[] = {
        {"2月29日", 3, "29", "2月29日のタスクは、うるう年にだけ作成されます。\n平年の2月には作成されません。", 2, 29},
        {"2月30日", 3, "30", "2月30日は、2月28日として保存されます。\nタスクは毎年2月28日に作成されます。", 2, 28},
        {"2月31日", 3, "31", "2月31日は、2月28日として保存されます。\nタスクは毎年2月28日に作成されます。", 2, 28},
        {"2月28日", 3, "28", "", 2, 28},
        {"3月29日", 4, "29", "", 3, 29},
        {"毎月29日", 1, "29", "", 0, 29},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui_.boxes.clear();
        dialog_.setResult(-1);
        TypeDay(c.typed);
        dialog_.MonthList()->setCurrentIndex(c.month);
        const QString note = QString::fromUtf8(c.note);
        EXPECT_EQ(dialog_.DayNote()->isVisible(), !note.isEmpty());
        if (!note.isEmpty()) {
            EXPECT_EQ(dialog_.DayNote()->text(), note);
        }
        QTest::mouseClick(dialog_.OkButton(), Qt::LeftButton);
        EXPECT_TRUE(ui_.boxes.empty());
        EXPECT_EQ(dialog_.result(), QDialog::Accepted);
        EXPECT_EQ(dialog_.Rule().w, c.storedMonth);
        EXPECT_EQ(dialog_.Rule().n, c.storedDay);
    }
    // Another kind takes the note away.
    TypeDay("29");
    dialog_.MonthList()->setCurrentIndex(3);
    ASSERT_TRUE(dialog_.DayNote()->isVisible());
    QTest::mouseClick(dialog_.KindButton(1), Qt::LeftButton);
    EXPECT_FALSE(dialog_.DayNote()->isVisible());
}
