/*
 * Exercises the options page for printing, whose settings lie in one section of the live store.
 * Stored values are read when the page is built, the font lists are filled by a later Idle call,
 * and Close writes the page back. Typed numbers and dates pass through CheckTyped, which reports
 * the first problem with its message and field; a save without that check falls back to the last
 * good numbers. The clock and time zone are fixed, because the default dates depend on the current
 * day.
 */
#include "dialogs/OptionPagePrint.h"

#include "dialogs/NumberSpinEdit.h"
#include "dialogs/OptionFonts.h"
#include "foundation/base/Clock.h"
#include "tests/dialogs/OptionsTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

using optionstest::OptionPageTest;

// The Defaults button resets this section and leaves the others alone.
constexpr wchar_t kSection[] = L"Print.Current";

// Fixes the present at 10 June 2024 in UTC and fills the font list before a test body runs, so
// that default dates and face names can be compared with set values.
class OptionPagePrintTest : public OptionPageTest {
protected:
    OptionPagePrintTest() : clock_(1717977600000) // 2024-06-10 00:00 UTC
    {
        FillOptionFontList();
    }
    std::wstring P(const wchar_t* key) const { return Get(kSection, key); }

    // The clock stands exactly at midnight UTC, so a zone to the west would still read the day
    // before.
    testsupport::ScopedTimeZone zone_{"UTC"};
    ManualClock clock_;
    // Declared after the clock it refers to, so it is destroyed first and the clock outlives it.
    ScopedClock clock_guard_{clock_};
};

TEST_F(OptionPagePrintTest, MissingKeysReadTheTableDefaultsWithoutMessages)
{
    COptionPagePrint page(host_);
    EXPECT_TRUE(ui_.boxes.empty());
    EXPECT_EQ(page.Number(COptionPagePrint::kDays)->Text(), QStringLiteral("62"));
    EXPECT_EQ(page.Number(COptionPagePrint::kRows)->Text(), QStringLiteral("40"));
    EXPECT_EQ(page.Number(COptionPagePrint::kNameWidth)->Text(), QStringLiteral("300"));
    EXPECT_EQ(page.Number(COptionPagePrint::kOtherWidth)->Text(), QStringLiteral("60"));
    // The default is the first day of the clock's month: 10 June gives 1 June. The end date gets
    // the same day, as the saved values below show.
    EXPECT_EQ(page.BeginDate()->date(), QDate(2024, 6, 1));
    EXPECT_TRUE(page.ShortTerm()->isChecked());
    EXPECT_TRUE(page.AutoRange()->isChecked());
    EXPECT_FALSE(page.BeginDate()->isEnabled());
    page.Close();
    EXPECT_EQ(P(L"AutoRange"), L"true");
    EXPECT_EQ(P(L"Column"), L"62");
    EXPECT_EQ(P(L"Pagebreak"), L"2");
    EXPECT_EQ(P(L"Row"), L"40");
    EXPECT_EQ(P(L"ColumnWidth1"), L"300");
    EXPECT_EQ(P(L"BeginDate"), L"2024/06/01");
    EXPECT_EQ(P(L"EndDate"), L"2024/06/01");
    EXPECT_EQ(P(L"LongTerm"), L"false");
    EXPECT_EQ(P(L"Font"), L"ＭＳ ゴシック");
    EXPECT_EQ(P(L"FontSize"), L"10");
    EXPECT_EQ(P(L"FontSize2"), L"8");
}

// A number outside the range is moved to the nearer limit with a message that names the range: 5
// becomes 7 and 2000 becomes 1068. Text that is no number, the empty text included, returns the
// previous value with another message. 99999999999 does not fit into 32 bits but still counts as a
// number too large, so it gives the upper limit 512.
TEST_F(OptionPagePrintTest, NumberChecks)
{
    struct Case {
        const char* text;
        int32_t lo, hi, previous;
        int32_t expected;
        const wchar_t* message;
    } cases[] = {
        {"20", 16, 512, 240, 20, L""},
        {"400", 7, 1068, 7, 400, L""},
        {"5", 7, 1068, 30, 7, L"7 から 1068 までの整数を入力してください。"},
        {"2000", 7, 1068, 30, 1068, L"7 から 1068 までの整数を入力してください。"},
        {"abc", 10, 200, 55, 55, L"整数を入力してください。"},
        {"", 10, 200, 55, 55, L"整数を入力してください。"},
        {"99999999999", 16, 512, 60, 512, L"16 から 512 までの整数を入力してください。"},
    };
    for (const Case& c : cases) {
        std::wstring message;
        EXPECT_EQ(COptionPagePrint::CheckNumber(QString::fromUtf8(c.text), c.lo, c.hi, c.previous, message), c.expected)
            << c.text;
        EXPECT_EQ(message, c.message) << c.text;
    }
}

// What the user typed is checked before it is taken: the first field, in
// the order of the check, that is no number in its range is named with its
// message and its edit, and nothing changes.
TEST_F(OptionPagePrintTest, TypedNumbersAreCheckedInOrderBeforeTheyAreTaken)
{
    // In the third case both fields are wrong, and the days are named because they are checked
    // before the rows.
    struct Case {
        const char* name;
        const char* days;
        const char* rows;
        const wchar_t* message; // empty: taken
        int field;              // the field named
    } cases[] = {
        {"both good", "400", "40", L"", -1},
        {"days below", "5", "40", L"7 から 1068 までの整数を入力してください。", COptionPagePrint::kDays},
        {"days no number", "x", "500", L"整数を入力してください。", COptionPagePrint::kDays},
        {"rows above", "62", "500", L"10 から 200 までの整数を入力してください。", COptionPagePrint::kRows},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        COptionPagePrint page(host_);
        page.Number(COptionPagePrint::kDays)->Edit()->setText(QString::fromUtf8(c.days));
        page.Number(COptionPagePrint::kRows)->Edit()->setText(QString::fromUtf8(c.rows));
        std::wstring message;
        QWidget* field = nullptr;
        // The result is true when the input can be taken, which the table marks with a field of
        // -1.
        EXPECT_EQ(page.CheckTyped(message, field), c.field < 0);
        EXPECT_EQ(message, c.message);
        if (c.field >= 0) {
            EXPECT_EQ(field, page.Number(static_cast<COptionPagePrint::Field>(c.field))->Edit());
        }
        // The check does not put the limit into the edit: a typed 5 remains 5 for the user to
        // correct, although CheckNumber would return 7 for it.
        EXPECT_EQ(page.Number(COptionPagePrint::kDays)->Text(), QString::fromUtf8(c.days)) << "the text stays";
        EXPECT_TRUE(ui_.boxes.empty());
    }
}

// A page saved without the check (its rebuild after an import) stores no
// number the user did not type: a text that does not pass keeps the field's
// last good value, and nothing is said.
TEST_F(OptionPagePrintTest, ASaveWithoutTheCheckKeepsTheLastGoodValues)
{
    COptionPagePrint page(host_);
    page.Number(COptionPagePrint::kDays)->Edit()->setText(QStringLiteral("x"));
    // 500 is above the limit of 200 rows, yet the save stores the earlier 40 and not 200. Limiting
    // a number without telling the user would store one that was never typed.
    page.Number(COptionPagePrint::kRows)->Edit()->setText(QStringLiteral("500"));
    // 20 and 100 lie within their ranges, so they are stored although the days and rows beside
    // them are rejected.
    page.Number(COptionPagePrint::kNameWidth)->Edit()->setText(QStringLiteral("20"));
    page.Number(COptionPagePrint::kOtherWidth)->Edit()->setText(QStringLiteral("100"));
    page.LongTerm()->setChecked(true);
    page.Close();
    EXPECT_TRUE(ui_.boxes.empty());
    EXPECT_EQ(P(L"Column"), L"62");
    EXPECT_EQ(P(L"Row"), L"40");
    EXPECT_EQ(P(L"ColumnWidth1"), L"20");
    EXPECT_EQ(P(L"ColumnWidth2"), L"100");
    EXPECT_EQ(P(L"LongTerm"), L"true");
}

// Values that are stored but out of range are limited with one message box each: 0 days become 7
// and a width of 600 becomes 512. Missing keys take their defaults without a message, so two boxes
// are expected here and no more.
TEST_F(OptionPagePrintTest, StoredNumbersOutsideTheirRangesAreReportedAtOpening)
{
    host_.live.SetString(kSection, L"Column", L"0");
    host_.live.SetString(kSection, L"ColumnWidth2", L"600");
    COptionPagePrint page(host_);
    ASSERT_EQ(ui_.boxes.size(), 2u);
    EXPECT_EQ(page.Number(COptionPagePrint::kDays)->Text(), QStringLiteral("7"));
    EXPECT_EQ(page.Number(COptionPagePrint::kOtherWidth)->Text(), QStringLiteral("512"));
}

// Close puts the dates in order and lets the end lie at most 1095 days after the beginning. From 1
// January 2025 that is 1 January 2028, so an end in 2030 is cut to that day, while 31 December
// 2027, 1094 days on, is kept.
TEST_F(OptionPagePrintTest, DateRangeIsOrderedAndLimited)
{
    struct Case {
        QDate begin, end;
        const wchar_t* savedBegin;
        const wchar_t* savedEnd;
    } cases[] = {
        {QDate(2025, 3, 31), QDate(2025, 3, 1), L"2025/03/01", L"2025/03/31"},
        {QDate(2025, 1, 1), QDate(2030, 1, 1), L"2025/01/01", L"2028/01/01"},
        {QDate(2025, 1, 1), QDate(2027, 12, 31), L"2025/01/01", L"2027/12/31"},
    };
    for (const Case& c : cases) {
        COptionPagePrint page(host_);
        // The store starts without AutoRange, so the automatic range is on and the date edits are
        // disabled. Setting the dates from code works regardless, and Close orders and limits them
        // in this state too.
        page.BeginDate()->setDate(c.begin);
        page.EndDate()->setDate(c.end);
        page.Close();
        EXPECT_EQ(P(L"BeginDate"), c.savedBegin);
        EXPECT_EQ(P(L"EndDate"), c.savedEnd);
    }
}

// Fixed dates that would be stored otherwise than shown are put right in
// their fields before anything is stored, and the check says what it did;
// the next check takes them. Dates in order within the range pass as they
// are.
TEST_F(OptionPagePrintTest, DatesAreShownAsTheyWillBeStoredBeforeTheyAreTaken)
{
    // The dates are checked here as a fixed range; with the key missing the automatic range would
    // be on.
    host_.live.SetString(kSection, L"AutoRange", L"false");
    struct Case {
        const char* name;
        QDate begin, end;
        const wchar_t* message; // empty: taken as they are
        QDate shownBegin, shownEnd;
    } cases[] = {
        {"reversed", QDate(2025, 3, 31), QDate(2025, 3, 1),
         L"印刷範囲の開始日が終了日より後のため、開始日と終了日を入れ替えました。", QDate(2025, 3, 1), QDate(2025, 3, 31)},
        {"too long", QDate(2025, 1, 1), QDate(2030, 1, 1), L"印刷範囲は 1095 日までです。終了日を2028年1月1日にしました。",
         QDate(2025, 1, 1), QDate(2028, 1, 1)},
        {"reversed and too long", QDate(2030, 1, 1), QDate(2025, 1, 1),
         L"印刷範囲の開始日が終了日より後のため、開始日と終了日を入れ替えました。\n"
         L"印刷範囲は 1095 日までです。終了日を2028年1月1日にしました。",
         QDate(2025, 1, 1), QDate(2028, 1, 1)},
        {"1095 days", QDate(2025, 1, 1), QDate(2027, 12, 31), L"", QDate(2025, 1, 1), QDate(2027, 12, 31)},
        {"one day", QDate(2025, 5, 5), QDate(2025, 5, 5), L"", QDate(2025, 5, 5), QDate(2025, 5, 5)},
    };
    // The swap comes before the limit. For 2030 to 2025 the dates are first exchanged and then the
    // end is cut to 1 January 2028, which gives two messages in that order. The other way round,
    // the limit would be measured from the wrong date.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        COptionPagePrint page(host_);
        page.BeginDate()->setDate(c.begin);
        page.EndDate()->setDate(c.end);
        std::wstring message;
        QWidget* field = nullptr;
        const bool taken = *c.message == L'\0';
        EXPECT_EQ(page.CheckTyped(message, field), taken);
        EXPECT_EQ(message, c.message);
        // The end date is the field named for a swap as well as for a range that is too long.
        EXPECT_EQ(field, taken ? nullptr : page.EndDate());
        EXPECT_EQ(page.BeginDate()->date(), c.shownBegin);
        EXPECT_EQ(page.EndDate()->date(), c.shownEnd);
        // The second check starts with an empty message on the corrected dates. It has to accept
        // an end exactly 1095 days after the beginning, or a range that was cut could never be
        // taken.
        message.clear();
        EXPECT_TRUE(page.CheckTyped(message, field)) << "the dates shown are taken";
        EXPECT_TRUE(ui_.boxes.empty());
        page.Close();
        EXPECT_EQ(P(L"BeginDate"), c.shownBegin.toString(QStringLiteral("yyyy/MM/dd")).toStdWString());
        EXPECT_EQ(P(L"EndDate"), c.shownEnd.toString(QStringLiteral("yyyy/MM/dd")).toStdWString());
    }
}

// Switching to the automatic range locks the date edits but does not clear them, so the fixed
// dates are still stored and are there when the range is switched back.
TEST_F(OptionPagePrintTest, AutomaticRangeDisablesTheDatesButKeepsThem)
{
    host_.live.SetString(kSection, L"AutoRange", L"false");
    host_.live.SetString(kSection, L"BeginDate", L"2024/02/03");
    host_.live.SetString(kSection, L"EndDate", L"2024/04/05");
    COptionPagePrint page(host_);
    EXPECT_TRUE(page.BeginDate()->isEnabled());
    Click(page.AutoRange());
    EXPECT_FALSE(page.BeginDate()->isEnabled());
    EXPECT_FALSE(page.EndDate()->isEnabled());
    page.Close();
    EXPECT_EQ(P(L"AutoRange"), L"true");
    EXPECT_EQ(P(L"BeginDate"), L"2024/02/03");
    EXPECT_EQ(P(L"EndDate"), L"2024/04/05");
}

TEST_F(OptionPagePrintTest, FontListsAreFilledByTheFirstIdlePass)
{
    ASSERT_FALSE(GetOptionFontList().empty());
    host_.live.SetString(kSection, L"FontSize", L"12");
    host_.live.SetString(kSection, L"FontSize2", L"8");
    host_.live.SetString(kSection, L"Font", L"ＭＳ ゴシック");
    COptionPagePrint page(host_);
    // The list is still empty after construction. The first Idle call fills it and returns true,
    // and the second returns false because nothing is left to do.
    EXPECT_EQ(page.Font()->count(), 0);
    EXPECT_TRUE(page.Idle());
    EXPECT_FALSE(page.Idle());
    // A face the font list lacks, and no face at all, show the face the
    // printout uses in front of the installed ones.
    const int installed = static_cast<int>(GetOptionFontList().size());
    EXPECT_EQ(page.Font()->count(), installed + 1);
    EXPECT_EQ(page.Font()->currentIndex(), 0);
    EXPECT_EQ(page.Font()->currentText(), QStringLiteral("ＭＳ ゴシック"));
    EXPECT_EQ(page.DateFont()->currentText(), QString::fromStdWString(DefaultPrintFace()));
    EXPECT_EQ(page.FontSize()->count(), 21);
    EXPECT_EQ(page.FontSize()->currentText(), QStringLiteral("12"));
    EXPECT_EQ(page.DateFontSize()->currentText(), QStringLiteral("8"));
    // Entry 0 is the default face put in front, so index 1 is the first installed face, the front
    // of the font list.
    page.DateFont()->setCurrentIndex(1);
    page.Close();
    EXPECT_EQ(P(L"Font"), L"ＭＳ ゴシック");
    EXPECT_EQ(P(L"Font2"), GetOptionFontList().front());
    EXPECT_EQ(P(L"FontSize"), L"12");
}

TEST_F(OptionPagePrintTest, AnEmptyFaceShowsTheDefaultAndIsKeptUntilChanged)
{
    host_.live.SetString(kSection, L"Font", L"");
    host_.live.SetString(kSection, L"FontSize", L"");
    host_.live.SetString(kSection, L"FontSize2", L"");
    COptionPagePrint page(host_);
    // The faces and sizes can be checked only after this call, since the lists are empty until the
    // first idle pass.
    page.Idle();
    EXPECT_EQ(page.Font()->currentText(), QString::fromStdWString(DefaultPrintFace()));
    // This save is made before the list is changed, so it shows that a default face on display is
    // not written in place of the empty setting.
    CProfile untouched;
    page.SaveToProfile(untouched);
    EXPECT_EQ(untouched.GetString(kSection, L"Font", L"<none>"), L"");
    // Empty sizes: the printout's 10 and 8 points are shown, and kept unset.
    EXPECT_EQ(page.FontSize()->currentText(), QStringLiteral("10"));
    EXPECT_EQ(page.DateFontSize()->currentText(), QStringLiteral("8"));
    EXPECT_EQ(page.FontSize()->count(), 21) << "both sizes are listed";
    EXPECT_EQ(untouched.GetString(kSection, L"FontSize", L"<none>"), L"");
    EXPECT_EQ(untouched.GetString(kSection, L"FontSize2", L"<none>"), L"");
    // Index 1 is the first installed face behind the default in front; choosing it makes Close
    // store a name instead of the empty text.
    page.Font()->setCurrentIndex(1);
    page.Close();
    EXPECT_EQ(P(L"Font"), GetOptionFontList().front());
}

// The reset values come from config.ini in the distribution folder where it has them, and
// otherwise from the settings table: Row becomes 55, and Column goes from 100 to the table's 62.
TEST_F(OptionPagePrintTest, DefaultsResetOnlyThePrintSection)
{
    testsupport::TempDir dist;
    CProfile config;
    config.SetString(kSection, L"Row", L"55");
    // The file also holds a Chart value that differs from the live 3, so a reset that copied more
    // than the print section would show up as 9.
    config.SetString(L"Chart", L"Collapse", L"9");
    ASSERT_TRUE(config.Save(dist.wfile("config.ini")));
    host_.distribution_folder = dist.Wide();

    host_.live.SetString(kSection, L"Column", L"100");
    host_.live.SetString(kSection, L"Extra", L"x");
    host_.live.SetString(L"Chart", L"Collapse", L"3");
    // Reset after the setup, so that the writes above do not count as the modification expected
    // from the button.
    host_.live.SetModified(false);
    COptionPagePrint page(host_);
    // The font lists are filled before the reset, so the button has to refresh lists that already
    // have a face in front; the count below shows that no second one is added.
    page.Idle();
    page.Defaults()->click();
    // The live store is changed by the click itself, before Close. A key unknown to the defaults,
    // Extra, is removed with the rest of the old section.
    EXPECT_TRUE(host_.live.IsModified());
    EXPECT_EQ(P(L"Extra"), L"<none>");
    EXPECT_EQ(P(L"Row"), L"55");
    EXPECT_EQ(P(L"Column"), L"62");
    EXPECT_EQ(P(L"AutoRange"), L"true");
    EXPECT_EQ(Get(L"Chart", L"Collapse"), L"3");
    EXPECT_EQ(page.Number(COptionPagePrint::kDays)->Text(), QStringLiteral("62"));
    EXPECT_EQ(page.Number(COptionPagePrint::kRows)->Text(), QStringLiteral("55"));
    EXPECT_TRUE(page.AutoRange()->isChecked());
    EXPECT_FALSE(page.BeginDate()->isEnabled());
    EXPECT_EQ(page.PageBreak()->currentIndex(), 2);
    EXPECT_EQ(page.FontSize()->currentText(), QStringLiteral("10"));
    EXPECT_EQ(page.Font()->currentText(), QStringLiteral("ＭＳ ゴシック"));
    EXPECT_EQ(page.Font()->count(), static_cast<int>(GetOptionFontList().size()) + 1) << "one shown face only";
    // Close writes the page over the reset section, so the values below also show that the page
    // holds no numbers or faces from before the reset.
    page.Close();
    EXPECT_EQ(P(L"ColumnWidth1"), L"300");
    EXPECT_EQ(P(L"Font"), L"ＭＳ ゴシック");
    EXPECT_EQ(P(L"BeginDate"), L"2024/06/01");
}

// The arrows keep to a narrower range than typing does. A name width of 20 and 400 days can both
// be typed and stored, but a step from them lands on 32 and 366, the nearer ends of the arrows'
// ranges. At the upper end of 512 a further step changes nothing.
TEST_F(OptionPagePrintTest, SpinStepsStayInTheSpinRange)
{
    COptionPagePrint page(host_);
    NumberSpinEdit* width = page.Number(COptionPagePrint::kNameWidth);
    width->Edit()->setText(QStringLiteral("20"));
    width->Step(1);
    EXPECT_EQ(width->Text(), QStringLiteral("32"));
    width->Edit()->setText(QStringLiteral("512"));
    width->Step(1);
    EXPECT_EQ(width->Text(), QStringLiteral("512"));
    NumberSpinEdit* days = page.Number(COptionPagePrint::kDays);
    days->Edit()->setText(QStringLiteral("400"));
    days->Step(-1);
    EXPECT_EQ(days->Text(), QStringLiteral("366"));
}

} // namespace
