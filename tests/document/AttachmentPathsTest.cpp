#include "document/AttachmentPaths.h"

#include "tests/document/AttachmentTestSupport.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(AttachmentName, WorkingCopyKeyIsCrcAndLastOriginByteInBase32)
{
    uint8_t taskBytes[16];
    uint8_t originBytes[16];
    for (int i = 0; i < 16; ++i) {
        taskBytes[i] = static_cast<uint8_t>(i);
        originBytes[i] = static_cast<uint8_t>(16 + i);
    }
    const GUID task = GuidFromBytes(taskBytes);
    const GUID origin = GuidFromBytes(originBytes);
    // CRC-32 without final inversion over both ids, little-endian, then 0x1f.
    EXPECT_EQ(AttachmentWorkingCopyKey(task, origin), L"owa5s3q7");
    EXPECT_EQ(AttachmentWorkingCopyKey(task, origin), AttachmentWorkingCopyKey(task, origin));
    EXPECT_NE(AttachmentWorkingCopyKey(NewRandomGuid(), origin), AttachmentWorkingCopyKey(task, origin));
    for (int i = 0; i < 50; ++i) {
        const std::wstring key = AttachmentWorkingCopyKey(NewRandomGuid(), NewRandomGuid());
        ASSERT_EQ(key.size(), 8u);
        for (wchar_t c : key)
            EXPECT_TRUE((c >= L'a' && c <= L'z') || (c >= L'2' && c <= L'7')) << Utf8FromWide(key);
    }
}

TEST(AttachmentName, TaskFileKeyIsTheSha1OfTheNormalisedPathInBase32)
{
    // SHA-1("/plan.xhc5") begins d9 f3 02 e8 f7 29 e5 f3 ad 5c.
    EXPECT_EQ(TaskFileWorkingKey(L"/plan.xhc5"), L"3hzqf2hxfhs7hlk4");
    EXPECT_EQ(TaskFileWorkingKey(L"/docs/../plan.xhc5"), TaskFileWorkingKey(L"/plan.xhc5"));
    EXPECT_EQ(TaskFileWorkingKey(L"//docs/./plan.xhc5"), TaskFileWorkingKey(L"/docs/plan.xhc5"));
    EXPECT_NE(TaskFileWorkingKey(L"/other/plan.xhc5"), TaskFileWorkingKey(L"/docs/plan.xhc5"));
    EXPECT_NE(TaskFileWorkingKey(L"/docs/Plan.xhc5"), TaskFileWorkingKey(L"/docs/plan.xhc5"));
    EXPECT_EQ(TaskFileWorkingKey(L""), L"");
    const std::wstring key = TaskFileWorkingKey(L"/docs/計画.xhc5");
    ASSERT_EQ(key.size(), 16u);
    for (wchar_t c : key)
        EXPECT_TRUE((c >= L'a' && c <= L'z') || (c >= L'2' && c <= L'7')) << Utf8FromWide(key);
}

using AttachmentPathsTest = AttachmentTest;

TEST_F(AttachmentPathsTest, FolderLiesBesideTheFileOrInTheTemporaryFolderForTheBin)
{
    std::wstring folder = L"stale";
    ASSERT_TRUE(VornApp::GetAttachmentFolder(folder, task_));
    EXPECT_EQ(folder, WidePath(dir_.path()) + L"/plan(attachment)/");

    CTask* bin = AddRecycler();
    CTask* deleted = AddTask(bin, L"deleted");
    ASSERT_TRUE(VornApp::GetAttachmentFolder(folder, deleted));
    EXPECT_EQ(folder, WidePath(dir_.path()) + L"/temp/recycler(attachment)/");

    CTask* unsaved = AddTask(AddFile(L"new"), L"t");
    EXPECT_FALSE(VornApp::GetAttachmentFolder(folder, unsaved));
    EXPECT_TRUE(folder.empty());
    EXPECT_FALSE(VornApp::GetAttachmentFolder(folder, nullptr));
}

TEST_F(AttachmentPathsTest, StoredAndWorkingPathsRefuseHostileNames)
{
    AttachmentInfo record;
    record.InitNew();
    record.name = L"notes.txt";
    task_->AddAttachment(record);
    std::wstring path;
    ASSERT_TRUE(VornApp::GetAttachmentPathAt(path, task_, 0));
    EXPECT_EQ(path, WidePath(dir_.path()) + L"/plan(attachment)/" + GuidToWString(record.id) + L"/notes.txt");
    ASSERT_TRUE(VornApp::GetAttachmentTempPath(path, task_, 0));
    EXPECT_EQ(path, folders::OneTimeFolder() + TaskFileWorkingKey(WidePath(dir_.file("plan.xhc5"))) + L"/" +
                        AttachmentWorkingCopyKey(task_->id, record.origin) + L"/notes.txt");
    EXPECT_FALSE(VornApp::GetAttachmentPathAt(path, task_, 1));
    EXPECT_TRUE(path.empty());
    EXPECT_FALSE(VornApp::GetAttachmentTempPath(path, task_, -1));

    for (const std::wstring& name : {std::wstring(L"../x"), std::wstring(L"/etc/passwd"), std::wstring(L"a/b"),
                                     std::wstring(L"a\\b"), std::wstring(L"a\0b", 3), std::wstring(L"."),
                                     std::wstring(L".."), std::wstring(L"\x1b[0m")}) {
        task_->attachments[0].name = name;
        path = L"stale";
        EXPECT_FALSE(VornApp::GetAttachmentPathAt(path, task_, 0)) << Utf8FromWide(name);
        EXPECT_TRUE(path.empty());
        EXPECT_FALSE(VornApp::GetAttachmentTempPath(path, task_, 0)) << Utf8FromWide(name);
        EXPECT_TRUE(path.empty());
    }
}

// Each task file has its own folder of working copies, also for the same
// task and attachment; the tasks in the recycle bin have the bin's; a file
// that was never saved has none.
TEST_F(AttachmentPathsTest, WorkingPathLiesInTheFolderOfItsTaskFile)
{
    AttachmentInfo record;
    record.InitNew();
    record.name = L"notes.txt";
    task_->AddAttachment(record);
    const std::wstring once = folders::OneTimeFolder();
    const std::wstring attachmentPart = L"/" + AttachmentWorkingCopyKey(task_->id, record.origin) + L"/notes.txt";

    CTask* copy = AddTask(AddFile(L"plan", WidePath(dir_.file("other/plan.xhc5"))), L"task");
    copy->id = task_->id;
    copy->AddAttachment(record);
    CTask* deleted = AddTask(AddRecycler(), L"task");
    deleted->id = task_->id;
    deleted->AddAttachment(record);
    CTask* unsaved = AddTask(AddFile(L"new"), L"task");
    unsaved->id = task_->id;
    unsaved->AddAttachment(record);

    struct Case {
        const char* what;
        CTask* task;
        std::wstring file; // empty: no working path
    };
    const Case cases[] = {
        {"the plan", task_, WidePath(dir_.file("plan.xhc5"))},
        {"its copy in another folder", copy, WidePath(dir_.file("other/plan.xhc5"))},
        {"the recycle bin", deleted, CVornDoc::RecyclerPath()},
        {"a file never saved", unsaved, L""},
    };
    std::set<std::wstring> seen;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::wstring path = L"stale";
        EXPECT_EQ(VornApp::GetAttachmentTempPath(path, c.task, 0), !c.file.empty());
        if (c.file.empty()) {
            EXPECT_TRUE(path.empty());
            continue;
        }
        EXPECT_EQ(path, once + TaskFileWorkingKey(c.file) + attachmentPart);
        EXPECT_TRUE(seen.insert(path).second) << "shared with another file: " << Utf8FromWide(path);
    }
}

TEST_F(AttachmentPathsTest, WorkingPathNeedsTheOneTimeFolder)
{
    AttachmentInfo record;
    record.InitNew();
    record.name = L"a.txt";
    task_->AddAttachment(record);
    folders::SetOneTimeFolder(L"");
    std::wstring path;
    EXPECT_FALSE(VornApp::GetAttachmentTempPath(path, task_, 0));
}

TEST_F(AttachmentPathsTest, HasAttachmentNameWantsExactlyOneMatchIgnoringCase)
{
    AttachmentInfo record;
    record.InitNew();
    record.name = L"Report.PDF";
    task_->AddAttachment(record);
    EXPECT_TRUE(VornApp::HasAttachmentName(L"/x/report.pdf", task_));
    EXPECT_FALSE(VornApp::HasAttachmentName(L"/x/other.pdf", task_));
    record.InitNew();
    record.name = L"REPORT.pdf";
    task_->AddAttachment(record);
    EXPECT_FALSE(VornApp::HasAttachmentName(L"/x/report.pdf", task_));
    EXPECT_FALSE(VornApp::HasAttachmentName(L"/x/report.pdf", nullptr));
}

} // namespace
