/*
 * Checks how text templates with bracketed tokens turn into display text for dates, tasks and user
 * columns. Tests run from the small helpers (state words, near-zero snapping, era years) up
 * through date templates to task templates, and end with a record computed from a plan and a
 * clock. Date helpers take their input directly, while the task tests go through a fixture whose
 * fake host supplies a document flag, task records and profile settings. That host has to be
 * installed, and a record stored for the task, before a task template is expanded. Expected texts
 * sit in tables, compared as UTF-8.
 */
#include "model/DisplayTemplates.h"

#include "ModelTestSupport.h"
#include "foundation/text/Unicode.h"
#include "model/Task.h"
#include "model/TaskParameter.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Narrow text lets results be compared with the plain string literals in the tables, which must
// therefore be encoded as UTF-8, and keeps Japanese readable in failure messages.
std::string U8(const std::wstring& s) { return Utf8FromWide(s); }

// Host whose answers a test sets directly. A task without an entry in records yields null, which
// is how the "no record" case is produced. The pointer handed out refers into the map, so it stays
// good while other tasks are added but not once its own entry is erased.
class DocumentHost : public FakeModelHost {
public:
    bool HasDocument() override { return document; }
    const CTaskParameter* GetTaskParameter(CTask* task) override
    {
        ++parameter_requests;
        auto it = records.find(task);
        return it == records.end() ? nullptr : &it->second;
    }
    bool document = true;
    std::map<const CTask*, CTaskParameter> records;
    // Counts lookups, so a test can prove that a template was handled without asking for the
    // record at all.
    int parameter_requests = 0;
};

// A started task behind its plan.
CTaskParameter Behind()
{
    // The numbers are chosen so that mixed-up fields show: expected is 40 but expected_pct is
    // 42.6, so [予定] gives 40 and [予定%] gives 43%. The differences follow from them: 30 - 40 = -10
    // and 30 - 42.6 = -12.6. Tests change single fields of this record, and nothing recomputes the
    // rest.
    CTaskParameter r;
    r.state = 2;
    r.priority = 1;
    r.p = true;
    r.computed = true;
    r.deg = 30;
    r.actual_pct = 30;
    r.deg_min = 0;
    r.deg_max = 100;
    r.expected = 40;
    r.expected_pct = 42.6;
    r.value_diff = -10;
    r.pct_diff = -12.6;
    r.plan_begin = Ymd(2024, 1, 5);
    r.plan_end = Ymd(2024, 1, 18);
    r.plan_days = 9.5;
    return r;
}

class NameFormatTest : public ::testing::Test {
protected:
    std::wstring Expand(const std::wstring& format, const std::wstring& dateFormat = L"[YYYY]/[MM]/[DD]")
    {
        // Has to start empty, because ExpandNameFormat leaves a string that already holds text
        // untouched.
        std::wstring result;
        ExpandNameFormat(dateFormat, result, task.get(), format);
        return result;
    }

    // Declaration order matters: host is built before useHost refers to it, and the task is
    // created last. Destruction runs in reverse, so the task goes first and the host outlives its
    // registration.
    DocumentHost host;
    ScopedModelHost useHost{host};
    TaskPtr task = CTask::Create();
};

} // namespace

TEST(DisplayTemplates, StateWords)
{
    // The index is the state code. Codes 0 and 6 have no word, and codes outside 0 to 10 give an
    // empty string rather than null, which the comparisons below the loop pin.
    const wchar_t* words[] = {L"", L"遅延", L"遅延", L"進行", L"遅延", L"予定", L"", L"待機", L"待機", L"中止", L"完了"};
    for (int code = 0; code <= 10; ++code)
        EXPECT_STREQ(GetStateWord(code), words[code]) << code;
    EXPECT_STREQ(GetStateWord(11), L"");
    EXPECT_STREQ(GetStateWord(-1), L"");
}

TEST(DisplayTemplates, SnapToZero)
{
    // The limit itself is kept: 0.000009 becomes 0, but 0.00001 stays, and the same holds for
    // negative values. Values such as 0.04 are not rounded here, which matters later for the
    // bracketed difference token.
    const std::pair<double, double> cases[] = {
        {0.0, 0.0},           {0.000009, 0.0},     {-0.000009, 0.0}, {0.00001, 0.00001},
        {-0.00001, -0.00001}, {0.04, 0.04},        {-3.5, -3.5},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(SnapToZero(in), out) << in;
}

TEST(DisplayTemplates, EraYears)
{
    struct Case {
        DateValue date;
        const wchar_t* token;
        const char* text;
    } cases[] = {
        {Ymd(1989, 1, 7), L"J", "昭和 64"},
        {Ymd(1989, 1, 7), L"jj", "S64"},
        {Ymd(1989, 1, 8), L"J", "平成 元"},
        {Ymd(1989, 1, 8), L"JJ", "平成 元"},
        {Ymd(1989, 1, 8), L"jj", "H01"},
        {Ymd(1989, 1, 8), L"j", "H1"},
        {Ymd(2019, 4, 30), L"JJ", "平成 31"},
        {Ymd(2019, 4, 30) + 0.9999, L"j", "H31"},
        {Ymd(2019, 5, 1), L"J", "令和 元"},
        {Ymd(2019, 5, 1), L"JJ", "令和 元"},
        {Ymd(2019, 5, 1), L"j", "R1"},
        {Ymd(2019, 5, 1), L"jj", "R01"},
        {Ymd(2024, 3, 15), L"JJ", "令和 06"},
        {Ymd(2024, 3, 15), L"J", "令和 6"},
        {Ymd(2024, 3, 15), L"j", "R6"},
        {Ymd(2118, 1, 1), L"JJ", "令和 00"},
        {Ymd(1926, 12, 25), L"J", "昭和 元"},
        {Ymd(1926, 12, 25), L"jj", "S01"},
        {Ymd(1926, 12, 24), L"J", "大正 15"},
        {Ymd(1912, 7, 30), L"JJ", "大正 元"},
        {Ymd(1912, 7, 30), L"j", "T1"},
        {Ymd(1912, 7, 29), L"JJ", "明治 45"},
        {Ymd(1868, 1, 1), L"J", "明治 元"},
        {Ymd(1868, 1, 1), L"jj", "M01"},
        {Ymd(1867, 12, 31), L"jj", "M00"}, // earlier dates count as the first era
        {Ymd(2024, 3, 15), L"xx", "令和 06"},  // not a lower-case j: the era name
        {Ymd(2024, 3, 15), L"Jj", "令和 06"},
        {Ymd(2024, 3, 15), L"JJJ", "err"},
        {Ymd(2024, 3, 15), L"", "err"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(U8(FormatEraYear(c.token, c.date)), c.text) << U8(c.token) << " " << U8(FormatDateText(c.date));
}

TEST(DisplayTemplates, DateTokens)
{
    const DateValue date = Ymd(2024, 3, 5) + 0.75; // the time of day plays no part
    struct Case {
        const wchar_t* format;
        const char* text;
    } cases[] = {
        {L"[J]", "R6"},
        {L"[Y]", "2024"},
        {L"[M]", "3"},
        {L"[D]", "5"},
        {L"[JJ]", "R06"},
        {L"[YY]", "24"},
        {L"[MM]", "03"},
        {L"[DD]", "05"},
        {L"[YYYY]", "2024"},
        {L"[D]-[D] [d] [YYY] [$D]", "5-5 [d] [YYY] [$D]"},
        {L"no tokens", "no tokens"},
        {L"", ""},
    };
    for (const Case& c : cases) {
        // Old content shows that the result is replaced, not appended to, even by an empty
        // template. The returned reference must be the caller's own string.
        std::wstring result = L"old";
        std::wstring& back = ExpandDateFormat(date, result, c.format);
        EXPECT_EQ(&back, &result);
        EXPECT_EQ(U8(result), c.text) << U8(c.format);
    }
    // Pins both the texts and the order of the preset table. The loop runs to
    // kDateFormatPresetCount, so a new preset needs an entry here at the same index, or the loop
    // reads past the end of this array.
    const char* presets[] = {"R06年03月05日", "03月05日", "2024.03.05", "24.03.05", "03.05",
                             "2024/03/05",    "24/03/05", "03/05",      "R6年3月5日", "3月5日",
                             "2024.3.5",      "3.5",      "2024/3/5",   "3/5"};
    for (int i = 0; i < kDateFormatPresetCount; ++i) {
        std::wstring result;
        EXPECT_EQ(U8(ExpandDateFormat(date, result, DateFormatPresets[i])), presets[i]) << i;
    }
    std::wstring result;
    EXPECT_EQ(U8(ExpandDateFormat(Ymd(2005, 1, 2), result, L"[YY]/[M]")), "05/1");
    // Years below 1000 are padded to four digits by [YYYY] but not by [Y].
    EXPECT_EQ(U8(ExpandDateFormat(Ymd(987, 11, 2), result, L"[YYYY]/[Y]")), "0987/987");
}

TEST(DisplayTemplates, DatesThatDoNotCount)
{
    // Status and value both matter: 0.0 is refused although its status was not set to null, and
    // 45000.0 is refused because its status is null. In these cases the literal words around the
    // token vanish too, so the whole result is empty.
    const DateValue dates[] = {DateValue::Null(), DateValue::Invalid(), DateValue(0.0), DateValue(45000.0,
                                                                                                   DateValue::null)};
    for (const DateValue& d : dates) {
        std::wstring result = L"old";
        EXPECT_EQ(ExpandDateFormat(d, result, L"text [YYYY] text"), L"");
        result = L"old";
        EXPECT_EQ(ExpandOccurrenceDateFormat(d, result, L"text [$YYYY] text"), L"");
    }
}

TEST(DisplayTemplates, OccurrenceTokens)
{
    const DateValue monday = Ymd(2024, 1, 8);
    struct Case {
        const wchar_t* format;
        const char* text;
    } cases[] = {
        {L"[$YYYY]/[$MM]/[$DD]([$a])", "2024/01/08(月)"},
        {L"[$A]", "月曜日"},
        {L"[$J] [$JJ] [$Y] [$YY] [$M] [$D]", "R6 R06 2024 24 1 8"},
        {L"[YYYY] [$yyyy] [$a][$a]", "[YYYY] [$yyyy] 月月"},
    };
    for (const Case& c : cases) {
        std::wstring result;
        EXPECT_EQ(U8(ExpandOccurrenceDateFormat(monday, result, c.format)), c.text) << U8(c.format);
    }
    const char* shortNames[] = {"日", "月", "火", "水", "木", "金", "土"};
    const char* longNames[] = {"日曜日", "月曜日", "火曜日", "水曜日", "木曜日", "金曜日", "土曜日"};
    for (int i = 0; i < 7; ++i) {
        // The extra half day checks that a time of noon does not shift the weekday.
        const DateValue day = Ymd(2024, 1, 7) + i + 0.5; // 2024-01-07 is a Sunday
        std::wstring result;
        EXPECT_EQ(U8(ExpandOccurrenceDateFormat(day, result, L"[$a]/[$A]")),
                  std::string(shortNames[i]) + "/" + longNames[i]);
    }
}

TEST_F(NameFormatTest, EveryTaskToken)
{
    host.records[task.get()] = Behind();
    struct Case {
        const wchar_t* format;
        const char* text;
    } cases[] = {
        {L"[状態]", "遅延"},
        {L"[予定開始日]", "2024/01/05"},
        {L"[予定終了日]", "2024/01/18"},
        {L"[予定日数]", "9.5"},
        {L"[(予定時間4)]", "38"},
        {L"[(予定時間8)]", "76"},
        {L"[(予定時間24)]", "228"},
        {L"[優先度]", "A"},
        {L"[予定]", "40"},
        {L"[予定%]", "43%"},
        {L"[進捗]", "30"},
        {L"[進捗%]", "30%"},
        {L"[進捗差]", "-10"},
        {L"[(進捗差)]", "(-10)"},
        {L"[進捗差%]", "-12%"},
        {L"[(進捗差%)]", "(-12%)"},
        {L"[進捗/予定]", "30/40"},
        {L"[進捗%/予定%]", "30%/43%"},
        {L"[終了値]", "100"},
        {L"[開始値]", "0"},
        {L"[状態]/[状態] [未知] [進捗", "遅延/遅延 [未知] [進捗"},
        {L"[状態]:[進捗%]([(進捗差%)])", "遅延:30%((-12%))"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(U8(Expand(c.format)), c.text) << U8(c.format);
    EXPECT_EQ(U8(Expand(L"[予定開始日]", L"[JJ]年[MM]月[DD]日")), "R06年01月05日");
}

TEST_F(NameFormatTest, EmptyValues)
{
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing. Each one alters
        // a fresh record or the shared task before the template is expanded.
        void (*change)(CTaskParameter&, CTask&);
        const wchar_t* format;
        const char* text;
    } cases[] = {
        {"p off empties the progress tokens",
         [](CTaskParameter& r, CTask&) { r.p = false; },
         L"[予定]|[予定%]|[進捗]|[進捗%]|[進捗差]|[(進捗差)]|[進捗差%]|[(進捗差%)]|[進捗/予定]|[進捗%/予定%]|[終了値]|[開始値]",
         "|||||||||||"},
        {"p off keeps the others", [](CTaskParameter& r, CTask&) { r.p = false; },
         L"[状態] [優先度] [予定日数] [予定終了日]", "遅延 A 9.5 2024/01/18"},
        {"no plan",
         [](CTaskParameter& r, CTask&) {
             // Zero days still print as 0, whereas the three hour tokens and both dates become
             // empty.
             r.plan_begin.SetNull();
             r.plan_end.SetNull();
             r.plan_days = 0;
         },
         L"<[予定日数]|[(予定時間4)]|[(予定時間8)]|[(予定時間24)]|[予定開始日]|[予定終了日]>", "<0|||||>"},
        {"plan dates at 0.0 do not count",
         [](CTaskParameter& r, CTask&) { r.plan_begin = DateValue(0.0); }, L"<[予定開始日]>", "<>"},
        {"folder has no priority", [](CTaskParameter&, CTask& t) { t.folder = true; }, L"<[優先度]>", "<>"},
        {"priority words",
         [](CTaskParameter& r, CTask&) { r.priority = 2; }, L"[優先度]", "緊急"},
        {"state without a word", [](CTaskParameter& r, CTask&) { r.state = 6; }, L"<[状態]>", "<>"},
        {"state 5", [](CTaskParameter& r, CTask&) { r.state = 5; }, L"[状態]", "予定"},
        {"percent difference -0.4", [](CTaskParameter& r, CTask&) { r.pct_diff = -0.4; },
         L"[進捗差%]<[(進捗差%)]>", "0%<>"},
        {"percent rounding", [](CTaskParameter& r, CTask&) { r.expected_pct = 49.5; r.actual_pct = -12.7; },
         L"[予定%] [進捗%] [進捗%/予定%]", "50% -12% -12%/50%"},
        {"tiny value difference", [](CTaskParameter& r, CTask&) { r.value_diff = 0.000005; },
         L"[進捗差]<[(進捗差)]>", "0<>"},
        {"small value difference", [](CTaskParameter& r, CTask&) { r.value_diff = 0.04; },
         L"[進捗差]<[(進捗差)]>", "0<(0)>"},
        {"decimal values", [](CTaskParameter& r, CTask&) { r.deg = 2.5; r.expected = 2.0; r.deg_min = -1.26; },
         L"[進捗/予定] [開始値]", "2.5/2 -1.3"},
        {"hours of a half day", [](CTaskParameter& r, CTask&) { r.plan_days = 0.5; },
         L"[(予定時間4)] [(予定時間8)] [(予定時間24)]", "2 4 12"},
    };
    for (const Case& c : cases) {
        CTaskParameter r = Behind();
        // The task is shared by all cases, so the folder flag has to be reset. Otherwise the
        // folder case would blank the priority in the case that follows it.
        task->folder = false;
        c.change(r, *task);
        host.records[task.get()] = r;
        EXPECT_EQ(U8(Expand(c.format)), c.text) << c.what;
    }
}

TEST_F(NameFormatTest, WhenNothingIsExpanded)
{
    host.records[task.get()] = Behind();
    // A result that already has text counts as the caller's own value and wins over the template.
    std::wstring result = L"own value";
    ExpandNameFormat(L"[YYYY]", result, task.get(), L"[状態]");
    EXPECT_EQ(U8(result), "own value");

    host.parameter_requests = 0;
    EXPECT_EQ(U8(Expand(L"no brackets")), "no brackets");
    EXPECT_EQ(host.parameter_requests, 0);

    // Without a record the template is copied with its tokens unexpanded. Without a document,
    // tested below, the result stays empty even though the task still has its record.
    TaskPtr other = CTask::Create(); // no record
    result.clear();
    ExpandNameFormat(L"[YYYY]", result, other.get(), L"[状態] text");
    EXPECT_EQ(U8(result), "[状態] text");

    host.document = false;
    result.clear();
    ExpandNameFormat(L"[YYYY]", result, task.get(), L"[状態]");
    EXPECT_TRUE(result.empty());
}

TEST_F(NameFormatTest, UserColumnDefaults)
{
    host.records[task.get()] = Behind();
    struct Case {
        const char* what;
        int column;
        const wchar_t* enable; // null: missing
        const wchar_t* dateFormat;
        const wchar_t* start;
        const char* text;
    } cases[] = {
        {"missing Enable", 1, nullptr, nullptr, L"", ""},
        {"Enable FALSE", 1, L"FALSE", nullptr, L"", ""},
        {"Enable 0", 1, L"0", nullptr, L"", ""},
        {"Enable true, default date template", 1, L"true", nullptr, L"", "遅延:R06年01月05日"},
        {"Enable TRUE, own date template", 1, L"TRUE", L"[M]/[D]", L"", "遅延:1/5"},
        {"any other text is on", 12, L"yes", nullptr, L"", "遅延:R06年01月05日"},
        {"own value kept", 1, L"true", nullptr, L"mine", "mine"},
    };
    for (const Case& c : cases) {
        // Settings from the previous case, above all its own DateFmt, must not leak into the next
        // one.
        host.profile.clear();
        // Section names carry a two-digit column number. Just columns 1 and 12 are mapped here, so
        // a case for another column needs this line extended.
        const std::wstring section = c.column == 1 ? L"Column01" : L"Column12";
        // A null entry leaves the key absent, which has to act as off, just like FALSE and 0.
        if (c.enable)
            host.profile[{section, L"Enable"}] = c.enable;
        // Stored even when the column is off, so an empty text there is due to Enable and not to
        // an absent template.
        host.profile[{section, L"Default"}] = L"[状態]:[予定開始日]";
        // The date template lives in the section without a number, apart from the per-column
        // Enable and Default keys.
        if (c.dateFormat)
            host.profile[{L"Column", L"DateFmt"}] = c.dateFormat;
        std::wstring result = c.start;
        GetUserColumnDefaultText(result, task.get(), c.column);
        EXPECT_EQ(U8(result), c.text) << c.what;
    }
    // On, without a Default template: stays empty.
    host.profile.clear();
    host.profile[{L"Column03", L"Enable"}] = L"true";
    std::wstring result;
    GetUserColumnDefaultText(result, task.get(), 3);
    EXPECT_TRUE(result.empty());
}

TEST_F(NameFormatTest, ComputedRecordsFromTheDocument)
{
    // The document's records are those of ComputeTaskParameter.
    ScopedTimeZone tz("Asia/Tokyo");
    // 03:00 UTC is noon on 10 January in Tokyo, the first of the two plan days. The time zone is
    // set beforehand so that the fixed instant is read as that local day.
    ManualClock clock(UnixMsUtc(2024, 1, 10, 3, 0));
    ScopedClock useClock(clock);
    TaskPtr root = CTask::Create(nullptr, nullptr, TaskNodeKind::Root);
    TaskPtr file = CTask::Create(root.get(), nullptr, TaskNodeKind::File);
    CCalendar cal;
    host.file_calendars[file.get()] = &cal;
    TaskPtr t = CTask::Create(file.get());
    t->begin = Ymd(2024, 1, 10);
    t->end = Ymd(2024, 1, 11);
    t->p = true;
    t->deg = 25;
    VornApp::ComputeTaskParameter(&host.records[t.get()], t.get());
    std::wstring result;
    ExpandNameFormat(L"[M]/[D]", result, t.get(), L"[状態] [予定開始日]-[予定終了日] [予定日数]日 [進捗%/予定%]");
    // Both end days count, so 10 to 11 January is 2 days. The expected share is 50%, one day of
    // two, even though the clock stands at noon of the first.
    EXPECT_EQ(U8(result), "予定 1/10-1/11 2日 25%/50%");
}
