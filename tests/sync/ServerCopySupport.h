// Test helpers for the server copy of a task file: service settings with a
// test descriptor key, descriptor texts for the loopback servers, a started
// transfer worker that trusts the test authority, profile answers through a
// model host, and task files made in memory.
#pragma once

#include "foundation/app/AppFolders.h"
#include "foundation/io/Buffer.h"
#include "foundation/text/Unicode.h"
#include "model/ModelHost.h"
#include "model/Task.h"
#include "model/TaskFile.h"
#include "sync/ConnectInfoCache.h"
#include "sync/FieldCipher.h"
#include "sync/FileTransfer.h"
#include "sync/ServiceSettings.h"
#include "tests/support/TestSupport.h"
#include "tests/sync/FtpServerSupport.h"
#include "tests/sync/HttpsServerSupport.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

inline vt::buffer ServerCopyKey(uint8_t seed)
{
    vt::buffer key;
    for (int i = 0; i < 32; ++i)
        key.write_byte(static_cast<uint8_t>(seed + i * 7));
    return key;
}

// The twelve descriptor fields of an own server or of the sync service.
struct DescriptorFields {
    std::wstring host;
    std::wstring user;
    std::wstring password;
    std::wstring port;
    std::wstring folder;
    std::wstring passive = L"1";
    std::wstring ftps = L"1";
    std::wstring service;
    std::wstring connection_id;
    std::wstring mobile;

    std::vector<std::wstring> Fields() const
    {
        return {L"", host, user, password, port, folder, passive, ftps, service, connection_id, mobile, L""};
    }
};

// The descriptor of the FTP fixture's first account.
inline DescriptorFields OwnServerFields(const FtpTestServer& server, const std::wstring& folder = L"")
{
    DescriptorFields fields;
    fields.host = L"127.0.0.1";
    fields.user = WideFromUtf8(server.user());
    fields.password = WideFromUtf8(server.password());
    fields.port = std::to_wstring(server.port());
    fields.folder = folder;
    fields.ftps = server.tls() ? L"1" : L"0";
    return fields;
}

// Service settings with a descriptor key (and, when a server is given, the
// connection query's configuration for it); installed while the object lives.
class ScopedServiceSettings {
public:
    ScopedServiceSettings() { Install(nullptr); }
    explicit ScopedServiceSettings(const HttpsTestServer& server) { Install(&server); }
    ~ScopedServiceSettings()
    {
        SetServiceSettings(nullptr);
        GetConnectInfoCache().Clear();
    }
    ScopedServiceSettings(const ScopedServiceSettings&) = delete;
    ScopedServiceSettings& operator=(const ScopedServiceSettings&) = delete;

    const vt::buffer& DescriptorKey() const { return settings_->descriptor_key; }
    std::wstring Descriptor(const DescriptorFields& fields) const
    {
        return EncipherFieldLine(fields.Fields(), settings_->descriptor_key);
    }

    static constexpr const char* kUser = "svc-user";
    static constexpr const char* kPassword = "svc-pass";

private:
    void Install(const HttpsTestServer* server)
    {
        GetConnectInfoCache().Clear();
        auto settings = std::make_shared<ServiceSettings>();
        settings->descriptor_key = ServerCopyKey(0x31);
        settings->connect_key = ServerCopyKey(0x52);
        if (server) {
            const std::wstring credentials = WideFromUtf8(std::string(kUser) + ":" + kPassword);
            settings->connect = EncipherFieldLine(
                {L"svc", WideFromUtf8(server->BaseUrl("connect")), L"", credentials}, settings->connect_key);
            settings->connect_marked = settings->connect;
            settings->ca_file = WidePath(TestCertificates::Get().CaFile());
            settings->connect_timeout_ms = 5000;
            settings->timeout_ms = 10000;
        }
        settings_ = settings;
        SetServiceSettings(settings);
    }

    std::shared_ptr<ServiceSettings> settings_;
};

// The connection query's reply naming the FTP fixture.
inline std::string ServiceReplyFor(const FtpTestServer& server, const std::string& dir = "")
{
    return R"({"s":1,"v":1,"port":)" + std::to_string(server.port()) + R"(,"pasv":1,"host":"127.0.0.1","user":")" +
           server.user() + R"(","pw":")" + server.password() + R"(","dir":")" + dir + R"("})";
}

// A transfer worker that trusts the test authority, started.
class TestWorker {
public:
    TestWorker()
    {
        TransferSettings settings;
        settings.ca_file = WidePath(TestCertificates::Get().CaFile());
        settings.stall_seconds = 5;
        worker_.SetSettings(settings);
        started_ = worker_.Start();
    }
    ~TestWorker() { worker_.Stop(); }
    bool started() const { return started_; }
    FileTransfer& get() { return worker_; }

private:
    FileTransfer worker_;
    bool started_ = false;
};

// Profile answers of the model host (section, key) to text; every other key
// gives its default.
class ProfileModelHost : public ModelHost {
public:
    std::wstring GetProfileString(const std::wstring& section, const std::wstring& key,
                                  const std::wstring& def) override
    {
        auto it = values.find({section, key});
        return it == values.end() ? def : it->second;
    }
    std::map<std::pair<std::wstring, std::wstring>, std::wstring> values;
};

// A task file in memory: a file node with one task per name, fresh ids and
// keys.
inline std::unique_ptr<CTaskFile> MakeTaskFile(const std::vector<std::wstring>& names, const std::wstring& path)
{
    auto file = std::make_unique<CTaskFile>();
    TaskPtr root = CTask::Create(nullptr, nullptr, TaskNodeKind::File);
    root->type = L"file";
    root->name = L"plan";
    root->folder = true;
    root->EnsureIdentity();
    CTask* last = nullptr;
    for (const std::wstring& name : names) {
        TaskPtr task = CTask::Create(root.get(), last);
        task->name = name;
        task->EnsureIdentity();
        last = task.get();
    }
    OpenFileInfo record;
    record.RenewIds(true);
    record.path = path;
    file->SetContent(root, record);
    return file;
}

// Makes a task file's bytes claim format 99 (a later program's), in narrow
// or UTF-16 text; false when the version attribute is not found.
inline bool ClaimNewerFormat(std::string& bytes)
{
    const std::string narrow = "version=\"22.";
    size_t at = bytes.find(narrow);
    if (at != std::string::npos) {
        bytes[at + 9] = '9';
        bytes[at + 10] = '9';
        return true;
    }
    const std::u16string wide = u"version=\"22.";
    at = bytes.find(std::string(reinterpret_cast<const char*>(wide.data()), wide.size() * 2));
    if (at == std::string::npos)
        return false;
    bytes[at + 18] = '9';
    bytes[at + 20] = '9';
    return true;
}

// The names of the tasks below a node, in tree order.
inline std::vector<std::wstring> NamesBelow(const CTask* node)
{
    std::vector<std::wstring> names;
    if (!node)
        return names;
    for (const TaskPtr& child : node->children) {
        names.push_back(child->name);
        for (std::wstring& name : NamesBelow(child.get()))
            names.push_back(std::move(name));
    }
    return names;
}

} // namespace testsupport
