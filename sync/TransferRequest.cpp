/*
 * Fills in a transfer request, measures its age against its time-out, publishes byte counts
 * through its shared targets and steps request ids.
 */
#include "sync/TransferRequest.h"

#include "foundation/base/Clock.h"

// No argument may refer to this object's own strings: the reset empties them before they are
// copied.
void TransferRequest::Set(const std::wstring& labelText, int32_t requestKind, const std::wstring& localPath,
                          const std::wstring& remotePath, const std::wstring& hostName, int32_t portNumber,
                          bool passiveMode, const std::wstring& userName, const std::wstring& passwordText)
{
    *this = TransferRequest();
    request_id = 0;
    start_tick = TickCountMs();
    label = labelText;
    kind = requestKind;
    local_path = localPath;
    remote_path = remotePath;
    host = hostName;
    port = portNumber;
    passive = passiveMode;
    user = userName;
    password = passwordText;
}

bool TransferRequest::IsTimedOut() const
{
    if (timeout == 0)
        return false;
    uint64_t now = TickCountMs();
    // A clock reading behind the start counts as 0 instead of wrapping to a huge age.
    uint64_t elapsed = now >= start_tick ? now - start_tick : 0;
    return elapsed > timeout;
}

void TransferRequest::StoreSizes(uint32_t total, uint32_t done) const
{
    if (!targets)
        return;
    // The release store of done comes last, so a reader that sees it through an acquire load also
    // sees this total.
    targets->total.store(total, std::memory_order_relaxed);
    targets->done.store(done, std::memory_order_release);
}

int32_t NextTransferRequestId(int32_t id)
{
    // Added as unsigned, since 2147483647 + 1 is undefined for a signed integer.
    int32_t next = static_cast<int32_t>(static_cast<uint32_t>(id) + 1u);
    return next == 0 ? 1 : next;
}
