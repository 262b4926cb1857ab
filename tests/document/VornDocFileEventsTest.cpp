// The open files' events: the listeners' list, each event told once at its
// point, and what the Merged event says of the tasks a merge changed.
#include "document/VornDoc.h"

#include "document/FileEvent.h"
#include "foundation/io/FileApi.h"
#include "foundation/io/Paths.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/document/FileEventSupport.h"
#include "tests/document/SharedFileMachines.h"
#include "tests/document/TaskFileWriting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::WriteTaskFile;

// A listener that writes its name into a shared log, and may remove another
// listener while it is told.
class NamedListener : public FileEventListener {
public:
    NamedListener(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
    void OnFileEvent(const FileEvent&) override
    {
        log_.push_back(name_);
        if (doc != nullptr && removes != nullptr)
            doc->RemoveFileEventListener(removes);
    }
    CVornDoc* doc = nullptr;
    FileEventListener* removes = nullptr;

private:
    std::string name_;
    std::vector<std::string>& log_;
};

class VornDocFileEventsTest : public VornDocTest {
protected:
    void SetUp() override
    {
        VornDocTest::SetUp();
        VornApp::SetSleepForTests([](uint32_t) {});
        path_ = dir_.wfile("plan.xhc5");
        WriteTaskFile(path_, {L"a", L"b", L"c"});
    }
    void TearDown() override
    {
        CloseOther();
        VornApp::SetSleepForTests(nullptr);
        vt::SetFileCallsForTests(nullptr);
        VornDocTest::TearDown();
    }
    // A fresh document with its recycle bin and the plan ("a", "b", "c")
    // written afresh and open.
    void OpenPlan()
    {
        CloseOther();
        WriteTaskFile(path_, {L"a", L"b", L"c"});
        doc_ = std::make_unique<CVornDoc>();
        ASSERT_TRUE(doc_->OnOpenDocument(path_));
        file_ = doc_->current_file;
        ASSERT_NE(file_, nullptr);
    }
    // The plan open here and in another program.
    void OpenInTwoPrograms()
    {
        ASSERT_NO_FATAL_FAILURE(OpenPlan());
        other_ = std::make_unique<CVornDoc>();
        ASSERT_TRUE(other_->OnOpenDocument(path_));
        other_file_ = other_->current_file;
        ASSERT_NE(other_file_, nullptr);
        SetModelHost(doc_.get());
    }
    void CloseOther()
    {
        if (!other_)
            return;
        SetModelHost(other_.get());
        other_.reset();
        other_file_ = nullptr;
        if (doc_)
            SetModelHost(doc_.get());
    }
    // The program's next step, ten seconds after the last one.
    void Step(CVornDoc& doc)
    {
        SetModelHost(&doc);
        clock_.Advance(10000);
    }
    void RenameIn(CVornDoc& doc, CTask* file, const wchar_t* task, const wchar_t* name)
    {
        Step(doc);
        CTask* found = FindNamedIn(file, task);
        ASSERT_NE(found, nullptr) << Utf8FromWide(task);
        doc.NoteTaskChange(found);
        found->name = name;
        ASSERT_TRUE(doc.CommitTaskChange());
    }
    // A task (a folder holding `child` when one is named) added at the end
    // of the file.
    void AddIn(CVornDoc& doc, CTask* file, const wchar_t* name, const wchar_t* child = nullptr)
    {
        Step(doc);
        doc.NoteTaskChange(file);
        TaskPtr task = CTask::Create(file, file->children.empty() ? nullptr : file->children.back().get());
        task->name = name;
        task->EnsureIdentity();
        if (child != nullptr) {
            task->folder = true;
            TaskPtr inner = CTask::Create(task.get());
            inner->name = child;
            inner->EnsureIdentity();
        }
        ASSERT_TRUE(doc.CommitTaskChange());
    }
    void DeleteIn(CVornDoc& doc, CTask* file, const wchar_t* name)
    {
        Step(doc);
        CTask* found = FindNamedIn(file, name);
        ASSERT_NE(found, nullptr) << Utf8FromWide(name);
        ASSERT_TRUE(doc.MoveToRecycler(found));
        ASSERT_TRUE(doc.CommitTaskChange());
    }
    void MoveIntoIn(CVornDoc& doc, CTask* file, const wchar_t* name, const wchar_t* folder)
    {
        Step(doc);
        CTask* task = FindNamedIn(file, name);
        CTask* target = FindNamedIn(file, folder);
        ASSERT_TRUE(task != nullptr && target != nullptr);
        ASSERT_TRUE(doc.MoveTask(target, 0, task));
        ASSERT_TRUE(doc.CommitTaskChange());
    }
    void SaveIn(CVornDoc& doc, CTask* file)
    {
        Step(doc);
        ASSERT_TRUE(doc.SaveDocument(file, L""));
    }

    testsupport::TempDir dir_;
    std::wstring path_;
    CTask* file_ = nullptr;
    std::unique_ptr<CVornDoc> other_;
    CTask* other_file_ = nullptr;
};

} // namespace

TEST_F(VornDocFileEventsTest, ListenersHearInTheOrderTheyWereAddedOnceEach)
{
    std::vector<std::string> log;
    NamedListener first("first", log);
    NamedListener second("second", log);
    doc_->AddFileEventListener(&first);
    doc_->AddFileEventListener(&second);
    doc_->AddFileEventListener(&first);
    doc_->Clear();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));

    log.clear();
    doc_->RemoveFileEventListener(&first);
    doc_->RemoveFileEventListener(&first);
    doc_->Clear();
    EXPECT_EQ(log, std::vector<std::string>{"second"});
    doc_->RemoveFileEventListener(&second);
}

TEST_F(VornDocFileEventsTest, AListenerRemovedWhileAnEventIsToldHearsNothingMore)
{
    std::vector<std::string> log;
    NamedListener first("first", log);
    NamedListener second("second", log);
    first.doc = doc_.get();
    first.removes = &second;
    doc_->AddFileEventListener(&first);
    doc_->AddFileEventListener(&second);
    doc_->Clear();
    doc_->Clear();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "first"}));
    doc_->RemoveFileEventListener(&first);
}

// Each event is told once, from the place where it happens, and nothing is
// told where nothing happened to a file.
TEST_F(VornDocFileEventsTest, EachEventIsToldOnceAtItsPoint)
{
    struct Case {
        const char* what;
        std::function<void()> before; // what happens before the recorder listens
        std::function<void()> act;
        std::vector<std::string> told;
    };
    const Case cases[] = {
        {"a file opened", [this] { doc_->LoadRecycler(); },
         [this] { ASSERT_TRUE(doc_->OnOpenDocument(path_)); }, {"Opened plan"}},
        {"a file that does not open", [this] { doc_->LoadRecycler(); },
         [this] { ASSERT_FALSE(doc_->OnOpenDocument(dir_.wfile("none.xhc5"))); }, {}},
        {"the recycle bin loaded", [] {}, [this] { doc_->LoadRecycler(); }, {"Opened ごみ箱"}},
        {"a kept file reopened at the start",
         [this] {
             doc_->LoadRecycler();
             ASSERT_TRUE(vt::MakeFolder(NativePath(CVornDoc::KeptFilesFolder()), 0700));
             WriteTaskFile(CVornDoc::KeptFilesFolder() + L"00 メモ.xhc5", {L"k"});
         },
         [this] {
             ASSERT_EQ(doc_->ReopenKeptFiles(), 1);
             ASSERT_TRUE(vt::RemoveFile(NativePath(CVornDoc::KeptFilesFolder() + L"00 メモ.xhc5")));
         },
         {"Opened メモ"}},
        {"a save",
         [this] {
             OpenPlan();
             RenameIn(*doc_, file_, L"a", L"a2");
         },
         [this] { SaveIn(*doc_, file_); }, {"Saved plan"}},
        {"Save As",
         [this] {
             OpenPlan();
             host_.chosen_path = dir_.wfile("copy.xhc5");
         },
         [this] { ASSERT_TRUE(doc_->OnFileSaveAs(file_)); }, {"Saved plan anew"}},
        {"the first save of a new file",
         [this] {
             OpenPlan();
             ASSERT_TRUE(doc_->OnNewDocument());
             host_.chosen_path = dir_.wfile("new.xhc5");
         },
         [this] { ASSERT_TRUE(doc_->OnFileSaveAs(nullptr)); }, {"Saved 無題ファイル"}},
        {"いいえ for the file's changes",
         [this] {
             OpenPlan();
             RenameIn(*doc_, file_, L"a", L"a2");
             host_.answers = {MsgAnswer::No};
         },
         [this] { ASSERT_TRUE(doc_->SaveModified(file_)); }, {"Declined plan"}},
        {"キャンセル for the file's changes",
         [this] {
             OpenPlan();
             RenameIn(*doc_, file_, L"a", L"a2");
             host_.answers = {MsgAnswer::Cancel};
         },
         [this] { ASSERT_FALSE(doc_->SaveModified(file_)); }, {}},
        {"a close", [this] { OpenPlan(); }, [this] { ASSERT_TRUE(doc_->RemoveFileNode(file_)); }, {"Closing plan"}},
        {"every file cleared", [this] { OpenPlan(); }, [this] { doc_->Clear(); }, {"Cleared"}},
        {"a save after another program's save that changed nothing",
         [this] {
             OpenInTwoPrograms();
             SaveIn(*other_, other_file_);
             RenameIn(*doc_, file_, L"a", L"a（A）");
         },
         [this] { SaveIn(*doc_, file_); }, {"Saved plan"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CloseOther();
        doc_ = std::make_unique<CVornDoc>();
        host_.answers.clear();
        ASSERT_NO_FATAL_FAILURE(c.before());
        SetModelHost(doc_.get());
        FileEventRecorder recorder(*doc_);
        ASSERT_NO_FATAL_FAILURE(c.act());
        EXPECT_EQ(recorder.lines, c.told);
    }
}
