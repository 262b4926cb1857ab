#include "document/VornFileTransfer.h"

#include "document/DocumentHost.h"

VornFileTransfer::~VornFileTransfer()
{
    Stop();
}

namespace {

std::function<void()>& WaitHook()
{
    static std::function<void()> hook;
    return hook;
}

} // namespace

void VornFileTransfer::SetWaitHook(std::function<void()> hook) { WaitHook() = std::move(hook); }

bool VornFileTransfer::OnPoll(TransferRequest& /*request*/)
{
    DocumentHost* host = GetDocumentHost();
    host->PumpSplash();
    if (host->HasMainWindow())
        host->UpdateSyncProgress();
    if (const std::function<void()>& hook = WaitHook())
        hook();
    return true;
}
