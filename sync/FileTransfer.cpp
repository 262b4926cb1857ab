/*
 * Queues transfer requests for one worker thread and hands the results back through polling.
 * Submit puts a copy of a new request into pending_ and wakes Run, which carries out the front
 * entry and moves it to finished_, where later Submit calls find it by id. The lists, the current
 * item, the running id and the settings are guarded by listLock_, which is released while a
 * transfer runs. The wake flag has its own mutex; where both are held, listLock_ is taken first.
 */
#include "sync/FileTransfer.h"

#include "foundation/base/Clock.h"
#include "foundation/settings/Profile.h"

#include <algorithm>
#include <chrono>
#include <thread>

TransferSettings ReadTransferSettings(const CProfile& profile)
{
    TransferSettings settings;
    // Only the CA file comes from the profile; stall_seconds keeps its default of 20.
    settings.ca_file = profile.Get(keys::NetworkCaFile);
    return settings;
}

FileTransfer::FileTransfer() = default;

FileTransfer::~FileTransfer()
{
    // The body uses this object's members: end it before they go.
    Stop();
}

bool FileTransfer::Accepting()
{
    // A worker that was never started or has been stopped runs nothing: a
    // request queued there would stay pending for ever.
    return IsAlive() && IsRunning();
}

// The caller must hold listLock_, as for RemovePendingLocked.
bool FileTransfer::IsPendingLocked(int32_t requestId) const
{
    return std::any_of(pending_.begin(), pending_.end(),
                       [requestId](const TransferRequest& r) { return r.request_id == requestId; });
}

// Besides removing the entry, the result tells Run whether the request was still wanted when its
// transfer ended.
bool FileTransfer::RemovePendingLocked(int32_t requestId)
{
    for (auto it = pending_.begin(); it != pending_.end(); ++it) {
        if (it->request_id == requestId) {
            pending_.erase(it);
            return true;
        }
    }
    return false;
}

void FileTransfer::Wake()
{
    std::lock_guard<std::mutex> guard(wakeMutex_);
    // The flag stays set until Run finds the list empty, so a wake that comes before the worker
    // waits is not lost.
    wakeSignalled_ = true;
    wakeCondition_.notify_all();
}

int32_t FileTransfer::Submit(TransferRequest& request)
{
    // The hook runs before listLock_ is taken. A refusal returns here, so OnPolled is not called
    // for it.
    if (!OnPoll(request)) {
        request.status = kTransferUnknown;
        return request.status;
    }
    const bool accepting = Accepting();
    int32_t status = kTransferUnknown;
    {
        CriticalSectionLock guard(listLock_);
        if (request.request_id == 0) {
            if (accepting) {
                request.request_id = nextRequestId_;
                nextRequestId_ = NextTransferRequestId(nextRequestId_);
                request.start_tick = TickCountMs();
                request.status = kTransferPending;
                if (!IsPendingLocked(request.request_id)) {
                    // Behind every request of lower or equal priority.
                    auto at = std::find_if(pending_.begin(), pending_.end(), [&request](const TransferRequest& r) {
                        // The strict comparison keeps equal priorities in order of arrival: with
                        // 1, 2, 2, 3 waiting, a new 2 goes just before the 3.
                        return r.priority > request.priority;
                    });
                    pending_.insert(at, request);
                }
                status = kTransferPending;
            }
        } else if (request.IsTimedOut()) {
            // The time-out is tested before the finished list, so a late poll answers timed out
            // even when a result is kept.
            RemovePendingLocked(request.request_id);
            status = kTransferTimedOut;
        } else {
            auto done = std::find_if(finished_.begin(), finished_.end(), [&request](const TransferRequest& r) {
                return r.request_id == request.request_id;
            });
            if (done != finished_.end()) {
                // The kept entry stays in the list, so repeated polls get the same result until
                // newer ones push it out.
                request = *done;
                status = request.status;
            } else if (IsPendingLocked(request.request_id)) {
                if (accepting) {
                    status = kTransferPending;
                } else {
                    // A stopped worker will not carry this out, so the entry is removed instead of
                    // being reported as pending for ever.
                    RemovePendingLocked(request.request_id);
                    status = kTransferUnknown;
                }
            }
        }
    }
    request.status = status;
    if (status == kTransferPending)
        Wake();
    // Called with listLock_ released, so an override does not hold up the worker.
    OnPolled(request);
    return status;
}

bool FileTransfer::GetProgress(TransferProgress& progress)
{
    CriticalSectionLock guard(listLock_);
    if (pending_.empty())
        return false;
    // The list may be non-empty before the worker has taken its next request; these figures then
    // still describe the previous one, and the id tells them apart.
    progress.request_id = current_.request_id;
    progress.label = current_.label;
    progress.done = current_.done;
    progress.total = current_.total;
    progress.kind = current_.kind;
    return true;
}

void FileTransfer::SetProgress(uint32_t done, uint32_t total)
{
    CriticalSectionLock guard(listLock_);
    current_.done = done;
    current_.total = total;
}

void FileTransfer::SetCurrentItem(const TransferRequest& request, uint32_t total)
{
    CriticalSectionLock guard(listLock_);
    current_.request_id = request.request_id;
    current_.label = request.label;
    current_.done = 0;
    current_.total = total;
    current_.kind = request.kind;
}

bool FileTransfer::Cancel(int32_t requestId)
{
    if (requestId == 0)
        return false;
    CriticalSectionLock guard(listLock_);
    bool wasPending = RemovePendingLocked(requestId);
    // The id check and the flag share listLock_ with the place where Run takes a request, so a
    // late cancel cannot abort the one that follows.
    if (runningId_ == requestId)
        abortCurrent_.store(true, std::memory_order_release);
    return wasPending;
}

void FileTransfer::SetSettings(const TransferSettings& settings)
{
    CriticalSectionLock guard(listLock_);
    settings_ = settings;
}

TransferSettings FileTransfer::GetSettings()
{
    CriticalSectionLock guard(listLock_);
    // The caller gets a copy. A transfer fetches it once at its start, so a later SetSettings does
    // not affect one already running.
    return settings_;
}

bool FileTransfer::OnPoll(TransferRequest& /*request*/)
{
    return true;
}

void FileTransfer::OnPolled(TransferRequest& /*request*/) {}

bool FileTransfer::IsAborted()
{
    // Read without listLock_, since the transfer's callbacks ask for it often; the atomic flag
    // makes that possible.
    return abortCurrent_.load(std::memory_order_acquire);
}

void FileTransfer::Execute(TransferRequest& request)
{
    if (request.kind == kTransferKindDownload)
        Download(request);
    else if (request.kind == kTransferKindUpload)
        Upload(request);
    else if (request.kind == kTransferKindList)
        List(request);
}

void FileTransfer::OnStopRequested()
{
    // An idle worker waits without a time limit, so a stop has to wake it or the thread would not
    // end.
    Wake();
}

void FileTransfer::Run()
{
    while (IsRunning()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        TransferRequest request;
        bool have = false;
        {
            CriticalSectionLock guard(listLock_);
            if (!pending_.empty()) {
                // The request is copied but stays in pending_ while it runs: polls keep answering
                // pending, and Cancel can still withdraw it.
                request = pending_.front();
                runningId_ = request.request_id;
                // Clears a cancel meant for the previous request, under the same lock that sets
                // the running id.
                abortCurrent_.store(false, std::memory_order_release);
                have = true;
            } else {
                std::lock_guard<std::mutex> wakeGuard(wakeMutex_);
                wakeSignalled_ = false;
            }
        }
        if (!have) {
            // A submission or a stop after the reset above sets the event
            // again, so the wait below cannot miss it.
            if (!IsRunning())
                break;
            std::unique_lock<std::mutex> wakeGuard(wakeMutex_);
            // The condition also covers spurious wake-ups and a signal that arrived before the
            // wait began.
            wakeCondition_.wait(wakeGuard, [this] { return wakeSignalled_; });
            continue;
        }

        // Runs without listLock_, so requesters can submit, poll and cancel during a long
        // transfer.
        Execute(request);

        CriticalSectionLock guard(listLock_);
        runningId_ = 0;
        // A request withdrawn meanwhile (timed out, cancelled, worker stopped)
        // is not kept.
        if (RemovePendingLocked(request.request_id)) {
            bool known = std::any_of(finished_.begin(), finished_.end(), [&request](const TransferRequest& r) {
                return r.request_id == request.request_id;
            });
            if (!known) {
                finished_.push_back(request);
                // The oldest result goes first: a 33rd entry drops the first, whose next poll then
                // answers unknown unless its time-out has passed.
                while (finished_.size() > kKeptFinished)
                    finished_.pop_front();
            }
        }
    }
}
