/*
 * Keeps each query's answer as INI text beside its result code, so the cache and its callers never
 * share a store object. Store serialises before it takes the lock, and Load copies the text out
 * and parses it after letting go.
 */
#include "sync/ConnectInfoCache.h"

#include "sync/FieldCipher.h"

void ConnectInfoCache::Store(const std::wstring& id, const ConnectInfo& info, ConnectInfoResult result)
{
    Entry entry;
    entry.result = result;
    info.Serialize(entry.text);
    std::lock_guard<std::mutex> guard(lock_);
    entries_[id] = std::move(entry);
}

bool ConnectInfoCache::Load(const std::wstring& id, ConnectInfo& info, ConnectInfoResult& result) const
{
    // Emptied before the lookup, so a miss also leaves no old data in the caller's store; the
    // result code stays untouched then.
    info.Wipe();
    std::wstring text;
    {
        std::lock_guard<std::mutex> guard(lock_);
        auto found = entries_.find(id);
        if (found == entries_.end())
            return false;
        text = found->second.text;
        result = found->second.result;
    }
    info.Parse(text);
    // This private copy can hold the password.
    WipeText(text);
    return true;
}

void ConnectInfoCache::Clear()
{
    std::lock_guard<std::mutex> guard(lock_);
    entries_.clear();
}

size_t ConnectInfoCache::Size() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return entries_.size();
}

ConnectInfoCache& GetConnectInfoCache()
{
    static ConnectInfoCache cache;
    return cache;
}

void StoreConnectCache(const ConnectInfo& info, const std::wstring& id, ConnectInfoResult result)
{
    GetConnectInfoCache().Store(id, info, result);
}

bool LoadConnectCache(ConnectInfo& info, const std::wstring& id, ConnectInfoResult& result)
{
    return GetConnectInfoCache().Load(id, info, result);
}
