/*
 * Drives the transfer's poll hook directly and then through repeated submits to a started worker,
 * counting on a fake host the progress updates each causes.
 */
#include "document/VornFileTransfer.h"

#include "tests/document/DocumentTestSupport.h"

#include <chrono>
#include <thread>

namespace {

TEST(VornFileTransfer, PollRefreshesTheProgressOnlyWithAMainWindow)
{
    FakeDocumentHost host;
    ScopedDocumentHost scoped(host);
    VornFileTransfer transfer;
    TransferRequest request;
    EXPECT_TRUE(transfer.OnPoll(request));
    EXPECT_EQ(host.progress_updates, 0);
    host.main_window = true;
    EXPECT_TRUE(transfer.OnPoll(request));
    EXPECT_TRUE(transfer.OnPoll(request));
    // The poll made without a window added nothing, so only the two later ones count.
    EXPECT_EQ(host.progress_updates, 2);
}

TEST(VornFileTransfer, EverySubmitRunsThePollHook)
{
    FakeDocumentHost host;
    host.main_window = true;
    ScopedDocumentHost scoped(host);
    VornFileTransfer transfer;
    ASSERT_TRUE(transfer.Start());
    TransferRequest request;
    request.Set(L"file", kTransferKindDownload, L"/nonexistent/x", L"x", L"", 21, true, L"", L"");
    // An empty host is refused by the worker without touching the network.
    int32_t status = transfer.Submit(request);
    EXPECT_EQ(status, kTransferPending);
    // Submitting the same request again asks for its status; the limit of 5000 rounds ends the
    // test if the worker never answers.
    for (int i = 0; i < 5000 && status == kTransferPending; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        status = transfer.Submit(request);
    }
    EXPECT_EQ(status, kTransferFailed);
    // A pending first submit needs at least one more to see the failure, hence two updates or
    // more.
    EXPECT_GE(host.progress_updates, 2);
    transfer.Stop();
}

} // namespace
