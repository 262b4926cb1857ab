#include "DocumentTestSupport.h"
#include "SaveWorkerSupport.h"
#include "TaskFileWriting.h"

#include "document/SaveTransfer.h"
#include "document/TaskFileComplete.h"
#include "foundation/io/FileApi.h"
#include "model/TaskFileMerger.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <ftw.h>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>


namespace {

using testsupport::ReadTaskFile;
using testsupport::TaskNames;
using testsupport::WriteTaskFile;
using testsupport::WriteTaskTree;

// The word after a save whose merge dropped steps of this user's history.
constexpr wchar_t kDroppedStepsWord[] = L"元に戻す・やり直しができなくなりました";

using testsupport::StartSaveWorker;
using testsupport::WaitForExit;

// A folder for the save tests, in memory (/dev/shm) where there is one: the
// tests are about locks, merges and renames, and flushing to a real disk
// would make the many-save tests slow without testing anything more.
class SaveDir {
public:
    SaveDir()
    {
        char shm[] = "/dev/shm/vorn-save-XXXXXX";
        char tmp[] = "/tmp/vorn-save-XXXXXX";
        const char* made = ::mkdtemp(shm);
        if (!made)
            made = ::mkdtemp(tmp);
        path_ = made ? made : "";
    }
    ~SaveDir()
    {
        if (!path_.empty())
            ::nftw(
                path_.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 16,
                FTW_DEPTH | FTW_PHYS);
    }
    SaveDir(const SaveDir&) = delete;
    SaveDir& operator=(const SaveDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    std::wstring wfile(const std::string& name) const { return WidePath(file(name)); }
    std::wstring Wide() const { return WidePath(path_) + L"/"; }

private:
    std::string path_;
};

// Records what the save core hands to the transfer layer.
class RecordingTransfer : public SaveTransfer {
public:
    void PrepareJobs(const std::wstring&, const OpenFileInfo&, SaveSwitches& s) override { prepared.push_back(s); }
    void MergeServerCopy(CTaskFile&, TaskMergeDocument&, SaveSwitches& s, int) override
    {
        ++server_merges;
        if (refuse_newer)
            s.upload = false;
    }
    void Upload(const std::wstring& path, OpenFileInfo& record, const SaveSwitches&) override
    {
        uploads.push_back(path);
        uploaded_mt = record.mt;
    }
    std::vector<SaveSwitches> prepared;
    int server_merges = 0;
    bool refuse_newer = false;
    std::vector<std::wstring> uploads;
    DateValue uploaded_mt;
};

// Counts the reads through the save's exclusive handle on one file: the
// save read (and merged) the copy on disk exactly when there were any.
class DiskCopyReads : public vt::FileCalls {
public:
    explicit DiskCopyReads(std::string path) : path_(std::move(path)) {}
    int Open(const char* path, int flags, mode_t mode) override
    {
        const int fd = vt::FileCalls::Open(path, flags, mode);
        if (fd >= 0) {
            if (path_ == path && (flags & O_ACCMODE) == O_RDWR)
                held_.insert(fd);
            else
                held_.erase(fd);
        }
        return fd;
    }
    ssize_t Read(int fd, void* data, size_t size) override
    {
        if (held_.count(fd) != 0)
            ++reads;
        return vt::FileCalls::Read(fd, data, size);
    }
    int reads = 0;

private:
    std::string path_;
    std::set<int> held_;
};

// A disk with no room left: every write fails with ENOSPC.
class FullDisk : public vt::FileCalls {
public:
    ssize_t Write(int, const void*, size_t) override
    {
        errno = ENOSPC;
        return -1;
    }
};

// A disk with room for a backup's record only: the writes of every other
// file fail with ENOSPC.
class RoomForTheRecordOnly : public vt::FileCalls {
public:
    int Open(const char* path, int flags, mode_t mode) override
    {
        const int fd = vt::FileCalls::Open(path, flags, mode);
        if (fd >= 0 && std::string(path).find(".owner") != std::string::npos)
            records_.insert(fd);
        else
            records_.erase(fd);
        return fd;
    }
    ssize_t Write(int fd, const void* data, size_t size) override
    {
        if (records_.count(fd) != 0)
            return vt::FileCalls::Write(fd, data, size);
        errno = ENOSPC;
        return -1;
    }

private:
    std::set<int> records_;
};

void AddTaskTo(CVornDoc& doc, CTask* folder, const std::wstring& name);
CTask* TaskBelow(const CTask* node, const std::wstring& name);

class VornDocSaveTest : public VornDocTest {
protected:
    void SetUp() override
    {
        VornDocTest::SetUp();
        VornApp::SetSleepForTests([](uint32_t) {});
        path_ = dir_.wfile("plan.xhc5");
        WriteTaskFile(path_, {L"a", L"b"});
        ASSERT_TRUE(doc_->OnOpenDocument(path_));
        file_ = doc_->current_file;
        ASSERT_NE(file_, nullptr);
    }
    void TearDown() override
    {
        if (other_)
            CloseOther();
        VornApp::SetSleepForTests(nullptr);
        VornApp::SetCompleteCheckForTests(nullptr);
        CTaskFile::SetBackupRandomForTests(nullptr);
        VornDocTest::TearDown();
    }
    CTask* Task(const std::wstring& name)
    {
        for (const TaskPtr& child : file_->children)
            if (child->name == name)
                return child.get();
        return nullptr;
    }
    std::vector<std::wstring> NamesOnDisk()
    {
        CTaskFile file;
        if (!ReadTaskFile(path_, file))
            return {L"<unreadable>"};
        return TaskNames(file.root.get());
    }
    // Files in the folder whose names hold "~" (temporary backups).
    int Backups()
    {
        std::vector<std::wstring> list;
        ListFiles(list, dir_.Wide() + L"*~*", false);
        return static_cast<int>(list.size());
    }

    // The plan written afresh with the names and opened by this program
    // (doc_, file_) and by another one (other_, other_file_).
    void OpenInTwoPrograms(const std::vector<std::wstring>& names)
    {
        WriteTaskFile(path_, names);
        OpenWrittenPlanInTwoPrograms();
    }
    // The plan on disk opened by this program and by another one.
    void OpenWrittenPlanInTwoPrograms()
    {
        doc_ = std::make_unique<CVornDoc>();
        ASSERT_TRUE(doc_->OnOpenDocument(path_));
        file_ = doc_->current_file;
        other_ = std::make_unique<CVornDoc>();
        ASSERT_TRUE(other_->OnOpenDocument(path_));
        other_file_ = other_->current_file;
        ASSERT_NE(other_file_, nullptr);
    }
    // The program renames the file's task ten seconds after the last step.
    void RenameLater(CVornDoc& doc, CTask* file, const wchar_t* task, const wchar_t* name)
    {
        SetModelHost(&doc);
        clock_.Advance(10000);
        CTask* found = file->FindChildByName(task);
        ASSERT_NE(found, nullptr);
        doc.NoteTaskChange(found);
        found->name = name;
        ASSERT_TRUE(doc.CommitTaskChange());
    }
    // The program saves the file five seconds after the last step.
    void SaveLater(CVornDoc& doc, CTask* file)
    {
        SetModelHost(&doc);
        clock_.Advance(5000);
        ASSERT_TRUE(doc.SaveDocument(file, L""));
    }
    // Both programs save in turn, this one first when `thisFirst`, then two
    // rounds of a save of each: after every save but the first the saving
    // program's list and the file read `expected` (PlanText), and the ids
    // in its list are unique.
    void SaveInTurns(bool thisFirst, const std::string& expected);
    // The clock ten seconds on, to the start of a second: its moment.
    int64_t ToTheStartOfASecond()
    {
        clock_.Advance(10000 + (1000 - clock_.NowUnixMs() % 1000) % 1000);
        return clock_.NowUnixMs();
    }
    // The clock on to `ms` milliseconds after `start`; it never goes back.
    void ClockTo(int64_t start, int ms)
    {
        ASSERT_LE(clock_.NowUnixMs(), start + ms);
        clock_.Advance(start + ms - clock_.NowUnixMs());
    }
    // The other program saves its change, then this one's idle auto-save
    // merges it in (the boxes cleared before it).
    void OtherSavesThenAutoSave()
    {
        ASSERT_NO_FATAL_FAILURE(SaveLater(*other_, other_file_));
        SetModelHost(doc_.get());
        host_.boxes.clear();
        host_.auto_saving = true;
        ASSERT_NO_FATAL_FAILURE(SaveLater(*doc_, file_));
        host_.auto_saving = false;
    }
    // The plan 資料の印刷A, 会議室の予約B and the folder 箱 holding 箱の中,
    // written afresh and opened by this program and by another one.
    void OpenSharedPlanInTwoPrograms()
    {
        TaskPtr root = CTask::Create(nullptr, nullptr, TaskNodeKind::File);
        root->type = L"file";
        root->name = GetPathTitle(path_);
        root->folder = true;
        CTask* last = nullptr;
        for (const wchar_t* name : {L"資料の印刷A", L"会議室の予約B", L"箱"}) {
            last = CTask::Create(root.get(), last).get();
            last->name = name;
        }
        last->folder = true;
        CTask::Create(last)->name = L"箱の中";
        root->EnsureIdentity();
        OpenFileInfo record;
        record.RenewIds(true);
        ASSERT_TRUE(WriteTaskTree(path_, root, record));
        OpenWrittenPlanInTwoPrograms();
    }
    // The plan 外 and the folder 箱 holding 中1, 中2, 中3 (and, deeper,
    // 奥 below 中3), written afresh and opened by this program and by
    // another one.
    void OpenFolderPlanInTwoPrograms(bool deeper = false)
    {
        TaskPtr root = CTask::Create(nullptr, nullptr, TaskNodeKind::File);
        root->type = L"file";
        root->name = GetPathTitle(path_);
        root->folder = true;
        CTask* outside = CTask::Create(root.get()).get();
        outside->name = L"外";
        CTask* box = CTask::Create(root.get(), outside).get();
        box->name = L"箱";
        box->folder = true;
        CTask* last = nullptr;
        for (const wchar_t* name : {L"中1", L"中2", L"中3"}) {
            last = CTask::Create(box, last).get();
            last->name = name;
        }
        if (deeper) {
            last->folder = true;
            CTask::Create(last)->name = L"奥";
        }
        root->EnsureIdentity();
        OpenFileInfo record;
        record.RenewIds(true);
        ASSERT_TRUE(WriteTaskTree(path_, root, record));
        OpenWrittenPlanInTwoPrograms();
    }
    // The other program deletes `theirs` (below the plan) and, with
    // `addTo` (a folder's name, or "" for the plan), adds the task `added`
    // there; then saves, ten seconds on.
    void OtherDeletesAndSaves(const wchar_t* theirs, const wchar_t* addTo = nullptr, const wchar_t* added = nullptr)
    {
        ASSERT_NO_FATAL_FAILURE(OpenFolderPlanInTwoPrograms());
        Act(*other_);
        clock_.Advance(10000);
        ASSERT_TRUE(other_->MoveToRecycler(TaskBelow(other_file_, theirs)));
        ASSERT_TRUE(other_->CommitTaskChange());
        if (addTo != nullptr)
            AddTaskTo(*other_, *addTo ? TaskBelow(other_file_, addTo) : other_file_, added);
        ASSERT_NO_FATAL_FAILURE(SaveLater(*other_, other_file_));
    }
    // Works as the program: its document the model's host, its user (A
    // here, B in the other program) the current one.
    void Act(CVornDoc& doc)
    {
        SetModelHost(&doc);
        host_.users = &doc == doc_.get() ? &user_a_ : &user_b_;
    }
    // Ends the other program; this one's document is the model's host again.
    void CloseOther()
    {
        SetModelHost(other_.get());
        other_.reset();
        other_file_ = nullptr;
        SetModelHost(doc_.get());
    }

    SaveDir dir_;
    std::wstring path_;
    CTask* file_ = nullptr;
    // A second program with the plan open (OpenInTwoPrograms).
    std::unique_ptr<CVornDoc> other_;
    CTask* other_file_ = nullptr;
    // The users of the two programs (Act).
    UserNameList user_a_ = MakeUsers({L"A"});
    UserNameList user_b_ = MakeUsers({L"B"});
};

TEST_F(VornDocSaveTest, SaveWritesTheTreeAndLeavesNoTemporaryBackup)
{
    Rename(Task(L"a"), L"a2");
    ASSERT_TRUE(Modified(file_));
    ASSERT_TRUE(doc_->SaveDocument(nullptr, L""));
    EXPECT_EQ(NamesOnDisk(), (std::vector<std::wstring>{L"a2", L"b"}));
    EXPECT_FALSE(Modified(file_));
    EXPECT_FALSE(doc_->IsModified());
    EXPECT_EQ(Backups(), 0);
    EXPECT_TRUE(VornApp::IsTaskFileComplete(path_));
}

// Another program saves the same file between our open and our save: our
// save merges its task in and writes both. The merge is no step of this
// user's history: an undo then takes back our rename, never their task.
TEST_F(VornDocSaveTest, SaveMergesWhatAnotherProcessSavedMeanwhile)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CTaskFile theirs;
        VornApp::FileHandle handle = VornApp::CreateFileRetry(VornApp::kOpenExisting, VornApp::kFileAttributeNormal,
                                                              path_, VornApp::kGenericRead | VornApp::kGenericWrite, false);
        if (!handle || !theirs.Load(path_.c_str(), handle))
            ::_exit(3);
        TaskPtr task = CTask::Create(theirs.root.get(), theirs.root->children.back().get());
        task->name = L"theirs";
        task->EnsureIdentity();
        task->mt = DateValue::Now();
        ::_exit(theirs.Save(handle, false, path_.c_str()) ? 0 : 4);
    }
    ASSERT_EQ(WaitForExit(child), 0);

    host_.main_window = true;
    Rename(Task(L"a"), L"ours");
    const size_t undoBefore = doc_->undo_list.size();
    host_.notices.clear();
    ASSERT_TRUE(doc_->SaveDocument(nullptr, L""));
    EXPECT_EQ(NamesOnDisk(), (std::vector<std::wstring>{L"ours", L"b", L"theirs"}));
    EXPECT_NE(Task(L"theirs"), nullptr);
    EXPECT_EQ(doc_->undo_list.size(), undoBefore);
    ASSERT_FALSE(host_.notices.empty());
    EXPECT_EQ(host_.notices.back().kind, DocChangeKind::Tasks);
    EXPECT_FALSE(doc_->IsModified());
    doc_->Undo();
    EXPECT_NE(Task(L"a"), nullptr);
    EXPECT_NE(Task(L"theirs"), nullptr);
    EXPECT_TRUE(doc_->IsModified());
    doc_->Redo();
    EXPECT_NE(Task(L"ours"), nullptr);
    EXPECT_NE(Task(L"theirs"), nullptr);
    EXPECT_FALSE(doc_->IsModified());
}

// The file on disk is still the one this document wrote: nothing of it is
// merged back, so a task whose addition was undone stays away.
TEST_F(VornDocSaveTest, OwnLastWriteIsNotMergedBack)
{
    doc_->NoteTaskChange(file_);
    TaskPtr added = CTask::Create(file_, file_->children.back().get());
    added->name = L"added";
    added->EnsureIdentity();
    ASSERT_TRUE(doc_->CommitTaskChange());
    ASSERT_TRUE(doc_->SaveDocument(nullptr, L""));
    ASSERT_EQ(NamesOnDisk(), (std::vector<std::wstring>{L"a", L"b", L"added"}));
    doc_->Undo();
    ASSERT_EQ(Task(L"added"), nullptr);
    ASSERT_TRUE(doc_->SaveDocument(nullptr, L""));
    EXPECT_EQ(Task(L"added"), nullptr);
    EXPECT_EQ(NamesOnDisk(), (std::vector<std::wstring>{L"a", L"b"}));
}

// ---- a task both programs changed ----------------------------------------------------------

// Two programs with the plan open change tasks of it, the other program ten
// seconds after this one, and each saves twice in turn. The second to save
// is told, after its save, which task both changed since they read the file
// and whose version the merge kept (the later change); a task only one of
// them changed, or both changed alike, gives no word. Nobody is told twice.
// Whose change the merge replaced is also told that its step over the task
// can no longer be undone: in the same word, or (the first to save) after
// its next save.
TEST_F(VornDocSaveTest, TheSecondToSaveIsToldOfATaskBothChanged)
{
    enum Told { kNothing, kOwnKept, kOtherKept };
    struct Case {
        const char* name;
        const wchar_t* mine;   // "a" renamed here, or null
        const wchar_t* theirs; // the other program's new name of its task, or null
        const wchar_t* theirTask;
        bool mineFirst;      // this program saves first
        Told told;           // the second to save
        bool firstLosesStep; // the first to save loses its step at its next save
    };
    const Case cases[] = {
        {"both renamed a, this one saves first", L"a（A）", L"a（B）", L"a", true, kOwnKept, true},
        {"both renamed a, the other saves first", L"a（A）", L"a（B）", L"a", false, kOtherKept, false},
        {"only this one renamed a, saving first", L"a（A）", nullptr, L"a", true, kNothing, false},
        {"only this one renamed a, saving last", L"a（A）", nullptr, L"a", false, kNothing, false},
        {"only the other renamed a, saving last", nullptr, L"a（B）", L"a", true, kNothing, false},
        {"only the other renamed a, saving first", nullptr, L"a（B）", L"a", false, kNothing, false},
        {"each renamed another task", L"a（A）", L"b（B）", L"b", true, kNothing, false},
        {"both renamed a alike", L"a（同じ）", L"a（同じ）", L"a", true, kNothing, false},
        {"both renamed a alike, the other saves first", L"a（同じ）", L"a（同じ）", L"a", false, kNothing, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(OpenInTwoPrograms({L"a", L"b"}));
        if (c.mine) {
            ASSERT_NO_FATAL_FAILURE(RenameLater(*doc_, file_, L"a", c.mine));
        }
        if (c.theirs) {
            ASSERT_NO_FATAL_FAILURE(RenameLater(*other_, other_file_, c.theirTask, c.theirs));
        }
        struct Saver {
            CVornDoc* doc;
            CTask* file;
        };
        const Saver mine{doc_.get(), file_};
        const Saver theirs{other_.get(), other_file_};
        const Saver order[] = {c.mineFirst ? mine : theirs, c.mineFirst ? theirs : mine};
        host_.boxes.clear();
        ASSERT_NO_FATAL_FAILURE(SaveLater(*order[0].doc, order[0].file));
        EXPECT_TRUE(host_.boxes.empty()) << "the first to save";
        host_.boxes.clear();
        ASSERT_NO_FATAL_FAILURE(SaveLater(*order[1].doc, order[1].file));
        if (c.told == kNothing) {
            EXPECT_TRUE(host_.boxes.empty()) << Utf8FromWide(host_.boxes.empty() ? L"" : host_.boxes[0].text);
        } else {
            ASSERT_EQ(host_.boxes.size(), 1u);
            const std::wstring& text = host_.boxes[0].text;
            EXPECT_NE(text.find(L"a（B）"), std::wstring::npos) << Utf8FromWide(text);
            EXPECT_NE(text.find(c.told == kOwnKept ? L"こちらの変更を残しました" : L"ほかの場所の変更を残しました"),
                      std::wstring::npos)
                << Utf8FromWide(text);
            EXPECT_EQ(text.find(L"a（A）"), std::wstring::npos) << Utf8FromWide(text);
            EXPECT_NE(text.find(path_), std::wstring::npos) << Utf8FromWide(text);
            // The second to save lost its own change: its step went.
            EXPECT_EQ(text.find(kDroppedStepsWord) != std::wstring::npos, c.told == kOtherKept)
                << Utf8FromWide(text);
        }
        host_.boxes.clear();
        ASSERT_NO_FATAL_FAILURE(SaveLater(*order[0].doc, order[0].file));
        if (c.firstLosesStep) {
            ASSERT_EQ(host_.boxes.size(), 1u);
            const std::wstring& text = host_.boxes[0].text;
            EXPECT_NE(text.find(kDroppedStepsWord), std::wstring::npos) << Utf8FromWide(text);
            EXPECT_EQ(text.find(L"ほかの場所でも変更されていました"), std::wstring::npos) << Utf8FromWide(text);
        } else {
            EXPECT_TRUE(host_.boxes.empty()) << "the later saves";
        }
        host_.boxes.clear();
        ASSERT_NO_FATAL_FAILURE(SaveLater(*order[1].doc, order[1].file));
        EXPECT_TRUE(host_.boxes.empty()) << "the later saves";
        // Both hold the same: the later change of each task.
        EXPECT_EQ(TaskNames(file_), TaskNames(other_file_));
        CloseOther();
    }
}

// A merge during the idle auto-save tells nothing then; the next save the
// user sees tells it. The word names five tasks and counts the rest.
TEST_F(VornDocSaveTest, TheWordWaitsForASaveTheUserSeesAndNamesFiveTasks)
{
    const std::vector<std::wstring> names = {L"t1", L"t2", L"t3", L"t4", L"t5", L"t6", L"t7"};
    ASSERT_NO_FATAL_FAILURE(OpenInTwoPrograms(names));
    const std::tuple<CVornDoc*, CTask*, const wchar_t*> editors[] = {{doc_.get(), file_, L"（A）"},
                                                                      {other_.get(), other_file_, L"（B）"}};
    for (auto [doc, file, suffix] : editors) {
        SetModelHost(doc);
        clock_.Advance(10000);
        for (const TaskPtr& task : file->children)
            doc->NoteTaskChange(task.get());
        for (const TaskPtr& task : file->children)
            task->name += suffix;
        ASSERT_TRUE(doc->CommitTaskChange());
    }
    ASSERT_NO_FATAL_FAILURE(OtherSavesThenAutoSave());
    EXPECT_TRUE(host_.boxes.empty());
    EXPECT_EQ(TaskNames(file_), (std::vector<std::wstring>{L"t1（B）", L"t2（B）", L"t3（B）", L"t4（B）",
                                                           L"t5（B）", L"t6（B）", L"t7（B）"}));
    ASSERT_NO_FATAL_FAILURE(SaveLater(*doc_, file_));
    ASSERT_EQ(host_.boxes.size(), 1u);
    const std::wstring& text = host_.boxes[0].text;
    int named = 0;
    for (const TaskPtr& task : file_->children)
        named += text.find(task->name) != std::wstring::npos ? 1 : 0;
    EXPECT_EQ(named, 5) << Utf8FromWide(text);
    EXPECT_NE(text.find(L"ほか 2 件"), std::wstring::npos) << Utf8FromWide(text);
    // Told once.
    host_.boxes.clear();
    ASSERT_NO_FATAL_FAILURE(SaveLater(*doc_, file_));
    EXPECT_TRUE(host_.boxes.empty());
    CloseOther();
}

// The idle auto-save merged a task both programs changed and held its word
// back. The file then closes (or the program ends) without a save the user
// sees: the close tells the word, once, before the file goes.
TEST_F(VornDocSaveTest, AWordTheAutoSaveHeldIsToldWhenTheFileCloses)
{
    struct Case {
        const char* name;
        bool changedAfter;   // a change of this program after the auto-save
        MsgAnswer answer;    // the answer to the question whether to save
    };
    const Case cases[] = {
        {"nothing changed since the auto-save", false, MsgAnswer::Ok},
        {"a later change the user declines to save", true, MsgAnswer::No},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(OpenInTwoPrograms({L"a", L"b"}));
        ASSERT_NO_FATAL_FAILURE(RenameLater(*doc_, file_, L"a", L"a（A）"));
        ASSERT_NO_FATAL_FAILURE(RenameLater(*other_, other_file_, L"a", L"a（B）"));
        ASSERT_NO_FATAL_FAILURE(OtherSavesThenAutoSave());
        ASSERT_TRUE(host_.boxes.empty());
        if (c.changedAfter) {
            CTask* b = file_->FindChildByName(L"b");
            ASSERT_NE(b, nullptr);
            doc_->NoteTaskChange(b);
            b->name = L"b（A）";
            ASSERT_TRUE(doc_->CommitTaskChange());
        }

        host_.answers = {c.answer};
        EXPECT_EQ(doc_->AskSaveModified(file_, {}), CVornDoc::ModifiedAnswer::kAnswered);
        bool told = false;
        for (const auto& box : host_.boxes)
            told = told || box.text.find(L"a（B）：ほかの場所の変更を残しました") != std::wstring::npos;
        EXPECT_TRUE(told) << host_.boxes.size() << " box(es)";
        // Once: a second question tells nothing again.
        host_.boxes.clear();
        doc_->AskSaveModified(file_, {});
        for (const auto& box : host_.boxes)
            EXPECT_EQ(box.text.find(L"ほかの場所の変更を残しました"), std::wstring::npos) << Utf8FromWide(box.text);
        host_.answers.clear();
        CloseOther();
    }
}

// ---- undo and redo after another program's save --------------------------------------------

// The first task of that name below the node, depth first; null without one.
const CTask* Below(const CTask* node, const std::wstring& name)
{
    for (const TaskPtr& child : node->children) {
        if (child->name == name)
            return child.get();
        if (const CTask* found = Below(child.get(), name))
            return found;
    }
    return nullptr;
}

// The same task, for a test to change.
CTask* TaskBelow(const CTask* node, const std::wstring& name) { return const_cast<CTask*>(Below(node, name)); }

// A new folder at the end of the file, as one step of the user's.
void AddFolderAtTheEnd(CVornDoc& doc, CTask* file, const wchar_t* name)
{
    doc.NoteTaskChange(file);
    TaskPtr folder = CTask::Create(file, file->children.back().get());
    folder->name = name;
    folder->folder = true;
    folder->EnsureIdentity();
    ASSERT_TRUE(doc.CommitTaskChange());
}

// Whether every task below the node has an id of its own.
bool IdsUnique(const CTask* node, std::set<GUID>& seen)
{
    for (const TaskPtr& child : node->children)
        if (!seen.insert(child->id).second || !IdsUnique(child.get(), seen))
            return false;
    return true;
}
bool IdsUnique(const CTask* node)
{
    std::set<GUID> seen;
    return IdsUnique(node, seen);
}

// Whether the task's editing is restricted to B alone.
bool RestrictedToB(const CTask* task)
{
    return task != nullptr && task->owners.owner_mode == kOwnerRestrictEdit && task->owners.names.size() == 1 &&
           std::wstring(task->owners.names[0]) == L"B";
}

// The tasks of the file restricted to the document's user, each with its
// name, owners, priority and folder, as text.
std::string RestrictedTasks(CVornDoc& doc, const CTask* node)
{
    std::string text;
    for (const TaskPtr& child : node->children) {
        if (doc.IsTaskRestricted(child.get()))
            text += Utf8FromWide(GuidToWString(child->id) + L" " + child->name + L" in " + child->parent->name) + " " +
                    std::to_string(child->owners.owner_mode) + "/" + std::to_string(child->owners.names.size()) +
                    " p" + std::to_string(child->priority) + "\n";
        text += RestrictedTasks(doc, child.get());
    }
    return text;
}

// One program's step: the task noted, changed and committed.
void ChangeTask(CVornDoc& doc, CTask* task, const std::function<void(CTask&)>& change)
{
    ASSERT_NE(task, nullptr);
    doc.NoteTaskChange(task);
    change(*task);
    ASSERT_TRUE(doc.CommitTaskChange());
}

// One program's step: a new task at the end of the folder.
void AddTaskTo(CVornDoc& doc, CTask* folder, const std::wstring& name)
{
    ASSERT_NE(folder, nullptr);
    doc.NoteTaskChange(folder);
    CTask* last = folder->children.empty() ? nullptr : folder->children.back().get();
    TaskPtr task = CTask::Create(folder, last);
    task->name = name;
    task->EnsureIdentity();
    ASSERT_TRUE(doc.CommitTaskChange());
}

// This program (A) changes a task of the shared plan and saves; the other
// program (B) takes that save, changes the task or its folder and saves;
// A changes another task and saves, the merge bringing B's change. Neither
// A's undo nor its redo takes B's change back, in memory or in the file A
// saves next: the steps of A's history over the task B changed are dropped,
// and A is told so once, after the save. A's step stays undoable where B
// only added beside it. A task restricted to A keeps what it is through
// every undo and redo. Column "redo": A's step lies in its redo history
// (undone after A's save) when the merge comes.
TEST_F(VornDocSaveTest, UndoAndRedoNeverTakeBackWhatAnotherProgramSaved)
{
    using Step = std::function<void(CVornDoc& doc, CTask* file)>;
    // Whether B's change is in the file (A's document, which must find a
    // task B restricted restricted to A, or null).
    using Holds = std::function<bool(CVornDoc* doc, const CTask* file)>;
    constexpr TaskPriority kTheirPriority = 3;
    const Step renameMine = [&](CVornDoc& doc, CTask* file) {
        ChangeTask(doc, TaskBelow(file, L"資料の印刷A"), [](CTask& t) { t.name = L"資料X"; });
    };
    const Step renameInBox = [&](CVornDoc& doc, CTask* file) {
        ChangeTask(doc, TaskBelow(file, L"箱の中"), [](CTask& t) { t.name = L"箱の中X"; });
    };
    auto restrictToB = [](CTask& t) {
        t.owners.owner_mode = kOwnerRestrictEdit;
        t.owners.names = {InternString(L"B")};
    };
    struct Case {
        const char* name;
        Step mine;    // A's step
        Step theirs;  // B's change
        Holds held;   // B's change is there
        bool droppedFromUndo; // A's step goes when it waits in the undo history
        bool droppedFromRedo; // ... in the redo history
        const wchar_t* mineShows; // a task A's step made, while A's step stands, or null
    };
    const Case cases[] = {
        {"B renames the task", renameMine,
         [&](CVornDoc& doc, CTask* file) {
             ChangeTask(doc, TaskBelow(file, L"資料X"), [](CTask& t) { t.name = L"資料X（B）"; });
         },
         [](CVornDoc*, const CTask* file) {
             return Below(file, L"資料X（B）") && !Below(file, L"資料X") && !Below(file, L"資料の印刷A");
         },
         true, true, nullptr},
        {"B changes the priority", renameMine,
         [&](CVornDoc& doc, CTask* file) {
             ChangeTask(doc, TaskBelow(file, L"資料X"), [&](CTask& t) { t.priority = kTheirPriority; });
         },
         [&](CVornDoc*, const CTask* file) {
             return Below(file, L"資料X") && Below(file, L"資料X")->priority == kTheirPriority &&
                    !Below(file, L"資料の印刷A");
         },
         true, true, nullptr},
        {"B restricts the task's editing", renameMine,
         [&](CVornDoc& doc, CTask* file) { ChangeTask(doc, TaskBelow(file, L"資料X"), restrictToB); },
         [](CVornDoc* doc, const CTask* file) {
             const CTask* task = Below(file, L"資料X");
             return RestrictedToB(task) && !Below(file, L"資料の印刷A") && (!doc || doc->IsTaskRestricted(task));
         },
         true, true, nullptr},
        {"B restricts the editing of the task's folder", renameInBox,
         [&](CVornDoc& doc, CTask* file) { ChangeTask(doc, TaskBelow(file, L"箱"), restrictToB); },
         [](CVornDoc* doc, const CTask* file) {
             const CTask* box = Below(file, L"箱");
             return RestrictedToB(box) && box->children.size() == 1 &&
                    (!doc || doc->IsTaskRestricted(box->children.front().get()));
         },
         true, true, nullptr},
        {"B deletes the task", renameMine,
         [&](CVornDoc& doc, CTask* file) {
             ASSERT_TRUE(doc.MoveToRecycler(TaskBelow(file, L"資料X")));
             ASSERT_TRUE(doc.CommitTaskChange());
         },
         [](CVornDoc*, const CTask* file) { return !Below(file, L"資料X") && !Below(file, L"資料の印刷A"); }, true,
         true, nullptr},
        {"B moves the task into the folder", renameMine,
         [&](CVornDoc& doc, CTask* file) {
             ASSERT_TRUE(doc.MoveTask(TaskBelow(file, L"箱"), 0, TaskBelow(file, L"資料X")));
             ASSERT_TRUE(doc.CommitTaskChange());
         },
         [](CVornDoc*, const CTask* file) {
             const CTask* task = Below(file, L"資料X");
             return task && task->parent->name == L"箱" && !Below(file, L"資料の印刷A");
         },
         true, true, nullptr},
        // B took A's new task with A's save; A's undo took it away again
        // (column redo), a deletion from the file that B's unchanged copy
        // does not undo: the task stays away, and A's redo puts it back.
        {"B adds a task beside the one A added",
         [&](CVornDoc& doc, CTask* file) { AddTaskTo(doc, TaskBelow(file, L"箱"), L"追加A"); },
         [&](CVornDoc& doc, CTask* file) { AddTaskTo(doc, TaskBelow(file, L"箱"), L"追加B"); },
         [](CVornDoc*, const CTask* file) {
             const CTask* task = Below(file, L"追加B");
             return task && task->parent->name == L"箱";
         },
         false, false, L"追加A"},
    };
    for (const Case& c : cases) {
        for (const bool redo : {false, true}) {
            SCOPED_TRACE(std::string(c.name) +
                         (redo ? ", A's step in the redo history" : ", A's step in the undo history"));
            const bool dropped = redo ? c.droppedFromRedo : c.droppedFromUndo;
            ASSERT_NO_FATAL_FAILURE(OpenSharedPlanInTwoPrograms());
            Act(*doc_);
            clock_.Advance(10000);
            ASSERT_NO_FATAL_FAILURE(c.mine(*doc_, file_));
            ASSERT_NO_FATAL_FAILURE(SaveLater(*doc_, file_));
            if (redo) {
                doc_->Undo();
                ASSERT_EQ(doc_->redo_list.size(), 1u);
            }

            Act(*other_);
            ASSERT_NO_FATAL_FAILURE(SaveLater(*other_, other_file_));
            clock_.Advance(10000);
            ASSERT_NO_FATAL_FAILURE(c.theirs(*other_, other_file_));
            ASSERT_NO_FATAL_FAILURE(SaveLater(*other_, other_file_));
            ASSERT_TRUE(c.held(nullptr, other_file_));

            Act(*doc_);
            if (!redo) {
                clock_.Advance(10000);
                ChangeTask(*doc_, file_->FindChildByName(L"会議室の予約B"), [](CTask& t) { t.name = L"会議室X"; });
            }
            host_.boxes.clear();
            ASSERT_NO_FATAL_FAILURE(SaveLater(*doc_, file_));
            EXPECT_TRUE(c.held(doc_.get(), file_)) << "the merge brings B's change";
            EXPECT_FALSE(Modified(file_));
            // Told once, after the save.
            EXPECT_EQ(host_.boxes.size(), dropped ? 1u : 0u);
            if (dropped && !host_.boxes.empty()) {
                EXPECT_NE(host_.boxes[0].text.find(kDroppedStepsWord), std::wstring::npos)
                    << Utf8FromWide(host_.boxes[0].text);
                EXPECT_NE(host_.boxes[0].text.find(path_), std::wstring::npos) << Utf8FromWide(host_.boxes[0].text);
            }
            host_.boxes.clear();

            const std::string restricted = RestrictedTasks(*doc_, file_);
            const std::vector<bool> keys = redo ? std::vector<bool>{true, true, false, false, false, true, true, true}
                                                : std::vector<bool>{false, false, false, true, true, true};
            for (size_t i = 0; i < keys.size(); ++i) {
                SCOPED_TRACE((keys[i] ? "Ctrl+Y #" : "Ctrl+Z #") + std::to_string(i + 1));
                if (keys[i])
                    doc_->Redo();
                else
                    doc_->Undo();
                EXPECT_TRUE(c.held(doc_.get(), file_));
                EXPECT_TRUE(IdsUnique(file_));
                EXPECT_EQ(RestrictedTasks(*doc_, file_), restricted);
            }
            EXPECT_TRUE(host_.boxes.empty()) << Utf8FromWide(host_.boxes.empty() ? L"" : host_.boxes[0].text);
            // Back where the save left it: the file reads as saved; a redo
            // step that stayed has been redone.
            EXPECT_EQ(Modified(file_), redo && !dropped);
            if (!redo) {
                EXPECT_NE(Below(file_, L"会議室X"), nullptr);
                if (c.mineShows) {
                    EXPECT_NE(Below(file_, c.mineShows), nullptr);
                }
                // A's own step over the other task is still undone.
                doc_->Undo();
                EXPECT_NE(Below(file_, L"会議室の予約B"), nullptr);
                EXPECT_TRUE(Modified(file_));
                if (c.mineShows) {
                    // And A's step beside B's addition: A's task goes, B's stays.
                    doc_->Undo();
                    EXPECT_EQ(Below(file_, c.mineShows), nullptr);
                    EXPECT_TRUE(c.held(doc_.get(), file_));
                }
            }

            // A's next save writes B's change; B's next save keeps it.
            ASSERT_NO_FATAL_FAILURE(SaveLater(*doc_, file_));
            EXPECT_TRUE(host_.boxes.empty()) << "told once";
            CTaskFile disk;
            ASSERT_TRUE(ReadTaskFile(path_, disk));
            EXPECT_TRUE(c.held(nullptr, disk.root.get()));
            EXPECT_TRUE(IdsUnique(disk.root.get()));
            if (!redo) {
                EXPECT_NE(Below(disk.root.get(), L"会議室の予約B"), nullptr);
            }
            Act(*other_);
            ASSERT_NO_FATAL_FAILURE(SaveLater(*other_, other_file_));
            EXPECT_TRUE(c.held(nullptr, other_file_));
            Act(*doc_);
            CloseOther();
        }
    }
}

// This program (A) saved the shared plan with a task, then took the task
// out of the file again by an undo or a redo; the other program (B), which
// never changed the task, saved meanwhile with its copy of it. A's save
// keeps the task away, in memory and in the file, as a delete would, and
// B's next save takes its copy away too. A task the step only moves within
// the file stays.
TEST_F(VornDocSaveTest, ATaskAnUndoOrRedoTookOutOfTheFileStaysAway)
{
    using Step = std::function<void(CVornDoc& doc, CTask* file)>;
    struct Case {
        const char* name;
        Step before; // A's steps before its save
        Step after;  // A's steps after its save, before B's save
        const wchar_t* gone;  // the task A's last step took away
        const wchar_t* stays; // a task that must stay, or null
    };
    const Case cases[] = {
        {"an undo of a new task",
         [&](CVornDoc& doc, CTask* file) { AddTaskTo(doc, TaskBelow(file, L"箱"), L"追加A"); },
         [](CVornDoc& doc, CTask*) { ASSERT_TRUE(doc.Undo()); }, L"追加A", L"箱の中"},
        {"a redo of a delete",
         [&](CVornDoc& doc, CTask* file) {
             ASSERT_TRUE(doc.MoveToRecycler(TaskBelow(file, L"資料の印刷A")));
             ASSERT_TRUE(doc.CommitTaskChange());
             ASSERT_TRUE(doc.Undo());
         },
         [](CVornDoc& doc, CTask*) { ASSERT_TRUE(doc.Redo()); }, L"資料の印刷A", L"箱の中"},
        {"an undo of a move out of a folder",
         [&](CVornDoc& doc, CTask* file) {
             ASSERT_TRUE(doc.MoveTask(file, 0, TaskBelow(file, L"箱の中")));
             ASSERT_TRUE(doc.CommitTaskChange());
         },
         [](CVornDoc& doc, CTask*) { ASSERT_TRUE(doc.Undo()); }, nullptr, L"箱の中"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(OpenSharedPlanInTwoPrograms());
        Act(*doc_);
        clock_.Advance(10000);
        ASSERT_NO_FATAL_FAILURE(c.before(*doc_, file_));
        ASSERT_NO_FATAL_FAILURE(SaveLater(*doc_, file_));
        clock_.Advance(10000);
        ASSERT_NO_FATAL_FAILURE(c.after(*doc_, file_));
        if (c.gone) {
            ASSERT_EQ(Below(file_, c.gone), nullptr);
        }

        Act(*other_);
        ASSERT_NO_FATAL_FAILURE(SaveLater(*other_, other_file_));
        clock_.Advance(10000);
        ChangeTask(*other_, TaskBelow(other_file_, L"会議室の予約B"), [](CTask& t) { t.name = L"会議室の予約B（B）"; });
        ASSERT_NO_FATAL_FAILURE(SaveLater(*other_, other_file_));
        if (c.gone) {
            ASSERT_NE(Below(other_file_, c.gone), nullptr) << "B holds its copy of the task";
        }

        Act(*doc_);
        ASSERT_NO_FATAL_FAILURE(SaveLater(*doc_, file_));
        EXPECT_NE(Below(file_, L"会議室の予約B（B）"), nullptr) << "the merge brings B's change";
        CTaskFile disk;
        ASSERT_TRUE(ReadTaskFile(path_, disk));
        if (c.gone) {
            EXPECT_EQ(Below(file_, c.gone), nullptr);
            EXPECT_EQ(Below(disk.root.get(), c.gone), nullptr);
        }
        if (c.stays) {
            EXPECT_NE(Below(file_, c.stays), nullptr);
            EXPECT_NE(Below(disk.root.get(), c.stays), nullptr);
        }
        EXPECT_TRUE(IdsUnique(disk.root.get()));

        Act(*other_);
        ASSERT_NO_FATAL_FAILURE(SaveLater(*other_, other_file_));
        if (c.gone) {
            EXPECT_EQ(Below(other_file_, c.gone), nullptr) << "B's next save takes its copy away";
        }
        if (c.stays) {
            EXPECT_NE(Below(other_file_, c.stays), nullptr);
        }
        Act(*doc_);
        CloseOther();
    }
}

// This program (A) adds a folder to the shared plan and saves; the other
// program (B) takes that save, puts a task into the new folder (moves one
// there, or adds one) and saves; A's save merges B's task in. A's undo of
// the new folder would take B's task out of the file with it: the step is
// dropped (A is told once, after the save), and no undo takes B's task
// away, in memory or in the file A saves next.
TEST_F(VornDocSaveTest, AnUndoOfANewFolderKeepsTheTaskAnotherProgramPutInIt)
{
    using Step = std::function<void(CVornDoc& doc, CTask* file)>;
    struct Case {
        const char* name;
        Step theirs;          // B's step into A's new folder
        const wchar_t* task;  // the task B put there
    };
    const Case cases[] = {
        {"B moves a task into it",
         [](CVornDoc& doc, CTask* file) {
             ASSERT_TRUE(doc.MoveTask(TaskBelow(file, L"新箱"), 0, TaskBelow(file, L"資料の印刷A")));
             ASSERT_TRUE(doc.CommitTaskChange());
         },
         L"資料の印刷A"},
        {"B adds a task to it",
         [](CVornDoc& doc, CTask* file) { AddTaskTo(doc, TaskBelow(file, L"新箱"), L"追加B"); }, L"追加B"},
    };
    const auto inNewFolder = [](const CTask* file, const wchar_t* name) {
        const CTask* task = Below(file, name);
        return task != nullptr && task->parent->name == L"新箱";
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(OpenSharedPlanInTwoPrograms());
        Act(*doc_);
        clock_.Advance(10000);
        ASSERT_NO_FATAL_FAILURE(AddFolderAtTheEnd(*doc_, file_, L"新箱"));
        ASSERT_NO_FATAL_FAILURE(SaveLater(*doc_, file_));

        Act(*other_);
        ASSERT_NO_FATAL_FAILURE(SaveLater(*other_, other_file_));
        ASSERT_NE(Below(other_file_, L"新箱"), nullptr);
        clock_.Advance(10000);
        ASSERT_NO_FATAL_FAILURE(c.theirs(*other_, other_file_));
        ASSERT_NO_FATAL_FAILURE(SaveLater(*other_, other_file_));

        Act(*doc_);
        host_.boxes.clear();
        ASSERT_NO_FATAL_FAILURE(SaveLater(*doc_, file_));
        EXPECT_TRUE(inNewFolder(file_, c.task)) << "the merge brings B's task";
        EXPECT_EQ(host_.boxes.size(), 1u) << "told once that the step went";
        if (!host_.boxes.empty()) {
            EXPECT_NE(host_.boxes[0].text.find(kDroppedStepsWord), std::wstring::npos)
                << Utf8FromWide(host_.boxes[0].text);
        }
        host_.boxes.clear();

        doc_->Undo();
        EXPECT_TRUE(inNewFolder(file_, c.task)) << "the undo keeps B's task";
        EXPECT_TRUE(IdsUnique(file_));
        EXPECT_TRUE(host_.boxes.empty());
        ASSERT_NO_FATAL_FAILURE(SaveLater(*doc_, file_));
        CTaskFile disk;
        ASSERT_TRUE(ReadTaskFile(path_, disk));
        EXPECT_TRUE(inNewFolder(disk.root.get(), c.task));
        EXPECT_TRUE(IdsUnique(disk.root.get()));
        Act(*other_);
        ASSERT_NO_FATAL_FAILURE(SaveLater(*other_, other_file_));
        EXPECT_TRUE(inNewFolder(other_file_, c.task));
        Act(*doc_);
        CloseOther();
    }
}

// This program (A) makes a new folder 親P, puts the folder 箱 into it and
// saves; in one case it then moves 箱 back to the top of the file, deletes
// 親P and saves again. The other program (B) adds a task to 箱 and saves; A's
// save merges it in. Undone in order, A's steps take nothing of B's out of
// the file: the deletion's undo brings 親P back first and the move's puts 箱
// (with B's task) back into it; or the undo of the move into 親P takes 箱
// (with B's task) back to the top before the new folder's undo takes 親P
// away. Every step stays, no box, and B's task stays in the file.
TEST_F(VornDocSaveTest, AnUndoOfANewerStepsFolderKeepsTheTaskAnotherProgramAdded)
{
    struct Case {
        const char* name;
        bool movedOutAndDeleted; // 箱 moved back to the top, 親P deleted, saved
        int undos;
        bool inParent; // where B's task stands after the undos: 箱 in 親P, or 箱 at the top without 親P
    };
    const Case cases[] = {
        {"a move out of a folder deleted since", true, 2, true},
        {"a new folder whose task a newer step moved in", false, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(OpenSharedPlanInTwoPrograms());
        Act(*doc_);
        clock_.Advance(10000);
        ASSERT_NO_FATAL_FAILURE(AddFolderAtTheEnd(*doc_, file_, L"親P"));
        ASSERT_TRUE(doc_->MoveTask(TaskBelow(file_, L"親P"), 0, TaskBelow(file_, L"箱")));
        ASSERT_TRUE(doc_->CommitTaskChange());
        ASSERT_NO_FATAL_FAILURE(SaveLater(*doc_, file_));
        Act(*other_);
        ASSERT_NO_FATAL_FAILURE(SaveLater(*other_, other_file_));
        ASSERT_NE(Below(other_file_, L"親P"), nullptr);

        if (c.movedOutAndDeleted) {
            Act(*doc_);
            clock_.Advance(10000);
            ASSERT_TRUE(doc_->MoveTask(file_, 0, TaskBelow(file_, L"箱")));
            ASSERT_TRUE(doc_->CommitTaskChange());
            ASSERT_TRUE(doc_->MoveToRecycler(TaskBelow(file_, L"親P")));
            ASSERT_TRUE(doc_->CommitTaskChange());
            ASSERT_NO_FATAL_FAILURE(SaveLater(*doc_, file_));
            Act(*other_);
            ASSERT_NO_FATAL_FAILURE(SaveLater(*other_, other_file_));
            ASSERT_EQ(Below(other_file_, L"親P"), nullptr);
        }
        clock_.Advance(10000);
        ASSERT_NO_FATAL_FAILURE(AddTaskTo(*other_, TaskBelow(other_file_, L"箱"), L"追加B"));
        ASSERT_NO_FATAL_FAILURE(SaveLater(*other_, other_file_));

        Act(*doc_);
        const size_t steps = doc_->undo_list.size();
        host_.boxes.clear();
        ASSERT_NO_FATAL_FAILURE(SaveLater(*doc_, file_));
        ASSERT_NE(Below(file_, L"追加B"), nullptr) << "the merge brings B's task";
        EXPECT_EQ(doc_->undo_list.size(), steps) << "every step stays";
        EXPECT_TRUE(host_.boxes.empty()) << (host_.boxes.empty() ? "" : Utf8FromWide(host_.boxes[0].text));

        const auto placed = [&c](const CTask* file) {
            const CTask* task = Below(file, L"追加B");
            if (task == nullptr || task->parent->name != L"箱")
                return false;
            return c.inParent ? task->parent->parent->name == L"親P"
                              : task->parent->parent == file && Below(file, L"親P") == nullptr;
        };
        for (int i = 0; i < c.undos; ++i)
            EXPECT_TRUE(doc_->Undo()) << "undo " << i + 1;
        EXPECT_TRUE(placed(file_));
        EXPECT_TRUE(IdsUnique(file_));
        ASSERT_NO_FATAL_FAILURE(SaveLater(*doc_, file_));
        CTaskFile disk;
        ASSERT_TRUE(ReadTaskFile(path_, disk));
        EXPECT_TRUE(placed(disk.root.get()));
        Act(*other_);
        ASSERT_NO_FATAL_FAILURE(SaveLater(*other_, other_file_));
        EXPECT_TRUE(placed(other_file_));
        Act(*doc_);
        CloseOther();
    }
}

// This program (A) deletes the folder 箱 and drags it back out of the bin,
// then moves tasks out of it and into it (each case its own way) and saves;
// the other program (B) adds a task below one of those tasks and saves; A's
// save merges it in. Undone in order, the moves put B's task back below 箱
// before the undo of the drag would send 箱 into the bin: that step, and
// every older one, goes (A is told), and B's task stays in A's list, in the
// file and in B.
TEST_F(VornDocSaveTest, AnUndoOfARestoreKeepsTheTaskAnotherProgramAddedBelowWhatNewerStepsMoved)
{
    struct Case {
        const char* name;
        std::function<void(CVornDoc& doc, CTask* file)> moves; // A's steps after the drag
        const wchar_t* under;                                  // where B adds its task
        int undos;
    };
    auto move = [](CVornDoc& doc, CTask* to, CTask* task) {
        ASSERT_TRUE(doc.MoveTask(to, 0, task));
        ASSERT_TRUE(doc.CommitTaskChange());
    };
    const Case cases[] = {
        {"a task moved out of it",
         [&](CVornDoc& doc, CTask* file) { move(doc, file, TaskBelow(file, L"中3")); }, L"中3", 2},
        {"a task moved out of it and back",
         [&](CVornDoc& doc, CTask* file) {
             move(doc, file, TaskBelow(file, L"中3"));
             move(doc, TaskBelow(file, L"箱"), TaskBelow(file, L"中3"));
         },
         L"中3", 3},
        {"a folder moved up into it, then its folder out of it",
         [&](CVornDoc& doc, CTask* file) {
             move(doc, TaskBelow(file, L"箱"), TaskBelow(file, L"奥"));
             move(doc, file, TaskBelow(file, L"中3"));
         },
         L"奥", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(OpenFolderPlanInTwoPrograms(true));
        Act(*doc_);
        doc_->LoadRecycler();
        clock_.Advance(10000);
        ChangeTask(*doc_, TaskBelow(file_, L"奥"), [](CTask& t) { t.folder = true; });
        ASSERT_TRUE(doc_->MoveToRecycler(TaskBelow(file_, L"箱")));
        ASSERT_TRUE(doc_->CommitTaskChange());
        CTask* bin = doc_->GetRecycler();
        ASSERT_NE(bin, nullptr);
        CTask* deleted = nullptr;
        for (const TaskPtr& t : bin->children)
            if (t->name == L"箱")
                deleted = t.get();
        ASSERT_NE(deleted, nullptr);
        ASSERT_TRUE(doc_->MoveTask(file_, 0, deleted));
        ASSERT_TRUE(doc_->CommitTaskChange());
        ASSERT_NO_FATAL_FAILURE(c.moves(*doc_, file_));
        ASSERT_NO_FATAL_FAILURE(SaveLater(*doc_, file_));

        Act(*other_);
        ASSERT_NO_FATAL_FAILURE(SaveLater(*other_, other_file_));
        clock_.Advance(10000);
        ASSERT_NO_FATAL_FAILURE(AddTaskTo(*other_, TaskBelow(other_file_, c.under), L"追加B"));
        ASSERT_NO_FATAL_FAILURE(SaveLater(*other_, other_file_));

        Act(*doc_);
        host_.boxes.clear();
        ASSERT_NO_FATAL_FAILURE(SaveLater(*doc_, file_));
        ASSERT_NE(Below(file_, L"追加B"), nullptr) << "the merge brings B's task";
        for (int i = 0; i < c.undos; ++i)
            doc_->Undo();
        EXPECT_NE(Below(file_, L"追加B"), nullptr) << "in A's list after the undos";
        EXPECT_TRUE(IdsUnique(file_));
        ASSERT_NO_FATAL_FAILURE(SaveLater(*doc_, file_));
        CTaskFile disk;
        ASSERT_TRUE(ReadTaskFile(path_, disk));
        EXPECT_NE(Below(disk.root.get(), L"追加B"), nullptr) << "on disk";
        Act(*other_);
        ASSERT_NO_FATAL_FAILURE(SaveLater(*other_, other_file_));
        EXPECT_NE(Below(other_file_, L"追加B"), nullptr) << "in B";
        Act(*doc_);
        CloseOther();
    }
}

// This program (A) changes the folder 箱 and its children; the other
// program (B) adds a task to the folder and saves; A's save merges B's task
// in, then A undoes its change and saves again. The undo puts back the
// folder's children as A's step found them, with B's task among them; where
// the merge took B's version of the folder, A's step over it is gone and
// the undo takes back nothing. B's task stays in A's list and in the file,
// and B's next save keeps it.
TEST_F(VornDocSaveTest, AnUndoOfAFoldersChildrenKeepsTheTaskAnotherProgramAddedThere)
{
    using Step = std::function<void(CVornDoc& doc, CTask* file)>;
    auto commit = [](CVornDoc& doc, bool changed) {
        ASSERT_TRUE(changed);
        ASSERT_TRUE(doc.CommitTaskChange());
    };
    struct Case {
        const char* name;
        Step mine; // A's step
        // 箱's children after A's undo; null: the merge took B's later
        // version of the folder (its order, its name), and A's step over
        // the folder went.
        const wchar_t* order;
    };
    const Case cases[] = {
        {"a delete of a child",
         [&](CVornDoc& doc, CTask* file) { commit(doc, doc.MoveToRecycler(TaskBelow(file, L"中2"))); },
         L"中1,中2,中3,追加B"},
        {"a cut of a child",
         [&](CVornDoc& doc, CTask* file) {
             CTask* task = TaskBelow(file, L"中2");
             doc.ClearSelection();
             doc.SelectTask(task);
             ASSERT_TRUE(doc.CopyTasks({task}));
             commit(doc, doc.MoveSelectionToRecycler());
         },
         L"中1,中2,中3,追加B"},
        {"a move of a child out of the folder",
         [&](CVornDoc& doc, CTask* file) { commit(doc, doc.MoveTask(file, 0, TaskBelow(file, L"中2"))); },
         L"中1,中2,中3,追加B"},
        {"a move of a task into the folder",
         [&](CVornDoc& doc, CTask* file) { commit(doc, doc.MoveTask(TaskBelow(file, L"箱"), 0, TaskBelow(file, L"外"))); },
         nullptr},
        {"a move of a child within the folder",
         [&](CVornDoc& doc, CTask* file) { commit(doc, doc.MoveTask(TaskBelow(file, L"中1"), -1, TaskBelow(file, L"中3"))); },
         nullptr},
        {"a sort of the folder",
         [&](CVornDoc& doc, CTask* file) {
             CTask* box = TaskBelow(file, L"箱");
             doc.ClearSelection();
             doc.SelectTask(box);
             doc.NoteTaskChange(box);
             commit(doc, doc.SortTask(CVornDoc::SortScope::All(), CVornDoc::kSortByName));
         },
         nullptr},
        {"a reversal of the folder's children",
         [&](CVornDoc& doc, CTask* file) {
             CTask* box = TaskBelow(file, L"箱");
             doc.ClearSelection();
             doc.SelectTask(TaskBelow(file, L"中1"));
             doc.SelectTask(TaskBelow(file, L"中3"));
             doc.NoteTaskChange(box);
             commit(doc, doc.ReverseEx());
         },
         nullptr},
        {"a new task in the folder",
         [&](CVornDoc& doc, CTask* file) { AddTaskTo(doc, TaskBelow(file, L"箱"), L"追加A"); }, L"中1,中2,中3,追加B"},
        {"a paste into the folder",
         [&](CVornDoc& doc, CTask* file) {
             CTask* box = TaskBelow(file, L"箱");
             ASSERT_TRUE(doc.CopyTasks({TaskBelow(file, L"外")}));
             doc.ClearSelection();
             doc.SelectTask(TaskBelow(file, L"中3"));
             doc.NoteTaskChange(box);
             commit(doc, doc.Paste());
         },
         L"中1,中2,中3,追加B"},
        {"a rename of the folder",
         [&](CVornDoc& doc, CTask* file) { ChangeTask(doc, TaskBelow(file, L"箱"), [](CTask& t) { t.name = L"箱X"; }); },
         nullptr},
    };
    auto order = [](const CTask* box) {
        std::wstring text;
        for (const TaskPtr& child : box->children)
            text += (text.empty() ? L"" : L",") + child->name;
        return text;
    };
    // The folder, by its name before or after A's rename.
    auto boxOf = [](const CTask* file) {
        const CTask* box = Below(file, L"箱");
        return box ? box : Below(file, L"箱X");
    };
    // 箱's children without B's task.
    auto ownOrder = [&](const CTask* box) {
        std::wstring text;
        for (const TaskPtr& child : box->children)
            if (child->name != L"追加B")
                text += (text.empty() ? L"" : L",") + child->name;
        return text;
    };
    for (const Case& c : cases) {
        // B's save comes after A's step, or before it (A's version of the
        // folder is then the later one).
        for (const bool theirsFirst : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (theirsFirst ? ", B's save before A's step" : ""));
            ASSERT_NO_FATAL_FAILURE(OpenFolderPlanInTwoPrograms());
            if (!theirsFirst) {
                Act(*doc_);
                clock_.Advance(10000);
                ASSERT_NO_FATAL_FAILURE(c.mine(*doc_, file_));
            }

            Act(*other_);
            clock_.Advance(10000);
            AddTaskTo(*other_, TaskBelow(other_file_, L"箱"), L"追加B");
            ASSERT_NO_FATAL_FAILURE(SaveLater(*other_, other_file_));

            Act(*doc_);
            if (theirsFirst) {
                clock_.Advance(10000);
                ASSERT_NO_FATAL_FAILURE(c.mine(*doc_, file_));
            }
            ASSERT_NO_FATAL_FAILURE(SaveLater(*doc_, file_));
            ASSERT_NE(Below(file_, L"追加B"), nullptr) << "the merge brings B's task";
            // A step over a folder whose version the merge took goes, told once
            // after the save; the undo then takes back nothing. When A's step
            // is the later one, whether the merge keeps A's order of the folder
            // is the merge's word: either way B's task stays.
            const bool told = std::any_of(host_.boxes.begin(), host_.boxes.end(), [&](const auto& box) {
                return box.text.find(kDroppedStepsWord) != std::wstring::npos;
            });
            const bool stays = theirsFirst ? !told : c.order != nullptr;
            EXPECT_EQ(told, !stays);
            host_.boxes.clear();
            if (stays) {
                ASSERT_TRUE(doc_->Undo());
            } else {
                ASSERT_NE(boxOf(file_), nullptr);
                const std::wstring merged = order(boxOf(file_));
                EXPECT_FALSE(doc_->Undo());
                EXPECT_EQ(Utf8FromWide(order(boxOf(file_))), Utf8FromWide(merged));
            }
            EXPECT_NE(Below(file_, L"追加B"), nullptr);
            const CTask* box = boxOf(file_);
            ASSERT_NE(box, nullptr);
            // Where B's task lands among the children A's undo put back is the
            // merge's word; the children of A's own are in A's order.
            const std::wstring expected = c.order && !theirsFirst ? c.order : order(box);
            EXPECT_EQ(Utf8FromWide(order(box)), Utf8FromWide(expected));
            if (stays) {
                EXPECT_EQ(Utf8FromWide(ownOrder(box)), "中1,中2,中3");
            }
            EXPECT_TRUE(IdsUnique(file_));
            ASSERT_NO_FATAL_FAILURE(SaveLater(*doc_, file_));
            EXPECT_NE(Below(file_, L"追加B"), nullptr);
            CTaskFile disk;
            ASSERT_TRUE(ReadTaskFile(path_, disk));
            const CTask* diskBox = boxOf(disk.root.get());
            ASSERT_NE(diskBox, nullptr);
            EXPECT_EQ(Utf8FromWide(order(diskBox)), Utf8FromWide(expected));
            EXPECT_TRUE(IdsUnique(disk.root.get()));

            Act(*other_);
            ASSERT_NO_FATAL_FAILURE(SaveLater(*other_, other_file_));
            EXPECT_NE(Below(other_file_, L"追加B"), nullptr) << "B's next save keeps its task";
            Act(*doc_);
            CloseOther();
        }
    }
}

// This program (A) moves 外 into the folder 箱, or makes a task there; the
// other program (B) deletes 箱 with its children and saves; A's save merges
// the deletion in. What A put in the folder is A's own: it stays, in the
// folder's place, in A's list, the file and B's next save, while the
// children B deleted go. A's Ctrl+Z afterwards brings back nothing B deleted.
TEST_F(VornDocSaveTest, WhatThisProgramPutInAFolderAnotherProgramDeletedStaysInItsPlace)
{
    struct Case {
        const char* name;
        std::function<void(CVornDoc& doc, CTask* file)> mine;
        const wchar_t* task;
    };
    const Case cases[] = {
        {"a move into the folder",
         [&](CVornDoc& doc, CTask* file) {
             ASSERT_TRUE(doc.MoveTask(TaskBelow(file, L"箱"), 0, TaskBelow(file, L"外")));
             ASSERT_TRUE(doc.CommitTaskChange());
         },
         L"外"},
        {"a new task in the folder",
         [&](CVornDoc& doc, CTask* file) { AddTaskTo(doc, TaskBelow(file, L"箱"), L"追加A"); }, L"追加A"},
    };
    auto names = [](const CTask* folder) {
        std::wstring text;
        for (const TaskPtr& child : folder->children)
            text += (text.empty() ? L"" : L",") + child->name;
        return Utf8FromWide(text);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(OpenFolderPlanInTwoPrograms());
        Act(*doc_);
        clock_.Advance(10000);
        ASSERT_NO_FATAL_FAILURE(c.mine(*doc_, file_));

        Act(*other_);
        clock_.Advance(10000);
        ASSERT_TRUE(other_->MoveToRecycler(TaskBelow(other_file_, L"箱")));
        ASSERT_TRUE(other_->CommitTaskChange());
        ASSERT_NO_FATAL_FAILURE(SaveLater(*other_, other_file_));

        Act(*doc_);
        ASSERT_NO_FATAL_FAILURE(SaveLater(*doc_, file_));
        const std::string expected = c.task == std::wstring(L"外") ? "外" : "外,追加A";
        EXPECT_EQ(names(file_), expected) << "the list";
        CTaskFile disk;
        ASSERT_TRUE(ReadTaskFile(path_, disk));
        EXPECT_EQ(names(disk.root.get()), expected) << "the file";
        EXPECT_TRUE(IdsUnique(file_));

        Act(*other_);
        ASSERT_NO_FATAL_FAILURE(SaveLater(*other_, other_file_));
        EXPECT_EQ(names(other_file_), expected) << "B's next save";

        Act(*doc_);
        doc_->Undo();
        EXPECT_EQ(Below(file_, L"箱"), nullptr) << "the undo brings back no folder B deleted";
        for (const wchar_t* child : {L"中1", L"中2", L"中3"})
            EXPECT_EQ(Below(file_, child), nullptr) << "the undo brings back no task B deleted";
        EXPECT_TRUE(IdsUnique(file_));
        host_.boxes.clear();
        CloseOther();
    }
}

// This program (A) moves 外 into the folder 箱, or makes a task there; the
// other program (B) makes the folder 棚, moves 箱 into it and saves; A's
// save merges B's move in. What A put in 箱 follows the folder into 棚, in
// A's list, the file and B's next save; every task stands once.
TEST_F(VornDocSaveTest, WhatThisProgramPutInAFolderAnotherProgramMovedFollowsIt)
{
    struct Case {
        const char* name;
        std::function<void(CVornDoc& doc, CTask* file)> mine;
        const wchar_t* task;
        const char* inBox; // 箱's children afterwards
    };
    const Case cases[] = {
        {"a move into the folder",
         [&](CVornDoc& doc, CTask* file) {
             ASSERT_TRUE(doc.MoveTask(TaskBelow(file, L"箱"), 0, TaskBelow(file, L"外")));
             ASSERT_TRUE(doc.CommitTaskChange());
         },
         L"外", "外,中1,中2,中3"},
        {"a new task in the folder",
         [&](CVornDoc& doc, CTask* file) { AddTaskTo(doc, TaskBelow(file, L"箱"), L"追加A"); }, L"追加A",
         "中1,中2,中3,追加A"},
    };
    auto names = [](const CTask* folder) {
        std::wstring text;
        for (const TaskPtr& child : folder->children)
            text += (text.empty() ? L"" : L",") + child->name;
        return Utf8FromWide(text);
    };
    auto check = [&](const CTask* file, const Case& c, const char* where) {
        const CTask* task = Below(file, c.task);
        ASSERT_NE(task, nullptr) << where;
        ASSERT_NE(task->parent, nullptr) << where;
        EXPECT_EQ(Utf8FromWide(task->parent->name), "箱") << where;
        ASSERT_NE(task->parent->parent, nullptr) << where;
        EXPECT_EQ(Utf8FromWide(task->parent->parent->name), "棚") << where;
        EXPECT_EQ(names(task->parent), c.inBox) << where;
        EXPECT_TRUE(IdsUnique(file)) << where;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(OpenFolderPlanInTwoPrograms());
        Act(*doc_);
        clock_.Advance(10000);
        ASSERT_NO_FATAL_FAILURE(c.mine(*doc_, file_));

        Act(*other_);
        clock_.Advance(10000);
        other_->NoteTaskChange(other_file_);
        TaskPtr shelf = CTask::Create(other_file_, nullptr);
        shelf->name = L"棚";
        shelf->folder = true;
        shelf->EnsureIdentity();
        ASSERT_TRUE(other_->CommitTaskChange());
        clock_.Advance(10000);
        ASSERT_TRUE(other_->MoveTask(shelf.get(), 0, TaskBelow(other_file_, L"箱")));
        ASSERT_TRUE(other_->CommitTaskChange());
        ASSERT_NO_FATAL_FAILURE(SaveLater(*other_, other_file_));

        Act(*doc_);
        ASSERT_NO_FATAL_FAILURE(SaveLater(*doc_, file_));
        ASSERT_NO_FATAL_FAILURE(check(file_, c, "the list"));
        CTaskFile disk;
        ASSERT_TRUE(ReadTaskFile(path_, disk));
        ASSERT_NO_FATAL_FAILURE(check(disk.root.get(), c, "the file"));

        Act(*other_);
        ASSERT_NO_FATAL_FAILURE(SaveLater(*other_, other_file_));
        ASSERT_NO_FATAL_FAILURE(check(other_file_, c, "B's next save"));
        Act(*doc_);
        host_.boxes.clear();
        CloseOther();
    }
}

// The tree below the node as text: names, a memo in brackets, @ for a
// planned range, children in square brackets.
std::string PlanText(const CTask* folder)
{
    std::string text;
    for (const TaskPtr& child : folder->children) {
        if (!text.empty())
            text += ",";
        text += Utf8FromWide(child->name);
        if (!child->comment.empty())
            text += "(" + Utf8FromWide(child->comment) + ")";
        if (IsDateSet(child->begin))
            text += "@";
        if (!child->children.empty())
            text += "[" + PlanText(child.get()) + "]";
    }
    return text;
}

void VornDocSaveTest::SaveInTurns(bool thisFirst, const std::string& expected)
{
    CVornDoc* first = thisFirst ? doc_.get() : other_.get();
    CVornDoc* second = thisFirst ? other_.get() : doc_.get();
    CTask* firstFile = thisFirst ? file_ : other_file_;
    CTask* secondFile = thisFirst ? other_file_ : file_;
    auto onDisk = [&] {
        CTaskFile disk;
        return ReadTaskFile(path_, disk) ? PlanText(disk.root.get()) : std::string("<unreadable>");
    };
    Act(*first);
    ASSERT_NO_FATAL_FAILURE(SaveLater(*first, firstFile));
    for (int round = 0; round < 2; ++round) {
        Act(*second);
        ASSERT_NO_FATAL_FAILURE(SaveLater(*second, secondFile));
        EXPECT_EQ(PlanText(secondFile), expected) << "the list of the second to save, round " << round;
        EXPECT_EQ(onDisk(), expected) << "the file, round " << round;
        EXPECT_TRUE(IdsUnique(secondFile));
        Act(*first);
        ASSERT_NO_FATAL_FAILURE(SaveLater(*first, firstFile));
        EXPECT_EQ(PlanText(firstFile), expected) << "the list of the first to save, round " << round;
        EXPECT_EQ(onDisk(), expected) << "the file, round " << round;
        EXPECT_TRUE(IdsUnique(firstFile));
    }
}

// The other program (B) changes what stands in the folder 箱: renames,
// writes a memo to or dates 中2, renames 奥 below 中3 or adds a task; this
// program (A) deletes 箱 to the bin, or moves it into a new folder 棚 (a move
// within the file is a deletion under new ids). A change B made after A's
// deletion outlives it, one made before goes with the folder, as a plain
// edit of a deleted task does; a task B made A never saw, so it stays. What
// stays stands in 箱's place, or in 箱 where A moved it. Whichever program
// saves first, both lists and the file hold the same after each save that
// has seen the other's, and stay so.
TEST_F(VornDocSaveTest, AChangeInAFolderAnotherProgramDeletedFaresAlikeInBothSaveOrders)
{
    auto find = [](const CTask* file, const wchar_t* name) { return const_cast<CTask*>(Below(file, name)); };
    auto toBin = [&](CVornDoc& doc, CTask* file) {
        ASSERT_TRUE(doc.MoveToRecycler(find(file, L"箱")));
        ASSERT_TRUE(doc.CommitTaskChange());
    };
    auto intoShelf = [&](CVornDoc& doc, CTask* file) {
        doc.NoteTaskChange(file);
        TaskPtr shelf = CTask::Create(file, nullptr);
        shelf->name = L"棚";
        shelf->folder = true;
        shelf->EnsureIdentity();
        ASSERT_TRUE(doc.CommitTaskChange());
        ASSERT_TRUE(doc.MoveTask(shelf.get(), 0, find(file, L"箱")));
        ASSERT_TRUE(doc.CommitTaskChange());
    };
    auto rename = [&](const wchar_t* task, const wchar_t* name) {
        return [&find, task, name](CVornDoc& doc, CTask* file) {
            ChangeTask(doc, find(file, task), [name](CTask& t) { t.name = name; });
        };
    };
    struct Case {
        const char* name;
        bool deeper; // 中3 a folder holding 奥
        std::function<void(CVornDoc& doc, CTask* file)> deletion; // A's
        std::function<void(CVornDoc& doc, CTask* file)> change;   // B's
        const char* after;  // the plan when B changed after A's deletion
        const char* before; // the plan when B changed before it
    };
    const Case cases[] = {
        {"a rename", false, toBin, rename(L"中2", L"中2改"), "外,中2改", "外"},
        {"a memo", false, toBin,
         [&](CVornDoc& doc, CTask* file) {
             ChangeTask(doc, find(file, L"中2"), [](CTask& t) { t.comment = L"メモB"; });
         },
         "外,中2(メモB)", "外"},
        {"dates", false, toBin,
         [&](CVornDoc& doc, CTask* file) {
             ChangeTask(doc, find(file, L"中2"), [](CTask& t) {
                 t.begin = DateValue::FromDate(2026, 12, 1);
                 t.end = DateValue::FromDate(2026, 12, 3);
             });
         },
         "外,中2@", "外"},
        {"a rename two levels down", true, toBin, rename(L"奥", L"奥改"), "外,奥改", "外"},
        // The new task changes 箱 too: after A's deletion that change of the
        // folder outlives it as well.
        {"a new task", false, toBin, [&](CVornDoc& doc, CTask* file) { AddTaskTo(doc, find(file, L"箱"), L"追加B"); },
         "外,箱[追加B]", "外,追加B"},
        {"a rename in a folder moved", false, intoShelf, rename(L"中2", L"中2改"), "外,棚[箱[中1,中2改,中2,中3]]",
         "外,棚[箱[中1,中2,中3]]"},
    };
    for (const Case& c : cases) {
        for (const bool changeFirst : {false, true}) {
            for (const bool deleterSavesFirst : {true, false}) {
                SCOPED_TRACE(std::string(c.name) + (changeFirst ? ", B's change first" : ", A's deletion first") +
                             (deleterSavesFirst ? ", A saves first" : ", B saves first"));
                ASSERT_NO_FATAL_FAILURE(OpenFolderPlanInTwoPrograms(c.deeper));
                auto deletion = [&] {
                    Act(*doc_);
                    clock_.Advance(10000);
                    ASSERT_NO_FATAL_FAILURE(c.deletion(*doc_, file_));
                };
                auto change = [&] {
                    Act(*other_);
                    clock_.Advance(10000);
                    ASSERT_NO_FATAL_FAILURE(c.change(*other_, other_file_));
                };
                if (changeFirst) {
                    ASSERT_NO_FATAL_FAILURE(change());
                    ASSERT_NO_FATAL_FAILURE(deletion());
                } else {
                    ASSERT_NO_FATAL_FAILURE(deletion());
                    ASSERT_NO_FATAL_FAILURE(change());
                }
                const std::string expected = changeFirst ? c.before : c.after;
                ASSERT_NO_FATAL_FAILURE(SaveInTurns(deleterSavesFirst, expected));
                Act(*doc_);
                host_.boxes.clear();
                CloseOther();
            }
        }
    }
}

// This program (A) deletes 中2, or the folder 箱, to the bin; the other
// program (B) renames 中2 or adds a task to 箱, in the same second of those
// the file keeps (each program's clock with its milliseconds, the one's
// step before the other's or after it). B's change does not outlive A's
// deletion; B's new task, which A never saw, stays in 箱's place. Whichever
// program saves first, both lists and the file hold the same after each save
// that has seen the other's, and stay so.
TEST_F(VornDocSaveTest, AChangeInTheSecondOfAnotherProgramsDeletionGoesWithIt)
{
    auto find = [](const CTask* file, const wchar_t* name) { return const_cast<CTask*>(Below(file, name)); };
    auto toBin = [&](const wchar_t* name) {
        return [&find, name](CVornDoc& doc, CTask* file) {
            ASSERT_TRUE(doc.MoveToRecycler(find(file, name)));
            ASSERT_TRUE(doc.CommitTaskChange());
        };
    };
    auto rename = [&](CVornDoc& doc, CTask* file) {
        ChangeTask(doc, find(file, L"中2"), [](CTask& t) { t.name = L"中2改"; });
    };
    struct Case {
        const char* name;
        std::function<void(CVornDoc& doc, CTask* file)> deletion; // A's
        std::function<void(CVornDoc& doc, CTask* file)> change;   // B's
        const char* expected;
    };
    const Case cases[] = {
        {"a task renamed", toBin(L"中2"), rename, "外,箱[中1,中3]"},
        {"a task renamed in the folder", toBin(L"箱"), rename, "外"},
        {"a new task in the folder", toBin(L"箱"),
         [&](CVornDoc& doc, CTask* file) { AddTaskTo(doc, find(file, L"箱"), L"追加B"); }, "外,追加B"},
    };
    // The milliseconds into one second of the deletion and of the change:
    // the file keeps x.300 and x.400 as x, x.600 and x.700 as x + 1.
    struct Moments {
        const char* what;
        int deletion;
        int change;
    } const moments[] = {
        {"the change a little later", 300, 400},
        {"the deletion a little later", 400, 300},
        {"both kept as the next second", 600, 700},
    };
    for (const Case& c : cases) {
        for (const Moments& m : moments) {
            for (const bool deleterSavesFirst : {true, false}) {
                SCOPED_TRACE(std::string(c.name) + ", " + m.what +
                             (deleterSavesFirst ? ", A saves first" : ", B saves first"));
                ASSERT_NO_FATAL_FAILURE(OpenFolderPlanInTwoPrograms());
                const int64_t start = ToTheStartOfASecond();
                auto at = [&](int ms) { ClockTo(start, ms); };
                auto deletion = [&] {
                    Act(*doc_);
                    ASSERT_NO_FATAL_FAILURE(at(m.deletion));
                    ASSERT_NO_FATAL_FAILURE(c.deletion(*doc_, file_));
                };
                auto change = [&] {
                    Act(*other_);
                    ASSERT_NO_FATAL_FAILURE(at(m.change));
                    ASSERT_NO_FATAL_FAILURE(c.change(*other_, other_file_));
                };
                if (m.change < m.deletion) {
                    ASSERT_NO_FATAL_FAILURE(change());
                    ASSERT_NO_FATAL_FAILURE(deletion());
                } else {
                    ASSERT_NO_FATAL_FAILURE(deletion());
                    ASSERT_NO_FATAL_FAILURE(change());
                }
                ASSERT_NO_FATAL_FAILURE(SaveInTurns(deleterSavesFirst, c.expected));
                Act(*doc_);
                host_.boxes.clear();
                CloseOther();
            }
        }
    }
}

// This program (A) deletes 中2 to the bin and saves; the other program (B)
// saves and takes the deletion in; then A's user undoes the deletion, all in
// one second of those the file keeps. The undo is the later step: 中2 stands
// again in both lists and the file, whichever program saves first, and
// stays so.
TEST_F(VornDocSaveTest, AnUndoInTheSecondOfItsDeletionBringsTheTaskBackForGood)
{
    const char* const expected = "外,箱[中1,中2,中3]";
    // The milliseconds into one second of the deletion, A's save, B's save
    // and the undo: the file keeps x.100 to x.400 as x, x.600 to x.900 as
    // x + 1.
    struct Moments {
        const char* what;
        int deletion, saveA, saveB, undo;
    } const moments[] = {
        {"early in the second", 100, 200, 300, 400},
        {"late in the second", 600, 700, 800, 900},
        {"the undo in the same stored second", 600, 800, 1000, 1400},
    };
    for (const Moments& m : moments) {
        for (const bool undoerSavesFirst : {true, false}) {
            SCOPED_TRACE(std::string(m.what) + (undoerSavesFirst ? ", A saves first" : ", B saves first"));
            ASSERT_NO_FATAL_FAILURE(OpenFolderPlanInTwoPrograms());
            const int64_t start = ToTheStartOfASecond();
            auto at = [&](int ms) { ClockTo(start, ms); };
            Act(*doc_);
            ASSERT_NO_FATAL_FAILURE(at(m.deletion));
            ASSERT_TRUE(doc_->MoveToRecycler(TaskBelow(file_, L"中2")));
            ASSERT_TRUE(doc_->CommitTaskChange());
            ASSERT_NO_FATAL_FAILURE(at(m.saveA));
            ASSERT_TRUE(doc_->SaveDocument(file_, L""));
            Act(*other_);
            ASSERT_NO_FATAL_FAILURE(at(m.saveB));
            ASSERT_TRUE(other_->SaveDocument(other_file_, L""));
            ASSERT_EQ(Below(other_file_, L"中2"), nullptr) << "B takes A's deletion in";
            Act(*doc_);
            ASSERT_NO_FATAL_FAILURE(at(m.undo));
            ASSERT_TRUE(doc_->Undo());
            ASSERT_NE(Below(file_, L"中2"), nullptr) << "the undo brings 中2 back";

            ASSERT_NO_FATAL_FAILURE(SaveInTurns(undoerSavesFirst, expected));
            Act(*doc_);
            host_.boxes.clear();
            CloseOther();
        }
    }
}

// The other program (B) deletes a task of a folder, adds one there and
// saves; this program (A), not having read B's save, deletes another task of
// the folder, and its save merges B's changes in; then A undoes its deletion
// and saves again. The undo brings back A's
// task only: the task B deleted stays away (in A's list, the file and B's
// next save), and B's new task stays.
TEST_F(VornDocSaveTest, AnUndoBesideATaskAnotherProgramDeletedLeavesItDeleted)
{
    struct Case {
        const char* name;
        const wchar_t* folder;  // where both work; null: the file's own tasks
        const wchar_t* mine;    // the task A deletes
        const wchar_t* theirs;  // the task B deletes
        bool theirsAdds;        // B adds a task to the folder too
    };
    const Case cases[] = {
        {"a task of a folder, and a new one there", L"箱", L"中3", L"中1", true},
        {"a folder of the file, and a new task of the file", nullptr, L"外", L"箱", true},
        {"a task of a folder", L"箱", L"中3", L"中1", false},
        {"a folder of the file", nullptr, L"外", L"箱", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(
            OtherDeletesAndSaves(c.theirs, c.theirsAdds ? (c.folder ? c.folder : L"") : nullptr, L"追加B"));

        // A's step is the later change of the folder by a minute: the merge
        // keeps A's version of it.
        Act(*doc_);
        clock_.Advance(60000);
        ASSERT_TRUE(doc_->MoveToRecycler(TaskBelow(file_, c.mine)));
        ASSERT_TRUE(doc_->CommitTaskChange());
        ASSERT_NO_FATAL_FAILURE(SaveLater(*doc_, file_));
        ASSERT_EQ(Below(file_, c.theirs), nullptr) << "the merge takes B's deletion";
        ASSERT_TRUE(doc_->Undo());
        EXPECT_NE(Below(file_, c.mine), nullptr) << "the undo brings back A's task";
        EXPECT_EQ(Below(file_, c.theirs), nullptr);
        EXPECT_EQ(Below(file_, L"追加B") != nullptr, c.theirsAdds);
        EXPECT_TRUE(IdsUnique(file_));
        ASSERT_NO_FATAL_FAILURE(SaveLater(*doc_, file_));
        CTaskFile disk;
        ASSERT_TRUE(ReadTaskFile(path_, disk));
        EXPECT_NE(Below(disk.root.get(), c.mine), nullptr);
        EXPECT_EQ(Below(disk.root.get(), c.theirs), nullptr);
        EXPECT_EQ(Below(disk.root.get(), L"追加B") != nullptr, c.theirsAdds);

        Act(*other_);
        ASSERT_NO_FATAL_FAILURE(SaveLater(*other_, other_file_));
        EXPECT_EQ(Below(other_file_, c.theirs), nullptr) << "B's next save keeps its deletion";
        EXPECT_NE(Below(other_file_, c.mine), nullptr);
        Act(*doc_);
        CloseOther();
    }
}

// The other program (B) deletes the task this program (A) has selected, or
// the folder holding it, and saves; A's save merges the deletion in. A's
// selection then holds none of the tasks that went: a command that follows
// (an undo of A's own step) acts on none of them.
TEST_F(VornDocSaveTest, ATaskAnotherProgramDeletedLeavesTheSelection)
{
    struct Case {
        const char* name;
        const wchar_t* selected; // the task A has selected
        const wchar_t* theirs;   // the task B deletes
    };
    const Case cases[] = {
        {"the selected task", L"中1", L"中1"},
        {"the folder of the selected task", L"中1", L"箱"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(OtherDeletesAndSaves(c.theirs));

        Act(*doc_);
        clock_.Advance(10000);
        AddTaskTo(*doc_, file_, L"追加A");
        CTask* selected = TaskBelow(file_, c.selected);
        ASSERT_NE(selected, nullptr);
        doc_->ClearSelection();
        doc_->SelectTask(selected);
        ASSERT_TRUE(doc_->IsSelected(selected));
        const CTask* const gone = selected;
        ASSERT_NO_FATAL_FAILURE(SaveLater(*doc_, file_));
        ASSERT_EQ(Below(file_, c.theirs), nullptr) << "the merge takes B's deletion";

        std::vector<CTask*> inTree;
        doc_->root->CollectTasks(inTree, false);
        EXPECT_FALSE(doc_->IsSelected(gone)) << "the selection keeps a task the merge took out";
        for (const CTask* task : doc_->selection)
            EXPECT_NE(std::find(inTree.begin(), inTree.end(), task), inTree.end())
                << "a selected task stands in no open file";
        ASSERT_TRUE(doc_->Undo());
        EXPECT_EQ(Below(file_, L"追加A"), nullptr);
        EXPECT_EQ(Below(file_, c.theirs), nullptr);
        CloseOther();
    }
}

// The other program (B) moves a task into another folder and saves; this
// program (A), not having read B's save, deletes the same task, and its save
// merges B's move in. A's Ctrl+Z then brings back no second copy of the
// task at the place B moved it from: the task stands once, where B put it
// (in A's list, the file and B's next save).
TEST_F(VornDocSaveTest, AnUndoOfADeletionLeavesTheTaskAnotherProgramMovedWhereItPutIt)
{
    auto count = [](const CTask* node, const wchar_t* name) {
        size_t n = 0;
        std::vector<const CTask*> pending{node};
        while (!pending.empty()) {
            const CTask* at = pending.back();
            pending.pop_back();
            for (const TaskPtr& child : at->children) {
                n += child->name == name ? 1 : 0;
                pending.push_back(child.get());
            }
        }
        return n;
    };
    struct Case {
        const char* name;
        const wchar_t* task;   // the task B moves and A deletes
        const wchar_t* target; // where B moves it (null: the file's own tasks)
    };
    const Case cases[] = {
        {"into a folder", L"外", L"箱"},
        {"out of a folder", L"中2", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(OpenFolderPlanInTwoPrograms());
        Act(*other_);
        clock_.Advance(10000);
        CTask* target = c.target ? TaskBelow(other_file_, c.target) : other_file_;
        ASSERT_TRUE(other_->MoveTask(target, 0, TaskBelow(other_file_, c.task)));
        ASSERT_TRUE(other_->CommitTaskChange());
        ASSERT_NO_FATAL_FAILURE(SaveLater(*other_, other_file_));

        Act(*doc_);
        clock_.Advance(10000);
        ASSERT_TRUE(doc_->MoveToRecycler(TaskBelow(file_, c.task)));
        ASSERT_TRUE(doc_->CommitTaskChange());
        ASSERT_NO_FATAL_FAILURE(SaveLater(*doc_, file_));
        ASSERT_EQ(count(file_, c.task), 1u) << "the merge brings in B's move";
        doc_->Undo();
        host_.boxes.clear();
        const CTask* moved = TaskBelow(file_, c.task);
        ASSERT_NE(moved, nullptr);
        EXPECT_EQ(moved->parent, c.target ? TaskBelow(file_, c.target) : file_) << "where B put it";
        EXPECT_EQ(count(file_, c.task), 1u) << "the undo brings back no second copy";
        EXPECT_TRUE(IdsUnique(file_));
        ASSERT_NO_FATAL_FAILURE(SaveLater(*doc_, file_));
        CTaskFile disk;
        ASSERT_TRUE(ReadTaskFile(path_, disk));
        EXPECT_EQ(count(disk.root.get(), c.task), 1u) << "the file";

        Act(*other_);
        ASSERT_NO_FATAL_FAILURE(SaveLater(*other_, other_file_));
        EXPECT_EQ(count(other_file_, c.task), 1u) << "B's next save";
        Act(*doc_);
        CloseOther();
    }
}

// This program (A) and the other program (B), neither having read the
// other's change, delete: the same task, or the same folder, or A a task and
// B its folder, or A a folder and B a task of it; B saves, and A's save
// merges B's deletion in, also when it has nothing else to take. B deletes
// first, or A does (B's change of the folder is then the later one, which
// the merge keeps). The step of A's that would bring back what B deleted
// goes, and A is told so; what the merge took of B's deletion stays so
// through A's Ctrl+Z and Ctrl+Y after that save: in A's list, in the file A
// saves next and in B's next save. (A folder B deleted before A took a task
// out of it was changed by A later: the merge keeps it, empty.)
TEST_F(VornDocSaveTest, NoUndoOrRedoBringsBackATaskAnotherProgramDeletedToo)
{
    struct Case {
        const char* name;
        std::vector<const wchar_t*> mine; // what A deletes, one step each
        const wchar_t* theirs;            // what B deletes
        bool theirsAdds;                  // B also adds a task to the file (the merge takes it)
        const char* kept;                 // what the merge keeps of B's deletion when A's comes later
    };
    const Case cases[] = {
        {"the same task", {L"中2"}, L"中2", false, ""},
        {"the same folder", {L"箱"}, L"箱", false, ""},
        {"the task's folder", {L"中2"}, L"箱", false, "箱"},
        {"a task of the folder A deleted", {L"箱"}, L"中2", false, ""},
        {"a task of the folder A deleted, beside a new task", {L"箱"}, L"中2", true, ""},
        {"a task A deleted before its folder", {L"中2", L"箱"}, L"中2", false, ""},
        {"the same task, beside a new task", {L"中2"}, L"中2", true, ""},
    };
    // The tasks B's deletion takes: a folder goes with its children.
    auto gone = [](const wchar_t* theirs) {
        return std::wstring(theirs) == L"箱" ? std::vector<const wchar_t*>{L"箱", L"中1", L"中2", L"中3"}
                                             : std::vector<const wchar_t*>{theirs};
    };
    auto standing = [&](const CTask* file, const Case& c) {
        std::string names;
        for (const wchar_t* name : gone(c.theirs))
            if (Below(file, name) != nullptr)
                names += (names.empty() ? "" : ",") + Utf8FromWide(name);
        return names;
    };
    for (const Case& c : cases) {
        for (const bool theirsFirst : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (theirsFirst ? ", B's deletion first" : ", A's deletion first"));
            ASSERT_NO_FATAL_FAILURE(OpenFolderPlanInTwoPrograms());
            auto mine = [&]() {
                Act(*doc_);
                clock_.Advance(60000);
                for (const wchar_t* name : c.mine) {
                    ASSERT_TRUE(doc_->MoveToRecycler(TaskBelow(file_, name)));
                    ASSERT_TRUE(doc_->CommitTaskChange());
                }
            };
            if (!theirsFirst) {
                ASSERT_NO_FATAL_FAILURE(mine());
            }
            Act(*other_);
            clock_.Advance(60000);
            ASSERT_TRUE(other_->MoveToRecycler(TaskBelow(other_file_, c.theirs)));
            ASSERT_TRUE(other_->CommitTaskChange());
            if (c.theirsAdds)
                AddTaskTo(*other_, other_file_, L"追加B");
            ASSERT_NO_FATAL_FAILURE(SaveLater(*other_, other_file_));
            if (theirsFirst) {
                ASSERT_NO_FATAL_FAILURE(mine());
            }

            Act(*doc_);
            host_.boxes.clear();
            ASSERT_NO_FATAL_FAILURE(SaveLater(*doc_, file_));
            const std::string kept = theirsFirst ? c.kept : "";
            EXPECT_EQ(standing(file_, c), kept) << "the merge takes B's deletion";
            EXPECT_EQ(Below(file_, L"追加B") != nullptr, c.theirsAdds);
            const bool told = std::any_of(host_.boxes.begin(), host_.boxes.end(), [&](const auto& box) {
                return box.text.find(kDroppedStepsWord) != std::wstring::npos;
            });
            EXPECT_TRUE(told) << "A's step over B's task goes";
            // Every step back, then forward again, as far as the history goes.
            for (const bool forward : {false, true})
                for (size_t i = 0; i < c.mine.size() && (forward ? doc_->Redo() : doc_->Undo()); ++i)
                    EXPECT_EQ(standing(file_, c), kept) << (forward ? "Ctrl+Y " : "Ctrl+Z ") << i + 1;
            host_.boxes.clear();
            EXPECT_EQ(standing(file_, c), kept);
            EXPECT_TRUE(IdsUnique(file_));
            ASSERT_NO_FATAL_FAILURE(SaveLater(*doc_, file_));
            CTaskFile disk;
            ASSERT_TRUE(ReadTaskFile(path_, disk));
            EXPECT_EQ(standing(disk.root.get(), c), kept) << "the file";

            Act(*other_);
            ASSERT_NO_FATAL_FAILURE(SaveLater(*other_, other_file_));
            EXPECT_EQ(standing(other_file_, c), kept) << "B's next save";
            Act(*doc_);
            CloseOther();
        }
    }
}

// This program (A) brings a task into the shared plan and saves: a new task
// in 箱, or its own plan's folder 私の予定 (holding 私の中) moved into 箱;
// the other program (B) takes that save. A takes its step back with Ctrl+Z
// and saves, B deletes the task (or, for the moved folder, 私の中 alone, by
// the id the move gave it) and saves, before A's Ctrl+Z or after it; then A
// saves, the merge bringing B's deletion. A's Ctrl+Y would bring back what
// B deleted: the step goes, and A is told so. B's deletion holds in A's list,
// in the file A saves next and in B's next save.
TEST_F(VornDocSaveTest, NoRedoBringsBackATaskAnotherProgramDeleted)
{
    struct Case {
        const char* name;
        bool moved;            // A moves its own plan's folder in (else adds a task)
        const wchar_t* theirs; // what B deletes
    };
    const Case cases[] = {
        {"a new task", false, L"追加A"},
        {"a folder moved in from another file", true, L"私の予定"},
        {"a task of a folder moved in from another file", true, L"私の中"},
    };
    const std::wstring ownPath = dir_.wfile("own.xhc5");
    for (const Case& c : cases) {
        for (const bool theirsFirst : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (theirsFirst ? ", B's deletion first" : ", A's Ctrl+Z first"));
            ASSERT_NO_FATAL_FAILURE(OpenFolderPlanInTwoPrograms());
            Act(*doc_);
            clock_.Advance(60000);
            if (c.moved) {
                TaskPtr root = CTask::Create(nullptr, nullptr, TaskNodeKind::File);
                root->type = L"file";
                root->name = GetPathTitle(ownPath);
                root->folder = true;
                CTask* folder = CTask::Create(root.get()).get();
                folder->name = L"私の予定";
                folder->folder = true;
                CTask::Create(folder)->name = L"私の中";
                root->EnsureIdentity();
                OpenFileInfo record;
                record.RenewIds(true);
                ASSERT_TRUE(WriteTaskTree(ownPath, root, record));
                ASSERT_TRUE(doc_->OnOpenDocument(ownPath));
                CTask* own = doc_->current_file;
                ASSERT_NE(own, file_);
                ASSERT_TRUE(doc_->MoveTask(TaskBelow(file_, L"箱"), 0, TaskBelow(own, L"私の予定")));
                ASSERT_TRUE(doc_->CommitTaskChange());
                ASSERT_NO_FATAL_FAILURE(SaveLater(*doc_, own));
            } else {
                AddTaskTo(*doc_, TaskBelow(file_, L"箱"), L"追加A");
            }
            ASSERT_NO_FATAL_FAILURE(SaveLater(*doc_, file_));
            Act(*other_);
            ASSERT_NO_FATAL_FAILURE(SaveLater(*other_, other_file_));
            ASSERT_NE(Below(other_file_, c.theirs), nullptr) << "B takes A's save";

            auto theirs = [&]() {
                Act(*other_);
                clock_.Advance(60000);
                ASSERT_TRUE(other_->MoveToRecycler(TaskBelow(other_file_, c.theirs)));
                ASSERT_TRUE(other_->CommitTaskChange());
                ASSERT_NO_FATAL_FAILURE(SaveLater(*other_, other_file_));
            };
            if (theirsFirst) {
                ASSERT_NO_FATAL_FAILURE(theirs());
            }
            Act(*doc_);
            clock_.Advance(60000);
            ASSERT_TRUE(doc_->Undo());
            ASSERT_EQ(Below(file_, c.theirs), nullptr) << "Ctrl+Z";
            host_.boxes.clear();
            ASSERT_NO_FATAL_FAILURE(SaveLater(*doc_, file_));
            if (!theirsFirst) {
                ASSERT_NO_FATAL_FAILURE(theirs());
                Act(*doc_);
                host_.boxes.clear();
                ASSERT_NO_FATAL_FAILURE(SaveLater(*doc_, file_));
            }
            const bool told = std::any_of(host_.boxes.begin(), host_.boxes.end(), [&](const auto& box) {
                return box.text.find(kDroppedStepsWord) != std::wstring::npos;
            });
            EXPECT_TRUE(told) << "A's step that brings B's task back goes";
            for (int i = 0; i < 2 && doc_->Redo(); ++i)
                EXPECT_EQ(Below(file_, c.theirs), nullptr) << "Ctrl+Y " << i + 1;
            host_.boxes.clear();
            EXPECT_EQ(Below(file_, c.theirs), nullptr);
            EXPECT_TRUE(IdsUnique(file_));
            ASSERT_NO_FATAL_FAILURE(SaveLater(*doc_, file_));
            CTaskFile disk;
            ASSERT_TRUE(ReadTaskFile(path_, disk));
            EXPECT_EQ(Below(disk.root.get(), c.theirs), nullptr) << "the file";

            Act(*other_);
            ASSERT_NO_FATAL_FAILURE(SaveLater(*other_, other_file_));
            EXPECT_EQ(Below(other_file_, c.theirs), nullptr) << "B's next save";
            Act(*doc_);
            CloseOther();
        }
    }
}

// This program (A) adds 追加A to 箱 and saves, takes the new task back with
// Ctrl+Z and saves (the file records it as deleted), then puts it back with
// Ctrl+Y; or, the other way round, deletes 中2 (or the folder 箱) and saves,
// takes the deletion back with Ctrl+Z, deletes again with Ctrl+Y and saves,
// and takes it back once more. The other program (B), which never changed
// those tasks, saves before A's last step or after it, its file carrying A's
// deletion on. The deletion and the steps over it are all A's: A's next save
// keeps the tasks in A's list and in the file, with no step dropped, and so
// does B's next save. Without B's save the same holds.
TEST_F(VornDocSaveTest, ATaskThisProgramBroughtBackAfterItsOwnSavedDeletionStaysAfterAnotherProgramsSave)
{
    struct Case {
        const char* name;
        const wchar_t* added;   // A adds this task to 箱 (else deletes `deleted`)
        const wchar_t* deleted; // the task A deletes
        int theirSave;          // B saves: 0 not at all, 1 before A's last step, 2 after it
    };
    const Case cases[] = {
        {"a new task, B saves after Ctrl+Y", L"追加A", nullptr, 2},
        {"a new task, B saves before Ctrl+Y", L"追加A", nullptr, 1},
        {"a new task, B does not save", L"追加A", nullptr, 0},
        {"a deleted task, B saves after the last Ctrl+Z", nullptr, L"中2", 2},
        {"a deleted task, B saves before the last Ctrl+Z", nullptr, L"中2", 1},
        {"a deleted task, B does not save", nullptr, L"中2", 0},
        {"a deleted folder, B saves after the last Ctrl+Z", nullptr, L"箱", 2},
        {"a deleted folder, B saves before the last Ctrl+Z", nullptr, L"箱", 1},
        {"a deleted folder, B does not save", nullptr, L"箱", 0},
    };
    // The tasks A's steps take out of the file and bring back.
    auto mine = [](const Case& c) {
        if (c.added != nullptr)
            return std::vector<const wchar_t*>{c.added};
        return std::wstring(c.deleted) == L"箱" ? std::vector<const wchar_t*>{L"箱", L"中1", L"中2", L"中3"}
                                                : std::vector<const wchar_t*>{c.deleted};
    };
    auto missing = [&](const CTask* file, const Case& c) {
        std::string names;
        for (const wchar_t* name : mine(c))
            if (Below(file, name) == nullptr)
                names += (names.empty() ? "" : ",") + Utf8FromWide(name);
        return names;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(OpenFolderPlanInTwoPrograms());
        Act(*doc_);
        clock_.Advance(60000);
        if (c.added != nullptr) {
            AddTaskTo(*doc_, TaskBelow(file_, L"箱"), c.added);
        } else {
            ASSERT_TRUE(doc_->MoveToRecycler(TaskBelow(file_, c.deleted)));
            ASSERT_TRUE(doc_->CommitTaskChange());
            ASSERT_NO_FATAL_FAILURE(SaveLater(*doc_, file_));
            clock_.Advance(60000);
            ASSERT_TRUE(doc_->Undo());
        }
        ASSERT_NO_FATAL_FAILURE(SaveLater(*doc_, file_));
        clock_.Advance(60000);
        ASSERT_TRUE(c.added != nullptr ? doc_->Undo() : doc_->Redo());
        ASSERT_EQ(Below(file_, mine(c).front()), nullptr) << "out of the file again";
        ASSERT_NO_FATAL_FAILURE(SaveLater(*doc_, file_));
        auto theirs = [&]() {
            Act(*other_);
            clock_.Advance(60000);
            ASSERT_NO_FATAL_FAILURE(SaveLater(*other_, other_file_));
            Act(*doc_);
        };
        if (c.theirSave == 1) {
            ASSERT_NO_FATAL_FAILURE(theirs());
        }
        clock_.Advance(60000);
        ASSERT_TRUE(c.added != nullptr ? doc_->Redo() : doc_->Undo());
        ASSERT_EQ(missing(file_, c), "") << "back in the file";
        if (c.theirSave == 2) {
            ASSERT_NO_FATAL_FAILURE(theirs());
        }
        host_.boxes.clear();
        ASSERT_NO_FATAL_FAILURE(SaveLater(*doc_, file_));
        EXPECT_EQ(missing(file_, c), "") << "A's list";
        EXPECT_TRUE(host_.boxes.empty()) << "no step of A's went";
        EXPECT_TRUE(IdsUnique(file_));
        CTaskFile disk;
        ASSERT_TRUE(ReadTaskFile(path_, disk));
        EXPECT_EQ(missing(disk.root.get(), c), "") << "the file";

        Act(*other_);
        ASSERT_NO_FATAL_FAILURE(SaveLater(*other_, other_file_));
        EXPECT_EQ(missing(other_file_, c), "") << "B's next save";
        Act(*doc_);
        CloseOther();
    }
}

// A deletes the folder 箱 (中1, 中2, 中3 and 奥 below 中3) and takes it
// back with Ctrl+Z (and, column "redo", deletes it again with Ctrl+Y) before
// any merge; then B deletes or renames a task of it and saves, and A saves.
// The undo gives every task of the folder back the id it had, the redo the
// ids the deletion gave: B's deletion holds in A's list, in the file and in
// B's next save, and B's new name reaches the same task, not a second copy.
TEST_F(VornDocSaveTest, AnUndoneDeletionOfAFolderGivesItsTasksTheirIdsBack)
{
    struct Case {
        const char* name;
        bool redo;              // A also redoes its deletion
        const wchar_t* theirs;  // the task B deletes, or renames to `renamed`
        const wchar_t* renamed; // null: B deletes the task
        const char* standing;   // the tasks of the folder after both saves (in
                                // the order of `names` below)
    };
    const Case cases[] = {
        {"B deletes the folder", false, L"箱", nullptr, ""},
        {"B deletes a task of the folder", false, L"中2", nullptr, "箱,中1,中3,奥"},
        {"B deletes a task below a task of the folder", false, L"奥", nullptr, "箱,中1,中2,中3"},
        {"B renames a task of the folder", false, L"中1", L"中1B", "箱,中2,中3,奥,中1B"},
        {"B renames a task below a task of the folder", false, L"奥", L"奥B", "箱,中1,中2,中3,奥B"},
        {"A redoes, B deletes the folder", true, L"箱", nullptr, ""},
        // B changed the folder after A deleted it: it stays, empty, as it
        // does without the undo and the redo.
        {"A redoes, B deletes a task of the folder", true, L"中2", nullptr, "箱"},
    };
    const std::vector<const wchar_t*> names = {L"箱", L"中1", L"中2", L"中3", L"奥", L"中1B", L"奥B"};
    // The names of the folder's tasks that stand in the file, each as often as
    // it stands there.
    auto standing = [&](const CTask* file) {
        std::vector<const CTask*> all;
        std::function<void(const CTask*)> collect = [&](const CTask* node) {
            for (const TaskPtr& child : node->children) {
                all.push_back(child.get());
                collect(child.get());
            }
        };
        collect(file);
        std::string text;
        for (const wchar_t* name : names)
            for (const CTask* task : all)
                if (task->name == name)
                    text += (text.empty() ? "" : ",") + Utf8FromWide(name);
        return text;
    };
    auto ids = [&](const CTask* node) {
        std::map<std::wstring, GUID> held;
        std::function<void(const CTask*)> collect = [&](const CTask* task) {
            for (const TaskPtr& child : task->children) {
                held[child->name] = child->id;
                collect(child.get());
            }
        };
        collect(node);
        return held;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(OpenFolderPlanInTwoPrograms(true));
        const std::map<std::wstring, GUID> read = ids(file_);
        Act(*doc_);
        clock_.Advance(60000);
        ASSERT_TRUE(doc_->MoveToRecycler(TaskBelow(file_, L"箱")));
        ASSERT_TRUE(doc_->CommitTaskChange());
        const std::map<std::wstring, GUID> deleted = ids(doc_->GetRecycler());
        ASSERT_TRUE(doc_->Undo());
        EXPECT_EQ(ids(file_), read) << "Ctrl+Z";
        if (c.redo) {
            ASSERT_TRUE(doc_->Redo());
            EXPECT_EQ(ids(doc_->GetRecycler()), deleted) << "Ctrl+Y";
        }

        Act(*other_);
        clock_.Advance(60000);
        if (c.renamed != nullptr) {
            ChangeTask(*other_, TaskBelow(other_file_, c.theirs), [&](CTask& task) { task.name = c.renamed; });
        } else {
            ASSERT_TRUE(other_->MoveToRecycler(TaskBelow(other_file_, c.theirs)));
            ASSERT_TRUE(other_->CommitTaskChange());
        }
        ASSERT_NO_FATAL_FAILURE(SaveLater(*other_, other_file_));

        Act(*doc_);
        ASSERT_NO_FATAL_FAILURE(SaveLater(*doc_, file_));
        EXPECT_EQ(standing(file_), c.standing) << "A's list";
        EXPECT_TRUE(IdsUnique(file_));
        CTaskFile disk;
        ASSERT_TRUE(ReadTaskFile(path_, disk));
        EXPECT_EQ(standing(disk.root.get()), c.standing) << "the file";

        Act(*other_);
        ASSERT_NO_FATAL_FAILURE(SaveLater(*other_, other_file_));
        EXPECT_EQ(standing(other_file_), c.standing) << "B's next save";
        Act(*doc_);
        CloseOther();
    }
}

// A file saved as another, and the one it was saved from opened again, hold
// the same ids. Another program deletes a task in the one; the save that
// merges its deletion in leaves the user's deletion of that task's twin in
// the other file undoable.
TEST_F(VornDocSaveTest, AnotherProgramsDeletionInOneOfTwoTwinFilesLeavesTheOthersStepsUndoable)
{
    ASSERT_NO_FATAL_FAILURE(OpenFolderPlanInTwoPrograms());
    Act(*doc_);
    const std::wstring savedAs = dir_.wfile("saved-as.xhc5");
    ASSERT_TRUE(doc_->SaveDocument(file_, savedAs));
    ASSERT_TRUE(doc_->OnOpenDocument(path_));
    CTask* twin = doc_->FindFileByPath(savedAs);
    CTask* reopened = doc_->FindFileByPath(path_);
    ASSERT_NE(twin, nullptr);
    ASSERT_NE(reopened, nullptr);
    ASSERT_NE(twin, reopened);
    clock_.Advance(10000);
    ASSERT_TRUE(doc_->MoveToRecycler(TaskBelow(twin, L"中2")));
    ASSERT_TRUE(doc_->CommitTaskChange());

    Act(*other_);
    clock_.Advance(10000);
    ASSERT_TRUE(other_->MoveToRecycler(TaskBelow(other_file_, L"中2")));
    ASSERT_TRUE(other_->CommitTaskChange());
    ASSERT_NO_FATAL_FAILURE(SaveLater(*other_, other_file_));

    Act(*doc_);
    ASSERT_NO_FATAL_FAILURE(SaveLater(*doc_, reopened));
    EXPECT_EQ(TaskBelow(reopened, L"中2"), nullptr) << "the merge takes B's deletion in";
    host_.boxes.clear();
    doc_->Undo();
    EXPECT_TRUE(host_.boxes.empty()) << "no step was dropped";
    EXPECT_NE(TaskBelow(twin, L"中2"), nullptr) << "Ctrl+Z takes back the user's own deletion in the other file";
    EXPECT_EQ(TaskBelow(reopened, L"中2"), nullptr) << "and not B's";
    CloseOther();
}

// The idle auto-save's merge dropped a step of the user's history and held
// its word back. The next Ctrl+Z (or Ctrl+Y) tells it, once, and puts
// nothing back; the one after undoes the user's older step. A save the user
// sees later has nothing more to tell.
TEST_F(VornDocSaveTest, AStepTheAutoSaveDroppedIsToldAtTheNextUndo)
{
    for (const bool redo : {false, true}) {
        SCOPED_TRACE(redo ? "Ctrl+Y" : "Ctrl+Z");
        ASSERT_NO_FATAL_FAILURE(OpenInTwoPrograms({L"a", L"b"}));
        ASSERT_NO_FATAL_FAILURE(RenameLater(*doc_, file_, L"b", L"b（A）"));
        ASSERT_NO_FATAL_FAILURE(RenameLater(*doc_, file_, L"a", L"a（A）"));
        if (redo)
            doc_->Undo();
        // B's rename is the later change of a by more than the moments'
        // slack: the merge keeps it.
        clock_.Advance(60000);
        ASSERT_NO_FATAL_FAILURE(RenameLater(*other_, other_file_, L"a", L"a（B）"));
        ASSERT_NO_FATAL_FAILURE(OtherSavesThenAutoSave());
        ASSERT_NE(Task(L"a（B）"), nullptr);
        EXPECT_TRUE(host_.boxes.empty()) << "the auto-save interrupts nobody";

        EXPECT_FALSE(redo ? doc_->Redo() : doc_->Undo());
        ASSERT_EQ(host_.boxes.size(), 1u);
        EXPECT_NE(host_.boxes[0].text.find(kDroppedStepsWord), std::wstring::npos)
            << Utf8FromWide(host_.boxes[0].text);
        EXPECT_NE(host_.boxes[0].text.find(path_), std::wstring::npos) << Utf8FromWide(host_.boxes[0].text);
        EXPECT_NE(Task(L"a（B）"), nullptr);
        EXPECT_NE(Task(L"b（A）"), nullptr);
        host_.boxes.clear();
        EXPECT_FALSE(doc_->Redo()) << "the step went";
        EXPECT_TRUE(doc_->Undo());
        EXPECT_NE(Task(L"b"), nullptr);
        EXPECT_NE(Task(L"a（B）"), nullptr);
        EXPECT_TRUE(doc_->Redo());
        ASSERT_NO_FATAL_FAILURE(SaveLater(*doc_, file_));
        // The word of both programs' change of a is still told; the dropped
        // step is not told again.
        for (const auto& box : host_.boxes)
            EXPECT_EQ(box.text.find(kDroppedStepsWord), std::wstring::npos) << Utf8FromWide(box.text);
        host_.boxes.clear();
        CloseOther();
    }
}

// A step that moved a task from this program's own plan into the shared one
// and was undone waits in the redo history when the merge brings the other
// program's version of that task. The step goes: a redo would put the task
// into the shared plan twice. The own plan, saved with the step made, reads
// as modified for good (its saved state lay beyond the step), the shared
// plan as saved; A's older step over another task is still undone and redone
// to the saved state.
TEST_F(VornDocSaveTest, AStepTheMergeDropsTakesTheSavedStateBeyondItAlong)
{
    ASSERT_NO_FATAL_FAILURE(OpenSharedPlanInTwoPrograms());
    Act(*doc_);
    const std::wstring ownPath = dir_.wfile("own.xhc5");
    WriteTaskFile(ownPath, {L"私の予定"});
    ASSERT_TRUE(doc_->OnOpenDocument(ownPath));
    CTask* own = doc_->current_file;
    ASSERT_NE(own, file_);
    clock_.Advance(10000);
    ChangeTask(*doc_, file_->FindChildByName(L"会議室の予約B"), [](CTask& t) { t.name = L"会議室X"; });
    clock_.Advance(10000);
    ASSERT_TRUE(doc_->MoveTask(file_->FindChildByName(L"箱"), 0, own->FindChildByName(L"私の予定")));
    ASSERT_TRUE(doc_->CommitTaskChange());
    ASSERT_NO_FATAL_FAILURE(SaveLater(*doc_, own));
    ASSERT_NO_FATAL_FAILURE(SaveLater(*doc_, file_));
    doc_->Undo();
    ASSERT_NE(own->FindChildByName(L"私の予定"), nullptr);
    ASSERT_TRUE(Modified(own));

    // B renames the task after A's undo took it out of the shared plan: the
    // later change brings it back there.
    Act(*other_);
    ASSERT_NO_FATAL_FAILURE(SaveLater(*other_, other_file_));
    clock_.Advance(10000);
    ChangeTask(*other_, const_cast<CTask*>(Below(other_file_, L"私の予定")),
               [](CTask& t) { t.name = L"私の予定（B）"; });
    ASSERT_NO_FATAL_FAILURE(SaveLater(*other_, other_file_));

    Act(*doc_);
    host_.boxes.clear();
    ASSERT_NO_FATAL_FAILURE(SaveLater(*doc_, file_));
    ASSERT_NE(Below(file_, L"私の予定（B）"), nullptr);
    ASSERT_EQ(host_.boxes.size(), 1u);
    EXPECT_NE(host_.boxes[0].text.find(kDroppedStepsWord), std::wstring::npos);
    host_.boxes.clear();
    EXPECT_FALSE(Modified(file_));
    EXPECT_TRUE(Modified(own));

    doc_->Redo();
    EXPECT_TRUE(IdsUnique(file_));
    EXPECT_NE(Below(file_, L"私の予定（B）"), nullptr);
    EXPECT_EQ(Below(file_, L"私の予定"), nullptr);
    EXPECT_NE(own->FindChildByName(L"私の予定"), nullptr);
    EXPECT_TRUE(Modified(own)) << "the own plan on disk lacks the task it holds";
    EXPECT_FALSE(Modified(file_));

    doc_->Undo();
    EXPECT_NE(Below(file_, L"会議室の予約B"), nullptr);
    EXPECT_NE(Below(file_, L"私の予定（B）"), nullptr);
    EXPECT_TRUE(Modified(file_));
    EXPECT_TRUE(Modified(own));
    doc_->Redo();
    EXPECT_NE(Below(file_, L"会議室X"), nullptr);
    EXPECT_NE(Below(file_, L"私の予定（B）"), nullptr);
    EXPECT_FALSE(Modified(file_));
    EXPECT_TRUE(Modified(own));
    doc_->Redo();
    EXPECT_TRUE(Modified(own));
    EXPECT_TRUE(IdsUnique(file_));
    EXPECT_TRUE(host_.boxes.empty());
    CloseOther();
}

// A's history walked to its end with Ctrl+Z, then back with Ctrl+Y, after
// saves whose merges brought B's changes (some dropping A's steps). Wherever
// A's plan reads as saved (no * in the title, no question at close), A's list
// is the file on disk; B's change stays through every step.
TEST_F(VornDocSaveTest, WhereverTheHistoryReadsAsSavedTheListIsTheFileOnDisk)
{
    using Step = std::function<void()>;
    const Step renameA = [&]() { RenameLater(*doc_, file_, L"a", L"a（A）"); };
    const Step renameC = [&]() { RenameLater(*doc_, file_, L"c", L"c（A）"); };
    const Step renameD = [&]() { RenameLater(*doc_, file_, L"d", L"d（A）"); };
    const Step save = [&]() { SaveLater(*doc_, file_); };
    const Step autoSave = [&]() {
        host_.auto_saving = true;
        SaveLater(*doc_, file_);
        host_.auto_saving = false;
    };
    const Step undo = [&]() { ASSERT_TRUE(doc_->Undo()); };
    const Step deleteB = [&]() {
        SetModelHost(doc_.get());
        clock_.Advance(10000);
        ASSERT_TRUE(doc_->MoveToRecycler(file_->FindChildByName(L"b")));
        ASSERT_TRUE(doc_->CommitTaskChange());
    };
    // A types into c and saves before the edit is committed.
    const Step noteC = [&]() {
        SetModelHost(doc_.get());
        clock_.Advance(10000);
        CTask* c = file_->FindChildByName(L"c");
        ASSERT_NE(c, nullptr);
        doc_->NoteTaskChange(c);
        c->name = L"c（A）";
    };
    // A adds a task to the plan, not yet committed at the save.
    const Step noteNewTask = [&]() {
        SetModelHost(doc_.get());
        clock_.Advance(10000);
        doc_->NoteTaskChange(file_);
        TaskPtr task = CTask::Create(file_, file_->children.back().get());
        task->name = L"e（A）";
        task->EnsureIdentity();
    };
    const Step theyAddTask = [&]() {
        clock_.Advance(10000);
        AddTaskTo(*other_, other_file_, L"f（B）");
        SaveLater(*other_, other_file_);
        SetModelHost(doc_.get());
    };
    const Step theyDeleteB = [&]() {
        clock_.Advance(10000);
        ASSERT_TRUE(other_->MoveToRecycler(other_file_->FindChildByName(L"b")));
        ASSERT_TRUE(other_->CommitTaskChange());
        SaveLater(*other_, other_file_);
        SetModelHost(doc_.get());
    };
    const Step theyRenameA = [&]() {
        SaveLater(*other_, other_file_);
        clock_.Advance(60000);
        RenameLater(*other_, other_file_, L"a（A）", L"a（B）");
        SaveLater(*other_, other_file_);
        SetModelHost(doc_.get());
    };
    const auto bDeleted = [](const CTask* file) { return Below(file, L"b") == nullptr; };
    const auto bRenamed = [](const CTask* file) {
        return Below(file, L"a（B）") != nullptr && Below(file, L"a（A）") == nullptr && Below(file, L"a") == nullptr;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;                // up to the walk
        std::function<bool(const CTask*)> held; // B's change is there
        std::vector<const wchar_t*> mine;       // A's names after the steps
    };
    const Case cases[] = {
        {"B deletes a task between A's saves",
         {renameA, save, theyDeleteB, renameC, save},
         bDeleted,
         {L"a（A）", L"c（A）"}},
        {"both delete the same task", {renameA, save, deleteB, theyDeleteB, renameC, save}, bDeleted, {L"c（A）"}},
        {"both delete the same task, A's deletion saved first",
         {renameA, deleteB, save, theyDeleteB, renameC, save},
         bDeleted,
         {L"c（A）"}},
        {"A undid its deletion, B deletes the task", {deleteB, save, undo, theyDeleteB, save}, bDeleted, {}},
        {"the auto-save merges, A goes on",
         {renameA, theyDeleteB, autoSave, renameC, renameD},
         bDeleted,
         {L"a（A）", L"c（A）", L"d（A）"}},
        {"the save merges, A goes on",
         {renameA, save, theyDeleteB, renameC, save, renameD},
         bDeleted,
         {L"a（A）", L"c（A）", L"d（A）"}},
        {"B renames A's saved task, A goes on",
         {renameA, save, theyRenameA, renameC, save, renameD},
         bRenamed,
         {L"c（A）", L"d（A）"}},
        {"A undid a step before the merge", {renameA, save, renameC, undo, theyDeleteB, save}, bDeleted, {L"a（A）"}},
        {"A undid its saved step before the merge", {renameA, save, undo, theyDeleteB, save}, bDeleted, {}},
        {"A undid its saved step, B renames its task", {renameA, save, undo, theyRenameA, save}, bRenamed, {}},
        {"A undid past its save, then changed another task",
         {renameA, save, undo, theyDeleteB, renameC, autoSave},
         bDeleted,
         {L"c（A）"}},
        {"an edit not yet committed at a save that merges nothing",
         {renameA, save, noteC, save},
         [](const CTask*) { return true; },
         {L"a（A）", L"c（A）"}},
        {"an edit not yet committed at the save",
         {renameA, save, theyDeleteB, noteC, save},
         bDeleted,
         {L"a（A）", L"c（A）"}},
        {"a task added, not yet committed at the save, beside B's new task",
         {renameA, save, theyAddTask, noteNewTask, save},
         [](const CTask* file) { return Below(file, L"f（B）") != nullptr; },
         {L"a（A）", L"e（A）"}},
        {"an edit not yet committed at the auto-save",
         {renameA, theyDeleteB, noteC, autoSave, renameD},
         bDeleted,
         {L"a（A）", L"c（A）", L"d（A）"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(OpenInTwoPrograms({L"a", L"b", L"c", L"d"}));
        Act(*doc_);
        for (const Step& step : c.steps)
            ASSERT_NO_FATAL_FAILURE(step());
        ASSERT_TRUE(c.held(file_)) << "the merge brings B's change";
        for (const wchar_t* name : c.mine)
            EXPECT_NE(Below(file_, name), nullptr) << Utf8FromWide(name) << " is A's";
        host_.boxes.clear();
        // Every state the walk reaches.
        auto check = [&](const std::string& where) {
            EXPECT_TRUE(c.held(file_)) << where;
            if (!Modified(file_)) {
                EXPECT_EQ(TaskNames(file_), NamesOnDisk()) << where << ": reads as saved";
            }
        };
        check("after the steps");
        for (const bool forward : {false, true}) {
            // The box of dropped steps stops the first key once.
            for (int moves = 0, told = 0; moves < 16; ++moves) {
                const size_t boxes = host_.boxes.size();
                if (!(forward ? doc_->Redo() : doc_->Undo())) {
                    if (host_.boxes.size() == boxes || ++told > 1)
                        break;
                    continue;
                }
                check((forward ? "Ctrl+Y #" : "Ctrl+Z #") + std::to_string(moves + 1));
            }
        }
        host_.boxes.clear();
        CloseOther();
    }
}

// Opening a file removes the backup a killed save of another process left:
// a second name of the file, whose removal moves the file's change time on.
// That is no change by another program: the next save merges nothing. A real
// change by another program after it (in place, the same size, its
// modification time put back) is still merged.
TEST_F(VornDocSaveTest, RemovingALeftoverSecondNameOfTheFileIsNoOutsideChange)
{
    const std::wstring other = dir_.wfile("other.xhc5");
    WriteTaskFile(other, {L"x", L"y"});
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CTaskFile::SetBackupRandomForTests([]() { return 0x0badu; });
        CTaskFile save;
        ::_exit(save.MakeBackup(other.c_str()) ? 0 : 3);
    }
    ASSERT_EQ(WaitForExit(child), 0);
    struct stat linked {};
    ASSERT_EQ(::stat(dir_.file("other~0bad.xhc5").c_str(), &linked), 0);
    ASSERT_EQ(linked.st_nlink, 2u) << "the backup is a second name of the file";
    // The change times of the link and of its removal lie apart.
    ::usleep(50 * 1000);

    ASSERT_TRUE(doc_->OnOpenDocument(other));
    CTask* node = doc_->current_file;
    ASSERT_EQ(Record(node).path, other);
    ASSERT_NE(::access(dir_.file("other~0bad.xhc5").c_str(), F_OK), 0) << "the leftover backup went";
    ASSERT_NE(::access(dir_.file(".other~0bad.xhc5.owner").c_str(), F_OK), 0);

    DiskCopyReads reads(dir_.file("other.xhc5"));
    Rename(node->children.at(0).get(), L"x2");
    vt::SetFileCallsForTests(&reads);
    const bool saved = doc_->SaveDocument(node, L"");
    vt::SetFileCallsForTests(nullptr);
    ASSERT_TRUE(saved);
    EXPECT_EQ(reads.reads, 0) << "the file on disk is still the one the document opened";

    // Another program renames "y" to "z" in place and puts the modification
    // time back.
    ::usleep(50 * 1000);
    const std::string native = dir_.file("other.xhc5");
    std::string bytes = testsupport::ReadFile(native);
    std::string y;
    AppendUtf16LE(y, L"\"y\"");
    const size_t at = bytes.find(y);
    ASSERT_NE(at, std::string::npos);
    bytes[at + 2] = 'z';
    struct stat before {};
    ASSERT_EQ(::stat(native.c_str(), &before), 0);
    const int fd = ::open(native.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::futimens(fd, times), 0);
    ::close(fd);

    reads.reads = 0;
    vt::SetFileCallsForTests(&reads);
    const bool savedAgain = doc_->SaveDocument(node, L"");
    vt::SetFileCallsForTests(nullptr);
    ASSERT_TRUE(savedAgain);
    EXPECT_GT(reads.reads, 0) << "another program's change is merged";
}

// Save As, a file without an id and the recycle bin write without reading
// the copy on disk.
TEST_F(VornDocSaveTest, SwitchesOfTheSaveCore)
{
    RecordingTransfer transfer;
    doc_->save_transfer = &transfer;
    app_.GetProfile().SetString(L"System", L"InternetAccess", L"true");
    host_.connected = true;
    struct Case {
        const char* name;
        bool saveAs;
        bool nullId;
        bool inet;
        bool downloadOnly;
        bool merge, sync, upload;
    } cases[] = {
        {"plain", false, false, false, false, true, false, false},
        {"synchronised", false, false, true, false, true, true, true},
        {"delayed sync downloads only", false, false, true, true, true, true, false},
        {"save as", true, false, true, false, false, false, false},
        {"null id", false, true, true, false, false, false, false},
    };
    for (const Case& c : cases) {
        WriteTaskFile(path_, {L"disk"});
        OpenFileInfo record = Record(file_);
        record.inet = c.inet;
        if (c.nullId)
            record.id = GUID_NULL;
        doc_->save_as_active = c.saveAs;
        doc_->sync_download_only = c.downloadOnly;
        transfer.prepared.clear();
        transfer.server_merges = 0;
        transfer.uploads.clear();
        ASSERT_TRUE(doc_->Save(path_, record, file_)) << c.name;
        doc_->save_as_active = false;
        doc_->sync_download_only = false;
        ASSERT_EQ(transfer.prepared.size(), 1u) << c.name;
        EXPECT_EQ(transfer.prepared[0].merge, c.merge) << c.name;
        EXPECT_EQ(transfer.prepared[0].sync, c.sync) << c.name;
        EXPECT_EQ(transfer.prepared[0].upload, c.upload) << c.name;
        EXPECT_EQ(transfer.server_merges, c.sync ? 1 : 0) << c.name;
        EXPECT_EQ(transfer.uploads.size(), c.upload ? 1u : 0u) << c.name;
        // The task only the disk copy had comes in exactly when merging.
        const bool merged = Task(L"disk") != nullptr;
        EXPECT_EQ(merged, c.merge) << c.name;
        if (CTask* disk = Task(L"disk"))
            CTask::RemoveChild(disk, file_);
        doc_->DiscardTaskChange();
        if (c.upload) {
            EXPECT_EQ(transfer.uploaded_mt, record.mt) << c.name;
        }
    }
    // A declined newer server copy keeps the server's file: no upload.
    OpenFileInfo record = Record(file_);
    record.inet = true;
    transfer.refuse_newer = true;
    transfer.uploads.clear();
    ASSERT_TRUE(doc_->Save(path_, record, file_));
    EXPECT_TRUE(transfer.uploads.empty());
    doc_->save_transfer = nullptr;
}

TEST_F(VornDocSaveTest, RecycleBinIsSavedWithoutMerge)
{
    doc_->LoadRecycler();
    CTask* bin = doc_->GetRecycler();
    ASSERT_NE(bin, nullptr);
    WriteTaskFile(CVornDoc::RecyclerPath(), {L"stale"});
    AddTask(bin, L"deleted");
    ASSERT_TRUE(doc_->SaveRecycler());
    CTaskFile file;
    ASSERT_TRUE(ReadTaskFile(CVornDoc::RecyclerPath(), file));
    EXPECT_EQ(TaskNames(file.root.get()), (std::vector<std::wstring>{L"deleted"}));
}

// ---- the failure rows of the save core --------------------------------------------------------

TEST_F(VornDocSaveTest, NoTemporaryBackupNoSave)
{
    // Every backup name the random numbers give is taken.
    CTaskFile::SetBackupRandomForTests([] { return 0x1234u; });
    CTaskFile probe;
    ASSERT_TRUE(probe.MakeBackup(path_.c_str()));
    const std::string before = testsupport::ReadFile(NativePath(path_));
    Rename(Task(L"a"), L"a2");
    host_.boxes.clear();
    EXPECT_FALSE(doc_->OnSaveDocument(path_));
    EXPECT_EQ(testsupport::ReadFile(NativePath(path_)), before);
    EXPECT_TRUE(Modified(file_));
    ASSERT_EQ(host_.boxes.size(), 2u);
    EXPECT_EQ(host_.boxes[0].caption, L"Vorn.5 Professional");
    EXPECT_NE(host_.boxes[0].text.find(L"一時バックアップファイルの作成ができません。"), std::wstring::npos);
    EXPECT_NE(host_.boxes[0].text.find(L"\n(" + path_ + L")"), std::wstring::npos);
    EXPECT_EQ(host_.boxes[1].caption, L"ファイルの保存に失敗");
}

TEST_F(VornDocSaveTest, FileHeldByAnotherSaverIsNotWritten)
{
    VornApp::FileHandle held = VornApp::CreateFileRetry(VornApp::kOpenExisting, VornApp::kFileAttributeNormal, path_,
                                                        VornApp::kGenericRead, false);
    ASSERT_TRUE(held);
    int tries = 0;
    VornApp::SetSleepForTests([&](uint32_t) { ++tries; });
    const std::string before = testsupport::ReadFile(NativePath(path_));
    Rename(Task(L"a"), L"a2");
    const OpenFileInfo recordBefore = Record(file_);
    host_.boxes.clear();
    EXPECT_FALSE(doc_->OnSaveDocument(path_));
    EXPECT_EQ(tries, 9);
    EXPECT_EQ(testsupport::ReadFile(NativePath(path_)), before);
    EXPECT_TRUE(Modified(file_));
    EXPECT_EQ(Record(file_).mt, recordBefore.mt);
    ASSERT_EQ(host_.boxes.size(), 1u);
    EXPECT_EQ(host_.boxes[0].text, L"ファイルの保存が正しく完了しませんでした。\n\"" + path_ + L"\"");
    held.Close();
    EXPECT_TRUE(doc_->OnSaveDocument(path_));
    EXPECT_FALSE(Modified(file_));
}

TEST_F(VornDocSaveTest, UnreadableDiskCopyIsOverwritten)
{
    testsupport::WriteFile(NativePath(path_), std::string(64, 'x'));
    Rename(Task(L"a"), L"a2");
    EXPECT_TRUE(doc_->SaveDocument(nullptr, L""));
    EXPECT_EQ(NamesOnDisk(), (std::vector<std::wstring>{L"a2", L"b"}));
}

// The write fails (the file size limit is below the new file's size): the
// save is false, the file on disk and the record stay; the backup, which
// holds nothing the untouched file does not, goes.
TEST_F(VornDocSaveTest, FailedWriteKeepsFileAndRecordAndLeavesNoBackup)
{
    const std::string before = testsupport::ReadFile(NativePath(path_));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        for (int i = 0; i < 200; ++i)
            AddTask(file_, L"long task name to make the file larger " + std::to_wstring(i));
        ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit {};
        limit.rlim_cur = limit.rlim_max = before.size() + 64;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const OpenFileInfo recordBefore = Record(file_);
        doc_->NoteTaskChange(file_);
        doc_->CommitTaskChange();
        const bool saved = doc_->SaveDocument(nullptr, L"");
        const bool recordKept = Record(file_).mt == recordBefore.mt && Modified(file_);
        ::_exit(saved ? 3 : (recordKept ? 0 : 4));
    }
    EXPECT_EQ(WaitForExit(child), 0);
    EXPECT_EQ(testsupport::ReadFile(NativePath(path_)), before);
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
        EXPECT_EQ(entry.path().filename().string().find('~'), std::string::npos) << "left behind: " << entry.path();
}

// A save that the system refuses (a full disk, or one with room for the
// backup's record only) never touched the file: it leaves no temporary
// backup and no record beside it, neither of the file itself nor of a file
// that a Save As was to replace. The file keeps its bytes.
TEST_F(VornDocSaveTest, ASaveRefusedForAFullDiskLeavesNoBackup)
{
    FullDisk full;
    RoomForTheRecordOnly roomForTheRecord;
    struct Case {
        const char* name;
        const char* target; // null: the file itself
        vt::FileCalls* disk;
    } cases[] = {
        {"a save of the file, the disk full", nullptr, &full},
        {"a save of the file, room for the record only", nullptr, &roomForTheRecord},
        {"a Save As over another file, the disk full", "other.xhc5", &full},
        {"a Save As over another file, room for the record only", "other2.xhc5", &roomForTheRecord},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string target = c.target ? dir_.file(c.target) : NativePath(path_);
        if (c.target)
            WriteTaskFile(WidePath(target), {L"theirs"});
        const std::string before = testsupport::ReadFile(target);
        Rename(file_->children.front().get(), WidePath(c.name));
        host_.boxes.clear();
        host_.chosen_path = WidePath(target);
        vt::SetFileCallsForTests(c.disk);
        if (c.target)
            doc_->OnFileSaveAs();
        else
            EXPECT_FALSE(doc_->OnSaveDocument(path_));
        vt::SetFileCallsForTests(nullptr);
        EXPECT_EQ(host_.boxes.size(), 1u);
        EXPECT_EQ(Record(file_).path, path_);
        EXPECT_EQ(testsupport::ReadFile(target), before);
        for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
            EXPECT_EQ(entry.path().filename().string().find('~'), std::string::npos) << "left behind: " << entry.path();
    }
}

// A Save As that the system refuses (a full disk) leaves nothing under the
// new name; a file that was there before keeps its bytes, also an empty one.
TEST_F(VornDocSaveTest, ASaveAsRefusedForAFullDiskLeavesNothingBehind)
{
    struct Case {
        const char* name;
        const char* target;
        const char* before; // null: no file there
    } cases[] = {
        {"a new name", "copy.xhc5", nullptr},
        {"an existing file", "kept.xhc5", "the user's bytes"},
        {"an existing empty file", "empty.xhc5", ""},
    };
    FullDisk full;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string target = dir_.file(c.target);
        if (c.before)
            testsupport::WriteFile(target, c.before);
        Rename(file_->children.front().get(), WidePath(c.name));
        host_.boxes.clear();
        host_.chosen_path = WidePath(target);
        vt::SetFileCallsForTests(&full);
        doc_->OnFileSaveAs();
        vt::SetFileCallsForTests(nullptr);
        ASSERT_EQ(host_.boxes.size(), 1u);
        EXPECT_NE(host_.boxes[0].text.find(L"ファイルの保存が正しく完了しませんでした。"), std::wstring::npos);
        EXPECT_EQ(Record(file_).path, path_);
        if (c.before) {
            ASSERT_EQ(::access(target.c_str(), F_OK), 0);
            EXPECT_EQ(testsupport::ReadFile(target), c.before);
        } else {
            EXPECT_NE(::access(target.c_str(), F_OK), 0) << "no empty file under the new name";
        }
        for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
            EXPECT_NE(entry.path().filename().string().front(), '.') << "left behind: " << entry.path();
    }
}

// The temporary backup is a second name for the file being replaced: the
// write goes to a new file renamed over the old one, so the backup keeps the
// previous bytes while the file gets the new ones.
TEST_F(VornDocSaveTest, TemporaryBackupKeepsThePreviousBytesWhileTheFileIsReplaced)
{
    const std::string before = testsupport::ReadFile(NativePath(path_));
    CTaskFile probe;
    ASSERT_TRUE(probe.MakeBackup(path_.c_str()));
    Rename(Task(L"a"), L"a2");
    ASSERT_TRUE(doc_->SaveDocument(nullptr, L""));
    EXPECT_NE(testsupport::ReadFile(NativePath(path_)), before);
    EXPECT_EQ(testsupport::ReadFile(NativePath(probe.backup_path)), before);
    probe.DeleteBackup(true);
    EXPECT_EQ(Backups(), 0);
}

// A written file that does not end as a task file ends is a failed save:
// false, still modified, the failure box, the backup kept, nothing uploaded.
TEST_F(VornDocSaveTest, IncompleteWrittenFileIsAFailedSave)
{
    RecordingTransfer transfer;
    doc_->save_transfer = &transfer;
    Record(file_).inet = true;
    host_.connected = true;
    app_.GetProfile().SetString(L"System", L"InternetAccess", L"true");
    VornApp::SetCompleteCheckForTests([](const std::wstring&) { return false; });
    Rename(Task(L"a"), L"a2");
    host_.boxes.clear();
    EXPECT_FALSE(doc_->OnSaveDocument(path_));
    EXPECT_TRUE(Modified(file_));
    EXPECT_TRUE(doc_->IsModified());
    EXPECT_EQ(Backups(), 1);
    EXPECT_TRUE(transfer.uploads.empty());
    ASSERT_EQ(host_.boxes.size(), 1u);
    EXPECT_EQ(host_.boxes[0].caption, L"ファイルの保存に失敗");
    doc_->save_transfer = nullptr;
}

// ---- several savers and killed savers ---------------------------------------------------------

// Four processes edit their own tasks of one shared file and save in turns:
// no task that no one deleted is lost, no id appears twice, every task has
// the last name its only editor gave it, and no deleted task comes back.
TEST_F(VornDocSaveTest, FourProcessesSavingOneFileLoseNothing)
{
    constexpr int kWorkers = 4;
    constexpr int kRounds = 200;
    std::vector<pid_t> workers;
    for (int i = 0; i < kWorkers; ++i)
        workers.push_back(StartSaveWorker({"rounds", NativePath(path_),
                                           dir_.path() + "/settings" + std::to_string(i), std::to_string(i),
                                           std::to_string(kRounds), std::to_string(1000 + i),
                                           dir_.file("log" + std::to_string(i))}));
    for (pid_t pid : workers) {
        ASSERT_GT(pid, 0);
        EXPECT_EQ(WaitForExit(pid), 0);
    }
    CTaskFile final;
    ASSERT_TRUE(ReadTaskFile(path_, final));
    std::map<std::wstring, std::wstring> onDisk; // id -> name
    std::vector<CTask*> tasks;
    final.root->CollectTasks(tasks, false);
    size_t duplicates = 0;
    for (CTask* task : tasks)
        if (task != final.root.get() && !onDisk.emplace(GuidToWString(task->id), task->name).second)
            ++duplicates;
    EXPECT_EQ(duplicates, 0u);
    size_t live = 0;
    size_t dead = 0;
    for (int i = 0; i < kWorkers; ++i) {
        std::ifstream log(dir_.file("log" + std::to_string(i)));
        std::string kind;
        std::string id;
        while (log >> kind) {
            if (kind == "failures") {
                int failures = -1;
                log >> failures;
                EXPECT_EQ(failures, 0) << "worker " << i;
                continue;
            }
            log >> id;
            auto it = onDisk.find(WidePath(id));
            if (kind == "live") {
                std::string name;
                log >> name;
                ++live;
                ASSERT_NE(it, onDisk.end()) << "lost " << name;
                EXPECT_EQ(it->second, WidePath(name));
            } else {
                ++dead;
                EXPECT_EQ(it, onDisk.end()) << "deleted task came back: " << id;
            }
        }
    }
    EXPECT_GT(live, 100u);
    EXPECT_GT(dead, 0u);
    std::printf("[ figures  ] %d processes x %d saves: %zu live tasks, %zu deleted, %zu on disk\n", kWorkers, kRounds,
                live, dead, onDisk.size());
}

// A saver killed at random moments inside its saves: the file at the path is
// always a complete task file, or a temporary backup holds the previous one.
TEST_F(VornDocSaveTest, SaverKilledAtRandomLeavesACompleteFileOrBackup)
{
    constexpr int kTrials = 100;
    std::mt19937 random(20261212);
    int fileComplete = 0;
    int fromBackup = 0;
    for (int trial = 0; trial < kTrials; ++trial) {
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        const pid_t pid =
            StartSaveWorker({"loop", NativePath(path_), dir_.path() + "/settings-k", std::to_string(pipeFds[1])});
        ::close(pipeFds[1]);
        ASSERT_GT(pid, 0);
        char byte = 0;
        const bool started = ::read(pipeFds[0], &byte, 1) == 1;
        ::close(pipeFds[0]);
        if (started)
            ::usleep(static_cast<useconds_t>(random() % 40000));
        ::kill(pid, SIGKILL);
        WaitForExit(pid);
        ASSERT_TRUE(started) << "trial " << trial;

        CTaskFile file;
        if (ReadTaskFile(path_, file) && VornApp::IsTaskFileComplete(path_)) {
            ++fileComplete;
            continue;
        }
        std::vector<std::wstring> backups;
        ListFiles(backups, dir_.Wide() + L"plan~*", false);
        bool backupComplete = false;
        for (const std::wstring& backup : backups) {
            CTaskFile copy;
            backupComplete = backupComplete || (ReadTaskFile(backup, copy) && VornApp::IsTaskFileComplete(backup));
        }
        ASSERT_TRUE(backupComplete) << "trial " << trial << ": neither the file nor a backup is complete";
        ++fromBackup;
        // The next trial starts from the previous content.
        ASSERT_TRUE(testsupport::Exists(NativePath(backups.front())));
        ::rename(NativePath(backups.front()).c_str(), NativePath(path_).c_str());
    }
    std::printf("[ figures  ] %d kills: file complete %d, previous content in the backup %d\n", kTrials,
                fileComplete, fromBackup);
}

} // namespace
