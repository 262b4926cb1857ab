// Open files are known by what they are (device and inode), not by how their
// path is spelt: another spelling of an open file (a link, "..", a hard link)
// is that file, and a name differing only in letter case is another file.
#include "DocumentTestSupport.h"
#include "TaskFileWriting.h"

#include "foundation/io/FileApi.h"
#include "foundation/text/Unicode.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

using testsupport::TaskNames;
using testsupport::WriteTaskFile;

// Adds to the document fixture a folder for real files on disk, which the tests link, delete and
// spell in several ways.
class FileIdentityTest : public VornDocTest {
protected:
    void SetUp() override
    {
        VornDocTest::SetUp();
        // Waits that go through this hook return at once, so no test spends real time on them. The
        // hook is static and outlives the fixture, which is why TearDown has to reset it.
        VornApp::SetSleepForTests([](uint32_t) {});
    }
    void TearDown() override
    {
        VornApp::SetSleepForTests(nullptr);
        VornDocTest::TearDown();
    }
    std::vector<CTask*> Files()
    {
        std::vector<CTask*> files;
        // The recycle bin is also a child of the root; leaving it out makes the size of the list
        // the number of open files.
        for (const TaskPtr& child : doc_->root->children)
            if (child->type != L"recycler")
                files.push_back(child.get());
        return files;
    }
    testsupport::TempDir dir_;
};

TEST_F(FileIdentityTest, ANameDifferingOnlyInCaseIsAnotherFile)
{
    // Needs a file system that tells letter case apart; on another one the second write would
    // replace the first file.
    const std::wstring upper = dir_.wfile("Case.xhc5");
    const std::wstring lower = dir_.wfile("case.xhc5");
    WriteTaskFile(upper, {L"upper"});
    WriteTaskFile(lower, {L"lower"});
    ASSERT_TRUE(doc_->OnOpenDocument(upper));
    ASSERT_TRUE(doc_->OnOpenDocument(lower));
    ASSERT_EQ(Files().size(), 2u) << "the second file opens beside the first";
    CTask* second = doc_->FindFileByPath(lower);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, doc_->FindFileByPath(upper));
    // The task name shows that the node was loaded from the second file and is not a copy of the
    // first.
    EXPECT_EQ(TaskNames(second), (std::vector<std::wstring>{L"lower"}));
    EXPECT_EQ(doc_->GetFileInfo(second).path, lower);
}

TEST_F(FileIdentityTest, AnotherSpellingOfAnOpenFileIsThatFile)
{
    ASSERT_EQ(::mkdir(dir_.file("sub").c_str(), 0700), 0);
    const std::wstring path = dir_.wfile("plan.xhc5");
    // Has to come before the ::link call below, since a hard link can only be made to an existing
    // file.
    WriteTaskFile(path, {L"a"});
    ASSERT_EQ(::symlink(dir_.file("plan.xhc5").c_str(), dir_.file("link.xhc5").c_str()), 0);
    // Points back to the folder that holds "sub", so "sub/up/plan.xhc5" leads to the same
    // plan.xhc5.
    ASSERT_EQ(::symlink(dir_.path().c_str(), dir_.file("sub/up").c_str()), 0);
    ASSERT_EQ(::link(dir_.file("plan.xhc5").c_str(), dir_.file("hard.xhc5").c_str()), 0);
    ASSERT_TRUE(doc_->OnOpenDocument(path));
    CTask* file = doc_->current_file;
    struct Case {
        const char* name;
        std::wstring path;
    } cases[] = {
        {"a symbolic link", dir_.wfile("link.xhc5")},
        {"through \"..\"", dir_.Wide() + L"sub/../plan.xhc5"},
        {"through a linked folder", dir_.Wide() + L"sub/up/plan.xhc5"},
        {"a hard link", dir_.wfile("hard.xhc5")},
        {"repeated separators", dir_.Wide() + L"/./plan.xhc5"},
    };
    for (const Case& c : cases) {
        // Opening a file that is already open succeeds without adding a node, and a lookup by the
        // new spelling returns the node of the first opening.
        EXPECT_TRUE(doc_->OnOpenDocument(c.path)) << c.name;
        EXPECT_EQ(Files().size(), 1u) << c.name << ": opened a second time";
        EXPECT_EQ(doc_->FindFileByPath(c.path), file) << c.name;
        EXPECT_TRUE(doc_->IsPathOfOpenFile(c.path)) << c.name;
    }
}

TEST_F(FileIdentityTest, WithoutTheFileOnDiskThePathTextDecides)
{
    const std::wstring path = dir_.wfile("gone.xhc5");
    WriteTaskFile(path, {L"a"});
    ASSERT_TRUE(doc_->OnOpenDocument(path));
    // With the file gone there is no device and inode left to compare, so only the path text can
    // match. "./" is normalised away, but letter case still counts: "Gone.xhc5" is not the open
    // file.
    ASSERT_EQ(::unlink(dir_.file("gone.xhc5").c_str()), 0);
    // The open file's own path, spelt the same or normalised, is still it.
    EXPECT_TRUE(doc_->OnOpenDocument(path));
    EXPECT_TRUE(doc_->OnOpenDocument(dir_.Wide() + L"./gone.xhc5"));
    EXPECT_EQ(Files().size(), 1u);
    EXPECT_FALSE(doc_->IsPathOfOpenFile(dir_.wfile("Gone.xhc5")));
}

TEST_F(FileIdentityTest, SaveAsOntoAnotherSpellingOfAnOpenFileIsRefused)
{
    const std::wstring a = dir_.wfile("a.xhc5");
    const std::wstring b = dir_.wfile("b.xhc5");
    WriteTaskFile(a, {L"x"});
    WriteTaskFile(b, {L"y"});
    ASSERT_EQ(::symlink(dir_.file("a.xhc5").c_str(), dir_.file("alias.xhc5").c_str()), 0);
    ASSERT_TRUE(doc_->OnOpenDocument(a));
    // Opened last, b becomes the current file, the one that Save As works on below.
    ASSERT_TRUE(doc_->OnOpenDocument(b));
    CTask* file = doc_->current_file;
    Rename(file->children.at(0).get(), L"y2");
    // The alias leads to a.xhc5, which is open as well. Saving there would put two open nodes on
    // one file, so the call returns false, shows a message and leaves the path at b.
    host_.chosen_path = dir_.wfile("alias.xhc5");
    EXPECT_FALSE(doc_->OnFileSaveAs());
    EXPECT_EQ(doc_->GetFileInfo(file).path, b);
    // Stops the test here when no message was shown, because the next line reads the first box.
    ASSERT_FALSE(host_.boxes.empty());
    EXPECT_NE(host_.boxes[0].text.find(L"既に開かれているファイルのパス名と重複しています。"), std::wstring::npos);
    // A name differing from the other open file only in case is free.
    host_.boxes.clear();
    host_.chosen_path = dir_.wfile("A.xhc5");
    EXPECT_TRUE(doc_->OnFileSaveAs());
    EXPECT_EQ(doc_->GetFileInfo(file).path, dir_.wfile("A.xhc5"));
}

} // namespace
