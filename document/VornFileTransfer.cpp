/*
 * Keeps the display moving while a transfer is waited for.
 */
#include "document/VornFileTransfer.h"

#include "document/DocumentHost.h"

VornFileTransfer::~VornFileTransfer()
{
    // Once the base destructor runs, virtual calls no longer reach this OnPoll.
    Stop();
}

bool VornFileTransfer::OnPoll(TransferRequest& /*request*/)
{
    DocumentHost* host = GetDocumentHost();
    host->PumpSplash();
    if (host->HasMainWindow())
        host->UpdateSyncProgress();
    return true;
}
