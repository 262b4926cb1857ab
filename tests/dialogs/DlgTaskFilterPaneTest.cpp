// The filter condition panes: conditions built through their controls equal
// the model's conditions and match the same tasks of the filter tests'
// fixture (Tokyo time, 2024-05-15 10:00).
#include "dialogs/DlgTaskFilterPaneDate.h"
#include "dialogs/DlgTaskFilterPaneDate2.h"
#include "dialogs/DlgTaskFilterPaneMonth.h"
#include "dialogs/DlgTaskFilterPanePriority.h"
#include "dialogs/DlgTaskFilterPaneState.h"
#include "dialogs/DlgTaskFilterPaneText.h"
#include "dialogs/DlgTaskFilterPaneTimestamp.h"

#include "model/FilterDates.h"
#include "tests/model/FilterConditionSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

namespace {

// Extends the filter fixture with a second task, so that a condition can be tried on two tasks
// that differ in name, priority and dates.
class DlgTaskFilterPaneTest : public FilterConditionTest {
protected:
    DlgTaskFilterPaneTest()
    {
        other = Add(folder.get(), L"Call the bank");
        other->priority = -2;
        // With today at 15 May 2024, the plan of task runs from 14 to 20 May and covers today,
        // while that of other lies wholly in July.
        Plan(task.get(), DateValue::FromDate(2024, 5, 14), DateValue::FromDate(2024, 5, 20));
        Plan(other.get(), DateValue::FromDate(2024, 7, 1), DateValue::FromDate(2024, 7, 3));
        // These dates fall before the range of 10 to 16 May used by the date case below.
        other->begin_act = DateValue::FromDate(2024, 5, 1);
        other->end_act = DateValue::FromDate(2024, 5, 2);
    }
    // The combo box item whose text is `text`.
    static void Choose(QComboBox* list, const QString& text)
    {
        const int index = list->findText(text);
        // findText gives -1 for a missing text, and setting that index would silently clear the
        // list. The fatal check leaves only this helper, so the calling test still runs on.
        ASSERT_GE(index, 0) << text.toStdString();
        list->setCurrentIndex(index);
    }
    // The pane's stored condition describes itself and matches as the model's.
    void ExpectSame(CDlgTaskFilterPane& pane, const CTaskFilterCondition& expected, const char* name)
    {
        // Store moves the control values into the pane's condition and returns it. The type and
        // description are compared first, then the match result for both tasks; the two conditions
        // need only agree, so false on both sides passes as well.
        const TaskFilterConditionPtr stored = pane.Store();
        EXPECT_EQ(stored->GetType(), expected.GetType()) << name;
        EXPECT_EQ(stored->GetDescription(), expected.GetDescription()) << name;
        for (CTask* t : {task.get(), other.get()})
            EXPECT_EQ(Match(*stored, t), Match(expected, t)) << name << " " << std::string(t->name.begin(), t->name.end());
    }

    TaskPtr other;
};

} // namespace

TEST_F(DlgTaskFilterPaneTest, NewPanesShowTheirDefaults)
{
    CDlgTaskFilterPaneText text;
    EXPECT_EQ(text.Caption(), QStringLiteral("文字比較"));
    EXPECT_EQ(text.TargetList()->count(), 14);
    EXPECT_EQ(text.TargetList()->currentIndex(), 4);
    EXPECT_EQ(text.CompareList()->currentText(), QStringLiteral("含む"));
    CDlgTaskFilterPaneState state;
    EXPECT_EQ(state.ValueList()->currentText(), QStringLiteral("完了"));
    // A new state pane is negated: it leaves out the tasks that are 完了 instead of selecting them.
    EXPECT_EQ(state.NegateList()->currentText(), QStringLiteral("である場合を除く"));
    CDlgTaskFilterPaneDate date;
    // The default range is the whole calendar year of the fixture's day.
    EXPECT_EQ(date.BeginEdit()->date(), QDate(2024, 1, 1));
    EXPECT_EQ(date.EndEdit()->date(), QDate(2024, 12, 31));
    CDlgTaskFilterPaneDate2 days;
    EXPECT_EQ(days.OffsetList()->currentText(), QStringLiteral("今日"));
    // The expected label comes from the model's own formatter, as do the ones chosen in the next
    // test, so the count is tested and not its wording.
    EXPECT_EQ(days.LengthList()->currentText(), QString::fromStdWString(FormatDayCount(1)));
    CDlgTaskFilterPaneMonth months;
    EXPECT_EQ(months.OffsetList()->currentText(), QStringLiteral("今月"));
    EXPECT_EQ(months.LengthList()->currentText(), QString::fromStdWString(FormatMonthCount(1)));
    CDlgTaskFilterPanePriority priority;
    EXPECT_EQ(priority.ValueList()->currentText(), QStringLiteral("B"));
    CDlgTaskFilterPaneTimestamp stamp;
    EXPECT_EQ(stamp.WhichList()->currentText(), QStringLiteral("作成日"));
    EXPECT_EQ(stamp.PeriodList()->currentText(), QStringLiteral("今日"));
}

TEST_F(DlgTaskFilterPaneTest, ConditionsOfEveryKindEqualTheModels)
{
    {
        CDlgTaskFilterPaneText pane;
        Choose(pane.TargetList(), QStringLiteral("名称"));
        pane.TextEdit()->setText(QStringLiteral("report"));
        Choose(pane.CompareList(), QStringLiteral("含まない"));
        pane.WholeWordCheck()->setChecked(true);
        // The two flags are negation, then whole word. They match 含まない and the ticked box above.
        ExpectSame(pane, *TextCond(kTextTargetName, L"report", true, true), "text");
    }
    {
        CDlgTaskFilterPaneState pane;
        Choose(pane.ValueList(), QStringLiteral("完了"));
        Choose(pane.NegateList(), QStringLiteral("である場合"));
        CTaskFilterConditionState expected;
        // The item 完了 is stored as state 0.
        expected.state = 0;
        expected.negate = false;
        ExpectSame(pane, expected, "state");
    }
    {
        CDlgTaskFilterPaneDate pane;
        pane.BeginEdit()->setDate(QDate(2024, 5, 10));
        pane.EndEdit()->setDate(QDate(2024, 5, 16));
        CTaskFilterConditionDate expected;
        expected.begin = DateValue::FromDate(2024, 5, 10);
        expected.end = DateValue::FromDate(2024, 5, 16);
        ExpectSame(pane, expected, "date");
    }
    {
        CDlgTaskFilterPaneDate2 pane;
        Choose(pane.OffsetList(), QString::fromStdWString(FormatDayOffset(-1)));
        Choose(pane.LengthList(), QString::fromStdWString(FormatDayCount(3)));
        CTaskFilterConditionDate2 expected;
        // Offset 0 is today, so -1 counts from 14 May, the day before the fixture's date.
        expected.offset = -1;
        expected.length = 3;
        ExpectSame(pane, expected, "days");
    }
    {
        CDlgTaskFilterPaneMonth pane;
        Choose(pane.OffsetList(), QString::fromStdWString(FormatMonthOffset(2)));
        Choose(pane.LengthList(), QString::fromStdWString(FormatMonthCount(1)));
        CTaskFilterConditionMonth expected;
        // Offset 0 is the current month, so 2 counted from May is July, the month in which other
        // is planned.
        expected.offset = 2;
        expected.length = 1;
        ExpectSame(pane, expected, "months");
    }
    {
        CDlgTaskFilterPanePriority pane;
        Choose(pane.ValueList(), QStringLiteral("D"));
        Choose(pane.NegateList(), QStringLiteral("である場合"));
        CTaskFilterConditionPriority expected;
        // The pane translates between the letter shown and the model's number: D is stored as 4.
        expected.priority = 4;
        expected.negate = false;
        ExpectSame(pane, expected, "priority");
    }
    {
        CDlgTaskFilterPaneTimestamp pane;
        Choose(pane.WhichList(), QStringLiteral("更新日"));
        Choose(pane.PeriodList(), QString::fromStdWString(FormatWithinDays(14)));
        Choose(pane.NegateList(), QStringLiteral("である場合を除く"));
        CTaskFilterConditionTimestamp expected;
        // 更新日 is stored as 1. All three lists are moved off or set explicitly, so no field of the
        // expected condition relies on a default of the pane.
        expected.which = 1;
        expected.days = 14;
        expected.negate = true;
        ExpectSame(pane, expected, "timestamp");
    }
}

TEST_F(DlgTaskFilterPaneTest, LoadShowsTheConditionsValues)
{
    CDlgTaskFilterPaneText pane;
    // CopyFrom changes only the condition. The controls follow when Load is called, so a caller
    // that fills the condition must call it afterwards.
    pane.Condition()->CopyFrom(*TextCond(kTextTargetComment, L"銀行", true, false));
    pane.Load();
    EXPECT_EQ(pane.TargetList()->currentText(), QStringLiteral("コメント"));
    EXPECT_EQ(pane.TextEdit()->text(), QStringLiteral("銀行"));
    EXPECT_EQ(pane.CompareList()->currentText(), QStringLiteral("含まない"));
    // Valid takes the typed text into the condition.
    pane.TextEdit()->setText(QStringLiteral("typed"));
    EXPECT_TRUE(pane.Valid());
    EXPECT_EQ(static_cast<CTaskFilterConditionText&>(*pane.Condition()).text, L"typed");
}

// A value a list lacks selects nothing (or the zero item), and storing keeps
// the condition's value for that field: never -1 or -1001.
TEST_F(DlgTaskFilterPaneTest, ValuesMissingFromTheListsAreKept)
{
    {
        CDlgTaskFilterPaneDate2 pane;
        // c refers to the condition inside the pane, so it shows what Store writes without being
        // fetched again.
        auto& c = static_cast<CTaskFilterConditionDate2&>(*pane.Condition());
        c.offset = 30;
        c.length = 30;
        pane.Load();
        EXPECT_EQ(pane.OffsetList()->currentText(), QStringLiteral("今日"));
        EXPECT_EQ(pane.LengthList()->currentIndex(), -1);
        pane.Store();
        // The two fields end differently. The unknown offset 30 fell back to 今日, which is a real
        // selection, so Store writes its 0. The unknown length left the list at index -1, so Store
        // skips it and 30 stays.
        EXPECT_EQ(c.offset, 0);
        EXPECT_EQ(c.length, 30);
    }
    {
        CDlgTaskFilterPaneMonth pane;
        auto& c = static_cast<CTaskFilterConditionMonth&>(*pane.Condition());
        // An extreme offset must not upset Load: the list falls back to 今月, as with the day offset
        // above.
        c.offset = INT32_MAX; // from a damaged filter file
        c.length = 9;
        pane.Load();
        EXPECT_EQ(pane.OffsetList()->currentText(), QStringLiteral("今月"));
        EXPECT_EQ(pane.LengthList()->currentIndex(), -1);
        pane.Store();
        EXPECT_EQ(c.length, 9);
    }
    {
        CDlgTaskFilterPaneTimestamp pane;
        auto& c = static_cast<CTaskFilterConditionTimestamp&>(*pane.Condition());
        // 10 days is not among the periods offered, though 14 is, so nothing is selected and the
        // number must survive Store.
        c.days = 10;
        pane.Load();
        EXPECT_EQ(pane.PeriodList()->currentIndex(), -1);
        pane.Store();
        EXPECT_EQ(c.days, 10);
    }
    {
        CDlgTaskFilterPaneState pane;
        auto& c = static_cast<CTaskFilterConditionState&>(*pane.Condition());
        c.state = 9;
        pane.Load();
        EXPECT_EQ(pane.ValueList()->currentIndex(), -1);
        pane.Store();
        EXPECT_EQ(c.state, 9);
    }
    {
        CDlgTaskFilterPanePriority pane;
        auto& c = static_cast<CTaskFilterConditionPriority&>(*pane.Condition());
        // A priority without a list item must survive too. If index -1 were turned into a value,
        // opening and saving a filter would change it.
        c.priority = -4;
        pane.Load();
        EXPECT_EQ(pane.ValueList()->currentIndex(), -1);
        pane.Store();
        EXPECT_EQ(c.priority, -4);
    }
}

TEST_F(DlgTaskFilterPaneTest, EndBeforeBeginIsStoredSwapped)
{
    CDlgTaskFilterPaneDate pane;
    // The dates are entered backwards, 30 June to 1 June, and Store must give a range from 1 to 30
    // June.
    pane.BeginEdit()->setDate(QDate(2024, 6, 30));
    pane.EndEdit()->setDate(QDate(2024, 6, 1));
    const auto& c = static_cast<const CTaskFilterConditionDate&>(*pane.Store());
    EXPECT_EQ(c.begin, DateValue::FromDate(2024, 6, 1));
    EXPECT_EQ(c.end, DateValue::FromDate(2024, 6, 30));
}

TEST_F(DlgTaskFilterPaneTest, EnterAndEscapeInAPaneCloseNothing)
{
    // Factories, not finished panes, because each pane is created with the editor of its own round
    // as parent.
    const std::vector<std::function<CDlgTaskFilterPane*(QWidget*)>> makers = {
        [](QWidget* p) { return new CDlgTaskFilterPaneText(p); },
        [](QWidget* p) { return new CDlgTaskFilterPaneState(p); },
        [](QWidget* p) { return new CDlgTaskFilterPaneDate(p); },
        [](QWidget* p) { return new CDlgTaskFilterPaneDate2(p); },
        [](QWidget* p) { return new CDlgTaskFilterPaneMonth(p); },
        [](QWidget* p) { return new CDlgTaskFilterPanePriority(p); },
        [](QWidget* p) { return new CDlgTaskFilterPaneTimestamp(p); },
    };
    for (const auto& make : makers) {
        // QDialog rejects itself on an Escape that no child has handled, so this editor shows
        // whether a pane lets the key through. A pane could also close itself, which is why both
        // are checked.
        QDialog editor;
        auto* layout = new QVBoxLayout(&editor);
        // The editor is the parent and deletes the pane at the end of the round.
        CDlgTaskFilterPane* pane = make(&editor);
        layout->addWidget(pane);
        // Without this the checks below would fail whatever the keys did, since a child is visible
        // only when its parent is shown.
        editor.show();
        // The key goes to the first child when there is one, so that it travels up through the
        // pane as it would from a focused control.
        QWidget* focus = pane->findChildren<QWidget*>().isEmpty() ? pane : pane->findChildren<QWidget*>().front();
        // Qt has separate codes for the main Return key and the keypad Enter, so both are sent.
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
            QTest::keyClick(focus, key);
            EXPECT_TRUE(editor.isVisible()) << pane->Caption().toStdString() << " " << key;
            EXPECT_TRUE(pane->isVisible()) << pane->Caption().toStdString();
        }
    }
}
