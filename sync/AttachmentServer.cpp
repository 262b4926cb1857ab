/*
 * Works out which server an attachment job talks to and the file's path there. The descriptor is
 * split into fields, which either describe the server themselves or say that the connection
 * service must be asked; the service's answer then replaces them. When no server can be
 * determined, the result is left wiped, so callers see an empty host rather than an error.
 */
#include "sync/AttachmentServer.h"

#include "foundation/text/TextHelpers.h"
#include "sync/ConnectQuery.h"
#include "sync/ServerDescriptor.h"
#include "sync/ServiceSettings.h"

#include <algorithm>

AttachmentServer::~AttachmentServer() { Wipe(); }

void AttachmentServer::Wipe()
{
    WipeText(host);
    WipeText(user);
    WipeText(password);
    WipeText(folder);
    port = 0;
    passive = false;
    secure = false;
}

namespace {

// Gives an empty text for a missing field, so short descriptors are accepted. The reference points
// into `fields`, which must outlive it.
const std::wstring& Field(const std::vector<std::wstring>& fields, size_t index)
{
    static const std::wstring empty;
    return index < fields.size() ? fields[index] : empty;
}

int32_t DecimalPort(const std::wstring& text)
{
    int64_t value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9')
            break;
        // Capped at each digit, so long input cannot overflow: "99999999999" gives INT32_MAX.
        // Reading ends at the first other character: "21x" gives 21, "x" gives 0.
        value = std::min<int64_t>(value * 10 + (c - L'0'), INT32_MAX);
    }
    return static_cast<int32_t>(value);
}

} // namespace

bool AttachmentServerFromFields(const std::vector<std::wstring>& fields, AttachmentServer& server)
{
    server.host = Field(fields, 1);
    server.user = Field(fields, 2);
    server.password = Field(fields, 3);
    server.port = DecimalPort(Field(fields, 4));
    server.folder = Field(fields, 5);
    server.passive = Field(fields, 6) == L"1";
    server.secure = IsNonZeroText(Field(fields, 7));
    const std::wstring& service = Field(fields, 8);
    // True means the fields are not final and the service must be asked; the server has been
    // filled in either way.
    return !service.empty() && service[0] == L'A';
}

bool AttachmentServerFromService(const app::winifile& info, AttachmentServer& server)
{
    server.host = info.GetString(L"", L"host");
    server.user = info.GetString(L"", L"user");
    server.password = info.GetString(L"", L"pw");
    server.port = info.GetInt(L"", L"port");
    server.folder = info.GetString(L"", L"dir");
    server.passive = info.GetBool(L"", L"pasv");
    // Set without asking the service, whereas a descriptor carries its own flag.
    server.secure = true;
    return !server.host.empty();
}

std::wstring AttachmentRemotePath(const std::wstring& folder, const std::wstring& remoteName)
{
    std::wstring path;
    if (!folder.empty()) {
        // Trailing separators are cut so that exactly one joins folder and name: "a\b\" and
        // "x.bin" give "a/b/x.bin". A folder of "/" alone shrinks to nothing and gives "/x.bin";
        // an empty folder gives the bare name.
        size_t end = folder.size();
        while (end > 0 && (folder[end - 1] == L'\\' || folder[end - 1] == L'/'))
            --end;
        path = folder.substr(0, end);
        path += L'/';
    }
    path += remoteName;
    std::replace(path.begin(), path.end(), L'\\', L'/');
    return path;
}

void DescriptorServerSource::GetServer(const std::wstring& descriptor, AttachmentServer& server)
{
    server.Wipe();
    const std::shared_ptr<const ServiceSettings> settings = GetServiceSettings();
    if (!settings || settings->descriptor_key.size() == 0)
        return;
    const ServerDescriptor fields(descriptor, settings->descriptor_key);
    if (!AttachmentServerFromFields(fields.Fields(), server))
        return;
    ConnectInfo info;
    // The order matters: the answer is read only after a successful query. On failure the wipe
    // also removes what the descriptor had filled in, so the job does not go on with those values.
    if (QueryConnectInfo(info, fields.Get(DescriptorField::ConnectionId), false, *settings) != kConnectInfoOk ||
        !AttachmentServerFromService(info, server))
        server.Wipe();
}
