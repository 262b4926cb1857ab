// The property pane's rules: masks to pages and captions, the attachment
// caption, the choice of dialog, the focus movement.
#include "panes/PropertyTabs.h"

#include "tests/document/DocumentTestSupport.h"

#include "foundation/settings/Profile.h"

#include <gtest/gtest.h>

using property::Kind;

namespace {

// Turns the literals into strings, so that comparisons look at the text and not at pointers.
std::vector<std::wstring> Captions(std::initializer_list<const wchar_t*> list)
{
    return std::vector<std::wstring>(list.begin(), list.end());
}

} // namespace

// The setting is first cut down to the mask valid for the kind, then the mask gives the captions.
// For a task, 0x104 loses 0x100 and bit 4 and gains bit 1, which leaves 0x1. For a file, 0x1B
// keeps only bits 1 and 8, which is 0x09.
TEST(PropertyTabs, TabSettingGivesThePagesInTableOrderFollowedByPlus)
{
    struct Case {
        const char* name;
        Kind kind;
        uint32_t setting;
        uint32_t mask;
        std::vector<std::wstring> captions;
    };
    // Table order is not bit order: under 0xFB the second 予定 and 実績 have bits above 0x10, yet
    // stand before 詳細 (8) and 添付 (0x10).
    const Case cases[] = {
        {"task 1B", Kind::Task, 0x1B, 0x1B, Captions({L"基本　", L"予定　", L"詳細　", L"添付　", L"＋"})},
        {"file 1B", Kind::File, 0x1B, 0x09, Captions({L"ファイル　", L"詳細　", L"＋"})},
        {"task 0", Kind::Task, 0x0, 0x1, Captions({L"基本　", L"＋"})},
        {"file 0", Kind::File, 0x0, 0x1, Captions({L"ファイル　", L"＋"})},
        {"task FF", Kind::Task, 0xFF, 0xFB,
         Captions({L"基本　", L"予定　", L"予定　", L"実績　", L"詳細　", L"添付　", L"表　", L"＋"})},
        {"task 0x104", Kind::Task, 0x104, 0x1, Captions({L"基本　", L"＋"})},
    };
    for (const Case& c : cases) {
        const uint32_t mask = property::ApplyTabMask(c.setting, c.kind);
        EXPECT_EQ(mask, c.mask) << c.name;
        EXPECT_EQ(property::TabCaptions(c.kind, mask), c.captions) << c.name;
    }
}

TEST(PropertyTabs, PagesCarryTheirDialogsAndHosts)
{
    const std::vector<property::PageSpec> task = property::PagesForMask(Kind::Task, 0xFB);
    // Stops the test here on a wrong count, since the loop indexes both seven-entry arrays by
    // page.
    ASSERT_EQ(task.size(), 7u);
    const int dialogs[] = {141, 142, 151, 152, 5112, 5113, 5105};
    // 0 stands for a page placed directly in the dialog. Host ids are not unique: 142 and 151
    // share 256, 152 and 5112 share 257, so an id alone does not identify a page.
    const int hosts[] = {0, 256, 256, 257, 257, 0, 259};
    for (size_t i = 0; i < task.size(); ++i) {
        EXPECT_EQ(task[i].dialog_id, dialogs[i]) << i;
        EXPECT_EQ(task[i].host_id, hosts[i]) << i;
        EXPECT_EQ(task[i].placement == property::Placement::Direct, hosts[i] == 0) << i;
        EXPECT_EQ(std::wstring(task[i].caption).back(), L'\u3000') << i;
    }
    // Dialog 5112 serves both kinds, but sits in host 273 here and in 257 for a task.
    const std::vector<property::PageSpec> file = property::PagesForMask(Kind::File, 0x9);
    ASSERT_EQ(file.size(), 2u);
    EXPECT_EQ(file[0].dialog_id, 5107);
    EXPECT_EQ(file[0].host_id, 272);
    EXPECT_EQ(file[1].dialog_id, 5112);
    EXPECT_EQ(file[1].host_id, 273);
}

// An empty profile yields the default 0x1B. Leading zeros in the stored text do not matter:
// 000000FF reads as 0xFF.
TEST(PropertyTabs, TabSettingIsReadAsHexadecimalWith1BWhenMissing)
{
    CProfile profile;
    EXPECT_EQ(property::ReadTabSetting(profile), 0x1Bu);
    profile.SetString(L"Property", L"Tab", L"000000FF");
    EXPECT_EQ(property::ReadTabSetting(profile), 0xFFu);
}

TEST(PropertyTabs, AttachmentCaptionCountsTheAttachments)
{
    // The size_t{} picks the overload that takes a count; a bare 0 could also be read as a null
    // document pointer. Zero attachments give the caption without a number.
    EXPECT_EQ(property::AttachmentTabCaption(size_t{0}), L"添付　");
    EXPECT_EQ(property::AttachmentTabCaption(size_t{3}), L"添付(3)　");
    EXPECT_EQ(property::AttachmentTabCaption(size_t{255}), L"添付(255)　");
}

// The focused page, not the current tab, is the starting point for a move: with current 0 and
// focus on 2 of 3 pages, the next is (2 + 1) wrapped to 0. Without a focused page the current tab
// is taken, or page 0 if that tab is no page. With no pages the answer is -1.
TEST(PropertyTabs, FocusMovesToTheNextPageOrIntoTheCurrentOne)
{
    struct Case {
        int current, count, focused;
        bool next;
        int expected;
    };
    const Case cases[] = {
        {0, 3, 2, true, 0},   // from the last page to the first
        {0, 3, 0, true, 1},   {1, 3, 1, false, 1}, {2, 3, -1, true, 2}, // no focus: the current tab
        {3, 3, -1, false, 0}, // the "＋" tab is no page
        {-1, 3, -1, true, 0}, {0, 0, -1, true, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(property::FocusTarget(c.current, c.count, c.focused, c.next), c.expected)
            << c.current << "/" << c.count << "/" << c.focused << "/" << c.next;
}

class PropertyChoiceTest : public VornDocTest {};

// The result is -1 when there is nothing to decide on, which callers must not use as an index.
// Otherwise only a file node gives the file property; even the root counts as a task here.
TEST_F(PropertyChoiceTest, FileNodeShowsTheFilePropertyAnythingElseTheTasks)
{
    CTask* file = AddFile(L"計画");
    CTask* folder = AddTask(file, L"フォルダ", true);
    CTask* task = AddTask(folder, L"作業");
    EXPECT_EQ(property::ChooseProperty(nullptr), -1);
    EXPECT_EQ(property::ChooseProperty(doc_.get()), -1) << "empty selection keeps the one shown";
    struct Case {
        CTask* task;
        int expected;
    };
    const Case cases[] = {{file, property::kFileProperty},
                          {folder, property::kTaskProperty},
                          {task, property::kTaskProperty},
                          {doc_->root.get(), property::kTaskProperty}};
    for (const Case& c : cases) {
        doc_->selection = {c.task};
        EXPECT_EQ(property::ChooseProperty(doc_.get()), c.expected) << c.expected;
    }
    // The first selected task decides.
    doc_->selection = {task, file};
    EXPECT_EQ(property::ChooseProperty(doc_.get()), property::kTaskProperty);
    // The attachment caption follows the same rule as the choice: it counts those of the first
    // selected task, here 2.
    task->attachments.resize(2);
    EXPECT_EQ(property::AttachmentTabCaption(doc_.get()), L"添付(2)　");
}
