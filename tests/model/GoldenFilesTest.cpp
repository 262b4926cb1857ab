// The files the program writes, compared byte for byte with copies kept in
// tests/data/golden/: task files in both encodings (through Serialize and
// through a save to disk), the settings store, the INI engine, the calendar
// file and the filter file. A deliberate change of a format regenerates the
// copies with VORN_WRITE_GOLDEN=1 and shows up in the commit.
#include "foundation/settings/IniFile.h"
#include "foundation/settings/Profile.h"
#include "foundation/text/Cp932.h"
#include "foundation/text/TextHelpers.h"
#include "model/Calendar.h"
#include "model/TaskFile.h"
#include "model/TaskFilterSet.h"
#include "model/TaskFilterConditionPriority.h"
#include "model/TaskFilterConditionState.h"
#include "model/TaskFilterConditionText.h"

#include "TaskFileSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Without the environment variable the path is relative to the working directory, so the tests
// then have to be started from the source root.
std::filesystem::path GoldenFolder()
{
    const char* source = std::getenv("VORN_TEST_SOURCE_DIR");
    return std::filesystem::path(source ? source : ".") / "tests" / "data" / "golden";
}

std::string FileBytes(const std::filesystem::path& path)
{
    // Binary mode keeps line ends as they are on disk; text mode on Windows would turn CR LF into
    // LF and hide a difference. A file that can't be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Compares the bytes with the golden copy (or writes the copy when asked).
void ExpectGolden(const std::string& name, const std::string& bytes)
{
    const std::filesystem::path path = GoldenFolder() / name;
    // Just the value "1" switches to writing. The function then returns before any comparison, so
    // a run in this mode says nothing about whether the format changed. The stream does not create
    // the folder, which has to exist.
    if (const char* write = std::getenv("VORN_WRITE_GOLDEN"); write && std::string(write) == "1") {
        std::ofstream(path, std::ios::binary) << bytes;
        return;
    }
    // A failed ASSERT leaves this helper but not the calling test, so a caller with two golden
    // copies still goes on to check the second.
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    const std::string golden = FileBytes(path);
    // Sizes are compared first, which also keeps the index into the golden copy in range in the
    // loop below.
    ASSERT_EQ(bytes.size(), golden.size()) << name;
    for (size_t i = 0; i < bytes.size(); ++i)
        ASSERT_EQ(bytes[i], golden[i]) << name << ": first difference at byte " << i;
}

// A file with something of every kind a task file stores.
struct StoredTree {
    TaskPtr file = CTask::Create(nullptr, nullptr, TaskNodeKind::File);
    OpenFileInfo info;

    // Builds the same tree on each call: ids, moments and keys are constants, since a value from a
    // clock or a random source would change the stored bytes from run to run.
    StoredTree()
    {
        file->id = TestGuid(1);
        file->folder = true;
        file->open = true;
        file->todo = true;
        file->mt = DateValue::FromDateTime(2024, 5, 1, 9, 0, 0);
        file->bgcolor = 0xFF102030;
        file->res_del_over_limit = 2000;
        ReservationRule rule;
        rule.id = TestGuid(30);
        rule.name = L"毎週の定例";
        // A line break, a tab and a backslash in one value show how the format escapes them.
        rule.tc = L"line1\nline2\t\\";
        rule.dm = 1;
        rule.w = 2;
        file->rules.push_back(rule);
        auto calendar = std::make_shared<CCalendar>();
        DayValue holiday;
        holiday.name = L"休業日";
        holiday.begin = holiday.end = Ymd(2024, 5, 3);
        calendar->AddRule(holiday);
        file->calendar = calendar;
        // Three folders with four tasks each. Folder ids come from 10 + i, task ids from 20 + 4 *
        // i + j, so the last task (i = 2, j = 3) gets 31, and attachment ids from 60 + i.
        for (int i = 0; i < 3; ++i) {
            TaskPtr folder = CTask::Create(file.get());
            folder->id = TestGuid(static_cast<uint8_t>(10 + i));
            folder->folder = true;
            folder->open = i != 1;
            folder->name = L"フォルダ" + std::to_wstring(i);
            folder->ct = DateValue::FromDateTime(2023, 12, 1, 0, 0, 0);
            folder->mt = DateValue::FromDateTime(2023, 12, 2, 0, 0, 0);
            folder->relationship = 1 + i % 2;
            // The second owner holds a comma and a backslash, which a joined list of names could
            // mistake for a separator or an escape.
            folder->owners.names = {InternString(L"山田"), InternString(L"a,b\\c")};
            folder->owners.owner_mode = i == 0 ? kOwnerRestrictEdit : kOwnerRestrictReservation;
            folder->res_del_over_limit = 50 * (i + 1);
            for (int j = 0; j < 4; ++j) {
                TaskPtr t = CTask::Create(folder.get());
                t->id = TestGuid(static_cast<uint8_t>(20 + 4 * i + j));
                // The emoji has no Shift_JIS code and takes two units in UTF-16, so the two
                // encodings must treat it differently. Quotes, tab, & and <b> exercise the
                // escaping of markup.
                t->name = L"タスク～−" + std::to_wstring(j) + L" \U0001F600 \"q\" 'a' \t tab & <b>";
                // The comment mixes real line breaks with a backslash followed by the letter n;
                // the two must stay distinct in the file.
                t->comment = L"行1\r\n行2 \\n not an escape\r\n";
                t->ct = DateValue::FromDateTime(2024, 1, 2 + j, 3, 4, 5);
                t->mt = DateValue::FromDateTime(2024, 2, 2 + j, 13, 14, 15);
                t->ms = j * 60;
                t->begin = Ymd(2024, 3, 1 + j);
                t->end = j == 3 ? Ymd(2024, 3, 20) : DateValue::Null();
                t->end_act = Ymd(2024, 3, 9);
                // Products of 0.1 have no exact binary form: for j = 2 the value is
                // 0.30000000000000004. Together with deg_max and deg_min below, this pins how many
                // digits are written and how small numbers look.
                t->len = DateSpan{0.1 * (j + 1), DateValue::valid};
                t->deg = 0.25 * j;
                t->deg_max = 33.333333333333336;
                t->deg_min = 1e-7;
                t->p = true;
                t->priority = j - 2;
                t->todo = j != 2;
                t->type = L"種別";
                t->properties = {L"", L"v,1", L"\"quoted\"", L"back\\slash", L"nl\nx"};
                // Each task holds rich text but the flag is on for j = 2 alone, so the copy covers
                // both states.
                t->has_comment_rtf = j == 2;
                t->comment_rtf = Cp932FromWide(L"{\\rtf1 日本}");
                t->bookmark = j == 0;
                t->stop = j == 1 ? Ymd(2024, 4, 1) : DateValue::Null();
                t->check = Ymd(2024, 4, 2);
                t->color = 0xFF0000FF;
                t->color_active = j == 3;
                t->icon_color = j;
                t->reminder = ReminderTime{j % 2 == 0, 9, 15 * j};
                // One task in each folder has an attachment, so the copy shows tasks with and
                // without one.
                if (j == 1) {
                    AttachmentInfo att;
                    att.id = TestGuid(static_cast<uint8_t>(60 + i));
                    att.origin = att.id;
                    att.name = L"資料.pdf";
                    att.size = 1234;
                    att.ct = DateValue::FromDateTime(2024, 1, 1, 1, 1, 1);
                    att.fc = att.fm = DateValue::FromDateTime(2023, 11, 1, 1, 1, 1);
                    t->attachments.push_back(att);
                }
            }
        }
        info.id = GuidFromText(L"00112233-4455-6677-8899-aabbccddeeff");
        info.mid = TestGuid(0x77);
        info.path = L"/data/plan.xhc5";
        info.name = L"計画";
        info.ct = DateValue::FromDateTime(2024, 1, 1, 0, 0, 0);
        std::memset(info.key0.bytes, 1, sizeof info.key0.bytes);
        std::memset(info.key1.bytes, 2, sizeof info.key1.bytes);
        std::memset(info.key2.bytes, 3, sizeof info.key2.bytes);
        info.deletions[TestGuid(5)] = DateValue::FromDateTime(2024, 5, 31, 9, 0, 0);
        info.access_log[TestGuid(7)] = AccessLogEntry{DateValue::FromDateTime(2024, 2, 1, 9, 0, 0),
                                                      DateValue::FromDateTime(2024, 3, 1, 9, 0, 0)};
    }
};

class GoldenTaskFile : public TaskFileFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(GoldenTaskFile, SerializedAndSavedBytesMatchTheStoredCopy)
{
    const std::string encoding = GetParam();
    // The encoding is chosen before anything is serialized, and the same parameter goes into the
    // file name, so each encoding is held against its own copies.
    UseEncoding(encoding == "utf16" ? L"UTF-16LE" : L"shift_jis");
    const std::string name = "tasks-" + encoding + ".xhc5";

    StoredTree tree;
    CTaskFile file;
    file.SetContent(tree.file, tree.info);
    vt::buffer out;
    ASSERT_TRUE(file.Serialize(out));
    ExpectGolden(name, out.to_string());

    // A save to disk writes its own record (the access log of this
    // installation among it): a copy of its own.
    TempFolder dir;
    const std::filesystem::path path = dir.path() / "plan.xhc5";
    // A second tree is built because the first was handed to another CTaskFile; whatever that one
    // did to its nodes can't reach the saved bytes.
    StoredTree again;
    CTaskFile saving;
    saving.SetContent(again.file, again.info);
    VornApp::FileHandle handle = VornApp::CreateFileRetry(
        VornApp::kCreateAlways, VornApp::kFileAttributeNormal, path.wstring(),
        VornApp::kGenericRead | VornApp::kGenericWrite, false);
    ASSERT_TRUE(handle);
    ASSERT_TRUE(saving.Save(handle, false, path.wstring().c_str()));
    // The handle is closed before the file is read back, so that the read sees the finished file
    // and does not meet a handle still open for writing.
    handle.Close();
    ExpectGolden("saved-" + name, FileBytes(path));
}

INSTANTIATE_TEST_SUITE_P(Encodings, GoldenTaskFile, ::testing::Values("utf16", "sjis"));

TEST(GoldenFiles, SettingsStore)
{
    TempFolder dir;
    const std::wstring path = (dir.path() / "config.ini").wstring();
    CProfile profile;
    profile.SetFileName(path);
    profile.SetString(L"System", L"User", L"山田 太郎");
    // The value contains the characters an INI line gives a meaning to: the equals sign, the
    // semicolon, the backslash, a tab and a line break.
    profile.SetString(L"System", L"Text", L"a=b;c\\d\te\r\nf");
    profile.SetInt(L"System", L"Count", -42);
    profile.SetBool(L"Document", L"AutoSave", 1);
    profile.SetBool(L"Document", L"Backup", 0);
    profile.SetString(L"Chart", L"Font", L"ＭＳ ゴシック");
    profile.SetTaskColor(L"Color1", 0x80FF4020);
    profile.SetBaselineskip(1.25f);
    profile.SetString(L"~terminator", L"check", L"true");
    ASSERT_TRUE(profile.Save());
    ExpectGolden("config.ini", FileBytes(dir.path() / "config.ini"));
}

TEST(GoldenFiles, IniEngine)
{
    TempFolder dir;
    app::winifile ini;
    ini.Set(L"Window", L"Rect", L"0,0,800,600");
    ini.Set(L"Window", L"Title", L"予定 = 実績; 中止");
    // Written without escaping, this value would read back as a new section "inner" with a key of
    // its own.
    ini.Set(L"Bar-1", L"Nested", L"[inner]\nk=v\n");
    ini.Set(L"Bar-1", L"Empty", L"");
    ini.SetInt(L"Bar-1", L"Count", 7);
    // The leading zero digits of the mask show whether the hexadecimal form is padded.
    ini.SetHexDword(L"Bar-1", L"Mask", 0x00A0FF01u);
    const std::wstring path = (dir.path() / "layout.ini").wstring();
    ASSERT_TRUE(ini.Save(path));
    ExpectGolden("layout.ini", FileBytes(dir.path() / "layout.ini"));
}

TEST(GoldenFiles, CalendarFile)
{
    TempFolder dir;
    CCalendar calendar;
    // SaveFile takes no path, so the target has to be set here before it is called.
    calendar.save_path = (dir.path() / "calendar.ini").wstring();
    calendar.timestamp = Ymd(2024, 4, 1);
    DayValue sunday;
    sunday.week = 0;
    calendar.AddRule(sunday);
    DayValue saturday;
    saturday.week = 6;
    saturday.value = 0.5;
    calendar.AddRule(saturday);
    // The names include characters outside Shift_JIS (é and the emoji), two look-alike wave
    // characters and markup characters.
    const std::wstring names[] = {L"元日", L"Café", L"休み\U0001F600", L"〜～", L"a&b<c>\"d\""};
    for (int i = 0; i < 5; ++i) {
        DayValue day;
        day.name = names[i];
        day.begin = day.end = Ymd(2024, 1, 1 + i);
        calendar.AddRule(day);
    }
    ASSERT_TRUE(calendar.SaveFile());
    ExpectGolden("calendar.ini", FileBytes(dir.path() / "calendar.ini"));
}

TEST(GoldenFiles, FilterFile)
{
    ScopedTimeZone tz("JST-9");
    TempFolder dir;
    CTaskFilterSet set;
    TaskFilterPtr late = CTaskFilter::Create();
    late->name = L"遅れ & <soon>";
    late->remove_empty = true;
    auto state = std::make_shared<CTaskFilterConditionState>();
    state->state = 1;
    state->negate = false;
    // The returned condition, not the local `state`, is passed as the parent below, which nests
    // the priority condition under it. The text condition gets no parent and stands at the top
    // level.
    TaskFilterConditionPtr s = late->AddCondition(nullptr, state.get(), false);
    auto priority = std::make_shared<CTaskFilterConditionPriority>();
    priority->priority = 0;
    late->AddCondition(s.get(), priority.get(), true);
    auto text = std::make_shared<CTaskFilterConditionText>();
    text->target = kTextTargetName;
    text->text = L"会議";
    text->whole_word = true;
    late->AddCondition(nullptr, text.get(), false);
    set.Insert(*late, -1);
    // A filter without conditions is stored too, so the form of an empty entry is pinned as well.
    TaskFilterPtr empty = CTaskFilter::Create();
    empty->name = L"空";
    set.Insert(*empty, -1);
    ASSERT_TRUE(set.Save((dir.path() / "filter.xml").wstring()));
    ExpectGolden("filter.xml", FileBytes(dir.path() / "filter.xml"));
}

} // namespace
