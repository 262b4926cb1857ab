// The process-wide cache of connection-query answers: connection id (without
// the "#" marker) to the answer's result code and the INI text of its store.
// Every query that went to the service stores its answer, success or
// failure, replacing an earlier one; a cached failure keeps its code, so a
// later lookup reports the failure again instead of success with an empty
// store. Entries stay until the program ends (Clear is for tests).
//
// Lookups and stores are serialised: the UI thread and the attachment thread
// both query.
#pragma once

#include "sync/ConnectInfo.h"

#include <map>
#include <mutex>
#include <string>

class ConnectInfoCache {
public:
    // Inserts or replaces the answer for the id.
    void Store(const std::wstring& id, const ConnectInfo& info, ConnectInfoResult result);
    // Clears the store; when the id is cached, fills the store with its data,
    // sets the result code and returns true; else false.
    bool Load(const std::wstring& id, ConnectInfo& info, ConnectInfoResult& result) const;
    void Clear();
    size_t Size() const;

private:
    struct Entry {
        ConnectInfoResult result = kConnectInfoOk;
        std::wstring text;
    };

    mutable std::mutex lock_;
    std::map<std::wstring, Entry> entries_;
};

// The one cache of the process.
ConnectInfoCache& GetConnectInfoCache();

// The cache operations on the process-wide cache.
void StoreConnectCache(const ConnectInfo& info, const std::wstring& id, ConnectInfoResult result);
bool LoadConnectCache(ConnectInfo& info, const std::wstring& id, ConnectInfoResult& result);
