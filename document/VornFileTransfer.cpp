#include "document/VornFileTransfer.h"

#include "document/DocumentHost.h"

bool VornFileTransfer::OnPoll()
{
    DocumentHost* host = GetDocumentHost();
    if (host->HasMainWindow())
        host->UpdateSyncProgress();
    return true;
}
