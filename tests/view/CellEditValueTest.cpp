/*
 * Exercises the steps behind editing a cell: finding a column's template and list in the settings,
 * offering choices, filling in the opening text and putting the typed text into the task. The
 * settings and parsing tests need no document, while the fixture's tests work on tasks added to
 * one. A template such as [進捗] links the steps, since it names the task attribute that is read on
 * opening and written on applying. Number templates take their value by the same leading-decimal
 * rule that the parsing test pins down.
 */
#include "view/CellEditValue.h"

#include "foundation/settings/Profile.h"
#include "tests/document/DocumentTestSupport.h"

#include <QString>

#include <cmath>

TEST(CellEditValue, UserColumnsReadTheSectionOfTheirDataColumn)
{
    // Data column n reads section n - 1, written with two digits: data column 3 reads Column02 and
    // 21 reads Column20. "TRUE" and "yes" switch a section on; "false", "0" and a missing key
    // leave it off, even where Default is filled.
    CProfile store;
    store.SetString(L"Column01", L"Enable", L"false");
    store.SetString(L"Column01", L"Default", L"[優先度]");
    store.SetString(L"Column02", L"Enable", L"true");
    store.SetString(L"Column02", L"Default", L"[進捗]");
    store.SetString(L"Column02", L"List", L"10,20");
    store.SetString(L"Column03", L"Enable", L"TRUE");
    store.SetString(L"Column05", L"Enable", L"0");
    store.SetString(L"Column05", L"Default", L"x");
    store.SetString(L"Column06", L"Default", L"no enable key");
    store.SetString(L"Column20", L"Enable", L"yes");
    store.SetString(L"Column20", L"List", L"last");
    struct Case {
        int dataColumn;
        bool found;
        const wchar_t* tmpl;
        const wchar_t* list;
    } cases[] = {
        {0, false, L"", L""},          // the name
        {1, false, L"", L""},          // the status text
        {2, false, L"", L""},          // user column 1: disabled
        {3, true, L"[進捗]", L"10,20"}, // user column 2 whatever is shown before it
        {4, true, L"", L""},           // enabled without keys
        {6, false, L"", L""},          // "0" disables
        {7, false, L"", L""},          // a missing "Enable" counts as off
        {21, true, L"", L"last"},      // user column 20
        {22, false, L"", L""},
        {-1, false, L"", L""},
    };
    for (const Case& c : cases) {
        // Both strings start out filled, so a case that finds nothing passes only if the call
        // clears them too.
        std::wstring tmpl = L"stale", list = L"stale";
        EXPECT_EQ(GetEditColumnSetting(store, c.dataColumn, tmpl, list), c.found) << c.dataColumn;
        EXPECT_EQ(tmpl, c.tmpl) << c.dataColumn;
        EXPECT_EQ(list, c.list) << c.dataColumn;
    }
}

TEST(CellEditValue, ChoicesComeFromTheListOrThePriorityTemplate)
{
    using V = std::vector<std::wstring>;
    // A list of its own goes before the template, and quotes keep a comma inside one choice. The
    // order offered is not the stored number: 緊急 comes first here but is stored as 2, A as 1 and B
    // as 0.
    EXPECT_EQ(GetEditChoices(L"", L"[優先度]"), (V{L"緊急", L"A", L"B", L"C", L"D"}));
    EXPECT_EQ(GetEditChoices(L"高,低", L"[優先度]"), (V{L"高", L"低"}));
    EXPECT_EQ(GetEditChoices(L"\"a,b\",c", L""), (V{L"a,b", L"c"}));
    EXPECT_TRUE(GetEditChoices(L"", L"[進捗]").empty());
}

TEST(CellEditValue, NumbersReadTheLeadingDecimalIndependentlyOfTheLocale)
{
    // Reading stops at the first character that does not fit, so "1,5" gives 1 and "1e3" gives 1.
    // A digit must come before the point: "3." is 3 but ".5" is 0.
    struct Case {
        const wchar_t* text;
        double value;
    } cases[] = {
        {L"50", 50},
        {L"５０", 50},
        {L"－１２．５", -12.5},
        {L"  +7.25kg", 7.25},
        {L"3.", 3},
        {L"3.x", 3},
        {L"1,5", 1},
        {L".5", 0},
        {L"", 0},
        {L"abc", 0},
        {L"inf", 0},
        {L"nan", 0},
        {L"infinity", 0},
        {L"0x1A", 0},
        {L"1e3", 1},
        {L"-", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseEditNumber(c.text), c.value) << std::string(QString::fromWCharArray(c.text).toStdString());
    // 400 nines lie beyond the range of a double, yet the result must not become infinite.
    const double big = ParseEditNumber(std::wstring(400, L'9'));
    EXPECT_TRUE(std::isfinite(big));
}

class CellEditValueDocTest : public VornDocTest {};

TEST_F(CellEditValueDocTest, TemplatesTakeTypedTextIntoTheTask)
{
    CTask* file = AddFile(L"File");
    struct Case {
        const char* name;
        const wchar_t* tmpl;
        const wchar_t* text;
        TemplateResult result;
        int priority;
        double deg;
        double degMin;
        double degMax;
    } cases[] = {
        {"priority by full-width small letter", L"[優先度]", L"ａ", TemplateResult::Taken, 1, 0, 0, 100},
        {"priority urgent", L"[優先度]", L"緊急", TemplateResult::Taken, 2, 0, 0, 100},
        {"priority as it is", L"[優先度]", L"B", TemplateResult::Unchanged, 0, 0, 0, 100},
        {"priority not named", L"[優先度]", L"high", TemplateResult::NotTaken, 0, 0, 0, 100},
        {"progress full-width", L"[進捗]", L"５０", TemplateResult::Taken, 0, 50, 0, 100},
        {"progress no number", L"[進捗]", L"abc", TemplateResult::Unchanged, 0, 0, 0, 100},
        {"start value", L"[開始値]", L"-3.5", TemplateResult::Taken, 0, 0, -3.5, 100},
        {"end value", L"[終了値]", L"200", TemplateResult::Taken, 0, 0, 0, 200},
        {"end value unchanged", L"[終了値]", L"100.0", TemplateResult::Unchanged, 0, 0, 0, 100},
        {"other template", L"[担当]", L"x", TemplateResult::NotTaken, 0, 0, 0, 100},
        {"no template", L"", L"1", TemplateResult::NotTaken, 0, 0, 0, 100},
    };
    for (const Case& c : cases) {
        // Each case gets a new task, because the expected numbers include the starting values 0,
        // 0, 0 and 100. The flag is cleared first so that it shows whether applying the template
        // set it.
        CTask* task = AddTask(file, L"t");
        task->dirty = false;
        EXPECT_EQ(ApplyEditTemplate(*task, c.tmpl, c.text), c.result) << c.name;
        EXPECT_EQ(task->priority, c.priority) << c.name;
        EXPECT_EQ(task->deg, c.deg) << c.name;
        EXPECT_EQ(task->deg_min, c.degMin) << c.name;
        EXPECT_EQ(task->deg_max, c.degMax) << c.name;
        EXPECT_EQ(task->dirty, c.result == TemplateResult::Taken) << c.name;
    }
}

TEST_F(CellEditValueDocTest, ATextWithoutANumberSetsZero)
{
    // Text without a number counts as 0, not as a refusal. From 30 that is a change and so Taken;
    // the "abc" case above starts at 0 and stays Unchanged.
    CTask* task = AddTask(AddFile(L"File"), L"t");
    task->deg = 30;
    EXPECT_EQ(ApplyEditTemplate(*task, L"[進捗]", L"半分"), TemplateResult::Taken);
    EXPECT_EQ(task->deg, 0.0);
}

TEST_F(CellEditValueDocTest, OpeningTextFallsBackToTheTemplatesAttribute)
{
    CTask* file = AddFile(L"File");
    CTask* task = AddTask(file, L"名前");
    task->priority = 2;
    task->deg = 12.5;
    EXPECT_EQ(GetEditOpeningText(*doc_, task, 0, L""), L"名前");
    EXPECT_EQ(GetEditOpeningText(*doc_, task, 2, L"[優先度]"), L"緊急");
    EXPECT_EQ(GetEditOpeningText(*doc_, task, 2, L"[進捗]"), L"12.5");
    EXPECT_EQ(GetEditOpeningText(*doc_, task, 2, L"[終了値]"), L"100");
    EXPECT_EQ(GetEditOpeningText(*doc_, task, 2, L"[担当]"), L"");
    // User value 1 belongs to data column 2. Once set, it goes before the attribute, although the
    // priority is still 2 and gave 緊急 a moment ago.
    task->SetUserValue(1, L"own");
    EXPECT_EQ(GetEditOpeningText(*doc_, task, 2, L"[優先度]"), L"own");
    EXPECT_EQ(GetEditOpeningText(*doc_, nullptr, 0, L""), L"");
}
