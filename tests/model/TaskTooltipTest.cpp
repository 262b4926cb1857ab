/*
 * Checks the Japanese tooltip text that GetTooltipText builds for single tasks and for folders.
 * The tests run on ProgressFixture, whose helpers create the tasks and whose calendar and current
 * day decide the day counts. The wide result is converted to UTF-8 before it is compared with the
 * narrow literals.
 */
#include "WorkCalendarSupport.h"

#include "foundation/text/Unicode.h"

#include <string>

namespace {

using TaskTooltipTest = ProgressFixture;

const DateValue kNull = DateValue::Null();

} // namespace

TEST_F(TaskTooltipTest, TaskText)
{
    // The expected values fit a current day of 2024.1.10 with weekends off, counting that day both
    // as elapsed and as remaining. The plan from 1.5 to 1.18 has 10 working days, 4 elapsed and 7
    // left, so the target is 40. At 30 the pace needed is 70 / 7 = 10.0 a day; at 45 it is 55 / 7,
    // shown as 7.9.
    struct Case {
        const char* what;
        DateValue begin, end, beginAct, endAct;
        bool p;
        double deg;
        const char* text;
    } cases[] = {
        {"nothing to say", kNull, kNull, kNull, kNull, false, 0, ""},
        {"running behind the plan", Ymd(2024, 1, 5), Ymd(2024, 1, 18), Ymd(2024, 1, 5), kNull, true, 30,
         "予定: 2024.1.5 - 2024.1.18 (10.0日) 残日数: 7.0日\r\n目標: 40.0 (10.0 値/日)\r\n"
         "進捗: 30.0 (-10.0)\r\n進捗率: 30% (-10%)"},
        {"ahead of the plan", Ymd(2024, 1, 5), Ymd(2024, 1, 18), Ymd(2024, 1, 5), kNull, true, 45,
         "予定: 2024.1.5 - 2024.1.18 (10.0日) 残日数: 7.0日\r\n目標: 40.0 (7.9 値/日)\r\n"
         "進捗: 45.0 (+5.0)\r\n進捗率: 45% (+5%)"},
        {"finished", Ymd(2024, 1, 9), Ymd(2024, 1, 9), Ymd(2024, 1, 9), Ymd(2024, 1, 11), false, 0,
         "実績: 2024.1.9 - 2024.1.11 (3.0日) 予定: 2024.1.9 "},
        {"finished in a day", kNull, kNull, Ymd(2024, 1, 9), Ymd(2024, 1, 9), false, 0, "実績: 2024.1.9 "},
        {"starts later", Ymd(2024, 1, 15), Ymd(2024, 1, 16), kNull, kNull, false, 0,
         "予定: 2024.1.15 - 2024.1.16 (2.0日) 開始予定日まで5日"},
        {"one day later", Ymd(2024, 1, 15), Ymd(2024, 1, 15), kNull, kNull, false, 0,
         "予定: 2024.1.15 予定日まで5日"},
        {"late start", Ymd(2024, 1, 8), Ymd(2024, 1, 11), kNull, kNull, false, 0,
         "予定: 2024.1.8 - 2024.1.11 (4.0日) 残日数: 2.0日"},
        {"plan passed", Ymd(2024, 1, 2), Ymd(2024, 1, 5), kNull, kNull, false, 0,
         "予定: 2024.1.2 - 2024.1.5 (4.0日) 残日数: 0.0日"},
        {"figures before the plan", Ymd(2024, 1, 15), Ymd(2024, 1, 19), kNull, kNull, true, 0,
         "予定: 2024.1.15 - 2024.1.19 (5.0日) 開始予定日まで5日\r\n目標: 20.0 値/日\r\n進捗: 0.0\r\n進捗率: 0%"},
        {"figures, no plan", kNull, kNull, kNull, kNull, true, 25, "進捗: 25.0\r\n進捗率: 25%"},
    };
    for (const Case& c : cases) {
        TaskPtr t = Progress(c.begin, c.end, c.deg);
        t->p = c.p;
        t->begin_act = c.beginAct;
        t->end_act = c.endAct;
        // The old text proves that the result replaces the string and does not append to it; with
        // nothing to say it is emptied and the call returns false.
        std::wstring tip = L"old";
        EXPECT_EQ(t->GetTooltipText(tip), *c.text != 0) << c.what;
        EXPECT_EQ(Utf8FromWide(tip), c.text) << c.what;
    }
}

TEST_F(TaskTooltipTest, FolderText)
{
    TaskPtr folder = MixedFolder();
    std::wstring tip;
    EXPECT_TRUE(folder->GetTooltipText(tip));
    // The last line gives the number of tasks, with those still open in brackets.
    EXPECT_EQ(Utf8FromWide(tip), "進捗: 80.0 (-10.0)\r\n進捗率: 56%\r\nタスク数: 5 (3)");

    // Only tasks without figures: no value line, no open count once all end.
    TaskPtr plainFolder = Add();
    plainFolder->folder = true;
    TaskPtr a = Plain(plainFolder.get());
    // A stopped task counts as ended: one of two gives 50% and "2 (1)". When both have ended, the
    // brackets disappear.
    a->stop = Ymd(2024, 1, 2);
    TaskPtr b = Plain(plainFolder.get());
    EXPECT_TRUE(plainFolder->GetTooltipText(tip));
    EXPECT_EQ(Utf8FromWide(tip), "進捗率: 50%\r\nタスク数: 2 (1)");
    b->stop = Ymd(2024, 1, 2);
    EXPECT_TRUE(plainFolder->GetTooltipText(tip));
    EXPECT_EQ(Utf8FromWide(tip), "進捗率: 100%\r\nタスク数: 2");

    TaskPtr empty = Add();
    empty->folder = true;
    Add(empty.get())->folder = true; // folders alone count nothing
    // A folder without tasks must clear the string as well as return false, or a caller would show
    // the tooltip of another node.
    tip = L"old";
    EXPECT_FALSE(empty->GetTooltipText(tip));
    EXPECT_TRUE(tip.empty());
}
