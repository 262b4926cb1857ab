// The work the end of the session could not save: the tasks of a file never
// saved are kept in the settings folder's unsaved/ and open again at the next
// start. The names a kept file takes, the kept files that do not load, their
// order, and the life of a kept file after it was opened again: it stays on
// disk (a crash then loses nothing) until its tasks are saved under a name,
// declined by the user, or kept again in its place.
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

// A kept file that does not load (cut short, not a task file, empty) is
// skipped at the start, named in the trace log and moved aside beside
// itself as "….damaged" (never removed), so that the next start does not
// try it again; every other file there stays as it is. The files that load
// come back.
TEST_F(VornDocUnsavedTest, KeptFilesThatDoNotLoadAreSkippedAndMovedAside)
{
    ASSERT_TRUE(vt::MakeFolder(Folder()));
    testsupport::WriteTaskFile(WidePath(Kept("00 前.xhc5")), {L"前の仕事"});
    testsupport::WriteTaskFile(WidePath(Kept("04 後.xhc5")), {L"後の仕事"});
    testsupport::WriteTaskFile(docs_.wfile("whole.xhc5"), {L"一", L"二", L"三"});
    const std::string whole = testsupport::ReadFile(docs_.file("whole.xhc5"));
    ASSERT_GT(whole.size(), 200u);
    const std::string cut = whole.substr(0, whole.size() / 2);
    const std::string text = "this is no task file at all, only text that ends here";
    testsupport::WriteFile(Kept("01 途中まで.xhc5"), cut);
    testsupport::WriteFile(Kept("02 壊れ.xhc5"), text);
    testsupport::WriteFile(Kept("03 空.xhc5"), "");
    // Not the program's kept files at all.
    testsupport::WriteFile(Kept("メモ.txt"), "note");
    testsupport::WriteFile(Kept("plan.xhc5"), "not numbered");

    EXPECT_EQ(NextStart(), 2);
    EXPECT_EQ(Files(), (std::vector<FileTasks>{{L"前", {L"前の仕事"}}, {L"後", {L"後の仕事"}}}));
    const std::vector<std::string> after{"00 前.xhc5",          "01 途中まで.xhc5.damaged", "02 壊れ.xhc5.damaged",
                                         "03 空.xhc5.damaged", "04 後.xhc5",               "plan.xhc5",
                                         "メモ.txt"};
    EXPECT_EQ(KeptNames(), after) << "a kept file was removed or left in place";
    // Moved whole, byte for byte.
    EXPECT_EQ(testsupport::ReadFile(Kept("01 途中まで.xhc5.damaged")), cut);
    EXPECT_EQ(testsupport::ReadFile(Kept("02 壊れ.xhc5.damaged")), text);
    const std::string log = LogText();
    EXPECT_EQ(Count(log, "does not load, moved aside to"), 3u) << log;
    for (const char* name : {"01 ", "02 ", "03 "})
        EXPECT_NE(log.find(Folder() + name), std::string::npos) << name;

    // The next start does not try them again.
    EXPECT_EQ(NextStart(), 2);
    EXPECT_EQ(KeptNames(), after);
    EXPECT_EQ(Count(LogText(), "does not load"), 3u);
}

// Several files kept at the end of the session come back in the order they
// had, numbered ones in the order of their numbers; at the end of the
// next session each is kept again in its own file, and a new one takes the
// first free number.
TEST_F(VornDocUnsavedTest, SeveralKeptFilesComeBackInOrderAndAreKeptAgainInTheirFiles)
{
    CTask* a = NeverSaved(L"A", {L"a1"});
    CTask* named = AddFile(L"named", docs_.wfile("named.xhc5"));
    CTask* b = NeverSaved(L"B", {L"b1", L"b2"});
    CTask* c = NeverSaved(L"C", {L"c1"});
    (void)named;
    for (CTask* file : {a, b, c})
        ASSERT_TRUE(doc_->KeepUnsavedFile(file));
    const std::vector<std::string> kept{"00 A.xhc5", "01 B.xhc5", "02 C.xhc5"};
    EXPECT_EQ(KeptNames(), kept);

    ASSERT_EQ(NextStart(), 3);
    EXPECT_EQ(Files(), (std::vector<FileTasks>{{L"A", {L"a1"}}, {L"B", {L"b1", L"b2"}}, {L"C", {L"c1"}}}));
    EXPECT_EQ(KeptNames(), kept) << "the kept files stay until their tasks are elsewhere";

    // The next session: B is changed, D is new; the session ends again.
    Rename(FileNamed(L"B")->children.front().get(), L"b1 改");
    CTask* d = NeverSaved(L"D", {L"d1"});
    for (const wchar_t* name : {L"A", L"B", L"C"})
        ASSERT_TRUE(doc_->KeepUnsavedFile(FileNamed(name)));
    ASSERT_TRUE(doc_->KeepUnsavedFile(d));
    EXPECT_EQ(KeptNames(), (std::vector<std::string>{"00 A.xhc5", "01 B.xhc5", "02 C.xhc5", "03 D.xhc5"}));
    EXPECT_EQ(TasksIn(Kept("01 B.xhc5")), (std::vector<std::wstring>{L"b1 改", L"b2"}));

    ASSERT_EQ(NextStart(), 4);
    EXPECT_EQ(Files(), (std::vector<FileTasks>{
                           {L"A", {L"a1"}}, {L"B", {L"b1 改", L"b2"}}, {L"C", {L"c1"}}, {L"D", {L"d1"}}}));

    // Numbers order the files, not the names; past 09 comes 10.
    for (const std::string& name : KeptNames())
        ASSERT_TRUE(vt::RemoveFile(Kept(name)));
    testsupport::WriteTaskFile(WidePath(Kept("10 一.xhc5")), {L"10"});
    testsupport::WriteTaskFile(WidePath(Kept("02 三.xhc5")), {L"02"});
    testsupport::WriteTaskFile(WidePath(Kept("09 二.xhc5")), {L"09"});
    ASSERT_EQ(NextStart(), 3);
    EXPECT_EQ(Files(), (std::vector<FileTasks>{{L"三", {L"02"}}, {L"二", {L"09"}}, {L"一", {L"10"}}}));
    ASSERT_TRUE(doc_->KeepUnsavedFile(NeverSaved(L"新", {L"new"})));
    EXPECT_EQ(KeptNames(), (std::vector<std::string>{"00 新.xhc5", "02 三.xhc5", "09 二.xhc5", "10 一.xhc5"}));
}

// A kept file opened again stays on disk: a crash after the start loses
// nothing. Save As puts the tasks under a name, and only then the kept file
// goes.
TEST_F(VornDocUnsavedTest, AReopenedKeptFileOutlivesACrashAndGoesWhenSavedUnderAName)
{
    ASSERT_TRUE(doc_->KeepUnsavedFile(NeverSaved(L"計画メモ", {L"一", L"二"})));
    const std::vector<std::string> kept{"00 計画メモ.xhc5"};

    ASSERT_EQ(NextStart(), 1);
    EXPECT_EQ(KeptNames(), kept);
    // The crash: the document goes, nothing ends the session.
    ASSERT_EQ(NextStart(), 1);
    EXPECT_EQ(Files(), (std::vector<FileTasks>{{L"計画メモ", {L"一", L"二"}}}));
    EXPECT_EQ(KeptNames(), kept);
    CTask* file = FileNamed(L"計画メモ");
    EXPECT_TRUE(Record(file).path.empty());
    EXPECT_TRUE(Modified(file));

    // A Save As that does not save leaves the kept file.
    doc_->current_file = file;
    host_.chosen_path.clear();
    EXPECT_FALSE(doc_->OnFileSaveAs());
    EXPECT_EQ(KeptNames(), kept);

    const std::wstring saved = docs_.wfile("計画.xhc5");
    host_.chosen_path = saved;
    ASSERT_TRUE(doc_->OnFileSaveAs());
    EXPECT_EQ(Record(file).path, saved);
    EXPECT_EQ(TasksIn(NativePath(saved)), (std::vector<std::wstring>{L"一", L"二"}));
    EXPECT_EQ(KeptNames(), std::vector<std::string>{}) << "the tasks are in a named file now";
    EXPECT_EQ(NextStart(), 0);
}

// Closing a reopened file: いいえ discards its tasks, and its kept file goes
// with them; キャンセル keeps both; はい saves under a name (the kept file
// goes), or keeps everything when no name is given. Closing the window
// after いいえ discards it too, but only the state the user declined.
TEST_F(VornDocUnsavedTest, TheCloseQuestionDecidesWhetherTheKeptFileGoes)
{
    enum class Close { kFile, kWindow, kWindowAfterAnEdit, kWindowWithoutQuestions };
    struct Case {
        const char* name;
        MsgAnswer answer;
        bool give_name; // Save As gets a path
        Close close;
        bool closes;    // the question lets the file (or window) close
        bool kept_goes; // the kept file is gone afterwards
    } cases[] = {
        {"file, いいえ", MsgAnswer::No, false, Close::kFile, true, true},
        {"file, キャンセル", MsgAnswer::Cancel, false, Close::kFile, false, false},
        {"file, はい with a name", MsgAnswer::Yes, true, Close::kFile, true, true},
        {"file, はい without a name", MsgAnswer::Yes, false, Close::kFile, false, false},
        {"window, いいえ", MsgAnswer::No, false, Close::kWindow, true, true},
        {"window, キャンセル", MsgAnswer::Cancel, false, Close::kWindow, false, false},
        {"window, はい with a name", MsgAnswer::Yes, true, Close::kWindow, true, true},
        {"window, いいえ, then changed again", MsgAnswer::No, false, Close::kWindowAfterAnEdit, true, false},
        {"window without questions", MsgAnswer::No, false, Close::kWindowWithoutQuestions, true, false},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& name : KeptNames())
            ASSERT_TRUE(vt::RemoveFile(Kept(name)));
        doc_ = std::make_unique<CVornDoc>();
        ASSERT_TRUE(doc_->KeepUnsavedFile(NeverSaved(L"メモ", {L"買い物"})));
        ASSERT_EQ(NextStart(), 1);
        CTask* file = FileNamed(L"メモ");
        ASSERT_NE(file, nullptr);
        doc_->current_file = file;
        host_.answer = c.answer;
        host_.chosen_path = c.give_name ? docs_.wfile("memo" + std::to_string(++round) + ".xhc5") : L"";
        host_.boxes.clear();
        bool closes = false;
        switch (c.close) {
        case Close::kFile:
            // As the frame's 閉じる does.
            closes = doc_->AskSaveModified(file, {}) != CVornDoc::ModifiedAnswer::kRefused;
            if (closes) {
                EXPECT_TRUE(doc_->RemoveFileNode(file));
            }
            break;
        case Close::kWindow:
        case Close::kWindowAfterAnEdit:
        case Close::kWindowWithoutQuestions:
            // As the frame's close does: the questions, then the close.
            if (c.close == Close::kWindowWithoutQuestions)
                doc_->save_prompts_on = false;
            closes = true;
            for (CTask* node : doc_->BeginCloseQuestions())
                closes = closes && doc_->AskSaveModified(node, {}) != CVornDoc::ModifiedAnswer::kRefused;
            if (c.close == Close::kWindowAfterAnEdit)
                Rename(file->children.front().get(), L"買い物 追記");
            if (closes)
                doc_->PreCloseFrame();
            break;
        }
        EXPECT_EQ(closes, c.closes);
        EXPECT_EQ(host_.boxes.size(), c.close == Close::kWindowWithoutQuestions ? 0u : 1u);
        EXPECT_EQ(KeptNames().empty(), c.kept_goes);
        if (c.give_name) {
            EXPECT_EQ(TasksIn(NativePath(host_.chosen_path)), std::vector<std::wstring>{L"買い物"});
        }
    }
}

// The end of the session keeps a reopened file again in its own kept file,
// replacing it whole: while the new one cannot be written (a full disk) the
// old one stays as it was, and no second copy or scrap is left beside it.
TEST_F(VornDocUnsavedTest, KeepingAgainReplacesTheKeptFileWholeOrNotAtAll)
{
    ASSERT_TRUE(doc_->KeepUnsavedFile(NeverSaved(L"メモ", {L"一"})));
    ASSERT_EQ(NextStart(), 1);
    CTask* file = FileNamed(L"メモ");
    Rename(file->children.front().get(), L"一 改");
    const std::vector<std::string> kept{"00 メモ.xhc5"};

    FailingRenames full(Folder());
    vt::SetFileCallsForTests(&full);
    EXPECT_FALSE(doc_->KeepUnsavedFile(file));
    vt::SetFileCallsForTests(nullptr);
    EXPECT_EQ(KeptNames(), kept);
    EXPECT_EQ(TasksIn(Kept(kept[0])), std::vector<std::wstring>{L"一"}) << "the old copy was lost";

    ASSERT_TRUE(doc_->KeepUnsavedFile(file));
    EXPECT_EQ(KeptNames(), kept);
    EXPECT_EQ(TasksIn(Kept(kept[0])), std::vector<std::wstring>{L"一 改"});

    // Emptied by the user: the kept file holds the empty file, not the
    // tasks the user deleted.
    file->RemoveAllChildren();
    ASSERT_TRUE(doc_->KeepUnsavedFile(file));
    EXPECT_EQ(KeptNames(), kept);
    ASSERT_EQ(NextStart(), 1);
    EXPECT_EQ(Files(), (std::vector<FileTasks>{{L"メモ", {}}}));
}

// Only the very file the program kept goes: a file put at the kept file's
// path meanwhile (another file by the same name) is left alone, when the
// tasks are saved under a name and when they are kept again.
TEST_F(VornDocUnsavedTest, OnlyTheFileThatWasKeptIsEverRemoved)
{
    for (const bool saveAs : {true, false}) {
        SCOPED_TRACE(saveAs ? "saved under a name" : "kept again");
        for (const std::string& name : KeptNames())
            ASSERT_TRUE(vt::RemoveFile(Kept(name)));
        doc_ = std::make_unique<CVornDoc>();
        ASSERT_TRUE(doc_->KeepUnsavedFile(NeverSaved(L"メモ", {L"ours"})));
        ASSERT_EQ(NextStart(), 1);
        ASSERT_EQ(KeptNames(), std::vector<std::string>{"00 メモ.xhc5"});
        // Another file takes the name.
        testsupport::WriteTaskFile(docs_.wfile("other.xhc5"), {L"theirs"});
        ASSERT_TRUE(vt::RenameFile(docs_.file("other.xhc5"), Kept("00 メモ.xhc5")));
        testsupport::WriteFile(Kept("notes.txt"), "note");

        CTask* file = FileNamed(L"メモ");
        if (saveAs) {
            doc_->current_file = file;
            host_.chosen_path = docs_.wfile("memo.xhc5");
            ASSERT_TRUE(doc_->OnFileSaveAs());
            EXPECT_EQ(KeptNames(), (std::vector<std::string>{"00 メモ.xhc5", "notes.txt"}));
        } else {
            ASSERT_TRUE(doc_->KeepUnsavedFile(file));
            EXPECT_EQ(KeptNames(), (std::vector<std::string>{"00 メモ.xhc5", "01 メモ.xhc5", "notes.txt"}));
            EXPECT_EQ(TasksIn(Kept("01 メモ.xhc5")), std::vector<std::wstring>{L"ours"});
        }
        EXPECT_EQ(TasksIn(Kept("00 メモ.xhc5")), std::vector<std::wstring>{L"theirs"});
    }
}

} // namespace
