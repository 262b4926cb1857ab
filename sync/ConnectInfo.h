// ConnectInfo: the FTP connection data that the sync service assigns to a
// connection id, held in a wide INI store with one section named by the
// empty text: "port" (decimal; readers take 21 when missing), "pasv" ("true"
// or "false"), "host", "user", "pw" and "dir". An empty store means no
// connection data. The store holds a password: it wipes its texts when it
// is cleared through Wipe or destroyed.
//
// ConnectInfoResult: the result codes of the connection query.
#pragma once

#include "foundation/settings/IniFile.h"

#include <cstdint>

using ConnectInfoResult = int32_t;
inline constexpr ConnectInfoResult kConnectInfoOk = 0;
inline constexpr ConnectInfoResult kConnectInfoClockSkew = -986;       // "utc" 60 s or more off
inline constexpr ConnectInfoResult kConnectInfoRestricted = -987;      // "s" 2
inline constexpr ConnectInfoResult kConnectInfoNewerRequired = -988;   // "v" above 1
inline constexpr ConnectInfoResult kConnectInfoPaused = -989;          // "s" 0
inline constexpr ConnectInfoResult kConnectInfoAccessDenied = -990;    // "s" 3
inline constexpr ConnectInfoResult kConnectInfoBadReply = -991;        // other "s", or unreadable reply
inline constexpr ConnectInfoResult kConnectInfoRequestFailed = -992;   // the HTTPS request failed
inline constexpr ConnectInfoResult kConnectInfoNoHandle = -993;        // no libcurl handle

class ConnectInfo : public app::winifile {
public:
    ConnectInfo() = default;
    ConnectInfo(const ConnectInfo& other) : app::winifile(other) {}
    ConnectInfo& operator=(const ConnectInfo& other)
    {
        if (this != &other) {
            Wipe();
            app::winifile::operator=(other);
        }
        return *this;
    }
    ~ConnectInfo() override { Wipe(); }

    // Overwrites every value, then empties the store.
    void Wipe();
};
