// The trace log while a file with many recurring rules opens: the generation
// walks every task, but the log gets a bounded number of lines for the walk,
// not lines per task or per rule, so the rotating log keeps its history.
#include "DocumentTestSupport.h"

#include "foundation/base/LogFile.h"
#include "foundation/io/Paths.h"
#include "model/ReservationRule.h"
#include "model/TaskFile.h"

#include <string>

namespace {

// Writes a file of `folders` folders, each with a daily rule and
// `tasksPerFolder` tasks.
void WriteRuleFile(const std::wstring& path, int folders, int tasksPerFolder)
{
    TaskPtr root = CTask::Create(nullptr, nullptr, TaskNodeKind::File);
    root->type = L"file";
    root->name = GetPathTitle(path);
    root->folder = true;
    root->EnsureIdentity();
    CTask* lastFolder = nullptr;
    for (int f = 0; f < folders; ++f) {
        TaskPtr folder = CTask::Create(root.get(), lastFolder);
        folder->name = L"routine " + std::to_wstring(f);
        folder->folder = true;
        folder->EnsureIdentity();
        ReservationRule rule;
        rule.id = NewRandomGuid();
        rule.name = L"rule";
        rule.tn = L"made";
        rule.dm = 0;
        rule.w = -1;
        folder->SetReservationRule(-1, rule);
        CTask* last = nullptr;
        for (int t = 0; t < tasksPerFolder; ++t) {
            TaskPtr task = CTask::Create(folder.get(), last);
            task->name = L"task " + std::to_wstring(t);
            task->EnsureIdentity();
            last = task.get();
        }
        lastFolder = folder.get();
    }
    OpenFileInfo record;
    record.RenewIds(true);
    CTaskFile file;
    file.SetContent(root, record);
    VornApp::FileHandle handle = VornApp::CreateFileRetry(VornApp::kCreateAlways, VornApp::kFileAttributeNormal, path,
                                                          VornApp::kGenericRead | VornApp::kGenericWrite, false);
    ASSERT_TRUE(handle);
    ASSERT_TRUE(file.Save(handle, false, path.c_str()));
}

size_t CountLines(const std::string& text)
{
    size_t lines = 0;
    for (char c : text)
        lines += c == '\n';
    return lines;
}

class ReservationTraceTest : public VornDocTest {
protected:
    // Opens the file in a fresh document with the application's log moved to
    // a folder of its own; the lines the open wrote, and the number of
    // folders that got their generated task.
    void OpenCounting(int folders, size_t& lines, int& generated)
    {
        const std::wstring path = files_.Wide() + L"rules" + std::to_wstring(folders) + L".xhc5";
        WriteRuleFile(path, folders, 4);
        const std::string logFolder = logs_.path() + "/" + std::to_string(folders) + "/";
        app::logfile& log = app_.GetLog();
        log.open_narrow(logFolder, "app");
        doc_ = std::make_unique<CVornDoc>();
        doc_->reservation_enabled = true;
        host_.users = &users_;
        ASSERT_TRUE(doc_->OnOpenDocument(path));
        log.flush();
        ASSERT_EQ(log.index(), 0u) << "the log rotated: more than 16 KB of lines";
        lines = CountLines(testsupport::ReadFile(logFolder + "app_0.log"));
        generated = 0;
        for (const TaskPtr& file : doc_->root->children)
            for (const TaskPtr& folder : file->children)
                if (folder->folder && folder->children.size() == 5)
                    ++generated;
    }

    UserNameList users_ = MakeUsers({L"me"});
    testsupport::TempDir files_;
    testsupport::TempDir logs_;
};

// Ten times the folders, rules and tasks give the same handful of lines.
TEST_F(ReservationTraceTest, OpeningWritesBoundedTraceLinesWhateverTheTaskCount)
{
    size_t fewLines = 0, manyLines = 0;
    int fewMade = 0, manyMade = 0;
    OpenCounting(10, fewLines, fewMade);
    OpenCounting(100, manyLines, manyMade);
    EXPECT_EQ(fewMade, 10);
    EXPECT_EQ(manyMade, 100);
    EXPECT_GT(fewLines, 0u);
    EXPECT_LE(manyLines, fewLines + 2);
    EXPECT_LT(manyLines, 60u);
}

} // namespace
