// Attachments of a plan synchronised with a loopback FTP server, in the
// running program. An attachment stored at the program's end (alpha.txt's
// working copy edited, ファイル > 終了 answered はい for the edit and はい
// for the plan's save) reaches the server before the program has ended, or
// else after the next start; a server that takes no upload holds the end no
// longer than the session's bound, and the uploads left are named in a box
// and stay pending for the next start. The download of an attachment the
// server lacks says so.
#define VORN_INSTANCE_WORKER ""
#include "tests/frame/PlanStorySupport.h"

#include "tests/frame/FrameTestSupport.h"
#include "tests/support/UrlHandlerSupport.h"
#include "tests/sync/ServerCopySupport.h"

#include "panes/AttachmentListCtrl.h"
#include "shell/frame/MainFrame.h"

#include "document/AttachmentPaths.h"
#include "document/PendingUploads.h"
#include "document/VornDoc.h"
#include "foundation/base/Guid.h"
#include "foundation/io/Paths.h"
#include "model/AttachmentInfo.h"
#include "model/TaskFile.h"
#include "sync/JobQueue.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

const std::string kAttached = "alpha as attached\n";

class AttachmentSyncStoryTest : public frametest::PlanStoryTest {
protected:
    AttachmentSyncStoryTest() : no_proxy_("ftp_proxy", std::nullopt), no_all_("all_proxy", std::nullopt) {}

    // The program started on "<folder>/plan.xhc5", whose task 資料 holds
    // alpha.txt; the plan saved, then made synchronised with the server
    // started now (as its file page's settings make it; with
    // `stallAttachments` the server takes no attachment's upload) and saved.
    void StartOnSynchronisedPlan(const std::string& folder, bool stallAttachments)
    {
        TaskPtr plan = NewPlan();
        MakeTask(plan.get(), L"資料");
        env_.Install();
        env_.WriteCurrentSettings({{L"System", {L"InternetAccess", L"true"}},
                                   {L"System", {L"CheckConnectedState", L"false"}}});
        plan_ = env_.tmp / (folder + "/plan.xhc5");
        std::filesystem::create_directories(env_.tmp / folder);
        ASSERT_TRUE(WritePlan(plan_, plan));
        Launch(plan_);
        CTask* file = FileOf(plan_);
        CTask* papers = Find(L"資料");
        ASSERT_NE(file, nullptr);
        ASSERT_NE(papers, nullptr);
        List()->setFocus();
        // The first save gives the file its ids, which name its copies on
        // the server.
        Doc()->CountFileChange(file);
        ASSERT_NO_FATAL_FAILURE(SaveAndWait(papers));
        attachment_folder_ = Doc()->GetFileInfo(file).GetAttachmentFolder();
        testsupport::FtpTestServer::Options options;
        if (stallAttachments) {
            // Every attachment's name begins so; the plan's copy is
            // "<folder>.dat".
            options.stall_upload_prefix = Utf8FromWide(attachment_folder_) + "-";
            options.stall_upload_after = 16;
        }
        ASSERT_TRUE(ftp_.Start(options)) << ftp_.error();
        OpenFileInfo& record = Doc()->file_infos[file];
        record.inet = true;
        record.server = service_.Descriptor(testsupport::OwnServerFields(ftp_));
        Click(papers);
        AttachFiles(papers, {{"alpha.txt", kAttached}});
        ASSERT_NO_FATAL_FAILURE(SaveAndWait(papers));
        ASSERT_EQ(Doc()->GetFileInfo(file).GetAttachmentFolder(), attachment_folder_);
    }
    // Ctrl+S with the task's row clicked, and the wait for the save's
    // transfers.
    void SaveAndWait(CTask* task)
    {
        Click(task);
        QTest::keyClick(List(), Qt::Key_S, Qt::ControlModifier);
        ASSERT_TRUE(QTest::qWaitFor([&]() { return !Doc()->IsSaveRunning(); }, 20000));
        RunLoop(30);
        const OpenFileInfo& record = Doc()->GetFileInfo(task);
        ASSERT_EQ(record.changes, record.saved_changes);
    }
    // Opens 資料's alpha.txt with a double click and writes the edit into
    // the working copy handed out.
    void OpenAndEdit(const std::string& edit)
    {
        testsupport::RecordingUrlHandler desktop({QStringLiteral("file")});
        Click(Find(L"資料"));
        CAttachmentListCtrl* list = AttachmentList();
        ASSERT_NE(list, nullptr);
        ASSERT_GE(list->topLevelItemCount(), 1);
        DoubleClickAttachment(list, 0);
        ASSERT_FALSE(desktop.opened.empty());
        testsupport::WriteFile(desktop.opened.back().toLocalFile().toStdString(), edit);
    }
    // ファイル > 終了, はい to the edit's question and はい to the plan's,
    // and the wait until the window has closed; how long the end took.
    qint64 ExitAnsweringYes()
    {
        QElapsedTimer clock;
        clock.start();
        const std::vector<std::wstring> texts =
            Answering([&] { ASSERT_TRUE(Trigger(frame::kIdAppExit)); }, {Qt::Key_Y, Qt::Key_Y});
        EXPECT_EQ(texts.size(), 2u);
        EXPECT_TRUE(QTest::qWaitFor([&]() { return Frame()->IsClosed(); }, 40000)) << "the window did not close";
        const qint64 took = clock.elapsed();
        Exit();
        std::printf("window closed after %lld ms, program ended after %lld ms\n", (long long)took, (long long)clock.elapsed());
        return took;
    }
    // The attachment of 資料 the plan on disk names last (the stored edit).
    AttachmentInfo StoredEdit() const
    {
        CTaskFile file;
        if (!testsupport::ReadTaskFile(WidePath(plan_), file) || !file.root)
            return {};
        const CTask* papers = FindBelow(file.root.get(), L"資料");
        return papers && !papers->attachments.empty() ? papers->attachments.back() : AttachmentInfo{};
    }
    std::string OnServer(const AttachmentInfo& attachment) const
    {
        return ftp_.file(Utf8FromWide(attachment_folder_ + L"-" + GuidToWString(attachment.id)) + ".bin");
    }

    testsupport::EnvOverride no_proxy_, no_all_;
    testsupport::ScopedServiceSettings service_;
    testsupport::FtpTestServer ftp_;
    std::wstring attachment_folder_;
};

TEST_F(AttachmentSyncStoryTest, AnAttachmentStoredAtTheExitReachesTheServer)
{
    ASSERT_NO_FATAL_FAILURE(StartOnSynchronisedPlan("exit", false));
    ASSERT_NO_FATAL_FAILURE(OpenAndEdit("edited, stored at the exit\n"));
    ExitAnsweringYes();
    const AttachmentInfo stored = StoredEdit();
    ASSERT_FALSE(IsNullGuid(stored.id));
    ASSERT_EQ(stored.name, L"alpha.txt");
    if (testsupport::Exists(OnServer(stored)))
        return; // before the end
    // Else the next start sends it up.
    Launch(plan_);
    for (int waited = 0; waited < 20000 && !testsupport::Exists(OnServer(stored)); waited += 100)
        RunLoop(100);
    EXPECT_TRUE(testsupport::Exists(OnServer(stored))) << "the stored edit never reached the server";
}

// A server that takes no attachment's upload (it stops reading after 16
// bytes): the end waits for it within its bound, then a box names the
// attachment, and the list of pending uploads keeps the stored edit for the
// next start.
TEST_F(AttachmentSyncStoryTest, AnUploadTheEndGivesUpIsNamedAndKeptForTheNextStart)
{
    ASSERT_NO_FATAL_FAILURE(StartOnSynchronisedPlan("stalled", true));
    ASSERT_NO_FATAL_FAILURE(OpenAndEdit(std::string(100000, 'e')));
    boxes_.clear();
    ExitAnsweringYes();
    // The end waited for the uploads, then named the one it left.
    bool named = false;
    for (const std::string& box : boxes_)
        named = named || (box.find("終了までにサーバーへの転送が終わりませんでした") != std::string::npos &&
                          box.find("alpha.txt") != std::string::npos);
    EXPECT_TRUE(named) << "no box named the upload left";
    const AttachmentInfo stored = StoredEdit();
    ASSERT_FALSE(IsNullGuid(stored.id));
    const std::string list = testsupport::ReadFile(env_.Settings(Utf8FromWide(PendingUploads::kFileName)));
    EXPECT_NE(list.find(Utf8FromWide(GuidToWString(stored.id))), std::string::npos)
        << "the upload is not kept for the next start";
}

// Another home's view: alpha.txt is neither here nor on the server. The
// double click offers its download, はい starts it, and once the server has
// answered a box says that the server has no such file.
TEST_F(AttachmentSyncStoryTest, TheDownloadOfAnAttachmentTheServerLacksSaysSo)
{
    ASSERT_NO_FATAL_FAILURE(StartOnSynchronisedPlan("download", false));
    CTask* papers = Find(L"資料");
    ASSERT_NE(papers, nullptr);
    ASSERT_EQ(papers->attachments.size(), 1u);
    const AttachmentInfo alpha = papers->attachments.front();
    for (int waited = 0; waited < 20000 && !testsupport::Exists(OnServer(alpha)); waited += 100)
        RunLoop(100);
    ASSERT_TRUE(testsupport::Exists(OnServer(alpha)));
    std::filesystem::remove(OnServer(alpha));
    std::wstring stored;
    ASSERT_TRUE(VornApp::GetAttachmentPathAt(stored, papers, 0));
    const std::filesystem::path storedFile = NativePath(stored);
    std::filesystem::permissions(storedFile.parent_path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add);
    ASSERT_TRUE(std::filesystem::remove(storedFile));

    boxes_.clear();
    Click(papers);
    CAttachmentListCtrl* list = AttachmentList();
    ASSERT_NE(list, nullptr);
    // The page asks for the missing file by itself; its download ends first.
    for (int waited = 0; waited < 20000 && Doc()->job_queue->HasAttachmentJobUnderWay(kJobDownload, alpha.id);
         waited += 100)
        RunLoop(100);
    const std::vector<std::wstring> asked = Answering([&] { DoubleClickAttachment(list, 0); }, {Qt::Key_Y});
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find(L"サーバーからダウンロードしますか"), std::wstring::npos) << Utf8FromWide(asked[0]);
    const auto said = [&]() {
        for (const std::string& box : boxes_)
            if (box.find("alpha.txt") != std::string::npos && box.find("サーバーにありませんでした") != std::string::npos)
                return true;
        return false;
    };
    for (int waited = 0; waited < 20000 && !said(); waited += 100)
        RunLoop(100);
    EXPECT_TRUE(said()) << "the download that found nothing said nothing";
}

} // namespace
