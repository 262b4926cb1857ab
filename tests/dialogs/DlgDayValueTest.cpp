/*
 * Works the holiday rule dialog through its form, buttons, year filter and list, and checks the
 * rows, the result and the values a calendar gives for single days. Rules mostly go into a
 * calendar with SetRules before the dialog is built on the document, and rows are read back as
 * text by column. After a save the tests take the edited rules from Result() and pass them to a
 * calendar themselves. The order of the rules matters throughout, so many checks compare whole
 * lists.
 */
#include "dialogs/DlgDayValue.h"

#include "dialogs/DlgDayValueImport.h"
#include "dialogs/DlgDayValueList.h"
#include "tests/dialogs/HelpTestSupport.h"
#include "tests/dialogs/HolidayTestSupport.h"
#include "tests/document/DocumentTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Reads one column from top to bottom: 0 is the rule's number, 1 its name, 2 its value and 3 its
// weekday, date or range. Rows left out by the year filter are not items of the list at that time,
// so they are missing here too.
std::vector<std::wstring> ListTexts(const CDlgDayValue& dialog, int column)
{
    std::vector<std::wstring> texts;
    for (int i = 0; i < dialog.List()->topLevelItemCount(); ++i)
        texts.push_back(dialog.List()->topLevelItem(i)->text(column).toStdWString());
    return texts;
}

// Gives the names in rule order, so that a whole rule list can be compared in one check.
std::vector<std::wstring> Names(const std::vector<DayValue>& rules)
{
    std::vector<std::wstring> names;
    for (const DayValue& r : rules)
        names.push_back(r.name);
    return names;
}

// Selects exactly the items at these indexes; the last one gets the focus.
void SelectItems(CDlgDayValue& dialog, std::initializer_list<int> items)
{
    // The loop below only adds to the selection, so whatever was selected before has to go first.
    dialog.List()->clearSelection();
    for (int i : items) {
        QTreeWidgetItem* item = dialog.List()->topLevelItem(i);
        // Select with Rows adds the whole row and keeps the rows picked earlier in the loop. A
        // plain setCurrentItem would leave only the last one selected.
        dialog.List()->setCurrentItem(item, 0, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

} // namespace

// A document on 2024-05-10 with one file whose calendar the frame's command
// edits, and the default record's calendar (the system-wide holidays).
class DlgDayValueTest : public VornDocTest {
protected:
    void SetUp() override
    {
        VornDocTest::SetUp();
        file_ = AddFile(L"file");
        // A dialog built on the document edits the calendar of this file. With no current file it
        // turns to the default record's calendar.
        doc_->current_file = file_;
    }
    CCalendar& FileCalendar() { return *doc_->GetFileInfo(file_).calendar; }
    CCalendar& DefaultCalendar() { return *doc_->GetDefaultCalendar(); }

    // Adds a weekday rule through the form, counting from Sunday as 0 to Saturday as 6. The name
    // field is left alone because the dialog fills it from the weekday, so week 6 gives a rule
    // named 土曜.
    void AddWeekly(CDlgDayValue& dialog, int week, const wchar_t* value)
    {
        dialog.WeekdayMode()->click();
        dialog.Weekday()->setCurrentIndex(week);
        // Qt sends activated only when a user picks an entry, not on setCurrentIndex, so the
        // signal is emitted by hand to make the dialog react.
        emit dialog.Weekday()->activated(week);
        dialog.ValueEdit()->setText(QString::fromWCharArray(value));
        dialog.Button(CDlgDayValue::kAdd)->click();
    }
    // Adds a dated rule through the form. Equal dates give a single day, listed as 2024/05/03, and
    // different dates give a range, listed with both ends.
    void AddDated(CDlgDayValue& dialog, QDate begin, QDate end, const wchar_t* name, const wchar_t* value)
    {
        // The form starts on weekday rules with the date fields disabled, so the mode is switched
        // before the dates are filled in.
        dialog.DateMode()->click();
        dialog.BeginDate()->setDate(begin);
        dialog.EndDate()->setDate(end);
        dialog.NameEdit()->setText(QString::fromWCharArray(name));
        dialog.ValueEdit()->setText(QString::fromWCharArray(value));
        dialog.Button(CDlgDayValue::kAdd)->click();
    }

    CTask* file_ = nullptr;
};

TEST_F(DlgDayValueTest, WithoutAFileTheDefaultRecordsRulesAreShown)
{
    std::vector<DayValue> rules = {WeeklyRule(0, L"日曜")};
    DefaultCalendar().SetRules(&rules);
    // Undoes the choice made by SetUp, so the dialog falls back to the default record. The
    // UseSystem box stays hidden here; task calendar mode, used further down, shows it.
    doc_->current_file = nullptr;
    CDlgDayValue dialog(doc_.get());
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("休日設定"));
    EXPECT_EQ(ListTexts(dialog, 1), (std::vector<std::wstring>{L"日曜"}));
    EXPECT_TRUE(dialog.UseSystem()->isHidden());
    // No row is selected yet, and there is nothing to delete without a selection.
    EXPECT_FALSE(dialog.Button(CDlgDayValue::kDelete)->isEnabled());
    // The form starts on weekday rules, Sunday, value "0.0".
    EXPECT_EQ(dialog.NameEdit()->text(), QStringLiteral("日曜"));
    EXPECT_EQ(dialog.ValueEdit()->text(), QStringLiteral("0.0"));
    EXPECT_FALSE(dialog.BeginDate()->isEnabled());
    EXPECT_TRUE(dialog.Weekday()->isEnabled());
}

TEST_F(DlgDayValueTest, AddEditDeleteAndReorderGiveTheCalendarsDayValues)
{
    CDlgDayValue dialog(doc_.get());
    dialog.show();
    AddWeekly(dialog, 6, L"0");
    EXPECT_EQ(ListTexts(dialog, 1), (std::vector<std::wstring>{L"土曜"}));
    AddDated(dialog, QDate(2024, 5, 3), QDate(2024, 5, 3), L"憲法記念日", L"0");
    AddDated(dialog, QDate(2024, 5, 6), QDate(2024, 5, 6), L"振替休日", L"0.5");
    AddDated(dialog, QDate(2024, 8, 13), QDate(2024, 8, 15), L"夏季休暇", L"x");
    // A value of zero is listed as 休日 and 0.5 as the number. The text "x" is not a number and ends
    // up as a holiday as well, just like "0".
    EXPECT_EQ(ListTexts(dialog, 2), (std::vector<std::wstring>{L"休日", L"休日", L"0.5", L"休日"}));
    EXPECT_EQ(ListTexts(dialog, 3),
              (std::vector<std::wstring>{L"土曜", L"2024/05/03", L"2024/05/06", L"2024/08/13 - 2024/08/15"}));
    // The new row is the one selected.
    EXPECT_TRUE(dialog.List()->topLevelItem(3)->isSelected());
    EXPECT_FALSE(dialog.List()->topLevelItem(2)->isSelected());
    EXPECT_TRUE(dialog.Button(CDlgDayValue::kDelete)->isEnabled());

    // Editing the half day: deleted and added again as a whole holiday.
    SelectItems(dialog, {2});
    dialog.Button(CDlgDayValue::kDelete)->click();
    // Deleting row 2 moved the summer break from row 3 to row 2, and the new rule goes to the end.
    // The rows are now 土曜, 憲法記念日, 夏季休暇, 振替休日, so index 2 below means the summer break.
    AddDated(dialog, QDate(2024, 5, 6), QDate(2024, 5, 6), L"振替休日", L"0");
    // The summer break goes to the top, then the weekday rule to the bottom.
    SelectItems(dialog, {2});
    dialog.Button(CDlgDayValue::kMoveTop)->click();
    EXPECT_EQ(ListTexts(dialog, 1), (std::vector<std::wstring>{L"夏季休暇", L"土曜", L"憲法記念日", L"振替休日"}));
    EXPECT_TRUE(dialog.List()->topLevelItem(0)->isSelected());
    SelectItems(dialog, {1});
    dialog.Button(CDlgDayValue::kMoveBottom)->click();
    EXPECT_EQ(ListTexts(dialog, 1), (std::vector<std::wstring>{L"夏季休暇", L"憲法記念日", L"振替休日", L"土曜"}));
    // Column 0 gives the rule's place in the order. It is numbered anew after moves and is not an
    // id that travels with the rule.
    EXPECT_EQ(ListTexts(dialog, 0), (std::vector<std::wstring>{L"1", L"2", L"3", L"4"}));

    dialog.Button(CDlgDayValue::kSave)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const std::vector<DayValue>& result = dialog.Result();
    EXPECT_EQ(Names(result), (std::vector<std::wstring>{L"夏季休暇", L"憲法記念日", L"振替休日", L"土曜"}));

    // The calendar with these rules.
    FileCalendar().SetRules(&result);
    struct Case {
        DateValue day;
        double value;
    };
    // A day that no rule covers has the value 1.0. The last two days lie on either side of the
    // summer break's end on 15 August.
    const Case cases[] = {
        {HolidayDay(2024, 5, 3), 0.0},  // a holiday
        {HolidayDay(2024, 5, 4), 0.0},  // Saturday, by the weekly rule
        {HolidayDay(2024, 5, 5), 1.0},  // Sunday: no rule
        {HolidayDay(2024, 5, 6), 0.0},  // edited from 0.5
        {HolidayDay(2024, 5, 7), 1.0},
        {HolidayDay(2024, 8, 14), 0.0}, // inside the range
        {HolidayDay(2024, 8, 16), 1.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileCalendar().GetDayInfo(c.day).value, c.value) << FormatDateText(c.day);
}

TEST_F(DlgDayValueTest, ATaskCalendarInheritsTheDefaultCalendarWhenAsked)
{
    std::vector<DayValue> system = {WeeklyRule(0, L"日曜"), SingleDayRule(2024, 5, 3, L"憲法記念日")};
    DefaultCalendar().SetRules(&system);
    // SetCalendar makes the dialog edit this calendar in place of the current file's. Saving
    // writes to it, so it is declared before the dialog and outlives it.
    CCalendar task; // a task's own calendar without rules
    CDlgDayValue dialog(doc_.get());
    dialog.SetCalendar(&task);
    dialog.SetTaskCalendarMode(true);
    dialog.show();
    EXPECT_FALSE(dialog.UseSystem()->isHidden());
    EXPECT_TRUE(dialog.UseSystem()->isChecked()); // no rules of its own
    EXPECT_EQ(dialog.List()->topLevelItemCount(), 0);
    AddWeekly(dialog, 6, L"0");
    dialog.Button(CDlgDayValue::kSave)->click();
    // Save has already put the flag into the calendar. It must survive SetRules below, or 3 May
    // and 5 May would get 1.0, as the task's own Saturday rule covers neither.
    EXPECT_EQ(task.GetInherit(), 1);
    std::vector<DayValue> own = dialog.Result();
    task.SetRules(&own);
    EXPECT_EQ(task.GetDayInfo(HolidayDay(2024, 5, 4)).value, 0.0); // own Saturday rule
    EXPECT_EQ(task.GetDayInfo(HolidayDay(2024, 5, 5)).value, 0.0); // the system's Sunday
    EXPECT_EQ(task.GetDayInfo(HolidayDay(2024, 5, 3)).value, 0.0); // the system's holiday
    EXPECT_EQ(task.GetDayInfo(HolidayDay(2024, 5, 7)).value, 1.0);

    // Unchecked, the system's rules no longer count.
    CDlgDayValue again(doc_.get());
    again.SetCalendar(&task);
    again.SetTaskCalendarMode(true);
    again.show();
    // The calendar now has a rule of its own, so the box is checked because of the stored flag and
    // not because the rules are empty.
    EXPECT_TRUE(again.UseSystem()->isChecked()); // inherit set
    again.UseSystem()->setChecked(false);
    again.Button(CDlgDayValue::kSave)->click();
    // The cleared flag works without another SetRules: 5 May goes from 0.0 to 1.0 as the system's
    // Sunday rule drops out, while 4 May keeps 0.0 from the task's own rule.
    EXPECT_EQ(task.GetInherit(), 0);
    EXPECT_EQ(task.GetDayInfo(HolidayDay(2024, 5, 5)).value, 1.0);
    EXPECT_EQ(task.GetDayInfo(HolidayDay(2024, 5, 4)).value, 0.0);
}

TEST_F(DlgDayValueTest, HelpOpensTheHolidayPage)
{
    // Has to exist before the click, since it provides the help folder with this one page and
    // records what is opened. The dialog itself is never shown, as click() also works on a button
    // that is not visible.
    testsupport::RecordingHelpFolder host({"holiday.htm"});
    CDlgDayValue dialog(doc_.get());
    dialog.Button(CDlgDayValue::kHelp)->click();
    ASSERT_EQ(host.opened.size(), 1u);
    EXPECT_TRUE(host.opened[0].toLocalFile().endsWith(QStringLiteral("/holiday.htm")));
}

TEST_F(DlgDayValueTest, EnterAddsNothingAndEscapeCancels)
{
    std::vector<DayValue> rules = {WeeklyRule(0, L"日曜")};
    FileCalendar().SetRules(&rules);
    CDlgDayValue dialog(doc_.get());
    dialog.show();
    dialog.NameEdit()->setFocus();
    // In a QDialog, Enter in a line edit normally presses the default button. Here neither Return
    // nor the keypad's Enter may close the dialog or add a rule.
    QTest::keyClick(dialog.NameEdit(), Qt::Key_Return);
    QTest::keyClick(dialog.ValueEdit(), Qt::Key_Enter);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.List()->topLevelItemCount(), 1);
    // Work() is checked besides the rows because the list may show fewer rules than the dialog
    // holds when a filter is set.
    EXPECT_EQ(dialog.Work().Size(), 1u);

    // This rule exists only in the dialog so far, which gives Escape something to throw away.
    AddWeekly(dialog, 3, L"0");
    QTest::keyClick(dialog.NameEdit(), Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // Nothing was stored: the result is the calendar's rules as opened.
    EXPECT_EQ(Names(dialog.Result()), (std::vector<std::wstring>{L"日曜"}));
    EXPECT_EQ(FileCalendar().GetRules().size(), 1u);
}

TEST_F(DlgDayValueTest, MovesAtTheEdgesDoNothing)
{
    std::vector<DayValue> rules = {WeeklyRule(0, L"a"), WeeklyRule(1, L"b"), WeeklyRule(2, L"c")};
    FileCalendar().SetRules(&rules);
    CDlgDayValue dialog(doc_.get());
    dialog.show();
    struct Case {
        int selected;
        int button;
        std::vector<std::wstring> want;
    };
    // The cases share one dialog and build on each other. The first four leave a, b, c unchanged,
    // moving row 2 up gives a, c, b, and moving row 0 down from there gives c, a, b. Changing the
    // order of the cases changes what each of them starts from.
    const Case cases[] = {
        {0, CDlgDayValue::kMoveTop, {L"a", L"b", L"c"}},
        {0, CDlgDayValue::kMoveUp, {L"a", L"b", L"c"}},
        {2, CDlgDayValue::kMoveBottom, {L"a", L"b", L"c"}},
        {2, CDlgDayValue::kMoveDown, {L"a", L"b", L"c"}},
        {2, CDlgDayValue::kMoveUp, {L"a", L"c", L"b"}},
        {0, CDlgDayValue::kMoveDown, {L"c", L"a", L"b"}},
    };
    for (const Case& c : cases) {
        // The selection moves along with a rule, so each case sets it again by row index.
        SelectItems(dialog, {c.selected});
        dialog.Button(c.button)->click();
        EXPECT_EQ(ListTexts(dialog, 1), c.want) << c.button << " on " << c.selected;
    }
}

TEST_F(DlgDayValueTest, DroppingMovesTheSelectionAfterTheRowUnderTheCursor)
{
    std::vector<DayValue> rules = {WeeklyRule(0, L"a"), WeeklyRule(1, L"b"), WeeklyRule(2, L"c"), WeeklyRule(3, L"d")};
    FileCalendar().SetRules(&rules);
    CDlgDayValue dialog(doc_.get());
    dialog.show();
    CDlgDayValueList* list = dialog.List();
    // DropAt is given a point in the list's viewport, the same coordinates that visualItemRect
    // uses. The rows need a layout for this, so the dialog is shown first.
    const auto centre = [list](int item) { return list->visualItemRect(list->topLevelItem(item)).center(); };

    SelectItems(dialog, {0});
    // Dropping a on c puts it directly after c, which turns a, b, c, d into b, c, a, d.
    EXPECT_TRUE(list->DropAt(centre(2)));
    EXPECT_EQ(ListTexts(dialog, 1), (std::vector<std::wstring>{L"b", L"c", L"a", L"d"}));
    // Onto a selected row: nothing moves.
    SelectItems(dialog, {1, 2});
    // Rows 1 and 2 are now c and a, and the drop lands on a. It belongs to the selection being
    // moved, so it cannot be the row to insert after.
    list->DropAt(centre(2));
    EXPECT_EQ(ListTexts(dialog, 1), (std::vector<std::wstring>{L"b", L"c", L"a", L"d"}));
    // Below the last row: nothing is under the cursor.
    SelectItems(dialog, {0});
    // Four rows do not fill the viewport, so a point 2 pixels above its bottom edge meets no item.
    // This depends on the list being taller than its rows.
    EXPECT_FALSE(list->DropAt(QPoint(5, list->viewport()->height() - 2)));
    EXPECT_EQ(ListTexts(dialog, 1), (std::vector<std::wstring>{L"b", L"c", L"a", L"d"}));
}

TEST_F(DlgDayValueTest, PresetsAreImportedFromThePresetList)
{
    testsupport::TempDir dir;
    WritePresetList(dir.file("calendar_list.ini"));
    std::vector<DayValue> rules = {SingleDayRule(2024, 5, 6, L"振替休日"), WeeklyRule(0, L"日曜")};
    FileCalendar().SetRules(&rules);
    CDlgDayValue dialog(doc_.get());
    int imports = 0;
    // Takes the place of running the import dialog. Initialise() fills the list without showing a
    // window, then one preset is checked, the dialog is accepted, and true is returned as for a
    // run that ended with OK.
    dialog.SetImportRunner([&](CDlgDayValueImport& import) {
        ++imports;
        import.SetListPath(dir.wfile("calendar_list.ini"));
        import.Initialise();
        for (int i = 0; i < import.List()->count(); ++i)
            if (import.List()->item(i)->text() == QStringLiteral("日本 2024"))
                import.List()->item(i)->setCheckState(Qt::Checked);
        import.accept();
        return true;
    });
    dialog.show();
    // 曜日 keeps only weekday rules in view. 振替休日 leaves the list but is still one of the rules, so
    // the import below has to reach a rule that is not shown.
    dialog.YearFilter()->setCurrentIndex(dialog.YearFilter()->findText(QStringLiteral("曜日")));
    emit dialog.YearFilter()->activated(dialog.YearFilter()->currentIndex());
    EXPECT_EQ(ListTexts(dialog, 1), (std::vector<std::wstring>{L"日曜"}));

    dialog.Button(CDlgDayValue::kPresets)->click();
    EXPECT_EQ(imports, 1);
    // The nameless preset rule removed 6 May; 元日 was added, selected, and
    // the filter shows everything again.
    EXPECT_EQ(ListTexts(dialog, 1), (std::vector<std::wstring>{L"日曜", L"元日"}));
    EXPECT_TRUE(dialog.List()->topLevelItem(1)->isSelected());
    EXPECT_EQ(dialog.YearFilter()->currentText(), QStringLiteral("すべて"));
    // With the rule for 6 May removed, 元日 is the only dated rule left to account for the 2024
    // entry.
    EXPECT_NE(dialog.YearFilter()->findText(QStringLiteral("2024年")), -1);
    // The damaged preset was refused with a message.
    ASSERT_EQ(host_.boxes.size(), 1u);
    EXPECT_NE(host_.boxes[0].text.find(L"壊れた"), std::wstring::npos);
}

TEST_F(DlgDayValueTest, SortAllAndTheFilterWhileAdding)
{
    std::vector<DayValue> rules = {SingleDayRule(2024, 1, 1, L"元日"), WeeklyRule(6, L"土"), WeeklyRule(0, L"日")};
    FileCalendar().SetRules(&rules);
    CDlgDayValue dialog(doc_.get());
    dialog.show();
    dialog.Button(CDlgDayValue::kSortAll)->click();
    // Sorting puts weekday rules first, Sunday before Saturday, and dated rules after them, which
    // here reverses the starting order.
    EXPECT_EQ(ListTexts(dialog, 1), (std::vector<std::wstring>{L"日", L"土", L"元日"}));

    // With one year shown, a weekday rule switches the filter to "すべて".
    const int year = dialog.YearFilter()->findText(QStringLiteral("2024年"));
    ASSERT_NE(year, -1);
    dialog.YearFilter()->setCurrentIndex(year);
    emit dialog.YearFilter()->activated(year);
    EXPECT_EQ(ListTexts(dialog, 1), (std::vector<std::wstring>{L"元日"}));
    // The number is the place among all rules and not among the visible ones, so the only row
    // shown is still number 3.
    EXPECT_EQ(ListTexts(dialog, 0), (std::vector<std::wstring>{L"3"}));
    AddWeekly(dialog, 3, L"0");
    EXPECT_EQ(dialog.YearFilter()->currentText(), QStringLiteral("すべて"));
    EXPECT_EQ(ListTexts(dialog, 1).back(), L"水曜");
    // Index 3 is the new rule: the three older ones come before it once the filter shows
    // everything.
    EXPECT_TRUE(dialog.List()->topLevelItem(3)->isSelected());
}
