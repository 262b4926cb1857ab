// The connection-information query: one HTTPS GET to the sync service for
// the FTP connection data of a connection id, its strict reading of the
// JSON reply, and the process-wide cache of answers (ConnectInfoCache).
//
// The request verifies the service's certificate and host name (the
// system's store, or the CA file of the service settings), speaks HTTPS
// only, follows no redirect, gives up after the settings' connect time-out
// and overall time-out, and reads at most kMaxConnectReplyBytes of reply.
// A final HTTP status outside 200-299 counts as a failed request.
//
// The query blocks its caller (the attachment thread for attachment jobs, a
// ConnectLookup's own thread for a save's transfers); any thread may call
// it.
#pragma once

#include "sync/ConnectInfo.h"
#include "sync/ServiceSettings.h"

#include <cstddef>
#include <string>
#include <string_view>

inline constexpr size_t kMaxConnectReplyBytes = 64 * 1024;
// Replies whose "utc" is this many seconds or more off the local clock are
// refused.
inline constexpr int64_t kMaxConnectClockSkewSeconds = 60;

// Reads a reply (the bytes up to the first zero byte) as the service's JSON
// object. On kConnectInfoOk the store holds the six keys; on any other
// result the store is empty. A reply that is not one JSON object, or a
// value that does not convert to its type, gives kConnectInfoBadReply.
ConnectInfoResult ReadConnectReply(std::string_view reply, ConnectInfo& info);

// The query under the given settings. A leading "#" of an id longer than two
// characters selects the configuration for marked ids and is dropped; the
// rest is the cache key and the URL's last segment (percent-escaped). Unless
// renew is set, a cached answer is returned (its code and its data). An
// empty id gives kConnectInfoOk with an empty store and caches nothing.
// Every answer from the service is cached with its result code. On return
// the store holds exactly this answer's data (empty after a failure).
ConnectInfoResult QueryConnectInfo(ConnectInfo& info, std::wstring id, bool renew, const ServiceSettings& settings);

namespace VornApp {
// QueryConnectInfo under the settings in force (GetServiceSettings).
ConnectInfoResult QueryConnectInfomation(ConnectInfo& info, std::wstring id, bool renew);
} // namespace VornApp
