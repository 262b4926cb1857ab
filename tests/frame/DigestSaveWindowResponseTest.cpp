// The save of a file kept through the sync service with the mobile digest
// waits for every transfer without holding the window still: the connection
// query to the service, the digest's download and its upload each run while
// the window goes on with its events. With the service or the FTPS server
// stalling one of them, the Save command returns at once, a timer of the UI
// thread keeps firing all through the save, the commands that would change
// the document wait until it has ended, and every transfer of the save ends
// in the transfer log in its place.
#include "shell/frame/FrameShellHost.h"

#include "document/VornDoc.h"
#include "foundation/app/AppMessages.h"
#include "foundation/text/Unicode.h"
#include "shell/frame/FrameCommands.h"
#include "shell/frame/MainFrame.h"
#include "sync/FileTransfer.h"
#include "sync/JobQueue.h"
#include "sync/ServiceSettings.h"
#include "view/ViewCommands.h"

#include "tests/document/TaskFileWriting.h"
#include "tests/frame/FrameTestSupport.h"
#include "tests/frame/WindowResponseSupport.h"
#include "tests/sync/ServerCopySupport.h"

#include <QAction>
#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>

using namespace frame;

namespace {

class DigestSaveWindowResponseTest : public WindowResponseTest {
protected:
    DigestSaveWindowResponseTest()
        : httpsProxy_("https_proxy", std::nullopt), httpsProxyUpper_("HTTPS_PROXY", std::nullopt)
    {
    }
    testsupport::EnvOverride httpsProxy_, httpsProxyUpper_;
};

// What stalls: the service's answer to the connection query, the digest's
// download or the digest's upload.
enum class Stall { Lookup, DigestDownload, DigestUpload };

struct StallCase {
    const char* name;
    Stall stall;
    // The states the save's four jobs end in: file download, digest
    // download, file upload, digest upload.
    std::vector<int32_t> states;
};

TEST_F(DigestSaveWindowResponseTest, EveryTransferOfTheSaveWaitsWithoutHoldingTheWindow)
{
    const StallCase cases[] = {
        // Nothing answers: every transfer ends without its connection.
        {"lookup", Stall::Lookup, {kJobFailed, kJobFailed, kJobFailed, kJobFailed}},
        // The server holds the digest back; the copy is not on the server.
        {"digest download", Stall::DigestDownload, {kJobNotFound, kJobFailed, kJobCompleted, kJobCompleted}},
        {"digest upload", Stall::DigestUpload, {kJobNotFound, kJobNotFound, kJobCompleted, kJobFailed}},
    };
    ASSERT_TRUE(testsupport::TestCertificates::Get().ok());
    int round = 0;
    for (const StallCase& c : cases) {
        SCOPED_TRACE(c.name);
        ++round;
        GoOnline("OneTime" + std::to_string(round));
        host_.boxes.clear();

        testsupport::HttpsTestServer https;
        ASSERT_TRUE(https.Start(testsupport::ScopedServiceSettings::kUser, testsupport::ScopedServiceSettings::kPassword))
            << https.error();
        testsupport::ScopedServiceSettings service(https);
        // A silent service is given up after a second and a half.
        const std::shared_ptr<const ServiceSettings> installed = GetServiceSettings();
        auto quick = std::make_shared<ServiceSettings>();
        quick->descriptor_key = installed->descriptor_key;
        quick->connect_key = installed->connect_key;
        quick->connect = installed->connect;
        quick->connect_marked = installed->connect_marked;
        quick->ca_file = installed->ca_file;
        quick->connect_timeout_ms = 1500;
        quick->timeout_ms = 1500;
        SetServiceSettings(quick);

        doc_.reset(); // the host makes the one document
        FrameShellHost host;
        CJobQueue jobs;
        ASSERT_NO_FATAL_FAILURE(StartWindow(host, jobs, WidePath(testsupport::TestCertificates::Get().CaFile())));
        CVornDoc* doc = host.Document();
        MainFrame* frame = host.Frame();

        const std::wstring path = WidePath(docs_.file("plan" + std::to_string(round) + ".xhc5"));
        testsupport::WriteTaskFile(path, {L"a", L"b"});
        ASSERT_TRUE(doc->OnOpenDocument(path));
        CTask* file = doc->FindFileByPath(path);
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(doc->current_file, file);
        OpenFileInfo& record = doc->file_infos[file];
        const std::string digestName = Utf8FromWide(record.GetAttachmentFolder()) + "-mobile";

        testsupport::FtpTestServer ftp;
        testsupport::FtpTestServer::Options options;
        options.tls = testsupport::FtpTestServer::Tls::Trusted;
        if (c.stall == Stall::DigestDownload)
            options.stall_name = digestName + ".dat";
        if (c.stall == Stall::DigestUpload) {
            options.stall_upload_prefix = digestName;
            options.stall_upload_after = 16;
        }
        ASSERT_TRUE(ftp.Start(options)) << ftp.error();
        ASSERT_EQ(::mkdir(ftp.file("svc").c_str(), 0700), 0);
        if (c.stall == Stall::DigestDownload) {
            std::ofstream digest(ftp.file("svc/" + digestName + ".dat"), std::ios::binary);
            digest << std::string(512 * 1024, 'x');
        }
        https.SetReply("team", testsupport::ServiceReplyFor(ftp, "svc"));
        testsupport::DescriptorFields fields;
        fields.service = L"A";
        fields.connection_id = c.stall == Stall::Lookup ? L"hang" : L"team";
        fields.mobile = L"1";
        record.inet = true;
        record.server = service.Descriptor(fields);
        const int32_t changes = ++record.changes;

        frame->RefreshCommands();
        QAction* save = frame->Action(kIdFileSave);
        QAction* newTask = frame->Action(viewcmd::kNewTask);
        ASSERT_NE(save, nullptr);
        ASSERT_NE(newTask, nullptr);
        ASSERT_TRUE(save->isEnabled());

        // The window's timer while the save runs.
        TickWatch watch(
            1000, [&] { return doc->IsSaveRunning(); },
            [&] { return !save->isEnabled() && !newTask->isEnabled() && !frame->centralWidget()->isEnabled(); });
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        watch.Start();
        save->trigger();
        const qint64 returned = watch.Returned();
        const bool ended = QTest::qWaitFor([&]() { return !doc->IsSaveRunning() && save->isEnabled(); }, 30000);
        const qint64 took = watch.Elapsed();
        QCoreApplication::processEvents();
        watch.Stop();

        // Held until the save ended, the command would return after the three
        // seconds of the stall at the earliest.
        EXPECT_LT(returned, 1500) << "the command held the window until the save ended";
        EXPECT_TRUE(ended);
        EXPECT_GE(took, 1500) << "the save waited for the stalled server";
        watch.ExpectKeptGoing("save");
        EXPECT_EQ(watch.unlockedTicks, 0);
        // The file itself is written whatever the transfers did.
        EXPECT_EQ(doc->file_infos[file].saved_changes, changes);
        EXPECT_TRUE(frame->centralWidget()->isEnabled());

        jobs.Lock();
        std::vector<CJobInfo> rows(jobs.Entries().begin(), jobs.Entries().end());
        jobs.Unlock();
        ASSERT_EQ(rows.size(), 4u);
        const int32_t directions[] = {kJobDownload, kJobDownload, kJobUpload, kJobUpload};
        for (size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(rows[i].direction, directions[i]);
            EXPECT_EQ(rows[i].name.find(L"(mobile)") != std::wstring::npos, i % 2 == 1);
            EXPECT_EQ(rows[i].state, c.states[i]);
        }
        ftp.Stop();
        host.StopWorkers();
        host.DestroyWindows();
    }
}

} // namespace
