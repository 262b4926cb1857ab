#include "sync/ConnectLookup.h"

#include "sync/ConnectInfoCache.h"
#include "sync/ConnectQuery.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The queries whose requester has gone: they end on their own and are
// joined when the program ends, before the cache they write to goes.
struct Orphans {
    std::mutex lock;
    std::vector<std::thread> threads;
    ~Orphans()
    {
        for (std::thread& thread : threads)
            if (thread.joinable())
                thread.join();
    }
};

Orphans& GetOrphans()
{
    // The cache is made first, so that it outlives the list.
    GetConnectInfoCache();
    static Orphans orphans;
    return orphans;
}

} // namespace

struct ConnectLookup::State {
    std::atomic<bool> done{false};
    ConnectInfoResult result = kConnectInfoOk;
    ConnectInfo info; // written by the query's thread before `done`
};

ConnectLookup::ConnectLookup(const std::wstring& id, bool renew) : state_(std::make_shared<State>())
{
    std::shared_ptr<State> state = state_;
    thread_ = std::thread([state, id, renew]() {
        state->result = VornApp::QueryConnectInfomation(state->info, id, renew);
        state->done.store(true, std::memory_order_release);
    });
}

ConnectLookup::~ConnectLookup()
{
    if (Ready()) {
        thread_.join();
        // An answer nobody took holds the connection's password.
        state_->info.Wipe();
        return;
    }
    Orphans& orphans = GetOrphans();
    const std::lock_guard<std::mutex> hold(orphans.lock);
    orphans.threads.push_back(std::move(thread_));
}

bool ConnectLookup::Ready() const { return state_->done.load(std::memory_order_acquire); }

ConnectInfoResult ConnectLookup::Take(ConnectInfo& info)
{
    info = state_->info;
    state_->info.Wipe();
    return state_->result;
}
