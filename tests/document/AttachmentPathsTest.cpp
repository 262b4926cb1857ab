#include "document/AttachmentPaths.h"

#include "tests/document/AttachmentTestSupport.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(path, folders::OneTimeFolder() + AttachmentWorkingCopyKey(task_->id, record.origin) + L"/notes.txt");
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
