// A save that does not hold the UI thread (CVornDoc::StartSave and
// ContinueSave over ServerCopyTransfer): the same merges, files, server copy
// and jobs as the blocking save, and no turn that waits for the server.
#include "document/ServerCopyTransfer.h"

#include "document/TaskFileComplete.h"
#include "document/VornDoc.h"
#include "foundation/io/FileApi.h"
#include "sync/JobQueue.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/document/TaskFileWriting.h"
#include "tests/document/SharedFileMachines.h"
#include "tests/sync/ServerCopySupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace testsupport;

class SaveRunTest : public ::testing::Test, protected SharedFileMachines {
protected:
    void SetUp() override { PrepareMachines(); }

    // A makes the synchronised file and saves it (the first upload); B gets
    // a copy of the file and opens it.
    void ShareFile(const std::wstring& descriptor)
    {
        Use(a_);
        ASSERT_FALSE(IsNullGuid(WriteTaskFile(a_.path, {L"shared"}).id));
        ASSERT_TRUE(a_.doc->OnOpenDocument(a_.path));
        a_.file = a_.doc->current_file;
        OpenFileInfo& record = a_.doc->file_infos[a_.file];
        record.inet = true;
        record.server = descriptor;
        ASSERT_TRUE(RunSave(a_));
        std::string bytes;
        ASSERT_TRUE(vt::ReadWholeFile(Utf8FromWide(a_.path), bytes, 1 << 26));
        WriteFile(Utf8FromWide(b_.path), bytes);
        Use(b_);
        ASSERT_TRUE(b_.doc->OnOpenDocument(b_.path));
        b_.file = b_.doc->current_file;
        ASSERT_NE(b_.file, nullptr);
    }
    // The save as the window runs it: started, then carried on in turns
    // until it ends. The longest turn is kept.
    bool RunSave(Machine& m, int64_t advanceMs = 3000)
    {
        Use(m);
        clock_.Advance(advanceMs);
        bool ended = false;
        bool saved = false;
        CVornDoc& doc = *m.doc;
        CTask* file = m.file;
        if (!doc.StartSave(
                file, [&doc, file]() { return doc.SaveDocument(file, L""); },
                [&](bool result) {
                    ended = true;
                    saved = result;
                }))
            return false;
        ++runs_;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (doc.IsSaveRunning() && std::chrono::steady_clock::now() < deadline) {
            const auto start = std::chrono::steady_clock::now();
            const bool going = doc.ContinueSave();
            const auto turn = std::chrono::steady_clock::now() - start;
            EXPECT_EQ(going, doc.IsSaveRunning());
            // The turn that writes the file does the save's own work; the
            // others only look at the worker.
            longest_turn_ = std::max(longest_turn_, turn);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_TRUE(ended);
        return saved;
    }
    std::vector<std::pair<JobDirection, JobState>> Jobs()
    {
        std::vector<std::pair<JobDirection, JobState>> rows;
        queue_.Lock();
        for (const CJobInfo& job : queue_.Entries())
            rows.emplace_back(job.direction, job.state);
        queue_.Unlock();
        return rows;
    }

    int runs_ = 0;
    std::chrono::steady_clock::duration longest_turn_{};
};

// Two computers edit in turns, every save a run: each merges what the other
// uploaded, as the blocking saves do, with a download and an upload job
// each.
TEST_F(SaveRunTest, RunsMergeAndUploadAsTheBlockingSaveDoes)
{
    FtpTestServer::Options options;
    options.tls = FtpTestServer::Tls::Trusted;
    StartServer(options);
    ShareFile(settings_.Descriptor(OwnServerFields(ftp_)));
    Add(a_, L"a1");
    ASSERT_TRUE(RunSave(a_));
    Add(b_, L"b1");
    ASSERT_TRUE(RunSave(b_));
    EXPECT_NE(Find(b_, L"a1"), nullptr) << "B's save merges A's task";
    Add(a_, L"a2");
    ASSERT_TRUE(RunSave(a_));
    EXPECT_NE(Find(a_, L"b1"), nullptr) << "A's save merges B's task";
    ASSERT_TRUE(RunSave(b_));

    const std::set<std::wstring> expected = {L"shared", L"a1", L"b1", L"a2"};
    EXPECT_EQ(Names(a_), expected);
    EXPECT_EQ(Names(b_), expected);
    EXPECT_EQ(runs_, 5);
    EXPECT_TRUE(host_.boxes.empty());
    EXPECT_EQ(a_.doc->file_infos[a_.file].saved_changes, a_.doc->file_infos[a_.file].changes);
    const auto rows = Jobs();
    ASSERT_EQ(rows.size(), 10u);
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].first, i % 2 ? kJobUpload : kJobDownload) << i;
        EXPECT_EQ(rows[i].second, i == 0 ? kJobNotFound : kJobCompleted) << i;
    }
}

// A server that stops taking the upload: no turn waits for it, the save
// ends once the worker gives the server up, with the file written and the
// failure box shown after the upload's end.
TEST_F(SaveRunTest, AStalledUploadNeverHoldsATurn)
{
    FtpTestServer::Options options;
    StartServer(options);
    ShareFile(settings_.Descriptor(OwnServerFields(ftp_)));
    ASSERT_TRUE(host_.boxes.empty());
    ftp_.Stop();
    FtpTestServer::Options stalling;
    stalling.stall_upload_prefix = Utf8FromWide(a_.doc->file_infos[a_.file].GetAttachmentFolder());
    stalling.stall_upload_after = 16;
    FtpTestServer stalled;
    ASSERT_TRUE(stalled.Start(stalling)) << stalled.error();
    a_.doc->file_infos[a_.file].server = settings_.Descriptor(OwnServerFields(stalled));
    Add(a_, L"a1");
    longest_turn_ = {};
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(RunSave(a_)) << "the file itself is written";
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(4)) << "the worker's stall guard";
    // A turn that waited for the server would last the five seconds of the
    // stall guard; one that writes the file on a loaded machine of two cores
    // stays well inside two.
    EXPECT_LT(longest_turn_, std::chrono::milliseconds(2000));
    ASSERT_EQ(host_.boxes.size(), 1u);
    EXPECT_NE(host_.boxes[0].text.find(L"インターネット同期に失敗しました"), std::wstring::npos);
    const auto rows = Jobs();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back().first, kJobUpload);
    EXPECT_EQ(rows.back().second, kJobFailed);
    EXPECT_EQ(a_.doc->file_infos[a_.file].saved_changes, a_.doc->file_infos[a_.file].changes);
    stalled.Stop();
}

// The end of the session's bound passes during a run: once the upload went
// through, the listing of the copy's folder that follows it is cut and no
// upload counts as given up; an upload the bound cuts is given up.
TEST_F(SaveRunTest, TheSessionsBoundGivesUpOnlyAnUploadThatDidNotEnd)
{
    struct Case {
        const char* name;
        bool stallList;   // the server never answers a listing
        bool stallUpload; // the server stops taking the file's upload
        JobState cutAt;   // the bound passes once the upload's job is in this state
        bool givenUp;
    };
    const Case cases[] = {
        {"a listing after the upload", true, false, kJobCompleted, false},
        {"the upload itself", false, true, kJobRunning, true},
    };
    StartServer({});
    ShareFile(settings_.Descriptor(OwnServerFields(ftp_)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FtpTestServer::Options options;
        options.stall_list = c.stallList;
        if (c.stallUpload) {
            options.stall_upload_prefix = Utf8FromWide(a_.doc->file_infos[a_.file].GetAttachmentFolder());
            options.stall_upload_after = 16;
        }
        FtpTestServer stalled;
        ASSERT_TRUE(stalled.Start(options)) << stalled.error();
        a_.doc->file_infos[a_.file].server = settings_.Descriptor(OwnServerFields(stalled));
        const std::wstring added = L"task of " + WideFromUtf8(c.name);
        Add(a_, added);
        Use(a_);
        clock_.Advance(3000);
        CVornDoc& doc = *a_.doc;
        CTask* file = a_.file;
        // A bound well inside the worker's stall guard, which counts on the
        // same clock.
        doc.LimitSaveTransfers(TickCountMs() + 1000);
        bool saved = false;
        ASSERT_TRUE(doc.StartSave(
            file, [&doc, file]() { return doc.SaveDocument(file, L""); }, [&](bool result) { saved = result; }));
        bool cut = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (doc.IsSaveRunning() && std::chrono::steady_clock::now() < deadline) {
            doc.ContinueSave();
            const auto rows = Jobs();
            if (!cut && !rows.empty() && rows.back().first == kJobUpload && rows.back().second == c.cutAt) {
                clock_.Advance(1000);
                cut = true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_TRUE(cut) << "the upload never reached the state the bound cuts";
        EXPECT_FALSE(doc.IsSaveRunning());
        EXPECT_TRUE(saved) << "the file itself is written";
        EXPECT_EQ(doc.SaveTransfersGivenUp(), c.givenUp);
        // The server copy holds the new task only when the upload went
        // through.
        const std::string copyPath = stalled.file(Utf8FromWide(doc.file_infos[file].GetAttachmentFolder()) + ".dat");
        bool copied = false;
        if (Exists(copyPath)) {
            const std::string bytes = ReadFile(copyPath);
            CTaskFtpFile copy;
            copy.file_info = doc.file_infos[file];
            vt::buffer buffer;
            buffer.write(bytes.data(), static_cast<uint32_t>(bytes.size()));
            if (copy.Parse(buffer))
                for (const TaskPtr& child : copy.root->children)
                    copied = copied || child->name == added;
        }
        EXPECT_EQ(copied, !c.givenUp) << "the server copy";
        doc.LimitSaveTransfers(0);
        stalled.Stop();
    }
}

// The user moves a task after a run's upload; the file is written without
// its server copy first (as at the end of the session), and a run then
// brings the server copy up to date: the copy on the server is the run's
// own upload, which holds nothing of anyone else, so the move goes up as
// made.
TEST_F(SaveRunTest, AnOrderWrittenAfterARunsUploadGoesUpAsMade)
{
    FtpTestServer::Options options;
    StartServer(options);
    Use(a_);
    ASSERT_FALSE(IsNullGuid(WriteTaskFile(a_.path, {L"first", L"second"}).id));
    ASSERT_TRUE(a_.doc->OnOpenDocument(a_.path));
    a_.file = a_.doc->current_file;
    a_.doc->file_infos[a_.file].inet = true;
    a_.doc->file_infos[a_.file].server = settings_.Descriptor(OwnServerFields(ftp_));
    ASSERT_TRUE(RunSave(a_));

    clock_.Advance(1000);
    ASSERT_TRUE(a_.doc->MoveTask(Find(a_, L"first"), -1, Find(a_, L"second")));
    ASSERT_TRUE(a_.doc->CommitTaskChange());
    a_.doc->local_save_only = true;
    clock_.Advance(3000);
    ASSERT_TRUE(a_.doc->SaveDocument(a_.file, L""));
    a_.doc->local_save_only = false;
    ASSERT_TRUE(RunSave(a_));

    const std::vector<std::wstring> moved = {L"second", L"first"};
    EXPECT_EQ(TaskNames(a_.file), moved) << "the list";
    CTaskFile onDisk;
    ASSERT_TRUE(ReadTaskFile(a_.path, onDisk));
    EXPECT_EQ(TaskNames(onDisk.root.get()), moved) << "the file";
    EXPECT_EQ(ServerCopyOrder(a_), moved) << "the server copy";
    EXPECT_TRUE(host_.boxes.empty());
}

// A file that is not synchronised saves the usual way: no run starts.
TEST_F(SaveRunTest, APlainFileStartsNoRun)
{
    FtpTestServer::Options options;
    StartServer(options);
    Use(a_);
    WriteTaskFile(a_.path, {L"local"});
    ASSERT_TRUE(a_.doc->OnOpenDocument(a_.path));
    a_.file = a_.doc->current_file;
    EXPECT_FALSE(a_.doc->StartSave(a_.file, []() { return true; }));
    EXPECT_FALSE(a_.doc->IsSaveRunning());
    EXPECT_FALSE(a_.doc->ContinueSave());
    EXPECT_TRUE(Jobs().empty());
}

} // namespace
