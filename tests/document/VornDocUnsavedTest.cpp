// The work the end of the session could not save: the tasks of a file never
// saved are kept in the settings folder's unsaved/ and open again at the next
// start. The names a kept file takes.
#include "DocumentTestSupport.h"
#include "TaskFileWriting.h"

#include "foundation/base/LogFile.h"
#include "foundation/io/FileApi.h"
#include "foundation/io/Paths.h"
#include "foundation/text/Unicode.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using testsupport::ReadTaskFile;
using testsupport::TaskNames;

constexpr wchar_t kUntitled[] = L"無題ファイル";

// A file's name and the names of its tasks.
using FileTasks = std::pair<std::wstring, std::vector<std::wstring>>;

// Every rename into `folder` fails, as on a full disk.
class FailingRenames : public vt::FileCalls {
public:
    explicit FailingRenames(std::string folder) : folder_(std::move(folder)) {}
    int Rename(const char* from, const char* to, bool noReplace) override
    {
        if (std::strncmp(to, folder_.c_str(), folder_.size()) == 0) {
            errno = ENOSPC;
            return -1;
        }
        return vt::FileCalls::Rename(from, to, noReplace);
    }

private:
    std::string folder_;
};

class VornDocUnsavedTest : public VornDocTest {
protected:
    void SetUp() override
    {
        VornDocTest::SetUp();
        app_.GetLog().open_narrow(logs_.path() + "/", "app");
        app_.GetProfile().SetString(L"File", L"AutoSave", L"false");
    }
    void TearDown() override
    {
        vt::SetFileCallsForTests(nullptr);
        VornDocTest::TearDown();
    }

    static std::string Folder() { return NativePath(CVornDoc::KeptFilesFolder()); }
    static std::string Kept(const std::string& name) { return Folder() + name; }
    // The names in the kept files' folder, sorted.
    static std::vector<std::string> KeptNames()
    {
        std::vector<std::string> names;
        vt::ListFolder(Folder(), names);
        std::sort(names.begin(), names.end());
        return names;
    }
    // The tasks of the file at the path; none when it does not read.
    static std::vector<std::wstring> TasksIn(const std::string& path)
    {
        CTaskFile file;
        if (!ReadTaskFile(WidePath(path), file))
            return {};
        return TaskNames(file.root.get());
    }
    // A file never saved, one task per name, read as modified.
    CTask* NeverSaved(const std::wstring& name, const std::vector<std::wstring>& tasks)
    {
        CTask* file = AddFile(name);
        CTask* last = nullptr;
        for (const std::wstring& task : tasks) {
            TaskPtr made = CTask::Create(file, last);
            made->name = task;
            made->EnsureIdentity();
            last = made.get();
        }
        Record(file).changes = 1;
        return file;
    }
    // The next start: the document goes without the end of the session (as
    // at a crash, a kill or a power loss), and a new one opens what was kept.
    int NextStart()
    {
        doc_.reset();
        doc_ = std::make_unique<CVornDoc>();
        return doc_->ReopenKeptFiles();
    }
    // The open files (the recycle bin left out) with their tasks.
    std::vector<FileTasks> Files()
    {
        std::vector<FileTasks> files;
        for (const TaskPtr& child : doc_->root->children)
            if (child->type != L"recycler")
                files.emplace_back(child->name, TaskNames(child.get()));
        return files;
    }
    CTask* FileNamed(const std::wstring& name)
    {
        for (const TaskPtr& child : doc_->root->children)
            if (child->name == name)
                return child.get();
        return nullptr;
    }
    std::string LogText()
    {
        app_.GetLog().flush();
        return testsupport::ReadFile(logs_.file("app_0.log"));
    }
    static size_t Count(const std::string& text, const std::string& what)
    {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }

    testsupport::TempDir logs_;
    testsupport::TempDir docs_;
};

// A name that cannot be one plain file name, or whose kept file's name (and
// the name of the temporary file it is written through) would pass the
// system's limit of 255 bytes, is kept as an untitled file; every other name
// is kept as it is. Nothing is written outside the folder, and every file's
// tasks come back at the next start, in the order they were kept.
TEST_F(VornDocUnsavedTest, NamesThatCannotBeAKeptFileNameAreKeptAsUntitled)
{
    struct Case {
        const char* name;
        std::wstring file_name;
        std::wstring kept_as;
    } cases[] = {
        {"a plain name", L"メモ", L"メモ"},
        {"a path upwards", L"../../escape", kUntitled},
        {"a path down", L"sub/name", kUntitled},
        {"a backslash", L"a\\b", kUntitled},
        {"dot", L".", kUntitled},
        {"dot dot", L"..", kUntitled},
        {"a line break", L"改行\nあり", kUntitled},
        {"a tab", L"tab\there", kUntitled},
        {"a hidden name", L".hidden", L".hidden"},
        {"80 letters", std::wstring(80, L'a'), std::wstring(80, L'a')},
        {"81 letters", std::wstring(81, L'a'), kUntitled},
        {"5,000 letters", std::wstring(5000, L'x'), kUntitled},
        {"80 Japanese characters (240 bytes)", std::wstring(80, L'長'), std::wstring(80, L'長')},
        {"81 Japanese characters", std::wstring(81, L'長'), kUntitled},
        // Four bytes each in UTF-8: "NN " + the name + ".xhc5" fits in 255
        // bytes up to a name of 247 bytes.
        {"61 characters of four bytes (244 bytes)", std::wstring(61, L'\U00020BB7'), std::wstring(61, L'\U00020BB7')},
        {"62 characters of four bytes (248 bytes)", std::wstring(62, L'\U00020BB7'), kUntitled},
        {"80 characters of four bytes (320 bytes)", std::wstring(80, L'\U00020BB7'), kUntitled},
    };
    std::vector<std::wstring> keptNames;
    std::vector<std::vector<std::wstring>> keptTasks;
    int slot = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring task = L"task" + std::to_wstring(slot);
        CTask* file = NeverSaved(c.file_name, {task});
        ASSERT_TRUE(doc_->KeepUnsavedFile(file)) << std::strerror(errno);
        char prefix[8];
        std::snprintf(prefix, sizeof prefix, "%02d ", slot++);
        const std::string expected = prefix + Utf8FromWide(c.kept_as) + ".xhc5";
        const std::vector<std::string> names = KeptNames();
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end());
        EXPECT_EQ(TasksIn(Kept(expected)), std::vector<std::wstring>{task});
        keptNames.push_back(c.kept_as);
        keptTasks.push_back({task});
    }
    EXPECT_EQ(KeptNames().size(), std::size(cases)) << "one file each, all in the folder";
    EXPECT_FALSE(testsupport::Exists(settings_.file("escape.xhc5")));
    EXPECT_FALSE(testsupport::Exists(settings_.file("../escape.xhc5")));
    std::vector<std::string> settingsFolder;
    vt::ListFolder(settings_.path(), settingsFolder);
    for (const std::string& name : settingsFolder)
        EXPECT_EQ(name.find(".xhc5"), std::string::npos) << name;

    ASSERT_EQ(NextStart(), static_cast<int>(std::size(cases)));
    const std::vector<FileTasks> files = Files();
    ASSERT_EQ(files.size(), std::size(cases));
    int untitled = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        // Untitled files are numbered as New numbers them.
        std::wstring name = keptNames[i];
        if (name == kUntitled && untitled++ > 0)
            name += L"(" + std::to_wstring(untitled - 1) + L")";
        EXPECT_EQ(files[i].first, name);
        EXPECT_EQ(files[i].second, keptTasks[i]);
    }
}

} // namespace
