// The connection query (VornApp::QueryConnectInfomation) on a thread of its
// own, for a requester on the UI thread that must not wait for the sync
// service: the lookup starts with the object, Ready tells whether it has
// answered, and Take hands the answer over. An object dropped before the
// answer leaves the query to end on its own (its time-outs bound it); its
// answer then goes to the cache only.
#pragma once

#include "sync/ConnectInfo.h"

#include <memory>
#include <string>
#include <thread>

class ConnectLookup {
public:
    ConnectLookup(const std::wstring& id, bool renew);
    ~ConnectLookup();
    ConnectLookup(const ConnectLookup&) = delete;
    ConnectLookup& operator=(const ConnectLookup&) = delete;

    bool Ready() const;
    // After Ready: the query's code, with its data in `info`.
    ConnectInfoResult Take(ConnectInfo& info);

private:
    struct State;
    std::shared_ptr<State> state_;
    std::thread thread_;
};
