// The server an attachment job talks to, and the source that turns a task
// file's server descriptor into it. The program's source deciphers the
// descriptor and, for files kept through the sync service, asks for the
// connection data; tests install their own. A source for the program reads
// the descriptor's fields (AttachmentServerFromFields) and, for the sync
// service, the connection query's store (AttachmentServerFromService).
//
// The settings hold the FTP password: they are wiped when they go and are
// never traced.
#pragma once

#include "foundation/settings/IniFile.h"

#include <cstdint>
#include <string>
#include <vector>

struct AttachmentServer {
    std::wstring host;
    std::wstring user;
    std::wstring password;
    int32_t port = 0;
    std::wstring folder;
    bool passive = false;
    bool secure = false;

    AttachmentServer() = default;
    AttachmentServer(const AttachmentServer&) = default;
    AttachmentServer& operator=(const AttachmentServer&) = default;
    ~AttachmentServer();
    void Wipe();
};

class AttachmentServerSource {
public:
    virtual ~AttachmentServerSource() = default;
    // Fills `server` from the descriptor text; leaves it empty (and the
    // transfer then fails) when the descriptor cannot be read. Called on the
    // attachment thread.
    virtual void GetServer(const std::wstring& descriptor, AttachmentServer& server) = 0;
};

// The settings of an own server from the twelve deciphered descriptor fields
// (1 host, 2 user, 3 password, 4 port as a decimal number, 5 folder, 6 "1"
// passive, 7 FTPS when neither empty nor "0"); missing fields read as empty.
// True when field 8 begins with "A": the file is kept through the sync
// service, whose connection id is field 9, and the caller takes the settings
// from the service's connection data instead (always secure).
bool AttachmentServerFromFields(const std::vector<std::wstring>& fields, AttachmentServer& server);

// The settings of the sync service's connection data: the section with the
// empty name of the store (the connection query's answer) with "host",
// "user", "pw", "port" (21 when missing), "dir" and "pasv"; always secure.
bool AttachmentServerFromService(const app::winifile& info, AttachmentServer& server);

// The remote path of the file: the name alone when the folder is empty,
// otherwise the folder without its trailing separators, one "/" and the
// name; every backslash becomes "/".
std::wstring AttachmentRemotePath(const std::wstring& folder, const std::wstring& remoteName);

// The program's source: the descriptor deciphered with the descriptor key of
// the service settings in force; for a file kept through the sync service,
// the connection data the service gives for its connection id.
class DescriptorServerSource final : public AttachmentServerSource {
public:
    void GetServer(const std::wstring& descriptor, AttachmentServer& server) override;
};
