#include "sync/ConnectLookup.h"

#include "sync/ConnectQuery.h"

#include <atomic>
#include <thread>

struct ConnectLookup::State {
    std::atomic<bool> done{false};
    ConnectInfoResult result = kConnectInfoOk;
    ConnectInfo info; // written by the query's thread before `done`
};

ConnectLookup::ConnectLookup(const std::wstring& id, bool renew) : state_(std::make_shared<State>())
{
    std::shared_ptr<State> state = state_;
    std::thread([state, id, renew]() {
        state->result = VornApp::QueryConnectInfomation(state->info, id, renew);
        state->done.store(true, std::memory_order_release);
    }).detach();
}

ConnectLookup::~ConnectLookup()
{
    // An answer nobody takes holds the connection's password: wiped.
    if (Ready())
        state_->info.Wipe();
}

bool ConnectLookup::Ready() const { return state_->done.load(std::memory_order_acquire); }

ConnectInfoResult ConnectLookup::Take(ConnectInfo& info)
{
    info = state_->info;
    state_->info.Wipe();
    return state_->result;
}
