#include "document/VornFileTransfer.h"

#include "tests/document/DocumentTestSupport.h"

namespace {

TEST(VornFileTransfer, PollRefreshesTheProgressOnlyWithAMainWindow)
{
    FakeDocumentHost host;
    ScopedDocumentHost scoped(host);
    VornFileTransfer transfer;
    EXPECT_TRUE(transfer.OnPoll());
    EXPECT_EQ(host.progress_updates, 0);
    host.main_window = true;
    EXPECT_TRUE(transfer.OnPoll());
    EXPECT_TRUE(transfer.OnPoll());
    EXPECT_EQ(host.progress_updates, 2);
}

} // namespace
