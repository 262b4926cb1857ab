/*
 * Checks that the sample task file is created in the data folder from the built-in resource, and
 * that an empty path comes back when nothing was written. Each test points the data folder into
 * its own temporary directory before the call, because the target path is derived from that
 * setting.
 */
#include "document/SampleTaskFile.h"

#include "foundation/app/AppFolders.h"
#include "foundation/app/Resources.h"
#include "model/Task.h"
#include "model/TaskFile.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class SampleTaskFileTest : public ::testing::Test {
protected:
    // The data folder setting lives outside the fixture, so without the reset it would still name
    // this test's temporary directory afterwards.
    void TearDown() override { folders::Reset(); }
    testsupport::TempDir dir_;
};

TEST_F(SampleTaskFileTest, WritesTheResourceUnchangedIntoNewFolders)
{
    folders::SetDataFolder(WidePath(dir_ / "deep/data/"));
    const std::wstring path = VornApp::CreateSampleTaskFile();
    EXPECT_EQ(path, WidePath(dir_ / "deep/data/予定.xhc5"));
    ResourceData resource;
    ASSERT_TRUE(FindResourceData(L"DAT", L"XHC_TEMPLATE", resource));
    const std::string written = testsupport::ReadFile(NativePath(path));
    EXPECT_EQ(written, std::string(reinterpret_cast<const char*>(resource.data), resource.size));
    ASSERT_GE(written.size(), 2u);
    EXPECT_EQ(static_cast<uint8_t>(written[0]), 0xFF); // UTF-16LE with its mark
    EXPECT_EQ(static_cast<uint8_t>(written[1]), 0xFE);

    // The model reads it as the sample's tree.
    CTaskFile file;
    vt::buffer bytes;
    bytes.write(written.data(), static_cast<uint32_t>(written.size()));
    bytes.rewind();
    ASSERT_TRUE(file.Parse(bytes));
    TaskPtr root = file.GetRoot();
    ASSERT_TRUE(root);
    // Stops the test here on a different count, since the checks below index children up to 4.
    ASSERT_EQ(root->children.size(), 5u);
    EXPECT_EQ(root->children[0]->name, L"このファイルについて");
    EXPECT_EQ(root->children[2]->name, L"使い方チェックリスト");
    EXPECT_EQ(root->children[2]->children.size(), 3u);
    EXPECT_EQ(root->children[4]->name, L"仕事");
}

TEST_F(SampleTaskFileTest, AnExistingFileIsLeftAlone)
{
    folders::SetDataFolder(dir_.Wide());
    testsupport::WriteFile(dir_ / "予定.xhc5", "mine");
    EXPECT_EQ(VornApp::CreateSampleTaskFile(), L"");
    EXPECT_EQ(testsupport::ReadFile(dir_ / "予定.xhc5"), "mine");
}

TEST_F(SampleTaskFileTest, AFolderThatCannotBeMadeGivesNoPath)
{
    // A regular file takes the place of a parent directory, so creating data/ below it fails even
    // for root, whom permission bits would not stop.
    testsupport::WriteFile(dir_ / "plain", "a file where a folder should be");
    folders::SetDataFolder(WidePath(dir_ / "plain/data/"));
    EXPECT_EQ(VornApp::CreateSampleTaskFile(), L"");
}

} // namespace
