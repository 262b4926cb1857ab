// The transfer log over the real job queue: rows for queued, running, done
// and failed jobs with their texts, updates as the change counter moves,
// the refresh limit, the column sets by width, the row limit, and one real
// upload on the loopback FTPS server, whose secrets never reach the log.
#include "panes/BarLog.h"

#include "foundation/app/AppMessages.h"
#include "panes/BarLogListCtrl.h"
#include "panes/TransferLogColumns.h"
#include "sync/AttachmentFileThread.h"
#include "sync/AttachmentServer.h"
#include "sync/FileTransfer.h"
#include "tests/document/AttachmentTestSupport.h"
#include "tests/sync/FtpServerSupport.h"

#include <QApplication>
#include <QHeaderView>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

using transferlog::ColumnIndex;
using transferlog::LogColumn;

namespace {

// Each test makes its log with a chosen width over the queue of the base fixture. The test then
// plays the worker by reporting changes on its own copy of a job, moves the clock so that a
// refresh is due, and reads the cells.
class BarLogTest : public AttachmentTest {
protected:
    void SetUp() override
    {
        AttachmentTest::SetUp();
        // A tick of 0 would count as "went backwards" on every call.
        clock_.SetTick(100000);
        // The first log measures the shared column widths with its font.
        CBarLog measuring(nullptr);
    }
    void TearDown() override
    {
        // The log was built on the address of the queue, so it goes before the base class clears
        // up.
        log_.reset();
        AttachmentTest::TearDown();
    }

    // A log of that width, shown.
    void MakeLog(int width)
    {
        log_ = std::make_unique<CBarLog>(&queue_);
        log_->resize(width, 240);
        log_->show();
        // Lets the show and resize events arrive, so that the column mode fits the width before a
        // test reads it.
        QCoreApplication::processEvents();
    }
    CBarLogListCtrl& List() { return *log_->List(); }
    // The next refresh, 500 ms after the last.
    void Refresh()
    {
        // The clock stands still on its own, so without this step a refresh would not be due in a
        // controlled way.
        clock_.Advance(CBarLog::kRefreshMs);
        ASSERT_TRUE(log_->RefreshWhenDue());
    }
    // A new job in the queue; the copy keeps its id and owner.
    CJobInfo Add(const wchar_t* name, JobDirection direction, JobCategory category = kJobCategorySync)
    {
        // Add() returns the job after it was queued. Report() later uses this copy to pass changes
        // on, and the tests find the row by its id.
        CJobInfo job;
        job.Reset(name, category, direction, GUID_NULL);
        queue_.AddOrder(job);
        return job;
    }
    // What a worker does: change its copy and hand the fields to the queue.
    void Report(CJobInfo& job, JobChangeMask mask) { job.change_mask |= mask; ASSERT_TRUE(job.NotifyOwner()); }
    void SetState(CJobInfo& job, JobState state, int32_t code = 0)
    {
        // State and result code are reported together, so the queue does not keep the code of an
        // earlier state.
        job.state = state;
        job.result_code = code;
        Report(job, kJobChangeState | kJobChangeResultCode);
    }
    std::wstring Cell(const CJobInfo& job, LogColumn column)
    {
        QTreeWidgetItem* row = List().FindRow(job.job_id);
        const int index = ColumnIndex(List().ColumnMode(), column);
        return row != nullptr && index >= 0 ? row->text(index).toStdWString() : L"<none>";
    }
    std::vector<std::wstring> Headers()
    {
        std::vector<std::wstring> headers;
        for (int i = 0; i < List().columnCount(); ++i)
            headers.push_back(List().headerItem()->text(i).toStdWString());
        return headers;
    }
    bool Shown(const CJobInfo& job)
    {
        // Worker threads may change the entries, so they are read under the queue's lock. A job
        // that is no longer queued also gives false.
        queue_.Lock();
        bool shown = false;
        for (const CJobInfo& entry : queue_.Entries())
            if (entry.job_id == job.job_id)
                shown = entry.shown;
        queue_.Unlock();
        return shown;
    }
    // A width that gives the mode with the measured widths.
    static int WidthFor(int mode)
    {
        const transferlog::ColumnWidths& w = transferlog::SharedColumnWidths();
        const int forOne = w.status + w.direction + w.size + transferlog::kItemWidth;
        // Mode 0 is 40 pixels too narrow for the Size and Direction columns beside Item and
        // Status. Mode 1 has room for them but for only about half of Time. Mode 2 fits Time with
        // 60 pixels to spare. The widths have to be measured first, which SetUp() does with its
        // first log.
        return mode == 0 ? forOne - 40 : mode == 1 ? forOne + 1 + w.time / 2 : forOne + w.time + 60;
    }

    std::unique_ptr<CBarLog> log_;
};

} // namespace

TEST_F(BarLogTest, QueuedRunningDoneAndFailedJobsShowTheirTexts)
{
    MakeLog(WidthFor(2));
    ASSERT_EQ(List().ColumnMode(), 2);
    EXPECT_EQ(Headers(), (std::vector<std::wstring>{L"Item", L"Size", L"Direction", L"Time", L"Status"}));

    CJobInfo up = Add(L"report.pdf", kJobUpload, kJobCategoryAttachment);
    Refresh();
    ASSERT_EQ(List().topLevelItemCount(), 1);
    EXPECT_EQ(Cell(up, LogColumn::Item), L"report.pdf");
    EXPECT_EQ(Cell(up, LogColumn::Status), L"Queued");
    EXPECT_EQ(Cell(up, LogColumn::Direction), L"Send");
    // The time comes from the test clock, which stands at nine o'clock; the few hundred
    // milliseconds added by Refresh() do not show.
    EXPECT_EQ(Cell(up, LogColumn::Time), L"09:00:00");
    EXPECT_EQ(Cell(up, LogColumn::Size), L"");
    EXPECT_EQ(CBarLogListCtrl::RowImage(List().FindRow(up.job_id)), 0);

    CJobInfo down = Add(L"plan.xhc5", kJobDownload);
    down.state = kJobRunning;
    down.secure = 1;
    // 2048000 bytes are exactly 2000 KB, and half of them done gives the 50.0 % expected below.
    down.bytes_total = 2048000;
    down.bytes_done = 1024000;
    down.progress_mode = 1;
    // The mask names each field that was changed, as the queue is told by it what to take over
    // from the copy.
    Report(down, kJobChangeState | kJobChangeSecure | kJobChangeBytesTotal | kJobChangeBytesDone |
                     kJobChangeProgressMode);
    Refresh();
    ASSERT_EQ(List().topLevelItemCount(), 2);
    EXPECT_EQ(List().topLevelItem(1), List().FindRow(down.job_id)) << "a new job is appended";
    EXPECT_EQ(Cell(down, LogColumn::Status), L"50.0 %");
    EXPECT_EQ(Cell(down, LogColumn::Direction), L"Receive SSL/TLS");
    EXPECT_EQ(Cell(down, LogColumn::Size), L"2,000 KB");
    EXPECT_EQ(CBarLogListCtrl::RowImage(List().FindRow(down.job_id)), 3);

    down.progress_mode = 2;
    Report(down, kJobChangeProgressMode);
    SetState(up, kJobFailed, 12029);
    Refresh();
    // The figures are the same as before; progress mode 2 only puts the percentage in brackets.
    EXPECT_EQ(Cell(down, LogColumn::Status), L"(50.0 %)");
    EXPECT_EQ(Cell(up, LogColumn::Status), L"Failed 12029");
    EXPECT_EQ(CBarLogListCtrl::RowImage(List().FindRow(up.job_id)), 4);

    SetState(down, kJobCompleted);
    // The queue knows the end already but the log has not drawn it. The mark appears with the next
    // refresh, once the row says Completed.
    EXPECT_FALSE(Shown(down));
    Refresh();
    EXPECT_EQ(Cell(down, LogColumn::Status), L"Completed");
    EXPECT_EQ(CBarLogListCtrl::RowImage(List().FindRow(down.job_id)), 5);
    EXPECT_TRUE(Shown(down)) << "the log tells the queue it has shown the end";

    // Purged from the queue, the row stays.
    queue_.PurgeFinished(-1);
    Refresh();
    // Rows belong to the log and not to the queue, so the finished transfer can still be read
    // after its job is gone.
    EXPECT_EQ(Cell(down, LogColumn::Status), L"Completed");
    EXPECT_EQ(List().topLevelItemCount(), 2);
}

TEST_F(BarLogTest, OnlyJobsThatChangedSinceTheLastLookAreRewritten)
{
    MakeLog(WidthFor(0));
    ASSERT_EQ(List().ColumnMode(), 0);
    EXPECT_EQ(Headers(), (std::vector<std::wstring>{L"Item", L"Status"}));
    CJobInfo first = Add(L"first", kJobUpload);
    CJobInfo second = Add(L"second", kJobUpload);
    Refresh();
    QTreeWidgetItem* firstRow = List().FindRow(first.job_id);
    ASSERT_NE(firstRow, nullptr);
    // A text the log would never write serves as a marker: if the row were written again, it would
    // be replaced. In mode 0 column 1 is Status.
    firstRow->setText(1, QStringLiteral("untouched"));

    SetState(second, kJobCanceled);
    Refresh();
    EXPECT_EQ(Cell(first, LogColumn::Status), L"untouched") << "an unchanged job's row is left alone";
    EXPECT_EQ(Cell(second, LogColumn::Status), L"Canceled");

    // Nothing changed: the pass touches nothing.
    EXPECT_FALSE(List().UpdateRows(static_cast<uint32_t>(queue_.GetChangeCounter())));
}

TEST_F(BarLogTest, ProgressReportsWithinHalfASecondRefreshOnce)
{
    MakeLog(WidthFor(0));
    Refresh();
    Add(L"late", kJobDownload);
    // At the very tick of the last refresh the log refreshes again (the tick
    // may not have moved since); from the next millisecond on it waits.
    clock_.Advance(1);
    // The messages come at 1, 50, 99 and so on up to 442 ms after the refresh, and the loop ends
    // at 1 + 10 * 49 = 491 ms. None of them may list the new job.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(log_->OnAppMessage(UM_TRANSFER_LOG_CHANGED, 0, 0), 0);
        clock_.Advance(49);
    }
    EXPECT_EQ(List().topLevelItemCount(), 0) << "491 ms after the last refresh";
    // Brings the clock to exactly 500 ms, the first moment at which a message refreshes again.
    clock_.Advance(9);
    log_->OnAppMessage(UM_TRANSFER_LOG_CHANGED, 0, 0);
    EXPECT_EQ(List().topLevelItemCount(), 1);

    // A tick that went backwards refreshes at once.
    Add(L"after a clock jump", kJobDownload);
    // The last refresh was at a tick above 100000. Compared with 50 the elapsed time makes no
    // sense, and waiting for the clock to catch up would freeze the log.
    clock_.SetTick(50);
    EXPECT_TRUE(log_->RefreshWhenDue());
    EXPECT_EQ(List().topLevelItemCount(), 2);
}

TEST_F(BarLogTest, WideningThePaneRebuildsTheColumnsAndListsEveryJob)
{
    MakeLog(WidthFor(0));
    CJobInfo job = Add(L"plan.xhc5", kJobDownload);
    job.bytes_total = 4096;
    Report(job, kJobChangeBytesTotal);
    Refresh();
    EXPECT_EQ(Cell(job, LogColumn::Size), L"<none>");
    // A marker again, this time expected to vanish: the change of columns must write rows anew
    // even though no job has changed.
    List().FindRow(job.job_id)->setText(0, QStringLiteral("stale"));

    log_->resize(WidthFor(2), 240);
    QCoreApplication::processEvents();
    ASSERT_EQ(List().ColumnMode(), 2);
    EXPECT_EQ(Headers(), (std::vector<std::wstring>{L"Item", L"Size", L"Direction", L"Time", L"Status"}));
    EXPECT_EQ(Cell(job, LogColumn::Item), L"plan.xhc5") << "every job is listed again";
    // 4096 bytes. The total was reported while the narrow log had no Size column, so the value has
    // to come from the queue now.
    EXPECT_EQ(Cell(job, LogColumn::Size), L"4 KB");

    log_->resize(WidthFor(1), 240);
    QCoreApplication::processEvents();
    ASSERT_EQ(List().ColumnMode(), 1);
    EXPECT_EQ(Headers(), (std::vector<std::wstring>{L"Item", L"Size", L"Direction", L"Status"}));
    EXPECT_EQ(Cell(job, LogColumn::Status), L"Queued");
    // Item takes the rest of the row.
    int others = 0;
    for (int i = 1; i < List().columnCount(); ++i)
        others += List().columnWidth(i);
    // Item gets what the other columns leave of the viewport, but not less than its minimum width.
    EXPECT_EQ(List().columnWidth(0), std::max(transferlog::kMinItemWidth, List().viewport()->width() - others));
}

TEST_F(BarLogTest, AListOfMoreThanTwoHundredRowsStartsAgainFromTheQueue)
{
    MakeLog(WidthFor(0));
    for (int i = 0; i < 201; ++i) {
        CJobInfo job = Add(L"old", kJobUpload);
        SetState(job, kJobCompleted);
        // Refreshes come at 0, 50, 100, 150 and 200, so the last one also takes in the final job.
        // Between them the queue may drop finished jobs the log has shown, while their rows
        // remain.
        if (i % 50 == 0)
            Refresh();
    }
    // One row over the limit is still allowed to stand; the restart comes with the next refresh
    // that has something new.
    ASSERT_EQ(List().topLevelItemCount(), 201) << "rows of purged jobs stay";
    CJobInfo newest = Add(L"newest", kJobUpload);
    Refresh();
    queue_.Lock();
    const int queued = static_cast<int>(queue_.Entries().size());
    queue_.Unlock();
    // The old rows are gone and only what the queue still holds is listed, which the lock above
    // lets the test count.
    EXPECT_EQ(List().topLevelItemCount(), queued);
    EXPECT_EQ(Cell(newest, LogColumn::Status), L"Queued");
    QTreeWidgetItem* last = List().topLevelItem(List().topLevelItemCount() - 1);
    EXPECT_TRUE(List().viewport()->rect().intersects(List().visualItemRect(last))) << "scrolled to the newest job";
}

TEST_F(BarLogTest, FocusGoesToTheListOnlyWhenTheLogIsVisible)
{
    MakeLog(WidthFor(0));
    log_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(log_.get()));
    EXPECT_EQ(log_->OnAppMessage(UM_FOCUS_NETWORK, 0, 0), 0);
    EXPECT_TRUE(List().hasFocus());
    // Clears the focus gained above, so that the last check can only fail through the second
    // message.
    List().clearFocus();
    log_->hide();
    log_->OnAppMessage(UM_FOCUS_NETWORK, 0, 0);
    EXPECT_FALSE(List().hasFocus());
}

TEST_F(BarLogTest, AnUploadOnTheLoopbackServerShowsItsProgressButNoSecret)
{
    using testsupport::FtpTestServer;
    using testsupport::TestCertificates;
    ASSERT_TRUE(TestCertificates::Get().ok());
    FtpTestServer server;
    FtpTestServer::Options options;
    // The server presents a certificate that the worker can verify through the CA file set below.
    options.tls = FtpTestServer::Tls::Trusted;
    options.accounts = {{"vorn", "s3cr3t-word"}};
    ASSERT_TRUE(server.Start(options)) << server.error();
    ::mkdir((server.root() + "/att").c_str(), 0700);

    // Hands out the account only for the exact descriptor and otherwise leaves the output as it
    // was. The descriptor is a distinct text so that it can be searched for in the log afterwards.
    struct Source : AttachmentServerSource {
        void GetServer(const std::wstring& descriptor, AttachmentServer& out) override
        {
            if (descriptor == L"server-descriptor-text")
                out = settings;
        }
        AttachmentServer settings;
    } source;
    source.settings.host = L"127.0.0.1";
    source.settings.port = server.port();
    source.settings.user = WidePath(server.user());
    source.settings.password = WidePath(server.password());
    source.settings.folder = L"att\\";
    source.settings.passive = true;
    source.settings.secure = true;
    FileTransfer worker;
    TransferSettings settings;
    settings.ca_file = WidePath(TestCertificates::Get().CaFile());
    worker.SetSettings(settings);
    ASSERT_TRUE(worker.Start());
    // The thread connects the queue, the transfer worker and the source of accounts. The worker is
    // started before it and stopped after it.
    CAttachmentFileThread thread(&queue_, &worker, &source);
    ASSERT_TRUE(thread.Start());
    GoOnline(L"server-descriptor-text");

    MakeLog(WidthFor(2));
    Attach(task_, "minutes.txt", std::string(300000, 'm'));
    ASSERT_TRUE(doc_->ReqTaskAttachmentUpload(0, task_, false));
    // The upload request adds its job at the end, so the last one is the one to follow.
    const CJobInfo job = Job(JobCount() - 1);
    const std::wstring parameters = job.parameters;
    // An empty text is found in any string, so the search at the end would fail for no real
    // reason.
    ASSERT_FALSE(parameters.empty());

    // Every text the log ever shows, until the job has ended.
    std::set<std::wstring> seen;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The deadline uses the real clock, because the test clock moves only in Refresh() and says
    // nothing about how long the transfer takes.
    while (std::chrono::steady_clock::now() < deadline) {
        Refresh();
        // Collects the cells on each pass, since a secret might show up only for a moment in a
        // passing status.
        for (int r = 0; r < List().topLevelItemCount(); ++r)
            for (int c = 0; c < List().columnCount(); ++c)
                seen.insert(List().topLevelItem(r)->text(c).toStdWString());
        if (Cell(job, LogColumn::Status) == L"Completed")
            break;
        // Gives the two threads real time to work; Refresh() makes the next look due without
        // waiting 500 ms.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(Cell(job, LogColumn::Status), L"Completed");
    EXPECT_EQ(Cell(job, LogColumn::Item), L"minutes.txt");
    EXPECT_EQ(Cell(job, LogColumn::Direction), L"Send SSL/TLS");
    // 300000 + 48 bytes are 293.02 KB, so the size is rounded up to the next full KB.
    EXPECT_EQ(Cell(job, LogColumn::Size), L"294 KB") << "the enciphered copy: 48 bytes more";
    for (const std::wstring& text : seen) {
        EXPECT_EQ(text.find(L"s3cr3t-word"), std::wstring::npos) << "the password in \"" << QString::fromStdWString(text).toStdString() << "\"";
        EXPECT_EQ(text.find(L"server-descriptor-text"), std::wstring::npos) << "the descriptor";
        EXPECT_EQ(text.find(parameters), std::wstring::npos) << "the job's parameters";
    }
    thread.Stop();
    worker.Stop();
}
